/*
 * Passes actions from the threads that queue them to the one that drains them. Producers append to
 * a shared list under its mutex; the drain swaps the whole list out before running it.
 */
#include "platform/ads/mobile_ads_event_executor.h"

#include "engine/core/run_value.h"

#include <mutex>
#include <vector>

namespace torvane::platform::ads {
namespace {

struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> queued;
};
engine::RunValue<Queue> g_queue;

}  // namespace

void MobileAdsEventExecutor::ExecuteInUpdate(std::function<void()> action) {
  if (!action) return;
  auto& q = g_queue.value();
  std::lock_guard lock(q.mutex);
  q.queued.push_back(std::move(action));
}

void MobileAdsEventExecutor::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    auto& q = g_queue.value();
    std::lock_guard lock(q.mutex);
    batch.swap(q.queued);
  }
  // The mutex is free here, so an action may queue another without deadlocking.
  for (auto& action : batch) action();
}

void MobileAdsEventExecutor::Clear() {
  auto& q = g_queue.value();
  std::lock_guard lock(q.mutex);
  q.queued.clear();
}

}  // namespace torvane::platform::ads
