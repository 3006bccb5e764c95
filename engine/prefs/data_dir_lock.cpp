/*
 * Holds a data directory through an exclusive flock on a file inside it. Acquire creates the
 * directory if needed, opens the file and tries the lock once, without waiting. On success the
 * returned object owns the descriptor, and its destructor gives the lock up.
 */
#include "engine/prefs/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace torvane::engine {

std::unique_ptr<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dir, Outcome& outcome, std::string& error) {
  namespace fs = std::filesystem;
  // Set first, so the early returns below report Failed unless they change it.
  outcome = Outcome::Failed;
  std::error_code ec;
  if (dir.empty()) {
    error = "the data directory is an empty path";
    return nullptr;
  }
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    error = dir.string() + ": it is a file, not a folder";
    return nullptr;
  }
  fs::create_directories(dir, ec);
  if (ec) {
    error = dir.string() + ": cannot create the folder: " + ec.message();
    return nullptr;
  }
  const fs::path file = dir / kFileName;
  // O_NOFOLLOW: a link planted in our place must not make us create or lock some other file.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = file.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      // The error text stays untouched here; the outcome alone tells the caller.
      outcome = Outcome::HeldByAnother;
      return nullptr;
    }
    error = file.string() + ": cannot lock: " + std::strerror(err);
    return nullptr;
  }
  outcome = Outcome::Locked;
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

// Closing the descriptor releases the flock; the file itself stays for the next Acquire.
DataDirLock::~DataDirLock() { ::close(fd_); }

}  // namespace torvane::engine
