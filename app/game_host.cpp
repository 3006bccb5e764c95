#include "app/game_host.h"

#include <algorithm>
#include <chrono>

#include "engine/app/application.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/silent_audio_device.h"
#include "engine/engine_types.h"
#include "game/game_types.h"
#include "platform/platform_types.h"
#include "engine/audio/wav_clips.h"
#include "engine/core/asset_folder.h"
#include "engine/core/device_clock.h"
#include "engine/core/run_context.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/data_dir_lock.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/sqlite_preferences.h"
#include "engine/scene/project_tags.h"
#include "engine/scene/tag.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/tween/tween_runner.h"
#include "platform/android/android_bridge.h"
#include "platform/http/system_http_client.h"
#include "platform/http/scripted_http_client.h"
#include "platform/http/stand_in_http_client.h"
#include "platform/review/desktop_store_review.h"
#include "platform/review/scripted_store_review.h"
#include "platform/share/desktop_share_sheet.h"
#include "platform/share/scripted_share_sheet.h"

namespace torvane::app {

using namespace torvane::engine;

namespace {

/// Delivers what the outside services have for the main thread, once per frame.
class ServicePump final : public FrameSystem {
 public:
  void OnFrameStart() override {
    // Unscaled time keeps advert timing independent of the game's time scale.
    platform::ads::AdNetwork::Current().Tick(World::Current().unscaledDeltaTime());
    platform::HttpClient::Current().Poll();
  }
};

// A fixed date for scripted runs: 2026-06-15 12:00 UTC.
constexpr std::chrono::sys_seconds kScenarioDate{std::chrono::seconds{1781524800}};

}  // namespace

// The outside world and the store: they outlive a relaunch, as a phone's services and storage
// outlive the app. Everything else lives in the run context and starts over.
struct GameHost::Services {
  std::unique_ptr<platform::HttpClient> http;
  platform::AnalyticsService analytics;
  platform::AndroidBridge android;
  std::unique_ptr<platform::review::StoreReview> review;
  std::unique_ptr<platform::ShareSheet> share;
  std::unique_ptr<AudioDevice> audio = std::make_unique<SilentAudioDevice>();
  std::unique_ptr<SceneFiles> scenes;
  AudioClipTable clips;  // the host's sounds, given to each of its runs
};

// Order matters: Boot loads index 0, so "Launch" has to stay first, and a scene inserted in the
// middle shifts the index of those after it.
const std::vector<std::string>& GameHost::BuildList() {
  static const std::vector<std::string> list = {"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment",
                                                "DesertEnvironment", "FreeWorld"};
  return list;
}

GameHost::GameHost(HostOptions options) : options_(std::move(options)), services_(std::make_unique<Services>()) {
  RegisterAllTypes();
  // Before anything is read: every asset of the run comes from this folder.
  AssetFolder::SetRoot(options_.assetsDir);
  ProjectTags::Load(options_.assetsDir / "settings" / "tags.json");
  // A context from the start, so that what opening the store says is in the run's log.
  context_ = std::make_unique<RunContext>();
  // Scenario runs keep their clips to what each scenario registers.
  context_->Provide<AudioClipTable>(services_->clips);
  if (!options_.scripted) WavClips::LoadFolder(options_.assetsDir / "audio");
  if (options_.store) prefs_ = options_.store;
  else if (options_.dataDir) prefs_ = SqlitePreferences::Open(*options_.dataDir);
  if (!prefs_) {
    if (options_.dataDir) Log::Error("the preferences database could not be opened; progress is kept in memory only");
    prefs_ = std::make_unique<MemoryPreferences>();
  }
  if (options_.scripted) {
    services_->http = std::make_unique<platform::ScriptedHttpClient>();
    services_->review = std::make_unique<platform::review::ScriptedStoreReview>();
    services_->share = std::make_unique<platform::ScriptedShareSheet>();
  } else {
    // The advert stand-in answers the connectivity probe here; the rest goes out through the system's HTTP (libcurl, or the browser's fetch).
    services_->http = std::make_unique<platform::StandInHttpClient>(std::make_unique<platform::SystemHttpClient>());
    services_->review = std::make_unique<platform::review::DesktopStoreReview>();
    services_->share = std::make_unique<platform::DesktopShareSheet>();
    if (options_.dataDir) services_->analytics.SetJournalPath((*options_.dataDir / "analytics.jsonl").string());
  }
  services_->scenes = std::make_unique<SceneFiles>(options_.assetsDir);
  DeviceClock::Setting clock;
  if (options_.scripted) clock.pinned = std::chrono::system_clock::time_point(kScenarioDate);
  StartRun(clock, {});
}

GameHost::~GameHost() {
  // Spelled out because members are destroyed in reverse order of declaration, which would free
  // services_ before the world that uses them.
  world_.reset();
  systems_.clear();
  context_.reset();
}

void GameHost::StartRun(const DeviceClock::Setting& clock, const std::optional<platform::ads::AdNetwork::Script>& ads) {
  // The sound output is the machine's (the desktop's, once it has one): it outlives a relaunch.
  AudioDevice* audio = context_ ? context_->Find<AudioDevice>() : nullptr;
  if (!audio) audio = services_->audio.get();
  if (world_) {
    world_.reset();
    systems_.clear();
    context_.reset();
    context_ = std::make_unique<RunContext>();
  }
  PlayerPrefs::Bind(prefs_.get());
  platform::HttpClient::SetCurrent(services_->http.get());
  platform::AnalyticsService::SetCurrent(&services_->analytics);
  platform::AndroidBridge::SetCurrent(&services_->android);
  platform::review::StoreReview::SetCurrent(services_->review.get());
  platform::ShareSheet::SetCurrent(services_->share.get());
  AudioDevice::SetCurrent(audio);
  context_->Provide<AudioClipTable>(services_->clips);
  LoadBindings();
  DeviceClock::Restore(clock);
  platform::ads::AdNetwork::Reset();
  if (ads) {
    auto& network = platform::ads::AdNetwork::Current();
    network.SetLoadSucceeds(ads->loadSucceeds);
    network.SetLoadLatency(ads->loadLatency);
    network.SetShowSucceeds(ads->showSucceeds);
    network.SetRewardEarned(ads->rewardEarned);
    network.SetHoldFullScreen(ads->holdFullScreen);
  }
  const auto platform = options_.platform == "ios" ? std::optional(RuntimePlatform::IPhonePlayer)
                                                     : Application::PlatformFromName(options_.platform);
  Application::SetPlatform(platform.value_or(RuntimePlatform::Editor));
  CreateWorld();
}

void GameHost::LoadBindings() {
  InputBindings bindings;
  InputBindings::Load(options_.assetsDir / "settings" / "bindings.json", bindings);
  Input::SetDefaultBindings(bindings);
  // Scenario runs play the shipped keys, whatever a player rebound.
  if (options_.dataDir && (!options_.scripted || options_.playerKeys)) {
    const auto copy = *options_.dataDir / "bindings.json";
    InputBindings::ApplyUserCopy(copy, bindings);
    Input::SetUserBindingsFile(copy);
  }
  Input::SetBindings(std::move(bindings));
}

void GameHost::CreateWorld() {
  world_.reset();
  systems_.clear();
  world_ = std::make_unique<World>();
  world_->SetProfile(options_.profile);
  PhysicsWorld::Install(*world_);
  NavMeshWorld& nav = NavMeshWorld::Install(*world_);
  // Built meshes are kept with the player's data: only a scene whose geometry changed builds again.
  // Scenario runs build afresh, so that what they measure does not depend on an earlier run.
  if (options_.dataDir && !options_.scripted) nav.SetCacheFolder(*options_.dataDir / "navmesh-cache");
  platform::TweenRunner::Install(*world_);
  // Test scenes (any other scene file in the assets) follow the game's own, so scenarios can load them.
  std::vector<std::string> list = BuildList();
  std::error_code ec;
  std::vector<std::string> extra;
  for (const auto& e : std::filesystem::directory_iterator(options_.assetsDir / "scenes", ec)) {
    const std::string file = e.path().filename().string();
    const std::string suffix = ".scene.json";
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string name = file.substr(0, file.size() - suffix.size());
    if (std::find(list.begin(), list.end(), name) == list.end()) extra.push_back(name);
  }
  std::sort(extra.begin(), extra.end());
  list.insert(list.end(), extra.begin(), extra.end());
  world_->SetBuildList(std::move(list));
  world_->SetSceneSource(services_->scenes->Source());
  systems_.push_back(std::make_unique<ServicePump>());
  for (auto& s : systems_) world_->AddSystem(s.get());
}

void GameHost::Boot(double frameSeconds) {
  // A relaunch: a new run. Every object and every run-wide value goes; the store, the device's
  // clock and the scripted outside world stay, with nothing in flight.
  const auto clock = DeviceClock::Current();
  // Clock and script are copied out now because StartRun replaces the context and resets the
  // network.
  const auto ads = platform::ads::AdNetwork::Current().GetScript();
  // Objects are destroyed while the old context and services are still in place. Requests are
  // cancelled after that, so ones made during the teardown are dropped too.
  world_->DestroyEverything();
  services_->http->CancelAll();
  services_->analytics.ClearEvents();
  StartRun(clock, ads);
  world_->LoadScene(0);
  Frame(frameSeconds);
}

void GameHost::Frame(double seconds) {
  // A removed lock file must not let a second game in beside this one.
  if (options_.dataDirLock) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lockChecked_ >= std::chrono::seconds(2)) {
      lockChecked_ = now;
      options_.dataDirLock->Verify();
    }
  }
  Input::BeginFrame(seconds);
  world_->RunFrame(seconds);
}

void RegisterAllTypes() {
  engine::RegisterEngineTypes();
  platform::RegisterPlatformTypes();
  game::RegisterGameTypes();
}

std::filesystem::path FindAssetsDir(const std::filesystem::path& argv0) {
  std::error_code ec;
  const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  const auto dir = ec ? argv0.parent_path() : exe.parent_path();
  for (const auto& candidate : {dir / "assets", dir / ".." / "share" / "torvane" / "assets", dir / ".." / ".." / "assets"})
    if (std::filesystem::is_directory(candidate / "scenes", ec)) return std::filesystem::weakly_canonical(candidate, ec);
  return AssetFolder::BuildDefault();
}

}  // namespace torvane::app
