#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/share/share_sheet.h"

namespace torvane::platform {

/// The share sheet of tests and scenarios. Opening it takes the application's focus at the
/// start of the next frame; the player then shares or cancels (a switch) and the focus comes
/// back a frame later, or, while held, only when Close is called. Every opened intent is kept.
class ScriptedShareSheet final : public ShareSheet {
 public:
  enum class Outcome { Shared, Cancelled };

  ScriptedShareSheet() = default;
  ScriptedShareSheet(const ScriptedShareSheet&) = delete;
  ScriptedShareSheet& operator=(const ScriptedShareSheet&) = delete;

  void StartActivity(const ShareIntent& chooser) override;

  /// How the player leaves later sheets (Shared unless set).
  void SetOutcome(Outcome outcome) { outcome_ = outcome; }
  /// Held sheets stay open until Close.
  void SetHold(bool hold) { hold_ = hold; }
  /// The player leaves the open sheet now, with the current outcome; false when none is open.
  bool Close();
  bool isOpen() const { return open_; }

  /// Every intent the game opened a sheet for, oldest first.
  const std::vector<ShareIntent>& Opened() const { return opened_; }
  /// The texts the player actually shared.
  const std::vector<std::string>& SharedTexts() const { return shared_; }

 private:
  void Leave();

  Outcome outcome_ = Outcome::Shared;
  bool hold_ = false;
  bool open_ = false;
  std::vector<ShareIntent> opened_;
  std::vector<std::string> shared_;
  // Posted answers check it, so a sheet destroyed first is never touched.
  std::shared_ptr<ScriptedShareSheet*> self_ = std::make_shared<ScriptedShareSheet*>(this);
};

}  // namespace torvane::platform
