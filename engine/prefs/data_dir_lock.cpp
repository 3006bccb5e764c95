/*
 * Holds a data directory for one process through flock on the folder and on a lock file inside it.
 * Acquire takes the folder first, then the file, and hands both descriptors to the returned
 * object, whose destructor closes them and so releases the locks. Verify later checks that the
 * file's path still leads to the locked file and locks a new one if not.
 */
#include "engine/prefs/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/log/log.h"

namespace torvane::engine {
namespace {

// O_NOFOLLOW: a link planted in our place must not make us create or lock some other file.
int OpenLockFile(const std::filesystem::path& file) {
  // O_CLOEXEC matters because a flock lasts while any inherited copy of the descriptor is open; a
  // program started by the game would otherwise keep the lock.
  return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

}  // namespace

std::unique_ptr<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dir, Outcome& outcome, std::string& error) {
  namespace fs = std::filesystem;
  // Preset so that the error returns below need only fill `error`.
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
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0 && ::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, since close may overwrite errno.
    const int err = errno;
    ::close(dirFd);
    dirFd = -1;
    if (err == EWOULDBLOCK) {
      outcome = Outcome::HeldByAnother;
      return nullptr;
    }
    // Some file systems lock files only; the lock file alone then keeps games apart.
  }
  const fs::path file = dir / kFileName;
  const int fd = OpenLockFile(file);
  if (fd < 0) {
    error = file.string() + ": " + std::strerror(errno);
    if (dirFd >= 0) ::close(dirFd);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    // Gives the folder back too, so a failed attempt leaves nothing locked.
    if (dirFd >= 0) ::close(dirFd);
    if (err == EWOULDBLOCK) {
      outcome = Outcome::HeldByAnother;
      return nullptr;
    }
    error = file.string() + ": cannot lock: " + std::strerror(err);
    return nullptr;
  }
  outcome = Outcome::Locked;
  return std::unique_ptr<DataDirLock>(new DataDirLock(file, fd, dirFd));
}

bool DataDirLock::Verify() {
  struct stat held{}, named{};
  // fstat sees the file held open even after its name is gone, while lstat sees what the name
  // means now; equal device and inode mean they are one file.
  const bool same = ::fstat(fd_, &held) == 0 && ::lstat(file_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                    held.st_ino == named.st_ino;
  if (same) return true;
  const int fd = OpenLockFile(file_);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    Log::Errorf("Data directory: {} was removed or replaced while the game ran and cannot be locked again: {}{}",
                file_.string(), std::strerror(err),
                dirFd_ >= 0 ? "; the folder's own lock still keeps other games out" : "; another game may share the store");
    return false;
  }
  ::close(fd_);
  // The old descriptor is given up only after the new lock is held. On the failure path above fd_
  // stays as it was, so a later call tries again.
  fd_ = fd;
  Log::Warningf("Data directory: {} was removed or replaced while the game ran; locked a new one", file_.string());
  return true;
}

// The lock file stays on disk; only the locks go.
DataDirLock::~DataDirLock() {
  ::close(fd_);
  if (dirFd_ >= 0) ::close(dirFd_);
}

}  // namespace torvane::engine
