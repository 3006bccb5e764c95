/*
 * Logs the title, subject and text, then passes the text alone to the clipboard function if one is
 * set.
 */
#include "platform/share/desktop_share_sheet.h"

#include "engine/log/log.h"

namespace torvane::platform {

void DesktopShareSheet::StartActivity(const ShareIntent& chooser) {
  engine::Log::Infof("Share ({}): {} - {}", chooser.chooserTitle, chooser.subject, chooser.text);
  if (clipboard_) {
    clipboard_(chooser.text);
    engine::Log::Info("The shared text is on the clipboard");
  }
}

}  // namespace torvane::platform
