#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect.h"

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace torvane::engine {
class GameObject;
class World;
}  // namespace torvane::engine

namespace torvane::frontend {

class UiFonts;

/// A label as it was drawn, in window pixels from the top-left corner (for screenshot checks).
struct DrawnText {
  std::string path;
  std::string text;
  float x, y, width, height;
  engine::Color color;
};

/// Draws the engine's interface widgets with Dear ImGui's draw lists: images (plain or rounded
/// rectangles, partly filled), text labels in DejaVu Sans, sliders, buttons with pressed and
/// disabled looks, and scroll views clipped to their viewports. Interface units are scaled to
/// window pixels by `scale`; later objects in hierarchy order are drawn over earlier ones.
class UiRenderer {
 public:
  /// Needs a current GL context; fonts come from `fontDir` (DejaVuSans.ttf, DejaVuSans-Bold.ttf).
  explicit UiRenderer(const std::filesystem::path& fontDir);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  /// Starts a frame for a window of `width` x `height` pixels.
  void BeginFrame(int width, int height, double deltaSeconds);
  /// Draws the world's interface. `pressed` is the element the pointer holds down (drawn pressed).
  void DrawWorld(const engine::World& world, float scale, engine::ObjectId pressed);
  /// Sends the frame's draw lists to OpenGL.
  void EndFrame();

  /// The list under the interface's overlay (adverts draw here, over everything).
  ImDrawList* overlay() const;
  /// A font near `pixels` tall (bold or regular) and the size to pass with it.
  ImFont* FontFor(float pixels, bool bold) const;
  const std::vector<DrawnText>& texts() const { return texts_; }
  /// Whether the last drawn frame had an element catching the pointer at this interface point.
  bool PointerOverElement(engine::Vec2 point) const;

 private:
  void Walk(const engine::GameObject& o, float tint, int depth);

  ImGuiContext* context_ = nullptr;
  std::unique_ptr<UiFonts> fonts_;
  std::vector<DrawnText> texts_;
  std::vector<engine::Rect> targets_;
  float scale_ = 1;
  float height_ = 0;
  engine::ObjectId pressed_{};
};

}  // namespace torvane::frontend
