/*
 * Turns co_await expressions into Wait records and decides when a suspended routine may go on. For
 * a plain wait, await_transform notes the current frame and any deadline or predicate, and the
 * awaiter stores that Wait in the promise on suspension. Routine::Step passes the handle to
 * StepChain, which works down to the innermost child, asks WaitOver, and resumes from there back
 * up to the parents.
 */
#include "engine/scene/routine.h"

#include "engine/log/log.h"

namespace torvane::engine {
namespace detail {

Routine RoutinePromise::get_return_object() {
  return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

// The exception ends here: the routine then reaches its final suspend point and counts as done, so
// a parent awaiting it carries on as after a normal finish.
void RoutinePromise::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Errorf("routine failed: {}", e.what());
  } catch (...) {
    Log::Error("routine failed with an unknown exception");
  }
}

RoutinePromise::SimpleAwaiter RoutinePromise::await_transform(NextFrame) {
  Wait w;
  w.kind = WaitKind::NextFrame;
  w.frame = FrameNow();
  return {*this, std::move(w)};
}

RoutinePromise::SimpleAwaiter RoutinePromise::await_transform(WaitForSeconds s) {
  Wait w;
  w.kind = WaitKind::Scaled;
  w.frame = FrameNow();
  w.until = ScaledNow() + s.seconds;
  return {*this, std::move(w)};
}

RoutinePromise::SimpleAwaiter RoutinePromise::await_transform(WaitForSecondsRealtime s) {
  Wait w;
  w.kind = WaitKind::Real;
  w.frame = FrameNow();
  w.until = RealNow() + s.seconds;
  return {*this, std::move(w)};
}

RoutinePromise::SimpleAwaiter RoutinePromise::await_transform(WaitUntil u) {
  Wait w;
  w.kind = WaitKind::Predicate;
  w.frame = FrameNow();
  w.predicate = std::move(u.predicate);
  return {*this, std::move(w)};
}

bool RoutinePromise::ChildAwaiter::await_suspend(std::coroutine_handle<>) {
  // The child runs to its first wait right away. If it finishes without waiting, returning false
  // lets the parent continue without suspending at all.
  child.resume();
  if (child.done()) return false;
  p.wait = Wait{};
  p.wait.kind = WaitKind::Child;
  p.wait.child = child;
  return true;
}

// The awaiter keeps the child's frame alive inside the parent's frame, so
// destroying the parent destroys the child too.
RoutinePromise::ChildAwaiter RoutinePromise::await_transform(Routine&& r) { return await_transform(r); }

RoutinePromise::ChildAwaiter RoutinePromise::await_transform(Routine& r) {
  return ChildAwaiter{*this, r.handle()};
}

namespace {
bool WaitOver(const Wait& w) {
  switch (w.kind) {
    case WaitKind::None: return true;
    case WaitKind::Child: return !w.child || w.child.done();
    default: break;
  }
  // A WaitForSeconds of 0 begun in frame 10 is therefore over in frame 11 at the earliest, which
  // keeps a loop of zero waits from spinning within one frame.
  if (FrameNow() <= w.frame) return false;
  switch (w.kind) {
    case WaitKind::NextFrame: return true;
    case WaitKind::Scaled: return ScaledNow() >= w.until;
    case WaitKind::Real: return RealNow() >= w.until;
    case WaitKind::Predicate: return !w.predicate || w.predicate();
    default: return true;
  }
}

// Steps the routine chain rooted at h; true when h has finished.
bool StepChain(std::coroutine_handle<RoutinePromise> h) {
  while (!h.done()) {
    Wait& w = h.promise().wait;
    if (w.kind == WaitKind::Child && w.child && !w.child.done()) {
      if (!StepChain(w.child)) return false;
    }
    if (!WaitOver(w)) return false;
    // Cleared before resuming, because the resumed routine writes its next wait into this same
    // slot.
    w = Wait{};
    h.resume();
    // A fresh plain wait cannot end in this frame, so stop; a fresh child wait goes round again to
    // step the child.
    if (!h.done() && h.promise().wait.kind != WaitKind::Child) return false;
  }
  return true;
}
}  // namespace

}  // namespace detail

bool Routine::Step() { return !h_ || detail::StepChain(h_); }

}  // namespace torvane::engine
