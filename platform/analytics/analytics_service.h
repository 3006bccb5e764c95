#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace torvane::platform {

/// What the service's device check found; only Available lets analytics start.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther
};

/// The status's name for log lines ("UnavailableMissing").
std::string_view ToString(DependencyStatus status);

/// The one parameter an event may carry, its value in text form.
struct AnalyticsParam {
  std::string name;
  std::string value;
};

/// One recorded event.
struct AnalyticsEvent {
  std::string name;
  std::optional<AnalyticsParam> param;
  /// 1 for the first event this service recorded, then one more for each.
  uint64_t seq = 0;
};

/// The analytics and messaging service: events and user properties kept in memory and,
/// when a journal path is set, appended to a JSON-lines file; messaging notifications fed by hooks.
class AnalyticsService {
 public:
  static constexpr size_t kMaxNameLength = 40;
  static constexpr size_t kMaxStringValueLength = 100;
  static constexpr size_t kMaxUserPropertyNameLength = 24;
  static constexpr size_t kMaxUserPropertyValueLength = 36;
  /// Events kept in memory: the most recent ones, so that a long session does not grow.
  static constexpr size_t kMaxKeptEvents = 1'000;
  /// The journal's size at which it becomes JOURNAL.1 and a new one starts.
  static constexpr std::uintmax_t kMaxJournalBytes = 4u << 20;

  AnalyticsService();
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  /// The process-wide service: the one set by SetCurrent, otherwise a lazily created default.
  static AnalyticsService& Current();
  /// Replaces the process-wide service (not owned); nullptr returns to the default one.
  static void SetCurrent(AnalyticsService* service);

  /// Checks the device; the continuation gets the status on the main thread, after the caller returns.
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
  /// The status later checks report (Available unless scripted otherwise).
  void SetDependencyStatus(DependencyStatus status);

  /// Off: events and user properties are not recorded. On by default.
  void SetAnalyticsCollectionEnabled(bool enabled);
  bool AnalyticsCollectionEnabled() const;

  void LogEvent(const std::string& name);
  void LogEvent(const std::string& name, const std::string& paramName, const std::string& value);
  void LogEvent(const std::string& name, const std::string& paramName, int64_t value);
  void LogEvent(const std::string& name, const std::string& paramName, double value);
  /// Any other integer type goes through the int64_t overload instead of being ambiguous with double.
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  void LogEvent(const std::string& name, const std::string& paramName, T value) {
    LogEvent(name, paramName, static_cast<int64_t>(value));
  }

  void SetUserProperty(const std::string& name, const std::string& value);
  std::map<std::string, std::string> UserProperties() const;

  /// The most recent kMaxKeptEvents recorded events, oldest first.
  std::vector<AnalyticsEvent> Events() const;
  /// Forgets the in-memory events; the journal keeps its lines.
  void ClearEvents();

  /// Appends each later event to this file as one JSON line; empty stops journaling. At the
  /// limit (kMaxJournalBytes unless set) the file is renamed to PATH.1 and a new one begun.
  void SetJournalPath(std::string path);
  void SetJournalLimit(std::uintmax_t bytes);

  /// Names may not start with these; the default list holds "ga_", the rest comes from the service's terms.
  void SetReservedPrefixes(std::vector<std::string> prefixes);

  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const std::string& from, const std::string& body)>;
  /// Returns an id for Unsubscribe; a handler whose owner goes away must be unsubscribed first.
  uint64_t SubscribeTokenReceived(TokenHandler handler);
  uint64_t SubscribeMessageReceived(MessageHandler handler);
  void Unsubscribe(uint64_t subscription);

  /// Hands a messaging token to every token subscriber now.
  void DeliverToken(const std::string& token);
  /// Hands a message to every message subscriber now.
  void DeliverMessage(const std::string& from, const std::string& body);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvane::platform
