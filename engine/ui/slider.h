#pragma once
#include <functional>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/listener_list.h"

namespace torvane::engine {

/// A value bar within [minValue, maxValue]; the value is kept in that range (and whole when
/// wholeNumbers is set) whichever of the three is set last.
class Slider : public Component {
 public:
  bool interactable = true;

  float value() const { return value_; }
  /// Clamps, rounds when wholeNumbers, and notifies the listeners when the value changed.
  void SetValue(float v);
  /// Clamps and rounds silently (scene files and scenario assignments use this).
  void SetValueWithoutNotify(float v);
  float minValue() const { return min_; }
  void SetMinValue(float v);
  float maxValue() const { return max_; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);
  /// The value as a fraction of the range, 0..1 (0 for an empty range).
  float normalizedValue() const;
  void SetNormalizedValue(float f);

  int AddListener(std::function<void(float)> listener) { return listeners_.Add(std::move(listener)); }
  void RemoveListener(int id) { listeners_.Remove(id); }
  void RemoveAllListeners() { listeners_.Clear(); }

  static void Register(TypeBuilder<Slider>& t);

 private:
  float Constrain(float v) const;
  float value_ = 0, min_ = 0, max_ = 1;
  bool whole_ = false;
  ListenerList<float> listeners_;
};

}  // namespace torvane::engine
