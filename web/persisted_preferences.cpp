/*
 * Forwards each call to the wrapped store and keeps one dirty flag beside it. Writes and deletions
 * only raise the flag, so three sets followed by one FlushIfDirty give a single flush.
 */
#include "web/persisted_preferences.h"

#include <utility>

namespace torvane::web {

PersistedPreferences::PersistedPreferences(std::shared_ptr<engine::Preferences> store, std::function<void()> flush)
    : store_(std::move(store)), flush_(std::move(flush)) {}

void PersistedPreferences::FlushIfDirty() {
  if (!dirty_) return;
  // Lowered before the callback runs, so a write made from inside it raises the flag again instead
  // of being wiped.
  dirty_ = false;
  if (flush_) flush_();
}

int32_t PersistedPreferences::DoGetInt(std::string_view key, int32_t defaultValue) const {
  return store_->GetInt(key, defaultValue);
}
void PersistedPreferences::DoSetInt(std::string_view key, int32_t value) {
  store_->SetInt(key, value);
  dirty_ = true;
}
std::string PersistedPreferences::DoGetString(std::string_view key, std::string_view defaultValue) const {
  return store_->GetString(key, defaultValue);
}
void PersistedPreferences::DoSetString(std::string_view key, std::string_view value) {
  store_->SetString(key, value);
  dirty_ = true;
}
bool PersistedPreferences::DoHasKey(std::string_view key) const { return store_->HasKey(key); }
void PersistedPreferences::DoDeleteKey(std::string_view key) {
  store_->DeleteKey(key);
  // Raised even if the key was absent.
  dirty_ = true;
}
void PersistedPreferences::DoDeleteAll() {
  store_->DeleteAll();
  dirty_ = true;
}
void PersistedPreferences::DoSave() {
  store_->Save();
  // Forces the flush even with no write pending, so two saves in a row flush twice.
  dirty_ = true;
  FlushIfDirty();
}
std::vector<std::string> PersistedPreferences::DoKeys() const { return store_->Keys(); }

}  // namespace torvane::web
