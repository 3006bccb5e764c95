/*
 * Runs the sound manager and the vehicle sound switch in a small world and checks them through a
 * device that records plays. Each fixture installs its device and clips first, then builds the
 * component and runs one frame, so its tests start from a component that is already set up. The
 * device, clip table, log and static Instance references are shared by the whole process, so
 * TearDown destroys the objects and resets what was installed. Results are read from the device,
 * the log and the objects' active flags.
 */
#include <gtest/gtest.h>

#include "tests/support/test_run.h"

#include <string>
#include <vector>

#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/silent_audio_device.h"
#include "engine/log/log.h"
#include "engine/registry/type_info.h"
#include "engine/scene/world.h"
#include "game/audio/car_sounds_disabale.h"
#include "game/audio/sound_manager.h"

namespace torvane::game {
namespace {

using namespace torvane::engine;

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevice::SetCurrent(&device);
    for (const char* clip : {"click", "pickup", "checkpoint", "complete", "failed", "pause", "horn", "coin", "drift",
                             "lap", "nos", "music"})
      AudioClips::Register(clip, 2.0);
    Log::Clear();
    manager = Make("Sounds");
  }
  void TearDown() override {
    // The music source is a static callback that would outlast this test, so it is dropped before
    // the objects it could return are destroyed.
    SoundManager::SetGameplayMusicSource(nullptr);
    world.DestroyEverything();
    torvane::test_support::TestRun::Current().Reinstall();
    AudioClips::Clear();
  }
  SoundManager* Make(const std::string& name) {
    GameObject* o = GameObject::Create(name);
    auto* source = o->AddComponent<AudioSource>();
    source->playOnAwake = false;
    auto* m = o->AddComponent<SoundManager>();
    m->clickSound = "click";
    m->levelpickupSound = "pickup";
    m->checkpointTouchSound = "checkpoint";
    m->LevelCompleteSound = "complete";
    m->LevelFailedSound = "failed";
    m->LevelPauseSound = "pause";
    m->horn = "horn";
    m->coin = "coin";
    m->driftbuttonclick = "drift";
    m->lapcollection = "lap";
    m->nOSCollect = "nos";
    world.RunFrame(1.0 / 60);
    return m;
  }
  /// The gameplay music, reached through the seam the gameplay controller installs.
  AudioSource* Music() {
    GameObject* o = GameObject::Create("Music");
    auto* music = o->AddComponent<AudioSource>();
    music->clip = "music";
    music->loop = true;
    music->SetVolume(0.4f);
    // The callback holds a Ref, not the bare pointer, because it lives in a static and may be
    // asked after the object has gone; a Ref then reads as null.
    Ref<AudioSource> ref(music);
    SoundManager::SetGameplayMusicSource([ref]() -> AudioSource* { return ref.get(); });
    return music;
  }
  static void Call(SoundManager& m, const std::string& op) {
    // The lookup goes through the type's registered operations, so a method missing from the
    // registration fails here even if it exists in C++. The assertion leaves only this helper, not
    // the test that called it.
    const OpInfo* info = m.type()->FindOp(op);
    ASSERT_NE(info, nullptr) << op;
    info->call(m, Value());
  }

  SilentAudioDevice device;
  World world;
  SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, EachEffectPlaysItsClipOnTheOneEffectSource) {
  const std::pair<const char*, const char*> effects[] = {
      {"OnClickSound", "click"},           {"OnLevelPickSound", "pickup"},
      {"CoinPickupSound", "pickup"},       {"oncoincollection", "coin"},
      {"OnCheckpointSound", "checkpoint"}, {"OnPassFromlapSound", "lap"},
      {"OnCollectNosSound", "nos"},        {"OnClickDriftButtonSound", "drift"},
      {"OnPressHorn", "horn"},             {"OnLevelPauseSound", "pause"},
      {"OnLevelCompleteSound", "complete"}, {"OnLevelFailSound", "failed"},
      {"OnLevelWin", "complete"},          {"OnLevelLoss", "failed"},
  };
  // Winning and losing turn the music down, so a source must exist before the loop. It is never
  // started here, so it adds nothing to the play counts.
  Music();
  for (const auto& [op, clip] : effects) {
    SCOPED_TRACE(op);
    device.Clear();
    Call(*manager, op);
    ASSERT_EQ(device.plays().size(), 1u);
    EXPECT_EQ(device.plays()[0].clip, clip);
    // The path shows that the sound came from the source on the manager's own object, and oneShot
    // being false that it was a normal play, which a later effect can cut off.
    EXPECT_EQ(device.plays()[0].sourcePath, "/Sounds");
    EXPECT_FALSE(device.plays()[0].oneShot);
  }
}

TEST_F(SoundManagerTest, ANewEffectCutsOffTheOneStillPlaying) {
  SoundManager::Instance->oncoincollection();
  SoundManager::Instance->OnCheckpointSound();  // same frame
  ASSERT_EQ(device.plays().size(), 2u);
  EXPECT_FALSE(device.IsVoiceLive(device.plays()[0].voice));
  EXPECT_TRUE(device.IsVoiceLive(device.plays()[1].voice));
  EXPECT_EQ(device.liveVoiceCount(), 1u);
}

TEST_F(SoundManagerTest, WinningOrLosingLeavesTheGameplayMusicTurnedDown) {
  for (const char* op : {"OnLevelWin", "OnLevelLoss"}) {
    SCOPED_TRACE(op);
    // Each pass makes a new source at volume 0.4 and installs it in place of the last, so the
    // second operation cannot pass on the volume that the first one left behind.
    AudioSource* music = Music();
    music->Play();
    Call(*manager, op);
    world.RunFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(music->volume(), SoundManager::kOutcomeMusicVolume);
    EXPECT_FLOAT_EQ(device.VoiceVolume(music->voice()), 0.01f);
    EXPECT_TRUE(music->isPlaying());
  }
}

TEST_F(SoundManagerTest, WithoutGameplayMusicTheOutcomeEffectStillPlays) {
  manager->OnLevelWin();
  EXPECT_TRUE(Log::Contains("no gameplay music source"));
  ASSERT_EQ(device.plays().size(), 1u);
  EXPECT_EQ(device.plays()[0].clip, "complete");
}

TEST_F(SoundManagerTest, EffectsSwitchedOffStaySilentWithoutComplaint) {
  manager->ad->SetEnabled(false);
  Log::Clear();
  manager->OnClickSound();
  EXPECT_TRUE(device.plays().empty());
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(SoundManagerTest, TheLastManagerCreatedIsTheInstanceUntilItsSceneGoes) {
  SoundManager* second = Make("LevelSounds");
  EXPECT_EQ(SoundManager::Instance.get(), second);
  SoundManager::Instance->OnClickSound();
  ASSERT_EQ(device.plays().size(), 1u);
  EXPECT_EQ(device.plays()[0].sourcePath, "/LevelSounds");
  world.DestroyEverything();
  EXPECT_FALSE(SoundManager::Instance);
}

class CarSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevice::SetCurrent(&device);
    AudioClips::Register("engine", 1.0);
    Log::Clear();
    GameObject* o = GameObject::Create("Audio");
    sw = o->AddComponent<CarSoundsDisabale>();
    world.RunFrame(1.0 / 60);
  }
  void TearDown() override {
    world.DestroyEverything();
    torvane::test_support::TestRun::Current().Reinstall();
    AudioClips::Clear();
  }
  /// A vehicle as the vehicle package builds it: its sound sources under one named child.
  GameObject* Vehicle(const std::string& name, const std::string& groupName = CarSoundsDisabale::kSoundGroupName) {
    GameObject* car = GameObject::Create(name);
    GameObject* group = GameObject::Create(groupName);
    // The group becomes child 0, the position Group() relies on to find it even while it is
    // switched off.
    group->transform().SetParent(&car->transform());
    auto* s = group->AddComponent<AudioSource>();
    s->clip = "engine";
    s->loop = true;
    s->Play();  // already enabled when the clip was set
    return car;
  }
  static GameObject* Group(GameObject* car) { return &car->transform().GetChild(0)->gameObject(); }
  static bool Sounding(GameObject* car) { return Group(car)->GetComponent<AudioSource>()->isPlaying(); }

  SilentAudioDevice device;
  World world;
  CarSoundsDisabale* sw = nullptr;
};

TEST_F(CarSoundsTest, OffAndOnSwitchEveryVehiclesSoundGroup) {
  GameObject* a = Vehicle("Police");
  GameObject* b = Vehicle("Racer");
  // The decoy's name only adds a suffix, so a prefix match would catch it; it has to stay active
  // because the whole name must match.
  GameObject* decoy = Vehicle("Truck", "All Audio Sources 1");
  world.RunFrame(1.0 / 60);
  ASSERT_TRUE(Sounding(a));
  ASSERT_EQ(CarSoundsDisabale::Instance.get(), sw);

  CarSoundsDisabale::Instance->OffCarSounds();
  EXPECT_FALSE(Group(a)->activeSelf());
  EXPECT_FALSE(Group(b)->activeSelf());
  EXPECT_FALSE(Sounding(a));
  EXPECT_TRUE(Group(decoy)->activeSelf());
  EXPECT_TRUE(Log::Contains("Found object with name: All Audio Sources"));
  EXPECT_EQ(sw->matchingObjects.size(), 2u);

  // Switched-off groups are out of the search; the list still reaches them.
  CarSoundsDisabale::Instance->OnCarSounds();
  EXPECT_TRUE(Group(a)->activeSelf());
  EXPECT_TRUE(Group(b)->activeSelf());
  EXPECT_TRUE(Sounding(b));
  EXPECT_EQ(sw->matchingObjects.size(), 2u);
}

TEST_F(CarSoundsTest, SoundOffThenAVehicleChangeThenSoundOnRestoresOldAndNewGroups) {
  GameObject* old = Vehicle("Car1");
  world.RunFrame(1.0 / 60);
  sw->OffCarSounds();
  // With the car itself off, the search can no longer find its group, which is reached only
  // through the list. The flag checked below is the group's own, which can be true while the car
  // stays inactive.
  old->SetActive(false);
  GameObject* fresh = Vehicle("Car2");
  world.RunFrame(1.0 / 60);
  sw->OnCarSounds();
  EXPECT_TRUE(Group(old)->activeSelf());
  EXPECT_TRUE(Group(fresh)->activeSelf());
  EXPECT_EQ(sw->matchingObjects.size(), 2u);

  // Every call appends what it finds active: the list grows and repeats entries.
  sw->OnCarSounds();
  // Car2's group is active and is appended again, giving 3; Car1's group sits under an inactive
  // car, so the search passes over it.
  EXPECT_EQ(sw->matchingObjects.size(), 3u);
}

TEST_F(CarSoundsTest, AGroupDestroyedWithItsVehicleIsSkipped) {
  GameObject* gone = Vehicle("Wreck");
  GameObject* kept = Vehicle("Car");
  world.RunFrame(1.0 / 60);
  sw->OffCarSounds();
  Destroy(gone);
  // The frame carries out the destruction, so the list now holds one dead entry and one live one.
  world.RunFrame(1.0 / 60);
  Log::Clear();
  sw->OnCarSounds();
  EXPECT_TRUE(Group(kept)->activeSelf());
  EXPECT_EQ(sw->matchingObjects.size(), 2u);
  // The size stays 2 because the dead entry is kept and the live group was off during the search.
  // Only the live one is logged, so one line is counted; rfind at position 0 is a prefix test.
  int found = 0;
  for (const auto& l : Log::Lines()) found += l.text.rfind("Found object with name: ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(found, 1);
}

TEST_F(CarSoundsTest, ASceneWithoutSoundGroupsLogsAndChangesNothing) {
  GameObject::Create("Road");
  Log::Clear();
  sw->OffCarSounds();
  sw->OnCarSounds();
  EXPECT_TRUE(Log::Lines().empty());
  EXPECT_TRUE(sw->matchingObjects.empty());
}

}  // namespace
}  // namespace torvane::game
