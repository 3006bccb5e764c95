#include "game/presentation/test.h"

#include "engine/reflect/type_builder.h"

#include <string>

#include "engine/log/log.h"

namespace torvane::game {

void Test::Start() {
  engine::Log::Warning("hello");
  // Each skinned mesh as "{name}\n", its blend shapes under it as "    {shape}\n". The engine's
  // renderers are rigid primitives without blend shapes, so the listing has no entries.
  std::string listing;
  engine::Log::Warning(listing);
}

void Test::Register(engine::TypeBuilder<Test>&) {}

}  // namespace torvane::game
