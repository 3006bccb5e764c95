/*
 * Draws a world's interface objects as shapes and text in ImGui draw lists, within an ImGui
 * context of its own. A frame runs BeginFrame, DrawWorld and EndFrame in that order: the window
 * height is stored first, the background list is filled next, and the OpenGL backend finally
 * renders it. DrawWorld sends the object tree through the same drawing code twice, with
 * collecting_ telling the walks apart: the first gathers solid panels in occlusion_, the second
 * adds the shapes and records targets_ and texts_. Walk turns rectangles from interface units with
 * y up into pixels with y down, and passes both forms on.
 */
#include "frontend/ui_renderer.h"

#include "frontend/gl.h"
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "frontend/input_mapper.h"
#include "frontend/ui_fonts.h"
#include "frontend/ui_renderer_gl.h"

namespace torvane::frontend {

using namespace torvane::engine;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Any dim below 1 gives the same faded look; its exact value does not matter. Colour is pulled 70
// % of the way to its grey and alpha is cut to 55 %: opaque red (1, 0, 0) has grey 0.33 and
// becomes about (0.53, 0.23, 0.23) at alpha 0.55.
ImU32 ToImColor(Color c, float dim) {
  if (dim < 1) {
    const float grey = (c.r + c.g + c.b) / 3;
    c = {grey + (c.r - grey) * 0.3f, grey + (c.g - grey) * 0.3f, grey + (c.b - grey) * 0.3f, c.a * 0.55f};
  }
  return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f),
                                               std::clamp(c.b, 0.f, 1.f), std::clamp(c.a, 0.f, 1.f)));
}

Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

/// The turn of an element about the view axis, in radians clockwise on screen.
float ScreenTurn(const GameObject& o) {
  // A turn by t about z alone has z = sin(t/2) and w = cos(t/2), so twice the atan2 gives t back.
  // The minus sign turns counterclockwise with y up into clockwise with y down: a quarter turn
  // counterclockwise has z = w = 0.707 and yields -pi/2.
  const Quat q = o.transform().rotation();
  return -2 * std::atan2(q.z, q.w);
}

}  // namespace

UiRenderer::UiRenderer(const std::filesystem::path& fontDir, const std::filesystem::path& spriteDir) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  // The context has to be current before UiFonts is built, because that adds its fonts to the
  // current context's atlas.
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Null file names keep ImGui from writing its settings and log files to the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  fonts_ = std::make_unique<UiFonts>(fontDir);
  gl_ = std::make_unique<UiGlBackend>();
  if (!gl_->ok()) Log::Errorf("interface: its shaders do not build on this OpenGL; nothing of it is drawn");
  if (!spriteDir.empty()) {
    if (sprites_.Load(spriteDir) == 0)
      Log::Errorf("interface: no sprites in {}; images draw as plain panels", spriteDir.string());
    // From here on a current OpenGL context is required. DrawImage and DrawSlider test
    // atlasTexture_ before they draw from the atlas.
    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprites_.width(), sprites_.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprites_.pixels().data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

UiRenderer::~UiRenderer() {
  ImGui::SetCurrentContext(context_);
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
  // Released by hand while the ImGui context still exists; left to the member's own destructor, it
  // would go only after DestroyContext.
  gl_.reset();
  ImGui::DestroyContext(context_);
}

ImFont* UiRenderer::FontFor(float pixels, bool bold) const { return fonts_->FontFor(pixels, bold); }

void UiRenderer::BeginFrame(int width, int height, double deltaSeconds) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // ImGui asserts that the time step is positive, so a zero or negative one, as on a paused clock,
  // counts as a sixtieth of a second.
  io.DeltaTime = deltaSeconds > 0 ? static_cast<float>(deltaSeconds) : 1.0f / 60;
  ImGui::NewFrame();
  height_ = static_cast<float>(height);
}

// ImGui draws the foreground list after the background list that holds the interface, so whatever
// is added here lies on top. Call it between BeginFrame and EndFrame.
ImDrawList* UiRenderer::overlay() const { return ImGui::GetForegroundDrawList(); }

void UiRenderer::EndFrame() {
  ImGui::Render();
  gl_->Render(*ImGui::GetDrawData());
}

int UiRenderer::drawCalls() const { return gl_->drawCalls(); }

// The point is in interface units with y up, like the stored rectangles, not in window pixels. The
// answer reflects the latest DrawWorld, which rebuilds the list.
bool UiRenderer::PointerOverElement(Vec2 point) const {
  return std::any_of(targets_.begin(), targets_.end(), [&](const Rect& r) { return r.Contains(point); });
}

void UiRenderer::DrawWorld(const World& world, float scale, ObjectId pressed, ObjectId focused) {
  scale_ = scale;
  pressed_ = pressed;
  focused_ = focused;
  texts_.clear();
  targets_.clear();
  // Each scene's images are checked against the atlas once, as the scene arrives.
  if (atlasTexture_ && world.scenesLoaded() != checkedScenes_) {
    checkedScenes_ = world.scenesLoaded();
    for (const std::string& m : sprites_.Missing(world))
      Log::Errorf("interface: {}, which is not among the sprites of {}; it draws as a plain panel", m,
                  sprites_.folder().string());
  }
  // Twice over: the first walk only notes where solid panels lie, so that the second leaves out
  // what a later one hides (a software rasteriser pays for every pixel, seen or not).
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  occlusion_.Reset();
  // collecting_ is true for the first round and false for the second, after which the loop breaks
  // and leaves it false.
  for (collecting_ = true;; collecting_ = false) {
    occlusion_.Begin(display.x, display.y);
    for (const GameObject* root : world.roots()) Walk(*root, 1);
    if (!collecting_) break;
  }
}

bool UiRenderer::Shows(const ImVec2& a, const ImVec2& b) {
  // The occlusion test stands first on purpose: with the operands swapped, it would not be called
  // during the first walk. As the result is false throughout that walk, callers that return on
  // false add nothing to the draw list then.
  return occlusion_.Shows({a.x, a.y, b.x, b.y}) && !collecting_;
}

// Parents draw before their children and siblings draw in child order, so later objects lie on
// top. dim is passed by value: a disabled button fades itself and its descendants, but not its
// siblings. An inactive object drops its whole subtree, while one without an enabled RectTransform
// only skips its own drawing.
void UiRenderer::Walk(const GameObject& o, float dim) {
  if (!o.activeSelf()) return;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  if (touchControlsHidden_ && InputMapper::IsTouchPad(o)) {
    // Only the pad's hint is drawn.
    const Transform& t = o.transform();
    for (std::size_t i = 0, n = t.childCount(); i < n; ++i)
      if (t.GetChild(i)->gameObject().name() == "Hint") Walk(t.GetChild(i)->gameObject(), dim);
    return;
  }
  const RectTransform* rt = o.GetComponent<RectTransform>();
  bool clipped = false;
  if (rt && rt->enabled()) {
    const Rect r = rt->WorldRect();
    // a is the top left and b the bottom right corner on screen, so the upper edge comes from
    // max().y. With a window 720 high and scale 2, a rectangle from y 10 to 60 runs from 720 - 120
    // = 600 down to 720 - 20 = 700.
    const ImVec2 a(r.min.x * scale_, height_ - r.max().y * scale_);
    const ImVec2 b(r.max().x * scale_, height_ - r.min.y * scale_);
    // Settled in a loop of its own so that the fade reaches an image or text listed before the
    // button or toggle among the components.
    for (const auto& comp : o.components()) {
      if (!comp->enabled()) continue;
      if (auto* sel = dynamic_cast<const Button*>(comp.get()); sel && !sel->interactable) dim = std::min(dim, 0.5f);
      if (auto* sel = dynamic_cast<const Toggle*>(comp.get()); sel && !sel->interactable) dim = std::min(dim, 0.5f);
    }
    for (const auto& comp : o.components()) {
      Component* c = comp.get();
      if (!c->enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(c)) DrawImage(o, *img, r, a, b, dim);
      else if (auto* text = dynamic_cast<Text*>(c)) DrawText(o, *text, r, a, b, dim);
      else if (auto* slider = dynamic_cast<Slider*>(c)) DrawSlider(*slider, r, a, b, dim);
      else if (auto* scroll = dynamic_cast<ScrollRect*>(c)) {
        const RectTransform* vp = scroll->viewport ? scroll->viewport.get() : rt;
        const Rect vr = vp->WorldRect();
        const ImVec2 ca(vr.min.x * scale_, height_ - vr.max().y * scale_), cb(vr.max().x * scale_, height_ - vr.min.y * scale_);
        // The clip stays in force until the children are drawn. The draw list gets it in the
        // second walk only, and the pop below must keep the same condition or the clip stack goes
        // out of balance; occlusion_ needs it in both walks.
        if (!collecting_) dl->PushClipRect(ca, cb, true);
        occlusion_.PushClip({ca.x, ca.y, cb.x, cb.y});
        clipped = true;
      }
    }
    // Drawn after the object's own components but before its children, which can therefore cover
    // the outline.
    if (focused_ && o.id() == focused_) DrawFocus(a, b);
  }
  const Transform& t = o.transform();
  for (std::size_t i = 0, n = t.childCount(); i < n; ++i) Walk(t.GetChild(i)->gameObject(), dim);
  if (clipped) {
    if (!collecting_) dl->PopClipRect();
    occlusion_.PopClip();
  }
}

void UiRenderer::DrawFocus(const ImVec2& a, const ImVec2& b) {
  // The keyboard's and the pad's place: a bright double outline just outside the control.
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const float pad = std::max(2.0f, 4 * scale_), round = std::min(16.0f * scale_, (b.y - a.y) * 0.3f);
  const ImVec2 oa(a.x - pad, a.y - pad), ob(b.x + pad, b.y + pad);
  const float edge = std::max(3.0f, 6 * scale_);
  // The tested box is widened by the stroke width, so an outline whose rim alone is visible is
  // still drawn.
  if (!Shows(ImVec2(oa.x - edge, oa.y - edge), ImVec2(ob.x + edge, ob.y + edge))) return;
  // Both strokes follow the same path, the wide dark one first. At scale 1 they are 6 and 3.5
  // pixels thick, which leaves about 1.25 pixels of dark on either side of the yellow and makes it
  // readable on any background.
  dl->AddRect(oa, ob, IM_COL32(20, 24, 32, 220), round, 0, std::max(3.0f, 6 * scale_));
  dl->AddRect(oa, ob, IM_COL32(255, 214, 64, 255), round, 0, std::max(2.0f, 3.5f * scale_));
}

void UiRenderer::DrawImage(const GameObject& o, const Image& img, const Rect& r, const ImVec2& a, const ImVec2& b, float dim) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  // Recorded before the alpha test, so a fully transparent image still counts as a pointer target.
  if (img.raycastTarget && !collecting_) targets_.push_back(r);
  const bool pressedHere = pressed_ && o.id() == pressed_;
  const Color col = pressedHere ? Darker(img.color, 0.72f) : img.color;
  if (col.a <= 0.001f) return;
  const ImU32 u = ToImColor(col, dim);
  const float w = b.x - a.x, h = b.y - a.y;
  // A fill of 0.999 or more takes the ordinary whole-image path, and one of 0.001 or less draws
  // nothing.
  const bool filled = img.imageType == Image::Type::Filled && img.fillAmount() < 0.999f;
  if (filled && img.fillAmount() <= 0.001f) return;

  const SpriteFrame* frame = img.sprite.empty() ? nullptr : sprites_.Find(img.sprite);
  if (frame && atlasTexture_) {
    // Turned about its pivot, a sprite may reach past its rectangle: a whole diagonal is room enough.
    const float turn = ScreenTurn(o);
    const float reach = std::abs(turn) < 1e-4f ? 2.0f : std::sqrt(w * w + h * h) + 2;
    if (!Shows(ImVec2(a.x - reach, a.y - reach), ImVec2(b.x + reach, b.y + reach))) return;
    ImVec2 pa = a, pb = b;
    if (img.preserveAspect && frame->height > 0) {
      const float aspect = static_cast<float>(frame->width) / static_cast<float>(frame->height);
      // Fits the largest rectangle of the sprite's proportions and centres it. A square sprite in
      // a 200 by 100 box gets fw = min(200, 100 * 1) = 100 and fh = 100, with 50 pixels free on
      // the left and right.
      const float fw = std::min(w, h * aspect), fh = fw / aspect;
      pa = ImVec2((a.x + b.x - fw) / 2, (a.y + b.y - fh) / 2);
      pb = ImVec2(pa.x + fw, pa.y + fh);
    }
    DrawSprite(*frame, img, pa, pb, u, turn, o);
    return;
  }

  // A panel that fills the window, within a pixel, keeps square corners, since rounded ones would
  // let the world show through at the window's corners.
  const bool fullScreen = w >= ImGui::GetIO().DisplaySize.x - 1 && h >= ImGui::GetIO().DisplaySize.y - 1;
  const float round = fullScreen ? 0.0f : std::min(14.0f * scale_, std::min(w, h) * 0.22f);
  const float edge = std::max(1.0f, 1.5f * scale_) + 1;
  if (!Shows(ImVec2(a.x - edge, a.y - edge), ImVec2(b.x + edge, b.y + edge))) {
    // The first walk always ends here, as Shows is false then. Only a whole panel with full alpha
    // may hide others; a dimmed one never qualifies, because ToImColor cuts its alpha. Sprites
    // returned earlier and are not noted, as their pixels may be transparent.
    if (collecting_ && !filled && (u & IM_COL32_A_MASK) == IM_COL32_A_MASK) occlusion_.NoteSolid({a.x, a.y, b.x, b.y}, round);
    return;
  }
  if (!filled) {
    const std::optional<PixelBox> hole = round < 0.5f ? occlusion_.HoleIn({a.x, a.y, b.x, b.y}) : std::nullopt;
    if (hole) {
      // A dimmer under a solid window: only the frame around the window shows.
      const PixelBox& h0 = *hole;
      // The top and bottom strips take the full width and the side strips only the hole's height,
      // so none overlap. A see-through colour would be blended twice where they did.
      dl->AddRectFilled(a, ImVec2(b.x, h0.y0), u);
      dl->AddRectFilled(ImVec2(a.x, h0.y1), b, u);
      dl->AddRectFilled(ImVec2(a.x, h0.y0), ImVec2(h0.x0, h0.y1), u);
      dl->AddRectFilled(ImVec2(h0.x1, h0.y0), ImVec2(b.x, h0.y1), u);
    } else {
      dl->AddRectFilled(a, b, u, round);
    }
    // Pale see-through controls get a faint edge so they still read over snow and sky.
    if (!fullScreen && col.a < 0.6f && col.r + col.g + col.b > 2.2f)
      dl->AddRect(a, b, ToImColor({0, 0, 0, 0.22f}, dim), round, 0, std::max(1.0f, 1.5f * scale_));
    return;
  }
  const float f = img.fillAmount();
  switch (img.fillMethod) {
    case Image::FillMethod::Horizontal:
      // Origin 1 fills from the right, other values from the left: at 0.25 of a 200 pixel bar, the
      // right-hand fill starts at b.x - 50.
      if (img.fillOrigin == 1) dl->AddRectFilled(ImVec2(b.x - w * f, a.y), b, u, round);
      else dl->AddRectFilled(a, ImVec2(a.x + w * f, b.y), u, round);
      break;
    case Image::FillMethod::Vertical:
      // Here origin 1 means the top edge, and other values fill upwards from the bottom.
      if (img.fillOrigin == 1) dl->AddRectFilled(a, ImVec2(b.x, a.y + h * f), u, round);
      else dl->AddRectFilled(ImVec2(a.x, b.y - h * f), b, u, round);
      break;
    default: RadialFan(img, a, b, u, nullptr); break;
  }
}

void UiRenderer::RadialFan(const Image& img, const ImVec2& a, const ImVec2& b, unsigned u, const SpriteFrame* frame) {
  // A pie from the fill's origin (bottom, right, top, left for 0..3), clipped to the rectangle;
  // with a sprite each corner of the fan takes the sprite's pixels under it.
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const float w = b.x - a.x, h = b.y - a.y;
  const ImVec2 c0((a.x + b.x) / 2, (a.y + b.y) / 2);
  // Half the diagonal, so the fan reaches the rectangle's corners before its rim is clamped.
  const float radius = std::sqrt(w * w + h * h) / 2;
  const float starts[] = {kPi / 2, 0, -kPi / 2, kPi};  // screen angles, y down
  const float start = starts[std::clamp(img.fillOrigin, 0, 3)];
  const float f = img.fillAmount();
  // With y down, growing angles run clockwise on screen, hence the positive sign for a clockwise
  // fill.
  const float sweep = 2 * kPi * f * (img.fillClockwise ? 1.0f : -1.0f);
  // A full circle gets 64 wedges of about 5.6 degrees, a quarter 16 of the same size; tiny fills
  // still get three.
  const int steps = std::max(3, static_cast<int>(64 * f));
  auto uv = [&](ImVec2 p) {
    // The font texture's white pixel leaves the vertex colour unchanged, which gives a plain fill
    // without switching textures.
    if (!frame) return ImGui::GetFontTexUvWhitePixel();
    const float s = std::clamp((p.x - a.x) / w, 0.0f, 1.0f), t = std::clamp((p.y - a.y) / h, 0.0f, 1.0f);
    return ImVec2(frame->u0 + (frame->u1 - frame->u0) * s, frame->v0 + (frame->v1 - frame->v0) * t);
  };
  dl->PushClipRect(a, b, true);
  // The primitives below carry no texture of their own and use the list's current one, so the
  // atlas must be pushed before they are reserved and popped afterwards.
  if (frame) dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(atlasTexture_)));
  for (int i = 0; i < steps; ++i) {
    const float t0 = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
    const float t1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(steps);
    // Corners pulled in to the rectangle, so the sprite is sampled inside its frame.
    auto edge = [&](float t) {
      ImVec2 p(c0.x + radius * std::cos(t), c0.y + radius * std::sin(t));
      return ImVec2(std::clamp(p.x, a.x, b.x), std::clamp(p.y, a.y, b.y));
    };
    // A wedge is split so that a corner of the rectangle inside it is kept.
    const ImVec2 p0 = edge(t0), p1 = edge(t1), pm = edge((t0 + t1) / 2);
    const ImVec2 tri[2][3] = {{c0, p0, pm}, {c0, pm, p1}};
    for (const auto& tr : tri) {
      // PrimVtx writes a vertex and its index together, so three of each match the three calls
      // exactly.
      dl->PrimReserve(3, 3);
      for (const ImVec2& p : tr) dl->PrimVtx(p, uv(p), u);
    }
  }
  if (frame) dl->PopTextureID();
  dl->PopClipRect();
}

void UiRenderer::DrawSprite(const SpriteFrame& frame, const Image& img, const ImVec2& a, const ImVec2& b, ImU32 u, float turn,
                            const GameObject& o) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const auto tex = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(atlasTexture_));
  const float f = img.fillAmount();
  // Partial fills cut the texture coordinates by the same fraction as the rectangle, so the
  // picture is uncovered rather than squeezed. At 0.25 from the left, the first quarter of the
  // frame lands on the first quarter of the rectangle.
  if (img.imageType == Image::Type::Filled && f < 0.999f) {
    switch (img.fillMethod) {
      case Image::FillMethod::Horizontal: {
        const bool fromRight = img.fillOrigin == 1;
        const ImVec2 pa = fromRight ? ImVec2(b.x - (b.x - a.x) * f, a.y) : a;
        const ImVec2 pb = fromRight ? b : ImVec2(a.x + (b.x - a.x) * f, b.y);
        const float u0 = fromRight ? frame.u1 - (frame.u1 - frame.u0) * f : frame.u0;
        const float u1 = fromRight ? frame.u1 : frame.u0 + (frame.u1 - frame.u0) * f;
        dl->AddImage(tex, pa, pb, ImVec2(u0, frame.v0), ImVec2(u1, frame.v1), u);
        return;
      }
      case Image::FillMethod::Vertical: {
        const bool fromTop = img.fillOrigin == 1;
        const ImVec2 pa = fromTop ? a : ImVec2(a.x, b.y - (b.y - a.y) * f);
        const ImVec2 pb = fromTop ? ImVec2(b.x, a.y + (b.y - a.y) * f) : b;
        // v0 belongs to the sprite's top edge, so a fill from the bottom keeps v1 and moves v0
        // towards it.
        const float v0 = fromTop ? frame.v0 : frame.v1 - (frame.v1 - frame.v0) * f;
        const float v1 = fromTop ? frame.v0 + (frame.v1 - frame.v0) * f : frame.v1;
        dl->AddImage(tex, pa, pb, ImVec2(frame.u0, v0), ImVec2(frame.u1, v1), u);
        return;
      }
      default: RadialFan(img, a, b, u, &frame); return;
    }
  }
  if (std::abs(turn) < 1e-4f) {
    dl->AddImage(tex, a, b, ImVec2(frame.u0, frame.v0), ImVec2(frame.u1, frame.v1), u);
    return;
  }
  // Turned about its pivot (a needle about its foot).
  const RectTransform* rt = o.GetComponent<RectTransform>();
  const Vec2 pv = rt ? rt->pivot : Vec2(0.5f, 0.5f);
  // The pivot is given as fractions from the bottom left, so y is measured up from b.y. For a
  // rectangle from (0, 0) to (100, 40), pivot (0.5, 0) is the point (50, 40), the middle of the
  // bottom edge.
  const ImVec2 pivot(a.x + (b.x - a.x) * pv.x, b.y - (b.y - a.y) * pv.y);
  const float cs = std::cos(turn), sn = std::sin(turn);
  auto turned = [&](ImVec2 p) {
    const float dx = p.x - pivot.x, dy = p.y - pivot.y;
    return ImVec2(pivot.x + dx * cs - dy * sn, pivot.y + dx * sn + dy * cs);
  };
  // Corners and texture coordinates both go clockwise from the top left; the two orders must match
  // or the sprite is twisted.
  dl->AddImageQuad(tex, turned(a), turned(ImVec2(b.x, a.y)), turned(b), turned(ImVec2(a.x, b.y)),
                   ImVec2(frame.u0, frame.v0), ImVec2(frame.u1, frame.v0), ImVec2(frame.u1, frame.v1),
                   ImVec2(frame.u0, frame.v1), u);
}

void UiRenderer::DrawText(const GameObject& o, const Text& text, const Rect& r, const ImVec2& a, const ImVec2& b, float dim) {
  if (text.text.empty() || text.color.a <= 0.001f) return;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  if (text.raycastTarget && !collecting_) targets_.push_back(r);
  const float w = b.x - a.x, h = b.y - a.y;
  // Stored before the visibility test, so a label hidden by a panel is listed too. The box is in
  // pixels with its origin at the top left.
  if (!collecting_) texts_.push_back({o.Path(), text.text, a.x, a.y, w, h, text.color});
  const bool bold = text.fontStyle == Text::FontStyle::Bold || text.fontStyle == Text::FontStyle::BoldAndItalic;
  const TextLayout layout = fonts_->Layout(text.text, text.fontSize, bold, w, scale_);
  // Relies on the alignment values running row by row, three to a row: value 5 gives column 2 and
  // row 1, which is right and middle.
  const int align = static_cast<int>(text.alignment);
  const int col = align % 3, row = align / 3;  // row 0 upper, 1 middle, 2 lower
  float y = row == 0 ? a.y : row == 1 ? (a.y + b.y - layout.height()) / 2 : b.y - layout.height();
  const ImU32 u = ToImColor(text.color, dim);
  // The shadow takes a dim of 1, so it keeps its strength behind a faded label.
  const ImU32 shadow = ToImColor(Color{0, 0, 0, text.color.a * 0.45f}, 1);
  const float off = std::max(1.0f, layout.pixels / 22);
  // Lines may spill past the box; glyphs a little past their advance.
  float left = b.x, right = a.x;
  for (const TextLine& l : layout.lines) {
    const float x = col == 0 ? a.x : col == 1 ? (a.x + b.x - l.width) / 2 : b.x - l.width;
    left = std::min(left, x);
    right = std::max(right, x + l.width);
  }
  const float margin = off + 2 + layout.pixels * 0.25f;
  if (!Shows(ImVec2(left - margin, y - margin), ImVec2(right + margin, y + layout.height() + margin))) return;
  for (const TextLine& l : layout.lines) {
    const float x = col == 0 ? a.x : col == 1 ? (a.x + b.x - l.width) / 2 : b.x - l.width;
    // The shadow goes first so that the glyphs cover it. Its offset is a 22nd of the text size, 2
    // pixels at 44, and at least 1.
    dl->AddText(layout.font, layout.pixels, ImVec2(x + off, y + off), shadow, l.begin, l.end);
    dl->AddText(layout.font, layout.pixels, ImVec2(x, y), u, l.begin, l.end);
    y += layout.lineHeight;
  }
}

void UiRenderer::DrawSlider(const Slider& slider, const Rect& r, const ImVec2& a, const ImVec2& b, float dim) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const float w = b.x - a.x, h = b.y - a.y;
  const float f = slider.normalizedValue();
  // A slider that takes no input is a mere read-out and does not count as a pointer target.
  if (slider.interactable && !collecting_) targets_.push_back(r);
  const float th = std::max(4.0f, h * 0.35f);
  // Generous on purpose: with h = 40 the track is 14 thick and the knob's radius is 18, while the
  // car reaches 28 from the middle line and the margin is 82.
  const float reach = std::max(th, h) * 2 + 2;  // the knob or the riding car
  if (!Shows(ImVec2(a.x - reach, a.y - reach), ImVec2(b.x + reach, b.y + reach))) return;
  const ImVec2 ta(a.x, (a.y + b.y - th) / 2), tb(b.x, (a.y + b.y + th) / 2);
  dl->AddRectFilled(ta, tb, ToImColor({0.1f, 0.12f, 0.16f, 0.85f}, dim), th / 2);
  if (f > 0) dl->AddRectFilled(ta, ImVec2(ta.x + w * f, tb.y), ToImColor({0.3f, 0.75f, 1.0f, 1}, dim), th / 2);
  // Only a slider the player can drag shows a knob; a read-out shows its car riding the bar.
  if (slider.interactable) {
    dl->AddCircleFilled(ImVec2(a.x + w * f, (a.y + b.y) / 2), std::max(th, h * 0.45f), ToImColor({1, 1, 1, 1}, dim), 24);
  } else if (const SpriteFrame* car = sprites_.Find("car"); car && atlasTexture_) {
    // The car stands taller than the slider's rectangle and its width follows the sprite's
    // proportions: for h = 20 and a 128 by 64 frame, it measures 56 by 28 pixels.
    const float ch = h * 1.4f, cw = ch * static_cast<float>(car->width) / static_cast<float>(car->height);
    const float cx = std::clamp(a.x + w * f, a.x + cw / 2, b.x - cw / 2);
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(atlasTexture_)),
                 ImVec2(cx - cw / 2, (a.y + b.y) / 2 - ch / 2), ImVec2(cx + cw / 2, (a.y + b.y) / 2 + ch / 2),
                 ImVec2(car->u0, car->v0), ImVec2(car->u1, car->v1), ToImColor({1, 1, 1, 1}, dim));
  }
}

}  // namespace torvane::frontend
