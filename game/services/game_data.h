#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "game/services/game_data_dto.h"

namespace torvane::game {

/// The record of switches, links and advert ids the game carries as data. The running game
/// reads none of it; `CreateJson` prints it for whoever edits the deployment.
///
/// In scene files `gameDataDTO` is the record's JSON text (as CreateJson writes it); keys left
/// out keep their new values, and a malformed text is refused with its reason.
class GameData : public engine::Component {
 public:
  GameDataDTO gameDataDTO;

  /// Writes the JSON text of gameDataDTO to the engine log.
  void CreateJson();

  static void Register(engine::TypeBuilder<GameData>& t);
};

}  // namespace torvane::game
