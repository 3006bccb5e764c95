#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace torvane::engine {

/// An exclusive hold on a data directory (`torvane.lock` in it, locked with flock), so that two
/// games never write one store: the second would find the database busy and keep progress in
/// memory only. The system drops the lock when the process ends, however it ends.
class DataDirLock {
 public:
  static constexpr const char* kFileName = "torvane.lock";

  enum class Outcome { Locked, HeldByAnother, Failed };
  /// Creates the directory when missing and takes the lock without waiting. Null unless Locked;
  /// `error` then says why (the path and the cause) when Failed.
  static std::unique_ptr<DataDirLock> Acquire(const std::filesystem::path& dir, Outcome& outcome, std::string& error);

  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace torvane::engine
