/*
 * Holds the process-wide assets root behind a mutex, with an atomic change counter beside it that
 * can be read without taking the lock.
 */
#include "engine/core/asset_folder.h"

#include <atomic>
#include <mutex>

namespace torvane::engine {
namespace {

struct State {
  std::mutex mutex;
  std::filesystem::path root = AssetFolder::BuildDefault();
  std::atomic<unsigned> generation{0};
};

State& TheState() {
  static State s;
  return s;
}

}  // namespace

std::filesystem::path AssetFolder::BuildDefault() { return TORVANE_SOURCE_ASSETS; }

std::filesystem::path AssetFolder::Root() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  return s.root;
}

void AssetFolder::SetRoot(std::filesystem::path root) {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  // Setting the same path again leaves the generation alone, so caches that compare it stay valid.
  if (root == s.root) return;
  s.root = std::move(root);
  ++s.generation;
}

unsigned AssetFolder::Generation() { return TheState().generation.load(); }

}  // namespace torvane::engine
