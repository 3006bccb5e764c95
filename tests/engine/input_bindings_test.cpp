/*
 * Loads bindings files through InputBindings and checks what is kept, what is left out and what
 * the log says about it. The first test resolves the shipped file's targets against the gameplay
 * scenes; the others write small JSON files into a temporary folder and delete it at the end. Log
 * and Input keep their state between calls, so the log is cleared before each load whose messages
 * are checked, and the rebinding test puts the default bindings back when it is done.
 */
#include "engine/input/input_bindings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/registry/type_info.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"

namespace torvane::engine {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(TORVANE_SOURCE_ASSETS) / "settings" / "bindings.json";

// The process id keeps two test runs at the same time apart. Removing the folder first clears what
// an earlier run with the same id may have left, for example when a failed ASSERT returned before
// the caller's own remove_all.
fs::path TempFolder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("torvane-bindings-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The stream is a temporary, so the file is closed and flushed by the end of the statement and can
// be loaded on the next line. An existing file is overwritten; a missing folder is not created.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// The size test has to come first: with a tail longer than s the unsigned subtraction would wrap
// and compare would throw.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/// The component of class `op`'s class on the first object whose path ends with `path`.
const Component* Control(const std::string& path, const std::string& op) {
  // Only the part before the dot counts: "Button.Press" looks up Button, and "DashboardButton."
  // looks up DashboardButton.
  const TypeInfo* type = TypeRegistry::Get().Find(op.substr(0, op.find('.')));
  if (!type) return nullptr;
  const Component* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    // True goes on to the next object. A path that matches on an object without the component does
    // not end the search either, as found is still null then.
    if (!EndsWith(o.Path(), path)) return true;
    found = o.GetComponent(*type);
    return found == nullptr;
  });
  return found;
}

TEST(InputBindingsTest, EveryShippedControlWorksARealControlOfEveryGameplayScene) {
  Log::Clear();
  InputBindings b;
  ASSERT_TRUE(InputBindings::Load(kShipped, b)) << "the shipped file loads without a problem";
  ASSERT_FALSE(b.controls.empty());
  for (const char* name : {"up", "down", "left", "right", "submit", "cancel"}) EXPECT_FALSE(b.menu[name].empty()) << name;
  for (const char* scene : {"SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"}) {
    SCOPED_TRACE(scene);
    // A new world for each scene, so an object left from the scene before cannot satisfy Control,
    // which searches World::Current().
    World world;
    PhysicsWorld::Install(world);
    SceneFiles files(TORVANE_SOURCE_ASSETS);
    ASSERT_TRUE(files.LoadInto(scene));
    for (const auto& control : b.controls)
      for (const auto& target : control.targets) {
        SCOPED_TRACE(control.name + " -> " + target.object);
        EXPECT_NE(Control(target.object, target.press), nullptr) << "no " << target.press << " there";
        // A release operation is optional; it is looked up only where the file names one.
        if (!target.release.empty()) {
          EXPECT_NE(Control(target.object, target.release), nullptr);
        }
      }
    for (const auto& pad : b.touchPads) {
      SCOPED_TRACE("touch pad " + pad.name);
      EXPECT_NE(Control(pad.object, pad.type + "."), nullptr) << "no " << pad.type << " at " << pad.object;
    }
  }
  // Every driving pad of the HUD is named, with what it drives.
  std::set<std::string> drives;
  // Several pads may drive the same thing; the set only asks whether each one is driven at all.
  for (const auto& pad : b.touchPads) drives.insert(pad.drives);
  for (const char* d : {"Vertical+", "Vertical-", "Horizontal-", "Horizontal+", "Nitrous", "Handbrake", "Horizontal"})
    EXPECT_TRUE(drives.count(d)) << d;
}

// False from Load does not mean that nothing was loaded: the pad with the mistake is dropped with
// a message, and its neighbour Gas must come through whole.
TEST(InputBindingsTest, TouchPadsNameARegisteredClassItsOperationsAndABindingOrAreLeftOut) {
  struct Case {
    const char* pad;      // the entry of a pad named Broken
    const char* problem;  // what the log says about it
  };
  const Case cases[] = {
      {R"({"name": "Broken", "object": "/X", "class": "DashbordButton"})", "no component class named DashbordButton"},
      {R"({"name": "Broken", "object": "/X", "class": "DashboardButton", "press": "Button.Press"})",
       "Button.Press is not an operation of DashboardButton"},
      {R"({"name": "Broken", "object": "/X", "class": "DashboardButton", "release": "DashboardButton.Let"})",
       "DashboardButton has no operation named Let"},
      {R"({"name": "Broken", "object": "/X", "class": "DashboardButton", "drives": "Vertical*"})",
       "it drives Vertical*, which is no axis, button or control"},
      {R"({"name": "Broken", "class": "DashboardButton"})", "needs an object path"},
  };
  const fs::path dir = TempFolder("pads");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    const fs::path file = dir / "bindings.json";
    // Vertical is declared here so that Gas, which drives Vertical+, names an axis of this file.
    Write(file, std::string(R"({"axes": {"Vertical": {"positive": ["W"]}}, "touchPads": [)") + c.pad +
                    R"(, {"name": "Gas", "object": "/C/Gas", "class": "DashboardButton", "press": "DashboardButton.Press",
                          "release": "DashboardButton.Release", "drives": "Vertical+"}]})");
    Log::Clear();
    InputBindings b;
    EXPECT_FALSE(InputBindings::Load(file, b));
    EXPECT_TRUE(Log::Contains(file.string() + ": touch pad Broken: ")) << "the file and the pad's name";
    EXPECT_TRUE(Log::Contains(c.problem));
    ASSERT_EQ(b.touchPads.size(), 1u) << "the good pad stays";
    EXPECT_EQ(b.touchPads[0].name, "Gas");
    EXPECT_EQ(b.touchPads[0].drives, "Vertical+");
  }
  fs::remove_all(dir);
}

TEST(InputBindingsTest, BadEntriesAreReportedWithTheFileAndTheirNameAndLeftOut) {
  struct Case {
    const char* entry;     // a control, with "NAME" where its name goes
    const char* problem;   // what the log says about it
  };
  // Each entry has a single mistake, so the expected text belongs to that mistake. The fifth one
  // is a hold control whose target has a press but no release.
  const Case cases[] = {
      {R"({"name": "NAME", "keys": ["Hyperspace"], "targets": [{"object": "/X", "press": "Button.Press"}]})", "no key named"},
      {R"({"name": "NAME", "keys": ["P"], "targets": [{"object": "/X", "press": "Buton.Press"}]})", "no component class named Buton"},
      {R"({"name": "NAME", "keys": ["P"], "targets": [{"object": "/X", "press": "Button.Smash"}]})", "Button has no operation named Smash"},
      {R"({"name": "NAME", "keys": ["P"], "targets": [{"object": "/X", "press": "Toggle.SetIsOn", "pressArgument": "yes"}]})",
       "takes true or false"},
      {R"({"name": "NAME", "keys": ["P"], "mode": "hold", "targets": [{"object": "/X", "press": "Button.Press"}]})",
       "needs a release operation"},
      {R"({"name": "NAME", "keys": ["P"], "mode": "sometimes", "targets": [{"object": "/X", "press": "Button.Press"}]})",
       "mode must be press, hold or tap"},
  };
  const fs::path dir = TempFolder("bad");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::string entry = c.entry;
    // Swaps in the name that the log must show. Every entry has to contain NAME, since replace
    // throws when find comes back with npos.
    entry.replace(entry.find("NAME"), 4, "Broken");
    const fs::path file = dir / "bindings.json";
    // Each file also carries an axis with an unknown stick, which shows that one bad entry does
    // not stop the others from being read and reported.
    Write(file, R"({"axes": {"Vertical": {"positive": ["W"], "stick": "Sideways"}},
                   "controls": [)" + entry + R"(, {"name": "Fine", "keys": ["F"], "targets": [{"object": "/X", "press": "Button.Press"}]}]})");
    Log::Clear();
    InputBindings b;
    EXPECT_FALSE(InputBindings::Load(file, b));
    EXPECT_TRUE(Log::Contains(file.string() + ": control Broken: ")) << "the file and the entry's name";
    EXPECT_TRUE(Log::Contains(c.problem));
    EXPECT_TRUE(Log::Contains("axis Vertical: there is no stick named Sideways"));
    EXPECT_EQ(b.FindControl("Broken"), nullptr);
    EXPECT_NE(b.FindControl("Fine"), nullptr) << "the good entries stay";
    // The whole axis goes, not just its stick, although its key W is valid.
    EXPECT_EQ(b.axes.count("Vertical"), 0u);
  }

  // Text that is no JSON at all has no good entries to keep, so here the result falls back to the
  // defaults.
  Write(dir / "broken.json", "{ not json");
  Log::Clear();
  InputBindings b;
  EXPECT_FALSE(InputBindings::Load(dir / "broken.json", b));
  EXPECT_TRUE(Log::Contains("the default keys are used"));
  EXPECT_EQ(b.axes.at("Vertical").positive, InputBindings::Defaults().axes.at("Vertical").positive);
  fs::remove_all(dir);
}

TEST(InputBindingsTest, RebindingWritesAPlayersCopyThatKeepsTheControllerAndTheNextRunApplies) {
  const fs::path dir = TempFolder("rebind");
  // TempFolder makes only dir itself. Saving the first rebinding has to create the data folder,
  // and the later Write to this path relies on it.
  const fs::path copy = dir / "data" / "bindings.json";
  InputBindings shipped;
  ASSERT_TRUE(InputBindings::Load(kShipped, shipped));
  Input::SetBindings(shipped);
  // Has to be set before RebindKeys, which saves the player's copy to this path.
  Input::SetUserBindingsFile(copy);
  Input::Reset();

  ASSERT_TRUE(Input::RebindKeys("Vertical+", {Key::I, Key::K}));
  Input::SetKey(Key::W, true);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0) << "W no longer accelerates";
  // Each key is let go before the next is pressed, so every reading of the axis comes from one key
  // alone.
  Input::SetKey(Key::W, false);
  Input::SetKey(Key::K, true);
  EXPECT_EQ(Input::GetAxis("Vertical"), 1);
  Input::SetKey(Key::K, false);
  Input::SetKey(Key::PadA, true);
  EXPECT_EQ(Input::GetAxis("Vertical"), 1) << "the controller's button stays";
  Input::SetKey(Key::PadA, false);
  EXPECT_FALSE(Input::RebindKeys("Warp", {Key::J})) << "no binding of that name";
  EXPECT_FALSE(Input::RebindKeys("Pause", {Key::PadY})) << "controller buttons are not the player's keys to move";
  ASSERT_TRUE(Input::RebindKeys("Pause", {Key::Tab}));

  // Stands for the next run: the shipped file is loaded first and the player's copy is laid over
  // it.
  InputBindings next;
  ASSERT_TRUE(InputBindings::Load(kShipped, next));
  Log::Clear();
  EXPECT_TRUE(InputBindings::ApplyUserCopy(copy, next));
  EXPECT_EQ(next.KeysOf("Vertical+"), (std::vector<Key>{Key::I, Key::K}));
  // Tab takes the place of the keyboard keys, while PadStart stays in the list behind it.
  EXPECT_EQ(next.FindControl("Pause")->keys, (std::vector<Key>{Key::Tab, Key::PadStart}));
  EXPECT_EQ(next.KeysOf("Horizontal-"), shipped.KeysOf("Horizontal-")) << "what was not rebound is as shipped";

  // A damaged copy is reported and changes nothing.
  Write(copy, R"({"keys": {"Vertical+": ["Nowhere"], "Gone": ["G"]}})");
  // Loaded afresh, so the keys compared below cannot come from the copy applied before.
  InputBindings damaged;
  ASSERT_TRUE(InputBindings::Load(kShipped, damaged));
  Log::Clear();
  EXPECT_FALSE(InputBindings::ApplyUserCopy(copy, damaged));
  EXPECT_TRUE(Log::Contains(copy.string() + ": Vertical+: there is no key named"));
  EXPECT_TRUE(Log::Contains(copy.string() + ": Gone: there is no binding of that name"));
  EXPECT_EQ(damaged.KeysOf("Vertical+"), shipped.KeysOf("Vertical+"));

  // Input outlives this test, so it must let go of the path before the folder is deleted.
  Input::SetUserBindingsFile({});
  Input::SetBindings(InputBindings::Defaults());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace torvane::engine
