/*
 * Recovers preference rows from a damaged SQLite file by scanning its pages instead of walking the
 * tree. Read loads the file and its log, lays the log's committed pages over the file's, and
 * checks page 1 before trusting the layout. Reader then skips free pages, joins each cell's
 * payload and decodes it as a key and value. Pages are views into the two loaded buffers, which
 * must outlive the Reader.
 */
#include "engine/prefs/prefs_salvage.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace torvane::engine {
namespace {

// The database file format: https://www.sqlite.org/fileformat2.html
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
// A WITHOUT ROWID table keeps its rows in index pages, interior ones included, so both types are
// read.
constexpr std::uint8_t kIndexInterior = 2, kIndexLeaf = 10;

std::string ReadAll(const std::filesystem::path& p) {
  // A file that cannot be opened reads as empty, so a missing log is no error.
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Be(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  // The unsigned cast stops bytes from 0x80 up from sign-extending. Callers must have checked that
  // the range lies inside the buffer.
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

/// A SQLite varint at `at`, or nothing when it runs past the end.
std::optional<std::uint64_t> Varint(std::string_view b, std::size_t& at) {
  std::uint64_t v = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= b.size()) return std::nullopt;
    const auto c = static_cast<unsigned char>(b[at++]);
    // The ninth byte gives all 8 bits, making 8 * 7 + 8 = 64. A shorter case: 0x81 0x00 gives 1,
    // then 1 * 128 + 0 = 128.
    if (i == 8) return (v << 8) | c;
    v = (v << 7) | (c & 0x7f);
    if (!(c & 0x80)) return v;
  }
  return v;
}

std::uint32_t PageSizeOf(std::string_view header) {
  const std::uint32_t p = Be(header, 16, 2);
  // 65536 does not fit in two bytes, so the header stores it as 1.
  return p == 1 ? 65536 : p;
}

bool ValidPageSize(std::uint32_t p) { return p >= 512 && p <= 65536 && (p & (p - 1)) == 0; }

/// The committed pages of a write-ahead log whose frames match its header and checksums; later frames win.
std::map<std::uint32_t, std::string_view> WalPages(std::string_view wal, std::uint32_t pageSize) {
  std::map<std::uint32_t, std::string_view> committed, pending;
  if (wal.size() < 32) return committed;
  const std::uint32_t magic = Be(wal, 0, 4);
  if ((magic & 0xfffffffe) != 0x377f0682 || Be(wal, 8, 4) != pageSize) return committed;
  // The low bit sets the byte order of the checksum's input words only; the stored fields are
  // big-endian either way.
  const bool bigEndian = magic & 1;
  auto word = [&](std::size_t at) {
    if (bigEndian) return Be(wal, at, 4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(wal[at + static_cast<std::size_t>(i)]);
    return v;
  };
  std::uint32_t s0 = 0, s1 = 0;
  // The sums run on from the header through the frames, wrapping at 32 bits, so after one bad
  // frame no later one can be verified and the loop stops.
  auto sum = [&](std::size_t at, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      s0 += word(at + i) + s1;
      s1 += word(at + i + 4) + s0;
    }
  };
  sum(0, 24);
  if (s0 != Be(wal, 24, 4) || s1 != Be(wal, 28, 4)) return committed;
  const std::uint32_t salt1 = Be(wal, 16, 4), salt2 = Be(wal, 20, 4);
  for (std::size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
    // Different salts mark frames left from an earlier use of the log.
    if (Be(wal, at + 8, 4) != salt1 || Be(wal, at + 12, 4) != salt2) break;
    // Only the frame header's first 8 bytes and the page are summed, not the salts or the checksum
    // itself.
    sum(at, 8);
    sum(at + 24, pageSize);
    if (s0 != Be(wal, at + 16, 4) || s1 != Be(wal, at + 20, 4)) break;
    pending[Be(wal, at, 4)] = wal.substr(at + 24, pageSize);
    if (Be(wal, at + 4, 4) != 0) {  // a commit frame: everything up to here is in
      for (auto& [n, page] : pending) committed[n] = page;
      pending.clear();
    }
  }
  // Frames still pending belong to a transaction that never committed and are dropped.
  return committed;
}

class Reader {
 public:
  Reader(std::map<std::uint32_t, std::string_view> pages, std::uint32_t usable)
      : pages_(std::move(pages)), usable_(usable) {}

  std::vector<PrefsSalvage::Row> Rows(std::uint32_t freelistTrunk) {
    const std::set<std::uint32_t> free = FreePages(freelistTrunk);
    std::map<std::string, MemoryPreferences::Value> rows;
    for (const auto& [n, page] : pages_) {
      if (free.count(n)) continue;  // a freed page keeps stale rows
      ReadPage(n, page, rows);
    }
    std::vector<PrefsSalvage::Row> out;
    out.reserve(rows.size());
    for (auto& [k, v] : rows) out.push_back({k, std::move(v)});
    return out;
  }

 private:
  std::optional<std::string_view> Page(std::uint32_t n) const {
    auto it = pages_.find(n);
    if (it == pages_.end()) return std::nullopt;
    return it->second;
  }

  std::set<std::uint32_t> FreePages(std::uint32_t trunk) const {
    std::set<std::uint32_t> free;
    // A failed insert means the page is already listed, which ends a chain that loops.
    while (trunk != 0 && free.insert(trunk).second) {
      auto page = Page(trunk);
      if (!page) break;
      const std::uint32_t count = Be(*page, 4, 4);
      // The count may be damaged, so the usable size bounds it too: 1024 bytes leave room for 254
      // entries after the first 8.
      for (std::uint32_t i = 0; i < count && 8 + i * 4 + 4 <= usable_; ++i) free.insert(Be(*page, 8 + i * 4, 4));
      trunk = Be(*page, 0, 4);
    }
    return free;
  }

  void ReadPage(std::uint32_t n, std::string_view page, std::map<std::string, MemoryPreferences::Value>& rows) const {
    // Page 1 starts with the 100-byte database header, yet its cell offsets still count from the
    // page's start.
    const std::size_t start = n == 1 ? 100 : 0;
    if (page.size() < start + 8) return;
    const auto type = static_cast<std::uint8_t>(page[start]);
    if (type != kIndexInterior && type != kIndexLeaf) return;
    const std::size_t headerSize = type == kIndexLeaf ? 8 : 12;
    const std::uint32_t cells = Be(page, start + 3, 2);
    for (std::uint32_t i = 0; i < cells; ++i) {
      const std::size_t ptrAt = start + headerSize + i * 2;
      if (ptrAt + 2 > usable_) return;
      std::size_t at = Be(page, ptrAt, 2);
      if (type == kIndexInterior) at += 4;  // the left child's page number
      // A bad cell pointer costs that cell only; the others are still tried.
      if (at >= usable_) continue;
      if (auto payload = Payload(page.substr(0, usable_), at)) Record(*payload, rows);
    }
  }

  /// A cell's payload, its overflow pages followed; nothing when any part is unreadable.
  std::optional<std::string> Payload(std::string_view page, std::size_t at) const {
    const auto size = Varint(page, at);
    // Caps a payload at 16 MiB, so a damaged length cannot demand a huge string.
    if (!size || *size > (1u << 24)) return std::nullopt;
    const std::uint64_t u = usable_;
    // With 1024 usable bytes maxLocal is 230 and minLocal 103. A payload of 1200 gives k = 103 +
    // 1097 % 1020 = 180, which fits, so 180 bytes stay here and 1020 fill one overflow page. A
    // payload of 2000 gives k = 980, too large, so 103 stay.
    const std::uint64_t maxLocal = (u - 12) * 64 / 255 - 23, minLocal = (u - 12) * 32 / 255 - 23;
    std::uint64_t local = *size;
    if (*size > maxLocal) {
      const std::uint64_t k = minLocal + (*size - minLocal) % (u - 4);
      local = k <= maxLocal ? k : minLocal;
    }
    if (at + local > page.size()) return std::nullopt;
    std::string out(page.substr(at, local));
    if (local == *size) return out;
    if (at + local + 4 > page.size()) return std::nullopt;
    std::uint32_t next = Be(page, at + local, 4);
    std::set<std::uint32_t> seen;
    while (out.size() < *size) {
      auto over = Page(next);
      // A missing page, a loop or a short page rejects the whole payload, so no cut-off value is
      // returned.
      if (!over || !seen.insert(next).second || over->size() < usable_) return std::nullopt;
      const std::size_t take = std::min<std::uint64_t>(*size - out.size(), u - 4);
      out.append(over->substr(4, take));
      next = Be(*over, 0, 4);
    }
    return out;
  }

  /// A (key TEXT, value INTEGER|TEXT) record; anything else is not one of our rows.
  static void Record(std::string_view r, std::map<std::string, MemoryPreferences::Value>& rows) {
    std::size_t at = 0;
    const auto headerSize = Varint(r, at);
    if (!headerSize || *headerSize > r.size()) return;
    std::vector<std::uint64_t> types;
    while (at < *headerSize) {
      auto t = Varint(r, at);
      if (!t) return;
      types.push_back(*t);
    }
    // The header size counts its own varint, so the types must end exactly there.
    if (at != *headerSize || types.size() != 2) return;
    std::size_t body = at;
    // Text types are odd and start at 13: type 23 means (23 - 13) / 2 = 5 bytes.
    if (types[0] < 13 || types[0] % 2 == 0) return;
    const std::size_t keyLength = (types[0] - 13) / 2;
    if (keyLength == 0 || body + keyLength > r.size()) return;
    std::string key(r.substr(body, keyLength));
    body += keyLength;
    const std::uint64_t t = types[1];
    if (t >= 13 && t % 2 == 1) {
      const std::size_t length = (t - 13) / 2;
      // The value must end exactly where the record does, which filters out damaged rows.
      if (body + length != r.size()) return;
      // try_emplace keeps the first value found, so a repeated key takes the one on the
      // lowest-numbered page.
      rows.try_emplace(std::move(key), std::string(r.substr(body, length)));
      return;
    }
    static constexpr int kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
    // These two types carry 0 and 1 in the type itself and have no body bytes.
    if (t == 8 || t == 9) {
      if (body != r.size()) return;
      rows.try_emplace(std::move(key), static_cast<int32_t>(t - 8));
      return;
    }
    if (t < 1 || t > 6) return;
    const int bytes = kIntBytes[t];
    if (body + static_cast<std::size_t>(bytes) != r.size()) return;
    // The signed first byte carries the sign: FF 38 gives -1 * 256 + 56 = -200.
    std::int64_t v = static_cast<signed char>(r[body]);  // big-endian two's complement
    for (int i = 1; i < bytes; ++i) v = v * 256 + static_cast<unsigned char>(r[body + static_cast<std::size_t>(i)]);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return;
    rows.try_emplace(std::move(key), static_cast<int32_t>(v));
  }

  std::map<std::uint32_t, std::string_view> pages_;
  std::uint32_t usable_;
};

}  // namespace

std::vector<PrefsSalvage::Row> PrefsSalvage::Read(const std::filesystem::path& db, int32_t applicationId) {
  const std::string file = ReadAll(db);
  std::filesystem::path walPath = db;
  walPath += "-wal";
  const std::string wal = ReadAll(walPath);

  // The page size from the file's header, else from the log's (a truncated file may have a whole log).
  std::uint32_t pageSize = 0;
  if (file.size() >= 100 && std::string_view(file).substr(0, 16) == kMagic) pageSize = PageSizeOf(file);
  if (!ValidPageSize(pageSize) && wal.size() >= 32) pageSize = Be(wal, 8, 4);
  if (!ValidPageSize(pageSize)) return {};

  std::map<std::uint32_t, std::string_view> pages;
  const std::string_view f(file);
  // A partial page at the end is left out; page numbers start at 1.
  for (std::size_t at = 0; at + pageSize <= f.size(); at += pageSize)
    pages[static_cast<std::uint32_t>(at / pageSize + 1)] = f.substr(at, pageSize);
  for (const auto& [n, page] : WalPages(wal, pageSize)) pages[n] = page;

  auto first = pages.find(1);
  // Page 1 may come from either source, but without it there is no application id, reserved size
  // or free list to go by.
  if (first == pages.end() || first->second.substr(0, 16) != kMagic) return {};
  const std::string_view header = first->second;
  // Only our own file: another program's index rows could look like ours.
  if (static_cast<int32_t>(Be(header, 68, 4)) != applicationId) return {};
  const std::uint32_t reserved = static_cast<unsigned char>(header[20]);
  // Keeps more than 480 usable bytes, so the size arithmetic in Payload cannot go below zero.
  if (reserved >= pageSize - 480) return {};
  return Reader(std::move(pages), pageSize - reserved).Rows(Be(header, 32, 4));
}

}  // namespace torvane::engine
