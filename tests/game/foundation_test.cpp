/*
 * Checks what must survive or restart as scenes and runs change: the Singleton base, the RunWide
 * values, and the stored keys, level indexes and tags. The singleton tests build scenes from
 * functions or JSON, load them, and read static counters kept per object name to see which copy
 * did its work. RunWide holds its values in memory over a PlayerPrefs store, so its fixture binds
 * a fresh store and then relaunches before each test, and relaunches again after it. The remaining
 * tests compare slots, indexes and tags with their expected names.
 */
#include <gtest/gtest.h>

#include "tests/support/test_run.h"
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/registry/value.h"
#include "engine/log/log.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/project_tags.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/run_wide.h"
#include "game/foundation/tags.h"
#include "game/foundation/singleton.h"
#include "game/services/analytics_manager.h"

namespace torvane::game {
namespace {

using namespace torvane::engine;
namespace fs = std::filesystem;

/// A Singleton with its own creation and start-up work, counted per object name.
class CountedService : public Singleton<CountedService> {
 public:
  // Static, so the counts outlive the objects; keyed by object name, so a copy that was removed
  // without doing any work is missing from the map.
  static inline std::map<std::string, int> setups, starts;
  void Awake() override {
    // SingletonAwake returns false for a duplicate. Leaving at once keeps the duplicate out of
    // setups, which is how the tests see that it did nothing.
    if (!SingletonAwake()) return;
    ++setups[gameObject()->name()];
  }
  void Start() override { ++starts[gameObject()->name()]; }
  // RegisterSingleton supplies the dontDestroy field that Place looks up by name.
  static void Register(TypeBuilder<CountedService>& t) { RegisterSingleton(t); }
};
// Initialising this constant registers the type during static initialisation, before any test
// runs.
const bool kCountedRegistered = RegisterComponent<CountedService>("CountedService");

/// Any other component, to show that a duplicate's whole object goes.
class Passenger : public Component {
 public:
  static inline int starts = 0;
  void Start() override { ++starts; }
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CountedService::setups.clear();
    CountedService::starts.clear();
    Passenger::starts = 0;
  }

  /// Scenes built in code: each entry names the objects a scene creates.
  void Scenes(std::map<std::string, std::function<void()>> scenes) {
    // The map is captured by value because the world keeps calling this function after Scenes has
    // returned. An unknown name yields an empty creator.
    world.SetSceneSource([scenes](const std::string& name) -> SceneCreator {
      auto it = scenes.find(name);
      return it == scenes.end() ? SceneCreator{} : SceneCreator(it->second);
    });
  }
  void Load(const std::string& name) {
    world.LoadScene(name);
    world.RunFrame(1.0 / 60);
    ASSERT_EQ(world.activeSceneName(), name);
  }
  static CountedService* Place(const std::string& name, bool dontDestroy, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform());
    auto* s = o->AddComponent<CountedService>();
    std::string error;
    // Set after AddComponent: Place runs inside scene creators, where Awake is deferred, so the
    // flag and the parent are in place before the singleton acts on them.
    EXPECT_TRUE(TypeOf<CountedService>()->FindField("dontDestroy")->set(*s, Value(dontDestroy), error)) << error;
    return s;
  }

  World world;
};

TEST_F(SingletonTest, InstanceWithNothingInTheSceneCreatesAnObjectNamedAfterTheClass) {
  CountedService* s = CountedService::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject()->name(), "CountedService");
  EXPECT_EQ(s->gameObject()->components().size(), 1u);
  // No frame has run yet: outside a construction bracket the new object wakes as part of the
  // Instance call.
  EXPECT_EQ(CountedService::setups["CountedService"], 1);
  EXPECT_EQ(CountedService::Instance(), s);  // asking again neither finds nor creates another
  EXPECT_EQ(world.roots().size(), 1u);
  EXPECT_FALSE(s->gameObject()->dontDestroyOnLoad());

  // The real facade is named the same way.
  EXPECT_EQ(AnalyticsManager::Instance()->gameObject()->name(), "AnalyticsManager");
}

TEST_F(SingletonTest, InstanceFindsALiveObjectOfTheClassBeforeCreatingOne) {
  Scenes({{"Level", [] { Place("Placed", false); }}});
  Load("Level");
  ASSERT_NE(CountedService::RegisteredInstance(), nullptr);
  EXPECT_EQ(CountedService::Instance()->gameObject()->name(), "Placed");
  EXPECT_EQ(world.roots().size(), 1u);
}

TEST_F(SingletonTest, InstanceAskedForWhileASceneIsBeingBuiltIsTheOneThatStays) {
  // Inside the bracket Awake is deferred; the created copy must not remove itself later as a "duplicate".
  CountedService* s = nullptr;
  world.BeginConstruction();
  s = CountedService::Instance();
  EXPECT_EQ(CountedService::Instance(), s);
  world.EndConstruction();
  world.RunFrame(1.0 / 60);
  ASSERT_EQ(CountedService::RegisteredInstance(), s);
  EXPECT_FALSE(s->gameObject()->destroyPending());
  EXPECT_EQ(CountedService::setups["CountedService"], 1);
  EXPECT_EQ(CountedService::starts["CountedService"], 1);
}

TEST_F(SingletonTest, ASecondCopyRemovesItsWholeObjectAtCreationAndDoesNoStartUpWork) {
  Scenes({{"Level", [] {
             Place("First", false);
             CountedService* copy = Place("Second", false);
             copy->gameObject()->AddComponent<Passenger>();
           }}});
  Load("Level");
  EXPECT_EQ(CountedService::Instance()->gameObject()->name(), "First");
  // Whole maps are compared, so an entry for Second with any count would fail. Passenger stays at
  // 0 because its object went before Start was due.
  EXPECT_EQ(CountedService::setups, (std::map<std::string, int>{{"First", 1}}));
  EXPECT_EQ(CountedService::starts, (std::map<std::string, int>{{"First", 1}}));
  EXPECT_EQ(Passenger::starts, 0);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(GameObject::Find("Second"), nullptr);
  ASSERT_EQ(world.roots().size(), 1u);
}

TEST_F(SingletonTest, DontDestroyDetachesAChildAndKeepsItAcrossSceneLoads) {
  Scenes({{"Menu", [] {
             GameObject* holder = GameObject::Create("Services");
             Place("Survivor", true, holder);
           }},
          {"Level", [] { Place("LevelCopy", true); }}});
  Load("Menu");
  CountedService* first = CountedService::Instance();
  ASSERT_EQ(first->gameObject()->name(), "Survivor");
  // Detached from Services, it is a root of its own; as a child it would have gone with its parent
  // at the next load.
  EXPECT_EQ(first->transform().parent(), nullptr);
  EXPECT_TRUE(first->gameObject()->dontDestroyOnLoad());
  EXPECT_TRUE(first->gameObject()->activeInHierarchy());

  Load("Level");
  world.RunFrame(1.0 / 60);
  // LevelCopy asks for dontDestroy as well, but being a duplicate decides first: it is removed,
  // and setups still lists only Survivor.
  EXPECT_EQ(CountedService::Instance(), first);
  EXPECT_EQ(GameObject::Find("Services"), nullptr);
  EXPECT_EQ(GameObject::Find("LevelCopy"), nullptr);
  EXPECT_EQ(CountedService::setups, (std::map<std::string, int>{{"Survivor", 1}}));
}

TEST_F(SingletonTest, WithoutDontDestroyTheNextScenesCopyTakesOver) {
  Scenes({{"Menu", [] { Place("MenuCopy", false); }}, {"Level", [] { Place("LevelCopy", false); }}});
  Load("Menu");
  // A Ref, because the next load destroys the object and a bare pointer could not be asked whether
  // it still exists.
  Ref<CountedService> menuCopy = CountedService::Instance();
  Load("Level");
  EXPECT_FALSE(menuCopy);
  EXPECT_EQ(CountedService::Instance()->gameObject()->name(), "LevelCopy");
  EXPECT_EQ(CountedService::setups, (std::map<std::string, int>{{"MenuCopy", 1}, {"LevelCopy", 1}}));
}

TEST_F(SingletonTest, ARegisteredInstanceReadsAsAbsentOnceDestroyedAndIsRecreatedOnDemand) {
  CountedService* s = CountedService::Instance();
  Destroy(s->gameObject());
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(CountedService::RegisteredInstance(), nullptr);
  CountedService* again = CountedService::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->gameObject()->name(), "CountedService");
  // Both objects were named after the class, so they share one key: one set-up for the first and
  // one for its replacement make 2.
  EXPECT_EQ(CountedService::setups["CountedService"], 2);
}

TEST_F(SingletonTest, DontDestroyIsSceneDataReachedByName) {
  const fs::path dir = fs::temp_directory_path() / ("torvane_singleton_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "Menu.scene.json") << R"({ "objects": [ { "name": "Services", "children": [
      { "name": "Analytics", "components": [ { "type": "AnalyticsManager", "fields": { "dontDestroy": true } } ] } ] } ] })";
  std::ofstream(dir / "scenes" / "Level.scene.json") << R"({ "objects": [ { "name": "Road" } ] })";
  {
    SceneFiles files(dir);
    world.SetSceneSource(files.Source());
    Load("Menu");
    Load("Level");
    AnalyticsManager* facade = AnalyticsManager::RegisteredInstance();
    ASSERT_NE(facade, nullptr);
    // The file places Analytics under Services; the path without Services shows that the flag from
    // the JSON detached it and carried it into Level.
    EXPECT_EQ(facade->gameObject()->Path(), "/Analytics");
  }
  fs::remove_all(dir);
}

class RunWideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerPrefs::Bind(&store);
    torvane::test_support::TestRun::Current().Relaunch();
    Log::Clear();
  }
  void TearDown() override {
    torvane::test_support::TestRun::Current().Relaunch();
    torvane::test_support::TestRun::Current().Reinstall();
  }
  MemoryPreferences store;
  World world;
};

TEST_F(RunWideTest, TheBalanceIsReadAndWrittenAfterTheMenuSceneIsGone) {
  PlayerPrefs::SetInt(keys::kCoinBalance, 500);
  world.SetSceneSource([](const std::string& name) -> SceneCreator {
    if (name != "MainMenu") return [] { GameObject::Create("Road"); };
    // What a fresh menu controller does: its in-memory balance starts over, its start-up loads the store.
    return [] {
      GameObject::Create("Menu");
      RunWide::SetCoinBalance(0);
      // SetCoinBalance(0) changes only the value in memory, so the store still returns 500 here;
      // if it wrote through, the sums below would start from 0.
      RunWide::SetCoinBalance(PlayerPrefs::GetInt(RunWide::CoinBalanceKey()));
      RunWide::currentCarIndex = 6;
      RunWide::currentmode = 1;
    };
  });
  world.LoadScene("MainMenu");
  world.RunFrame(1.0 / 60);
  world.LoadScene("SnowEnvironment");
  world.RunFrame(1.0 / 60);
  ASSERT_EQ(GameObject::Find("Menu"), nullptr);

  EXPECT_EQ(RunWide::AddCoins(600), 1100);
  EXPECT_EQ(RunWide::AddCoins(600), 1700);  // the double reward adds to the sum, not to the old store value
  EXPECT_EQ(PlayerPrefs::GetInt(keys::kCoinBalance), 1700);
  EXPECT_EQ(RunWide::CoinBalance(), 1700);
  EXPECT_EQ(RunWide::currentCarIndex, 6);
  EXPECT_EQ(RunWide::currentmode, 1);
}

TEST_F(RunWideTest, BeforeAnyMenuTheBalanceComesFromTheStore) {
  // A level entered without a menu this run (a relaunch straight into a level, a test) still pays onto the stored balance.
  PlayerPrefs::SetInt(keys::kCoinBalance, 250);
  EXPECT_EQ(RunWide::AddCoins(20), 270);
  EXPECT_EQ(PlayerPrefs::GetInt(keys::kCoinBalance), 270);
}

TEST_F(RunWideTest, ARelaunchForgetsTheRunButNotTheStore) {
  PlayerPrefs::SetInt(keys::kCoinBalance, 100);
  RunWide::SetCoinBalance(0);  // a fresh menu controller, before its start-up
  RunWide::currentCarIndex = 4;
  RunWide::currentmode = 1;
  RunWide::SetCoinBalanceKey("OtherCoins");
  // Before this the balance in memory is 0 and the key is OtherCoins. Both are forgotten, so the
  // next read goes back to CoinBalance and finds 100.
  torvane::test_support::TestRun::Current().Relaunch();
  EXPECT_EQ(RunWide::CoinBalance(), 100);
  EXPECT_EQ(RunWide::CoinBalanceKey(), "CoinBalance");
  EXPECT_EQ(RunWide::currentCarIndex, 0);
  EXPECT_EQ(RunWide::currentmode, 0);
}

TEST_F(RunWideTest, CoinsGoUnderTheMenusKey) {
  RunWide::SetCoinBalanceKey("MenuCoins");
  RunWide::AddCoins(40);
  EXPECT_EQ(PlayerPrefs::GetInt("MenuCoins"), 40);
  EXPECT_FALSE(PlayerPrefs::HasKey(keys::kCoinBalance));

  // The rejected key leaves the earlier one in force, so the next 2 coins still go to MenuCoins:
  // 40 + 2 = 42.
  RunWide::SetCoinBalanceKey("");
  EXPECT_TRUE(Log::Contains("empty coin balance key"));
  RunWide::AddCoins(2);
  EXPECT_EQ(PlayerPrefs::GetInt("MenuCoins"), 42);
  EXPECT_FALSE(PlayerPrefs::HasKey(""));
}

TEST_F(RunWideTest, ASumBeyondTheStorableRangeIsHeldAtTheLimit) {
  struct Case {
    int start, add, sub, want;
  };
  // The last case overflows upwards through a subtraction: taking INT_MIN + 1 away from 10 means
  // adding INT_MAX, so the sum is held at INT_MAX. The other two go 95 past their limit.
  const Case cases[] = {
      {INT_MAX - 5, 100, 0, INT_MAX},
      {INT_MIN + 5, 0, 100, INT_MIN},
      {10, 0, INT_MIN + 1, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Log::Clear();
    PlayerPrefs::SetInt(keys::kCoinBalance, c.start);
    RunWide::SetCoinBalance(c.start);
    if (c.add) RunWide::AddCoins(c.add);
    if (c.sub) RunWide::SubCoins(c.sub);
    EXPECT_EQ(RunWide::CoinBalance(), c.want);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::kCoinBalance), c.want);
    EXPECT_TRUE(Log::Contains("beyond the storable range"));
  }
}

TEST(ProgressKeys, GarageSlotKeysAreOneBasedAndOnlyTheSlotsOwnIndexUnlocks) {
  MemoryPreferences store;
  PlayerPrefs::Bind(&store);
  PlayerPrefs::SetInt("Car5Unlock", 3);   // slot 4 holding another slot's index stays locked
  PlayerPrefs::SetInt("Car3Unlock", 2);   // slot 2 unlocked
  PlayerPrefs::SetInt("Car11Unlock", 10);  // slot 10 unlocked
  struct Case {
    int slot;
    const char* unlockKey;
    const char* advertsKey;
    bool unlocked;
  };
  // A slot's key carries the slot plus one: slot 4 reads Car5Unlock. Slot 4 stays locked because
  // the value there is 3, and slot 9 because nothing is stored. Slots 0, 1, 11 and 13 are unlocked
  // without a stored value, while 14 and -1 are locked.
  const Case cases[] = {
      {0, "", "", true},   {1, "", "", true},     {2, "Car3Unlock", "Car3", true},
      {4, "Car5Unlock", "Car5", false},           {10, "Car11Unlock", "Car11", true},
      {9, "Car10Unlock", "Car10", false},          {11, "", "", true},
      {13, "", "", true},  {14, "", "", false},   {-1, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(keys::CarUnlockKey(c.slot), c.unlockKey);
    EXPECT_EQ(keys::CarAdvertsKey(c.slot), c.advertsKey);
    EXPECT_EQ(keys::IsSlotUnlocked(c.slot), c.unlocked);
  }
  PlayerPrefs::SetInt("Car5Unlock", 4);
  EXPECT_TRUE(keys::IsSlotUnlocked(4));
  // A plain TEST has no TearDown, so the shared state is reset here, before the local store goes
  // out of scope.
  torvane::test_support::TestRun::Current().Reinstall();
}

TEST(ProgressKeys, CalendarKeysCarryTheirInstanceNumber) {
  // Instance 0 uses the bare name, while instance 2 appends _2.
  EXPECT_EQ(keys::CalendarKey(keys::kLastReward, 0), "LastReward");
  EXPECT_EQ(keys::CalendarKey(keys::kLastRewardTime, 2), "LastRewardTime_2");
}

TEST(ProgressKeys, LevelIndexesMapToTheirEnvironment) {
  // Both ends of each range are listed: 0 to 7, 8 to 12 and 13 to 15. One step outside, at 16 and
  // -1, no scene is returned.
  const std::pair<int, std::string_view> cases[] = {
      {0, "SnowEnvironment"},    {7, "SnowEnvironment"},    {8, "ForestEnvironment"}, {12, "ForestEnvironment"},
      {13, "DesertEnvironment"}, {15, "DesertEnvironment"}, {16, ""},                  {-1, ""},
  };
  for (const auto& [index, scene] : cases) EXPECT_EQ(SceneOfLevel(index), scene) << index;
}

}  // namespace
TEST(GameTags, EveryTagOfTheGameIsOnTheProjectListAndScenesCanNameIt) {
  ASSERT_TRUE(engine::ProjectTags::Load(std::filesystem::path(TORVANE_SOURCE_ASSETS) / "settings" / "tags.json"));
  for (const engine::Tag t : tags::kAll) {
    const auto listed = engine::TagFromName(t.name());
    ASSERT_TRUE(listed) << t.name() << " is not on assets/settings/tags.json";
    EXPECT_EQ(*listed, t);
  }
  EXPECT_EQ(tags::BreakableBox.name(), "Breakable Box");
  EXPECT_FALSE(engine::TagFromName("Breakable box"));  // exact names only
}

}  // namespace torvane::game
