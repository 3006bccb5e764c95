#pragma once

namespace torvane::platform {

/// Which on-screen controls steer the player's vehicle on a phone.
enum class MobileControlMode {
  /// Left and right buttons.
  TouchScreen,
  /// The on-screen steering wheel.
  SteeringWheel,
  /// Tilting the device.
  Gyroscope,
};

/// The one global control mode of the vehicle package, and the device tilt that the gyroscope
/// mode steers with. Lives for the whole run; a relaunch returns it to touch screen.
class MobileControl {
 public:
  MobileControl() = delete;

  static MobileControlMode mode();
  static void SetMode(MobileControlMode mode);
  /// The mode as a number 0..2, for reflection; other numbers are refused with a log line.
  static int modeIndex();
  static void SetModeIndex(int mode);

  /// Device tilt about its long axis, -1 (left) .. 1 (right); fed by the front end's sensor.
  static float tilt();
  static void SetTilt(float tilt);
};

}  // namespace torvane::platform
