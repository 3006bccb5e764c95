#include "engine/prefs/prefs_salvage.h"

#include <algorithm>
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
constexpr std::uint8_t kIndexInterior = 2, kTableInterior = 5, kIndexLeaf = 10, kTableLeaf = 13;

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

struct WalScan {
  /// The pages of committed frames that match their checksum; later frames win.
  std::map<std::uint32_t, std::string_view> committed;
  /// Frames of committed transactions that fail their checksum.
  std::size_t damaged = 0;
  /// Sound committed frames after the first damaged one, which SQLite's replay stops at.
  std::size_t unreplayable = 0;
};

/// Each frame is checked against the checksum its predecessor stored rather than a running one,
/// so one damaged frame does not hide the sound frames after it.
WalScan ScanWal(std::string_view wal, std::uint32_t pageSize) {
  WalScan out;
  if (wal.size() < 32) return out;
  const std::uint32_t magic = Be(wal, 0, 4);
  if ((magic & 0xfffffffe) != 0x377f0682 || Be(wal, 8, 4) != pageSize) return out;
  const bool bigEndian = magic & 1;
  auto word = [&](std::size_t at) {
    if (bigEndian) return Be(wal, at, 4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(wal[at + static_cast<std::size_t>(i)]);
    return v;
  };
  auto sum = [&](std::uint32_t& s0, std::uint32_t& s1, std::size_t at, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      s0 += word(at + i) + s1;
      s1 += word(at + i + 4) + s0;
    }
  };
  std::uint32_t h0 = 0, h1 = 0;
  sum(h0, h1, 0, 24);
  if (h0 != Be(wal, 24, 4) || h1 != Be(wal, 28, 4)) return out;
  const std::uint32_t salt1 = Be(wal, 16, 4), salt2 = Be(wal, 20, 4);
  std::size_t seedAt = 24;  // where the previous checksum is stored
  std::map<std::uint32_t, std::string_view> pending;
  std::size_t pendingBad = 0, pendingGood = 0;
  bool badSeen = false;
  for (std::size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
    std::uint32_t s0 = Be(wal, seedAt, 4), s1 = Be(wal, seedAt + 4, 4);
    seedAt = at + 16;
    sum(s0, s1, at, 8);
    sum(s0, s1, at + 24, pageSize);
    const bool sound = Be(wal, at + 8, 4) == salt1 && Be(wal, at + 12, 4) == salt2 && s0 == Be(wal, at + 16, 4) &&
                       s1 == Be(wal, at + 20, 4);
    if (!sound) {
      badSeen = true;
      ++pendingBad;
      continue;
    }
    pending[Be(wal, at, 4)] = wal.substr(at + 24, pageSize);
    ++pendingGood;
    if (Be(wal, at + 4, 4) != 0) {  // a commit frame: everything up to here is in
      for (auto& [n, page] : pending) out.committed[n] = page;
      out.damaged += pendingBad;
      if (badSeen) out.unreplayable += pendingGood;
      pending.clear();
      pendingBad = pendingGood = 0;
    }
  }
  return out;
}

class Reader {
 public:
  Reader(std::map<std::uint32_t, std::string_view> pages, std::uint32_t usable)
      : pages_(std::move(pages)), usable_(usable) {}

  /// The rows of every readable page. `freelistTrunk` comes from the first page's header; without
  /// it, free pages are found by the look of their trunk pages.
  PrefsSalvage::Result Rows(std::optional<std::uint32_t> freelistTrunk) {
    const std::set<std::uint32_t> free = freelistTrunk ? FreePages(*freelistTrunk) : FreePagesByLook();
    std::map<std::string, MemoryPreferences::Value> rows;
    std::set<std::uint32_t> unreadable;
    for (const auto& [n, page] : pages_) {
      if (free.count(n)) continue;  // a freed page keeps stale rows
      if (!ReadPage(n, page, rows)) unreadable.insert(n);
    }
    PrefsSalvage::Result out;
    for (std::uint32_t n : unreadable) out.unreadablePages += overflow_.count(n) ? 0 : 1;
    out.rows.reserve(rows.size());
    for (auto& [k, v] : rows) out.rows.push_back({k, std::move(v)});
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

  /// A trunk page is a next-trunk number and a count of leaf numbers, all within the file; a
  /// b-tree page never starts that way, since its first byte is its type and the next trunk of the
  /// last trunk is 0.
  std::set<std::uint32_t> FreePagesByLook() const {
    const std::uint32_t last = pages_.empty() ? 0 : pages_.rbegin()->first;
    std::set<std::uint32_t> free;
    for (const auto& [n, page] : pages_) {
      if (n == 1 || page.size() < 8) continue;
      const std::uint32_t next = Be(page, 0, 4), count = Be(page, 4, 4);
      if (next > last || count == 0 || count > (usable_ - 8) / 4) continue;
      std::vector<std::uint32_t> leaves;
      for (std::uint32_t i = 0; i < count; ++i) leaves.push_back(Be(page, 8 + i * 4, 4));
      // clang 14 cannot capture a structured binding: the page number goes in by copy.
      if (std::any_of(leaves.begin(), leaves.end(), [&, self = n](std::uint32_t l) { return l < 2 || l > last || l == self; }))
        continue;
      free.insert(n);
      free.insert(leaves.begin(), leaves.end());
    }
    return free;
  }

  /// False when the page is not a b-tree page of our table.
  bool ReadPage(std::uint32_t n, std::string_view page, std::map<std::string, MemoryPreferences::Value>& rows) {
    const std::size_t start = n == 1 ? 100 : 0;
    if (page.size() < start + 8) return false;
    const auto type = static_cast<std::uint8_t>(page[start]);
    // The schema's pages (table b-trees) are sound pages without rows of ours.
    if (type == kTableInterior || type == kTableLeaf) return true;
    if (type != kIndexInterior && type != kIndexLeaf) return false;
    const std::size_t headerSize = type == kIndexLeaf ? 8 : 12;
    const std::uint32_t cells = Be(page, start + 3, 2);
    bool any = cells == 0;
    for (std::uint32_t i = 0; i < cells; ++i) {
      const std::size_t ptrAt = start + headerSize + i * 2;
      if (ptrAt + 2 > usable_) break;
      std::size_t at = Be(page, ptrAt, 2);
      if (type == kIndexInterior) at += 4;  // the left child's page number
      if (at >= usable_) continue;
      if (auto payload = Payload(page.substr(0, usable_), at)) any = Record(*payload, rows) || any;
    }
    return any;
  }

  /// A cell's payload, its overflow pages followed; nothing when any part is unreadable.
  std::optional<std::string> Payload(std::string_view page, std::size_t at) {
    const auto size = Varint(page, at);
    if (!size || *size > (1u << 24)) return std::nullopt;
    const std::uint64_t u = usable_;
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
      if (!over || !seen.insert(next).second || over->size() < usable_) return std::nullopt;
      overflow_.insert(next);
      const std::size_t take = std::min<std::uint64_t>(*size - out.size(), u - 4);
      out.append(over->substr(4, take));
      next = Be(*over, 0, 4);
    }
    return out;
  }

  /// A (key TEXT, value INTEGER|TEXT) record; anything else is not one of our rows.
  static bool Record(std::string_view r, std::map<std::string, MemoryPreferences::Value>& rows) {
    std::size_t at = 0;
    const auto headerSize = Varint(r, at);
    if (!headerSize || *headerSize > r.size()) return false;
    std::vector<std::uint64_t> types;
    while (at < *headerSize) {
      auto t = Varint(r, at);
      if (!t) return false;
      types.push_back(*t);
    }
    if (at != *headerSize || types.size() != 2) return false;
    std::size_t body = at;
    if (types[0] < 13 || types[0] % 2 == 0) return false;
    const std::size_t keyLength = (types[0] - 13) / 2;
    if (keyLength == 0 || body + keyLength > r.size()) return false;
    std::string key(r.substr(body, keyLength));
    body += keyLength;
    const std::uint64_t t = types[1];
    if (t >= 13 && t % 2 == 1) {
      const std::size_t length = (t - 13) / 2;
      if (body + length != r.size()) return false;
      rows.try_emplace(std::move(key), std::string(r.substr(body, length)));
      return true;
    }
    static constexpr int kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
    if (t == 8 || t == 9) {
      if (body != r.size()) return false;
      rows.try_emplace(std::move(key), static_cast<int32_t>(t - 8));
      return true;
    }
    if (t < 1 || t > 6) return false;
    const int bytes = kIntBytes[t];
    if (body + static_cast<std::size_t>(bytes) != r.size()) return false;
    std::int64_t v = static_cast<signed char>(r[body]);  // big-endian two's complement
    for (int i = 1; i < bytes; ++i) v = v * 256 + static_cast<unsigned char>(r[body + static_cast<std::size_t>(i)]);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    rows.try_emplace(std::move(key), static_cast<int32_t>(v));
    return true;
  }

  std::map<std::uint32_t, std::string_view> pages_;
  std::uint32_t usable_;
  std::set<std::uint32_t> overflow_;
};

std::string WalOf(const std::filesystem::path& db) {
  std::filesystem::path walPath = db;
  walPath += "-wal";
  return ReadAll(walPath);
}

}  // namespace

PrefsSalvage::Result PrefsSalvage::Read(const std::filesystem::path& db, int32_t applicationId) {
  const std::string file = ReadAll(db);
  const std::string wal = WalOf(db);
  const std::string_view f(file);

  // The page size from the file's header, else from the log's; with neither, every size is
  // tried and the one that reads most rows wins.
  const bool header = f.size() >= 100 && f.substr(0, 16) == kMagic;
  std::vector<std::uint32_t> sizes;
  if (header && ValidPageSize(PageSizeOf(f))) sizes = {PageSizeOf(f)};
  else if (wal.size() >= 32 && ValidPageSize(Be(wal, 8, 4))) sizes = {Be(wal, 8, 4)};
  else
    for (std::uint32_t p = 512; p <= 65536 && p <= std::max<std::size_t>(f.size(), 512); p *= 2) sizes.push_back(p);

  Result best;
  for (const std::uint32_t pageSize : sizes) {
    std::map<std::uint32_t, std::string_view> pages;
    for (std::size_t at = 0; at + pageSize <= f.size(); at += pageSize)
      pages[static_cast<std::uint32_t>(at / pageSize + 1)] = f.substr(at, pageSize);
    WalScan scan = ScanWal(wal, pageSize);
    for (const auto& [n, page] : scan.committed) pages[n] = page;

    std::uint32_t usable = pageSize;
    std::optional<std::uint32_t> trunk;
    auto first = pages.find(1);
    if (first != pages.end() && first->second.substr(0, 16) == kMagic) {
      const std::string_view h = first->second;
      // Only our own file: another program's index rows could look like ours.
      if (static_cast<int32_t>(Be(h, 68, 4)) != applicationId) return {};
      const std::uint32_t reserved = static_cast<unsigned char>(h[20]);
      if (reserved < pageSize - 480) {
        usable = pageSize - reserved;
        trunk = Be(h, 32, 4);
      }
    }
    Result got = Reader(std::move(pages), usable).Rows(trunk);
    got.damagedFrames = scan.damaged;
    if (got.rows.size() > best.rows.size() || (best.rows.empty() && sizes.size() == 1)) best = std::move(got);
  }
  return best;
}

std::size_t PrefsSalvage::UnreplayableFrames(const std::filesystem::path& db) {
  const std::string wal = WalOf(db);
  if (wal.size() < 32) return 0;
  const std::uint32_t pageSize = Be(wal, 8, 4);
  return ValidPageSize(pageSize) ? ScanWal(wal, pageSize).unreplayable : 0;
}

}  // namespace torvane::engine
