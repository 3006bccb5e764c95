/*
 * Runs a coroutine from Start that raises a counter after each wait and swaps the visible
 * lucky-box object whenever the counter reaches a multiple of kSecondsPerVariant, up to the last
 * variant. The counter counts waits, so it matches seconds only while the interval is 1.
 */
#include "game/rewards/continuous_count_script.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"

namespace torvane::game {

void ContinuousCountScript::Start() {
  count = 0;
  StartCoroutine(Count());
}

engine::Routine ContinuousCountScript::Count() {
  for (;;) {
    // A zero or negative interval still counts once a frame rather than spinning.
    if (interval > 0) co_await engine::WaitForSeconds{interval};
    else co_await engine::NextFrame{};
    ++count;
    // At 120 the quotient is 2 and luckyBox[2] is shown; at 420 it is 7, above 6, so variant 6
    // stays on.
    if (count % kSecondsPerVariant == 0 && count / kSecondsPerVariant <= kLastVariant)
      ShowOnly(count / kSecondsPerVariant);
  }
}

void ContinuousCountScript::ShowOnly(int index) {
  // Checked before the hiding loop, so a list that is too short leaves the present variant on
  // screen.
  if (index < 0 || index >= static_cast<int>(luckyBox.size())) {
    engine::Log::Errorf("ContinuousCountScript on {}: no lucky-box variant {} (the list has {})", gameObject()->Path(),
                        index, luckyBox.size());
    return;
  }
  for (const auto& variant : luckyBox)
    if (variant) variant->SetActive(false);
  if (engine::GameObject* shown = luckyBox[static_cast<std::size_t>(index)].get()) shown->SetActive(true);
}

void ContinuousCountScript::Register(engine::TypeBuilder<ContinuousCountScript>& t) {
  t.Field("count", &ContinuousCountScript::count)
      .Field("interval", &ContinuousCountScript::interval)
      .Field("luckyBox", &ContinuousCountScript::luckyBox);
}

}  // namespace torvane::game
