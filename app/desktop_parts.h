#pragma once
// What the desktop and the browser games share of the front end's wiring (frontend builds only).
#ifdef TORVANE_HAS_FRONTEND
#include <memory>
#include <vector>

#include "frontend/advert_overlay.h"
#include "frontend/input_mapper.h"

namespace torvane::app {

/// The test advert network as the front end's overlay sees it.
std::unique_ptr<frontend::AdvertSource> MakeNetworkAdverts();
/// The keys that press the level's on-screen controls.
std::vector<frontend::Hotkey> LevelHotkeys();

}  // namespace torvane::app
#endif
