// Lucky boxes: placement, the variants over time, opening a box and the lucky-box grant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/tags.h"
#include "engine/anim/animation_timelines.h"
#include "engine/anim/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/contact_dispatch.h"
#include "game/rewards/collect_reward.h"
#include "game/rewards/continuous_count_script.h"
#include "game/rewards/hide_this_panel.h"
#include "game/rewards/lucky_box_pooler.h"
#include "game/foundation/run_wide.h"
#include "tests/game/gameplay_fixture.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Log;
using engine::PlayerPrefs;
using engine::Vec3;
namespace ads = platform::ads;

// Creates a named object, under a parent if one is given. The active state is applied last, when
// the object already has its place in the hierarchy.
GameObject* Obj(const std::string& name, GameObject* parent = nullptr, bool active = true) {
  GameObject* o = GameObject::Create(name);
  if (parent) o->transform().SetParent(&parent->transform(), false);
  o->SetActive(active);
  return o;
}

// ---------------------------------------------------------------- placement

struct PlacementCase {
  const char* name;
  bool withTemplate;
  int positions;
  int numberOfInstances;
  // The smaller of positions and numberOfInstances, but 0 for a negative count or a missing
  // template: 4 positions with 10 instances give 4, 6 with 3 give 3, and 3 with -2 give 0.
  std::size_t placed;
  const char* error;  // nullptr: no error expected
};

class LuckyBoxPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(LuckyBoxPlacement, PlacesOneCopyPerPositionUpToTheInstanceCount) {
  const PlacementCase& c = GetParam();
  engine::World world;
  Log::Clear();
  GameObject* box = GameObject::Create("LuckyBox");
  box->AddComponent<CollectReward>()->rewardID = 4;
  // The template is hidden before anything is copied, so the active copies found below show that a
  // copy does not keep the template's hidden state.
  box->SetActive(false);
  auto* pooler = GameObject::Create("Pooler")->AddComponent<LuckyBoxPooler>();
  if (c.withTemplate) pooler->templateToInstantiate = box;
  pooler->numberOfInstances = c.numberOfInstances;
  // The positions lie 10 apart on x, so copy 3 belongs at x = 30. A copy placed out of order would
  // fail the position check.
  for (int k = 0; k < c.positions; ++k) pooler->spawnPositions.push_back(Vec3(10.0f * k, 0, 5));
  // The pooler's fields are all filled in by now, since the copies are expected to stand by the
  // end of this first frame.
  world.RunFrame(1.0 / 60);

  // A wrong count ends the test here, because the loop below indexes Placed up to c.placed.
  ASSERT_EQ(pooler->Placed().size(), c.placed);
  for (std::size_t k = 0; k < c.placed; ++k) {
    GameObject* copy = pooler->Placed()[k].get();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->transform().position(), Vec3(10.0f * static_cast<float>(k), 0, 5)) << "copy " << k;
    EXPECT_EQ(copy->transform().rotation(), engine::Quat(1, 0, 0, 0));
    // The template's reward number has to travel with the copy, as it decides what the box pays.
    EXPECT_EQ(copy->GetComponent<CollectReward>()->rewardID, 4);
  }
  if (c.error) EXPECT_TRUE(Log::Contains(c.error)) << c.error;
  else EXPECT_FALSE(Log::Contains("LuckyBoxPooler")) << "no error for a good set-up";
  EXPECT_FALSE(box->activeSelf()) << "the template stays hidden";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LuckyBoxPlacement,
    ::testing::Values(PlacementCase{"NoTemplate", false, 4, 10, 0, "the template to instantiate is not assigned"},
                      PlacementCase{"NoPositions", true, 0, 10, 0, "No spawn positions specified!"},
                      PlacementCase{"FewerPositionsThanInstances", true, 4, 10, 4, nullptr},
                      PlacementCase{"FewerInstancesThanPositions", true, 6, 3, 3, nullptr},
                      PlacementCase{"NegativeInstances", true, 3, -2, 0, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- variants

TEST(LuckyBoxVariants, SwitchOnTheMinuteAndNeverAgainAfterSixMinutes) {
  engine::World world;
  GameObject* root = GameObject::Create("Variants");
  auto* counter = root->AddComponent<ContinuousCountScript>();
  std::vector<GameObject*> variants;
  for (int i = 0; i < 7; ++i) {
    GameObject* v = GameObject::Create("Variant" + std::to_string(i));
    // Two variants shown together is a state that no switch leaves behind, so finding {0, 3} at
    // count 59 proves that no switch has happened yet.
    v->SetActive(i == 0 || i == 3);  // the scene's own state
    variants.push_back(v);
    counter->luckyBox.emplace_back(v);
  }
  const auto shown = [&] {
    std::vector<int> out;
    for (int i = 0; i < 7; ++i)
      if (variants[static_cast<std::size_t>(i)]->activeSelf()) out.push_back(i);
    return out;
  };
  // Runs quarter-second frames until the count reaches n. It would loop for ever if the count
  // stood still, so the frozen part below runs a fixed number of frames instead.
  const auto runUntilCount = [&](int n) {
    while (counter->count < n) world.RunFrame(0.25);
  };

  runUntilCount(59);
  EXPECT_EQ(shown(), (std::vector<int>{0, 3})) << "nothing changes before the first minute";
  runUntilCount(60);
  // The variant is the count divided by 60: 60 shows variant 1, 120 shows variant 2 and 360 shows
  // variant 6. A switch also hides all the others, here both 0 and 3.
  EXPECT_EQ(shown(), (std::vector<int>{1}));
  runUntilCount(119);
  EXPECT_EQ(shown(), (std::vector<int>{1}));
  runUntilCount(120);
  EXPECT_EQ(shown(), (std::vector<int>{2}));
  runUntilCount(360);
  EXPECT_EQ(shown(), (std::vector<int>{6}));
  // Switched on by hand as a marker. Count 421 lies just past the next full minute, 420, where
  // another switch would have disturbed the pair {0, 6}.
  variants[0]->SetActive(true);
  runUntilCount(421);
  EXPECT_EQ(shown(), (std::vector<int>{0, 6})) << "past 360 the count goes on and nothing switches";

  engine::Time::SetTimeScale(0);
  const int frozen = counter->count;
  // These 40 frames of 0.25 s make 10 s, which would show clearly in the count if it followed real
  // time.
  for (int i = 0; i < 40; ++i) world.RunFrame(0.25);
  EXPECT_EQ(counter->count, frozen) << "game time counts, so a frozen scene does not";
  // The time scale is set through a static call and not on this world, so it is put back to 1
  // before the test ends.
  engine::Time::SetTimeScale(1);
}

TEST(LuckyBoxVariants, AShortVariantListIsReportedNotIndexed) {
  engine::World world;
  Log::Clear();
  auto* counter = GameObject::Create("Variants")->AddComponent<ContinuousCountScript>();
  GameObject* only = GameObject::Create("Variant0");
  // The list holds variant 0 only, so the switch at count 60 asks for an index one past its end.
  counter->luckyBox.emplace_back(only);
  while (counter->count < 60) world.RunFrame(1.0 / 3);
  EXPECT_TRUE(Log::Contains("no lucky-box variant 1"));
  // The missing variant must not cost the player the one that is there: variant 0 stays shown.
  EXPECT_TRUE(only->activeSelf());
}

// ---------------------------------------------------------------- opening and granting

class LuckyBoxLevel : public gameplay_test::GameplayTest {
 protected:
  // Builds a played level with everything a box touches. The opening timeline and the services
  // exist before Play, while the panels, the car and its hitbox are set up afterwards, because the
  // manager, the level's controller and its open car are taken from the running level.
  void SetUp() override {
    GameplayTest::SetUp();
    engine::AnimationTimeline opening;
    opening.name = CollectReward::kOpeningTimeline;
    opening.length = 1.0;
    // The popup event lies at 0.75 s of a timeline 1 s long. It connects the opening animation to
    // the reward offer, so the box gives way to the panel before the animation ends.
    opening.events.push_back({0.75, "CollectReward.enableRewardedPopup", {}});
    engine::AnimationTimelines::Register(opening);
    MakeServices();
    Play(3, 5);
    granted = Obj("RewardGranted", nullptr, false);
    grantedLabel = Label("Message", Obj("Frame", granted));
    manager->RewardGrantedPanel = granted;
    manager->rewarded_loading_panel = Obj("RewardedLoading", nullptr, false);
    gpc = level.gpc;
    car = gpc->opencar.get();
    // A fatal failure in SetUp makes GoogleTest skip the test body, and the bodies use car without
    // checking it.
    ASSERT_NE(car, nullptr);
    hitbox = Obj("Hitbox", car);
    // The tag sits on this child and not on the car's root, since it is the hitbox's collider that
    // the tests pass to the box's trigger.
    hitbox->SetTag(game::tags::Player);
    hitboxCollider = hitbox->AddComponent<engine::BoxCollider>();
    PlayerPrefs::SetInt("CoinBalance", 1000);
    // The balance is held both in the stored preferences and in RunWide. Both start at 1000, so a
    // grant adds to the same amount whichever it reads.
    RunWide::SetCoinBalance(1000);
  }

  static engine::Text* Label(const std::string& name, GameObject* parent) {
    return Obj(name, parent)->AddComponent<engine::Text>();
  }

  /// A box as the scene has it: trigger, reward, and an animator waiting to open it.
  CollectReward* MakeBox(int rewardID, const std::string& info) {
    GameObject* box = Obj("LuckyBox");
    box->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto* animator = box->AddComponent<engine::Animator>();
    animator->controller = CollectReward::kOpeningTimeline;
    animator->SetEnabled(false);
    auto* reward = box->AddComponent<CollectReward>();
    // The box names itself as RewardBox, and it is this same object that the opening test expects
    // to be hidden at the end.
    reward->RewardBox = box;
    reward->rewardID = rewardID;
    reward->rewardInfo = info;
    // One frame passes so that the new components have started before a test sends them a contact.
    Frames(1);
    return reward;
  }

  // Returns the panel's component and adds it only when the scene has none, so repeated calls
  // within a test work on the same one.
  HideThisPanel* Panel() {
    HideThisPanel* panel = gpc->rewardedVideoPanel->GetComponent<HideThisPanel>();
    return panel ? panel : gpc->rewardedVideoPanel->AddComponent<HideThisPanel>();
  }

  GamePlayController* gpc = nullptr;
  GameObject* car = nullptr;
  GameObject* hitbox = nullptr;
  engine::BoxCollider* hitboxCollider = nullptr;
  GameObject* granted = nullptr;
  engine::Text* grantedLabel = nullptr;
};

TEST_F(LuckyBoxLevel, DrivingIntoABoxHaltsTheVehicleAndOpensItTwoSecondsLater) {
  auto* hooks = car->GetComponent<PlayerVehicleHooks>();
  hooks->maxDragnew = 20;
  hooks->increseratio = 10;
  // The static is pointed at this car's hooks, the ones given the drag ceiling and rate above, so
  // that the halt acts on the car under test.
  PlayerVehicleHooks::instsnce = hooks;
  CollectReward* box = MakeBox(5, "Win 1000 coins");
  gpc->indicatorpane->SetActive(true);

  GameObject* other = Obj("Bystander");
  auto* otherCollider = other->AddComponent<engine::BoxCollider>();
  engine::ContactDispatch::TriggerEnter(*otherCollider, *box->GetComponent<engine::BoxCollider>());
  // 2.5 s is longer than the two-second wait, so a contact accepted from the bystander would have
  // been logged by now.
  RunFor(2.5);
  EXPECT_FALSE(Log::Contains("Collide with lucky box")) << "only the player opens a box";

  engine::ContactDispatch::TriggerEnter(*hitboxCollider, *box->GetComponent<engine::BoxCollider>());
  // The two checks stand on either side of the two-second wait: nothing is logged at 1.9 s, and
  // the box has opened by 2.1 s.
  RunFor(1.9);
  EXPECT_GT(DragOf(car), 1.0f) << "the drag rises while the box waits";
  EXPECT_FALSE(Log::Contains("Collide with lucky box"));
  RunFor(0.2);
  EXPECT_TRUE(Log::Contains("Collide with lucky box"));
  EXPECT_EQ(PlayerPrefs::GetInt("RewardID"), 5);
  EXPECT_EQ(TextOf(gpc->ReawrdInfoText), "Win 1000 coins");
  EXPECT_TRUE(box->gameObject()->activeSelf()) << "the animation has not reached its event yet";

  // This brings the time since the contact to about 3.1 s. The wait of 2 s and the event at 0.75 s
  // add up to 2.75 s, so the box is hidden and the panel shown by now.
  RunFor(1.0);
  EXPECT_FALSE(box->gameObject()->activeSelf());
  EXPECT_TRUE(Shown(gpc->rewardedVideoPanel));
  EXPECT_FALSE(Shown(gpc->indicatorpane));
}

TEST_F(LuckyBoxLevel, SkippingClosesThePanelAndGivesTheDrivingDragBack) {
  PlayerVehicleHooks::instsnce = car->GetComponent<PlayerVehicleHooks>();
  // A drag of 20 stands for the halted car. Skipping has to bring it down to the driving value of
  // 0.01, or the car would stay held after the panel closes.
  car->GetComponent<engine::Rigidbody>()->drag = 20;
  gpc->rewardedVideoPanel->SetActive(true);
  gpc->indicatorpane->SetActive(false);
  Panel()->SkipAd();
  EXPECT_FALSE(Shown(gpc->rewardedVideoPanel));
  EXPECT_TRUE(Shown(gpc->indicatorpane));
  EXPECT_FLOAT_EQ(DragOf(car), 0.01f);
}

struct GrantCase {
  int rewardID;
  int coins;        // paid coins, 0 for none
  int vehicle;      // slot driven afterwards, -1: unchanged
  const char* message;  // nullptr: no panel
};

class LuckyBoxGrant : public LuckyBoxLevel, public ::testing::WithParamInterface<GrantCase> {};

// Runs one reward number through GiveReward and checks the coins, the message panel, the drag and
// the driven car together, so a row that pays the wrong kind of reward fails as well.
TEST_P(LuckyBoxGrant, PaysTheRowOfTheStoredRewardNumber) {
  const GrantCase& c = GetParam();
  PlayerVehicleHooks::instsnce = car->GetComponent<PlayerVehicleHooks>();
  car->GetComponent<engine::Rigidbody>()->drag = 20;
  // The old car gets a distinctive position and heading, so the new car can match them only by
  // taking them over.
  car->transform().SetPosition(Vec3(40, 1, -12));
  car->transform().SetEulerAngles(Vec3(0, 90, 0));
  // Remembered to show that a car won from a box replaces the driven one in this level and leaves
  // the stored choice as it was.
  const int selected = PlayerPrefs::GetInt("SelectedCar");
  PlayerPrefs::SetInt("RewardID", c.rewardID);
  gpc->indicatorpane->SetActive(false);

  Panel()->GiveReward();

  EXPECT_TRUE(Shown(gpc->indicatorpane));
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 1000 + c.coins);
  EXPECT_EQ(granted->activeSelf(), c.message != nullptr);
  if (c.message) {
    EXPECT_EQ(grantedLabel->text, c.message);
    EXPECT_FLOAT_EQ(DragOf(car), 0.01f) << "every grant gives the driving drag back";
  }
  EXPECT_EQ(PlayerPrefs::GetInt("SelectedCar"), selected) << "the garage is unchanged";
  if (c.vehicle < 0) {
    EXPECT_EQ(gpc->opencar.get(), car);
    EXPECT_TRUE(car->activeSelf());
    // A coin row or an unknown number must leave the same car open and active, and there is no
    // second car to compare.
    return;
  }
  GameObject* next = level.cars[static_cast<std::size_t>(c.vehicle)];
  EXPECT_EQ(gpc->opencar.get(), next);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_FALSE(car->activeSelf());
  EXPECT_EQ(next->transform().position(), Vec3(40, 1, -12));
  // The heading is compared with a tolerance, because angles read back from a rotation carry
  // rounding.
  EXPECT_NEAR(next->transform().eulerAngles().y, 90, 0.01);
}

// Lists the expected result for each reward number: 3 to 5 pay coins, 10 to 22 give the car in
// slot id - 9, so 10 gives slot 1 and 22 gives slot 13, and the others tested give nothing.
std::vector<GrantCase> GrantCases() {
  std::vector<GrantCase> cases = {{3, 500, -1, "CONGRADULATIONS YOU GET 500 COINS"},
                                  {4, 700, -1, "CONGRADULATIONS YOU GET 700 COINS"},
                                  {5, 1000, -1, "CONGRADULATIONS YOU GET 1000 COINS"}};
  for (int id = 10; id <= 22; ++id) cases.push_back({id, 0, id - 9, "Congratulations! New Car Unlocked"});
  // These numbers include the neighbours of the paying ranges (2, 6, 9 and 23) as well as a
  // negative and a far too large one. None may pay coins, show the panel or change the car.
  for (int id : {-1, 0, 1, 2, 6, 8, 9, 23, 400}) cases.push_back({id, 0, -1, nullptr});
  return cases;
}

// GoogleTest does not accept a minus sign in a parameter name, so -1 becomes RewardIDMinus1.
INSTANTIATE_TEST_SUITE_P(Rows, LuckyBoxGrant, ::testing::ValuesIn(GrantCases()), [](const auto& p) {
  return "RewardID" + std::string(p.param.rewardID < 0 ? "Minus" : "") + std::to_string(std::abs(p.param.rewardID));
});

TEST_F(LuckyBoxLevel, WatchingTheAdvertToTheEndGrantsAndClosingItEarlyGrantsNothing) {
  PlayerVehicleHooks::instsnce = car->GetComponent<PlayerVehicleHooks>();
  PlayerPrefs::SetInt("RewardID", 4);
  gpc->rewardedVideoPanel->SetActive(true);
  ads::AdNetwork::Current().SetRewardEarned(false);
  Panel()->ShowRewardAd();
  // The offer closes as soon as the advert is asked for, before its outcome is known.
  EXPECT_FALSE(Shown(gpc->rewardedVideoPanel));
  RunFor(6);
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 1000) << "an advert closed early grants nothing";
  EXPECT_FALSE(granted->activeSelf());

  ads::AdNetwork::Current().SetRewardEarned(true);
  // The stored number 4 has survived the first attempt, so this one pays its row: 1000 + 700 =
  // 1700.
  Panel()->ShowRewardAd();
  RunFor(6);
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 1700);
  EXPECT_EQ(grantedLabel->text, "CONGRADULATIONS YOU GET 700 COINS");
}

// An advert that brings no reward (it fails to load, cannot show, is closed early, or there is no
// network) ends the offer as a decline does: the driving display is back and the car free to go.
TEST_F(LuckyBoxLevel, AnAdvertThatGivesNoRewardLetsThePlayerDriveOn) {
  struct Case {
    const char* what;
    bool connected, loads, shows;
  };
  // The four cases run one after another in the same level, so each pass sets the network, the
  // advert's outcome, the drag and the panels again. Otherwise a case could pass on what the one
  // before it left behind.
  for (const Case& c : {Case{"closed early", true, true, true}, Case{"failed to load", true, false, true},
                        Case{"failed to show", true, true, false}, Case{"offline", false, true, true}}) {
    SCOPED_TRACE(c.what);
    PlayerVehicleHooks::instsnce = car->GetComponent<PlayerVehicleHooks>();
    PlayerPrefs::SetInt("RewardID", 4);
    probe->isavailable = c.connected;
    // In the first case this flag alone withholds the reward, as the connection, the loading and
    // the showing all succeed.
    ads::AdNetwork::Current().SetRewardEarned(false);
    ads::AdNetwork::Current().SetLoadSucceeds(c.loads);
    ads::AdNetwork::Current().SetShowSucceeds(c.shows);
    car->GetComponent<engine::Rigidbody>()->drag = 30;  // halted by the box
    gpc->rewardedVideoPanel->SetActive(true);
    gpc->indicatorpane->SetActive(false);
    Panel()->ShowRewardAd();
    RunFor(8);
    EXPECT_FALSE(Shown(gpc->rewardedVideoPanel));
    EXPECT_FALSE(Shown(manager->rewarded_loading_panel));
    EXPECT_TRUE(Shown(gpc->indicatorpane));
    EXPECT_FLOAT_EQ(DragOf(car), 0.01f);
    EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 1000);
  }
}

// While the advert plays the car waits; a reward releases it through the grant.
TEST_F(LuckyBoxLevel, TheCarWaitsWhileTheAdvertLoadsAndShows) {
  PlayerVehicleHooks::instsnce = car->GetComponent<PlayerVehicleHooks>();
  PlayerPrefs::SetInt("RewardID", 4);
  ads::AdNetwork::Current().SetRewardEarned(true);
  car->GetComponent<engine::Rigidbody>()->drag = 30;
  gpc->indicatorpane->SetActive(false);
  Panel()->ShowRewardAd();
  RunFor(1);
  // One second in, the advert has not finished, so the halting drag of 30 and the hidden indicator
  // must both be untouched.
  EXPECT_FLOAT_EQ(DragOf(car), 30);
  EXPECT_FALSE(Shown(gpc->indicatorpane));
  RunFor(7);
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 1700);
  EXPECT_FLOAT_EQ(DragOf(car), 0.01f);
}

}  // namespace
}  // namespace torvane::game
