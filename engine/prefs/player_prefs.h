#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::engine {

class Preferences;

/// The game's static entry to its preferences: every call goes to the bound store,
/// or to a built-in in-memory store while none is bound.
class PlayerPrefs {
 public:
  PlayerPrefs() = delete;

  /// Routes the calls to the store, which must outlive the binding; null unbinds.
  static void Bind(Preferences* store);
  /// The store passed to Bind, or null while the built-in one is in use.
  static Preferences* Bound();

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static void SetInt(std::string_view key, int32_t value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save();
  /// Every key of the current store, in byte order.
  static std::vector<std::string> Keys();
  /// True when the current store was found damaged and repaired in this run.
  static bool Repaired();
  /// What the current store's repair restored and lost, once; nothing when there was none.
  static std::optional<std::string> TakeRepairNotice();
};

}  // namespace torvane::engine
