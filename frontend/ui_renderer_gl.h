#pragma once
#include <memory>

struct ImDrawData;

namespace torvane::frontend {

class GlProgram;

/// Sends Dear ImGui's draw lists to OpenGL, spending per pixel only what the pixel needs: runs of
/// plain-coloured triangles (those on the atlas's white pixel) go through a shader that reads no
/// texture, and the solid ones among them are written without blending. The order of the lists
/// is kept, so what shows is what ImGui's own backend would draw. Fills of one colour take it
/// uninterpolated. Owns the font atlas's texture.
class UiGlBackend {
 public:
  /// Needs a current GL context and the current ImGui context's fonts built or ready to build.
  UiGlBackend();
  ~UiGlBackend();
  UiGlBackend(const UiGlBackend&) = delete;
  UiGlBackend& operator=(const UiGlBackend&) = delete;

  bool ok() const { return ok_; }
  void Render(const ImDrawData& data);
  /// Draw calls the last frame took.
  int drawCalls() const { return drawCalls_; }

 private:
  std::unique_ptr<GlProgram> textured_, plain_, flat_;
  int texturedProjection_ = -1, plainProjection_ = -1, flatProjection_ = -1;
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0, fontTexture_ = 0;
  bool ok_ = false;
  int drawCalls_ = 0;
};

}  // namespace torvane::frontend
