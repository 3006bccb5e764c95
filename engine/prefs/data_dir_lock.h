#pragma once
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace torvane::engine {

/// An exclusive hold on a data directory, so that two games never write one store: the second
/// would find the database busy and keep progress in memory only. Both the directory itself and
/// `torvane.lock` in it are locked with flock, so deleting the file does not free the directory.
/// The system drops the locks when the process ends, however it ends.
class DataDirLock {
 public:
  static constexpr const char* kFileName = "torvane.lock";

  enum class Outcome { Locked, HeldByAnother, Failed };
  /// Creates the directory when missing and takes the lock without waiting. Null unless Locked;
  /// `error` then says why (the path and the cause) when Failed.
  static std::unique_ptr<DataDirLock> Acquire(const std::filesystem::path& dir, Outcome& outcome, std::string& error);

  /// Whether `torvane.lock` is still the file this lock holds. When it was removed or replaced,
  /// it is created and locked again and the log says so; false (logged as an error) when that
  /// cannot be done or another program holds the new file.
  bool Verify();

  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  DataDirLock(std::filesystem::path file, int fd, int dirFd) : file_(std::move(file)), fd_(fd), dirFd_(dirFd) {}
  std::filesystem::path file_;
  int fd_;
  int dirFd_;  // -1 where the file system cannot lock a directory
};

}  // namespace torvane::engine
