/*
 * Keeps a number inside a range, passing every change of value, range or rounding through
 * Constrain. SetValue and SetNormalizedValue notify listeners; changing the range or rounding may
 * move the value silently.
 */
#include "engine/ui/slider.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>

namespace torvane::engine {

float Slider::Constrain(float v) const {
  // The ends are ordered first because one set before the other may leave min above max, and
  // std::clamp needs lo <= hi.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (!whole_) return v;
  float r = std::round(v);
  // Rounding can leave a fractional range: in 0.4..2.6, 0.4 rounds to 0 and is raised to 1, while
  // 2.6 rounds to 3 and is lowered to 2.
  if (r < lo) r = std::ceil(lo);
  if (r > hi) r = std::floor(hi);
  return r < lo || r > hi ? lo : r;  // a range holding no whole number keeps its lower end
}

void Slider::SetValue(float v) {
  const float old = value_;
  value_ = Constrain(v);
  if (value_ != old) listeners_.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Constrain(v); }

void Slider::SetMinValue(float v) {
  if (std::isnan(v)) return;
  min_ = v;
  value_ = Constrain(value_);
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v)) return;
  max_ = v;
  value_ = Constrain(value_);
}

void Slider::SetWholeNumbers(bool on) {
  whole_ = on;
  value_ = Constrain(value_);
}

float Slider::normalizedValue() const {
  const float span = max_ - min_;
  return span == 0 ? 0 : (value_ - min_) / span;
}

void Slider::SetNormalizedValue(float f) { SetValue(min_ + (max_ - min_) * f); }

void Slider::Register(TypeBuilder<Slider>& t) {
  // The range comes first so that a scene file's value is clamped to the range it sets.
  t.Property("minValue", &Slider::minValue, &Slider::SetMinValue)
      .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
      .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
      .Property("value", &Slider::value, &Slider::SetValueWithoutNotify)
      .Field("interactable", &Slider::interactable)
      .Op("SetValue", &Slider::SetValue);
}


}  // namespace torvane::engine
