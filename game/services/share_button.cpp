#include "game/services/share_button.h"

#include "engine/reflect/type_builder.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "game/services/store_links.h"
#include "platform/share/share_sheet.h"

namespace torvane::game {

using engine::Application;

// The focus state at creation, not "no focus": no focus report arrives until it changes, and
// a share started before one would otherwise wait for ever.
void ShareButton::Awake() { isFocus = Application::isFocused(); }

void ShareButton::Start() {
  if (!shareButton) {
    engine::Log::Errorf("ShareButton on {}: no share button is set", gameObject()->Path());
    return;
  }
  shareButton->AddListener([self = engine::Ref<ShareButton>(this)] {
    if (self) self->ShareText();
  });
}

void ShareButton::OnApplicationFocus(bool focus) { isFocus = focus; }

// Hiding the object stops the share routine before it can clear the flag.
void ShareButton::OnDisable() { isProcessing = false; }

std::string ShareButton::InvitationText() { return kTextPrefix + AndroidStorePage(); }

void ShareButton::ShareText() {
  if (isProcessing) return;
  StartCoroutine(ShareTextRoutine());
}

engine::Routine ShareButton::ShareTextRoutine() {
  isProcessing = true;
  if (!Application::isEditor()) {
    platform::ShareIntent intent;
    intent.action = platform::ShareIntent::kActionSend;
    intent.type = "text/plain";
    intent.subject = kSubject;
    intent.text = InvitationText();
    intent.chooserTitle = kChooserTitle;
    platform::ShareSheet::Current().StartActivity(intent);
  } else {
    engine::Log::Info("Share skipped in the editor: " + InvitationText());
  }
  engine::WaitUntil focused{[this] { return isFocus; }};
  co_await std::move(focused);
  isProcessing = false;
}

void ShareButton::Register(engine::TypeBuilder<ShareButton>& t) {
  using S = ShareButton;
  t.Field("shareButton", &S::shareButton)
      .Field("isFocus", &S::isFocus)
      .Field("isProcessing", &S::isProcessing)
      .Op("ShareText", &S::ShareText);
}

}  // namespace torvane::game
