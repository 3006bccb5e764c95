/*
 * Loads whole files into memory under a per-kind size limit, turning down anything that is not a
 * regular file. The pre-check by path and the real read share one test, so both refuse with the
 * same words. The reader tests the descriptor it has already opened, so the file it judged is the
 * one it reads, and it applies the limit again as data arrives.
 */
#include "engine/core/asset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace torvane::engine {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

std::string TooLarge(std::uintmax_t bytes, const AssetKind& kind) {
  return fmt::format("the file is {} bytes, more than the {} a {} file may hold", bytes, kind.maxBytes, kind.name);
}

// ENOTDIR means a parent in the path is not a folder, so it counts as a missing file too.
std::string Unopened(int err) {
  return err == ENOENT || err == ENOTDIR ? std::string("file not found")
                                         : fmt::format("cannot read the file: {}", std::strerror(err));
}

// The type is tested first, since st_size gives a content length only for regular files. A file of
// exactly maxBytes passes.
std::optional<std::string> Refusal(const struct stat& st, const AssetKind& kind) {
  if (!S_ISREG(st.st_mode)) return fmt::format("it is {}, not a regular file", KindOf(st.st_mode));
  if (static_cast<std::uintmax_t>(st.st_size) > kind.maxBytes) return TooLarge(static_cast<std::uintmax_t>(st.st_size), kind);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> AssetFileRefusal(const std::filesystem::path& file, const AssetKind& kind) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return Unopened(errno);
  return Refusal(st, kind);
}

std::optional<std::string> ReadAssetFile(const std::filesystem::path& file, const AssetKind& kind, std::string& error) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = Unopened(errno);
    return std::nullopt;
  }
  // Closes the descriptor on every return below.
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = fmt::format("cannot read the file: {}", std::strerror(errno));
    return std::nullopt;
  }
  if (auto refused = Refusal(st, kind)) {
    error = std::move(*refused);
    return std::nullopt;
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal cut the read short before any data arrived, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = fmt::format("cannot read the file: {}", std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    // Checked before appending, so the text never exceeds the limit: 65000 bytes held plus 1000
    // read is refused at 65536.
    if (text.size() + static_cast<std::size_t>(n) > kind.maxBytes) {  // it grew while being read
      error = TooLarge(text.size() + static_cast<std::size_t>(n), kind);
      return std::nullopt;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace torvane::engine
