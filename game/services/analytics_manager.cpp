#include "game/services/analytics_manager.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "game/services/analytics_events.h"
#include "platform/analytics/analytics_service.h"

namespace torvane::game {

using engine::Log;
using engine::Ref;
using platform::AnalyticsService;
using platform::DependencyStatus;

void AnalyticsManager::Start() {
  Ref<AnalyticsManager> self(this);
  AnalyticsService::Current().CheckAndFixDependenciesAsync([self](DependencyStatus status) {
    // The answer comes on a later frame; a facade gone by then has nothing left to start.
    if (!self) return;
    if (status == DependencyStatus::Available) {
      self->InitializeAnalytics();
      return;
    }
    Log::Errorf("Analytics initialisation failed: could not resolve the service's dependencies: {}",
                platform::ToString(status));
  });
}

void AnalyticsManager::InitializeAnalytics() {
  AnalyticsService& service = AnalyticsService::Current();
  service.SetAnalyticsCollectionEnabled(true);
  LogEvent(std::string(events::kAppOpen));
  Log::Info(std::string(events::kAppOpen));
  // Called again, it must not leave a second pair of handlers behind.
  Unsubscribe();
  Ref<AnalyticsManager> self(this);
  subscribedTo_ = &service;
  tokenSubscription_ = service.SubscribeTokenReceived([self](const std::string& token) {
    if (self) self->OnTokenReceived(token);
  });
  messageSubscription_ = service.SubscribeMessageReceived([self](const std::string& from, const std::string& body) {
    if (self) self->OnMessageReceived(from, body);
  });
}

void AnalyticsManager::LogEvent(const std::string& eventName) {
  AnalyticsService::Current().LogEvent(eventName);
  Log::Info("CUSTOM EVENT NAME ***** " + eventName);
}

void AnalyticsManager::LogEventWithParameters(const std::string& eventName, const std::string& paramName,
                                              const std::string& paramValue) {
  AnalyticsService::Current().LogEvent(eventName, paramName, paramValue);
}

void AnalyticsManager::SetUserProperty(const std::string& propertyName, const std::string& propertyValue) {
  AnalyticsService::Current().SetUserProperty(propertyName, propertyValue);
}

void AnalyticsManager::OnTokenReceived(const std::string&) {}

void AnalyticsManager::OnMessageReceived(const std::string&, const std::string&) {}

void AnalyticsManager::OnDestroy() { Unsubscribe(); }

void AnalyticsManager::Unsubscribe() {
  // Ids belong to the service that issued them; after the service was replaced the old
  // handlers hold a handle that reads as gone, so they are harmless where they are.
  if (subscribedTo_ && subscribedTo_ == &AnalyticsService::Current()) {
    subscribedTo_->Unsubscribe(tokenSubscription_);
    subscribedTo_->Unsubscribe(messageSubscription_);
  }
  subscribedTo_ = nullptr;
  tokenSubscription_ = messageSubscription_ = 0;
}

void AnalyticsManager::Register(engine::TypeBuilder<AnalyticsManager>& t) {
  RegisterSingleton(t);
  t.Op("LogEvent", &AnalyticsManager::LogEvent)
      .Op("InitializeAnalytics", &AnalyticsManager::InitializeAnalytics)
      .Op("OnTokenReceived", &AnalyticsManager::OnTokenReceived);
}

namespace {
}

}  // namespace torvane::game
