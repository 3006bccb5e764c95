// libFuzzer target: any bytes as a scene file and as a prefab file, through the parser and the
// template builder with the shipped prefabs at hand. A crash, a sanitizer report or an exception
// other than SceneFileError is a bug; a refused file is the expected outcome.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine_types.h"
#include "engine/log/log.h"
#include "engine/scenefile/scene_parser.h"
#include "engine/scenefile/scene_template.h"
#include "game/game_types.h"
#include "platform/platform_types.h"

namespace {

using namespace torvane::engine;
namespace fs = std::filesystem;

struct Shipped {
  std::map<std::string, std::shared_ptr<const SceneDocument>> prefabs;
};

const Shipped& Assets() {
  static const Shipped shipped = [] {
    Shipped s;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(TORVANE_SOURCE_ASSETS) / "prefabs", ec)) {
      std::string name = e.path().filename().string();
      const std::string suffix = ".prefab.json";
      if (!name.ends_with(suffix)) continue;
      name.resize(name.size() - suffix.size());
      std::ifstream in(e.path(), std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      try {
        s.prefabs[name] = std::make_shared<const SceneDocument>(
            SceneParser::Parse(text, SceneDocument::Kind::Prefab, name, "prefabs/" + name));
      } catch (const SceneFileError&) {
      }
    }
    return s;
  }();
  return shipped;
}

/// The file's own name as its "scene" or "prefab" key gives it, so that shipped files get past that check.
std::string OwnName(const std::string& text, const char* key) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object() && j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
  return "Fuzzed";
}

void Try(const std::string& text, SceneDocument::Kind kind) {
  const char* key = kind == SceneDocument::Kind::Scene ? "scene" : "prefab";
  const std::string name = OwnName(text, key);
  try {
    auto doc = std::make_shared<const SceneDocument>(SceneParser::Parse(text, kind, name, "fuzzed"));
    SceneTemplate::Build(doc, [&](const std::string& prefab) -> std::shared_ptr<const SceneDocument> {
      if (kind == SceneDocument::Kind::Prefab && prefab == name) return doc;
      auto it = Assets().prefabs.find(prefab);
      return it == Assets().prefabs.end() ? nullptr : it->second;
    });
  } catch (const SceneFileError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetEchoToStderr(false);
  RegisterEngineTypes();
  torvane::platform::RegisterPlatformTypes();
  torvane::game::RegisterGameTypes();
  Assets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Try(text, SceneDocument::Kind::Scene);
  Try(text, SceneDocument::Kind::Prefab);
  Log::Clear();
  return 0;
}
