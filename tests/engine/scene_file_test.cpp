/*
 * Writes small scene and prefab JSON files into a temporary asset folder, runs them through
 * SceneFiles, and checks either the objects that appear in a World or the message that explains a
 * refusal. Three components made for these tests supply the fields the files set, and record what
 * Awake and OnEnable saw. The fixture holds the world, the folder and the SceneFiles, and finds
 * loaded objects by the same absolute paths the files use for references. Validate and LoadInto
 * are often run on the same file, since both have to report the same problem while only the load
 * logs it. The last test leaves the fixture aside and validates the shipped assets.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation_timelines.h"
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"

namespace torvane::engine {
namespace {

namespace fs = std::filesystem;

// SfWidget and SfPanel hold references to each other, so one of them has to be declared before
// either is defined.
class SfPanel;

// The order matters: the name list in SfWidget::Register is matched to these values by position,
// and a file may give the number instead of the name, so "mode": 1 loads as Run.
enum class Mode { Idle, Run, Drive };

/// Carries one field of every kind, and remembers what its Awake saw.
class SfWidget : public Component {
 public:
  // An int bounds what a file may give: 3000000000 is above 2147483647, so it is refused as out of
  // range and not wrapped.
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  Vec2 size{0, 0};
  Vec3 offset{0, 0, 0};
  Vec4 rect{0, 0, 0, 0};
  // The identity rotation, with w first. A file gives three Euler angles here, not the four parts
  // of the quaternion.
  Quat turn{1, 0, 0, 0};
  Color tint;
  Mode mode = Mode::Idle;
  std::vector<int> numbers;
  std::vector<Ref<GameObject>> targets;
  Ref<GameObject> target;
  Ref<SfPanel> panel;
  // Starts at 0, so an amount written before the limit would be clamped to 0 or less.
  float limit = 0;
  float amount() const { return amount_; }
  // Makes the order of writes visible: SetAmount(7) stores min(7, 0) = 0 while limit still has its
  // default, but min(7, 10) = 7 once limit is 10.
  void SetAmount(float a) { amount_ = std::min(a, limit); }  // needs limit written first

  // Copies taken inside Awake. The live fields show only the final state and could not tell
  // whether a value arrived before or after Awake ran.
  std::string awakeLabel, awakeTarget;
  void Awake() override {
    awakeLabel = label;
    awakeTarget = target ? target->name() : "<none>";
  }

  // The strings are the keys a file uses under "fields". Their order is the order in which values
  // are written, so limit has to stay ahead of amount. Numbers, references and lists share Field,
  // while the enum needs its names spelt out and amount goes through its getter and setter.
  static void Register(TypeBuilder<SfWidget>& t) {
    t.Field("count", &SfWidget::count)
        .Field("speed", &SfWidget::speed)
        .Field("flag", &SfWidget::flag)
        .Field("label", &SfWidget::label)
        .Field("size", &SfWidget::size)
        .Field("offset", &SfWidget::offset)
        .Field("rect", &SfWidget::rect)
        .Field("turn", &SfWidget::turn)
        .Field("tint", &SfWidget::tint)
        .Enum("mode", &SfWidget::mode, {"Idle", "Run", "Drive"})
        .Field("numbers", &SfWidget::numbers)
        .Field("targets", &SfWidget::targets)
        .Field("target", &SfWidget::target)
        .Field("panel", &SfWidget::panel)
        .Field("limit", &SfWidget::limit)
        .Property("amount", &SfWidget::amount, &SfWidget::SetAmount);
  }

 private:
  // Bound only as a property, so a loaded value goes through the clamp in SetAmount.
  float amount_ = 0;
};
// Initialised at namespace scope, so the class is registered before the tests run. The string is
// the name files use, both as a component's "type" and after the colon in a reference such as
// "/Second:SfWidget".
const bool kWidgetRegistered = RegisterComponent<SfWidget>("SfWidget");

class SfPanel : public Component {
 public:
  std::string title;
  Ref<SfWidget> widget;
  // Counts OnEnable calls, so a test can tell a panel that was disabled from the start (0) from
  // one that was enabled and switched off later (1).
  int enables = 0;
  void OnEnable() override { ++enables; }
  static void Register(TypeBuilder<SfPanel>& t) { t.Field("title", &SfPanel::title).Field("widget", &SfPanel::widget); }
};
const bool kPanelRegistered = RegisterComponent<SfPanel>("SfPanel");

// A derived panel, used to check that a Ref<SfPanel> field accepts a subclass and that a file can
// set inherited fields on it.
class SfFancyPanel : public SfPanel {
 public:
  int stars = 0;
  // Base<SfPanel>() brings in the bindings of the base class. Without it "widget" would be an
  // unknown field on an SfFancyPanel, and the reference test sets exactly that field.
  static void Register(TypeBuilder<SfFancyPanel>& t) { t.Field("stars", &SfFancyPanel::stars).Base<SfPanel>(); }
};
const bool kFancyRegistered = RegisterComponent<SfFancyPanel>("SfFancyPanel");

class SceneFileTest : public ::testing::Test {
 protected:
  // Gives the test an empty log, a fresh folder and a new SceneFiles. The broken-file test also
  // calls it between cases, so it has to work repeatedly on one fixture; it leaves the world as it
  // is.
  void SetUp() override {
    Log::Clear();
    std::string pattern = (fs::temp_directory_path() / "torvane-scenefile-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and the finished path is read back from pattern afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // The expected messages name files from "assets/" onwards, without the temporary part of the
    // path, which differs from run to run.
    assets_ = root_ / "assets";
    fs::create_directories(assets_ / "scenes");
    fs::create_directories(assets_ / "prefabs");
    files_ = std::make_unique<SceneFiles>(assets_);
  }
  // Uses the error_code overload, so a folder that cannot be removed does not throw out of the
  // teardown.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next call reads it. Truncating lets a test replace a file, and binary mode keeps
  // the byte count equal to the string's length, which the size-limit test depends on.
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(assets_ / relative, std::ios::binary | std::ios::trunc) << text;
  }
  // Adds the folder and the double extension, so tests use the same bare name here as in LoadInto
  // and Validate.
  void Scene(const std::string& name, const std::string& text) { Write("scenes/" + name + ".scene.json", text); }
  void Prefab(const std::string& name, const std::string& text) { Write("prefabs/" + name + ".prefab.json", text); }

  // Returns error lines only, in log order. Tests compare the whole vector, so an unexpected extra
  // error fails them just as a missing one does.
  static std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const auto& l : Log::Lines())
      if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
  }

  /// The object at an absolute path such as "/HUD/Timer".
  GameObject* At(std::string_view path) const {
    // Drops the first character without looking at it, so the path must not be empty and must
    // start with the slash.
    path.remove_prefix(1);
    // For "/HUD/Timer" the path is now "HUD/Timer" and slash is 3: "HUD" picks the root and
    // "Timer" goes to Find. For "/Car" slash is npos, so substr(0, npos) is the whole name and the
    // root itself is returned.
    const auto slash = path.find('/');
    for (GameObject* r : world.roots()) {
      if (r->name() != path.substr(0, slash)) continue;
      if (slash == std::string_view::npos) return r;
      // The first root with a matching name decides the result. If the rest of the path is missing
      // under it, the answer is null even when a later root has the same name.
      Transform* t = r->transform().Find(path.substr(slash + 1));
      return t ? &t->gameObject() : nullptr;
    }
    return nullptr;
  }
  // Null means either that the object is missing or that it lacks the component, so tests assert
  // the pointer before they read through it.
  template <class T>
  T* Get(std::string_view path) const {
    GameObject* o = At(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // Neither SceneFiles nor GameObject::Create is handed this world, yet the objects they make are
  // counted in it. The test framework builds a new fixture, and so a new world, for each test.
  World world;
  fs::path root_, assets_;
  std::unique_ptr<SceneFiles> files_;
};

TEST_F(SceneFileTest, EveryFieldKindLoadsFromItsFileForm) {
  // Several entries are written the awkward way on purpose: "amount" comes before "limit", Car
  // refers to Wheel before Wheel is declared, "scale" is a single number, the two tints use
  // different notations, and Wheel's panel is a bare type name in place of an object.
  Scene("Level", R"({ "scene": "Level", "objects": [
    { "name": "Car", "tag": "Player", "layer": 8, "active": false,
      "position": [1, 2, 3], "rotation": [10, 90, 0], "scale": 2,
      "components": [ { "type": "SfWidget", "enabled": false, "fields": {
        "count": -7, "speed": 2.5, "flag": true, "label": "fast", "size": [1, 2], "offset": [3, 4, 5],
        "rect": [1, 2, 3, 4], "turn": [0, 45, 0], "tint": "#ff000080", "mode": "Drive",
        "numbers": [3, 1, 2], "targets": ["/Wheel", null, "/Car"], "target": "/Car",
        "amount": 7, "limit": 10 } } ] },
    { "name": "Wheel", "components": [ { "type": "SfWidget", "fields": { "mode": 1, "tint": [0, 0.5, 1], "speed": 3 } },
                                       "SfPanel" ] } ] })");
  // On failure the logged errors are printed with the assertion, because the returned bool alone
  // gives no reason.
  ASSERT_TRUE(files_->LoadInto("Level")) << testing::PrintToString(Errors());
  EXPECT_TRUE(Errors().empty());

  GameObject* car = At("/Car");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag(), Tag("Player"));
  EXPECT_EQ(car->layer(), 8);
  EXPECT_FALSE(car->activeSelf());
  EXPECT_EQ(car->transform().localPosition(), Vec3(1, 2, 3));
  // The angles come back through the stored rotation, so they match only to within rounding,
  // unlike the position and scale, which are compared exactly.
  EXPECT_LT(glm::length(car->transform().localEulerAngles() - Vec3(10, 90, 0)), 1e-3f);
  // A single number in "scale" applies to the three axes.
  EXPECT_EQ(car->transform().localScale(), Vec3(2, 2, 2));

  auto* w = car->GetComponent<SfWidget>();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->enabled());
  EXPECT_EQ(w->count, -7);
  EXPECT_FLOAT_EQ(w->speed, 2.5f);
  EXPECT_TRUE(w->flag);
  EXPECT_EQ(w->label, "fast");
  EXPECT_EQ(w->size, Vec2(1, 2));
  EXPECT_EQ(w->offset, Vec3(3, 4, 5));
  EXPECT_EQ(w->rect, Vec4(1, 2, 3, 4));
  // Compares the four parts as a plain vector with what QuatFromEuler gives for the same angles.
  // It is stricter than comparing rotations: the negated quaternion turns the same way but would
  // fail here.
  EXPECT_LT(glm::length(glm::vec4(w->turn.x, w->turn.y, w->turn.z, w->turn.w) -
                        glm::vec4(QuatFromEuler({0, 45, 0}).x, QuatFromEuler({0, 45, 0}).y, QuatFromEuler({0, 45, 0}).z,
                                  QuatFromEuler({0, 45, 0}).w)),
            1e-5f);
  // The last two hex digits are the alpha: 80 in hex is 128, so 128 / 255, about 0.502.
  EXPECT_EQ(w->tint, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(w->mode, Mode::Drive);
  EXPECT_EQ(w->numbers, (std::vector<int>{3, 1, 2}));
  // A null in the list keeps its slot as an empty reference, so there are three entries and /Car
  // stays at index 2.
  ASSERT_EQ(w->targets.size(), 3u);
  EXPECT_EQ(w->targets[0].get(), At("/Wheel"));
  EXPECT_EQ(w->targets[1].get(), nullptr);
  EXPECT_EQ(w->targets[2].get(), car);
  EXPECT_EQ(w->target.get(), car);
  // Written in declaration order, not file order: the limit is there before the amount is clamped.
  EXPECT_FLOAT_EQ(w->amount(), 7);

  auto* wheel = Get<SfWidget>("/Wheel");
  ASSERT_NE(wheel, nullptr);
  // The file gives the number 1, which selects the second enumerator.
  EXPECT_EQ(wheel->mode, Mode::Run);
  // With only three numbers in the file, alpha becomes 1.
  EXPECT_EQ(wheel->tint, (Color{0, 0.5f, 1, 1}));
  EXPECT_NE(Get<SfPanel>("/Wheel"), nullptr);
}

// One broken input and the exact text that must be reported for it. Both Validate and LoadInto are
// held to the same message.
struct BrokenCase {
  const char* what;
  // May be empty: the missing-file case writes nothing and asks for a scene that does not exist.
  std::map<std::string, std::string> files;  // path under assets -> text
  const char* message;
  // Has a default so that a case names a scene only when it is not "Level".
  const char* scene = "Level";
};

// The message names the file with the fault, then the object's path. In a scene, paths start with
// the root's name; in a prefab they start below the root, so the root is "/" and its child
// "/Timer". An object without a name appears by index, as in "/Car/[0]". A cycle is reported at
// the entry that closes it, here in b, with the chain a -> b -> a. A bad override is charged to
// the scene that wrote it, not to the prefab. Values such as 1e39 are valid JSON but exceed a
// float's maximum of about 3.4e38.
const BrokenCase kBroken[] = {
    {"unknown component type",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Canvas", "children": [{"name": "Play", "components": [{"type": "Buton"}]}]}]})"}},
     R"(assets/scenes/Level.scene.json: /Canvas/Play: unknown component type "Buton")"},
    {"unknown field",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"sped": 3}}]}]})"}},
     "assets/scenes/Level.scene.json: /Car: SfWidget.sped: unknown field"},
    {"unknown tag",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "tag": "Playr"}]})"}},
     R"(assets/scenes/Level.scene.json: /Car: tag: unknown tag "Playr")"},
    {"wrong value type",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"speed": "fast"}}]}]})"}},
     R"(assets/scenes/Level.scene.json: /Car: SfWidget.speed: expected a number, got "fast")"},
    {"integer out of range",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"count": 3000000000}}]}]})"}},
     "assets/scenes/Level.scene.json: /Car: SfWidget.count: integer out of range: 3000000000"},
    {"vector of the wrong size",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"offset": [1, 2]}}]}]})"}},
     "assets/scenes/Level.scene.json: /Car: SfWidget.offset: expected [x, y, z], got [1,2]"},
    {"unknown enum name",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"mode": "Fly"}}]}]})"}},
     R"(assets/scenes/Level.scene.json: /Car: SfWidget.mode: unknown value "Fly" (one of: Idle, Run, Drive))"},
    {"bad list element",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"numbers": [1, "two"]}}]}]})"}},
     R"(assets/scenes/Level.scene.json: /Car: SfWidget.numbers: element 1: expected an integer, got "two")"},
    {"dangling reference",
     {{"scenes/Level.scene.json",
       R"({"objects": [{"name": "Canvas", "children": [{"name": "Panel"}]},
                       {"name": "Car", "components": [{"type": "SfWidget", "fields": {"target": "/Canvas/Panl"}}]}]})"}},
     R"(assets/scenes/Level.scene.json: /Car: SfWidget.target: no object at "/Canvas/Panl")"},
    {"reference to an object without the component",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"panel": "/Car"}}]}]})"}},
     R"(assets/scenes/Level.scene.json: /Car: SfWidget.panel: "/Car" has no SfPanel component)"},
    {"reference naming a component of another class",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"panel": "/Car:SfWidget"}}]}]})"}},
     R"(assets/scenes/Level.scene.json: /Car: SfWidget.panel: SfWidget is not a SfPanel: "/Car:SfWidget")"},
    {"missing prefab",
     {{"scenes/Level.scene.json", R"({"objects": [{"prefab": "hud", "name": "HUD"}]})"}},
     R"(assets/scenes/Level.scene.json: /HUD: prefab "hud" not found (no prefabs/hud.prefab.json))"},
    {"prefab cycle",
     {{"scenes/Level.scene.json", R"({"objects": [{"prefab": "a"}]})"},
      {"prefabs/a.prefab.json", R"({"root": {"name": "A", "children": [{"prefab": "b"}]}})"},
      {"prefabs/b.prefab.json", R"({"root": {"name": "B", "children": [{"prefab": "a", "name": "Again"}]}})"}},
     "assets/prefabs/b.prefab.json: /Again: prefab cycle a -> b -> a"},
    {"bad JSON",
     {{"scenes/Level.scene.json", "{\"objects\": [\n  {\"name\": \"Car\",}\n]}"}},
     "assets/scenes/Level.scene.json: invalid JSON: parse error at line 2, column 18: syntax error while parsing object "
     "key - unexpected '}'; expected string literal"},
    {"missing file", {}, "assets/scenes/Nowhere.scene.json: file not found", "Nowhere"},
    {"broken prefab names the prefab file",
     {{"scenes/Level.scene.json", R"({"objects": [{"prefab": "hud"}]})"},
      {"prefabs/hud.prefab.json",
       R"({"root": {"name": "Hud", "children": [{"name": "Timer", "components": [{"type": "SfWidget", "fields": {"speed": true}}]}]}})"}},
     "assets/prefabs/hud.prefab.json: /Timer: SfWidget.speed: expected a number, got true"},
    {"prefab reference leaving the prefab",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Canvas"}, {"prefab": "hud"}]})"},
      {"prefabs/hud.prefab.json", R"({"root": {"name": "Hud", "components": [{"type": "SfWidget", "fields": {"target": "/Canvas"}}]}})"}},
     R"(assets/prefabs/hud.prefab.json: /: SfWidget.target: no object at "/Canvas")"},
    {"override of an object the prefab lacks",
     {{"scenes/Level.scene.json", R"({"objects": [{"prefab": "hud", "name": "HUD", "overrides": {"Timer/Labl": {"active": false}}}]})"},
      {"prefabs/hud.prefab.json", R"({"root": {"name": "Hud", "children": [{"name": "Timer", "children": [{"name": "Label"}]}]}})"}},
     R"(assets/scenes/Level.scene.json: /HUD: overrides: prefab hud has no object "Timer/Labl")"},
    {"override of a component the object lacks",
     {{"scenes/Level.scene.json", R"({"objects": [{"prefab": "hud", "name": "HUD", "overrides": {"Timer": {"SfPanel": {"title": "x"}}}}]})"},
      {"prefabs/hud.prefab.json", R"({"root": {"name": "Hud", "children": [{"name": "Timer", "components": ["SfWidget"]}]}})"}},
     "assets/scenes/Level.scene.json: /HUD/Timer: SfPanel: no such component on this object"},
    {"override with a bad value",
     {{"scenes/Level.scene.json", R"({"objects": [{"prefab": "hud", "name": "HUD", "overrides": {"Timer": {"SfWidget": {"label": 5}}}}]})"},
      {"prefabs/hud.prefab.json", R"({"root": {"name": "Hud", "children": [{"name": "Timer", "components": ["SfWidget"]}]}})"}},
     "assets/scenes/Level.scene.json: /HUD/Timer: SfWidget.label: expected a string, got 5"},
    {"misspelt object key",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "postion": [0, 0, 0]}]})"}},
     R"(assets/scenes/Level.scene.json: /Car: unknown key "postion")"},
    {"number beyond a float's range in a position",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "position": [1e39, 0.9, 0]}]})"}},
     "assets/scenes/Level.scene.json: /Car: position: number out of range: 1e39"},
    {"number beyond a float's range in a field",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"speed": -4e38}}]}]})"}},
     "assets/scenes/Level.scene.json: /Car: SfWidget.speed: number out of range: -4e38"},
    {"number beyond a float's range in a colour",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "components": [{"type": "SfWidget", "fields": {"tint": [1, 1e300, 0]}}]}]})"}},
     "assets/scenes/Level.scene.json: /Car: SfWidget.tint: number out of range: 1e300"},
    {"number beyond a float's range in a prefab override",
     {{"scenes/Level.scene.json", R"({"objects": [{"prefab": "hud", "name": "HUD", "overrides": {"Timer": {"scale": 1e39}}}]})"},
      {"prefabs/hud.prefab.json", R"({"root": {"name": "Hud", "children": [{"name": "Timer"}]}})"}},
     "assets/scenes/Level.scene.json: /HUD/Timer: scale: number out of range: 1e39"},
    {"prefab name with a path",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Canvas", "children": [{"prefab": "../scenes/Level", "name": "HUD"}]}]})"}},
     R"(assets/scenes/Level.scene.json: /Canvas/HUD: prefab: invalid prefab name "../scenes/Level" (a file name under prefabs/, without a path))"},
    {"generator entry that is not a script name",
     {{"scenes/Level.scene.json", R"({"generator": 3, "objects": [{"name": "Car"}]})"}},
     R"(assets/scenes/Level.scene.json: "generator" must be a string (the script that writes this file))"},
    {"object without a name",
     {{"scenes/Level.scene.json", R"({"objects": [{"name": "Car", "children": [{"tag": "Player"}]}]})"}},
     "assets/scenes/Level.scene.json: /Car/[0]: name: missing"},
};

TEST_F(SceneFileTest, BrokenFilesFailWithOneMessageAndCreateNothing) {
  for (const BrokenCase& c : kBroken) {
    SCOPED_TRACE(c.what);
    // Starts the case with a new folder, an empty log and a new SceneFiles, so files from an
    // earlier case cannot change this one. The world is kept, so a case that leaked an object
    // would also fail the count in later cases.
    TearDown();
    SetUp();
    for (const auto& [path, text] : c.files) Write(path, text);
    // Validate returns an empty optional for a good file, so comparing with a filled optional also
    // fails when the fault goes unnoticed.
    EXPECT_EQ(files_->Validate(c.scene), std::optional<std::string>(c.message));
    EXPECT_TRUE(Errors().empty()) << "validating does not log";
    EXPECT_FALSE(files_->LoadInto(c.scene));
    // The log was still empty just before LoadInto, so this proves the load wrote exactly one
    // error and that it is the text Validate returned.
    EXPECT_EQ(Errors(), std::vector<std::string>{c.message});
    EXPECT_EQ(world.objectCount(), 0u);
  }
}

/// Objects named "a" nested `depth` deep, with `innermost` as the deepest entry's children.
std::string Nested(int depth, const std::string& innermost = "[]") {
  // Nested(2) yields {"name": "a", "children": [{"name": "a", "children": []}]}. The text is one
  // object entry, ready to go between the brackets of "objects".
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"name": "a", "children": [)";
  // The deepest "children": [ is already open, so the outer brackets of innermost are cut off. It
  // must therefore be a bracketed list; the default "[]" leaves nothing.
  text += innermost.substr(1, innermost.size() - 2);
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

// Returns an empty string when n is 0 or less.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A few small prefab files that instance each other ten times over would make millions of objects
// (or components): the load counts them while it expands and refuses past the limit, creating nothing.
TEST_F(SceneFileTest, PrefabFanOutPastTheObjectLimitIsRefusedBeforeAnythingIsCreated) {
  // Prefabs NAME0..NAME7, each NAME(k) ten instances of NAME(k-1).
  const auto fanOut = [&](const std::string& name, const std::string& leaf) {
    // Level 0 is the leaf and the seven levels above it each hold ten instances of the level
    // below. With a one-object leaf, level k makes 10 * (level k-1) + 1 objects: 1, 11, 111, 1111
    // and so on, up to 11,111,111 at level 7.
    Prefab(name + "0", R"({"root": )" + leaf + "}");
    for (int k = 1; k < 8; ++k) {
      std::string children;
      // The comma goes before every entry but the first, since JSON allows no trailing comma.
      for (int i = 0; i < 10; ++i) children += std::string(i ? "," : "") + R"({"prefab": ")" + name + std::to_string(k - 1) + R"("})";
      Prefab(name + std::to_string(k), R"({"root": {"name": "Fan", "children": [)" + children + "]}}");
    }
  };
  // A leaf with 100 panels tests the component limit separately. At level 5 there are 111,111
  // objects, below the limit of 250,000, but 100,000 leaves with 100 panels make 10,000,000
  // components, above the limit of 1,000,000.
  std::string manyComponents;
  for (int i = 0; i < 100; ++i) manyComponents += std::string(i ? "," : "") + R"({"type": "SfPanel"})";
  struct Case {
    const char* what;
    std::string name, leaf;
    int level;  // the prefab the scene instances
  };
  const Case cases[] = {
      {"10^7 objects from 8 files", "objects", R"({"name": "Leaf"})", 7},
      {"10^7 components on 10^5 objects", "components", R"({"name": "Leaf", "components": [)" + manyComponents + "]}", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes the eight levels for this name, though the scene instances only the one given by
    // level. The names differ per case, so the files of the first case are still there for the
    // check after the loop.
    fanOut(c.name, c.leaf);
    const std::string top = c.name + std::to_string(c.level);
    Scene(c.name, R"({"objects": [{"prefab": ")" + top + R"("}]})");
    Log::Clear();
    const auto problem = files_->Validate(c.name);
    ASSERT_TRUE(problem.has_value());
    // Only the end is compared, so the test does not depend on which file and object the count was
    // at when it passed the limit.
    EXPECT_TRUE(problem->ends_with("the file would create more than 250000 objects or 1000000 components, counting prefab "
                                   "instances"))
        << *problem;
    // The limit has to hold for a prefab created directly as well as for one reached through a
    // scene.
    EXPECT_EQ(files_->InstantiatePrefab(top), nullptr);
    EXPECT_EQ(world.objectCount(), 0u);
  }
  // Under the limit the same files load whole.
  ASSERT_NE(files_->InstantiatePrefab("objects3"), nullptr);
  // Level 3 makes 1 + 10 + 100 + 1000 objects.
  EXPECT_EQ(world.objectCount(), 1111u);
}

TEST_F(SceneFileTest, DeepAndHugeFilesAreRefusedWithOneMessage) {
  // Exactly at the limit: 256 nested levels must still load, and one more is refused below.
  Scene("Deepest", R"({"objects": [)" + Nested(256) + "]}");
  EXPECT_TRUE(files_->LoadInto("Deepest")) << testing::PrintToString(Errors());
  EXPECT_EQ(world.objectCount(), 256u);

  // The refusal comes at the first object past the limit, so its path is 256 names followed by the
  // index [0]. The 4,000-level file therefore gets the same message as the 257-level one.
  const std::string tooDeep = "assets/scenes/Level.scene.json: " + Repeat("/a", 256) + "/[0]: objects nest deeper than 256 levels";
  struct Case {
    const char* what;
    std::string scene;
    std::map<std::string, std::string> prefabs;
    std::string message;  // the whole message, or its end after "..."
  };
  // In the prefab case neither file is too deep alone, but 100 levels in the scene and 200 in the
  // prefab make 300. In the size case the spaces take 16 * 2^20 = 16,777,216 bytes, the car entry
  // 15, and the wrapper added in the loop 13 in front and 2 behind: 16,777,246 in total.
  const Case cases[] = {
      {"one level too deep", Nested(257), {}, tooDeep},
      {"4,000 levels deep", Nested(4000), {}, tooDeep},
      {"too deep through a prefab", Nested(100, R"([{"prefab": "deep"}])"), {{"deep", R"({"root": )" + Nested(200) + "}"}},
       "...: objects nest deeper than 256 levels, counting prefab instances"},
      {"larger than the size limit", R"({"name": "Car"})" + std::string(16u << 20, ' '), {},
       "assets/scenes/Level.scene.json: the file is 16777246 bytes, more than the 16777216 a scene file may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log::Clear();
    Scene("Level", R"({"objects": [)" + c.scene + "]}");
    for (const auto& [name, text] : c.prefabs) Prefab(name, text);
    // The 256 objects of the first load are still in the world, so a refused load is checked
    // against this count and not against zero.
    const std::size_t before = world.objectCount();
    const auto problem = files_->Validate("Level");
    ASSERT_TRUE(problem.has_value());
    // The leading dots mark a message of which only the end is given; substr(3) removes them
    // before the comparison.
    if (c.message.starts_with("..."))
      EXPECT_TRUE(problem->ends_with(c.message.substr(3))) << *problem;
    else
      EXPECT_EQ(*problem, c.message);
    EXPECT_FALSE(files_->LoadInto("Level"));
    // The load has to log the very text Validate returned, including the cases where only its end
    // was checked above.
    EXPECT_EQ(Errors(), std::vector<std::string>{*problem});
    EXPECT_EQ(world.objectCount(), before);
  }
}

TEST_F(SceneFileTest, ReferencesResolveForwardAndInsideEachPrefabInstance) {
  // Inside a prefab, "/" is the prefab's own root and "/Lid" a child of that root, whatever name
  // or place the instance gets in a scene.
  Prefab("crate", R"({ "prefab": "crate", "root": { "name": "Crate",
      "components": [ { "type": "SfWidget", "fields": { "target": "/Lid", "panel": "/Lid" } } ],
      "children": [ { "name": "Lid", "components": [ { "type": "SfPanel", "fields": { "widget": "/" } } ] } ] } })");
  // Early points at objects declared after it, and one of them lies inside a prefab instance. Late
  // carries two panels, the derived one first, so "/Late" as a panel could mean either;
  // "/Second:SfWidget" names the class explicitly.
  Scene("Level", R"({ "objects": [
      { "name": "Early", "components": [ { "type": "SfWidget", "fields": {
          "target": "/Late/Inner", "panel": "/Late", "targets": ["/Second/Lid", "/Late"] } } ] },
      { "prefab": "crate", "name": "First" },
      { "prefab": "crate", "name": "Second" },
      { "name": "Late", "components": [ { "type": "SfFancyPanel", "fields": { "widget": "/Early", "stars": 3 } },
                                        { "type": "SfPanel", "fields": { "widget": "/Second:SfWidget" } } ],
        "children": [ { "name": "Inner" } ] } ] })");
  ASSERT_TRUE(files_->LoadInto("Level")) << testing::PrintToString(Errors());

  auto* early = Get<SfWidget>("/Early");
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->target.get(), At("/Late/Inner"));
  // A path alone takes the first component of the field's class, a derived one included.
  auto* fancy = Get<SfFancyPanel>("/Late");
  // Late's first component is an SfFancyPanel, which counts as an SfPanel, so it wins over the
  // plain panel behind it.
  EXPECT_EQ(early->panel.get(), fancy);
  ASSERT_EQ(early->targets.size(), 2u);
  EXPECT_EQ(early->targets[0].get(), At("/Second/Lid"));
  EXPECT_EQ(fancy->widget.get(), early);
  // The list for SfPanel includes the derived panel at index 0, so the plain one is at index 1.
  EXPECT_EQ(At("/Late")->GetComponents<SfPanel>().at(1)->widget.get(), Get<SfWidget>("/Second"));

  // The two instances come from the same file, so these checks would catch a reference that landed
  // in the other instance.
  for (const char* crate : {"/First", "/Second"}) {
    SCOPED_TRACE(crate);
    auto* w = Get<SfWidget>(crate);
    GameObject* lid = At(std::string(crate) + "/Lid");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(w->target.get(), lid);
    EXPECT_EQ(w->panel.get(), lid->GetComponent<SfPanel>());
    EXPECT_EQ(lid->GetComponent<SfPanel>()->widget.get(), w);
  }
}

TEST_F(SceneFileTest, PrefabInstancesTakeOverridesAndAdditions) {
  // This title passes through three layers: "plain" here, "hud badge" from the override inside
  // hud, and "scene badge" from the scene's override of HUD.
  Prefab("badge", R"({ "root": { "name": "Badge", "components": [ { "type": "SfPanel", "fields": { "title": "plain" } } ] } })");
  // The override key "" addresses the root of the instanced badge.
  Prefab("hud", R"({ "root": { "name": "Hud", "position": [5, 5, 5],
      "components": [ { "type": "SfWidget", "fields": { "label": "base", "count": 1 } } ],
      "children": [
        { "name": "Timer", "components": [ { "type": "SfWidget", "fields": { "label": "00:00", "speed": 1, "target": "/Timer/Label" } } ],
          "children": [ { "name": "Label", "components": [ { "type": "SfPanel", "fields": { "title": "time" } } ] } ] },
        { "name": "Panel" },
        { "prefab": "badge", "overrides": { "": { "SfPanel": { "title": "hud badge" } } } } ] } })");
  // Override keys are paths inside the prefab, with or without a leading slash, and use the
  // prefab's names: the key stays "Timer/Label" although the entry renames the object to Caption.
  // References in override values are paths in the scene instead, so they start with /HUD.
  Scene("Level", R"({ "objects": [
      { "name": "World" },
      { "prefab": "hud", "name": "HUD", "position": [1, 2, 3], "tag": "Player",
        "overrides": {
          "Timer": { "SfWidget": { "label": "01:30" } },
          "Timer/Label": { "name": "Caption", "SfPanel": { "enabled": false, "widget": "/HUD/Timer" } },
          "/Panel": { "active": false, "layer": 5 },
          "Badge": { "SfPanel": { "title": "scene badge", "widget": "/World/Extra" } } },
        "components": [ { "type": "SfPanel", "fields": { "title": "extra" } } ],
        "children": [ { "name": "Extra", "components": [ { "type": "SfWidget", "fields": { "target": "/HUD/Timer/Caption" } } ] } ] },
      { "prefab": "hud", "name": "Plain" } ] })");
  // "/World/Extra" does not exist: Extra is a child of HUD. Fix the reference and load.
  EXPECT_EQ(files_->Validate("Level"),
            std::optional<std::string>(R"(assets/scenes/Level.scene.json: /HUD/Badge: SfPanel.widget: no object at "/World/Extra")"));
  // The same scene with only the badge's widget path changed. Writing it again replaces the file,
  // and the same SceneFiles must pick up the new text.
  Scene("Level", R"({ "objects": [
      { "name": "World" },
      { "prefab": "hud", "name": "HUD", "position": [1, 2, 3], "tag": "Player",
        "overrides": {
          "Timer": { "SfWidget": { "label": "01:30" } },
          "Timer/Label": { "name": "Caption", "SfPanel": { "enabled": false, "widget": "/HUD/Timer" } },
          "/Panel": { "active": false, "layer": 5 },
          "Badge": { "SfPanel": { "title": "scene badge", "widget": "/HUD/Extra" } } },
        "components": [ { "type": "SfPanel", "fields": { "title": "extra" } } ],
        "children": [ { "name": "Extra", "components": [ { "type": "SfWidget", "fields": { "target": "/HUD/Timer/Caption" } } ] } ] },
      { "prefab": "hud", "name": "Plain" } ] })");
  ASSERT_TRUE(files_->LoadInto("Level")) << testing::PrintToString(Errors());

  GameObject* hud = At("/HUD");
  ASSERT_NE(hud, nullptr);
  // A position on the instance replaces the root's [5, 5, 5] from the prefab.
  EXPECT_EQ(hud->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(hud->tag(), Tag("Player"));
  // Fields the scene does not mention keep the values from the prefab.
  EXPECT_EQ(hud->GetComponent<SfWidget>()->label, "base");
  EXPECT_EQ(hud->GetComponent<SfWidget>()->count, 1);
  // "components" on an instance adds to what the prefab's root has. Here that is one panel beside
  // the prefab's own SfWidget.
  ASSERT_EQ(hud->GetComponents<SfPanel>().size(), 1u);
  EXPECT_EQ(hud->GetComponent<SfPanel>()->title, "extra");

  auto* timer = Get<SfWidget>("/HUD/Timer");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->label, "01:30");
  // Overriding the label leaves the other fields of the same component as the prefab set them.
  EXPECT_FLOAT_EQ(timer->speed, 1);
  // The prefab's own reference still finds the label it means, although the scene renamed it.
  EXPECT_EQ(timer->target.get(), At("/HUD/Timer/Caption"));
  auto* caption = Get<SfPanel>("/HUD/Timer/Caption");
  ASSERT_NE(caption, nullptr);
  // "enabled" sits next to the field names in an override but acts on the component itself.
  EXPECT_FALSE(caption->enabled());
  EXPECT_EQ(caption->title, "time");
  EXPECT_EQ(caption->widget.get(), timer);
  EXPECT_FALSE(At("/HUD/Panel")->activeSelf());
  EXPECT_EQ(At("/HUD/Panel")->layer(), 5);
  EXPECT_EQ(Get<SfPanel>("/HUD/Badge")->title, "scene badge");
  // An override may refer to an object that the same instance entry adds, although "children"
  // comes after "overrides" in the file.
  EXPECT_EQ(Get<SfPanel>("/HUD/Badge")->widget.get(), Get<SfWidget>("/HUD/Extra"));
  // Seen from the scene, the renamed object goes by its new name, so this reference uses Caption
  // where the prefab's own uses Label.
  EXPECT_EQ(Get<SfWidget>("/HUD/Extra")->target.get(), At("/HUD/Timer/Caption"));
  // The prefab brings Timer, Panel and Badge; the child the scene adds comes after them, at index
  // 3.
  ASSERT_EQ(hud->transform().childCount(), 4u);
  EXPECT_EQ(hud->transform().GetChild(3)->gameObject().name(), "Extra");

  // The other instance sees the prefab as written.
  EXPECT_EQ(At("/Plain")->transform().localPosition(), Vec3(5, 5, 5));
  EXPECT_EQ(Get<SfWidget>("/Plain/Timer")->label, "00:00");
  EXPECT_EQ(Get<SfWidget>("/Plain/Timer")->target.get(), At("/Plain/Timer/Label"));
  EXPECT_TRUE(Get<SfPanel>("/Plain/Timer/Label")->enabled());
  // The override written inside hud belongs to the prefab and applies to both instances; only the
  // scene's override is limited to HUD.
  EXPECT_EQ(Get<SfPanel>("/Plain/Badge")->title, "hud badge");
  EXPECT_TRUE(At("/Plain/Panel")->activeSelf());

  // Disabled by the override before activation: it never got OnEnable.
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(caption->enables, 0);
  // The untouched instance is the control: the same panel, left enabled, gets OnEnable once, so
  // the 0 above is due to the override.
  EXPECT_EQ(Get<SfPanel>("/Plain/Timer/Label")->enables, 1);
}

TEST_F(SceneFileTest, AwakeSeesLoadedValuesAndForwardReferences) {
  Scene("Level", R"({ "objects": [
      { "name": "First", "components": [ { "type": "SfWidget", "fields": { "label": "loaded", "target": "/Later" } } ] },
      { "name": "Later" } ] })");
  // Takes the route through the world, where a scene is asked for by name, instead of calling
  // LoadInto directly. A frame is run before the result is read.
  world.SetSceneSource(files_->Source());
  world.LoadScene("Level");
  world.RunFrame(1.0 / 60);
  ASSERT_EQ(world.activeSceneName(), "Level");
  auto* w = Get<SfWidget>("/First");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->awakeLabel, "loaded");
  // Later is declared after First, so its name can be here only if the objects existed and the
  // reference was resolved before First's Awake ran.
  EXPECT_EQ(w->awakeTarget, "Later");
}

TEST_F(SceneFileTest, FailedLoadKeepsTheCurrentScene) {
  Scene("Good", R"({ "objects": [ { "name": "Keeper", "components": [ "SfWidget" ] } ] })");
  Scene("Broken", R"({ "objects": [ { "name": "Car", "components": [ "Nothing" ] } ] })");
  world.SetSceneSource(files_->Source());
  world.LoadScene("Good");
  world.RunFrame(1.0 / 60);
  // Held across the failed load, because a raw pointer could not tell whether the object was still
  // alive.
  Ref<GameObject> keeper = At("/Keeper");
  ASSERT_TRUE(keeper);

  // Drops whatever was logged so far, so the count below covers only the broken scene.
  Log::Clear();
  world.LoadScene("Broken");
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(world.activeSceneName(), "Good");
  EXPECT_TRUE(keeper);
  // Still just Keeper: the old scene was not torn down and no part of the broken one was added.
  EXPECT_EQ(world.objectCount(), 1u);
  const auto errors = Errors();
  // Counts this one message and does not compare the whole log, so other errors logged around the
  // failed load would not fail the test.
  EXPECT_EQ(std::count(errors.begin(), errors.end(),
                       R"(assets/scenes/Broken.scene.json: /Car: unknown component type "Nothing")"),
            1);
}

TEST_F(SceneFileTest, PrefabsInstantiateAtRunTimeWithTheirOwnReferences) {
  Prefab("crate", R"({ "root": { "name": "Crate", "position": [0, 1, 0],
      "components": [ { "type": "SfWidget", "fields": { "label": "crate", "target": "/Lid" } } ],
      "children": [ { "name": "Lid" } ] } })");
  GameObject* shelf = GameObject::Create("Shelf");
  // Instanced once under a parent and once without one; the second becomes a root.
  GameObject* a = files_->InstantiatePrefab("crate", &shelf->transform());
  GameObject* b = files_->InstantiatePrefab("crate");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->transform().parent(), &shelf->transform());
  EXPECT_EQ(b->transform().parent(), nullptr);
  // The position in the file is local to the parent, so it reads the same under the shelf.
  EXPECT_EQ(a->transform().localPosition(), Vec3(0, 1, 0));
  // Goes through each instance's own child, since both lids come from the same prefab path and
  // must not be mixed up.
  EXPECT_EQ(a->GetComponent<SfWidget>()->target.get(), &a->transform().GetChild(0)->gameObject());
  EXPECT_EQ(b->GetComponent<SfWidget>()->target.get(), &b->transform().GetChild(0)->gameObject());
  // Activated when the call returns, with the values in place.
  EXPECT_TRUE(a->activeInHierarchy());
  // No frame has been run in this test, so Awake has to have happened within InstantiatePrefab.
  EXPECT_EQ(a->GetComponent<SfWidget>()->awakeLabel, "crate");
  EXPECT_EQ(a->GetComponent<SfWidget>()->awakeTarget, "Lid");

  // Taken after the successful calls, to show that the two refused ones below add nothing.
  const std::size_t before = world.objectCount();
  EXPECT_EQ(files_->InstantiatePrefab("barrel"), nullptr);
  // The name is refused for containing a path, so the message names the prefabs folder and not a
  // file.
  EXPECT_EQ(files_->InstantiatePrefab("../scenes/Level"), nullptr);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"assets/prefabs/barrel.prefab.json: file not found",
                                                 R"(assets/prefabs: invalid prefab name "../scenes/Level" (a file name under prefabs/, without a path))"}));
  EXPECT_EQ(world.objectCount(), before);
}

TEST_F(SceneFileTest, ChangedFilesAreReadAgain) {
  Prefab("crate", R"({ "root": { "name": "Crate", "components": [ { "type": "SfWidget", "fields": { "label": "old" } } ] } })");
  GameObject* a = files_->InstantiatePrefab("crate");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetComponent<SfWidget>()->label, "old");
  // The same name again, read by the same SceneFiles, so a copy kept from the first call must not
  // be used. The label's text grows from 5 characters to 7 with its quotes, so the file's size
  // changes even if both writes carry the same timestamp.
  Prefab("crate", R"({ "root": { "name": "Crate", "components": [ { "type": "SfWidget", "fields": { "label": "newer" } } ] } })");
  GameObject* b = files_->InstantiatePrefab("crate");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetComponent<SfWidget>()->label, "newer");
  Prefab("crate", R"({ "root": { "name": "Crate", "components": [ { "type": "SfWidget", "fields": { "label": 0 } } ] } })");
  // Once the file is broken the call fails, and does not fall back on the version that loaded
  // before.
  EXPECT_EQ(files_->InstantiatePrefab("crate"), nullptr);
  EXPECT_EQ(Errors(), std::vector<std::string>{"assets/prefabs/crate.prefab.json: /: SfWidget.label: expected a string, got 0"});
}

TEST_F(SceneFileTest, ValidateAllReportsEachBrokenFileOnce) {
  // Each file covers one rule: Good and ok must stay silent, Bad has a fault in a scene, unused is
  // broken though no scene instances it, and notes.txt lies in the scenes folder without being a
  // scene.
  Scene("Good", R"({ "objects": [ { "prefab": "ok" } ] })");
  Scene("Bad", R"({ "objects": [ { "name": "A", "tag": 3 } ] })");
  Prefab("ok", R"({ "root": { "name": "Ok" } })");
  Prefab("unused", R"({ "root": { "name": "Unused", "components": [ "Missing" ] } })");
  Write("scenes/notes.txt", "not a scene");
  // Scene problems come before prefab problems, one entry per broken file.
  EXPECT_EQ(files_->ValidateAll(),
            (std::vector<std::string>{"assets/scenes/Bad.scene.json: /A: tag: expected a tag name, got 3",
                                      R"(assets/prefabs/unused.prefab.json: /: unknown component type "Missing")"}));
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(SceneFileTest, EveryBoundNameMustBeRegisteredOrTheFileDoesNotLoad) {
  // A timeline event may name a bare operation such as SetIsOn, whereas a Button listener must
  // give the ComponentType.Operation form.
  AnimationTimelines::Register({"sf_good", 1.0, false, {{0.5, "SetIsOn", true}}, {}});
  // The misspelt operation is reported through the file whose Animator names this timeline,
  // together with the event's time of 0.5 s.
  AnimationTimelines::Register({"sf_bad", 1.0, false, {{0.5, "Toggle.SetIsOnn", true}}, {}});
  struct Case {
    const char* component;  // a component entry of object /B
    const char* problem;    // empty: the file loads
  };
  // Listener names are checked even where no targets are given. The number in the message is the
  // position in onClickMethods: "Toggle.Pres" is listener 1 because a valid entry comes before it.
  const Case cases[] = {
      {R"({ "type": "Button", "fields": { "onClickTargets": ["/B"], "onClickMethods": ["Toggle.Press"] } })", ""},
      {R"({ "type": "Button", "fields": { "onClickTargets": ["/B"], "onClickMethods": ["GameObject.SetActive"],
            "onClickArguments": ["false"] } })", ""},
      {R"({ "type": "Button", "fields": { "onClickMethods": ["Toggle.Press", "Toggle.Pres"] } })",
       R"(/B: Button.onClickMethods: listener 1 "Toggle.Pres": Toggle has no operation named Pres)"},
      {R"({ "type": "Button", "fields": { "onClickMethods": ["Togle.Press"] } })",
       R"(/B: Button.onClickMethods: listener 0 "Togle.Press": there is no component class named Togle)"},
      {R"({ "type": "Button", "fields": { "onClickMethods": ["Press"] } })",
       R"(/B: Button.onClickMethods: listener 0 "Press": "Press" is not of the form ComponentType.Operation)"},
      {R"({ "type": "Animator", "fields": { "controller": "sf_good" } })", ""},
      {R"({ "type": "Animator", "fields": { "controller": "sf_bad" } })",
       R"(/B: Animator.controller: timeline sf_bad event at 0.5 s "Toggle.SetIsOnn": Toggle has no operation named SetIsOnn)"},
      {R"({ "type": "Animator", "fields": { "controller": "sf_none" } })",
       R"(/B: Animator.controller: there is no animation timeline named sf_none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    Scene("Bound", std::string(R"({ "scene": "Bound", "objects": [ { "name": "B", "components": [ )") + c.component +
                       " ] } ] }");
    const auto problem = files_->Validate("Bound");
    // Tests the first character for the terminator, that is, whether the expected problem is the
    // empty string.
    if (*c.problem == 0) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem);
      EXPECT_EQ(*problem, std::string("assets/scenes/Bound.scene.json: ") + c.problem);
    }
  }
}

// Guards every scene and prefab the game ships, bindings included.
TEST(SceneFileAssets, EveryShippedFileIsValid) {
  World world;
  // The asset path comes from a macro that the build defines, so this test reads the real asset
  // folder and not a temporary one.
  SceneFiles files(TORVANE_SOURCE_ASSETS);
  // ADD_FAILURE does not end the test, so one run lists the problems of every broken file.
  for (const std::string& problem : files.ValidateAll()) ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace torvane::engine
