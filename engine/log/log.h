#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace torvane::engine {

enum class LogLevel { Info, Warning, Error };

/// One line of the in-memory record.
struct LogLine {
  LogLevel level;
  std::string text;
};

/// The engine log: stderr through spdlog plus a bounded record that tests and scenarios read.
class Log {
 public:
  static constexpr std::size_t kDefaultCapacity = 4096;

  static void Write(LogLevel level, std::string text);
  static void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
  static void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
  static void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }

  template <class... A>
  static void Infof(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Warningf(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Errorf(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

  /// Lines kept since the start or the last Clear, oldest first.
  static std::vector<LogLine> Lines();
  /// True when some kept line contains the text.
  static bool Contains(std::string_view text);
  static void Clear();
  static void SetCapacity(std::size_t lines);
  /// Quiet stops the stderr copy (scenario runs keep their output for results).
  static void SetEchoToStderr(bool on);
};

}  // namespace torvane::engine
