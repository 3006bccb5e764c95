#pragma once
#include <optional>
#include <string_view>

namespace torvane::engine {

/// Keyboard keys and game-controller buttons the game and the desktop front end name.
enum class Key : unsigned char {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // Game-controller buttons by position (A is the bottom face button); the triggers count as
  // held past half-way.
  PadA, PadB, PadX, PadY, PadLeftShoulder, PadRightShoulder, PadBack, PadStart,
  PadDpadUp, PadDpadDown, PadDpadLeft, PadDpadRight, PadLeftTrigger, PadRightTrigger,
  Count
};

/// The key's enumerator name ("Space", "UpArrow").
std::string_view KeyName(Key key);
/// The key as a player reads it on screen ("Up", "Shift", "W", "Pad A").
std::string_view KeyLabel(Key key);
/// A key by its enumerator name or its short name ("space", "up", "left shift", "a", "1"), any case.
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace torvane::engine
