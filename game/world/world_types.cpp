// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/world.h"
#include "game/gameplay/world_hooks.h"
#include "game/world/challenge_offer.h"
#include "game/world/character_enabler.h"
#include "game/world/chase_cut_scene_controller.h"
#include "game/world/checkpoint.h"
#include "game/world/checkpoint_handler.h"
#include "game/world/civil_people_chase.h"
#include "game/world/current_road_node.h"
#include "game/world/destrucable.h"
#include "game/world/disabale_cutscene.h"
#include "game/world/distance_tracker.h"
#include "game/world/draw_and_stop_inputs.h"
#include "game/world/follow_player_vehicle.h"
#include "game/world/health_system_ai.h"
#include "game/world/lighning_effect.h"
#include "game/world/missio_picker_data.h"
#include "game/world/move_obstacle.h"
#include "game/world/navmesh_path_draw.h"
#include "game/world/openingcutscene.h"
#include "game/world/pedastrian_destroyer.h"
#include "game/world/pedestrian_controller_new.h"
#include "game/world/player_respawn.h"
#include "game/world/player_vehicle_hooks.h"
#include "game/world/positioning_manager.h"
#include "game/world/world_bounds.h"
#include "game/world/wrong_direction_detector.h"

namespace torvane::game {
namespace {

// What the gameplay controller below this subsystem asks of the driving world.
void InstallGameplayHooks() {
  // The lambdas capture nothing and look up their objects when called, so they can be installed
  // before any scene exists and stay usable when the vehicle or scene changes.
  WorldHooks& hooks = WorldHooks::Installed();
  // Does nothing while there is no player vehicle. Each call is one step of the drag raise, so the
  // caller has to repeat it to go on raising the drag.
  hooks.increasePlayerDrag = [] {
    if (PlayerVehicleHooks* vehicle = PlayerVehicleHooks::instsnce.get()) vehicle->IncreaseDragStep();
  };
  // The speed is passed on in km/h without conversion, and is dropped without notice when there is
  // no player vehicle.
  hooks.setPlayerSpeed = [](float kmh) {
    if (PlayerVehicleHooks* vehicle = PlayerVehicleHooks::instsnce.get()) vehicle->SetSpeed(kmh);
  };
  // The trackers are initialized before the ranking, which collects them and starts ordering the
  // racers. The result tells the caller whether the scene has a ranking; the trackers have been
  // initialized even when it is false.
  hooks.startRaceTracking = [] {
    for (currentRoadNode* tracker : engine::FindObjectsOfType<currentRoadNode>()) tracker->Initialized();
    positioningManager* ranking = engine::FindObjectOfType<positioningManager>();
    if (ranking) ranking->Inilialize();
    return ranking != nullptr;
  };
  // A mission counts as having an intro when a DisabaleCutscene is found in its hierarchy; the
  // component is only looked for, not started.
  hooks.hasIntroCutscene = [](engine::GameObject& mission) {
    return mission.GetComponentInChildren<DisabaleCutscene>() != nullptr;
  };
}

}  // namespace

// Each name is a string separate from the class it registers, so renaming a class in the code
// leaves its registered name as it was. A new component of this subsystem needs its own line here
// as well as its include.
void RegisterWorldTypes() {
  InstallGameplayHooks();
  engine::RegisterComponent<PlayerVehicleHooks>("PlayerVehicleHooks");
  engine::RegisterComponent<Checkpoint>("Checkpoint");
  engine::RegisterComponent<PlayerRespawn>("PlayerRespawn");
  engine::RegisterComponent<CheckpointHandler>("CheckpointHandler");
  // These two work as a pair: positioningManager holds references to currentRoadNode trackers, and
  // the startRaceTracking hook finds both by type.
  engine::RegisterComponent<currentRoadNode>("currentRoadNode");
  engine::RegisterComponent<positioningManager>("positioningManager");
  engine::RegisterComponent<NavmeshPathDraw>("NavmeshPathDraw");
  // Acts on a NavmeshPathDraw through a reference, so it is of use only along with the type
  // registered just before it.
  engine::RegisterComponent<DrawAndStopInputs>("DrawAndStopInputs");
  engine::RegisterComponent<DistanceTracker>("DistanceTracker");
  engine::RegisterComponent<WrongDirectionDetector>("WrongDirectionDetector");
  engine::RegisterComponent<HealthSystemAI>("HealthSystemAI");
  engine::RegisterComponent<Destrucable>("Destrucable");
  engine::RegisterComponent<MissioPickerData>("MissioPickerData");
  engine::RegisterComponent<moveObstacle>("moveObstacle");
  engine::RegisterComponent<LighningEffect>("LighningEffect");
  engine::RegisterComponent<openingcutscene>("openingcutscene");
  engine::RegisterComponent<DisabaleCutscene>("DisabaleCutscene");
  engine::RegisterComponent<Chase_CutSceneController>("Chase_CutSceneController");
  engine::RegisterComponent<PedestrianControllerNew>("PedestrianControllerNew");
  engine::RegisterComponent<CharacterEnabler>("CharacterEnabler");
  engine::RegisterComponent<PedastrianDestroyer>("PedastrianDestroyer");
  engine::RegisterComponent<CivilPeople_Chase>("CivilPeople_Chase");
  engine::RegisterComponent<FollowPlayerVehicle>("FollowPlayerVehicle");
  engine::RegisterComponent<ChallengeOffer>("ChallengeOffer");
  engine::RegisterComponent<WorldBounds>("WorldBounds");
}

}  // namespace torvane::game
