// Asset files cannot hang or exhaust the game: every kind is read only from a regular file under
// its size limit, and the numbers in it are checked before anything uses them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/anim/animation_timelines.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/wav_clips.h"
#include "engine/core/asset_file.h"
#include "engine/input/input_bindings.h"
#include "engine/log/log.h"
#include "engine/render/font_files.h"
#include "engine/render/image_files.h"
#include "engine/render/materials.h"
#include "engine/render/models.h"
#include "engine/scene/project_tags.h"
#include "engine/scene/tag.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"

namespace torvane::engine {
namespace {

namespace fs = std::filesystem;

// Tests the limits at two levels: which files may be read at all, and which numbers and names
// inside them are accepted. The fixture gives each test a temporary folder, plants unsuitable
// files in it and knows the refusal each should bring, so the reader, the loaders and the texture
// and font decoders are held to the same wording. Some calls hand the reason back through an
// argument, while the loaders write it to the static Log, which is therefore cleared before each
// of their cases. Folders set on static loaders are reset afterwards.
class AssetLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string, and dir_ is taken from
    // that string only after the call.
    std::string pattern = (fs::temp_directory_path() / "torvane-asset-limits-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Log::Clear();
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed clean-up cannot fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // These folders are static state and would otherwise still point into the deleted folder when
    // the next test runs.
    AnimationTimelines::SetDirectory({});
    Materials::SetDirectory({});
  }

  /// Puts a hazard at `file`: a FIFO no one writes, a link to /dev/zero, a 200 MB (sparse) file
  /// or a folder.
  enum class Hazard { Fifo, DevZero, Huge, Folder };
  // Nothing may exist at `file` yet, as mkfifo and create_symlink both fail on a name that is
  // taken.
  static void Plant(const fs::path& file, Hazard h) {
    fs::create_directories(file.parent_path());
    switch (h) {
      // Opening a FIFO for reading normally blocks until someone opens it for writing, so a reader
      // that did not check the file type first would hang here.
      case Hazard::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
      case Hazard::DevZero: fs::create_symlink("/dev/zero", file); break;
      case Hazard::Huge: {
        // The temporary stream is closed at the end of this statement, so the byte is on file
        // before the resize. 200u << 20 is 209715200, the number in the expected refusal.
        std::ofstream(file) << "{";
        fs::resize_file(file, 200u << 20);
        break;
      }
      case Hazard::Folder: fs::create_directories(file); break;
    }
  }
  // These are only the beginnings of the messages: the text for the huge file stops before the
  // limit, which differs by kind. Callers therefore compare with starts_with or find.
  static const char* Refusal(Hazard h) {
    switch (h) {
      case Hazard::Fifo: return "it is a FIFO, not a regular file";
      case Hazard::DevZero: return "it is a device, not a regular file";
      case Hazard::Huge: return "the file is 209715200 bytes, more than the ";
      case Hazard::Folder: return "it is a folder, not a regular file";
    }
    return "";
  }

  fs::path dir_;
};

TEST_F(AssetLimitsTest, TheReaderTakesOnlyARegularFileUnderTheKindsLimit) {
  std::ofstream(dir_ / "small.json") << R"({"tags": []})";
  std::string error;
  EXPECT_EQ(ReadAssetFile(dir_ / "small.json", asset_kinds::TagList, error), std::optional<std::string>(R"({"tags": []})"));

  // Tests both sides of the limit: 65536 bytes are read, and 65537 are refused with both numbers
  // in the message.
  std::ofstream(dir_ / "exact.json") << std::string(asset_kinds::Material.maxBytes, ' ');
  EXPECT_TRUE(ReadAssetFile(dir_ / "exact.json", asset_kinds::Material, error).has_value()) << "the limit itself is allowed";
  std::ofstream(dir_ / "over.json") << std::string(asset_kinds::Material.maxBytes + 1, ' ');
  EXPECT_FALSE(ReadAssetFile(dir_ / "over.json", asset_kinds::Material, error));
  EXPECT_EQ(error, "the file is 65537 bytes, more than the 65536 a material file may hold");

  EXPECT_FALSE(ReadAssetFile(dir_ / "missing.json", asset_kinds::Material, error));
  EXPECT_EQ(error, "file not found");
  // AssetFileRefusal gives the reason as its result and not through an argument; an empty optional
  // would mean the file is acceptable.
  EXPECT_EQ(AssetFileRefusal(dir_ / "missing.json", asset_kinds::Font), "file not found");

  for (Hazard h : {Hazard::Fifo, Hazard::DevZero, Hazard::Huge, Hazard::Folder}) {
    // The hazard's number goes into the name, so the four files can lie side by side.
    const fs::path file = dir_ / ("hazard" + std::to_string(static_cast<int>(h)));
    Plant(file, h);
    SCOPED_TRACE(Refusal(h));
    EXPECT_FALSE(ReadAssetFile(file, asset_kinds::Sound, error));
    EXPECT_TRUE(error.starts_with(Refusal(h))) << error;
    const auto refused = AssetFileRefusal(file, asset_kinds::Sound);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->starts_with(Refusal(h))) << *refused;
  }
}

// Each loader in the place of its file finds a FIFO, a link to /dev/zero, a 200 MB file or a folder:
// it says so, naming the file, and goes on without it.
TEST_F(AssetLimitsTest, EveryAssetKindRefusesWhatIsNotASmallRegularFile) {
  // One row per loader. `load` hides the differences between their interfaces: it points the
  // loader at the test's folder and reduces the outcome to whether anything was loaded.
  struct Kind {
    const char* name;
    fs::path file;  // under the test's folder
    std::function<bool(const fs::path& dir)> load;  // whether it loaded anything
    const char* limit;  // the kind's words in the size refusal
  };
  const Kind kinds[] = {
      {"material", "materials/road.mat.json",
       [](const fs::path& dir) {
         Materials::SetDirectory(dir / "materials");
         return Materials::Load("road") != nullptr;
       },
       "a material file may hold"},
      {"timeline", "animations/Intro.anim.json",
       [](const fs::path& dir) {
         AnimationTimelines::SetDirectory(dir / "animations");
         return AnimationTimelines::Find("Intro") != nullptr;
       },
       "a timeline file may hold"},
      {"tag list", "settings/tags.json",
       [](const fs::path& dir) { return ProjectTags::Load(dir / "settings" / "tags.json"); }, "a tag list file may hold"},
      {"sound", "audio/horn.wav", [](const fs::path& dir) { return WavClips::LoadFolder(dir / "audio") > 0; },
       "a sound file may hold"},
      {"bindings", "settings/bindings.json",
       [](const fs::path& dir) {
         InputBindings b;
         return InputBindings::Load(dir / "settings" / "bindings.json", b);
       },
       "a bindings file may hold"},
      {"scene", "scenes/Level.scene.json",
       [](const fs::path& dir) {
         World world;
         return SceneFiles(dir).LoadInto("Level");
       },
       "a scene file may hold"},
      {"model", "models/coupe.gltf",
       [](const fs::path& dir) {
         Models::SetDirectory(dir / "models");
         // Cleared before loading, so that a model kept from earlier cannot stand in for the
         // planted file.
         Models::Clear();
         return Models::Load("coupe") != nullptr;
       },
       "a model file may hold"},
      {"prefab", "prefabs/Car.prefab.json",
       [](const fs::path& dir) {
         World world;
         return SceneFiles(dir).InstantiatePrefab("Car") != nullptr;
       },
       "a scene file may hold"},
  };
  for (const Kind& k : kinds) {
    for (Hazard h : {Hazard::Fifo, Hazard::DevZero, Hazard::Huge, Hazard::Folder}) {
      SCOPED_TRACE(std::string(k.name) + ": " + Refusal(h));
      std::error_code ec;
      // Removes the top folder of the path, such as "materials", and with it the previous hazard,
      // so that Plant finds the name free. remove_all deletes a symbolic link itself and does not
      // follow it to /dev/zero.
      fs::remove_all(dir_ / k.file.begin()->string(), ec);
      Plant(dir_ / k.file, h);
      Log::Clear();
      EXPECT_FALSE(k.load(dir_));
      bool named = false;
      // A single log line has to carry both the file name and the reason, and for the huge file
      // the kind's limit as well; the pieces spread over several lines do not count.
      for (const LogLine& line : Log::Lines())
        named |= line.text.find(k.file.filename().string()) != std::string::npos &&
                 line.text.find(Refusal(h)) != std::string::npos &&
                 (h != Hazard::Huge || line.text.find(k.limit) != std::string::npos);
      EXPECT_TRUE(named) << (Log::Lines().empty() ? std::string("nothing logged") : Log::Lines().back().text);
    }
  }
  // Tags and models are static and shared with other tests in the process, so the project's real
  // tag list is loaded again and the model folder is reset.
  ProjectTags::Load(fs::path(TORVANE_SOURCE_ASSETS) / "settings" / "tags.json");
  Models::Clear();
  Models::SetDirectory({});
  // Textures and fonts are read by the front end, which names the file beside the reason.
  for (Hazard h : {Hazard::Fifo, Hazard::DevZero, Hazard::Huge, Hazard::Folder}) {
    SCOPED_TRACE(Refusal(h));
    const fs::path file = dir_ / ("decoded" + std::to_string(static_cast<int>(h)));
    Plant(file, h);
    std::string error;
    EXPECT_FALSE(ImageFiles::Load(file, true, error));
    // For the huge file both ends of the message are checked: the actual size at the start and the
    // kind at the end. The number between them, the limit itself, is left open.
    EXPECT_TRUE(error.starts_with(Refusal(h)) && (h != Hazard::Huge || error.ends_with("a texture file may hold"))) << error;
    EXPECT_FALSE(FontFiles::Load(file, error));
    EXPECT_TRUE(error.starts_with(Refusal(h)) && (h != Hazard::Huge || error.ends_with("a font file may hold"))) << error;
  }
}

TEST_F(AssetLimitsTest, MaterialNumbersAndNamesOutsideTheirRangesAreRefused) {
  struct Case {
    const char* json;
    const char* error;  // empty: loads
  };
  // The first case holds values at the edges, with 0 and 1 both allowed in a color. The others
  // break one rule each: above or below a range, far too large, or a texture name that contains a
  // path.
  const Case cases[] = {
      {R"({"color": [1, 0.5, 0, 1], "mainTextureScale": [1, 60], "mainTexture": "road"})", ""},
      {R"({"color": [1.5, 0, 0, 1]})", "\"color\" must be [r, g, b, a], each from 0 to 1"},
      {R"({"color": [0, -0.1, 0, 1]})", "\"color\" must be [r, g, b, a], each from 0 to 1"},
      {R"({"color": [0, 0, 1e300, 1]})", "\"color\" must be [r, g, b, a], each from 0 to 1"},
      {R"({"mainTextureScale": [1e300, 1]})", "\"mainTextureScale\" must be [x, y], each from -1000000 to 1000000"},
      {R"({"mainTextureOffset": [0, -1e7]})", "\"mainTextureOffset\" must be [x, y], each from -1000000 to 1000000"},
      {R"({"mainTexture": "../../secret"})", "\"mainTexture\" must be a name of at most 128 characters, without a path"},
      {R"({"mainTexture": "/etc/passwd"})", "\"mainTexture\" must be a name of at most 128 characters, without a path"},
  };
  fs::create_directories(dir_ / "materials");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Log::Clear();
    // Every case writes the same file name, so materials are cleared first to keep an earlier
    // result from answering for this one.
    Materials::Clear();
    std::ofstream(dir_ / "materials" / "m.mat.json", std::ios::trunc) << c.json;
    const auto m = Materials::LoadFile(dir_ / "materials" / "m.mat.json");
    // Checks both directions at once: a material comes back exactly when the case expects no
    // error.
    EXPECT_EQ(m != nullptr, std::string(c.error).empty());
    if (*c.error) {
      // The file name and the reason must stand together in the log, so a maintainer can tell
      // which file was refused.
      EXPECT_TRUE(Log::Contains(std::string("m.mat.json: ") + c.error));
    }
  }
}

TEST_F(AssetLimitsTest, TimelineLengthsTimesAndCountsOutsideTheirRangesAreRefused) {
  // Builds a fragment that begins with a comma and lacks the closing brace, so it can follow
  // another member and the caller ends the object. The time is passed as text, which lets a case
  // write 1e300 exactly as a file would.
  const auto events = [](int n, const char* time) {
    std::string s = R"(, "events": [)";
    for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + R"({"time": )" + time + R"(, "function": "Hit"})";
    return s + "]";
  };
  struct Case {
    std::string json;
    std::string error;  // empty: parses
  };
  // The limits are tested from both sides: 3600 s and 4096 events parse, 3601 s and 4097 events do
  // not. The tiny length is inside the 0 to 3600 range and is refused only because the timeline
  // loops.
  const Case cases[] = {
      {R"({"length": 2, "loop": true)" + events(4096, "1") + "}", ""},
      {R"({"length": 3600})", ""},
      {R"({"length": 3601})", "\"length\" must be a number of seconds from 0 to 3600"},
      {R"({"length": 1e300})", "\"length\" must be a number of seconds from 0 to 3600"},
      {R"({"length": -1})", "\"length\" must be a number of seconds from 0 to 3600"},
      {R"({"length": 0.000001, "loop": true})", "a looping timeline lasts at least 0.01 s, not 1e-06"},
      {R"({"length": 2)" + events(4097, "1") + "}", "4097 events, more than the 4096 a timeline may hold"},
      {R"({"length": 2)" + events(1, "1e300") + "}", "event 0: time"},
      {R"({"length": 1, "events": [{"time": 0, "function": ")" + std::string(300, 'x') + R"("}]})",
       "event 0: needs a \"function\" name of at most 256 characters"},
  };
  for (const Case& c : cases) {
    // Cut to 80 characters because the cases with thousands of events would flood the failure
    // output.
    SCOPED_TRACE(c.json.substr(0, 80));
    AnimationTimeline t;
    std::string error;
    // Parse must succeed exactly when the case names no error; the reason it gives is compared
    // afterwards, by its beginning only.
    EXPECT_EQ(AnimationTimelines::Parse(c.json, "T", t, error), c.error.empty()) << error;
    if (!c.error.empty()) {
      EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
  }
}

}  // namespace
}  // namespace torvane::engine
