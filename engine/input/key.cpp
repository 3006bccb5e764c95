/*
 * Converts Key values to text and text back to Key values. One table, indexed by the enumerator's
 * number, serves both directions: KeyName reads it directly, KeyLabel falls back to it for keys
 * without a label of their own, and KeyFromName searches it before it tries the short aliases and
 * single digits. The tables are constant and nothing else is shared, so calls may come in any
 * order.
 */
#include "engine/input/key.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace torvane::engine {
namespace {

// Entry i must name the enumerator with value i. The size comes from Key::Count, so a string
// forgotten in the middle still compiles: the later names move down by one and the last entry is
// left empty.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Backspace", "Tab",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "PadA", "PadB", "PadX", "PadY", "PadLeftShoulder", "PadRightShoulder", "PadBack", "PadStart",
    "PadDpadUp", "PadDpadDown", "PadDpadLeft", "PadDpadRight", "PadLeftTrigger", "PadRightTrigger",
};

// Names here must be lower case, since KeyFromName compares them with text it has already lowered.
struct Alias {
  std::string_view name;
  Key key;
};
constexpr Alias kAliases[] = {
    {"space", Key::Space},         {"return", Key::Return},          {"enter", Key::Return},
    {"escape", Key::Escape},       {"backspace", Key::Backspace},    {"tab", Key::Tab},
    {"left shift", Key::LeftShift}, {"right shift", Key::RightShift}, {"left ctrl", Key::LeftControl},
    {"right ctrl", Key::RightControl}, {"left alt", Key::LeftAlt},   {"right alt", Key::RightAlt},
    {"up", Key::UpArrow},          {"down", Key::DownArrow},         {"left", Key::LeftArrow},
    {"right", Key::RightArrow},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string_view KeyName(Key key) {
  const auto i = static_cast<std::size_t>(key);
  return i < kNames.size() ? kNames[i] : std::string_view("None");
}

std::string_view KeyLabel(Key key) {
  switch (key) {
    case Key::UpArrow: return "Up";
    case Key::DownArrow: return "Down";
    case Key::LeftArrow: return "Left";
    case Key::RightArrow: return "Right";
    case Key::LeftShift: return "Shift";
    case Key::RightShift: return "Right Shift";
    case Key::LeftControl: return "Ctrl";
    case Key::RightControl: return "Right Ctrl";
    case Key::LeftAlt: return "Alt";
    case Key::RightAlt: return "Right Alt";
    case Key::Return: return "Enter";
    case Key::Escape: return "Esc";
    case Key::PadA: return "Pad A";
    case Key::PadB: return "Pad B";
    case Key::PadX: return "Pad X";
    case Key::PadY: return "Pad Y";
    default: break;
  }
  const std::string_view name = KeyName(key);
  // "Alpha7" has six characters and becomes "7".
  if (name.size() == 6 && name.substr(0, 5) == "Alpha") return name.substr(5);
  return name;
}

std::optional<Key> KeyFromName(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower.empty()) return std::nullopt;
  // Starting at 1 leaves out "None", so that text gives nullopt rather than Key::None.
  for (std::size_t i = 1; i < kNames.size(); ++i)
    if (Lower(kNames[i]) == lower) return static_cast<Key>(i);
  for (const Alias& a : kAliases)
    if (a.name == lower) return a.key;
  // "7" becomes Alpha0 + 7, which needs Alpha0 to Alpha9 to stay consecutive in the enum.
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (lower[0] - '0'));
  return std::nullopt;
}

}  // namespace torvane::engine
