/*
 * Forwards static preference calls to the Preferences store registered in the current RunContext.
 * No store is kept here: each call looks it up again, so a Bind takes effect from the next call,
 * and what is bound belongs to that context.
 */
#include "engine/prefs/player_prefs.h"

#include "engine/core/run_context.h"
#include "engine/prefs/preferences.h"

namespace torvane::engine {
namespace {
Preferences& Current() { return RunContext::Current().Get<Preferences>(); }
}  // namespace

// The context is given a reference, not ownership. Unbinding with no current context does nothing.
void PlayerPrefs::Bind(Preferences* store) {
  if (store) RunContext::Current().Provide<Preferences>(*store);
  else if (RunContext* context = RunContext::CurrentOrNull()) context->Withdraw<Preferences>();
}
// Uses the lookups that may yield null, so asking is possible with no context or no store bound.
Preferences* PlayerPrefs::Bound() {
  RunContext* context = RunContext::CurrentOrNull();
  return context ? context->Find<Preferences>() : nullptr;
}

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) { return Current().GetInt(key, defaultValue); }
void PlayerPrefs::SetInt(std::string_view key, int32_t value) { Current().SetInt(key, value); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Current().GetString(key, defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Current().SetString(key, value); }
bool PlayerPrefs::HasKey(std::string_view key) { return Current().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Current().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Current().DeleteAll(); }
void PlayerPrefs::Save() { Current().Save(); }
std::vector<std::string> PlayerPrefs::Keys() { return Current().Keys(); }
bool PlayerPrefs::Repaired() { return Current().Repaired(); }
std::optional<std::string> PlayerPrefs::TakeRepairNotice() { return Current().TakeRepairNotice(); }

}  // namespace torvane::engine
