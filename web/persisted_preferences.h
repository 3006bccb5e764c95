#pragma once
#include <functional>
#include <memory>

#include "engine/prefs/preferences.h"

namespace torvane::web {

/// A store whose file lives in the browser's persistent storage: every write reaches the file at
/// once, but the page copies the files to IndexedDB only when asked. This asks after each Save
/// and after the writes of a frame (the caller's `flush`, which the page coalesces).
class PersistedPreferences final : public engine::Preferences {
 public:
  PersistedPreferences(std::shared_ptr<engine::Preferences> store, std::function<void()> flush);

  /// True once a write or Save has happened that the page has not been asked to copy yet.
  bool dirty() const { return dirty_; }
  /// Asks the page to copy the files now when anything changed since the last copy.
  void FlushIfDirty();

 private:
  int32_t DoGetInt(std::string_view key, int32_t defaultValue) const override;
  void DoSetInt(std::string_view key, int32_t value) override;
  std::string DoGetString(std::string_view key, std::string_view defaultValue) const override;
  void DoSetString(std::string_view key, std::string_view value) override;
  bool DoHasKey(std::string_view key) const override;
  void DoDeleteKey(std::string_view key) override;
  void DoDeleteAll() override;
  void DoSave() override;
  std::vector<std::string> DoKeys() const override;

  std::shared_ptr<engine::Preferences> store_;
  std::function<void()> flush_;
  bool dirty_ = false;
};

}  // namespace torvane::web
