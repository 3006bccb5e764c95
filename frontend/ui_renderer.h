#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect.h"
#include "frontend/ui_renderer_occlusion.h"
#include "frontend/ui_sprites.h"

struct ImDrawList;
struct ImFont;
struct ImGuiContext;
struct ImVec2;

namespace torvane::engine {
class GameObject;
class Image;
class Slider;
class Text;
class World;
}  // namespace torvane::engine

namespace torvane::frontend {

class UiFonts;
class UiGlBackend;

/// A label as it was drawn, in window pixels from the top-left corner (for screenshot checks).
struct DrawnText {
  std::string path;
  std::string text;
  float x, y, width, height;
  engine::Color color;
};

/// Draws the engine's interface widgets with Dear ImGui's draw lists: images (their sprite from
/// the atlas, turned with their object, wholly or partly filled; a plain or rounded rectangle
/// without one), text labels in DejaVu Sans, sliders, buttons with pressed and disabled looks,
/// the focused control's outline, and scroll views clipped to their viewports. Interface units
/// are scaled to window pixels by `scale`; later objects in hierarchy order are drawn over
/// earlier ones, and what a later solid panel wholly hides is not drawn at all.
class UiRenderer {
 public:
  /// Needs a current GL context; fonts come from `fontDir` (DejaVuSans.ttf, DejaVuSans-Bold.ttf),
  /// sprites from the PNGs of `spriteDir` (none when empty).
  explicit UiRenderer(const std::filesystem::path& fontDir, const std::filesystem::path& spriteDir = {});
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  /// Starts a frame for a window of `width` x `height` pixels.
  void BeginFrame(int width, int height, double deltaSeconds);
  /// Draws the world's interface. `pressed` is the element the pointer holds down (drawn
  /// pressed), `focused` the one the keyboard or pad is on (outlined). The images of each newly
  /// loaded scene are checked against the atlas; a sprite it lacks is logged by name.
  void DrawWorld(const engine::World& world, float scale, engine::ObjectId pressed, engine::ObjectId focused = {});
  /// Sends the frame's draw lists to OpenGL.
  void EndFrame();
  /// The draw calls the last frame's interface took.
  int drawCalls() const;

  /// The list under the interface's overlay (adverts draw here, over everything).
  ImDrawList* overlay() const;
  /// A font near `pixels` tall (bold or regular) and the size to pass with it.
  ImFont* FontFor(float pixels, bool bold) const;
  const std::vector<DrawnText>& texts() const { return texts_; }
  /// Whether the last drawn frame had an element catching the pointer at this interface point.
  bool PointerOverElement(engine::Vec2 point) const;
  const SpriteAtlas& sprites() const { return sprites_; }
  /// Leaves out the on-screen driving pads (a player on keys or a pad does not need them); their
  /// tutorial hints still show.
  void SetTouchControlsHidden(bool hidden) { touchControlsHidden_ = hidden; }

 private:
  void Walk(const engine::GameObject& o, float dim);
  void DrawImage(const engine::GameObject& o, const engine::Image& img, const engine::Rect& r, const ImVec2& a, const ImVec2& b,
                 float dim);
  void DrawSprite(const SpriteFrame& frame, const engine::Image& img, const ImVec2& a, const ImVec2& b, unsigned colour, float turn,
                  const engine::GameObject& o);
  void RadialFan(const engine::Image& img, const ImVec2& a, const ImVec2& b, unsigned colour, const SpriteFrame* frame);
  void DrawText(const engine::GameObject& o, const engine::Text& text, const engine::Rect& r, const ImVec2& a, const ImVec2& b,
                float dim);
  void DrawSlider(const engine::Slider& slider, const engine::Rect& r, const ImVec2& a, const ImVec2& b, float dim);
  void DrawFocus(const ImVec2& a, const ImVec2& b);
  /// Counts a draw reaching over [a, b]; whether it is to be drawn now.
  bool Shows(const ImVec2& a, const ImVec2& b);

  ImGuiContext* context_ = nullptr;
  std::unique_ptr<UiFonts> fonts_;
  std::unique_ptr<UiGlBackend> gl_;
  SpriteAtlas sprites_;
  unsigned atlasTexture_ = 0;
  int checkedScenes_ = -1;
  bool touchControlsHidden_ = false;
  std::vector<DrawnText> texts_;
  std::vector<engine::Rect> targets_;
  float scale_ = 1;
  float height_ = 0;
  engine::ObjectId pressed_{};
  engine::ObjectId focused_{};
  // The first of each frame's two walks only notes where solid panels lie.
  bool collecting_ = false;
  UiOcclusion occlusion_;
};

}  // namespace torvane::frontend
