/*
 * Shows the advert source's banners and full-screen advert and sends the player's presses back to
 * it. Update follows the open advert by id and runs its clock, which decides the countdown, the
 * reward and the close button. Draw paints from that state and stores the screen size that
 * Captures and Click use for hit tests, so presses are matched against the layout last drawn.
 * Layout stays in interface units with a bottom-left origin; ToPixels converts it for ImGui.
 */
#include "frontend/advert_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/ui_renderer.h"

namespace torvane::frontend {

using engine::Rect;
using engine::Vec2;

namespace {

ImU32 Rgba(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

/// Interface rectangle (bottom-left origin) to window pixels (top-left origin).
void ToPixels(const Rect& r, Vec2 screen, float scale, ImVec2& a, ImVec2& b) {
  // The rectangle's top edge becomes the smaller y: on a screen 720 high at scale 2, a banner from
  // 0 to 50 runs from pixel 1340 to 1440.
  a = ImVec2(r.min.x * scale, (screen.y - r.max().y) * scale);
  b = ImVec2(r.max().x * scale, (screen.y - r.min.y) * scale);
}

void CentredText(ImDrawList* dl, const UiRenderer& ui, float px, bool bold, ImVec2 centre, ImU32 col, const std::string& s) {
  ImFont* f = ui.FontFor(px, bold);
  // The huge width limit and zero wrap width measure the text as unwrapped, so it can be centred
  // by halves of its size.
  const ImVec2 size = f->CalcTextSizeA(px, 1e9f, 0, s.c_str());
  dl->AddText(f, px, ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), col, s.c_str());
}

void Badge(ImDrawList* dl, const UiRenderer& ui, ImVec2 topLeft, float scale) {
  const float px = 13 * scale;
  const ImVec2 b(topLeft.x + 62 * scale, topLeft.y + 20 * scale);
  dl->AddRectFilled(topLeft, b, Rgba(255, 193, 7), 3 * scale);
  CentredText(dl, ui, px, true, ImVec2((topLeft.x + b.x) / 2, (topLeft.y + b.y) / 2), Rgba(30, 30, 30), "TEST AD");
}

}  // namespace

// A custom y counts down from the top, so it is flipped: y 10 and height 50 on a screen 720 high
// put the lower edge at 660.
Rect AdvertOverlay::Place(const AdvertBanner& banner, Vec2 screen) {
  const Vec2 size(static_cast<float>(banner.width), static_cast<float>(banner.height));
  if (banner.custom)
    return {{static_cast<float>(banner.x), screen.y - static_cast<float>(banner.y) - size.y}, size};
  using A = AdvertBanner::Anchor;
  // Starts centred on both axes, and each anchor overrides only what differs. Top on 1280 x 720
  // with a 320 x 50 banner keeps x at 480 and sets y to 670.
  float x = (screen.x - size.x) / 2, y = (screen.y - size.y) / 2;
  switch (banner.anchor) {
    case A::Top: y = screen.y - size.y; break;
    case A::Bottom: y = 0; break;
    case A::TopLeft: x = 0, y = screen.y - size.y; break;
    case A::TopRight: x = screen.x - size.x, y = screen.y - size.y; break;
    case A::BottomLeft: x = 0, y = 0; break;
    case A::BottomRight: x = screen.x - size.x, y = 0; break;
    case A::Center: break;
  }
  return {{x, y}, size};
}

Rect AdvertOverlay::CloseButton(Vec2 screen) { return {{screen.x - 200, screen.y - 90}, {170, 60}}; }

double AdvertOverlay::secondsLeft() const {
  const double wait = openRewarded_ ? kRewardSeconds : kInterstitialCloseDelay;
  return std::max(0.0, wait - openFor_);
}

// An id of 0 means no advert is open. A rewarded advert can be closed from the start, an
// interstitial only once its delay has run out.
bool AdvertOverlay::closeShown() const { return openId_ != 0 && (openRewarded_ || secondsLeft() <= 0); }

void AdvertOverlay::Update(double realSeconds) {
  const auto open = source_ ? source_->FullScreen() : std::nullopt;
  if (!open) {
    openId_ = 0;
    return;
  }
  // A new id restarts the clock. The earned flag is taken from the source, so an advert whose
  // reward is already earned does not earn it again.
  if (open->id != openId_) {
    openId_ = open->id;
    openRewarded_ = open->rewarded;
    earned_ = open->rewardEarned;
    openFor_ = 0;
  }
  openFor_ += std::max(0.0, realSeconds);
  // A hair of slack: frame times summed to five seconds may land just short of it.
  if (openRewarded_ && !earned_ && openFor_ + 1e-6 >= kRewardSeconds) {
    // Set before the call, so later updates of the same advert do not earn the reward again.
    earned_ = true;
    source_->EarnReward();
  }
}

bool AdvertOverlay::Captures(Vec2 point) const {
  if (!source_) return false;
  // A full-screen advert takes every press, wherever it lands.
  if (source_->FullScreen()) return true;
  for (const auto& b : source_->Banners())
    if (Place(b, screen_).Contains(point)) return true;
  return false;
}

bool AdvertOverlay::Click(Vec2 point) {
  if (!source_) return false;
  if (auto open = source_->FullScreen()) {
    // A press outside the close button, or before it shows, counts as a click on the advert.
    if (closeShown() && CloseButton(screen_).Contains(point)) source_->Close();
    else source_->ClickFullScreen();
    return true;
  }
  const auto banners = source_->Banners();
  // Draw paints later banners over earlier ones, so searching backwards gives the press to the one
  // on top.
  for (auto it = banners.rbegin(); it != banners.rend(); ++it)
    if (Place(*it, screen_).Contains(point)) {
      source_->ClickBanner(it->id);
      return true;
    }
  return false;
}

void AdvertOverlay::Draw(ImDrawList* dl, const UiRenderer& ui, Vec2 screen, float scale) {
  screen_ = screen;
  if (!source_) return;
  for (const auto& banner : source_->Banners()) {
    ImVec2 a, b;
    ToPixels(Place(banner, screen), screen, scale, a, b);
    // Height alone picks the style: 250 gets the rectangle's larger text and extra line, 50 the
    // banner's.
    const bool rect = banner.height > 100;
    dl->AddRectFilled(a, b, Rgba(236, 240, 246, 245), 4 * scale);
    dl->AddRect(a, b, Rgba(66, 133, 244), 4 * scale, 0, 2 * scale);
    Badge(dl, ui, ImVec2(a.x + 6 * scale, a.y + 6 * scale), scale);
    const std::string label = banner.loaded ? (rect ? "Test rectangle 300 x 250" : "Test banner 320 x 50") : "Loading test advert...";
    CentredText(dl, ui, (rect ? 20.0f : 15.0f) * scale, rect, ImVec2((a.x + b.x) / 2 + (rect ? 0 : 30 * scale), (a.y + b.y) / 2),
                Rgba(40, 52, 70), label);
    if (rect) CentredText(dl, ui, 14 * scale, false, ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2 + 34 * scale),
                          Rgba(90, 100, 120), "Torvane test advert network");
  }

  const auto open = source_->FullScreen();
  // An advert that Update has not yet picked up is not drawn, since the clock and flags still
  // belong to the previous one.
  if (!open || open->id != openId_) return;
  const ImVec2 full(screen.x * scale, screen.y * scale);
  dl->AddRectFilled(ImVec2(0, 0), full, Rgba(18, 24, 38, 250));
  const ImVec2 centre(full.x / 2, full.y / 2);
  const float cw = std::min(full.x * 0.7f, 720 * scale), ch = std::min(full.y * 0.6f, 360 * scale);
  const ImVec2 ca(centre.x - cw / 2, centre.y - ch / 2), cb(centre.x + cw / 2, centre.y + ch / 2);
  dl->AddRectFilledMultiColor(ca, cb, Rgba(66, 133, 244), Rgba(123, 31, 162), Rgba(233, 30, 99), Rgba(255, 152, 0));
  Badge(dl, ui, ImVec2(ca.x + 12 * scale, ca.y + 12 * scale), scale * 1.4f);
  CentredText(dl, ui, 44 * scale, true, ImVec2(centre.x, centre.y - 40 * scale), Rgba(255, 255, 255),
              openRewarded_ ? "Test rewarded advert" : "Test interstitial advert");
  CentredText(dl, ui, 20 * scale, false, ImVec2(centre.x, centre.y + 20 * scale), Rgba(255, 255, 255, 230),
              "This is a test advert from the local test network.");
  std::string status;
  // Rounded up, so 4.2 seconds left reads as 5 and 0 appears only when the wait is over.
  const int left = static_cast<int>(std::ceil(secondsLeft()));
  if (openRewarded_) status = earned_ ? "Reward earned" : "Reward in " + std::to_string(left) + " s";
  else if (left > 0) status = "You can close this advert in " + std::to_string(left) + " s";
  if (!status.empty())
    CentredText(dl, ui, 26 * scale, true, ImVec2(centre.x, centre.y + 80 * scale), Rgba(255, 255, 255), status);
  if (openRewarded_ && !earned_) {
    // The bar grows with the clock: 2.5 of 5 seconds fills half the card's width.
    const float f = static_cast<float>(std::min(1.0, openFor_ / kRewardSeconds));
    dl->AddRectFilled(ImVec2(ca.x, cb.y - 8 * scale), ImVec2(ca.x + cw * f, cb.y), Rgba(255, 255, 255));
  }
  if (closeShown()) {
    ImVec2 a, b;
    ToPixels(CloseButton(screen), screen, scale, a, b);
    dl->AddRectFilled(a, b, Rgba(255, 255, 255, 235), 8 * scale);
    const std::string text = openRewarded_ && !earned_ ? "Close (no reward)" : "Close  X";
    CentredText(dl, ui, 18 * scale, true, ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2), Rgba(30, 30, 30), text);
  }
}

}  // namespace torvane::frontend
