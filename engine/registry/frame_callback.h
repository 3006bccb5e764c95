#pragma once
#include <cstdint>
#include <type_traits>

namespace torvane::engine {

class Component;

/// The per-frame callbacks a component class overrides, as bits.
enum FrameCallback : std::uint8_t {
  kCallsUpdate = 1,
  kCallsFixedUpdate = 2,
  kCallsLateUpdate = 4,
  kCallsEveryFrameCallback = kCallsUpdate | kCallsFixedUpdate | kCallsLateUpdate,
};

/// The frame callbacks class T overrides, found at compile time. A callback T cannot name from
/// outside (declared private) counts as overridden, which only costs a visit.
template <class T>
constexpr std::uint8_t FrameCallbacksOf() {
  using Base = void (Component::*)();
  std::uint8_t m = 0;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), Base>; }) m |= kCallsUpdate;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Base>; }) m |= kCallsFixedUpdate;
  if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Base>; }) m |= kCallsLateUpdate;
  return m;
}

}  // namespace torvane::engine
