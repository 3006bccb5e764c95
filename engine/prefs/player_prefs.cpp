#include "engine/prefs/player_prefs.h"

#include "engine/prefs/memory_preferences.h"

namespace torvane::engine {
namespace {

Preferences* boundStore = nullptr;

Preferences& Current() {
  // Game code may run before the app binds a store (tests, tools); it must not crash.
  static MemoryPreferences fallback;
  return boundStore ? *boundStore : fallback;
}

}  // namespace

void PlayerPrefs::Bind(Preferences* store) { boundStore = store; }
Preferences* PlayerPrefs::Bound() { return boundStore; }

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

}  // namespace torvane::engine
