#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The garage record of one vehicle, on the vehicle's scene object; all values are scene data.
/// The record of slot i has carID = i: buying stores carID under the slot's unlock key, and the
/// unlock check compares the stored value with the slot.
class CarInfoScript : public engine::Component {
 public:
  int carID = 0;
  /// Cleared when the slot's unlock key holds its index; never set again.
  bool isLocked = false;
  /// Scene data that nothing reads.
  bool watchad = false;
  /// Rewarded adverts that unlock the vehicle.
  int totalwatchadCount = 0;
  /// Scene data that nothing reads.
  int watchadCount = 0;
  /// Price shown and compared with the balance; equal to the slot's price in the buying table.
  int carPrice = 0;
  std::string carName;
  /// Fill fractions of the four stat bars, 0 to 1.
  float speed = 0, handling = 0, roadgrip = 0, acceleration = 0;
  /// Numbers shown beside the bars.
  int speedX = 0, handlingX = 0, roadgripX = 0, accelerationX = 0;
  std::string classcat;
  std::string carRank;

  static void Register(engine::TypeBuilder<CarInfoScript>& t);
};

}  // namespace torvane::game
