#include "game/audio/car_sounds_disabale.h"

#include "engine/reflect/type_builder.h"

#include <string_view>

#include "engine/log/log.h"
#include "engine/scene/world.h"

namespace torvane::game {

using engine::GameObject;
using engine::Log;

void CarSoundsDisabale::Start() { Instance = this; }

void CarSoundsDisabale::OnCarSounds() { Switch(true); }

void CarSoundsDisabale::OffCarSounds() { Switch(false); }

void CarSoundsDisabale::Switch(bool on) {
  // Collected first: switching groups while walking the hierarchy would change what the walk sees.
  engine::World::Current().ForEachObject([this](GameObject& o) {
    if (o.activeInHierarchy() && o.name() == std::string_view(kSoundGroupName)) matchingObjects.emplace_back(&o);
    return true;
  });
  // By index: a callback run by the switch may itself call the switch and grow the list.
  for (std::size_t i = 0; i < matchingObjects.size(); ++i) {
    GameObject* o = matchingObjects[i].get();
    if (!o) continue;
    Log::Info("Found object with name: " + o->name());
    o->SetActive(on);
  }
}

void CarSoundsDisabale::Register(engine::TypeBuilder<CarSoundsDisabale>& t) {
  t.Field("matchingObjects", &CarSoundsDisabale::matchingObjects)
      .Op("OnCarSounds", &CarSoundsDisabale::OnCarSounds)
      .Op("OffCarSounds", &CarSoundsDisabale::OffCarSounds)
      .ClassWideInstance("Instance", &CarSoundsDisabale::Instance);
}

namespace {
}

}  // namespace torvane::game
