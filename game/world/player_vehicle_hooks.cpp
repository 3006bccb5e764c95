/*
 * Turns events of the vehicle controller into mission progress. Awake registers hooks for
 * triggers, contacts, frames and nitrous steps, and each does nothing while the component is
 * disabled. Trigger and contact rules compare the touched object's tag and act on the scene's
 * GamePlayController, whose mission id, lap count and bomb flags carry state from one event to a
 * later one. Drag serves as the brake: some triggers raise it by one step, while the brake
 * handlers set it outright through the class-wide instance.
 */
#include "game/foundation/tags.h"
#include "game/world/player_vehicle_hooks.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <glm/glm.hpp>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/audio/sound_manager.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/run_wide.h"
#include "game/gameplay/game_play_controller.h"
#include "game/gameplay/mission_open.h"
#include "game/world/checkpoint_handler.h"
#include "game/world/destrucable.h"
#include "game/world/missio_picker_data.h"
#include "game/world/world_support.h"
#include "platform/vehicles/chase_camera.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::game {

using engine::Log;

namespace {
constexpr float kDrivingDrag = 0.01f;
constexpr float kBrakingDrag = 1;
constexpr float kKmhPerMetrePerSecond = 3.6f;

/// After a braking step the driving camera switches to this mode counter and then changes mode.
constexpr int kBrakeCameraCount = 3;
constexpr float kDefaultFieldOfView = 55;

void SetDrag(engine::Rigidbody* body, float drag) {
  if (body) body->drag = drag;
}

using world::DrivingCamera;
using Tag = engine::Tag;

constexpr float kBoosterKmh = 120;
constexpr float kCutsceneSpeedKmh = 65;
constexpr int kCutsceneMission = 3;
constexpr float kCutsceneFieldOfView = 90;
constexpr double kCutsceneSeconds = 3;
constexpr int kCoinSoundLevelNumber = 12;
constexpr int kCoinPay = 20;
constexpr double kGarageDestroySeconds = 0.2;
constexpr float kPoliceHitFill = 0.09f;
// The tenth hit from a full bar lands on 0.1 give or take the float steps.
constexpr float kPoliceLoseFill = 0.1f + 1e-4f;
constexpr int kObstacleLoseCount = 50;
constexpr float kBombSpeedKmh = 70;
// km/h read back from a body's velocity carries float noise; 70 set is 70 read.
constexpr float kSpeedTolerance = 1e-3f;
constexpr int kBombMission = 10;
constexpr int kRaceLaps = 2;
constexpr int kDesertRaceMission = 14;
constexpr float kReverseCameraDelay = 2;

// Takes the sound as a member pointer so that the test for a missing SoundManager stands in one
// place; without one the effect is skipped.
void Effect(void (SoundManager::*effect)()) {
  if (SoundManager* sounds = SoundManager::Instance.get()) (sounds->*effect)();
}

/// The object's own sound, if it has one.
void PlayOwnSound(engine::GameObject& o) {
  if (auto* source = o.GetComponent<engine::AudioSource>()) source->Play();
}

// Either tag counts as the player here, whereas NitrousReadout accepts PlayerParent alone.
bool IsPlayer(const engine::GameObject& o) { return o.CompareTag(game::tags::PlayerParent) || o.CompareTag(game::tags::Player); }

void Label(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* l = label.get()) l->text = text;
}

void Fill(const engine::Ref<engine::Image>& image, float amount) {
  if (engine::Image* i = image.get()) i->SetFillAmount(amount);
}

/// Laps completed by the AI driver of a racer, or -1 without one.
int LapsOf(const engine::Ref<engine::GameObject>& racer) {
  if (engine::GameObject* o = racer.get())
    if (auto* ai = o->GetComponent<platform::VehicleAiDriver>()) return ai->lapsCompleted;
  // -1 can never equal a lap target, so a racer that is absent or has no AI driver does not
  // satisfy the desert race test.
  return -1;
}

/// "TT" and "Controls" both 1: the nitrous tutorial is done and the steering wheel is in use.
bool NitrousButtonScheme() {
  return engine::PlayerPrefs::GetInt(keys::kTT) == 1 && engine::PlayerPrefs::GetInt(keys::kControls) == 1;
}
}  // namespace

void PlayerVehicleHooks::Awake() {
  platform::VehicleController* vehicle = Vehicle();
  // An object without a controller also takes the instance, although its hooks are then not
  // registered.
  if (!vehicle || vehicle->playerInput) instsnce = this;
  if (!vehicle) {
    engine::Log::Errorf("PlayerVehicleHooks on {}: no VehicleController on the object; its mission rules are off",
                        gameObject()->Path());
    return;
  }
  // The enabled test comes before Repeats, so a disabled component does not record the touch and
  // can still count it if enabled later.
  vehicle->AddTriggerHook(*this, [this](engine::Collider& other) {
    if (enabled() && !lastTrigger_.Repeats(*other.gameObject())) TriggerRules(*other.gameObject());
  });
  vehicle->AddContactHook(*this, [this](const engine::Collision& c) {
    if (enabled() && c.gameObject && !lastContact_.Repeats(*c.gameObject)) ContactRules(*c.gameObject);
  });
  vehicle->AddFrameHook(*this, [this] {
    if (enabled()) FrameRules();
  });
  vehicle->AddNitrousHook(*this, [this](const platform::VehicleController::NitrousStep& step) {
    if (enabled()) NitrousReadout(step.boosting);
  });
}

// Compares with the latest touch and, when it differs, records the new one, so asking changes the
// state. Two colliders reporting one object in the same fixed step and frame give false, then
// true; the same object in the next step gives false again.
bool PlayerVehicleHooks::LastTouch::Repeats(const engine::GameObject& o) {
  const engine::World& w = engine::World::Current();
  if (o.id() == other && w.fixedTime() == step && w.frameCount() == frame) return true;
  other = o.id();
  step = w.fixedTime();
  frame = w.frameCount();
  return false;
}

engine::Rigidbody* PlayerVehicleHooks::Body() const { return GetComponent<engine::Rigidbody>(); }

platform::VehicleController* PlayerVehicleHooks::Vehicle() const {
  return GetComponent<platform::VehicleController>();
}

// ---------------------------------------------------------------- trigger rules

void PlayerVehicleHooks::TriggerRules(engine::GameObject& other) {
  GamePlayController* gpc = GamePlayController::instance.get();
  // Handle to the touched object, tested after BreakBox and before the object is switched off.
  const engine::Ref<engine::GameObject> keep(&other);
  // Shared by checkpoints and coins: both move the CheckpointHandler on by one.
  const auto advance = [] {
    if (CheckpointHandler* h = CheckpointHandler::instance.get())
      h->Advance();
    else
      Log::Error("PlayerVehicleHooks: the scene has no CheckpointHandler to advance");
  };

  if (other.CompareTag(game::tags::Garage)) {
    PlayOwnSound(other);
    IncreaseDragStep();
    // The object plays its own sound, so it lives on for 0.2 seconds; destroying it at once would
    // take the sound source with it.
    engine::Destroy(&other, kGarageDestroySeconds);
  }
  // Picking a mission hides the pane, the open car's first child and the control buttons, copies
  // the mission's data to the controller and brakes the vehicle.
  if (other.CompareTag(game::tags::ChallengePicker) && gpc) {
    Effect(&SoundManager::OnLevelPickSound);
    world::SetShown(gpc->indicatorpane, false);
    if (engine::GameObject* car = gpc->opencar.get())
      if (car->transform().childCount() > 0) car->transform().GetChild(0)->gameObject().SetActive(false);
    if (auto* data = other.GetComponent<MissioPickerData>()) {
      Label(gpc->TotalTarget, std::to_string(data->totalTarget));
      // This id steers later rules: 3 allows the checkpoint cutscene, 10 the bomb loss, 14 the
      // desert race loss, and 15 the police car in PlayerRespawn. Without picker data the earlier
      // mission values stay in place.
      gpc->mId = data->missionID;
      gpc->mInfo = data->missionInfo;
      gpc->MissionCoin = data->CoinMissionCompleted;
      gpc->currentTime = data->timerformisson;
    } else {
      Log::Errorf("PlayerVehicleHooks: the mission picker {} has no MissioPickerData", other.Path());
    }
    world::SetShown(gpc->controllesbuttons, false);
    IncreaseDragStep();
    // Control stays off until OnBreakDown gives it back to the selected car.
    if (platform::VehicleController* vehicle = Vehicle()) vehicle->controlEnabled = false;
    other.SetActive(false);
  }
  if (other.CompareTag(game::tags::LapChecker) && IsPlayer(*gameObject()) && gpc) {
    Effect(&SoundManager::OnPassFromlapSound);
    gpc->lapcount += 1;
    // Tested for equality after the increment, so the object is shown on the second lap and not
    // again on the third.
    if (gpc->lapcount == kRaceLaps) world::SetShown(gpc->CheckpointM2Desert, true);
    Label(gpc->lapText, std::to_string(gpc->lapcount));
  }
  if (other.CompareTag(game::tags::Finish) && gpc) {
    // The result depends on who crosses the line: the player wins, while a rival makes the player
    // lose unless the mission is already complete.
    if (IsPlayer(*gameObject())) {
      Effect(&SoundManager::OnCheckpointSound);
      gpc->ShowVictoryPanel();
    } else if (gameObject()->CompareTag(game::tags::RaceCar)) {
      Log::Info("M2");
      if (!gpc->missionComplete) gpc->ShowlosePanel();
    } else if (gameObject()->CompareTag(game::tags::RaceCarDesert)) {
      // Desert racers cross the line on earlier laps too, so a loss also needs mission 14, the
      // desert scene and one of the two AI cars at exactly two completed laps.
      if (gpc->mId == kDesertRaceMission && gpc->sceneName == scenes::kDesertEnvironment &&
          (LapsOf(gpc->AIcar1M2D) == kRaceLaps || LapsOf(gpc->AIcar2M2D) == kRaceLaps)) {
        Log::Info("M1");
        if (!gpc->missionComplete) gpc->ShowlosePanel();
      }
    }
  }
  if (other.CompareTag(game::tags::CoinFinish) && gpc) {
    Effect(&SoundManager::CoinPickupSound);
    other.SetActive(false);
    gpc->ShowVictoryPanel();
  }
  if (other.CompareTag(game::tags::booster)) {
    Log::Info("booster");
    // Sets the speed rather than adding to it, so a vehicle already faster than 120 km/h is slowed
    // to it.
    SetSpeed(kBoosterKmh);
  }
  if (other.CompareTag(game::tags::Checkpoint)) {
    MissionOpen* mission = MissionOpen::instance.get();
    if (mission && mission->levelNumber == kCoinSoundLevelNumber)
      Effect(&SoundManager::oncoincollection);
    else
      Effect(&SoundManager::OnCheckpointSound);
    PlayOwnSound(other);
    advance();
    platform::VehicleController* vehicle = Vehicle();
    // In mission 3, a checkpoint passed faster than 65 km/h widens the camera's minimum field of
    // view to 90; DefaultCamera sets it to 55 after three seconds.
    if (vehicle && vehicle->speedKmh() > kCutsceneSpeedKmh && gpc && gpc->mId == kCutsceneMission) {
      Log::Info("Active Cutscene");
      if (platform::ChaseCamera* camera = DrivingCamera()) camera->minFieldOfView = kCutsceneFieldOfView;
      // The name has to stay the same as the operation listed in Register.
      Invoke("DefaultCamera", kCutsceneSeconds);
    }
  }
  if (other.CompareTag(game::tags::CheckpointFinish) && gpc) {
    Effect(&SoundManager::OnCheckpointSound);
    // Both bomb flags are cleared before the victory panel; otherwise FrameRules could still call
    // a loss when the vehicle slows down after the finish.
    gpc->BombActive = false;
    gpc->BombBlast = false;
    other.SetActive(false);
    gpc->ShowVictoryPanel();
  }
  if (other.CompareTag(game::tags::Coin)) {
    Effect(&SoundManager::oncoincollection);
    if (gpc) gpc->AddCoinsGamePlay(kCoinPay);
    advance();
  }
  if (other.CompareTag(game::tags::BreakableBox)) {
    if (Destrucable* boxes = Destrucable::instance.get())
      boxes->BreakBox();
    else
      Log::Error("PlayerVehicleHooks: the scene has no Destrucable to count the box");
    if (keep) other.SetActive(false);
  }
  // Sets one of the two preferences that NitrousButtonScheme needs, so FrameRules can show the
  // nitrous button from then on.
  if (other.CompareTag(game::tags::Nos)) engine::PlayerPrefs::SetInt(keys::kTT, 1);
}

// ---------------------------------------------------------------- contact rules

void PlayerVehicleHooks::ContactRules(engine::GameObject& other) {
  GamePlayController* gpc = GamePlayController::instance.get();
  if (!gpc) return;
  if (other.CompareTag(game::tags::PoliceCar)) {
    // Starts at zero, so without a health bar a police contact counts as an empty bar. With a full
    // one, each contact takes 0.09: 1, 0.91, 0.82 and so on to about 0.1 on the tenth.
    float fill = 0;
    if (engine::Image* bar = gpc->HealthBar.get()) {
      bar->SetFillAmount(bar->fillAmount() - kPoliceHitFill);
      fill = bar->fillAmount();
    }
    Log::Info("hahahah");
    if (fill <= kPoliceLoseFill && !gpc->missionComplete) gpc->ShowlosePanel();
  }
  if (other.CompareTag(game::tags::Obstacles)) {
    gpc->counterhit += 1;
    Log::Infof("OBSTACLE HIT{}", gpc->counterhit);
    // A contact adds two in all. Counting from 0, the log shows 1, 3, 5 while the test sees 2, 4,
    // 6, so 50 is met on the 25th contact.
    gpc->counterhit += 1;
    if (gpc->counterhit == kObstacleLoseCount && !gpc->missionComplete) gpc->ShowlosePanel();
  }
  if (other.CompareTag(game::tags::Park)) {
    Effect(&SoundManager::OnCheckpointSound);
    other.SetActive(false);
    gpc->ShowVictoryPanel();
  }
}

// ---------------------------------------------------------------- per-frame rules

void PlayerVehicleHooks::FrameRules() {
  platform::VehicleController* vehicle = Vehicle();
  GamePlayController* gpc = GamePlayController::instance.get();
  if (!vehicle) return;
  if (vehicle->gearDirection() == 1) {
    // Cleared on each forward frame, because a delay routine begun in reverse may still finish
    // afterwards and set the flag again.
    if (platform::ChaseCamera* camera = DrivingCamera()) camera->autoReverse = false;
    if (gpc && NitrousButtonScheme()) world::SetShown(gpc->Nos, true);
    vehicle->nitrousEnabled = true;
  } else if (vehicle->gearDirection() == -1) {
    if (gpc && NitrousButtonScheme()) world::SetShown(gpc->Nos, false);
    vehicle->nitrousEnabled = false;
    // The flag is raised two seconds later, so a short reverse does not turn the camera at once. A
    // gear direction other than 1 or -1 leaves camera and nitrous as they are.
    StartCoroutine(ExecuteAfterDelay(kReverseCameraDelay));
  }
  if (!gpc) return;
  const float speed = vehicle->speedKmh();
  // Arming comes first and does not look at the mission; losing also needs mission 10. A vehicle
  // that reaches 71 km/h with the bomb active sets BombBlast, and falling to 69 later loses the
  // mission.
  if (speed >= kBombSpeedKmh - kSpeedTolerance && gpc->BombActive) gpc->BombBlast = true;
  if (speed <= kBombSpeedKmh + kSpeedTolerance && gpc->mId == kBombMission && gpc->BombBlast && !gpc->missionComplete)
    gpc->ShowlosePanel();
}

// ---------------------------------------------------------------- nitrous read-out

void PlayerVehicleHooks::NitrousReadout(bool boosting) {
  if (!gameObject()->CompareTag(game::tags::PlayerParent)) return;
  platform::VehicleController* vehicle = Vehicle();
  GamePlayController* gpc = GamePlayController::instance.get();
  if (!vehicle || !gpc) return;
  // The bars take 0 to 1, so a reserve of 45 gives 0.45.
  const float fill = vehicle->nitrousReserve() / 100.0f;
  Fill(gpc->nosFillBar, fill);
  Fill(gpc->nosFillBarSteering, fill);
  world::SetShown(gpc->airFlow, boosting);
  engine::AudioSource* sound = nitrousSound.get();
  if (boosting) {
    // This runs on each nitrous step, and the isPlaying test keeps the sound from restarting every
    // time.
    if (sound && !sound->isPlaying()) sound->Play();
    Log::Infof("NOS Fill Bar{}", fill);
    Log::Infof("NOS{}", vehicle->nitrousReserve());
  } else if (sound && sound->isPlaying()) {
    sound->Stop();
  }
}

void PlayerVehicleHooks::IncreaseDragStep() {
  engine::Rigidbody* body = Body();
  if (!body) {
    Log::Errorf("PlayerVehicleHooks on {}: no physics body to brake", gameObject()->Path());
    return;
  }
  // The clamp keeps the blend from passing tarDrag on a long frame. With a speed of 5 and a frame
  // of 0.02 seconds t is 0.1, so drag 0.01 with a target of 10 becomes 1.009.
  const float t = std::clamp(dragIncreaseSpeed * static_cast<float>(engine::Time::deltaTime()), 0.0f, 1.0f);
  body->drag = glm::mix(body->drag, tarDrag, t);

  if (platform::ChaseCamera* camera = DrivingCamera()) {
    // The counter is set first so that ChangeMode starts from 3.
    camera->modeSwitchCount = kBrakeCameraCount;
    camera->ChangeMode();
  }
  GamePlayController* gpc = GamePlayController::instance.get();
  if (!gpc) return;
  if (engine::GameObject* menuCar = gpc->CarAt(RunWide::currentCarIndex)) {
    if (auto* other = menuCar->GetComponent<engine::Rigidbody>()) other->drag = body->drag;
  }
}

// Grows linearly with scaled time: a ratio of 2 takes the drag from 0.01 to a ceiling of 1 in
// about half a second. The last step may end slightly above the ceiling, as the result is not
// clamped.
engine::Routine PlayerVehicleHooks::IncreaseDrag() {
  engine::Rigidbody* body = Body();
  if (!body) {
    Log::Errorf("PlayerVehicleHooks on {}: no physics body to brake", gameObject()->Path());
    co_return;
  }
  Log::Errorf("Cond {}<{}", body->drag, maxDragnew);
  // The routine is suspended between frames and the body may be gone when it resumes, so the
  // handle is tested on each pass instead of using the raw pointer.
  const engine::Ref<engine::Rigidbody> held(body);
  while (held && held->drag < maxDragnew) {
    held->drag += increseratio * static_cast<float>(engine::Time::deltaTime());
    co_await engine::NextFrame{};
  }
}

void PlayerVehicleHooks::StartIncreaseDrag() { StartCoroutine(IncreaseDrag()); }

void PlayerVehicleHooks::DeceareDrag() { SetDrag(Body(), kDrivingDrag); }

void PlayerVehicleHooks::AddingBrake(int a) {
  if (a == 1)
    SetDrag(Body(), kBrakingDrag);
  else if (a == 0)
    SetDrag(Body(), kDrivingDrag);
}

engine::Routine PlayerVehicleHooks::ExecuteAfterDelay(float delay) {
  co_await engine::WaitForSeconds{delay};
  if (platform::ChaseCamera* camera = DrivingCamera()) camera->autoReverse = true;
}

void PlayerVehicleHooks::StartExecuteAfterDelay(float delay) { StartCoroutine(ExecuteAfterDelay(delay)); }

void PlayerVehicleHooks::DefaultCamera() {
  Log::Info("Disbale Cutscene");
  if (platform::ChaseCamera* camera = DrivingCamera()) camera->minFieldOfView = kDefaultFieldOfView;
}

// Works on the class-wide instance and the selected car, not on this object, so the button may be
// wired to any vehicle's hooks. The two are looked up separately, and a missing one does not stop
// the other.
void PlayerVehicleHooks::OnBreakDown() {
  if (PlayerVehicleHooks* player = instsnce.get()) player->AddingBrake(0);
  // Mission acceptance takes control away until the player first touches the brake.
  if (GamePlayController* gpc = GamePlayController::instance.get())
    if (engine::GameObject* car = gpc->SelectedCar())
      if (auto* vehicle = car->GetComponent<platform::VehicleController>()) vehicle->controlEnabled = true;
}

void PlayerVehicleHooks::OnBreakUp() {
  if (PlayerVehicleHooks* player = instsnce.get()) player->AddingBrake(1);
}

void PlayerVehicleHooks::SetSpeed(float kmh) {
  if (auto* vehicle = GetComponent<platform::VehicleController>()) {
    vehicle->SetSpeedKmh(kmh);
    return;
  }
  // Without a controller the body is driven directly, which needs metres per second: 120 km/h
  // becomes about 33.3 along the forward direction.
  if (engine::Rigidbody* body = Body()) body->SetVelocity(transform().forward() * (kmh / kKmhPerMetrePerSecond));
}

void PlayerVehicleHooks::Register(engine::TypeBuilder<PlayerVehicleHooks>& t) {
  using H = PlayerVehicleHooks;
  // IncreaseDrag and ExecuteAfterDelay are bound to their Start wrappers, because the methods
  // themselves only return a routine that still has to be started.
  t.Field("tarDrag", &H::tarDrag)
      .Field("dragIncreaseSpeed", &H::dragIncreaseSpeed)
      .Field("maxDragnew", &H::maxDragnew)
      .Field("increseratio", &H::increseratio)
      .Field("nitrousSound", &H::nitrousSound)
      .Op("IncreaseDragStep", &H::IncreaseDragStep)
      .Op("IncreaseDrag", &H::StartIncreaseDrag)
      .Op("DeceareDrag", &H::DeceareDrag)
      .Op("AddingBrake", &H::AddingBrake)
      .Op("ExecuteAfterDelay", &H::StartExecuteAfterDelay)
      .Op("DefaultCamera", &H::DefaultCamera)
      .Op("OnBreakDown", &H::OnBreakDown)
      .Op("OnBreakUp", &H::OnBreakUp)
      .ClassWideInstance("instsnce", &H::instsnce);
}


}  // namespace torvane::game
