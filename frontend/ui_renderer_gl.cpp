/*
 * Turns a frame of ImGui draw lists into GL draw calls, picking a shader and blend mode for each
 * stretch of triangles. The constructor builds three programs, one shared vertex layout and the
 * font texture, whose id is handed to ImGui so that commands using it can be recognised. Render
 * uploads each list in turn, sorts a font command's triangles into runs by kind, folds small runs
 * into textured batches and draws them in their first order. If a program fails to build, ok_
 * stays false and Render draws nothing.
 */
#include "frontend/ui_renderer_gl.h"

#include "frontend/gl.h"
#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/log/log.h"
#include "frontend/gl_program.h"

namespace torvane::frontend {

namespace {

// The locations are fixed here because one vertex array, set up in the constructor, feeds all
// three programs.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

const char* kTexturedFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// A software rasteriser pays for every texture read; the white pixel's read changes nothing.
const char* kPlainVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

const char* kPlainFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// A fill of one colour (a panel's inside, a dimmer) needs no colour interpolated per pixel.
const char* kFlatVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
flat out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

// A flat input takes its value from one corner of the triangle, so it fits only where all three
// corners share a colour.
const char* kFlatFs = R"(#version 330 core
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Textured: glyphs and sprites. Plain: blended fills whose colour varies (anti-aliased edges).
// Flat: blended fills of one colour. Solid: opaque fills of one colour, not blended.
enum class Kind { Textured, Plain, Flat, Solid };

// One stretch of neighbouring triangles of the same kind within a command. The runs cover the
// command without gaps, so neighbours can be joined by adding their counts.
struct Run {
  Kind kind;
  unsigned first, count;  // indices into the command's
  float area;             // pixels covered
};

}  // namespace

UiGlBackend::UiGlBackend()
    : textured_(std::make_unique<GlProgram>()), plain_(std::make_unique<GlProgram>()), flat_(std::make_unique<GlProgram>()) {
  // The chain stops at the first program that fails. The early return below then leaves the buffer
  // and texture names at 0, which the destructor tests for.
  ok_ = textured_->Build("interface", kVs, kTexturedFs) && plain_->Build("interface plain", kPlainVs, kPlainFs) &&
        flat_->Build("interface flat", kFlatVs, kFlatFs);
  if (!ok_) return;
  texturedProjection_ = textured_->Uniform("uProjection");
  plainProjection_ = plain_->Uniform("uProjection");
  flatProjection_ = flat_->Uniform("uProjection");
  textured_->Use();
  // The sampler reads texture unit 0, the one Render makes active. A uniform is set on the program
  // in use, hence the Use before it.
  glUniform1i(textured_->Uniform("uTexture"), 0);
  glUseProgram(0);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array records this index buffer binding, so it has to be bound while vao_ is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // Colour is four packed bytes, normalised so that 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "torvane";
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // The pixels belong to the atlas, which builds itself here if it has not been built yet; nothing
  // is to be freed.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  glGenTextures(1, &fontTexture_);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  // Glyphs are baked two to a pixel across and read between texels; linear keeps them smooth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Commands that draw text or plain fills carry this id, and Render compares against it to tell
  // them from sprites.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_)));
}

UiGlBackend::~UiGlBackend() {
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void UiGlBackend::Render(const ImDrawData& data) {
  drawCalls_ = 0;
  const int fbWidth = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
  const int fbHeight = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
  // An empty display area has to stop here, as the projection below divides by its width and
  // height. The call count is already 0 by then.
  if (!ok_ || fbWidth <= 0 || fbHeight <= 0 || data.CmdListsCount == 0) return;

  // What is read here is put back at the end, so that drawing the interface does not disturb the
  // caller's viewport, scissor box and these five switches.
  GLint viewport[4], scissor[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_SCISSOR_BOX, scissor);
  const GLboolean blend = glIsEnabled(GL_BLEND), cull = glIsEnabled(GL_CULL_FACE), depth = glIsEnabled(GL_DEPTH_TEST),
                  stencil = glIsEnabled(GL_STENCIL_TEST), scissorTest = glIsEnabled(GL_SCISSOR_TEST);

  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
#ifndef TORVANE_GLES
  // OpenGL ES has no polygon mode.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
#endif
  glViewport(0, 0, fbWidth, fbHeight);
  const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // Maps display units to clip space with y down. For an 800 by 600 display at the origin, (0, 0)
  // goes to (-1, 1) and (800, 600) to (1, -1).
  const float projection[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  textured_->Use();
  glUniformMatrix4fv(texturedProjection_, 1, GL_FALSE, projection);
  plain_->Use();
  glUniformMatrix4fv(plainProjection_, 1, GL_FALSE, projection);
  flat_->Use();
  glUniformMatrix4fv(flatProjection_, 1, GL_FALSE, projection);
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);

  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  const auto fontId = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_));
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  std::vector<Run> runs;
  // These three mirror the GL state so that draw changes only what differs. They have to start in
  // step with it: no program chosen yet and blending on.
  const GlProgram* program = nullptr;
  bool blending = true;
  glEnable(GL_BLEND);
  ImTextureID boundTexture = nullptr;

  // Issues one batch, with `first` counted from the start of the list's index buffer. Solid and
  // Flat share a program and differ only in blending: at full alpha the blend would give the
  // source colour anyway.
  auto draw = [&](Kind kind, ImTextureID texture, unsigned first, unsigned count) {
    if (count == 0) return;
    const GlProgram* wanted = kind == Kind::Textured ? textured_.get() : kind == Kind::Plain ? plain_.get() : flat_.get();
    if (wanted != program) {
      wanted->Use();
      program = wanted;
    }
    if ((kind != Kind::Solid) != blending) {
      blending = kind != Kind::Solid;
      if (blending) glEnable(GL_BLEND);
      else glDisable(GL_BLEND);
    }
    if (kind == Kind::Textured && texture != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(texture)));
      boundTexture = texture;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), indexType, reinterpret_cast<void*>(first * sizeof(ImDrawIdx)));
    ++drawCalls_;
  };

  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Each upload replaces the previous list's data in the same buffer, so a list's commands must
    // all be drawn before the next one is loaded.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
        continue;
      }
      const float x0 = (cmd.ClipRect.x - data.DisplayPos.x) * data.FramebufferScale.x;
      const float y0 = (cmd.ClipRect.y - data.DisplayPos.y) * data.FramebufferScale.y;
      const float x1 = (cmd.ClipRect.z - data.DisplayPos.x) * data.FramebufferScale.x;
      const float y1 = (cmd.ClipRect.w - data.DisplayPos.y) * data.FramebufferScale.y;
      if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
      // GL measures the scissor box from the bottom edge, so y is flipped. With a height of 600, a
      // clip from y 100 to 150 becomes a box at 450, 50 high.
      glScissor(static_cast<int>(x0), static_cast<int>(static_cast<float>(fbHeight) - y1), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0));
      // The white pixel's position means something only on the font atlas, so a command with
      // another texture is drawn whole.
      if (cmd.TextureId != fontId) {
        draw(Kind::Textured, cmd.TextureId, cmd.IdxOffset, cmd.ElemCount);
        continue;
      }
      // Split the command where its triangles change between glyphs, see-through fills and
      // solid fills; the order stays as it was. A draw call costs as much as some thousands of
      // pixels, so small fills stay with the glyphs (the white pixel's read changes nothing).
      const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
      runs.clear();
      for (unsigned i = 0; i < cmd.ElemCount; i += 3) {
        const ImDrawVert &v0 = vtx[idx[i]], &v1 = vtx[idx[i + 1]], &v2 = vtx[idx[i + 2]];
        // Exact comparison works because ImGui gives plain fills this very coordinate, copied and
        // not computed.
        const bool plain = v0.uv.x == white.x && v0.uv.y == white.y && v1.uv.x == white.x && v1.uv.y == white.y &&
                           v2.uv.x == white.x && v2.uv.y == white.y;
        const bool oneColour = v1.col == v0.col && v2.col == v0.col;
        const bool opaque = (v0.col & IM_COL32_A_MASK) == IM_COL32_A_MASK;
        const Kind kind = !plain ? Kind::Textured : !oneColour ? Kind::Plain : opaque ? Kind::Solid : Kind::Flat;
        // Half the cross product of two edges; the sign depends on winding, so it is dropped.
        // Corners (0, 0), (200, 0) and (0, 100) give 10000.
        const float area = std::abs((v1.pos.x - v0.pos.x) * (v2.pos.y - v0.pos.y) - (v2.pos.x - v0.pos.x) * (v1.pos.y - v0.pos.y)) / 2;
        if (!runs.empty() && runs.back().kind == kind) {
          runs.back().count += 3;
          runs.back().area += area;
        } else {
          runs.push_back({kind, i, 3, area});
        }
      }
      // A 200 by 100 rectangle is two triangles of 10000 each, which just reaches the limit and
      // keeps its own kind; a 100 by 100 one is drawn as textured.
      constexpr float kWorthACall = 20000;  // pixels
      Run merged{Kind::Textured, 0, 0, 0};
      // Small runs turn textured first and equal neighbours are then joined. A solid run of 30000
      // pixels, glyphs of 500 and an edge of 800 end as two calls, one solid and one textured.
      for (const Run& run : runs) {
        const Kind kind = run.area < kWorthACall ? Kind::Textured : run.kind;
        if (merged.count > 0 && kind != merged.kind) {
          draw(merged.kind, cmd.TextureId, cmd.IdxOffset + merged.first, merged.count);
          merged.count = 0;
        }
        // The batch starts at this run, with a count of 0 because the next line adds the run's
        // own.
        if (merged.count == 0) merged = {kind, run.first, 0, 0};
        merged.count += run.count;
      }
      // The loop draws a batch only when the kind changes, so the last one is still waiting here.
      if (merged.count > 0) draw(merged.kind, cmd.TextureId, cmd.IdxOffset + merged.first, merged.count);
    }
  }

  // The vertex array, texture and program are left unbound rather than restored, so later drawing
  // has to bind its own.
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  auto restore = [](GLenum cap, GLboolean on) {
    if (on) glEnable(cap);
    else glDisable(cap);
  };
  restore(GL_BLEND, blend);
  restore(GL_CULL_FACE, cull);
  restore(GL_DEPTH_TEST, depth);
  restore(GL_STENCIL_TEST, stencil);
  restore(GL_SCISSOR_TEST, scissorTest);
}

}  // namespace torvane::frontend
