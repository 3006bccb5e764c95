#pragma once
#include <cstdint>
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "game/foundation/singleton.h"

namespace torvane::platform {
class AnalyticsService;
}

namespace torvane::game {

/// The one way the game reports analytics: found in the scene or created on demand through
/// Instance(). Starts the service when its first frame begins; events are handed over at once,
/// whether or not that start-up has finished.
class AnalyticsManager : public Singleton<AnalyticsManager> {
 public:
  /// Sends the event without parameters, then logs "CUSTOM EVENT NAME ***** " and the name.
  void LogEvent(const std::string& eventName);
  /// Sends the event with one string parameter; logs nothing.
  void LogEventWithParameters(const std::string& eventName, const std::string& paramName,
                              const std::string& paramValue);
  /// Sets one user property of the service.
  void SetUserProperty(const std::string& propertyName, const std::string& propertyValue);
  /// Switches collection on, sends "app_open" and subscribes to the messaging notifications.
  void InitializeAnalytics();
  /// Messaging notifications are accepted and ignored.
  void OnTokenReceived(const std::string& token);
  void OnMessageReceived(const std::string& from, const std::string& body);

  void Start() override;
  void OnDestroy() override;

  static void Register(engine::TypeBuilder<AnalyticsManager>& t);

 private:
  void Unsubscribe();

  platform::AnalyticsService* subscribedTo_ = nullptr;
  std::uint64_t tokenSubscription_ = 0;
  std::uint64_t messageSubscription_ = 0;
};

}  // namespace torvane::game
