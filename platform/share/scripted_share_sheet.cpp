#include "platform/share/scripted_share_sheet.h"

#include "engine/app/application.h"
#include "engine/core/main_thread.h"
#include "engine/log/log.h"

namespace torvane::platform {

void ScriptedShareSheet::StartActivity(const ShareIntent& chooser) {
  opened_.push_back(chooser);
  if (open_) return;  // a second chooser replaces nothing: the first still holds the focus
  open_ = true;
  engine::Log::Infof("Share sheet opened: {}", chooser.text);
  // The sheet covers the application from the next frame, and the player leaves it one frame later.
  std::weak_ptr<ScriptedShareSheet*> self = self_;
  engine::MainThread::Post([self] {
    const auto sheet = self.lock();
    if (!sheet) return;
    engine::Application::NotifyFocus(false);
    if (!(*sheet)->hold_)
      engine::MainThread::Post([self] {
        if (const auto later = self.lock()) (*later)->Leave();
      });
  });
}

bool ScriptedShareSheet::Close() {
  if (!open_) return false;
  Leave();
  return true;
}

void ScriptedShareSheet::Leave() {
  if (!open_) return;
  open_ = false;
  if (outcome_ == Outcome::Shared && !opened_.empty()) shared_.push_back(opened_.back().text);
  engine::Application::NotifyFocus(true);
}

}  // namespace torvane::platform
