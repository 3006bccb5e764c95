/*
 * Keeps the steering mode and device tilt as run-wide values, which Dashboard and PlayerControls
 * poll rather than being told of changes.
 */
#include "platform/vehicles/mobile_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/run_value.h"
#include "engine/log/log.h"

namespace torvane::platform {
namespace {

engine::RunValue<MobileControlMode> g_mode{MobileControlMode::TouchScreen};
engine::RunValue<float> g_tilt{0.0f};


}  // namespace

MobileControlMode MobileControl::mode() { return g_mode; }

void MobileControl::SetMode(MobileControlMode mode) { g_mode = mode; }

int MobileControl::modeIndex() { return static_cast<int>(g_mode.value()); }

void MobileControl::SetModeIndex(int mode) {
  // Checked before the cast, so no number outside the enum is stored. The bound relies on
  // Gyroscope staying the last enumerator.
  if (mode < 0 || mode > static_cast<int>(MobileControlMode::Gyroscope)) {
    engine::Log::Errorf("mobile control mode {} is not 0 (touch screen), 1 (steering wheel) or 2 (gyroscope); keeping {}",
                        mode, static_cast<int>(g_mode.value()));
    return;
  }
  g_mode = static_cast<MobileControlMode>(mode);
}

float MobileControl::tilt() { return g_tilt; }

// NaN is handled apart because clamp would let it through.
void MobileControl::SetTilt(float tilt) { g_tilt = std::isnan(tilt) ? 0.0f : std::clamp(tilt, -1.0f, 1.0f); }

}  // namespace torvane::platform
