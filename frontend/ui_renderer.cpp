#include "frontend/ui_renderer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "engine/core/asset_file.h"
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

namespace torvane::frontend {

using namespace torvane::engine;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBakedSizes[] = {13, 18, 26, 36, 52, 72, 100};

ImU32 ToImColor(Color c, float dim) {
  if (dim < 1) {
    const float grey = (c.r + c.g + c.b) / 3;
    c = {grey + (c.r - grey) * 0.3f, grey + (c.g - grey) * 0.3f, grey + (c.b - grey) * 0.3f, c.a * 0.55f};
  }
  return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f),
                                               std::clamp(c.b, 0.f, 1.f), std::clamp(c.a, 0.f, 1.f)));
}

Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

UiRenderer::UiRenderer(const std::filesystem::path& fontDir) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  const auto regular = fontDir / "DejaVuSans.ttf";
  const auto bold = fontDir / "DejaVuSans-Bold.ttf";
  // ImGui reads the files itself: they are checked first, as every asset is.
  const auto regularRefused = AssetFileRefusal(regular, asset_kinds::Font);
  const auto boldRefused = AssetFileRefusal(bold, asset_kinds::Font);
  const bool haveRegular = !regularRefused;
  const bool haveBold = !boldRefused;
  if (!haveRegular)
    Log::Errorf("interface: the font {} cannot be used: {} (install fonts-dejavu-core); labels use the built-in font",
                regular.string(), *regularRefused);
  else if (!haveBold)
    Log::Errorf("interface: the font {} cannot be used: {}; bold labels use the regular font", bold.string(), *boldRefused);
  for (float s : kBakedSizes) {
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    sizes_.push_back(s);
    if (haveRegular) {
      regular_.push_back(io.Fonts->AddFontFromFileTTF(regular.c_str(), s, &cfg));
      bold_.push_back(haveBold ? io.Fonts->AddFontFromFileTTF(bold.c_str(), s, &cfg) : regular_.back());
    }
  }
  if (!haveRegular) {
    ImFont* f = io.Fonts->AddFontDefault();
    sizes_.assign(1, 13);
    regular_.assign(1, f);
    bold_.assign(1, f);
  }
  fontsOk_ = true;
  ImGui_ImplOpenGL3_Init("#version 330 core");
}

UiRenderer::~UiRenderer() {
  ImGui::SetCurrentContext(context_);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(context_);
}

ImFont* UiRenderer::FontFor(float pixels, bool bold) const {
  const auto& set = bold ? bold_ : regular_;
  for (std::size_t i = 0; i < sizes_.size(); ++i)
    if (sizes_[i] >= pixels) return set[i];
  return set.back();
}

void UiRenderer::BeginFrame(int width, int height, double deltaSeconds) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = deltaSeconds > 0 ? static_cast<float>(deltaSeconds) : 1.0f / 60;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  height_ = static_cast<float>(height);
}

ImDrawList* UiRenderer::overlay() const { return ImGui::GetForegroundDrawList(); }

void UiRenderer::EndFrame() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool UiRenderer::PointerOverElement(Vec2 point) const {
  return std::any_of(targets_.begin(), targets_.end(), [&](const Rect& r) { return r.Contains(point); });
}

void UiRenderer::DrawWorld(const World& world, float scale, ObjectId pressed) {
  scale_ = scale;
  pressed_ = pressed;
  texts_.clear();
  targets_.clear();
  for (const GameObject* root : world.roots()) Walk(*root, 1, 0);
}

void UiRenderer::Walk(const GameObject& o, float dim, int depth) {
  if (!o.activeSelf()) return;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const RectTransform* rt = o.GetComponent<RectTransform>();
  bool clipped = false;
  if (rt && rt->enabled()) {
    const Rect r = rt->WorldRect();
    const ImVec2 a(r.min.x * scale_, height_ - r.max().y * scale_);
    const ImVec2 b(r.max().x * scale_, height_ - r.min.y * scale_);
    const float w = b.x - a.x, h = b.y - a.y;

    for (const auto& comp : o.components()) {
      if (!comp->enabled()) continue;
      if (auto* sel = dynamic_cast<const Button*>(comp.get()); sel && !sel->interactable) dim = std::min(dim, 0.5f);
      if (auto* sel = dynamic_cast<const Toggle*>(comp.get()); sel && !sel->interactable) dim = std::min(dim, 0.5f);
    }
    const bool pressedHere = pressed_ && o.id() == pressed_;

    for (const auto& comp : o.components()) {
      Component* c = comp.get();
      if (!c->enabled()) continue;
      if (auto* img = dynamic_cast<Image*>(c)) {
        if (img->raycastTarget) targets_.push_back(r);
        Color col = pressedHere ? Darker(img->color, 0.72f) : img->color;
        if (col.a <= 0.001f) continue;
        const ImU32 u = ToImColor(col, dim);
        const bool fullScreen = w >= ImGui::GetIO().DisplaySize.x - 1 && h >= ImGui::GetIO().DisplaySize.y - 1;
        const float round = fullScreen ? 0.0f : std::min(14.0f * scale_, std::min(w, h) * 0.22f);
        if (img->imageType != Image::Type::Filled || img->fillAmount() >= 0.999f) {
          dl->AddRectFilled(a, b, u, round);
          // Pale see-through controls get a faint edge so they still read over snow and sky.
          if (!fullScreen && col.a < 0.6f && col.r + col.g + col.b > 2.2f)
            dl->AddRect(a, b, ToImColor({0, 0, 0, 0.22f}, dim), round, 0, std::max(1.0f, 1.5f * scale_));
        } else if (img->fillAmount() > 0.001f) {
          const float f = img->fillAmount();
          switch (img->fillMethod) {
            case Image::FillMethod::Horizontal:
              if (img->fillOrigin == 1) dl->AddRectFilled(ImVec2(b.x - w * f, a.y), b, u, round);
              else dl->AddRectFilled(a, ImVec2(a.x + w * f, b.y), u, round);
              break;
            case Image::FillMethod::Vertical:
              if (img->fillOrigin == 1) dl->AddRectFilled(a, ImVec2(b.x, a.y + h * f), u, round);
              else dl->AddRectFilled(ImVec2(a.x, b.y - h * f), b, u, round);
              break;
            default: {
              // A pie from the top, clipped to the rectangle.
              const ImVec2 c0((a.x + b.x) / 2, (a.y + b.y) / 2);
              const float radius = std::sqrt(w * w + h * h) / 2;
              const float start = -kPi / 2, sweep = 2 * kPi * f * (img->fillClockwise ? 1.0f : -1.0f);
              dl->PushClipRect(a, b, true);
              const int steps = std::max(3, static_cast<int>(48 * f));
              for (int i = 0; i < steps; ++i) {
                const float t0 = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
                const float t1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(steps);
                dl->AddTriangleFilled(c0, ImVec2(c0.x + radius * std::cos(t0), c0.y + radius * std::sin(t0)),
                                      ImVec2(c0.x + radius * std::cos(t1), c0.y + radius * std::sin(t1)), u);
              }
              dl->PopClipRect();
            }
          }
        }
      } else if (auto* text = dynamic_cast<Text*>(c)) {
        if (text->text.empty() || text->color.a <= 0.001f) continue;
        if (text->raycastTarget) targets_.push_back(r);
        const float px = std::max(6.0f, static_cast<float>(text->fontSize) * scale_);
        const bool bold = text->fontStyle == Text::FontStyle::Bold || text->fontStyle == Text::FontStyle::BoldAndItalic;
        ImFont* font = FontFor(px, bold);
        const char* s = text->text.c_str();
        const char* end = s + text->text.size();
        struct Line {
          const char* b;
          const char* e;
          float width;
        };
        std::vector<Line> lines;
        const float fontScale = px / font->FontSize;
        const float wrap = std::max(w, px);
        while (s < end) {
          const char* nl = std::find(s, end, '\n');
          const char* e = font->CalcWordWrapPositionA(fontScale, s, nl, wrap);
          if (e == s) e = s + 1;
          lines.push_back({s, e, font->CalcTextSizeA(px, FLT_MAX, 0, s, e).x});
          s = e;
          while (s < end && *s == ' ') ++s;
          if (s < end && *s == '\n') ++s;
        }
        const float lineH = px * 1.15f;
        const float total = lineH * static_cast<float>(lines.size());
        const int align = static_cast<int>(text->alignment);
        const int col = align % 3, row = align / 3;  // row 0 upper, 1 middle, 2 lower
        float y = row == 0 ? a.y : row == 1 ? (a.y + b.y - total) / 2 : b.y - total;
        const ImU32 u = ToImColor(text->color, dim);
        const ImU32 shadow = ToImColor(Color{0, 0, 0, text->color.a * 0.45f}, 1);
        const float off = std::max(1.0f, px / 22);
        for (const Line& l : lines) {
          const float x = col == 0 ? a.x : col == 1 ? (a.x + b.x - l.width) / 2 : b.x - l.width;
          dl->AddText(font, px, ImVec2(x + off, y + off), shadow, l.b, l.e);
          dl->AddText(font, px, ImVec2(x, y), u, l.b, l.e);
          y += lineH;
        }
        texts_.push_back({o.Path(), text->text, a.x, a.y, w, h, text->color});
      } else if (auto* slider = dynamic_cast<Slider*>(c)) {
        targets_.push_back(r);
        const float f = slider->normalizedValue();
        const float th = std::max(4.0f, h * 0.35f);
        const ImVec2 ta(a.x, (a.y + b.y - th) / 2), tb(b.x, (a.y + b.y + th) / 2);
        dl->AddRectFilled(ta, tb, ToImColor({0.1f, 0.12f, 0.16f, 0.85f}, dim), th / 2);
        if (f > 0) dl->AddRectFilled(ta, ImVec2(ta.x + w * f, tb.y), ToImColor({0.3f, 0.75f, 1.0f, 1}, dim), th / 2);
        dl->AddCircleFilled(ImVec2(a.x + w * f, (a.y + b.y) / 2), std::max(th, h * 0.45f),
                            ToImColor({1, 1, 1, 1}, dim), 24);
      } else if (auto* scroll = dynamic_cast<ScrollRect*>(c)) {
        const RectTransform* vp = scroll->viewport ? scroll->viewport.get() : rt;
        const Rect vr = vp->WorldRect();
        dl->PushClipRect(ImVec2(vr.min.x * scale_, height_ - vr.max().y * scale_),
                         ImVec2(vr.max().x * scale_, height_ - vr.min.y * scale_), true);
        clipped = true;
      }
    }
  }
  const Transform& t = o.transform();
  for (std::size_t i = 0, n = t.childCount(); i < n; ++i) Walk(t.GetChild(i)->gameObject(), dim, depth + 1);
  if (clipped) dl->PopClipRect();
}

}  // namespace torvane::frontend
