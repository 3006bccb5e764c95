#include "engine/core/main_thread.h"

#include <mutex>
#include <vector>

namespace torvane::engine {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_pending;
}  // namespace

void MainThread::Post(std::function<void()> action) {
  std::lock_guard lock(g_mutex);
  g_pending.push_back(std::move(action));
}

void MainThread::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(g_mutex);
    batch.swap(g_pending);
  }
  for (auto& a : batch) a();
}

void MainThread::Clear() {
  std::lock_guard lock(g_mutex);
  g_pending.clear();
}

}  // namespace torvane::engine
