#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace torvane::engine {

/// The scene and prefab files under an assets folder (`scenes/NAME.scene.json`,
/// `prefabs/NAME.prefab.json`), turned into objects of the current world through reflection.
/// Files are parsed once and kept until they change on disk. Main thread only.
class SceneFiles {
 public:
  explicit SceneFiles(std::filesystem::path assetsDir);
  ~SceneFiles();
  SceneFiles(const SceneFiles&) = delete;
  SceneFiles& operator=(const SceneFiles&) = delete;

  /// The scene source to hand to World::SetSceneSource; it stays valid after this object is gone.
  SceneSource Source();
  /// Adds a scene's objects to the current world (the scene already there stays); false after
  /// logging why when the file or one of its prefabs is broken, and then nothing is created.
  bool LoadInto(const std::string& sceneName);
  /// Creates a prefab's objects at run time; logs and returns null when the prefab is broken.
  GameObject* InstantiatePrefab(const std::string& prefabName, Transform* parent = nullptr);
  /// The problem with a scene file and its prefabs, or nothing when it would load. Does not log.
  std::optional<std::string> Validate(const std::string& sceneName);
  std::optional<std::string> ValidatePrefab(const std::string& prefabName);
  /// Checks every scene and prefab file in the folder; one message per broken file.
  std::vector<std::string> ValidateAll();

  std::filesystem::path ScenePath(const std::string& sceneName) const;
  std::filesystem::path PrefabPath(const std::string& prefabName) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;  // shared with the scene sources handed out
};

}  // namespace torvane::engine
