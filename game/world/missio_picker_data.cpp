/*
 * Holds a mission's data as reflected fields for other code to read; its only behaviour is
 * publishing itself on Awake, where a later picker replaces an earlier one.
 */
#include "game/world/missio_picker_data.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void MissioPickerData::Awake() { instance = this; }

void MissioPickerData::Register(engine::TypeBuilder<MissioPickerData>& t) {
  using M = MissioPickerData;
  t.Field("missionID", &M::missionID)
      .Field("missionInfo", &M::missionInfo)
      .Field("totalTarget", &M::totalTarget)
      .Field("CoinMissionCompleted", &M::CoinMissionCompleted)
      .Field("timerformisson", &M::timerformisson)
      .ClassWideInstance("instance", &M::instance);
}

}  // namespace torvane::game
