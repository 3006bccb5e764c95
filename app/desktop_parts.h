#pragma once
// What the desktop and the browser games share of the front end's wiring (frontend builds only).
#ifdef TORVANE_HAS_FRONTEND
#include <memory>

#include "frontend/advert_overlay.h"

namespace torvane::app {

/// The test advert network as the front end's overlay sees it.
std::unique_ptr<frontend::AdvertSource> MakeNetworkAdverts();

}  // namespace torvane::app
#endif
