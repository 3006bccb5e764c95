/*
 * Turns JSON key bindings into an InputBindings and writes the keyboard part back out. Load builds
 * a fresh set section by section, sharing one Report that logs each problem and remembers that
 * there was one, so a bad entry is dropped while the rest still loads. ApplyUserCopy lays a
 * player's flat name-to-keys object over an existing set through RebindKeys, and SaveUserCopy
 * writes that same shape. KeyList is the one place that resolves an entry's name to its keys, so
 * rebinding, reading keys and checking names agree.
 */
#include "engine/input/input_bindings.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/asset_file.h"
#include "engine/log/log.h"
#include "engine/registry/type_info.h"
#include "engine/scenefile/binding_check.h"

namespace torvane::engine {
namespace {

using nlohmann::json;

// In the order of InputBindings::Mode, because ParseControls casts the index found here to the
// enum: "hold" at index 1 becomes Mode::Hold. Change both together.
constexpr std::string_view kModes[] = {"press", "hold", "tap"};

/// Collects what is wrong with one file, so that each problem names the file and the entry.
struct Report {
  std::string file;
  // Goes false at the first problem and is never set back; Load and ApplyUserCopy return it as
  // their result.
  bool clean = true;
  void operator()(std::string_view entry, std::string_view problem) {
    clean = false;
    Log::Errorf("{}: {}: {}; the entry is ignored", file, entry, problem);
  }
};

// All or nothing: `out` is written only once every name has been recognised, so one bad key
// rejects the whole list. An empty list is valid and means no keys.
bool ParseKeys(const json& j, std::string_view entry, Report& report, std::vector<Key>& out) {
  if (!j.is_array()) {
    report(entry, "expected a list of key names");
    return false;
  }
  std::vector<Key> keys;
  for (const auto& k : j) {
    // An element that is not a string takes the same path as an unknown name; dump() can print
    // either in the message.
    std::optional<Key> key = k.is_string() ? KeyFromName(k.get<std::string>()) : std::nullopt;
    if (!key) {
      report(entry, fmt::format("there is no key named {}", k.dump()));
      return false;
    }
    keys.push_back(*key);
  }
  out = std::move(keys);
  return true;
}

// A missing field, a field of another type and a `j` that is not an object all read as an empty
// string, so callers test for empty alone.
std::string Text(const json& j, std::string_view field) {
  const auto it = j.find(field);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// What is wrong with an operation and its argument as a binding writes them, or nothing.
std::optional<std::string> CallProblem(const std::string& op, const std::string& argument) {
  // The name is checked before the argument, so a bad name is the problem reported. An operation
  // that passes but has no registered info gets no argument check.
  if (auto p = OperationNameProblem(op, true)) return p;
  const auto dot = op.find('.');
  const TypeInfo* type = TypeRegistry::Get().Find(std::string_view(op).substr(0, dot));
  const OpInfo* info = type ? type->FindOp(std::string_view(op).substr(dot + 1)) : nullptr;
  if (!info) return std::nullopt;  // GameObject.SetActive
  const char* first = argument.data();
  const char* last = first + argument.size();
  switch (info->arg) {
    case ArgKind::None:
      if (!argument.empty()) return fmt::format("{} takes no argument, but the entry gives \"{}\"", op, argument);
      break;
    case ArgKind::Bool:
      if (argument != "true" && argument != "false") return fmt::format("{} takes true or false, not \"{}\"", op, argument);
      break;
    case ArgKind::Int: {
      long long v = 0;
      // The whole argument must be consumed: "12x" parses as 12 but stops at the x, so end != last
      // rejects it. from_chars also takes no leading space or plus sign, and sets ec when the
      // value overflows.
      auto [end, ec] = std::from_chars(first, last, v);
      if (argument.empty() || ec != std::errc{} || end != last) return fmt::format("{} takes an integer, not \"{}\"", op, argument);
      break;
    }
    case ArgKind::Float: {
      double v = 0;
      auto [end, ec] = std::from_chars(first, last, v);
      if (argument.empty() || ec != std::errc{} || end != last) return fmt::format("{} takes a number, not \"{}\"", op, argument);
      break;
    }
    case ArgKind::String: break;
  }
  return std::nullopt;
}

void ParseAxes(const json& j, Report& report, InputBindings& out) {
  if (!j.is_object()) return report("axes", "expected an object of axis names");
  for (const auto& [name, a] : j.items()) {
    const std::string entry = "axis " + name;
    if (!a.is_object()) {
      report(entry, "expected negative, positive and stick");
      continue;
    }
    InputBindings::Axis axis;
    // A missing side is allowed and stays empty, but a side with a bad key drops the whole axis,
    // not just that side.
    if (a.contains("negative") && !ParseKeys(a["negative"], entry, report, axis.negative)) continue;
    if (a.contains("positive") && !ParseKeys(a["positive"], entry, report, axis.positive)) continue;
    axis.stick = Text(a, "stick");
    const auto& sticks = InputBindings::StickNames();
    if (!axis.stick.empty() && std::find(sticks.begin(), sticks.end(), axis.stick) == sticks.end()) {
      report(entry, fmt::format("there is no stick named {}", axis.stick));
      continue;
    }
    out.axes[name] = std::move(axis);
  }
}

// Serves both buttons and menu actions; `section` only labels the log lines. A bad key list costs
// its own name and no other.
void ParseNamedKeys(const json& j, std::string_view section, Report& report,
                    std::map<std::string, std::vector<Key>, std::less<>>& out) {
  if (!j.is_object()) return report(section, "expected an object of names and key lists");
  for (const auto& [name, keys] : j.items()) {
    std::vector<Key> parsed;
    if (ParseKeys(keys, fmt::format("{} {}", section, name), report, parsed)) out[name] = std::move(parsed);
  }
}

void ParseControls(const json& j, Report& report, InputBindings& out) {
  if (!j.is_array()) return report("controls", "expected a list of controls");
  for (const auto& c : j) {
    const std::string name = c.is_object() ? Text(c, "name") : std::string();
    const std::string entry = "control " + (name.empty() ? std::string("(unnamed)") : name);
    if (name.empty()) {
      report(entry, "a control needs a name");
      continue;
    }
    InputBindings::Control control;
    control.name = name;
    // A control without "keys" is accepted with an empty list, so it still exists by name and
    // RebindKeys can give it keys later.
    if (!ParseKeys(c.value("keys", json::array()), entry, report, control.keys)) continue;
    // Only an absent mode means press. A mode that is present but not a string reads as empty and
    // is rejected below.
    const std::string mode = c.contains("mode") ? Text(c, "mode") : "press";
    const auto m = std::find(std::begin(kModes), std::end(kModes), mode);
    if (m == std::end(kModes)) {
      report(entry, fmt::format("the mode must be press, hold or tap, not \"{}\"", mode));
      continue;
    }
    control.mode = static_cast<InputBindings::Mode>(m - std::begin(kModes));
    control.when = Text(c, "when");
    // When the targets are missing or empty, the loop below runs over an empty array, so the
    // control is reported once and then dropped.
    bool ok = c.contains("targets") && c["targets"].is_array() && !c["targets"].empty();
    if (!ok) report(entry, "a control needs a list of targets");
    for (const auto& t : ok ? c["targets"] : json::array()) {
      InputBindings::Target target{Text(t, "object"), Text(t, "press"), Text(t, "pressArgument"), Text(t, "release"),
                                   Text(t, "releaseArgument")};
      // The first problem in this chain wins. A release operation is checked whenever one is
      // given, even for press mode, and is required for hold and tap.
      std::optional<std::string> problem;
      if (target.object.empty()) problem = "a target needs an object path";
      else if (target.press.empty()) problem = fmt::format("the target {} needs a press operation", target.object);
      else if (auto p = CallProblem(target.press, target.pressArgument)) problem = *p;
      else if (!target.release.empty()) problem = CallProblem(target.release, target.releaseArgument);
      else if (control.mode != InputBindings::Mode::Press) problem = fmt::format("the target {} needs a release operation", target.object);
      if (problem) {
        report(entry, *problem);
        // One bad target drops the whole control, including targets already accepted, since the
        // control is added only while `ok` holds.
        ok = false;
        break;
      }
      control.targets.push_back(std::move(target));
    }
    if (ok) out.controls.push_back(std::move(control));
  }
}

void ParseTouchPads(const json& j, Report& report, InputBindings& out) {
  if (!j.is_array()) return report("touchPads", "expected a list of touch pads");
  for (const auto& p : j) {
    InputBindings::TouchPad pad;
    // An element that is not an object leaves the pad blank, and the name check below then reports
    // it.
    if (p.is_object()) pad = {Text(p, "name"), Text(p, "object"), Text(p, "class"), Text(p, "press"), Text(p, "release"), Text(p, "drives")};
    const std::string entry = "touch pad " + (pad.name.empty() ? std::string("(unnamed)") : pad.name);
    std::optional<std::string> problem;
    const TypeInfo* type = TypeRegistry::Get().Find(pad.type);
    if (pad.name.empty()) problem = "a touch pad needs a name";
    else if (pad.object.empty()) problem = "a touch pad needs an object path";
    else if (!type) problem = fmt::format("there is no component class named {}", pad.type.empty() ? "\"\"" : pad.type);
    // Both operations are optional. One that is given must belong to the pad's own class and pass
    // with an empty argument, so an operation taking a bool, integer or number is refused here.
    for (const std::string* op : {&pad.press, &pad.release}) {
      if (problem || op->empty()) continue;
      if (op->substr(0, op->find('.')) != pad.type) problem = fmt::format("{} is not an operation of {}", *op, pad.type);
      else problem = CallProblem(*op, "");
    }
    // Looks only at what has been parsed into `out` so far: a pad that drives an entry dropped for
    // its own problem is dropped as well. "Horizontal" and "Horizontal+" both count as names.
    if (!problem && !pad.drives.empty() && !out.Names(pad.drives))
      problem = fmt::format("it drives {}, which is no axis, button or control of the bindings", pad.drives);
    if (problem) {
      report(entry, *problem);
      continue;
    }
    out.touchPads.push_back(std::move(pad));
  }
}

bool ReadJson(const std::filesystem::path& file, json& out) {
  // Read as every asset is: a FIFO or /dev/zero in its place must not hang or fill the memory.
  std::string error;
  const auto text = ReadAssetFile(file, asset_kinds::Bindings, error);
  if (!text) {
    std::error_code ec;
    // A file that does not exist is not logged here, only one that exists and cannot be read; the
    // caller decides what absence means.
    if (std::filesystem::exists(file, ec)) Log::Errorf("{}: {}", file.string(), error);
    return false;
  }
  // With exceptions turned off, malformed text gives a discarded value instead of throwing.
  out = json::parse(*text, nullptr, false);
  return !out.is_discarded();
}

/// Splits a RebindKeys name into the entry's key list.
std::vector<Key>* KeyList(InputBindings& b, std::string_view name) {
  // A trailing sign selects an axis side: "Horizontal-" finds the axis "Horizontal" and returns
  // its negative list. Such a name is never looked up among buttons, menu actions or controls. The
  // size test keeps a lone "-" or "+" from becoming an empty axis name.
  if (name.size() > 1 && (name.back() == '-' || name.back() == '+')) {
    const auto it = b.axes.find(name.substr(0, name.size() - 1));
    if (it == b.axes.end()) return nullptr;
    return name.back() == '-' ? &it->second.negative : &it->second.positive;
  }
  // Buttons come before menu actions, and those before controls, so a name used in several places
  // reaches only the first. The pointer refers into `b` and must not outlive the entry.
  if (auto it = b.buttons.find(name); it != b.buttons.end()) return &it->second;
  if (auto it = b.menu.find(name); it != b.menu.end()) return &it->second;
  for (auto& c : b.controls)
    if (c.name == name) return &c.keys;
  return nullptr;
}

// Controller buttons are left out because a player's copy holds keyboard keys only, and RebindKeys
// would refuse an entry containing one.
std::vector<std::string> KeyboardNames(const std::vector<Key>& keys) {
  std::vector<std::string> out;
  for (Key k : keys)
    if (!IsPadKey(k)) out.emplace_back(KeyName(k));
  return out;
}

}  // namespace

// Relies on the enum's order: the controller buttons must run from PadA up to Count, with no
// keyboard key among them.
bool IsPadKey(Key key) { return key >= Key::PadA && key < Key::Count; }

const std::vector<std::string_view>& InputBindings::StickNames() {
  static const std::vector<std::string_view> names = {"LeftX", "LeftY", "RightX", "RightY", "Triggers"};
  return names;
}

// Menu actions, controls and touch pads stay empty.
InputBindings InputBindings::Defaults() {
  InputBindings b;
  b.axes["Horizontal"] = {{Key::LeftArrow, Key::A, Key::PadDpadLeft}, {Key::RightArrow, Key::D, Key::PadDpadRight}, "LeftX"};
  b.axes["Vertical"] = {{Key::DownArrow, Key::S, Key::PadB, Key::PadDpadDown}, {Key::UpArrow, Key::W, Key::PadA, Key::PadDpadUp},
                        "Triggers"};
  b.buttons["Handbrake"] = {Key::Space, Key::PadX};
  b.buttons["Nitrous"] = {Key::LeftShift, Key::PadRightShoulder};
  return b;
}

bool InputBindings::Load(const std::filesystem::path& file, InputBindings& out) {
  json j;
  if (!ReadJson(file, j) || !j.is_object()) {
    Log::Errorf("{}: cannot read the input bindings (a JSON object is expected); the default keys are used", file.string());
    out = Defaults();
    return false;
  }
  Report report{file.string()};
  // Starts empty rather than from Defaults(): a readable file without a "buttons" section leaves
  // no buttons at all.
  InputBindings b;
  if (j.contains("axes")) ParseAxes(j["axes"], report, b);
  if (j.contains("buttons")) ParseNamedKeys(j["buttons"], "button", report, b.buttons);
  if (j.contains("menu")) ParseNamedKeys(j["menu"], "menu action", report, b.menu);
  if (j.contains("controls")) ParseControls(j["controls"], report, b);
  // After the rest: a pad names the binding it drives.
  if (j.contains("touchPads")) ParseTouchPads(j["touchPads"], report, b);
  // The entries that parsed are handed over even when others were reported, so a false result
  // still comes with usable bindings.
  out = std::move(b);
  return report.clean;
}

std::filesystem::path InputBindings::DamagedCopyOf(const std::filesystem::path& file) {
  return file.parent_path() / (file.stem().string() + ".damaged" + file.extension().string());
}

namespace {
/// The next save rewrites the player's copy from what could be read: what could not is kept aside.
void KeepDamaged(const std::filesystem::path& file) {
  const std::filesystem::path aside = InputBindings::DamagedCopyOf(file);
  std::error_code ec;
  // Copies rather than moves, so the player's file stays in place until the next save. An earlier
  // damaged copy is overwritten; only the latest is kept.
  std::filesystem::copy_file(file, aside, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) Log::Errorf("{}: cannot keep a copy of the damaged key bindings: {}", aside.string(), ec.message());
  else Log::Warningf("{}: the player's key bindings as they were are kept in {}", file.string(), aside.string());
}
}  // namespace

bool InputBindings::ApplyUserCopy(const std::filesystem::path& file, InputBindings& b) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  json j;
  if (!ReadJson(file, j) || !j.is_object() || !j.contains("keys") || !j["keys"].is_object()) {
    Log::Errorf("{}: cannot read the player's key bindings ({{\"keys\": {{name: [keys]}}}} is expected); the shipped keys are used",
                file.string());
    KeepDamaged(file);
    return false;
  }
  Report report{file.string()};
  // Works on a copy, moved into `b` at the end; the early return above leaves `b` untouched.
  InputBindings changed = b;
  for (const auto& [name, keys] : j["keys"].items()) {
    std::vector<Key> parsed;
    if (!ParseKeys(keys, name, report, parsed)) continue;
    // An empty list is a valid choice: it takes away the entry's keyboard keys and leaves its
    // controller buttons.
    if (!changed.RebindKeys(name, parsed)) report(name, "there is no binding of that name, or a controller button is among its keys");
  }
  b = std::move(changed);
  if (!report.clean) KeepDamaged(file);
  return report.clean;
}

bool InputBindings::SaveUserCopy(const std::filesystem::path& file) const {
  json keys = json::object();
  for (const auto& [name, a] : axes) {
    // Each axis is written as two entries, named with the signs that KeyList splits off again on
    // reading.
    keys[name + "-"] = KeyboardNames(a.negative);
    keys[name + "+"] = KeyboardNames(a.positive);
  }
  for (const auto& [name, k] : buttons) keys[name] = KeyboardNames(k);
  for (const auto& [name, k] : menu) keys[name] = KeyboardNames(k);
  for (const auto& c : controls) keys[c.name] = KeyboardNames(c.keys);
  std::error_code ec;
  // A failure here is not checked, as opening the file below then fails and is logged.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    // The block ends the stream's life, which flushes and closes the file before it is renamed.
    std::ofstream out(temp, std::ios::trunc);
    out << json{{"keys", keys}}.dump(2) << '\n';
    if (!out) {
      Log::Errorf("{}: cannot write the player's key bindings", file.string());
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  // Written aside and moved over, so that a full disk never leaves half a file.
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    // Logged before the removal, which overwrites `ec`.
    Log::Errorf("{}: cannot write the player's key bindings: {}", file.string(), ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool InputBindings::RebindKeys(std::string_view name, const std::vector<Key>& keys) {
  // Checked before anything changes, so a single controller button or Key::None refuses the whole
  // list.
  if (std::any_of(keys.begin(), keys.end(), [](Key k) { return IsPadKey(k) || k == Key::None; })) return false;
  std::vector<Key>* list = KeyList(*this, name);
  if (!list) return false;
  // The old controller buttons must be read before the list is replaced. Rebinding the default
  // Handbrake {Space, PadX} to {LeftShift} gives {LeftShift, PadX}.
  std::vector<Key> merged = keys;
  for (Key k : *list)
    if (IsPadKey(k)) merged.push_back(k);
  *list = std::move(merged);
  return true;
}

std::vector<Key> InputBindings::KeysOf(std::string_view name) const {
  // The const_cast only lets this share KeyList; nothing is written through the pointer.
  std::vector<Key>* list = KeyList(const_cast<InputBindings&>(*this), name);
  std::vector<Key> out;
  if (list)
    for (Key k : *list)
      if (!IsPadKey(k)) out.push_back(k);
  return out;
}

bool InputBindings::Names(std::string_view name) const {
  // KeyList resolves axis sides but not a bare axis name, hence the separate look into `axes`.
  return axes.count(name) > 0 || KeyList(const_cast<InputBindings&>(*this), name) != nullptr;
}

// Returns the first control of that name, or null. The pointer refers into `controls` and is
// invalid once that list changes or is replaced.
const InputBindings::Control* InputBindings::FindControl(std::string_view name) const {
  for (const auto& c : controls)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace torvane::engine
