/*
 * Passes a non-empty link on to be opened; an empty one is only logged, with `what` naming it.
 */
#include "game/flow/links.h"

#include "engine/app/application.h"
#include "engine/log/log.h"

namespace torvane::game::links {

void Open(std::string_view url, std::string_view what) {
  if (url.empty()) {
    engine::Log::Infof("No {} link is set; nothing opened", what);
    return;
  }
  engine::Application::OpenURL(std::string(url));
}

}  // namespace torvane::game::links
