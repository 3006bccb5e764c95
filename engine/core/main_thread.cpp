/*
 * Collects callbacks from other threads under a mutex, one queue per run, and runs them when
 * drained.
 */
#include "engine/core/main_thread.h"

#include "engine/core/run_value.h"

#include <mutex>
#include <vector>

namespace torvane::engine {
namespace {
struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> pending;
};
RunValue<Queue> g_queue;
}  // namespace

void MainThread::Post(std::function<void()> action) {
  auto& q = g_queue.value();
  std::lock_guard lock(q.mutex);
  q.pending.push_back(std::move(action));
}

void MainThread::Drain() {
  std::vector<std::function<void()>> batch;
  {
    auto& q = g_queue.value();
    std::lock_guard lock(q.mutex);
    // Swapping the batch out lets actions run without the lock, so one may call Post without
    // deadlocking.
    batch.swap(q.pending);
  }
  for (auto& a : batch) a();
}

void MainThread::Clear() {
  auto& q = g_queue.value();
  std::lock_guard lock(q.mutex);
  q.pending.clear();
}

}  // namespace torvane::engine
