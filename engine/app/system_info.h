#pragma once

namespace torvane::engine {

template <class T>
class TypeBuilder;

/// What the device reports about itself. Static state, set by the desktop front end or a test.
class SystemInfo {
 public:
  SystemInfo() = delete;

  /// Graphics memory in megabytes.
  static int graphicsMemorySize();
  static void SetGraphicsMemorySize(int megabytes);
  /// Main memory in megabytes.
  static int systemMemorySize();
  static void SetSystemMemorySize(int megabytes);

  static void Reset();

  static void Register(TypeBuilder<SystemInfo>& t);
};

}  // namespace torvane::engine
