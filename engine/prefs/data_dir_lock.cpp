#include "engine/prefs/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstring>
#include <system_error>

namespace torvane::engine {

std::unique_ptr<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dir, Outcome& outcome, std::string& error) {
  namespace fs = std::filesystem;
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
#ifdef __EMSCRIPTEN__
  // Emscripten's flock succeeds without locking anything, so two tabs of one site would share
  // the store. The page takes a Web Lock before the game starts and says here whether another
  // tab holds it (Module.torvaneStoreLock: "held", "held-elsewhere", or unset where the browser
  // has no Web Locks, as on a page served over plain http to another device).
  if (EM_ASM_INT({ return (typeof Module !== 'undefined' && Module.torvaneStoreLock === 'held-elsewhere') ? 1 : 0; })) {
    ::close(fd);
    outcome = Outcome::HeldByAnother;
    return nullptr;
  }
#endif
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      outcome = Outcome::HeldByAnother;
      return nullptr;
    }
    error = file.string() + ": cannot lock: " + std::strerror(err);
    return nullptr;
  }
  outcome = Outcome::Locked;
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() { ::close(fd_); }

}  // namespace torvane::engine
