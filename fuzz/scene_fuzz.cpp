// libFuzzer target over every asset kind the engine reads: any bytes as a scene, a prefab, a
// material, an animation timeline, the tag list, a sound clip, a texture, a font and a model (glTF
// and GLB), each through its real loader (the file reader included), and whatever loads is used:
// a scene or prefab is created in a world with physics and navigation and run for a few frames
// (so navigation-static geometry is built), a timeline is played by an animator, a sound is
// registered, a texture is decoded to pixels, a font is baked into glyph atlases and a model's
// vertices are read as the renderer uploads them. A crash, a sanitizer report, a hang or an exception other than
// SceneFileError is a bug; a refused file is the expected outcome.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_timelines.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/wav_clips.h"
#include "engine/core/asset_file.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/font_files.h"
#include "engine/render/image_files.h"
#include "engine/render/materials.h"
#include "engine/render/models.h"
#include "engine/scene/project_tags.h"
#include "engine/scene/tag.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_parser.h"
#include "engine/scenefile/scene_template.h"
#include "tests/support/all_types.h"
#include "tests/support/test_run.h"

namespace {

using namespace torvane::engine;
namespace fs = std::filesystem;

const fs::path& Scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("torvane-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

/// The bytes as a file, so that each kind goes through the same reader the game uses.
fs::path AsFile(const std::string& bytes, const std::string& name) {
  const fs::path file = Scratch() / name;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::map<std::string, std::shared_ptr<const SceneDocument>> ShippedPrefabs() {
  std::map<std::string, std::shared_ptr<const SceneDocument>> prefabs;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(TORVANE_SOURCE_ASSETS) / "prefabs", ec)) {
    std::string name = e.path().filename().string();
    const std::string suffix = ".prefab.json";
    if (!name.ends_with(suffix)) continue;
    name.resize(name.size() - suffix.size());
    std::string error;
    const auto text = ReadAssetFile(e.path(), asset_kinds::Scene, error);
    if (!text) continue;
    try {
      prefabs[name] = std::make_shared<const SceneDocument>(
          SceneParser::Parse(*text, SceneDocument::Kind::Prefab, name, "prefabs/" + name));
    } catch (const SceneFileError&) {
    }
  }
  return prefabs;
}

const std::map<std::string, std::shared_ptr<const SceneDocument>>& Prefabs() {
  static const auto prefabs = ShippedPrefabs();
  return prefabs;
}

/// The file's own name as its "scene" or "prefab" key gives it, so that shipped files get past that check.
std::string OwnName(const std::string& text, const char* key) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object() && j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
  return "Fuzzed";
}

/// A fresh run and world with physics and navigation, as the host makes them.
struct Sandbox {
  torvane::test_support::TestRun run;
  World world;
  Sandbox() {
    PhysicsWorld::Install(world);
    NavMeshWorld::Install(world);
  }
  void Frames() {
    for (double dt : {0.02, 0.5, 1.0 / 60}) world.RunFrame(dt);
  }
};

void TryScene(const std::string& text, SceneDocument::Kind kind) {
  const char* key = kind == SceneDocument::Kind::Scene ? "scene" : "prefab";
  const std::string name = OwnName(text, key);
  std::shared_ptr<const SceneTemplate> tmpl;
  try {
    auto doc = std::make_shared<const SceneDocument>(SceneParser::Parse(text, kind, name, "fuzzed"));
    tmpl = SceneTemplate::Build(doc, [&](const std::string& prefab) -> std::shared_ptr<const SceneDocument> {
      if (kind == SceneDocument::Kind::Prefab && prefab == name) return doc;
      auto it = Prefabs().find(prefab);
      return it == Prefabs().end() ? nullptr : it->second;
    });
  } catch (const SceneFileError&) {
    return;
  }
  Sandbox box;
  if (kind == SceneDocument::Kind::Scene) {
    box.world.SetSceneSource([tmpl](const std::string&) -> SceneCreator { return [tmpl] { tmpl->Create(); }; });
    box.world.LoadScene(name);
  } else {
    tmpl->Create();
  }
  box.Frames();
  box.world.DestroyEverything();
}

void TryMaterial(const std::string& text) {
  Materials::Clear();
  if (auto m = Materials::LoadFile(AsFile(text, "fuzzed.mat.json"))) Materials::CreateInstance(*m);
  Materials::Clear();
}

void TryTimeline(const std::string& text) {
  AnimationTimelines::Clear();
  if (!AnimationTimelines::LoadFile(AsFile(text, "Fuzzed.anim.json"))) return;
  Sandbox box;
  GameObject* o = GameObject::Create("Animated");
  o->SetActive(false);
  auto* animator = o->AddComponent<Animator>();
  animator->controller = "Fuzzed";
  o->SetActive(true);
  box.Frames();
  animator->SetSpeed(1e30f);
  box.Frames();
  box.world.DestroyEverything();
  AnimationTimelines::Clear();
}

void TryTags(const std::string& text) { ProjectTags::Load(AsFile(text, "tags.json")); }

void TrySound(const std::string& text) {
  std::string error;
  if (auto decoded = WavClips::Decode(std::vector<unsigned char>(text.begin(), text.end()), error))
    AudioClips::SetSamples("fuzzed", std::move(decoded->samples), decoded->sampleRate, decoded->channels);
}

void TryTexture(const std::string& text) {
  std::string error;
  if (auto img = ImageFiles::Load(AsFile(text, "fuzzed.png"), /*bottomUp=*/true, error)) {
    // Every pixel is there to upload.
    if (img->rgba.size() != static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height) * 4) std::abort();
  }
}

void TryFont(const std::string& text) {
  std::string error;
  const auto bytes = FontFiles::Load(AsFile(text, "fuzzed.ttf"), error);
  if (!bytes) return;
  // The smallest and the largest size the interface bakes.
  for (float pixels : {13.0f, 100.0f}) FontFiles::Bake(*bytes, pixels, error);
}

/// What the renderer's upload reads of a model: each primitive through its geometry number, every
/// vertex an index names.
void Use(const Model& model) {
  float sum = 0;
  for (const ModelPart& part : model.parts)
    for (const ModelPrimitive& p : part.primitives) {
      const ModelPrimitive* g = Models::Geometry(p.geometry);
      if (g != &p) std::abort();
      for (std::uint32_t i : g->indices) sum += g->positions.at(i).x + g->normals.at(i).y;
    }
  volatile float keep = sum;
  (void)keep;
}

void TryModel(const std::string& text) {
  // As a glTF file the renderer looks up by name, and as GLB bytes.
  Models::SetDirectory(Scratch());
  AsFile(text, "Fuzzed.gltf");
  if (auto model = Models::Load("Fuzzed")) Use(*model);
  Models::Clear();
  std::string error;
  if (auto model = Models::Decode(text, /*binary=*/true, "FuzzedBinary", error)) Use(*model);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetEchoToStderr(false);
  torvane::test_support::RegisterAllTypes();
  Prefabs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  torvane::test_support::TestRun run;  // materials and run-wide values live in a run
  TryScene(text, SceneDocument::Kind::Scene);
  TryScene(text, SceneDocument::Kind::Prefab);
  TryMaterial(text);
  TryTimeline(text);
  TryTags(text);
  TrySound(text);
  TryTexture(text);
  TryFont(text);
  TryModel(text);
  // The shipped tag list back, so that the next input's scenes can use its tags.
  ProjectTags::Load(fs::path(TORVANE_SOURCE_ASSETS) / "settings" / "tags.json");
  Log::Clear();
  return 0;
}
