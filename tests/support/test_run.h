#pragma once
#include "engine/audio/audio_clips.h"
#include "engine/audio/silent_audio_device.h"
#include "engine/core/run_context.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/scene/per_world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/android/android_bridge.h"
#include "platform/http/http_client.h"
#include "platform/http/scripted_http_client.h"
#include "platform/review/scripted_store_review.h"
#include "platform/share/scripted_share_sheet.h"
#include "platform/tween/tween_runner.h"

namespace torvane::test_support {

/// One run for one test: a fresh run context with the test doubles of the outside world
/// installed — an in-memory store, a silent audio device, scripted HTTP (nothing reaches the
/// network), an in-memory analytics journal, the Android bridge's defaults and the local test
/// advert network. The test binary makes one around every test; a test that needs a second
/// (a relaunch) makes its own, which nests on top and installs its own doubles.
class TestRun {
 public:
  TestRun() : previous_(current_) {
    current_ = this;
    Reinstall();
    platform::ads::AdNetwork::Reset();
  }
  ~TestRun() { current_ = previous_; }
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;

  /// The innermost test run.
  static TestRun& Current() { return *current_; }

  /// Puts this run's own doubles back in place of any a test installed.
  void Reinstall() {
    engine::PlayerPrefs::Bind(&prefs_);
    engine::AudioDevice::SetCurrent(&audio_);
    platform::HttpClient::SetCurrent(&http_);
    platform::AnalyticsService::SetCurrent(&analytics_);
    platform::AndroidBridge::SetCurrent(&android_);
    platform::review::StoreReview::SetCurrent(&review_);
    platform::ShareSheet::SetCurrent(&share_);
    context_.Provide<engine::WorldSystems>(worldSystems_);
    context_.Provide<engine::AudioClipTable>(clips_);
  }

  /// A relaunch that keeps the test's world: every run-wide value back to its launch state and
  /// a fresh advert network; the store and the other services stay.
  void Relaunch() {
    context_.ClearValues();
    platform::ads::AdNetwork::Reset();
  }
  engine::RunContext& context() { return context_; }
  engine::MemoryPreferences& prefs() { return prefs_; }
  engine::SilentAudioDevice& audio() { return audio_; }
  platform::ScriptedHttpClient& http() { return http_; }
  platform::AnalyticsService& analytics() { return analytics_; }
  platform::AndroidBridge& android() { return android_; }
  platform::review::ScriptedStoreReview& review() { return review_; }
  platform::ScriptedShareSheet& share() { return share_; }

 private:
  // The doubles outlive the context that points at them.
  engine::MemoryPreferences prefs_;
  engine::SilentAudioDevice audio_;
  engine::AudioClipTable clips_;
  platform::ScriptedHttpClient http_;
  platform::AnalyticsService analytics_;
  platform::AndroidBridge android_;
  platform::review::ScriptedStoreReview review_;
  platform::ScriptedShareSheet share_;
  // Every world a test makes gets physics and tweening, as the host's do, and a navigation it
  // builds only when asked (the host's also builds at each scene load).
  engine::WorldSystems worldSystems_{[](engine::World& w) {
    engine::PhysicsWorld::Install(w);
    engine::PerWorld<engine::NavMeshWorld>::Get(w);
    platform::TweenRunner::Install(w);
  }};
  engine::RunContext context_;
  TestRun* previous_;
  static inline TestRun* current_ = nullptr;
};

}  // namespace torvane::test_support
