// The daily-reward calendar in a menu built in code: due days, claims, the countdown, paying
// again, the time sources; the doubled-reward popup and the simple daily claim.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/device_clock.h"
#include "engine/log/log.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/foundation/run_wide.h"
#include "game/menu/main_menu_controller.h"
#include "game/rewards/daily_reward_calendar.h"
#include "game/rewards/daily_reward_card.h"
#include "game/rewards/daily_reward_manager.h"
#include "game/rewards/h_ide2x_daily_reward.h"
#include "platform/http/http_client.h"

namespace torvane::game {
namespace {

using namespace std::chrono;
using engine::GameObject;
using engine::Log;
using engine::PlayerPrefs;
using State = DailyRewardCard::State;

// The fixture pins the device clock to this moment before each test, so literal expectations
// further down, such as "06/15/2026 12:00:00" for a stored claim, depend on it.
const daily::TimePoint kNoon = daily::TimePoint(seconds{1781524800});  // 2026-06-15 12:00 UTC
// Sixty frames make one second, so frame counts below read as time: 61 frames are just over 1 s,
// 150 frames are 2.5 s.
constexpr double kFrame = 1.0 / 60;

/// Answers each address from its own script, one answer per request, at the next poll.
class ScriptedSources final : public platform::HttpClient {
 public:
  // Keyed by the full address. An address without an entry behaves like one whose queue is used
  // up.
  std::map<std::string, std::deque<platform::HttpResult>> answers;
  // Grows with each request, failed ones included, so its size counts tries and its order shows
  // which source came next.
  std::vector<std::string> asked;

  // The answer is chosen and taken off the queue here, but done is not called until Poll(), so a
  // caller never sees its callback run inside its own Get(). Looking up an unknown address creates
  // an empty queue, which leaves r at its default. Ids start at 1.
  uint64_t Get(std::string url, std::function<void(const platform::HttpResult&)> done) override {
    asked.push_back(url);
    platform::HttpResult r;  // a connection error when the script has run dry
    auto& queue = answers[url];
    if (!queue.empty()) {
      r = queue.front();
      queue.pop_front();
    }
    pending_.push_back({std::move(done), r});
    return ++id_;
  }
  void Poll() override {
    // The list is taken out before any callback runs, because a callback may call Get() again for
    // a retry. That request lands in the emptied pending_ and waits for the next poll, and the
    // loop does not walk a vector that is growing.
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& p : due) p.first(p.second);
  }
  // Drops the callbacks without calling them. An answer already taken from its script is not put
  // back.
  void CancelAll() override { pending_.clear(); }
  size_t Pending() const override { return pending_.size(); }

  // Wraps a text as a completed 200 response, whatever the text says, so a test with a nonsense
  // body exercises the reading of the answer and not the connection failure path.
  static platform::HttpResult Body(std::string body) {
    platform::HttpResult r;
    r.outcome = platform::HttpResult::Outcome::Success;
    r.status = 200;
    r.body = std::move(body);
    return r;
  }

 private:
  std::vector<std::pair<std::function<void(const platform::HttpResult&)>, platform::HttpResult>> pending_;
  uint64_t id_ = 0;
};

// Drives the scripted client from the world's frame loop. Answers are delivered only in Poll(), so
// without this system no request would complete. With one poll per frame, a chain of retries moves
// on by one request per frame at most.
class Pump final : public engine::FrameSystem {
 public:
  explicit Pump(platform::HttpClient& http) : http_(http) {}
  void OnFrameStart() override { http_.Poll(); }

 private:
  platform::HttpClient& http_;
};

// Parents the object before setting its active flag. Passing false for active builds panels and
// marks switched off, so a test can see the code under test switch them on.
GameObject* Obj(const std::string& name, GameObject* parent = nullptr, bool active = true) {
  GameObject* o = GameObject::Create(name);
  if (parent) o->transform().SetParent(&parent->transform(), false);
  o->SetActive(active);
  return o;
}

engine::Text* Label(const std::string& name, GameObject* parent) { return Obj(name, parent)->AddComponent<engine::Text>(); }

// Shared ground for the calendar, popup and simple-claim tests. A test writes its stored values
// first, then calls Visit() (or Start() in the derived fixture), which builds the scene and runs
// one frame, and then checks the objects and the store. Leave() destroys the objects but keeps the
// store and the clock, so a following visit sees what the earlier one saved.
class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store has to be bound before the SetInt calls below, which write through it. The
    // bindings are global and point at members of this fixture, so TearDown() has to undo them.
    PlayerPrefs::Bind(&store);
    platform::HttpClient::SetCurrent(&sources);
    engine::DeviceClock::Pin(kNoon);
    Log::Clear();
    world.AddSystem(&pump);
    // Session 1 is the new player, who gets no cards; 2 is the lowest value used here that gets
    // the calendar.
    PlayerPrefs::SetInt("GameSession", 2);
    // A round starting balance makes payments easy to read: 1100 after one day-one claim, 1200
    // once it is paid again.
    PlayerPrefs::SetInt("CoinBalance", 1000);
  }
  void TearDown() override {
    // Objects go first, while the store, client and pinned clock are still in place for anything
    // they do on the way out. Only then are the globals reset, so the next test does not inherit
    // pointers into a dead fixture.
    world.DestroyEverything();
    engine::DeviceClock::Unpin();
    platform::HttpClient::SetCurrent(nullptr);
    PlayerPrefs::Bind(nullptr);
  }

  /// The menu controller with what the daily reward touches; its own start-up is not run.
  MainMenuController* MakeMenu() {
    GameObject* root = Obj("Menu");
    auto* menu = root->AddComponent<MainMenuController>();
    menu->SetEnabled(false);
    menu->dailyrewardPanel = Obj("DailyRewardPanel", root, false);
    menu->DoubleYourDailyrewardpopup = Obj("DoublePopup", root, false);
    menu->coinTextHome = Label("Coins", root);
    // The controller is disabled and does not run its own start-up, so the fixture sets the global
    // instance and, on the next line, the run-wide balance. Taking the balance from the store lets
    // a second visit continue with the coins earned in the first.
    MainMenuController::Instance = menu;
    RunWide::SetCoinBalance(PlayerPrefs::GetInt("CoinBalance"));
    return menu;
  }

  /// A menu visit: the menu, then a calendar whose window lies in the menu's daily-reward panel.
  DailyRewardCalendar* Visit(std::function<void(DailyRewardCalendar&)> configure = {}) {
    world.BeginConstruction();
    menu = MakeMenu();
    GameObject* panel = menu->dailyrewardPanel.get();
    GameObject* holder = Obj("Calendar");
    auto* c = holder->AddComponent<DailyRewardCalendar>();
    c->networkTime = false;
    // Amounts and units are matched by index, with day n at index n - 1. Day 4 is index 3, where
    // the amount 0 makes the card show only its unit, "Mystery box".
    c->rewardAmounts = {100, 200, 300, 0, 500, 600, 1000};
    c->rewardUnits = {"Coins", "Coins", "Coins", "Mystery box", "Coins", "Coins", "Coins"};
    GameObject* scroll = Obj("Scroll", panel);
    scroll->AddComponent<engine::RectTransform>()->sizeDelta = {300, 200};
    c->cardScroll = scroll->AddComponent<engine::ScrollRect>();
    GameObject* content = Obj("Content", scroll);
    auto* contentRect = content->AddComponent<engine::RectTransform>();
    // Wide enough for seven cards of 200 each, while the scroll window shows 300 of it.
    contentRect->sizeDelta = {1400, 200};
    c->cardScroll->content = contentRect;
    c->cardContainer = content;
    GameObject* card = Obj("DayCard", content, false);
    card->AddComponent<engine::RectTransform>()->sizeDelta = {200, 200};
    auto* cardView = card->AddComponent<DailyRewardCard>();
    cardView->dayText = Label("Day", card);
    cardView->rewardText = Label("Reward", card);
    cardView->availableMark = Obj("Due", card, false);
    cardView->claimedMark = Obj("Claimed", card, false);
    c->dayCardTemplate = card;
    c->claimButton = Obj("Claim", panel)->AddComponent<engine::Button>();
    c->closeButton = Obj("Close", panel)->AddComponent<engine::Button>();
    c->countdownText = Label("Countdown", panel);
    c->rewardPanel = Obj("RewardPanel", panel, false);
    c->rewardText = Label("RewardText", c->rewardPanel.get());
    c->closeRewardButton = Obj("CloseReward", c->rewardPanel.get())->AddComponent<engine::Button>();
    // Runs after the defaults and before the first frame, so a test can override any setting
    // above, such as networkTime or instanceNumber, before it takes effect.
    if (configure) configure(*c);
    world.EndConstruction();
    // One frame lets the calendar start and settle its first state, so callers can check it at
    // once. It also moves time on slightly, which shows in countdown texts.
    Frames(1);
    return c;
  }

  /// Leaves the menu, as loading another scene does.
  void Leave() {
    // Pointers returned by an earlier Visit(), and menu with them, are dead after this. Tests
    // assign both again through the next visit.
    world.DestroyEverything();
    Frames(1);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }

  // Index 0 is day 1, as in Cards().
  std::vector<State> States(const DailyRewardCalendar& c) const {
    std::vector<State> out;
    for (const auto& card : c.Cards()) out.push_back(card->state);
    return out;
  }
  // Looks at the button object's own flag, so the answer does not depend on whether the
  // surrounding panel is open. An unset reference counts as not shown.
  static bool Shown(const engine::Ref<engine::Button>& b) { return b && b->gameObject()->activeSelf(); }
  // Reads the stored balance, so a payment that changed only the run-wide balance would not pass.
  static int Coins() { return PlayerPrefs::GetInt("CoinBalance"); }

  // Declaration order matters: members are destroyed in reverse, so world goes before the pump it
  // was given, and the pump before the client it refers to.
  engine::MemoryPreferences store;
  ScriptedSources sources;
  Pump pump{sources};
  engine::World world;
  MainMenuController* menu = nullptr;
};

TEST_F(MenuFixture, AFirstVisitInStageTwoOffersDayOneAndTheClaimStartsTheCountdown) {
  DailyRewardCalendar* c = Visit();
  ASSERT_EQ(c->Cards().size(), 7u);
  EXPECT_EQ(c->Cards()[3]->dayText->text, "Day 4");
  EXPECT_EQ(c->Cards()[3]->rewardText->text, "Mystery box");
  EXPECT_EQ(c->Cards()[1]->rewardText->text, "200 Coins");
  EXPECT_EQ(States(*c), (std::vector<State>{State::Available, State::Unavailable, State::Unavailable,
                                           State::Unavailable, State::Unavailable, State::Unavailable,
                                           State::Unavailable}));
  EXPECT_TRUE(c->Cards()[0]->availableMark->activeSelf());
  EXPECT_TRUE(Shown(c->claimButton));
  EXPECT_FALSE(Shown(c->closeButton));
  EXPECT_EQ(c->countdownText->text, "You can claim your reward!");
  EXPECT_TRUE(menu->dailyrewardPanel->activeSelf()) << "a due day opens the panel by itself";
  EXPECT_TRUE(c->readyToClaim);

  ASSERT_TRUE(c->claimButton->Press());
  EXPECT_EQ(Coins(), 1100);
  EXPECT_TRUE(c->rewardPanel->activeSelf());
  EXPECT_EQ(c->rewardText->text, "You got 100 Coins!");
  EXPECT_EQ(PlayerPrefs::GetInt("LastReward"), 1);
  const auto stored = daily::ParseRoundTrip(PlayerPrefs::GetString("LastRewardTime"));
  ASSERT_TRUE(stored.has_value());
  // The claim must store the calendar's own time, since the countdown and the next visit both
  // measure from it.
  EXPECT_EQ(PlayerPrefs::GetString("LastRewardTime"), daily::FormatRoundTrip(*c->CurrentTime()));
  EXPECT_EQ(States(*c)[0], State::Claimed);
  EXPECT_FALSE(Shown(c->claimButton));
  EXPECT_TRUE(Shown(c->closeButton));
  EXPECT_FALSE(c->readyToClaim);

  // 61 frames are about 1.017 s, safely past the one-second mark. That leaves roughly 23:59:58.98,
  // and the text drops the fraction, hence 23:59:58.
  Frames(61);
  const auto left = *stored + hours{24} - *c->CurrentTime();
  EXPECT_LT(left, hours{24} - seconds{1});
  EXPECT_EQ(c->countdownText->text, daily::CountdownText(left));
  EXPECT_EQ(c->countdownText->text, "Come back in 23:59:58 for your next reward");

  c->closeRewardButton->Press();
  EXPECT_FALSE(c->rewardPanel->activeSelf());
}

TEST_F(MenuFixture, ASecondClaimIsRefusedWithItsLogError) {
  DailyRewardCalendar* c = Visit();
  c->Claim();
  const std::string time = PlayerPrefs::GetString("LastRewardTime");
  // Cleared so that the error found below can only come from the second claim.
  Log::Clear();
  c->Claim();
  EXPECT_TRUE(Log::Contains("Error! The player is trying to claim the same reward twice."));
  bool atError = false;
  for (const auto& line : Log::Lines()) atError = atError || line.level == engine::LogLevel::Error;
  EXPECT_TRUE(atError);
  EXPECT_EQ(Coins(), 1100);
  EXPECT_EQ(PlayerPrefs::GetString("LastRewardTime"), time);
  EXPECT_EQ(PlayerPrefs::GetInt("LastReward"), 1);
}

TEST_F(MenuFixture, PayingAgainPaysThisVisitsClaimOnceMoreAndNothingInAVisitWithoutOne) {
  DailyRewardCalendar* c = Visit();
  c->Claim();
  ASSERT_EQ(Coins(), 1100);
  // GiveReward() picks what to pay from this stored id, and 8 leads to the daily reward. The id
  // stays in the store, so the call in the second visit takes the same path and differs only in
  // having no claim to repeat.
  PlayerPrefs::SetInt("RewardID", 8);
  menu->GiveReward();  // the menu's grant of rewarded advert 8
  EXPECT_EQ(Coins(), 1200);
  EXPECT_TRUE(menu->DoubleYourDailyrewardpopup->activeSelf());

  Leave();
  c = Visit();
  EXPECT_EQ(c->claimableDay, 0);
  menu->GiveReward();
  EXPECT_EQ(Coins(), 1200) << "a new visit without a claim pays 0";
}

TEST_F(MenuFixture, ANewPlayerIsOfferedNoCardsAndThePanelStaysShut) {
  // With no claim stored, day 1 would be due in session 2; the session number alone keeps the
  // cards away. It must be set before Visit().
  PlayerPrefs::SetInt("GameSession", 1);
  DailyRewardCalendar* c = Visit();
  EXPECT_TRUE(c->Cards().empty());
  EXPECT_FALSE(menu->dailyrewardPanel->activeSelf());
  EXPECT_FALSE(Shown(c->claimButton));
  EXPECT_FALSE(c->readyToClaim);
}

TEST_F(MenuFixture, LaterVisitsFollowTheCycleAndTheClock) {
  struct Step {
    double hoursLater;  // device clock moved before the visit
    int due;            // 0: nothing due
    bool claim;
  };
  // Day 1, next day 2, same day nothing, 30 h later day 3, 50 h later back to day 1.
  const Step steps[] = {{0, 1, true}, {25, 2, true}, {3, 0, false}, {27, 3, true}, {50, 1, false}};
  for (const Step& s : steps) {
    // Shifts add up, while the due day counts from the last claim. The steps of 3 and 27 hours
    // thus make 30 hours since day 2 was claimed, which offers day 3. The cast turns fractional
    // hours into clock ticks.
    engine::DeviceClock::Shift(duration_cast<system_clock::duration>(duration<double, std::ratio<3600>>(s.hoursLater)));
    DailyRewardCalendar* c = Visit();
    EXPECT_EQ(c->claimableDay, s.due) << "after " << s.hoursLater << " h";
    if (s.claim) c->Claim();
    Leave();
  }
  PlayerPrefs::SetInt("LastReward", 7);
  // Measured from the shifted clock, which by now is 105 hours past kNoon; using kNoon here would
  // make the claim far older than 30 hours.
  PlayerPrefs::SetString("LastRewardTime", daily::FormatRoundTrip(engine::DeviceClock::Now() - hours{30}));
  EXPECT_EQ(Visit()->claimableDay, 1) << "30 hours after the last day the cycle starts over";
}

TEST_F(MenuFixture, TheCountdownOpensTheDueDayWhenItRunsOutDuringTheVisit) {
  PlayerPrefs::SetInt("LastReward", 2);
  // The claim lies 23:59:58 back, so 2 s remain. Visit() runs one frame, leaving about 1.98 s,
  // which is cut to 00:00:01. The 150 frames below last 2.5 s and carry the visit past the due
  // time.
  PlayerPrefs::SetString("LastRewardTime", daily::FormatRoundTrip(kNoon - hours{24} + seconds{2}));
  DailyRewardCalendar* c = Visit();
  EXPECT_EQ(c->claimableDay, 0);
  EXPECT_EQ(c->countdownText->text, "Come back in 00:00:01 for your next reward");
  EXPECT_FALSE(menu->dailyrewardPanel->activeSelf());
  Frames(150);
  EXPECT_EQ(c->claimableDay, 3);
  EXPECT_TRUE(c->readyToClaim);
  EXPECT_EQ(c->countdownText->text, "You can claim your reward!");
  EXPECT_TRUE(menu->dailyrewardPanel->activeSelf());
  EXPECT_EQ(States(*c)[1], State::Claimed);
  EXPECT_EQ(States(*c)[2], State::Available);
  EXPECT_EQ(States(*c)[3], State::Unavailable);
}

TEST_F(MenuFixture, ReturningFromTheBackgroundTakesTheTimeAgain) {
  DailyRewardCalendar* c = Visit();
  c->Claim();
  // Only the device clock moves, and no frame runs between the two notifications, so the new due
  // day must come from the resume itself.
  engine::DeviceClock::Shift(hours{25});
  engine::Application::NotifyPause(true);
  engine::Application::NotifyPause(false);
  EXPECT_EQ(c->claimableDay, 2);
  EXPECT_TRUE(c->readyToClaim);
}

TEST_F(MenuFixture, AnotherInstanceNumberKeepsItsOwnKeys) {
  // Number 2 adds "_2" to both keys, while the default calendar uses the bare names. Checking that
  // the bare keys stay absent shows that two calendars cannot overwrite each other's progress.
  DailyRewardCalendar* c = Visit([](DailyRewardCalendar& cal) { cal.instanceNumber = 2; });
  c->Claim();
  EXPECT_EQ(PlayerPrefs::GetInt("LastReward_2"), 1);
  EXPECT_TRUE(PlayerPrefs::HasKey("LastRewardTime_2"));
  EXPECT_FALSE(PlayerPrefs::HasKey("LastReward"));
  EXPECT_FALSE(PlayerPrefs::HasKey("LastRewardTime"));
}

TEST_F(MenuFixture, BrokenStoredValuesNeverIndexPastTheListOrStopTheMenu) {
  // A time that cannot be read counts as no claim at all, so the stored day 3 is ignored and day 1
  // is offered instead of day 4.
  PlayerPrefs::SetString("LastRewardTime", "yesterday-ish");
  PlayerPrefs::SetInt("LastReward", 3);
  DailyRewardCalendar* c = Visit();
  EXPECT_TRUE(Log::Contains("is not a time"));
  EXPECT_EQ(c->claimableDay, 1);
  c->Claim();
  EXPECT_EQ(Coins(), 1100);
  EXPECT_TRUE(daily::ParseRoundTrip(PlayerPrefs::GetString("LastRewardTime")).has_value()) << "the claim mends it";
  Leave();

  // Day 99 is past the seven entries and is treated as the end of the cycle. One day has passed,
  // so day 1 is due and its 100 coins bring the balance from 1100 to 1200.
  PlayerPrefs::SetInt("LastReward", 99);
  PlayerPrefs::SetString("LastRewardTime", daily::FormatRoundTrip(kNoon - hours{25}));
  c = Visit();
  EXPECT_EQ(c->claimableDay, 1);
  c->Claim();
  EXPECT_EQ(Coins(), 1200);
}

// ---------------------------------------------------------------- network time

TEST_F(MenuFixture, TimeSourcesAreTriedInOrderWithRetriesAndBadAnswersCountAsFailures) {
  const std::string good = "https://time.torvane.example/c";
  // Address a has no script and fails to connect each time. The three bodies for b arrive as
  // successful responses but hold no usable time: a page, a date that does not exist and an
  // overlong run of digits. Only c gives a time.
  sources.answers["https://time.torvane.example/b"] = {ScriptedSources::Body("<html>teapot</html>"),
                                                       ScriptedSources::Body("2026-02-30T10:00:00Z"),
                                                       ScriptedSources::Body(std::string(5000, '7'))};
  sources.answers[good] = {ScriptedSources::Body("2026-06-20T08:30:00Z")};
  // The source answers 08:30:00 and the device stands at 42 seconds past the minute, so the
  // calendar is expected to begin at 08:30:42.
  engine::DeviceClock::Pin(kNoon + seconds{42});
  DailyRewardCalendar* c = Visit([](DailyRewardCalendar& cal) {
    cal.networkTime = true;
    // Names, addresses and formats belong together by index, so the three lists must keep the same
    // order.
    cal.timeSourceNames = {"a", "b", "c"};
    cal.timeSourceAddresses = {"https://time.torvane.example/a", "https://time.torvane.example/b",
                               "https://time.torvane.example/c"};
    cal.timeSourceFormats = {"O", "O", "O"};
  });
  EXPECT_FALSE(c->CurrentTime().has_value());
  EXPECT_FALSE(c->readyToClaim) << "nothing is due before the time is known";
  // Seven requests are needed and at most one is answered per frame, so 12 frames leave some room.
  // They last 0.2 s, which is why the check below allows 300 ms beyond the expected time.
  Frames(12);
  ASSERT_TRUE(c->CurrentTime().has_value());
  EXPECT_EQ(sources.asked.size(), 7u) << "three tries of a, three of b, one of c";
  EXPECT_EQ(sources.asked.back(), good);
  const auto taken = daily::TimePoint(sys_days{2026y / 6 / 20}) + hours{8} + minutes{30} + seconds{42};
  EXPECT_LT(*c->CurrentTime() - taken, milliseconds{300}) << "the source's time plus the device's seconds";
  EXPECT_GE(*c->CurrentTime(), taken);
  int warnings = 0;
  for (const auto& line : Log::Lines()) warnings += line.level == engine::LogLevel::Warning;
  // One warning for each failed try: three for a and three for b.
  EXPECT_EQ(warnings, 6);
  EXPECT_EQ(c->claimableDay, 1);
  c->Claim();
  // Compared only up to the minute, as the seconds depend on the frames run. The date is the
  // source's 20 June, not the device's 15 June.
  EXPECT_EQ(PlayerPrefs::GetString("LastRewardTime").substr(0, 16), "2026-06-20T08:30");
}

TEST_F(MenuFixture, WithoutAnyAnsweringSourceNothingIsOfferedThisVisit) {
  DailyRewardCalendar* c = Visit([](DailyRewardCalendar& cal) {
    cal.networkTime = true;
    // Two tries at each of two unscripted addresses make the four requests expected below, after
    // which the calendar gives up.
    cal.attempts = 2;
    cal.timeSourceAddresses = {"https://time.torvane.example/a", "https://time.torvane.example/b"};
    cal.timeSourceFormats = {"O", "R"};
  });
  Frames(10);
  EXPECT_TRUE(c->initialisationError);
  EXPECT_TRUE(Log::Contains("initialisation error"));
  EXPECT_EQ(sources.asked.size(), 4u);
  EXPECT_EQ(c->claimableDay, 0);
  EXPECT_FALSE(menu->dailyrewardPanel->activeSelf());
  // Without a known time no day is due, so a direct call is turned away like a repeated claim: the
  // same log text, no coins and no stored time.
  c->Claim();
  EXPECT_TRUE(Log::Contains("Error! The player is trying to claim the same reward twice."));
  EXPECT_EQ(Coins(), 1000);
  EXPECT_FALSE(PlayerPrefs::HasKey("LastRewardTime"));
}

// ---------------------------------------------------------------- doubled-reward popup

TEST_F(MenuFixture, TheDoubledRewardPopupClosesTheRewardPanelAndItselfOnlyTheFirstTime) {
  GameObject* rewardPanel = Obj("RewardPanel");
  GameObject* popup = Obj("DoublePopup", nullptr, false);
  // The popup is created inactive so that panelReward is set before its first activation, which is
  // what closes the reward panel.
  popup->AddComponent<HIde2xDailyReward>()->panelReward = rewardPanel;
  popup->SetActive(true);
  EXPECT_FALSE(rewardPanel->activeSelf());
  // 140 frames are 2.33 s, just short of the 2.5 s delay; the 20 after them reach 2.67 s, just
  // past it.
  for (int i = 0; i < 140; ++i) world.RunFrame(kFrame);
  EXPECT_TRUE(popup->activeSelf());
  for (int i = 0; i < 20; ++i) world.RunFrame(kFrame);
  EXPECT_FALSE(popup->activeSelf()) << "2.5 s later";

  // The same popup object is opened again, so it still knows it has run once. Even after 200
  // frames, 3.33 s, neither the panel nor the popup is closed.
  rewardPanel->SetActive(true);
  popup->SetActive(true);
  for (int i = 0; i < 200; ++i) world.RunFrame(kFrame);
  EXPECT_TRUE(rewardPanel->activeSelf());
  EXPECT_TRUE(popup->activeSelf());
}

// ---------------------------------------------------------------- simple daily claim

class SimpleClaim : public MenuFixture {
 protected:
  // Builds the menu as well, then wires a manager with one text entry per day and runs a frame.
  // The entries are strings, so a test can pass one that is not a number.
  DailyRewardManager* Start(std::vector<std::string> rewards = {"100", "200", "300", "400", "500"}) {
    world.BeginConstruction();
    menu = MakeMenu();
    GameObject* root = Obj("Simple");
    auto* m = root->AddComponent<DailyRewardManager>();
    m->dayText = Label("Day", root);
    m->rewardText = Label("Reward", root);
    m->claimButton = Obj("Claim", root)->AddComponent<engine::Button>();
    m->rewards = std::move(rewards);
    world.EndConstruction();
    Frames(1);
    return m;
  }
};

TEST_F(SimpleClaim, AnEmptyStoreOffersDayTwoAndAClaimPaysIt) {
  DailyRewardManager* m = Start();
  EXPECT_EQ(m->dayText->text, "Day 2");
  EXPECT_EQ(m->rewardText->text, "Reward: 200");
  EXPECT_TRUE(m->claimButton->interactable);
  // The day moves on when the manager starts, not when the reward is claimed: 2 is already stored
  // before ClaimReward(), and the label still says day 2 afterwards. Day 3 appears only at the
  // next start, 25 hours later.
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentDay"), 2);

  m->ClaimReward();
  EXPECT_EQ(Coins(), 1200);
  EXPECT_FALSE(m->claimButton->interactable);
  EXPECT_EQ(m->dayText->text, "Day 2");
  EXPECT_EQ(PlayerPrefs::GetString("LastClaimTime"), "06/15/2026 12:00:00");
  m->ClaimReward();
  EXPECT_EQ(Coins(), 1200) << "once a day";
  EXPECT_EQ(m->rewardText->text, "Reward: 200");

  Leave();
  engine::DeviceClock::Shift(hours{25});
  m = Start();
  EXPECT_EQ(m->dayText->text, "Day 3");
  EXPECT_TRUE(m->claimButton->interactable);
}

TEST_F(SimpleClaim, TheDayWrapsAfterFiveAndBadEntriesPayNothing) {
  // No claim time is stored, so starting moves the day on from 5, and past the fifth entry it
  // returns to 1.
  PlayerPrefs::SetInt("CurrentDay", 5);
  DailyRewardManager* m = Start({"100", "200", "300", "400", "five hundred"});
  EXPECT_EQ(m->dayText->text, "Day 1");
  Leave();

  // Moves on to day 5, whose entry is not a number; the claim then logs the problem and leaves the
  // balance at 1000.
  PlayerPrefs::SetInt("CurrentDay", 4);
  m = Start({"100", "200", "300", "400", "five hundred"});
  EXPECT_EQ(m->dayText->text, "Day 5");
  m->ClaimReward();
  EXPECT_EQ(Coins(), 1000);
  EXPECT_TRUE(Log::Contains("is not a number of coins"));
  Leave();

  PlayerPrefs::SetInt("CurrentDay", 40);
  // This claim is one hour old at the pinned noon, so the day is neither moved on nor wrapped. Day
  // 40 stays as stored, and with five entries it has no reward to show.
  PlayerPrefs::SetString("LastClaimTime", "06/15/2026 11:00:00");
  m = Start();
  EXPECT_EQ(m->dayText->text, "Day 40");
  EXPECT_EQ(m->rewardText->text, "Reward: ");
  EXPECT_FALSE(m->claimButton->interactable);
  EXPECT_TRUE(Log::Contains("day 40 has no reward entry"));
}

}  // namespace
}  // namespace torvane::game
