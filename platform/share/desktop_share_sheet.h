#pragma once
#include <functional>
#include <string>

#include "platform/share/share_sheet.h"

namespace torvane::platform {

/// The desktop's share: the text goes to the log and, when the front end has given a
/// clipboard, to the clipboard. No window takes the focus, so the share ends at once.
class DesktopShareSheet final : public ShareSheet {
 public:
  void StartActivity(const ShareIntent& chooser) override;
  /// Where shared text is copied; empty (the default) copies nothing.
  void SetClipboard(std::function<void(const std::string&)> copy) { clipboard_ = std::move(copy); }

 private:
  std::function<void(const std::string&)> clipboard_;
};

}  // namespace torvane::platform
