#pragma once

namespace torvane::engine {

template <class T>
class TypeBuilder;

/// The display as the game reads it: size in pixels, density and the sleep timeout.
/// Static state, set by the desktop front end or a test.
class Screen {
 public:
  Screen() = delete;

  /// sleepTimeout values with a meaning of their own.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;

  static int width();
  static int height();
  /// Resizes; sizes below one pixel are raised to one.
  static void SetSize(int width, int height);
  static void SetWidth(int w);
  static void SetHeight(int h);
  /// Dots per inch; 0 when the platform does not know.
  static float dpi();
  static void SetDpi(float dpi);
  /// Seconds without input before the screen dims, or kNeverSleep / kSystemSetting.
  static int sleepTimeout();
  static void SetSleepTimeout(int seconds);

  static void Reset();

  static void Register(TypeBuilder<Screen>& t);
};

}  // namespace torvane::engine
