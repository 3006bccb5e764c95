/*
 * Passes a link or text on to SDL, where a result of 0 means success, and logs SDL's error text on
 * failure.
 */
#include "frontend/system_links.h"

#include <SDL.h>

#include "engine/app/application.h"
#include "engine/log/log.h"

namespace torvane::frontend {

bool OpenUrl(const std::string& url) {
  // Checked before SDL is called, so a link that fails this test never reaches the system's
  // opener.
  if (!engine::Application::IsOpenableUrl(url)) {
    engine::Log::Warningf("The link '{}' is not opened: only https:, http:, market: and itms-apps: links are", url);
    return false;
  }
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  engine::Log::Warningf("The link {} could not be opened: {}", url, SDL_GetError());
  return false;
}

bool CopyToClipboard(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  engine::Log::Warningf("The clipboard could not be set: {}", SDL_GetError());
  return false;
}

}  // namespace torvane::frontend
