#include "engine/core/device_clock.h"

#include <optional>

namespace torvane::engine {
namespace {
std::optional<DeviceClock::TimePoint> g_pinned;
std::chrono::system_clock::duration g_offset{};
}  // namespace

DeviceClock::TimePoint DeviceClock::Now() {
  return (g_pinned ? *g_pinned : std::chrono::system_clock::now()) + g_offset;
}

void DeviceClock::Pin(TimePoint at) {
  g_pinned = at;
  g_offset = {};
}

void DeviceClock::Unpin() {
  g_pinned.reset();
  g_offset = {};
}

void DeviceClock::Shift(std::chrono::system_clock::duration by) { g_offset += by; }

}  // namespace torvane::engine
