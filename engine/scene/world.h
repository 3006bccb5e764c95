#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/frame_share.h"
#include "engine/scene/game_object.h"

namespace torvane::engine {

struct OpInfo;

class FrameProfile;
class Routine;
class RunContext;
struct RoutineHandle;

/// A subsystem that runs at fixed points of the world's frame (physics, navigation, tweens).
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  /// At the start of each frame, after posted main-thread work: outside services deliver here.
  virtual void OnFrameStart() {}
  /// After FixedUpdate, once per fixed step: advance the simulation and dispatch its callbacks.
  virtual void OnFixedStep(double dt) {}
  /// After the routines, before LateUpdate.
  virtual void OnUpdate(double dt) {}
  /// Before the objects of the outgoing scene are destroyed.
  virtual void OnSceneUnloading() {}
  /// After a scene's objects have been created and activated.
  virtual void OnSceneLoaded() {}
  /// Where a profiled frame counts the time of this system's calls.
  virtual FrameShare profileShare() const { return FrameShare::Rest; }
};

/// Creates a scene's objects in the world; built by a scene source after it has validated the scene.
using SceneCreator = std::function<void()>;
/// Finds and validates a scene by name; returns its creator, or an empty function after logging why not.
using SceneSource = std::function<SceneCreator(const std::string& name)>;

/// What a run installs in every world it makes (physics, tweening, ...): the host and the test
/// run provide it, so that a system is there because someone installed it, never because an
/// accessor made one up.
struct WorldSystems {
  std::function<void(World&)> install;
};

/// The live game world: objects and their lifecycle, scenes, time, delayed calls and routines, and the frame.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world the engine-wide facades (Time, SceneManager, Find, Destroy) act on.
  static World& Current();
  static World* CurrentOrNull();
  /// A new root object of this world (GameObject::Create makes one in the current world).
  GameObject* CreateObject(std::string name);

  // --- the frame ---------------------------------------------------------
  /// Runs one frame of `realSeconds` of wall time (capped at 1/3 s).
  void RunFrame(double realSeconds);
  static constexpr double kFixedDeltaTime = 0.02;
  static constexpr double kMaxFrameTime = 1.0 / 3.0;

  // --- time ----------------------------------------------------------------
  double deltaTime() const { return inFixedStep_ ? kFixedDeltaTime * (timeScale_ > 0 ? 1 : 0) : deltaTime_; }
  double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  double fixedTime() const { return fixedTime_; }
  double timeScale() const { return timeScale_; }
  void SetTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
  std::int64_t frameCount() const { return frameCount_; }

  // --- scenes --------------------------------------------------------------
  void SetBuildList(std::vector<std::string> scenes) { buildList_ = std::move(scenes); }
  const std::vector<std::string>& buildList() const { return buildList_; }
  void SetSceneSource(SceneSource source) { sceneSource_ = std::move(source); }
  /// Requests a scene by name; it replaces the current one at the start of the next frame.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  void ReloadActiveScene() { LoadScene(activeScene_); }
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const;
  bool sceneLoadPending() const { return !pendingScene_.empty(); }
  /// Called after each scene load with the scene's name.
  void OnSceneLoaded(std::function<void(const std::string&)> cb) { sceneLoadedListeners_.push_back(std::move(cb)); }
  /// Destroys every object, surviving ones included (a relaunch of the application).
  void DestroyEverything();
  /// Frees unused assets and collects garbage; counted for tests.
  void UnloadUnusedAssets();
  int unloadUnusedAssetsCount() const { return unloadCount_; }
  void OnUnloadUnusedAssets(std::function<void()> cb) { unloadListeners_.push_back(std::move(cb)); }

  // --- per-world systems --------------------------------------------------
  /// This world's own T (physics, navigation, tweens), made from the world on first use and
  /// destroyed with it, after its objects and before anything else of the world goes.
  template <class T>
  T& OwnedSystem() {
    if (T* t = FindOwnedSystem<T>()) return *t;
    auto holder = std::make_unique<OwnedHolder<T>>(*this);
    T& made = *holder->instance;
    owned_systems_.push_back({&kOwnedKey<T>, std::move(holder)});
    return made;
  }
  /// This world's T, or null when none was made.
  template <class T>
  T* FindOwnedSystem() const {
    for (const auto& [key, holder] : owned_systems_)
      if (key == &kOwnedKey<T>) return static_cast<OwnedHolder<T>*>(holder.get())->instance.get();
    return nullptr;
  }
  int scenesLoaded() const { return scenesLoaded_; }

  // --- objects -------------------------------------------------------------
  /// The root objects in hierarchy order.
  const std::deque<GameObject*>& roots() const { return roots_; }
  /// Objects are created unplaced inside this bracket (scene files, Instantiate) and placed
  /// — activated with their callbacks — when the outermost bracket closes.
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();
  bool constructing() const { return constructionDepth_ > 0; }
  /// Visits every object depth-first in hierarchy order; stops when fn returns false.
  void ForEachObject(const std::function<bool(GameObject&)>& fn) const;
  std::size_t objectCount() const { return owned_.size(); }

  // --- systems ------------------------------------------------------------
  void AddSystem(FrameSystem* s) { systems_.push_back(s); }
  void RemoveSystem(FrameSystem* s);

  /// Objects whose watched transform (Transform::Watch) may have moved since the last call, in the
  /// order they moved, possibly more than once; moved into `out`, which is cleared first.
  void TakeMovedWatched(std::vector<ObjectId>& out);

  /// Measures every frame into `profile` from now on (null: stop); the profile must outlive the frames.
  void SetProfile(FrameProfile* profile) { profile_ = profile; }
  /// Whether the last frame run was a load frame: one in which a scene loaded, or one of the next
  /// frames up to the first that runs a fixed step (at most kWarmUpFrames of them), where the new
  /// scene's Starts, bodies and first step come due.
  bool loadFrame() const { return loadFrame_; }
  static constexpr int kWarmUpFrames = 3;

  /// Sends the application pause / focus notifications to every active component.
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend void Destroy(GameObject*, double);
  friend void Destroy(Component*, double);
  friend void DontDestroyOnLoad(GameObject*);

  struct InvokeEntry {
    ObjectId target;
    const OpInfo* op;
    double due;
    double repeat;  // <= 0: once
    std::uint64_t seq;
    bool cancelled;
  };
  struct RoutineEntry;
  struct PendingDestroy {
    ObjectId id;
    double due;  // scaled time
  };

  GameObject* Adopt(std::unique_ptr<GameObject> obj);
  void AddRoot(GameObject* o, int index = -1);
  void RemoveRoot(GameObject* o);
  void Register(Component* c);
  void RefreshActivation(GameObject& o);
  void SetActiveInHierarchy(GameObject& o, bool active);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void QueueStart(Component& c);
  void RunPendingStarts();
  void RunFixedSteps();
  /// Calls one frame callback on the components of its list that are running, in the order
  /// they were added; components added meanwhile wait for the next frame.
  void CallEach(std::vector<Component*>& list, bool Component::*inherited, void (Component::*callback)());
  void RunInvokes();
  void RunRoutines();
  void ApplyPendingLoad();
  void DestroyDue(bool all);
  void DestroyNow(GameObject& o);
  void DestroyComponentNow(Component& c);
  /// `mayBeRoot`: the object may still be listed among the roots (made one during its teardown).
  void ReleaseObject(GameObject& o, bool mayBeRoot);
  void Compact();

  // invoke and routine bookkeeping used by Component
  void ScheduleInvoke(Component& c, std::string_view method, double seconds, double repeat);
  void CancelInvokes(const Component& c, std::string_view method, bool all);
  bool HasInvoke(const Component& c, std::string_view method, bool all) const;
  RoutineHandle StartRoutine(Component& c, Routine r);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(ObjectId owner);

  std::vector<std::unique_ptr<GameObject>> owned_;
  // A deque: a scene unloads its roots from the front and a new child leaves the back, both at
  // constant cost, so loading and unloading N roots costs O(N).
  std::deque<GameObject*> roots_;
  std::vector<Component*> components_;
  // Subsequences of components_ (same order): those whose class overrides the callback.
  std::vector<Component*> updaters_, fixedUpdaters_, lateUpdaters_;
  std::vector<ObjectId> movedWatched_;
  FrameProfile* profile_ = nullptr;
  bool loadFrame_ = false;
  int warmUpLeft_ = 0;  // frames that still count as the last load's while no fixed step ran
  std::vector<ObjectId> startQueue_;
  std::vector<ObjectId> startBatch_;
  std::vector<InvokeEntry> invokes_;
  std::vector<std::size_t> dueInvokes_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<PendingDestroy> pendingDestroy_;
  std::vector<GameObject*> unplaced_;
  std::vector<FrameSystem*> systems_;
  std::vector<std::unique_ptr<Component>> graveyard_;
  std::vector<std::function<void(const std::string&)>> sceneLoadedListeners_;
  std::vector<std::function<void()>> unloadListeners_;
  struct OwnedBase {
    virtual ~OwnedBase() = default;
  };
  template <class T>
  struct OwnedHolder final : OwnedBase {
    explicit OwnedHolder(World& w) : instance(std::make_unique<T>(w)) {}
    std::unique_ptr<T> instance;
  };
  template <class T>
  static constexpr char kOwnedKey = 0;  // its address names T
  std::vector<std::pair<const char*, std::unique_ptr<OwnedBase>>> owned_systems_;
  std::vector<std::string> buildList_;
  SceneSource sceneSource_;
  std::string activeScene_;
  std::string pendingScene_;
  int constructionDepth_ = 0;
  bool componentsRemoved_ = false;
  bool inFixedStep_ = false;
  double deltaTime_ = 0, unscaledDeltaTime_ = 0, time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
  double timeScale_ = 1, fixedAccumulator_ = 0;
  std::int64_t frameCount_ = 0;
  std::uint64_t invokeSeq_ = 0, routineSeq_ = 0;
  int unloadCount_ = 0, scenesLoaded_ = 0;
  RunContext* context_;
  World* previous_ = nullptr;
};

/// The component-engine time facade over the current world.
struct Time {
  static double deltaTime() { return World::Current().deltaTime(); }
  static double unscaledDeltaTime() { return World::Current().unscaledDeltaTime(); }
  static double time() { return World::Current().time(); }
  static double unscaledTime() { return World::Current().unscaledTime(); }
  static double realtimeSinceStartup() { return World::Current().unscaledTime(); }
  static double fixedDeltaTime() { return World::kFixedDeltaTime; }
  static double timeScale() { return World::Current().timeScale(); }
  static void SetTimeScale(double s) { World::Current().SetTimeScale(s); }
  static std::int64_t frameCount() { return World::Current().frameCount(); }
};

/// The active scene as the game reads it.
struct Scene {
  std::string name;
  int buildIndex = -1;
};

/// The component-engine scene facade over the current world.
struct SceneManager {
  static void LoadScene(const std::string& name) { World::Current().LoadScene(name); }
  static void LoadScene(int buildIndex) { World::Current().LoadScene(buildIndex); }
  static Scene GetActiveScene() {
    auto& w = World::Current();
    return {w.activeSceneName(), w.activeSceneIndex()};
  }
};

/// Freeing unused assets and the garbage collection, as the game calls them.
struct Resources {
  static void UnloadUnusedAssets() { World::Current().UnloadUnusedAssets(); }
};

}  // namespace torvane::engine

namespace torvane::engine {

/// The first component of class T on an active object (or on any object when asked).
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  T* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (!includeInactive && !o.activeInHierarchy()) return true;
    found = o.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

/// Every component of class T on active objects (or on all objects when asked), in hierarchy order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  World::Current().ForEachObject([&](GameObject& o) {
    if (includeInactive || o.activeInHierarchy())
      for (T* t : o.GetComponents<T>()) out.push_back(t);
    return true;
  });
  return out;
}

}  // namespace torvane::engine
