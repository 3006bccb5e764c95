/*
 * Caps the frame rate on creation when the device reports too little graphics memory.
 */
#include "game/flow/fixed_frame_rate.h"

#include "engine/reflect/type_builder.h"

#include "engine/app/application.h"
#include "engine/app/system_info.h"

namespace torvane::game {

void FixedFrameRate::Awake() {
  deviceMemNeeded = kThresholdMegabytes;
  deviceMem = engine::SystemInfo::graphicsMemorySize();
  callMethod();
}

void FixedFrameRate::callMethod() {
  // Compares a fresh reading with the constant, so changing deviceMemNeeded or deviceMem has no
  // effect here; 9499 is capped, 9500 is not.
  if (engine::SystemInfo::graphicsMemorySize() < kThresholdMegabytes)
    engine::Application::SetTargetFrameRate(kCappedFrameRate);
}

void FixedFrameRate::Register(engine::TypeBuilder<FixedFrameRate>& t) {
  t.Field("deviceMemNeeded", &FixedFrameRate::deviceMemNeeded)
      .Field("deviceMem", &FixedFrameRate::deviceMem)
      .Op("callMethod", &FixedFrameRate::callMethod);
}

}  // namespace torvane::game
