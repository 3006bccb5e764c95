#include "platform/ads/mobile_ads_event_executor.h"

#include <mutex>
#include <vector>

namespace torvane::platform::ads {
namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_queued;

}  // namespace

void MobileAdsEventExecutor::ExecuteInUpdate(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(g_mutex);
  g_queued.push_back(std::move(action));
}

void MobileAdsEventExecutor::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(g_mutex);
    batch.swap(g_queued);
  }
  for (auto& action : batch) action();
}

void MobileAdsEventExecutor::Clear() {
  std::lock_guard lock(g_mutex);
  g_queued.clear();
}

}  // namespace torvane::platform::ads
