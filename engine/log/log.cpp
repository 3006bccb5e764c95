#include "engine/log/log.h"

#include "engine/core/run_context.h"

#include <deque>
#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace torvane::engine {
namespace {

// The output is the process's; the record of what was said belongs to the run.
struct Sink {
  std::mutex mutex;  // the HTTP and ad stand-ins may log from their own threads
  bool echo = true;
  std::shared_ptr<spdlog::logger> logger = spdlog::stderr_color_mt("torvane");
};

Sink& Output() {
  static Sink sink;
  return sink;
}

struct Record {
  std::mutex mutex;
  std::deque<LogLine> lines;
  std::size_t capacity = Log::kDefaultCapacity;
};

RunValue<Record> g_record;

/// The run's record, or null outside a run (start-up, exit): then lines are only echoed.
Record* RunRecord() {
  return RunContext::CurrentOrNull() ? &g_record.value() : nullptr;
}

}  // namespace

void Log::Write(LogLevel level, std::string text) {
  {
    auto& out = Output();
    std::lock_guard lock(out.mutex);
    if (out.echo) {
      switch (level) {
        case LogLevel::Info: out.logger->info(text); break;
        case LogLevel::Warning: out.logger->warn(text); break;
        case LogLevel::Error: out.logger->error(text); break;
      }
    }
  }
  if (Record* r = RunRecord()) {
    std::lock_guard lock(r->mutex);
    r->lines.push_back({level, std::move(text)});
    while (r->lines.size() > r->capacity) r->lines.pop_front();
  }
}

std::vector<LogLine> Log::Lines() {
  Record* r = RunRecord();
  if (!r) return {};
  std::lock_guard lock(r->mutex);
  return {r->lines.begin(), r->lines.end()};
}

bool Log::Contains(std::string_view text) {
  Record* r = RunRecord();
  if (!r) return false;
  std::lock_guard lock(r->mutex);
  for (const auto& l : r->lines)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

void Log::Clear() {
  if (Record* r = RunRecord()) {
    std::lock_guard lock(r->mutex);
    r->lines.clear();
  }
}

void Log::SetCapacity(std::size_t lines) {
  if (Record* r = RunRecord()) {
    std::lock_guard lock(r->mutex);
    r->capacity = lines == 0 ? 1 : lines;
    while (r->lines.size() > r->capacity) r->lines.pop_front();
  }
}

void Log::SetEchoToStderr(bool on) {
  auto& out = Output();
  std::lock_guard lock(out.mutex);
  out.echo = on;
}

}  // namespace torvane::engine
