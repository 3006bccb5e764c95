/*
 * Runs a scene world: it owns the objects, drives component callbacks frame by frame, and handles
 * scene loads, delayed calls, routines and destruction. RunFrame fixes the order: pending load,
 * starts, fixed steps, Update, invokes, routines, systems, LateUpdate, then destruction and
 * Compact. Since callbacks may create, hide or destroy anything, work is kept as ids that are
 * resolved again just before use. Removal has two stages: destroying revokes ids and detaches
 * objects at once, while memory is freed only in Compact, outside the loops that still hold raw
 * pointers.
 */
#include "engine/scene/world.h"
#include "engine/core/run_context.h"

#include <algorithm>

#include "engine/core/main_thread.h"
#include "engine/log/log.h"
#include "engine/registry/type_info.h"
#include "engine/scene/frame_profile.h"
#include "engine/scene/object_table.h"
#include "engine/scene/routine.h"

namespace torvane::engine {
namespace detail {
// With no current world, this clock and the two below read 0. The frame number then stands still,
// so a plain wait begun in that state does not end.
double ScaledNow() {
  const World* w = World::CurrentOrNull();
  return w ? w->time() : 0;
}
double RealNow() {
  const World* w = World::CurrentOrNull();
  return w ? w->unscaledTime() : 0;
}
std::int64_t FrameNow() {
  const World* w = World::CurrentOrNull();
  return w ? w->frameCount() : 0;
}
}  // namespace detail

// Held through unique_ptr, so an entry keeps its address when a running routine starts another and
// the vector grows. Stopping only sets the flag, which lets a routine stop itself without its
// coroutine frame being destroyed underneath it; Compact erases the entry later.
struct World::RoutineEntry {
  std::uint64_t id;
  ObjectId owner;
  Routine routine;
  bool stopped = false;
};

// A world belongs to the run it was made in; a second world of the same run (a test's) stands
// in for the first until it goes.
World::World() : context_(&RunContext::Current()), previous_(context_->Find<World>()) {
  context_->Provide<World>(*this);
  // The world is provided to the context first, so an installer that looks up the current world
  // finds this one.
  if (WorldSystems* systems = context_->Find<WorldSystems>(); systems && systems->install) systems->install(*this);
}

World::~World() {
  // Objects go first, so that their OnDisable and OnDestroy still run while the world's owned
  // systems exist.
  DestroyEverything();
  routines_.clear();
  // Newest first: a system made later may lean on one made before it.
  while (!owned_systems_.empty()) owned_systems_.pop_back();
  // If a newer world has taken over the context, it stays in place; only a world that is still
  // current hands back to its predecessor.
  if (context_->Find<World>() == this) {
    if (previous_) context_->Provide<World>(*previous_);
    else context_->Withdraw<World>(this);
  }
}

World& World::Current() { return RunContext::Current().Get<World>(); }

World* World::CurrentOrNull() {
  RunContext* context = RunContext::CurrentOrNull();
  return context ? context->Find<World>() : nullptr;
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(std::string name) { return Adopt(std::make_unique<GameObject>(std::move(name))); }

// Every adopted object starts as a root, whatever parent it gets later. During construction it
// waits in unplaced_ and no callback runs for it; otherwise it is placed and activated at once.
GameObject* World::Adopt(std::unique_ptr<GameObject> obj) {
  GameObject* raw = obj.get();
  raw->world_ = this;
  owned_.push_back(std::move(obj));
  roots_.push_back(raw);
  if (constructing()) {
    unplaced_.push_back(raw);
  } else {
    raw->placed_ = true;
    RefreshActivation(*raw);
  }
  return raw;
}

// An index outside the current list appends: with three roots, 1 inserts before the second, while
// -1 and 3 both go to the end.
void World::AddRoot(GameObject* o, int index) {
  if (index < 0 || index >= static_cast<int>(roots_.size())) roots_.push_back(o);
  else roots_.insert(roots_.begin() + index, o);
}

void World::RemoveRoot(GameObject* o) {
  // From both ends at once: unloading takes roots from the front, parenting a new object its last.
  for (std::size_t lo = 0, hi = roots_.size(); lo < hi; ++lo) {
    if (roots_[lo] == o) {
      roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(lo));
      return;
    }
    if (roots_[--hi] == o) {
      roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(hi));
      return;
    }
  }
}

// Components join the lists in registration order, which is also the order in which CallEach
// visits them. One that has none of the three callback bits is kept in components_ alone.
void World::Register(Component* c) {
  components_.push_back(c);
  if (c->frameCallbacks_ & kCallsUpdate) updaters_.push_back(c);
  if (c->frameCallbacks_ & kCallsFixedUpdate) fixedUpdaters_.push_back(c);
  if (c->frameCallbacks_ & kCallsLateUpdate) lateUpdaters_.push_back(c);
}

void World::TakeMovedWatched(std::vector<ObjectId>& out) {
  out.clear();
  // Swapping hands over the ids and takes back the caller's emptied buffer, so its capacity serves
  // the next collection.
  out.swap(movedWatched_);
}

// Only the outermost of nested constructions does the work. With a batch of A, its child B and a
// root C, order holds A and C, and B is activated through A.
void World::EndConstruction() {
  if (constructionDepth_ == 0 || --constructionDepth_ > 0) return;
  std::vector<GameObject*> batch;
  // Emptied before any callback runs, so a construction begun inside one collects into a fresh
  // list.
  batch.swap(unplaced_);
  // Subtree roots of the batch: their parent (if any) was placed before it.
  std::vector<ObjectId> order;
  for (GameObject* o : batch)
    if (!o->parent_ || o->parent_->placed_) order.push_back(o->id());
  // Must follow the loop above: were the flags set first, B's parent would already count as placed
  // and B would be listed as a subtree root too.
  for (GameObject* o : batch) o->placed_ = true;
  for (ObjectId id : order)
    if (auto* o = dynamic_cast<GameObject*>(Object::Resolve(id))) RefreshActivation(*o);
}

// Visits parents before children and siblings in order, which is why both levels are pushed in
// reverse: roots A (children B, C) and D give A, B, C, D. The children are read after fn returns,
// so fn must not free the object it is given.
void World::ForEachObject(const std::function<bool(GameObject&)>& fn) const {
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!fn(*o)) return;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

void World::RefreshActivation(GameObject& o) {
  // An object is active in the hierarchy only when it is placed, switched on itself, and below a
  // parent that is active too.
  const bool should = o.placed_ && o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
  if (should != o.activeInHierarchy_) SetActiveInHierarchy(o, should);
  else if (should) {
    // Unchanged here, but children placed later may still need their pass.
    const std::vector<GameObject*> kids = o.children_;
    for (GameObject* c : kids)
      if (c->placed_ && c->activeSelf_ != c->activeInHierarchy_) RefreshActivation(*c);
  }
}

void World::SetActiveInHierarchy(GameObject& o, bool active) {
  const ObjectId self = o.id();
  o.activeInHierarchy_ = active;
  if (active) {
    // Looped by index because Awake or OnEnable may add components and move the vector's storage.
    // Each component gets its Awake and OnEnable before the next one's Awake.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      if (!o.activeInHierarchy_) break;  // a callback hid the object again
      Component& c = *o.components_[i];
      if (!c.awoken_) {
        // Set before the call, so that hiding and showing the object inside Awake does not run
        // Awake a second time.
        c.awoken_ = true;
        c.Awake();
        if (!Object::Resolve(self)) return;
      }
      if (c.enabled_ && o.activeInHierarchy_) EnableComponent(c);
    }
  } else {
    // Hiding ends routines for good: showing the object again does not resume them.
    StopRoutinesOf(self);
    for (auto& c : o.components_) {
      StopRoutinesOf(c->id());
      if (c->enableCalled_) DisableComponent(*c);
    }
  }
  // Copied, as callbacks may change the child list. A child destroyed meanwhile remains allocated
  // until Compact and has placed_ cleared, so the loop skips it.
  const std::vector<GameObject*> kids = o.children_;
  for (GameObject* k : kids) {
    if (!k->placed_) continue;
    const bool should = k->activeSelf_ && o.activeInHierarchy_;
    if (should != k->activeInHierarchy_) SetActiveInHierarchy(*k, should);
  }
}

// The flag is set before OnEnable, so a component that disables itself there still receives its
// matching OnDisable. Start is only queued here; RunPendingStarts drops it if the component is no
// longer active by then.
void World::EnableComponent(Component& c) {
  if (c.enableCalled_ || !c.awoken_) return;
  c.enableCalled_ = true;
  c.OnEnable();
  if (!c.started_) QueueStart(c);
}

void World::DisableComponent(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  c.OnDisable();
}

void World::QueueStart(Component& c) {
  if (c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(c.id());
}

// Repeats until the queue stays empty, so components enabled by a Start get their own Start in the
// same call. The batch is swapped out because those callbacks append to startQueue_ during the
// loop.
void World::RunPendingStarts() {
  while (!startQueue_.empty()) {
    startBatch_.swap(startQueue_);
    for (ObjectId id : startBatch_) {
      auto* c = static_cast<Component*>(Object::Resolve(id));
      if (!c) continue;
      // Cleared even when Start is skipped below; otherwise a component that is inactive now could
      // not be queued when it is next enabled.
      c->startQueued_ = false;
      if (c->started_ || !c->isActiveAndEnabled() || c->destroyPending_ || c->owner_->destroyPending_) continue;
      c->started_ = true;
      c->Start();
    }
    startBatch_.clear();
  }
}

// ---------------------------------------------------------------- frame

void World::RunFrame(double realSeconds) {
  World* saved = context_->Find<World>();
  context_->Provide<World>(*this);
  // The clamp applies to scaled and unscaled time alike. With a time scale of 0.5, a real 0.02 s
  // adds 0.02 to unscaledTime_ and 0.01 to time_.
  if (realSeconds < 0) realSeconds = 0;
  if (realSeconds > kMaxFrameTime) realSeconds = kMaxFrameTime;
  ++frameCount_;
  unscaledDeltaTime_ = realSeconds;
  unscaledTime_ += realSeconds;
  deltaTime_ = realSeconds * timeScale_;
  time_ += deltaTime_;

  FrameProfile* const profile = profile_;
  const auto frameStart = profile ? FrameProfile::Clock::now() : FrameProfile::Clock::time_point{};
  MainThread::Drain();
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    FrameProfile::Scope part(profile, systems_[i]->profileShare());
    systems_[i]->OnFrameStart();
  }
  const int loadsBefore = scenesLoaded_;
  const double fixedBefore = fixedTime_;
  // Loads are applied here, not inside LoadScene, so the frame that asks for one finishes in the
  // old scene.
  ApplyPendingLoad();
  {
    FrameProfile::Scope part(profile, FrameShare::Logic);
    // CallEach skips components that have not started, so this must precede the fixed steps for
    // new objects to take part in them.
    RunPendingStarts();
  }
  RunFixedSteps();
  const bool stepped = fixedTime_ != fixedBefore;
  // A load marks its own frame as a load frame, and up to kWarmUpFrames frames after it, ending
  // early once a fixed step has run. If the constant were 2 and no step ran, the load frame and
  // the next two would be marked.
  if (scenesLoaded_ != loadsBefore) {
    loadFrame_ = true;
    warmUpLeft_ = stepped ? 0 : kWarmUpFrames;
  } else {
    loadFrame_ = warmUpLeft_ > 0;
    warmUpLeft_ = stepped ? 0 : std::max(0, warmUpLeft_ - 1);
  }
  {
    FrameProfile::Scope part(profile, FrameShare::Logic);
    RunPendingStarts();
    CallEach(updaters_, &Component::noUpdate_, &Component::Update);
    RunInvokes();
    RunRoutines();
  }
  for (FrameSystem* s : systems_) {
    FrameProfile::Scope part(profile, s->profileShare());
    s->OnUpdate(deltaTime_);
  }
  {
    FrameProfile::Scope part(profile, FrameShare::Logic);
    CallEach(lateUpdaters_, &Component::noLateUpdate_, &Component::LateUpdate);
  }
  // Destruction comes after all callbacks of the frame, and Compact after it, when no loop here
  // still walks the component lists.
  DestroyDue(false);
  Compact();
  if (profile) profile->EndFrame(FrameProfile::Clock::now() - frameStart, loadFrame_);
  if (saved) context_->Provide<World>(*saved);
}

void World::RunFixedSteps() {
  // Uses scaled time, so slow motion yields fewer steps. If the step were 0.02 and the accumulator
  // 0.05, two steps would run and 0.01 would carry over.
  fixedAccumulator_ += deltaTime_;
  constexpr double kEps = 1e-9;  // frame times like 1/60 must not leave a step behind to rounding
  while (fixedAccumulator_ + kEps >= kFixedDeltaTime) {
    fixedAccumulator_ -= kFixedDeltaTime;
    fixedTime_ += kFixedDeltaTime;
    inFixedStep_ = true;
    {
      FrameProfile::Scope part(profile_, FrameShare::Logic);
      CallEach(fixedUpdaters_, &Component::noFixedUpdate_, &Component::FixedUpdate);
    }
    for (FrameSystem* s : systems_) {
      FrameProfile::Scope part(profile_, s->profileShare());
      s->OnFixedStep(kFixedDeltaTime);
    }
    inFixedStep_ = false;
    FrameProfile::Scope part(profile_, FrameShare::Logic);
    // Run after each step, so that objects created in one step can already take part in the next.
    RunPendingStarts();
  }
  // The tolerance can let a step run slightly early and leave a tiny negative remainder, which is
  // dropped here.
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void World::CallEach(std::vector<Component*>& list, bool Component::*inherited, void (Component::*callback)()) {
  bool prune = false;
  // The count is fixed up front, so components registered by a callback wait for the next pass.
  // Destroyed ones stay in the list, still allocated, until Compact; hence the checks on each
  // entry.
  for (std::size_t i = 0, n = list.size(); i < n; ++i) {
    Component* c = list[i];
    if (c->*inherited || !c->started_ || c->destroyPending_ || !c->isActiveAndEnabled()) continue;
    (c->*callback)();
    // The base version ran (an override that calls it): the component is done with this list.
    prune = prune || c->*inherited;
  }
  if (prune) std::erase_if(list, [inherited](const Component* c) { return c->*inherited; });
}

// ---------------------------------------------------------------- invoke

void World::ScheduleInvoke(Component& c, std::string_view method, double seconds, double repeat) {
  const OpInfo* op = c.type_ ? c.type_->FindOp(method) : nullptr;
  if (!op) {
    Log::Errorf("Invoke: {} has no operation named {} (object {})", c.TypeName(), method,
                c.owner_ ? c.owner_->Path() : std::string("?"));
    return;
  }
  if (op->arg != ArgKind::None) {
    Log::Errorf("Invoke: {}.{} takes an argument and cannot be invoked by name", c.TypeName(), method);
    return;
  }
  // A negative delay counts as 0. The sequence number keeps calls with equal due times in the
  // order they were scheduled.
  invokes_.push_back({c.id(), op, time_ + (seconds > 0 ? seconds : 0), repeat, ++invokeSeq_, false});
}

void World::CancelInvokes(const Component& c, std::string_view method, bool all) {
  // Only marks entries, because RunInvokes addresses them by index and erasing during its pass
  // would shift them.
  for (auto& e : invokes_)
    if (e.target == c.id() && (all || e.op->name == method)) e.cancelled = true;
}

bool World::HasInvoke(const Component& c, std::string_view method, bool all) const {
  for (const auto& e : invokes_)
    if (!e.cancelled && e.target == c.id() && (all || e.op->name == method)) return true;
  return false;
}

// Runs each due entry at most once per pass. A repeating call due at 1.0 with an interval of 0.5,
// first reached at time 2.2, runs once and moves to 1.5, so it catches up one call per frame.
void World::RunInvokes() {
  dueInvokes_.clear();
  for (std::size_t i = 0; i < invokes_.size(); ++i)
    if (!invokes_[i].cancelled && invokes_[i].due <= time_ + 1e-9) dueInvokes_.push_back(i);
  if (dueInvokes_.empty()) return;
  std::sort(dueInvokes_.begin(), dueInvokes_.end(), [this](std::size_t a, std::size_t b) {
    return invokes_[a].due != invokes_[b].due ? invokes_[a].due < invokes_[b].due : invokes_[a].seq < invokes_[b].seq;
  });
  for (std::size_t idx : dueInvokes_) {
    // invokes_ may grow while calls run: copy what we need first
    InvokeEntry e = invokes_[idx];
    // Checked again, since an earlier call in this pass may have cancelled this entry.
    if (invokes_[idx].cancelled) continue;
    // Updated before the call, so a cancellation made inside it is not overwritten.
    if (e.repeat > 0) invokes_[idx].due += e.repeat;
    else invokes_[idx].cancelled = true;
    auto* c = static_cast<Component*>(Object::Resolve(e.target));
    if (!c) {
      invokes_[idx].cancelled = true;
      continue;
    }
    e.op->call(*c, Value{});
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled || !Object::Resolve(e.target); });
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Component& c, Routine r) {
  if (!r) return {};
  if (!c.owner_ || !c.owner_->activeInHierarchy()) {
    Log::Errorf("routine not started: {} on {} is inactive", c.TypeName(), c.owner_ ? c.owner_->Path() : std::string("?"));
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = ++routineSeq_;
  entry->owner = c.id();
  entry->routine = std::move(r);
  RoutineEntry* raw = entry.get();
  // Stored before the first resume, so that code run by the routine can already find and stop it.
  // That resume runs it up to its first wait within this call.
  routines_.push_back(std::move(entry));
  raw->routine.handle().resume();
  if (raw->routine.done()) raw->stopped = true;
  return {raw->id};
}

void World::StopRoutine(RoutineHandle h) {
  for (auto& e : routines_)
    if (e->id == h.id) e->stopped = true;
}

void World::StopRoutinesOf(ObjectId owner) {
  for (auto& e : routines_)
    if (e->owner == owner) e->stopped = true;
}

void World::RunRoutines() {
  // Routines started during this pass lie beyond n; they have already run to their first wait.
  for (std::size_t i = 0, n = routines_.size(); i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->stopped) continue;
    if (!Object::Resolve(e->owner)) {
      e->stopped = true;
      continue;
    }
    if (e->routine.Step()) e->stopped = true;
  }
}

// ---------------------------------------------------------------- destruction

void World::DestroyDue(bool all) {
  if (pendingDestroy_.empty()) return;
  // Due entries are moved out first, because OnDestroy may queue more destructions; those wait for
  // the next call. An object that went with its parent no longer resolves and is skipped.
  std::vector<PendingDestroy> due;
  for (auto it = pendingDestroy_.begin(); it != pendingDestroy_.end();) {
    if (all || it->due <= time_ + 1e-9) {
      due.push_back(*it);
      it = pendingDestroy_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& d : due) {
    Object* o = Object::Resolve(d.id);
    if (!o) continue;
    if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(*go);
    else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(*c);
  }
}

// The order is: OnDisable across the subtree, OnDestroy across the subtree, detaching the root,
// then releasing every object. Ids are resolved anew in each pass because a callback may destroy
// part of the subtree itself.
void World::DestroyNow(GameObject& o) {
  // Callbacks first, for the whole subtree, while every object is still intact.
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{&o};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    subtree.push_back(g);
    for (GameObject* k : g->children_) stack.push_back(k);
  }
  std::vector<ObjectId> ids;
  for (GameObject* g : subtree) ids.push_back(g->id());
  for (ObjectId id : ids) {
    auto* g = dynamic_cast<GameObject*>(Object::Resolve(id));
    if (!g) continue;
    g->destroyPending_ = true;
    StopRoutinesOf(g->id());
    for (auto& c : g->components_) {
      StopRoutinesOf(c->id());
      c->destroyPending_ = true;
      if (c->enableCalled_) DisableComponent(*c);
    }
  }
  for (ObjectId id : ids) {
    auto* g = dynamic_cast<GameObject*>(Object::Resolve(id));
    if (!g) continue;
    for (auto& c : g->components_)
      if (c->awoken_) c->OnDestroy();
  }
  // The object itself was collected first, so the front id is its own. If it no longer resolves, a
  // callback has already destroyed it.
  auto* root = dynamic_cast<GameObject*>(Object::Resolve(ids.front()));
  if (!root) return;
  if (root->parent_) {
    auto& sib = root->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), root), sib.end());
    root->parent_ = nullptr;
  } else {
    RemoveRoot(root);
  }
  // A descendant without a parent was moved to the root level by a callback, so it must also leave
  // roots_.
  for (ObjectId id : ids)
    if (auto* g = dynamic_cast<GameObject*>(Object::Resolve(id))) ReleaseObject(*g, g != root && !g->parent_);
}

void World::ReleaseObject(GameObject& o, bool mayBeRoot) {
  for (auto& c : o.components_) {
    ObjectTable::Get().Revoke(*c);
    // A null owner is the mark by which Compact drops the component from its lists.
    c->owner_ = nullptr;
  }
  // Set even when the object has no components, since Compact releases owned_ entries only under
  // this flag.
  componentsRemoved_ = true;
  o.children_.clear();
  if (mayBeRoot) RemoveRoot(&o);
  ObjectTable::Get().Revoke(o);
  // owned_ entries are released in Compact, outside any iteration
  o.placed_ = false;
}

void World::DestroyComponentNow(Component& c) {
  StopRoutinesOf(c.id());
  c.destroyPending_ = true;
  if (c.enableCalled_) DisableComponent(c);
  if (c.awoken_) c.OnDestroy();
  GameObject* owner = c.owner_;
  ObjectTable::Get().Revoke(c);
  componentsRemoved_ = true;
  if (!owner) return;
  c.owner_ = nullptr;
  auto& list = owner->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &c) {
      // Kept alive until Compact, because the component may be destroyed from within its own
      // callback and the update lists still point to it.
      graveyard_.push_back(std::move(*it));
      list.erase(it);
      break;
    }
}

void World::Compact() {
  if (componentsRemoved_) {
    const auto gone = [](const Component* c) { return c->owner_ == nullptr; };
    // The raw lists are purged before owned_ and the graveyard, since the test reads owner_ from
    // components that those two are about to free.
    std::erase_if(components_, gone);
    std::erase_if(updaters_, gone);
    std::erase_if(fixedUpdaters_, gone);
    std::erase_if(lateUpdaters_, gone);
    std::erase_if(owned_, [](const std::unique_ptr<GameObject>& o) { return !o->id(); });
    graveyard_.clear();
    componentsRemoved_ = false;
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped; });
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(const std::string& name) {
  // An empty build list turns the check off, so any name is accepted. A later request before the
  // next frame replaces this one.
  if (std::find(buildList_.begin(), buildList_.end(), name) == buildList_.end() && !buildList_.empty()) {
    Log::Errorf("Scene '{}' couldn't be loaded because it is not in the build list", name);
    return;
  }
  pendingScene_ = name;
}

void World::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::Errorf("Scene with build index {} couldn't be loaded: the build list has {} scenes", buildIndex,
                buildList_.size());
    return;
  }
  pendingScene_ = buildList_[buildIndex];
}

int World::activeSceneIndex() const {
  auto it = std::find(buildList_.begin(), buildList_.end(), activeScene_);
  // Gives -1 when the active scene is not on the build list.
  return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

void World::ApplyPendingLoad() {
  if (pendingScene_.empty()) return;
  // Taken out before any callback runs, so a LoadScene call made during this load is kept for the
  // next frame.
  const std::string name = std::exchange(pendingScene_, {});
  SceneCreator create;
  // The new scene is looked up before anything is unloaded, so an unknown name leaves the current
  // one intact.
  if (sceneSource_) create = sceneSource_(name);
  if (!create) {
    Log::Errorf("Scene '{}' could not be loaded; staying in '{}'", name, activeScene_);
    return;
  }
  for (FrameSystem* s : systems_) s->OnSceneUnloading();
  std::vector<ObjectId> doomed;
  // Only the root's own flag counts: a flagged child of an unflagged root goes with it. Ids are
  // gathered first because DestroyNow edits roots_.
  for (GameObject* r : roots_)
    if (!r->dontDestroyOnLoad_) doomed.push_back(r->id());
  for (ObjectId id : doomed)
    if (auto* g = dynamic_cast<GameObject*>(Object::Resolve(id))) DestroyNow(*g);
  Compact();
  activeScene_ = name;
  ++scenesLoaded_;
  // Holds back activation until create has built the whole scene, so no Awake runs while it is
  // half made.
  BeginConstruction();
  create();
  EndConstruction();
  for (FrameSystem* s : systems_) s->OnSceneLoaded();
  for (auto& cb : sceneLoadedListeners_) cb(name);
}

void World::DestroyEverything() {
  World* saved = context_->Find<World>();
  // Made current for the duration, so that callbacks looking up the world reach the one being
  // emptied.
  context_->Provide<World>(*this);
  pendingScene_.clear();
  pendingDestroy_.clear();
  for (FrameSystem* s : systems_) s->OnSceneUnloading();
  std::vector<ObjectId> all;
  // Takes every root, including those marked to survive scene loads.
  for (GameObject* r : roots_) all.push_back(r->id());
  for (ObjectId id : all)
    if (auto* g = dynamic_cast<GameObject*>(Object::Resolve(id))) DestroyNow(*g);
  invokes_.clear();
  for (auto& e : routines_) e->stopped = true;
  Compact();
  activeScene_.clear();
  if (saved) context_->Provide<World>(*saved);
}

void World::UnloadUnusedAssets() {
  ++unloadCount_;
  for (auto& cb : unloadListeners_) cb();
}

void World::RemoveSystem(FrameSystem* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

void World::SendApplicationPause(bool paused) {
  // The count is taken first, so components added by a callback do not get this notification.
  for (std::size_t i = 0, n = components_.size(); i < n; ++i)
    if (components_[i]->isActiveAndEnabled()) components_[i]->OnApplicationPause(paused);
}

void World::SendApplicationFocus(bool focused) {
  for (std::size_t i = 0, n = components_.size(); i < n; ++i)
    if (components_[i]->isActiveAndEnabled()) components_[i]->OnApplicationFocus(focused);
}

}  // namespace torvane::engine
