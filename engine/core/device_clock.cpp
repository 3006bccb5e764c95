/*
 * Computes the time as a base, either the pinned instant or the live system clock, plus an offset.
 * The setting is a per-run value, so a new run starts unpinned.
 */
#include "engine/core/device_clock.h"

#include "engine/core/run_value.h"

#include <optional>

namespace torvane::engine {
namespace {
RunValue<DeviceClock::Setting> g_clock;
}  // namespace

DeviceClock::TimePoint DeviceClock::Now() {
  return (g_clock.value().pinned ? *g_clock.value().pinned : std::chrono::system_clock::now()) + g_clock.value().offset;
}

void DeviceClock::Pin(TimePoint at) {
  g_clock.value().pinned = at;
  g_clock.value().offset = {};
}

void DeviceClock::Unpin() {
  g_clock.value().pinned.reset();
  g_clock.value().offset = {};
}

// Shifts add up: 5 hours, then -2 hours, leaves an offset of 3.
void DeviceClock::Shift(std::chrono::system_clock::duration by) { g_clock.value().offset += by; }

DeviceClock::Setting DeviceClock::Current() { return g_clock.value(); }

void DeviceClock::Restore(const Setting& setting) { g_clock.value() = setting; }

}  // namespace torvane::engine
