#pragma once
#include <cstdint>

namespace torvane::engine {

/// The parts a profiled frame's time is divided into (engine/scene/frame_profile.h).
enum class FrameShare : std::uint8_t { Physics, Logic, Rest };

}  // namespace torvane::engine
