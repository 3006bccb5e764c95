#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/prefs/preferences.h"

namespace torvane::engine {

/// Preferences kept in memory only: the store of tests and scenario runs, and the
/// value cache behind the SQLite store.
class MemoryPreferences final : public Preferences {
 public:
  /// What one key holds.
  using Value = std::variant<int32_t, std::string>;

  MemoryPreferences() = default;
  MemoryPreferences(const MemoryPreferences&) = default;
  MemoryPreferences& operator=(const MemoryPreferences&) = default;

  /// The value under the key, or null; valid until the next write.
  const Value* Find(std::string_view key) const;
  /// Replaces the value under the key, whatever type it had.
  void Put(std::string_view key, Value value);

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

  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace torvane::engine
