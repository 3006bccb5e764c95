#include "engine/log/log.h"

#include "engine/core/run_context.h"

#include <deque>
#include <mutex>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace torvane::engine {
namespace {

// The output is the process's; the record of what was said belongs to the run.
struct Sink {
  std::mutex mutex;  // the HTTP and ad stand-ins may log from their own threads
  bool echo = true;
  bool verbose = false;
  std::shared_ptr<spdlog::logger> logger = spdlog::stderr_color_mt("torvane");
  std::shared_ptr<spdlog::logger> file;
};

// Texts the game's design writes at warning or error level that report what happens in play.
constexpr std::string_view kPlayReports[] = {
    "Cond ",                                              // the drag ramp after a lucky box
    "You are going in the wrong direction",               // the wrong-direction hint
    "Using fallback player position.",                    // a respawn before the first checkpoint
    "Error! The player is trying to claim the same reward twice.",
    "App Bundle Code",                                    // the installed version, at every scene start
};

void Emit(spdlog::logger& logger, LogLevel level, const std::string& text) {
  switch (level) {
    case LogLevel::Info: logger.info(text); break;
    case LogLevel::Warning: logger.warn(text); break;
    case LogLevel::Error: logger.error(text); break;
  }
}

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
    if (out.file) Emit(*out.file, level, text);
    if (out.echo && (out.verbose || (level != LogLevel::Info && !IsPlayReport(text)))) Emit(*out.logger, level, text);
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

bool Log::IsPlayReport(std::string_view text) {
  for (std::string_view report : kPlayReports)
    if (text.starts_with(report)) return true;
  return false;
}

void Log::SetVerbose(bool on) {
  auto& out = Output();
  std::lock_guard lock(out.mutex);
  out.verbose = on;
}

bool Log::SetFile(const std::filesystem::path& file, std::string& error) {
  std::shared_ptr<spdlog::logger> logger;
  if (!file.empty()) {
    try {
      auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), kFileBytes, kOlderFiles);
      logger = std::make_shared<spdlog::logger>("torvane", std::move(sink));
      // Each line reaches the file at once: a killed game's last words are the useful ones.
      logger->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
      error = e.what();
      return false;
    }
  }
  auto& out = Output();
  std::lock_guard lock(out.mutex);
  out.file = std::move(logger);
  return true;
}

void Log::SetEchoToStderr(bool on) {
  auto& out = Output();
  std::lock_guard lock(out.mutex);
  out.echo = on;
}

}  // namespace torvane::engine
