#pragma once
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string_view>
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

/// The engine log: every line to a size-capped file in the data directory when one is set, the
/// warnings and errors that report faults to stderr (every line with SetVerbose), and a bounded
/// record that tests and scenarios read.
class Log {
 public:
  static constexpr std::size_t kDefaultCapacity = 4096;
  /// The log file's size before it rotates, and how many older files are kept beside it.
  static constexpr std::size_t kFileBytes = 1024 * 1024;
  static constexpr std::size_t kOlderFiles = 2;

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
  /// Echoes every line to stderr, information and reports of play included.
  static void SetVerbose(bool on);
  /// Writes every line from now on to `file` (rotated at kFileBytes into `NAME.1.EXT`, ...);
  /// false, with why, when it cannot be opened. An empty path closes the file.
  static bool SetFile(const std::filesystem::path& file, std::string& error);
  /// Lines the game writes at warning or error level as a report of play rather than of a fault
  /// (a drag ramp, the wrong-direction hint): the file keeps their level, the terminal shows
  /// them only when verbose.
  static bool IsPlayReport(std::string_view text);
};

}  // namespace torvane::engine
