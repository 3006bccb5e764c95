/*
 * Holds the display's size, density and sleep timeout as plain values; nothing here asks the
 * platform for them. The size and density setters raise values that are too low before storing
 * them, and writes by registered name go through the same setters as direct calls.
 */
#include "engine/app/screen.h"

#include "engine/core/run_value.h"

#include "engine/reflect/type_builder.h"

namespace torvane::engine {
namespace {

struct State {
  int width = 1280;
  int height = 720;
  float dpi = 96;
  int sleepTimeout = Screen::kSystemSetting;
};

RunValue<State> g_state;
State& S() { return g_state.value(); }

}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
void Screen::SetSize(int w, int h) {
  SetWidth(w);
  SetHeight(h);
}
void Screen::SetWidth(int w) { S().width = w < 1 ? 1 : w; }
void Screen::SetHeight(int h) { S().height = h < 1 ? 1 : h; }
float Screen::dpi() { return S().dpi; }
void Screen::SetDpi(float d) { S().dpi = d < 0 ? 0 : d; }
int Screen::sleepTimeout() { return S().sleepTimeout; }
// Stored without a lower bound, because -1 and -2 are kNeverSleep and kSystemSetting; clamping at
// 0 would lose both.
void Screen::SetSleepTimeout(int seconds) { S().sleepTimeout = seconds; }
void Screen::Reset() { S() = State{}; }

void Screen::Register(TypeBuilder<Screen>& t) {
  t.Static("width", &Screen::width, &Screen::SetWidth)
      .Static("height", &Screen::height, &Screen::SetHeight)
      .Static("dpi", &Screen::dpi, &Screen::SetDpi)
      .Static("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout);
}


}  // namespace torvane::engine
