/*
 * Keeps the share sheet in the run context, by reference, so an installed sheet must outlive its
 * use there.
 */
#include "platform/share/share_sheet.h"

#include "engine/core/run_context.h"

namespace torvane::platform {

ShareSheet& ShareSheet::Current() { return engine::RunContext::Current().Get<ShareSheet>(); }

void ShareSheet::SetCurrent(ShareSheet* sheet) {
  if (sheet) engine::RunContext::Current().Provide<ShareSheet>(*sheet);
  else if (auto* context = engine::RunContext::CurrentOrNull()) context->Withdraw<ShareSheet>();
}

}  // namespace torvane::platform
