#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::engine {

/// The persistent map from string keys to 32-bit integers and strings that holds
/// the player's progress. A key holds one value of one type: setting an int
/// replaces a string under the same key and vice versa, and reading a key as the
/// other type gives the default. Used from the main thread.
class Preferences {
 public:
  virtual ~Preferences();

  /// The int stored under the key, or the default when the key is missing or holds a string.
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const { return DoGetInt(key, defaultValue); }
  void SetInt(std::string_view key, int32_t value) { DoSetInt(key, value); }
  /// The string stored under the key, or the default when the key is missing or holds an int.
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const {
    return DoGetString(key, defaultValue);
  }
  void SetString(std::string_view key, std::string_view value) { DoSetString(key, value); }
  /// True when the key holds a value of either type.
  bool HasKey(std::string_view key) const { return DoHasKey(key); }
  void DeleteKey(std::string_view key) { DoDeleteKey(key); }
  void DeleteAll() { DoDeleteAll(); }
  /// Makes everything written so far durable against power loss.
  void Save() { DoSave(); }
  /// Every key, in byte order.
  std::vector<std::string> Keys() const { return DoKeys(); }
  /// True when the store was found damaged and repaired since it opened: what it holds is the
  /// player's progress as far as it could be read, not a store that arrived from elsewhere.
  bool Repaired() const { return DoRepaired(); }
  /// What the repair restored and what it could not, for the player: given once, then nothing.
  std::optional<std::string> TakeRepairNotice() { return DoTakeRepairNotice(); }

 protected:
  Preferences() = default;
  Preferences(const Preferences&) = default;
  Preferences& operator=(const Preferences&) = default;

 private:
  // The public calls are non-virtual so their default arguments live in one place.
  virtual int32_t DoGetInt(std::string_view key, int32_t defaultValue) const = 0;
  virtual void DoSetInt(std::string_view key, int32_t value) = 0;
  virtual std::string DoGetString(std::string_view key, std::string_view defaultValue) const = 0;
  virtual void DoSetString(std::string_view key, std::string_view value) = 0;
  virtual bool DoHasKey(std::string_view key) const = 0;
  virtual void DoDeleteKey(std::string_view key) = 0;
  virtual void DoDeleteAll() = 0;
  virtual void DoSave() = 0;
  virtual std::vector<std::string> DoKeys() const = 0;
  virtual bool DoRepaired() const { return false; }
  virtual std::optional<std::string> DoTakeRepairNotice() { return std::nullopt; }
};

}  // namespace torvane::engine
