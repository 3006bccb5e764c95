#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace torvane::engine {

/// Resume at the next frame.
struct NextFrame {};
/// Resume once this much scaled time has passed (stops while the time scale is 0).
struct WaitForSeconds {
  double seconds;
};
/// Resume once this much real time has passed, whatever the time scale.
struct WaitForSecondsRealtime {
  double seconds;
};
/// Resume at the first frame the predicate holds. With g++ 12, await a named WaitUntil
/// (`WaitUntil w{...}; co_await w;`): a braced temporary holding a capturing lambda
/// inside co_await can be destroyed twice.
struct WaitUntil {
  std::function<bool()> predicate;
};

class Routine;

namespace detail {

enum class WaitKind { None, NextFrame, Scaled, Real, Predicate, Child };

struct RoutinePromise;

/// What a suspended routine waits for.
struct Wait {
  WaitKind kind = WaitKind::None;
  double until = 0;
  std::int64_t frame = 0;  // the frame the wait began; no wait ends in that frame
  std::function<bool()> predicate;
  std::coroutine_handle<RoutinePromise> child;
};

/// Engine clocks the awaitables read when they begin.
double ScaledNow();
double RealNow();
std::int64_t FrameNow();

struct RoutinePromise {
  Wait wait;
  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  struct SimpleAwaiter {
    RoutinePromise& p;
    Wait w;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) { p.wait = std::move(w); }
    void await_resume() const noexcept {}
  };
  SimpleAwaiter await_transform(NextFrame);
  SimpleAwaiter await_transform(WaitForSeconds w);
  SimpleAwaiter await_transform(WaitForSecondsRealtime w);
  SimpleAwaiter await_transform(WaitUntil w);

  struct ChildAwaiter {
    RoutinePromise& p;
    std::coroutine_handle<RoutinePromise> child;
    bool await_ready() const noexcept { return !child || child.done(); }
    bool await_suspend(std::coroutine_handle<>);
    void await_resume() const noexcept {}
  };
  /// Awaiting another routine runs it at once and waits until it has finished.
  ChildAwaiter await_transform(Routine&& r);
  ChildAwaiter await_transform(Routine& r);
};

}  // namespace detail

/// A routine: a coroutine started on a component that waits across frames.
class [[nodiscard]] Routine {
 public:
  using promise_type = detail::RoutinePromise;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }

  /// Resumes the innermost routine whose wait is over, repeatedly, until it waits again or finishes.
  /// Returns true when the whole routine has finished.
  bool Step();

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_{};
};

/// Names a started routine so that it can be stopped.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace torvane::engine
