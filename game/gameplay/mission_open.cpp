/*
 * Sets a mission going when its component starts: it hands the time limit or target count to the
 * gameplay controller, logs the level start and restarts the music with a clip chosen by level
 * number. The time and target parts need a controller and are skipped without one, while the event
 * and the music do not depend on it.
 */
#include "game/gameplay/mission_open.h"

#include "engine/reflect/type_builder.h"

#include <string>

#include "engine/log/log.h"
#include "game/gameplay/game_play_controller.h"
#include "game/services/analytics_events.h"
#include "game/services/analytics_manager.h"

namespace torvane::game {

using engine::Log;

void MissionOpen::Start() {
  instance = this;
  GamePlayController* gpc = GamePlayController::instance.get();
  if (!gpc && (isTimeBase || isTargetBase))
    Log::Errorf("MissionOpen on {}: no gameplay controller to start the mission on", gameObject()->Path());
  // The time and target flags are tested separately, so a mission may use both.
  if (gpc && isTimeBase) {
    gpc->currentTime = missionTime;
    if (auto* holder = gpc->timeHolder.get()) holder->SetActive(true);
    // True lets the mission run: OnclickPause sets this flag to false and OnclickResume sets it
    // back.
    gpc->stoptime = true;
  }
  if (gpc && isTargetBase) {
    if (auto* label = gpc->TotalTarget.get()) label->text = std::to_string(totalTarget);
    if (auto* holder = gpc->TargetLevelHolder.get()) holder->SetActive(true);
  }
  AnalyticsManager::Instance()->LogEvent(events::LevelEventName(events::kUserStartLevel, levelNumber));

  if (engine::AudioSource* music = bgMusic.get()) {
    // A null result leaves the clip already on the source, which is still restarted below.
    if (const std::string* clip = MusicFor(levelNumber)) music->clip = *clip;
    // Off and on again, so the source starts over with the chosen clip.
    music->gameObject()->SetActive(false);
    music->gameObject()->SetActive(true);
  }
}

// Level 5 or 16 gives policeChaseClip, while 17 gives null. The pointer refers to a field of this
// component, so it must not be kept longer than the component lives.
const std::string* MissionOpen::MusicFor(int level) const {
  switch (level) {
    case 1:
    case 3:
    case 4:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
      return &crusingClip;
    case 2:
      return &parkingCllip;
    case 5:
    case 16:
      return &policeChaseClip;
    case 6:
    case 8:
    case 14:
    case 15:
      return &raceClip;
    default:
      return nullptr;
  }
}

void MissionOpen::Register(engine::TypeBuilder<MissionOpen>& t) {
  t.Field("levelNumber", &MissionOpen::levelNumber)
      .Field("isTimeBase", &MissionOpen::isTimeBase)
      .Field("missionTime", &MissionOpen::missionTime)
      .Field("isTargetBase", &MissionOpen::isTargetBase)
      .Field("totalTarget", &MissionOpen::totalTarget)
      .Field("bgMusic", &MissionOpen::bgMusic)
      .Field("crusingClip", &MissionOpen::crusingClip)
      .Field("parkingCllip", &MissionOpen::parkingCllip)
      .Field("policeChaseClip", &MissionOpen::policeChaseClip)
      .Field("raceClip", &MissionOpen::raceClip)
      .ClassWideInstance("instance", &MissionOpen::instance);
}


}  // namespace torvane::game
