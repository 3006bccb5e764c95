#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key.h"

namespace torvane::engine {

/// What the keyboard and a game controller drive, as project data
/// (assets/settings/bindings.json, optionally rewritten by the player into a copy in the data
/// folder). Keys and controller buttons are both Keys; a controller's sticks and triggers feed
/// axes by name.
///
/// - axes: "Horizontal", "Vertical" and any others: keys that push them to -1 and +1, and the
///   stick that feeds them directly ("LeftX", "LeftY", "RightX", "RightY", or "Triggers": right
///   trigger minus left).
/// - buttons: named held inputs the game reads ("Handbrake", "Nitrous").
/// - menu: the interface's focus moves and choices ("up", "down", "left", "right", "submit",
///   "cancel").
/// - controls: keys that work an on-screen control as a finger would, named by registered class
///   and operation ("DashboardButton.Press"): the first target whose object is shown and can be
///   pressed takes the press. `press` runs its press operation when a key goes down; `hold` also
///   runs the release operation when the last of its keys goes up; `tap` runs both at once when a
///   key goes down. `when` names a condition the game provides; the control acts only while it holds.
/// - touchPads: the on-screen driving pads a finger works, each named by its object path, its
///   registered class and optionally the operations a press and a release run, with the binding it
///   is the touch form of (`drives`: an axis, an axis side, a button or a control; empty for none).
///   The front end hides them while keys or a pad are in use. What a finger on one does is still
///   the scene's (the Dashboard reads them).
struct InputBindings {
  struct Axis {
    std::vector<Key> negative, positive;
    std::string stick;  // empty: keys only
  };
  enum class Mode { Press, Hold, Tap };
  struct Target {
    std::string object;  // an object path, matched at its end
    std::string press;   // "Class.Operation"
    std::string pressArgument;
    std::string release;  // hold and tap controls; empty: nothing on release
    std::string releaseArgument;
  };
  struct Control {
    std::string name;
    std::vector<Key> keys;
    Mode mode = Mode::Press;
    std::string when;
    std::vector<Target> targets;
  };
  std::map<std::string, Axis, std::less<>> axes;
  std::map<std::string, std::vector<Key>, std::less<>> buttons;
  std::map<std::string, std::vector<Key>, std::less<>> menu;
  std::vector<Control> controls;
  struct TouchPad {
    std::string name;
    std::string object;  // an object path, matched at its end
    std::string type;    // the registered class on that object
    std::string press, release;  // "Class.Operation", or empty
    std::string drives;
  };
  std::vector<TouchPad> touchPads;

  /// The sticks a binding may name.
  static const std::vector<std::string_view>& StickNames();

  /// The keyboard and controller bindings the engine uses until a file is read: arrows/WASD and
  /// the d-pad on the axes, space and shift as handbrake and nitrous, no controls.
  static InputBindings Defaults();

  /// Reads a bindings file. Entries that name an unknown key, stick, class, operation or argument
  /// are reported as errors with the file and the entry's name and left out; a file that cannot
  /// be read or parsed is reported and gives the defaults. False when anything was reported.
  static bool Load(const std::filesystem::path& file, InputBindings& out);
  /// Applies a player's copy on top: each entry it names gets the copy's keyboard keys (its
  /// controller buttons stay). Unknown names and keys are reported and ignored; a missing copy
  /// changes nothing.
  /// A copy that cannot be read, or only in part, is kept aside (DamagedCopyOf) with a log line,
  /// so that the next save does not lose what the player wrote.
  static bool ApplyUserCopy(const std::filesystem::path& file, InputBindings& inOut);
  /// Where a damaged player's copy is kept: "bindings.damaged.json" beside "bindings.json".
  static std::filesystem::path DamagedCopyOf(const std::filesystem::path& file);
  /// Writes the keyboard keys of every entry as a player's copy; false with a log line on failure.
  bool SaveUserCopy(const std::filesystem::path& file) const;

  /// Replaces the keyboard keys of the named entry — an axis side ("Horizontal-", "Horizontal+"),
  /// a button, a menu action or a control — keeping its controller buttons. False for an unknown
  /// name or a controller button among `keys`.
  bool RebindKeys(std::string_view name, const std::vector<Key>& keys);
  /// The keyboard keys of the named entry, as RebindKeys names them; empty for an unknown name.
  std::vector<Key> KeysOf(std::string_view name) const;

  const Control* FindControl(std::string_view name) const;
  /// Whether `name` is an axis or anything RebindKeys names.
  bool Names(std::string_view name) const;
};

/// Whether the key is a game-controller button rather than a keyboard key.
bool IsPadKey(Key key);

}  // namespace torvane::engine
