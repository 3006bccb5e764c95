#pragma once
#include <string>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// One promoted game of the cross-promotion: its clips and store pages (scene data).
class AdsProperties : public engine::Component {
 public:
  /// Display name; nothing reads it.
  std::string gameName;
  /// Names of the game's promotional video clips.
  std::vector<std::string> videoClips;
  /// The store page opened when the video is tapped, on every platform.
  std::string androidGameURL;
  /// Nothing reads it.
  std::string iOSGameURL;

  static void Register(engine::TypeBuilder<AdsProperties>& t);
};

}  // namespace torvane::game
