/*
 * Runs game components frame by frame and checks what they send to the platform layer: analytics
 * events, connectivity probes and notification permission requests. A fixture or test puts its own
 * service, bridge or HTTP client in place as the current one, steps the world by hand, then reads
 * back the recorded calls and log lines. The current services, the log, the main-thread queue and
 * the platform setting are shared by the whole process, so set-up and teardown clear or restore
 * them around the tests. The last test works from outside instead: it writes a scene and a script,
 * starts the game binary and checks its printed results.
 */
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include "engine/app/application.h"
#include "platform/http/stand_in_http_client.h"

#include "tests/support/test_run.h"

#include "tests/support/closed_port.h"

#include "engine/core/main_thread.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "game/services/analytics_event_trigger.h"
#include "game/services/analytics_events.h"
#include "game/services/analytics_manager.h"
#include "game/services/check_internet.h"
#include "game/services/notification_permission.h"
#include "platform/analytics/analytics_service.h"
#include "platform/android/android_bridge.h"
#include "platform/http/curl_http_client.h"
#include "platform/http/scripted_http_client.h"

namespace torvane::game {
namespace {

using namespace torvane::engine;
using platform::AnalyticsService;
using platform::DependencyStatus;
namespace fs = std::filesystem;

// Keeps the order and any repeats of the recorded events, so comparing the result with a list
// checks sequence and count as well as the names.
std::vector<std::string> Names(const AnalyticsService& s) {
  std::vector<std::string> out;
  for (const auto& e : s.Events()) out.push_back(e.name);
  return out;
}

// Looks at the log since the last Log::Clear, so a test has to clear it first or lines from
// earlier work would count too.
bool AnyWarningOrError() {
  for (const auto& l : Log::Lines())
    if (l.level != LogLevel::Info) return true;
  return false;
}

// ---------------------------------------------------------------- analytics

class AnalyticsTest : public ::testing::Test {
 protected:
  // The service has to be current before a test creates a facade. Clearing the queue and the log
  // keeps an earlier test's leftover work and lines out of this one.
  void SetUp() override {
    AnalyticsService::SetCurrent(&service);
    MainThread::Clear();
    Log::Clear();
  }
  // The order matters: the objects go while the fixture's service is still current, then work they
  // left in the queue is dropped, and only then is the run's own set-up put back.
  void TearDown() override {
    world.DestroyEverything();
    MainThread::Clear();
    torvane::test_support::TestRun::Current().Reinstall();
  }
  // Advances simulated time only, without sleeping: three frames are 0.05 s of game time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(1.0 / 60);
  }
  // Declared before the world, so it is destroyed after it and outlives the objects that use it.
  AnalyticsService service;
  World world;
};

TEST_F(AnalyticsTest, EventsAreHandedOverAtOnceAndAppOpenFollowsTheDependencyCheck) {
  AnalyticsManager* facade = AnalyticsManager::Instance();
  // No frame runs between this call and the next check, so the event cannot have waited for the
  // queue or for the dependency check.
  facade->LogEvent("user_home_screen");
  EXPECT_EQ(Names(service), std::vector<std::string>{"user_home_screen"});
  EXPECT_TRUE(Log::Contains("CUSTOM EVENT NAME ***** user_home_screen"));

  service.SetAnalyticsCollectionEnabled(false);  // initialisation switches it on
  // The check is asked for in the first frame and answered at the start of the second, so three
  // frames leave one to spare.
  Frames(3);
  EXPECT_TRUE(service.AnalyticsCollectionEnabled());
  EXPECT_EQ(Names(service), (std::vector<std::string>{"user_home_screen", "app_open"}));
  EXPECT_TRUE(Log::Contains("CUSTOM EVENT NAME ***** app_open"));
  EXPECT_FALSE(AnyWarningOrError());
}

// The failed check holds back app_open only. An event logged directly afterwards still arrives,
// and it is the sole entry in the list.
TEST_F(AnalyticsTest, AFailedDependencyCheckIsLoggedAndEventsStillFlow) {
  service.SetDependencyStatus(DependencyStatus::UnavailableMissing);
  AnalyticsManager::Instance();
  Frames(3);
  EXPECT_TRUE(Log::Contains("UnavailableMissing"));
  EXPECT_TRUE(Names(service).empty());
  AnalyticsManager::Instance()->LogEvent("user_splash_screen");
  EXPECT_EQ(Names(service), std::vector<std::string>{"user_splash_screen"});
}

TEST_F(AnalyticsTest, AnEventFromASceneWithoutAFacadeReachesTheServiceThroughOneCreatedOnDemand) {
  // The scene name is ignored, so both loads below build the same scene: one trigger and no
  // facade.
  world.SetSceneSource([](const std::string&) -> SceneCreator {
    return [] { GameObject::Create("Splash")->AddComponent<AnalyticsEventTrigger>()->logEventString = "user_splash_screen"; };
  });
  world.LoadScene("Launch");
  Frames(3);
  // The trigger's event comes first because it is handed over at once, while app_open waits for
  // the dependency answer a frame later.
  EXPECT_EQ(Names(service), (std::vector<std::string>{"user_splash_screen", "app_open"}));
  ASSERT_NE(GameObject::Find("AnalyticsManager"), nullptr);

  // Created on demand it does not persist: the next scene's event creates (and starts) another.
  world.LoadScene("MainMenu");
  Frames(3);
  // The second app_open shows that the new scene's facade ran its own dependency check instead of
  // reusing the first one's answer.
  EXPECT_EQ(Names(service),
            (std::vector<std::string>{"user_splash_screen", "app_open", "user_splash_screen", "app_open"}));
}

TEST_F(AnalyticsTest, AFacadeGoneBeforeTheCheckAnswersStartsNothingAndHoldsNoHandlers) {
  AnalyticsManager::Instance();
  world.RunFrame(1.0 / 60);  // Start has asked; the answer comes at the start of the next frame
  // Falls between the question and its answer, so the answer arrives in the next frames with no
  // facade left to act on it.
  world.DestroyEverything();
  Frames(2);
  EXPECT_TRUE(Names(service).empty());
  // Nothing is checked after these two calls. They pass by returning, since a handler still bound
  // to the destroyed facade would run here.
  service.DeliverToken("token");
  service.DeliverMessage("sender", "body");
}

// Differs from the test above in that the dependency check has succeeded. One token is delivered
// while the facade lives, and the same calls are then repeated after it is gone.
TEST_F(AnalyticsTest, MessagingNotificationsAfterTheFacadeIsGoneAreHarmless) {
  AnalyticsManager::Instance();
  Frames(2);
  ASSERT_EQ(Names(service), std::vector<std::string>{"app_open"});
  service.DeliverToken("token");
  world.DestroyEverything();
  service.DeliverToken("token");
  service.DeliverMessage("sender", "body");
}

TEST(AnalyticsCatalogue, LevelNamesAreThePrefixAndTheNumberInOneWord) {
  AnalyticsService service;
  Log::Clear();
  for (std::string_view prefix : events::kLevelPrefixes) {
    for (int level = 1; level <= 16; ++level) {
      const std::string name = events::LevelEventName(prefix, level);
      EXPECT_EQ(name, std::string(prefix) + std::to_string(level));
      service.LogEvent(name);
    }
  }
  for (std::string_view name : events::kFixedNames) service.LogEvent(std::string(name));
  // The service warns about any name that breaks its rules (characters, length, reserved prefixes).
  EXPECT_FALSE(AnyWarningOrError());
  // Three prefixes times 16 levels make 48 names, plus the fixed ones. Equality shows that the
  // service dropped none of them.
  EXPECT_EQ(service.Events().size(), 3u * 16u + events::kFixedNames.size());
  EXPECT_EQ(events::LevelEventName(events::kUserCompleteLevel, 12), "user_complete_level12");
  EXPECT_EQ(events::LevelEventName(events::kUserStartLevel, 5), "user_start_level5");
}

// The number is not clamped or refused: level 0 still yields a name ending in 0, and only the log
// tells that it is out of range.
TEST(AnalyticsCatalogue, ALevelNumberOutsideTheCareerIsSentWithAWarning) {
  Log::Clear();
  EXPECT_EQ(events::LevelEventName(events::kUserFailLevel, 0), "user_fail_level0");
  EXPECT_TRUE(Log::Contains("level number 0 is outside 1..16"));
}

// ---------------------------------------------------------------- connectivity

/// Hands the HTTP client's completions to the main thread once per frame, as the host does.
class HttpPump final : public FrameSystem {
 public:
  // Looks the client up again each frame, so the pump can join the world in SetUp before the test
  // has installed its client. A client must be current whenever a frame runs.
  void OnFrameStart() override { platform::HttpClient::Current().Poll(); }
};

/// A loopback server with one route per kind of answer.
class LoopbackServer {
 public:
  // Binding comes before the thread starts, so the port is known at once. The loop then waits up
  // to 500 times 10 ms, or 5 s, for the server to run, so that neither a request nor stop() races
  // with its start. A failed bind skips the wait and leaves a port that is not positive, which the
  // test checks.
  LoopbackServer() {
    svr_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/html"); });
    svr_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    // The header promises gzip but the body is plain text, so the request succeeds with status 200
    // and fails only when the client tries to decode it.
    svr_.Get("/bad-encoding", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content("this was never compressed", "text/html");
    });
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    for (int i = 0; i < 500 && port_ > 0 && !svr_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // stop() makes the listening call return so that the join can finish. Destroying a thread that
  // is still joinable would end the whole program.
  ~LoopbackServer() {
    svr_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

 private:
  httplib::Server svr_;
  int port_ = -1;
  std::thread thread_;
};

using torvane::test_support::ClosedPort;

class CheckInternetTest : public ::testing::Test {
 protected:
  void SetUp() override { world.AddSystem(&pump); }
  void TearDown() override {
    world.DestroyEverything();
    torvane::test_support::TestRun::Current().Reinstall();
  }
  // The address is set after AddComponent but before any frame, in time for Start, which sends the
  // first request in the next frame. An empty address leaves the choice to the component.
  CheckInternet* Place(const std::string& url) {
    auto* c = GameObject::Create("Ads")->AddComponent<CheckInternet>();
    c->probeUrl = url;
    return c;
  }
  /// Frames until the flag reads `want`; a hang guard gives up after about ten seconds of real time.
  bool RunUntil(const CheckInternet& c, bool want) {
    // Two clocks advance here. The 3 s pause between probes is simulated time and passes in about
    // 180 frames, while the 5 ms sleeps give real sockets time to answer. At least one frame runs
    // before the flag is read.
    for (int i = 0; i < 2000; ++i) {
      world.RunFrame(1.0 / 60);
      if (c.isavailable == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Declared before the world that is given its address, so it is destroyed after it.
  HttpPump pump;
  World world;
};

TEST_F(CheckInternetTest, TheFlagFollowsEachProbesOutcome) {
  platform::CurlHttpClient client;
  platform::HttpClient::SetCurrent(&client);
  LoopbackServer server;
  ASSERT_GT(server.port(), 0);
  const int closed = ClosedPort();
  ASSERT_GT(closed, 0);
  struct Case {
    const char* what;
    std::string url;
    bool available;
  };
  const Case cases[] = {
      {"200", server.Url("/ok"), true},
      {"404", server.Url("/missing"), false},
      {"connection refused", "http://127.0.0.1:" + std::to_string(closed) + "/", false},
      {"body the client cannot process", server.Url("/bad-encoding"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts on the working route. When true is expected, the address is replaced
    // before any frame has run, so the first probe already uses it. When false is expected, the
    // flag must first turn true, since it starts false and would match at once.
    CheckInternet* probe = Place(server.Url("/ok"));
    EXPECT_FALSE(probe->isavailable);
    // Start from the opposite value so that the case's own probe is what sets the flag.
    if (!c.available) {
      ASSERT_TRUE(RunUntil(*probe, true));
    }
    probe->probeUrl = c.url;
    EXPECT_TRUE(RunUntil(*probe, c.available));
    Destroy(probe->gameObject());
    world.RunFrame(1.0 / 60);
  }
  // Drops requests still under way before the locals go out of scope, where the server is
  // destroyed ahead of the client.
  client.CancelAll();
}

// Phones probe a public page; the desktop asks its advert stand-in, which the desktop's client
// answers without the network, so an offline desktop has its adverts. An address in the scene wins.
TEST_F(CheckInternetTest, EachPlatformProbesWhereItsAdvertsComeFrom) {
  struct Case {
    engine::RuntimePlatform platform;
    std::string set, asked;
  };
  for (const Case& c : {Case{engine::RuntimePlatform::Android, "", "https://www.wikipedia.org/"},
                        Case{engine::RuntimePlatform::IPhonePlayer, "", "https://www.wikipedia.org/"},
                        Case{engine::RuntimePlatform::Editor, "", "torvane-adverts://status"},
                        Case{engine::RuntimePlatform::Editor, "https://probe.example/", "https://probe.example/"}}) {
    engine::Application::SetPlatform(c.platform);
    auto offline = std::make_unique<platform::ScriptedHttpClient>();
    offline->SetOnline(false);
    // Ownership moves into the client on the next line. This plain pointer stays usable for as
    // long as that client lives, which is one pass of the loop.
    platform::ScriptedHttpClient* network = offline.get();
    platform::StandInHttpClient client(std::move(offline));
    platform::HttpClient::SetCurrent(&client);
    CheckInternet* probe = Place(c.set);
    const bool standIn = c.asked.starts_with("torvane-adverts:");
    // For the public addresses the expected value is the starting one, so this returns after a
    // single frame. That is enough for Start to have sent the request examined below.
    EXPECT_TRUE(RunUntil(*probe, standIn)) << c.asked;
    EXPECT_EQ(probe->ProbeAddress(), c.asked);
    if (standIn) {
      EXPECT_TRUE(network->Requests().empty()) << "the stand-in is asked without the network";
    } else {
      ASSERT_FALSE(network->Requests().empty());
      EXPECT_EQ(network->Requests().front(), c.asked);
    }
    Destroy(probe->gameObject());
    world.RunFrame(1.0 / 60);
    // The client is destroyed at the end of this pass, so it must not stay current.
    platform::HttpClient::SetCurrent(nullptr);
  }
  // The platform setting outlives the fixture, so it is put back for the tests that follow.
  engine::Application::SetPlatform(engine::RuntimePlatform::Editor);
}

TEST_F(CheckInternetTest, ATimeScaleOfZeroLetsTheRunningProbeFinishButHoldsTheNext) {
  platform::ScriptedHttpClient client;
  platform::HttpClient::SetCurrent(&client);
  CheckInternet* probe = Place("https://probe.example/");
  world.RunFrame(1.0 / 60);  // first frame: Start sends the first request
  ASSERT_EQ(client.Requests().size(), 1u);
  EXPECT_FALSE(probe->isavailable);

  world.SetTimeScale(0);
  // Ten seconds' worth of frames, yet game time stands still. The pending answer is still
  // delivered because the pump runs every frame, but the 3 s pause never elapses.
  for (int i = 0; i < 600; ++i) world.RunFrame(1.0 / 60);
  EXPECT_TRUE(probe->isavailable);
  EXPECT_EQ(client.Requests().size(), 1u);

  // Going offline makes the next probe visible in the flag as well as in the request count.
  client.SetOnline(false);
  world.SetTimeScale(1);
  // 170 frames are about 2.83 s, just short of the pause. The 20 after them bring it to about 3.17
  // s, which leaves some ten frames for the second request to be sent and its failure to reach the
  // flag.
  for (int i = 0; i < 170; ++i) world.RunFrame(1.0 / 60);
  EXPECT_EQ(client.Requests().size(), 1u);  // the 3 s pause is not over yet
  for (int i = 0; i < 20; ++i) world.RunFrame(1.0 / 60);
  EXPECT_EQ(client.Requests().size(), 2u);
  EXPECT_FALSE(probe->isavailable);
  EXPECT_EQ(client.Requests().back(), "https://probe.example/");
}

TEST_F(CheckInternetTest, AnAnswerArrivingAfterTheComponentIsGoneTouchesNothing) {
  platform::ScriptedHttpClient client;
  platform::HttpClient::SetCurrent(&client);
  CheckInternet* probe = Place("https://probe.example/");
  world.RunFrame(1.0 / 60);
  ASSERT_EQ(client.Pending(), 1u);
  world.DestroyEverything();
  // Polled by hand, with no frame run, so the answer is delivered straight after the component's
  // destruction. The count falling to 0 shows that it was really handled.
  client.Poll();
  EXPECT_EQ(client.Pending(), 0u);
  (void)probe;
}

// ---------------------------------------------------------------- notification permission

class NotificationPermissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AndroidBridge::SetCurrent(&bridge);
    MainThread::Clear();
    Log::Clear();
  }
  void TearDown() override {
    world.DestroyEverything();
    torvane::test_support::TestRun::Current().Reinstall();
  }
  // Each call adds another object and leaves the earlier ones in the world. Those do not ask
  // again, so a new dialog belongs to the newest component.
  void CreateAndRun() {
    GameObject::Create("Notifications")->AddComponent<NotificationPermission>();
    for (int i = 0; i < 3; ++i) world.RunFrame(1.0 / 60);
  }
  // Counts the dialogs shown, not the requests made: a request the system answers by itself adds
  // nothing.
  int Dialogs() const {
    int n = 0;
    for (const auto& c : bridge.Calls()) n += c.dialogShown ? 1 : 0;
    return n;
  }
  platform::AndroidBridge bridge;
  World world;
};

TEST_F(NotificationPermissionTest, EachAnswerIsLoggedWithThePermissionName) {
  using platform::PermissionAnswer;
  struct Case {
    PermissionAnswer answer;
    const char* line;
  };
  const Case cases[] = {
      {PermissionAnswer::Granted, "android.permission.POST_NOTIFICATIONS PermissionGranted"},
      {PermissionAnswer::Denied, "android.permission.POST_NOTIFICATIONS PermissionDenied"},
      {PermissionAnswer::DeniedAndDontAskAgain, "android.permission.POST_NOTIFICATIONS PermissionDeniedAndDontAskAgain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToString(c.answer));
    // Without the reset, the grant from the first case would carry over and the later ones would
    // only log that permission is already there. It also restarts the dialog count.
    bridge.Reset();
    bridge.SetRequestAnswer(c.answer);
    Log::Clear();
    CreateAndRun();
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].text, c.line);
    EXPECT_EQ(Dialogs(), 1);
  }
}

TEST_F(NotificationPermissionTest, AGrantedPermissionIsOnlyLoggedAndNoDialogIsShown) {
  bridge.SetPermissionGranted(platform::AndroidBridge::kPostNotifications, true);
  CreateAndRun();
  ASSERT_EQ(Log::Lines().size(), 1u);
  EXPECT_EQ(Log::Lines()[0].text, "permission granted!!");
  // A single call, and that one a check, proves that no request followed it.
  ASSERT_EQ(bridge.Calls().size(), 1u);
  EXPECT_EQ(bridge.Calls()[0].kind, platform::AndroidBridge::Call::Kind::Check);
}

TEST_F(NotificationPermissionTest, EveryCreationAsksAgainUntilGranted) {
  bridge.SetRequestAnswer(platform::PermissionAnswer::Denied);
  CreateAndRun();
  CreateAndRun();
  EXPECT_EQ(Dialogs(), 2);
  bridge.SetRequestAnswer(platform::PermissionAnswer::Granted);
  CreateAndRun();
  // Cleared so that the message found below must come from the creation after the grant. That one
  // shows no dialog, so the count stays at 3: two denials and one grant.
  Log::Clear();
  CreateAndRun();
  EXPECT_EQ(Dialogs(), 3);
  EXPECT_TRUE(Log::Contains("permission granted!!"));

  // After "don't ask again" the system answers without a dialog.
  bridge.Reset();
  bridge.SetRequestAnswer(platform::PermissionAnswer::DeniedAndDontAskAgain);
  CreateAndRun();
  Log::Clear();
  CreateAndRun();
  EXPECT_EQ(Dialogs(), 1);
  EXPECT_TRUE(Log::Contains(" PermissionDeniedAndDontAskAgain"));
}

// ---------------------------------------------------------------- scenario commands

/// Runs the game binary on a scenario file with a scene of our own; returns its output.
std::string RunScenario(const fs::path& dir, const std::string& script, int& status) {
  // The temporary stream closes at the end of the statement, so the script is fully written before
  // the binary starts.
  std::ofstream(dir / "probe.scn") << script;
  const std::string cmd = std::string(TORVANE_BINARY) + " --assets " + dir.string() + " --scenario " +
                          (dir / "probe.scn").string() + " 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  // On this path the status is left as the caller set it and the output is empty.
  if (!p) return out;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
  // This is the wait status, not the plain exit code, so it is fit for a comparison with zero
  // only.
  status = ::pclose(p);
  return out;
}

TEST(ServicesScenarioCommands, NetAndEventCommandsDriveAndReadTheRealHost) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("torvane_services_scn_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "FreeWorld.scene.json") << R"({ "objects": [
      { "name": "Probe", "components": [ { "type": "CheckInternet", "fields": { "probeUrl": "https://probe.example/" } } ] },
      { "name": "Trigger", "components": [ { "type": "AnalyticsEventTrigger", "fields": { "logEventString": "first_event" } } ] } ] })";
  int status = 0;
  // Each wait of 3.5 s outlasts the 3 s pause, so a fresh probe sees the changed network. Of the
  // eight expect lines the last one fails, because the facade has already sent its app_open and
  // the events were cleared since. With the unusable net command that gives 7 passed and 2 failed.
  const std::string out = RunScenario(dir, R"(load FreeWorld
frames 3
expect events first_event app_open
expect event app_open
expect no-event user_home_screen
expect field CheckInternet.isavailable true
net off
wait 3.5
expect field CheckInternet.isavailable false
events clear
expect events
net on
wait 3.5
expect field CheckInternet.isavailable true
expect event app_open
net sideways
)",
                                      status);
  fs::remove_all(dir);
  EXPECT_NE(out.find("expected event app_open, got no events"), std::string::npos) << out;
  EXPECT_NE(out.find("usage: net on | net off"), std::string::npos) << out;
  // The line that cannot run ("net sideways") counts as a failure too.
  EXPECT_NE(out.find("7 passed, 2 failed"), std::string::npos) << out;
  EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace torvane::game
