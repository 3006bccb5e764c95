/*
 * Records analytics events and user properties and passes messaging tokens and messages to
 * subscribers. Each logging call takes the one mutex and ends in Record, which warns about rule
 * breaks, stops if collection is off, numbers the event, writes its journal line and then keeps it
 * in a bounded queue. The journal file is opened lazily by the first event that needs it and
 * replaced when the next line would pass the limit. Deliveries differ from the rest: they hold the
 * mutex only to look handlers up and call them without it.
 */
#include "platform/analytics/analytics_service.h"

#include "engine/core/run_context.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/main_thread.h"
#include "engine/log/log.h"

namespace torvane::platform {
namespace {

using engine::Log;
using nlohmann::json;


// Compares ranges by hand because std::isalpha depends on the locale and is undefined for negative
// char values, which UTF-8 bytes can be.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

/// UTF-8 characters, which is what the service's value limits count.
size_t CharacterCount(std::string_view text) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped. "é" is C3 A9: C3 & C0 is C0 and
  // counts, A9 & C0 is 80 and does not, so the result is 1.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

/// Why a name breaks the service's naming rules, or nothing when it keeps them.
std::optional<std::string> NameProblem(std::string_view name, size_t maxLength,
                                       const std::vector<std::string>& reserved) {
  // Has to come first, because front() below is undefined on an empty name.
  if (name.empty()) return "is empty";
  if (name.size() > maxLength) return fmt::format("is {} characters long (at most {})", name.size(), maxLength);
  if (!IsAsciiLetter(name.front())) return std::string("must start with a letter");
  for (char c : name) {
    if (IsNameChar(c)) continue;
    const auto byte = static_cast<unsigned char>(c);
    // Only printable ASCII is quoted as a character. For "café" the loop stops at the first byte
    // of "é" and reports 0xC3, since a lone piece of a multi-byte character would not be valid
    // text.
    if (byte >= 0x20 && byte < 0x7F)
      return fmt::format("contains '{}'; only letters, digits and underscores are allowed", c);
    return fmt::format("contains byte 0x{:02X}; only letters, digits and underscores are allowed", byte);
  }
  // Empty prefixes are skipped because every name starts with the empty string. The match is
  // case-sensitive: with "ga_" reserved, "GA_x" passes.
  for (const auto& prefix : reserved)
    if (!prefix.empty() && name.starts_with(prefix))
      return fmt::format("starts with the reserved prefix \"{}\"", prefix);
  return std::nullopt;
}

std::string UtcTimestamp() {
  using namespace std::chrono;
  const int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  // Fills a local tm, unlike gmtime, whose shared buffer another thread could overwrite.
  gmtime_r(&secs, &tm);
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets. For example, ms = 1500 gives
  // secs = 1 and a remainder of 500, printed as 1970-01-01T00:00:01.500Z.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec, ms % 1000);
}

/// A parameter as the journal stores it (typed) and as the in-memory record shows it (text).
struct TypedParam {
  std::string name;
  // Keeps the JSON type, so the integer 5 is journaled as 5 and not "5". Record also reads the
  // type to apply the length limit to strings only.
  json value;
  std::string text;
};

/// Calls each handler subscribed when delivery began, unless an earlier one unsubscribed it:
/// a handler may tear down another handler's owner.
template <class Handler, class... Args>
void Deliver(std::mutex& mutex, std::vector<std::pair<uint64_t, Handler>>& handlers, const Args&... args) {
  // Ids are collected rather than iterators, because handlers run unlocked and may grow or shrink
  // the vector between two calls.
  std::vector<uint64_t> ids;
  {
    std::lock_guard lock(mutex);
    for (const auto& h : handlers) ids.push_back(h.first);
  }
  for (uint64_t id : ids) {
    // A copy taken under the lock and called after it is released, so the handler may log,
    // subscribe or unsubscribe without deadlocking on the non-recursive mutex. If the id has gone,
    // the copy stays empty and is skipped.
    Handler handler;
    {
      std::lock_guard lock(mutex);
      for (const auto& h : handlers)
        if (h.first == id) handler = h.second;
    }
    if (handler) handler(args...);
  }
}

}  // namespace

std::string_view ToString(DependencyStatus status) {
  // There is no default case, so a compiler can warn when a new status is left out. The return
  // after the switch covers values cast from outside the enum.
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

// All state behind the service. The mutex guards every other field, and the member functions here
// do not lock it themselves: the caller must already hold it, and locking again inside them would
// deadlock.
struct AnalyticsService::Impl {
  mutable std::mutex mutex;
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  bool collection = true;
  std::deque<AnalyticsEvent> events;  // the most recent kMaxKeptEvents
  // Neither ClearEvents nor a change of journal path resets this. A new service starts again at 1,
  // so a journal appended to by several runs can hold the same seq more than once.
  uint64_t nextSeq = 1;
  std::map<std::string, std::string> userProperties;
  std::vector<std::string> reservedPrefixes{"ga_"};

  std::string journalPath;
  std::ofstream journal;
  // Counted up with each written line, which avoids asking the file system for the size on every
  // event.
  std::uintmax_t journalBytes = 0;  // of the open file
  std::uintmax_t journalLimit = kMaxJournalBytes;
  bool journalFailureLogged = false;

  // Shared by both handler lists, so an id names one subscription across the two and Unsubscribe
  // needs no kind. It starts at 1 because 0 is what subscribing an empty handler returns.
  uint64_t nextSubscription = 1;
  std::vector<std::pair<uint64_t, TokenHandler>> tokenHandlers;
  std::vector<std::pair<uint64_t, MessageHandler>> messageHandlers;

  void JournalFailure(const std::string& what) {
    // With the stream closed, the next event goes through the opening branch of AppendToJournal
    // again, which is how journaling recovers by itself.
    journal.close();
    if (journalFailureLogged) return;
    // One line per failure episode: a full disk would otherwise repeat it for every event.
    Log::Errorf("Analytics journal {} {}; events stay in memory only until it works again", journalPath, what);
    journalFailureLogged = true;
  }

  /// The full journal becomes JOURNAL.1 (replacing the one before) and a new one starts, so that
  /// a long session keeps at most two files of the limit's size.
  bool Rotate() {
    // Must be closed before the rename and reopening: open() fails on a stream that is still open.
    // On any failure below the caller drops its line, and the next event tries afresh.
    journal.close();
    std::error_code ec;
    std::filesystem::rename(journalPath, journalPath + ".1", ec);
    if (ec) {
      JournalFailure("could not be rotated (" + ec.message() + ")");
      return false;
    }
    journal.clear();
    journal.open(journalPath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!journal.is_open()) {
      JournalFailure("cannot be opened for appending");
      return false;
    }
    journalBytes = 0;
    Log::Infof("Analytics journal {} reached {} bytes; the older events are in {}.1", journalPath, journalLimit,
               journalPath);
    return true;
  }

  // Writes one event as a JSON line. Failures are logged and end here, so the event is still kept
  // in memory by Record.
  void AppendToJournal(const AnalyticsEvent& e, const std::optional<TypedParam>& param) {
    if (journalPath.empty()) return;
    if (!journal.is_open()) {
      const std::filesystem::path path(journalPath);
      std::error_code ec;
      // The error code is not checked, because a directory that could not be made shows up as a
      // failed open just below.
      if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
      journal.open(path, std::ios::out | std::ios::app | std::ios::binary);
      if (!journal.is_open()) {
        JournalFailure("cannot be opened for appending");
        return;
      }
      // The file is opened for appending, so lines from an earlier run count towards the limit
      // too.
      journalBytes = std::filesystem::file_size(path, ec);
      if (ec) journalBytes = 0;
    }
    json params = json::object();
    if (param) params[param->name] = param->value;
    const json line = {{"name", e.name}, {"params", params}, {"seq", e.seq}, {"time", UtcTimestamp()}};
    // Names and values come from game data; a stray byte that is not UTF-8 must not cost the line.
    const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
    // Rotates before the write, so a line is not split across files. With a limit of 100, 90 bytes
    // present and a line of 20, 110 exceeds 100 and the file is replaced first. An empty file
    // takes a line of whatever length; otherwise a line longer than the limit could never be
    // written.
    if (journalBytes > 0 && journalBytes + text.size() > journalLimit && !Rotate()) return;
    journal << text;
    // Pushes the line out of the stream's buffer now, so that a full disk is noticed by the check
    // below and a later crash of the process does not lose it.
    journal.flush();
    if (!journal) {
      JournalFailure("could not be written");
      return;
    }
    journalBytes += text.size();
    // A successful write ends the failure episode, so the next failure is logged again.
    journalFailureLogged = false;
  }

  // Common end of all LogEvent overloads; the mutex must be held. The naming and length checks
  // come before the collection check, so mistakes are reported even while recording is off.
  void Record(const std::string& name, std::optional<TypedParam> param) {
    if (auto problem = NameProblem(name, kMaxNameLength, reservedPrefixes))
      Log::Warningf("Analytics event \"{}\": name {}", name, *problem);
    if (param) {
      if (auto problem = NameProblem(param->name, kMaxNameLength, reservedPrefixes))
        Log::Warningf("Analytics event \"{}\": parameter name \"{}\" {}", name, param->name, *problem);
      if (param->value.is_string()) {
        const size_t length = CharacterCount(param->text);
        if (length > kMaxStringValueLength)
          Log::Warningf("Analytics event \"{}\": value of parameter \"{}\" is {} characters long (at most {})", name,
                        param->name, length, kMaxStringValueLength);
      }
    }
    // The real service drops or truncates what breaks its rules; we keep the event so tests and
    // journals show exactly what the game sent.
    if (!collection) {
      Log::Infof("Analytics collection is off; event \"{}\" not recorded", name);
      return;
    }
    AnalyticsEvent e;
    e.name = name;
    if (param) e.param = AnalyticsParam{param->name, param->text};
    // Taken only once the event is certain to be recorded, so events dropped while collection is
    // off leave no gaps in the numbering.
    e.seq = nextSeq++;
    // Has to run before the move below, which empties e.
    AppendToJournal(e, param);
    events.push_back(std::move(e));
    // After the 1,001st event in a row, seq 1 is dropped and 2 to 1,001 remain.
    if (events.size() > kMaxKeptEvents) events.pop_front();
  }
};

AnalyticsService::AnalyticsService() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
AnalyticsService::~AnalyticsService() = default;

AnalyticsService& AnalyticsService::Current() { return engine::RunContext::Current().Get<AnalyticsService>(); }

void AnalyticsService::SetCurrent(AnalyticsService* service) {
  // Since the service is not owned, it must outlive its time as the current one. Passing nullptr
  // when no run context exists does nothing.
  if (service) engine::RunContext::Current().Provide<AnalyticsService>(*service);
  else if (auto* context = engine::RunContext::CurrentOrNull()) context->Withdraw<AnalyticsService>();
}

void AnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
  if (!continuation) {
    Log::Warning("Analytics dependency check asked for without a continuation; nothing to report to");
    return;
  }
  DependencyStatus status;
  {
    std::lock_guard lock(impl_->mutex);
    // The status is fixed at the time of asking; a SetDependencyStatus call made before the
    // continuation runs does not change its answer.
    status = impl_->dependencyStatus;
  }
  // Posted even though the answer is known: callers rely on it arriving on a later frame, as on a device.
  engine::MainThread::Post([continuation = std::move(continuation), status] { continuation(status); });
}

void AnalyticsService::SetDependencyStatus(DependencyStatus status) {
  std::lock_guard lock(impl_->mutex);
  impl_->dependencyStatus = status;
}

void AnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard lock(impl_->mutex);
  impl_->collection = enabled;
}

bool AnalyticsService::AnalyticsCollectionEnabled() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->collection;
}

void AnalyticsService::LogEvent(const std::string& name) {
  // An event without a parameter is journaled with an empty "params" object.
  std::lock_guard lock(impl_->mutex);
  impl_->Record(name, std::nullopt);
}

void AnalyticsService::LogEvent(const std::string& name, const std::string& paramName, const std::string& value) {
  std::lock_guard lock(impl_->mutex);
  impl_->Record(name, TypedParam{paramName, value, value});
}

void AnalyticsService::LogEvent(const std::string& name, const std::string& paramName, int64_t value) {
  std::lock_guard lock(impl_->mutex);
  impl_->Record(name, TypedParam{paramName, value, fmt::format("{}", value)});
}

void AnalyticsService::LogEvent(const std::string& name, const std::string& paramName, double value) {
  std::lock_guard lock(impl_->mutex);
  // Only warns: the event is still recorded, and its in-memory text reads "nan" or "inf".
  if (!std::isfinite(value))
    Log::Warningf("Analytics event \"{}\": parameter \"{}\" is {}, not a finite number", name, paramName, value);
  // JSON has no NaN or infinity; the journal shows such a value as null.
  impl_->Record(name, TypedParam{paramName, value, fmt::format("{}", value)});
}

void AnalyticsService::SetUserProperty(const std::string& name, const std::string& value) {
  std::lock_guard lock(impl_->mutex);
  Impl& s = *impl_;
  if (auto problem = NameProblem(name, kMaxUserPropertyNameLength, s.reservedPrefixes))
    Log::Warningf("Analytics user property \"{}\": name {}", name, *problem);
  if (const size_t length = CharacterCount(value); length > kMaxUserPropertyValueLength)
    Log::Warningf("Analytics user property \"{}\": value is {} characters long (at most {})", name, length,
                  kMaxUserPropertyValueLength);
  if (!s.collection) {
    Log::Infof("Analytics collection is off; user property \"{}\" not recorded", name);
    return;
  }
  // A later value for the same name replaces the earlier one. Properties are not written to the
  // journal.
  s.userProperties[name] = value;
}

std::map<std::string, std::string> AnalyticsService::UserProperties() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->userProperties;
}

std::vector<AnalyticsEvent> AnalyticsService::Events() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a copy, so the caller can walk it without the lock while other threads go on logging.
  return {impl_->events.begin(), impl_->events.end()};
}

void AnalyticsService::ClearEvents() {
  std::lock_guard lock(impl_->mutex);
  impl_->events.clear();
}

void AnalyticsService::SetJournalPath(std::string path) {
  std::lock_guard lock(impl_->mutex);
  impl_->journal.close();
  // Closing a stream that was not open sets its fail bit, which is cleared here. The new file is
  // not touched until the next recorded event.
  impl_->journal.clear();
  impl_->journalPath = std::move(path);
  impl_->journalFailureLogged = false;
}

void AnalyticsService::SetJournalLimit(std::uintmax_t bytes) {
  std::lock_guard lock(impl_->mutex);
  // A limit of 0 becomes 1, at which each line after the first gets a new file.
  impl_->journalLimit = std::max<std::uintmax_t>(bytes, 1);
}

void AnalyticsService::SetReservedPrefixes(std::vector<std::string> prefixes) {
  std::lock_guard lock(impl_->mutex);
  impl_->reservedPrefixes = std::move(prefixes);
}

uint64_t AnalyticsService::SubscribeTokenReceived(TokenHandler handler) {
  if (!handler) {
    Log::Warning("Analytics: empty token handler not subscribed");
    return 0;
  }
  std::lock_guard lock(impl_->mutex);
  const uint64_t id = impl_->nextSubscription++;
  impl_->tokenHandlers.emplace_back(id, std::move(handler));
  return id;
}

uint64_t AnalyticsService::SubscribeMessageReceived(MessageHandler handler) {
  if (!handler) {
    Log::Warning("Analytics: empty message handler not subscribed");
    return 0;
  }
  std::lock_guard lock(impl_->mutex);
  const uint64_t id = impl_->nextSubscription++;
  impl_->messageHandlers.emplace_back(id, std::move(handler));
  return id;
}

void AnalyticsService::Unsubscribe(uint64_t subscription) {
  std::lock_guard lock(impl_->mutex);
  // An unknown id, or 0, matches nothing and is harmless.
  std::erase_if(impl_->tokenHandlers, [&](const auto& h) { return h.first == subscription; });
  std::erase_if(impl_->messageHandlers, [&](const auto& h) { return h.first == subscription; });
}

void AnalyticsService::DeliverToken(const std::string& token) {
  // Handlers run on the calling thread, one after another in order of subscription, before this
  // returns.
  Deliver(impl_->mutex, impl_->tokenHandlers, token);
}

void AnalyticsService::DeliverMessage(const std::string& from, const std::string& body) {
  Deliver(impl_->mutex, impl_->messageHandlers, from, body);
}

}  // namespace torvane::platform
