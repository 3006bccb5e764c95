#include "engine/log/log.h"

#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace torvane::engine {
namespace {

struct LogState {
  std::mutex mutex;  // the HTTP and ad stand-ins may log from their own threads
  std::deque<LogLine> lines;
  std::size_t capacity = Log::kDefaultCapacity;
  bool echo = true;
  std::shared_ptr<spdlog::logger> logger = spdlog::stderr_color_mt("torvane");
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string text) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.echo) {
    switch (level) {
      case LogLevel::Info: s.logger->info(text); break;
      case LogLevel::Warning: s.logger->warn(text); break;
      case LogLevel::Error: s.logger->error(text); break;
    }
  }
  s.lines.push_back({level, std::move(text)});
  while (s.lines.size() > s.capacity) s.lines.pop_front();
}

std::vector<LogLine> Log::Lines() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return {s.lines.begin(), s.lines.end()};
}

bool Log::Contains(std::string_view text) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  for (const auto& l : s.lines)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

void Log::Clear() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.lines.clear();
}

void Log::SetCapacity(std::size_t lines) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.capacity = lines == 0 ? 1 : lines;
  while (s.lines.size() > s.capacity) s.lines.pop_front();
}

void Log::SetEchoToStderr(bool on) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.echo = on;
}

}  // namespace torvane::engine
