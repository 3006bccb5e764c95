/*
 * Picks the store page by the running platform at each call, and opens links, skipping empty ones.
 */
#include "game/services/links.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "game/services/store_links.h"

namespace torvane::game::links {

std::string StorePage() {
  if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer) return std::string(kIosStorePage);
  return AndroidStorePage();
}

void Open(std::string_view url, std::string_view what) {
  if (url.empty()) {
    // Only this message uses `what`: "rate" gives "No rate link is set; nothing opened".
    engine::Log::Infof("No {} link is set; nothing opened", what);
    return;
  }
  engine::Application::OpenURL(std::string(url));
}

}  // namespace torvane::game::links
