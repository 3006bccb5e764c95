#pragma once
// Internal to engine/physics sources: the Bullet objects behind PhysicsWorld and its components.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet_access.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace torvane::engine {

/// What a btCollisionObject's user pointer holds, by its user index.
enum ObjectKind : int { kForeignObject = 0, kColliderObject = 1, kBodyObject = 2, kStaticGroupObject = 3 };

struct StaticGroup;

/// A collider taking part in a simulation.
struct ColliderProxy {
  PhysicsImpl* world = nullptr;
  Collider* collider = nullptr;
  ObjectId id;
  /// Its body once resolved; null for a static collider.
  BodyRecord* body = nullptr;
  /// Whether `body` reflects the current hierarchy; cleared when the owner may have changed.
  bool resolved = false;
  bool trigger = false;  // isTrigger when the shape was built
  std::unique_ptr<btCollisionShape> shape;
  // Static triangle meshes: the arrays Bullet reads through meshInterface.
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  /// Own collision object: static colliders and every trigger.
  std::unique_ptr<btCollisionObject> object;
  /// Index in the body's compound (solid colliders of a body) or in its static group.
  int childIndex = -1;
  /// The group a resting static collider is a part of, instead of having an object of its own.
  StaticGroup* group = nullptr;
  /// Names this collider's stay in its group: unlike the child index, it never passes to another part.
  std::uint64_t groupSerial = 0;
  /// Trigger on a body: its pose in the body frame.
  btTransform offset = btTransform::getIdentity();
  Vec3 lastScale{1, 1, 1};
  /// Static colliders: the object whose transform is watched for moves, and its change count
  /// when last placed.
  ObjectId watched;
  std::uint64_t placedCount = 0;

  /// Records the placement of a static object just made and watches its transform.
  void Placed(Transform& t);
  void StopWatching();
};

/// A compound whose bounds can be widened without visiting every part.
class StaticGroupShape final : public btCompoundShape {
 public:
  StaticGroupShape() : btCompoundShape(true, 16) {}
  void Extend(const btVector3& lo, const btVector3& hi);
};

/// The solid static colliders of one patch of ground, as the parts of one Bullet object: Bullet's
/// per-object work in each step then grows with the patches, not with the colliders.
struct StaticGroup {
  std::int64_t key = 0;
  bool toBound = false;  // listed in PhysicsImpl::groupsToBound
  StaticGroupShape compound;
  btCollisionObject object;
  std::vector<ColliderProxy*> parts;  // by child index
};

/// A Rigidbody taking part in a simulation.
struct BodyRecord {
  PhysicsImpl* world = nullptr;
  Rigidbody* rb = nullptr;
  ObjectId id;
  bool built = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  btVector3 localInertia{0, 0, 0};
  /// Compound children by index, and the trigger colliders that ride along.
  std::vector<ColliderProxy*> solids;
  std::vector<ColliderProxy*> triggers;
  /// The object's world matrix as last written or read, to notice transforms set from code.
  glm::mat4 lastMatrix{1.0f};
  /// The object's world scale the shapes were built for.
  Vec3 builtScale{1, 1, 1};
  /// Object poses from the body before and after the last step (for interpolation).
  Vec3 prevPosition{0, 0, 0}, currPosition{0, 0, 0};
  Quat prevRotation{1, 0, 0, 0}, currRotation{1, 0, 0, 0};
  /// Its triggers were put to rest with the body, at its resting pose.
  bool triggersResting = false;
  /// The transform's change count when lastMatrix was taken: while it reads the same, the
  /// transform was not set from code.
  std::uint64_t matchedCount = 0;
  /// Steps begun with the body asleep, in a row; `idle` while it lies asleep and untouched, so
  /// that a step and a frame pass it by.
  int asleepSteps = 0;
  bool idle = false;
  /// Velocities just before the last step, for contact reports.
  btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};
  bool hasMovePosition = false, hasMoveRotation = false, movedThisStep = false;
  Vec3 movePosition{0, 0, 0};
  Quat moveRotation{1, 0, 0, 0};
};

/// A pair of colliders that touch (or overlap, for triggers); a < b.
struct PairEntry {
  ObjectId a, b;
  /// What each side is in contacts: its body, or the collider itself when it has none.
  ObjectId identityA, identityB;
  bool trigger = false;
  float distance = 0;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // pushes a away from b
  Vec3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
  /// The Bullet contact it was read from, and that contact's two objects: while both sleep Bullet
  /// leaves the contact as it is, and the pair is carried over without being read again.
  const btPersistentManifold* manifold = nullptr;
  const btCollisionObject* object0 = nullptr;
  const btCollisionObject* object1 = nullptr;
};

/// Two things in contact, whatever the number of their colliders that touch: its enter and exit are
/// reported once, with the colliders of the pair that opened it.
struct ContactGroup {
  ObjectId low, high;  // the two identities, ordered
  bool trigger = false;
  PairEntry first;
};

inline bool IdLess(ObjectId x, ObjectId y) {
  return x.slot != y.slot ? x.slot < y.slot : x.generation < y.generation;
}
inline ContactGroup GroupOf(const PairEntry& e) {
  ContactGroup g;
  const bool ordered = !IdLess(e.identityB, e.identityA);
  g.low = ordered ? e.identityA : e.identityB;
  g.high = ordered ? e.identityB : e.identityA;
  g.trigger = e.trigger;
  g.first = e;
  return g;
}
inline bool SameGroup(const ContactGroup& x, const ContactGroup& y) {
  return x.low == y.low && x.high == y.high && x.trigger == y.trigger;
}
inline bool GroupLess(const ContactGroup& x, const ContactGroup& y) {
  if (x.low != y.low) return IdLess(x.low, y.low);
  if (x.high != y.high) return IdLess(x.high, y.high);
  return x.trigger < y.trigger;
}

struct PairEvent {
  enum Kind { kTriggerEnter, kTriggerExit, kContactEnter } kind;
  PairEntry pair;
};

/// Lets only pairs with a body on at least one side reach the narrow phase; two static objects or two
/// parts of one body never meet.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// Picks GroupPairAlgorithm for the pairs of a static group with anything; Bullet's own choice otherwise.
struct GroupPairCreateFunc final : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override;
};

/// Bullet's world, except that a sleeping body's motion is not predicted in each step: it has none,
/// and Bullet would work it out for every body there is.
class RestingDynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
};

struct PhysicsImpl {
  PhysicsImpl(World& w, PhysicsWorld& s);
  ~PhysicsImpl();
  PhysicsImpl(const PhysicsImpl&) = delete;
  PhysicsImpl& operator=(const PhysicsImpl&) = delete;

  /// The simulation a component joins: the current world's.
  static PhysicsImpl& Current();

  World& world;
  PhysicsWorld& self;
  PairFilter filter;  // first, so that it outlives the pair cache that points at it
  std::vector<std::unique_ptr<GroupPairCreateFunc>> groupPairFuncs;  // likewise for the dispatcher
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  RestingDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

  std::vector<std::unique_ptr<ColliderProxy>> proxies;  // in the order they joined
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  bool structureDirty = false;

  std::vector<PairEntry> tracked, candidates, next;
  /// Open contact groups, sorted by key; rebuilt from the tracked pairs each step.
  std::vector<ContactGroup> contactGroups, nextContactGroups;
  std::vector<PairEvent> events;
  std::vector<ObjectId> receivers;
  std::vector<ObjectId> moved;  // SyncStatics' list of watched objects that moved
  bool newStatics = false;      // static objects joined since the last SettleNewStatics
  std::unordered_map<std::int64_t, std::unique_ptr<StaticGroup>> groups;  // by patch
  /// Patches whose parts changed since their bounds were last given to the broadphase.
  std::vector<std::int64_t> groupsToBound;
  std::uint64_t nextGroupSerial = 1;

  int nextCallbackId = 1;
  struct StepHook {
    int id;
    bool removed;
    std::unique_ptr<PhysicsWorld::StepCallback> fn;  // stays put while hooks are added during a call
  };
  std::vector<StepHook> preStep;
  std::vector<std::pair<int, bullet::BodyRemovedCallback>> bodyRemoved;
  bool runningPreStep = false;
  bool notifyingRemoval = false;

  // calls from the components
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void ColliderChanged(Collider& c);
  void AddRigidbody(Rigidbody& rb);
  void RemoveRigidbody(Rigidbody& rb);
  /// Mass, kinematic flag, gravity or rotation freeze changed: applied in place.
  void RigidbodyChanged(Rigidbody& rb);
  /// Centre of mass changed: the body is rebuilt.
  void RigidbodyReshaped(Rigidbody& rb);
  static Rigidbody* OwnerOf(const Collider& c);
  static BodyRecord* OwnerRecord(const Collider& c);
  /// The btRigidBody of a simulated Rigidbody, built first if pending.
  static btRigidBody* BulletBody(Rigidbody& rb);

  // structure
  void Flush();
  void Resolve(ColliderProxy& p);
  void Unresolve(ColliderProxy& p);
  void BuildStatic(ColliderProxy& p);
  void RemoveOwnObject(ColliderProxy& p);
  void Build(BodyRecord& r);
  void TearDown(BodyRecord& r, bool keepVelocity);
  void ApplyMotionType(BodyRecord& r);
  void ApplyGravity(BodyRecord& r);
  void PurgePairs(ObjectId id);
  btRigidBody* Live(BodyRecord& r);

  // the step
  /// Files static objects that joined among the broadphase's resting ones at once, so that a step
  /// after a load does not do it for all of them.
  void SettleNewStatics();
  /// Has the dispatcher pair static groups through GroupPairAlgorithm.
  void RouteGroupPairs();
  /// Whether a static collider's shape becomes a part of its patch's group (solid, convex, small).
  bool Groupable(const ColliderProxy& p, const btTransform& pose) const;
  void JoinGroup(ColliderProxy& p, const btTransform& pose);
  void MoveInGroup(ColliderProxy& p, const btTransform& pose);
  void LeaveGroup(ColliderProxy& p);
  /// Gives the broadphase the bounds of the patches that changed: once for all the parts that
  /// joined or moved, not once per part.
  void BoundGroups();
  void SyncStatics();
  /// Moves the body to its object's transform when that was set from code; true when it was. A body
  /// whose object was rescaled is torn down instead, to be rebuilt by the next Flush.
  bool FollowTransform(BodyRecord& r);
  /// Whether a step and a frame may pass the body by (see BodyRecord::idle).
  bool Idle(const BodyRecord& r) const;
  void Teleport(BodyRecord& r, const Vec3& position, const Quat& rotation);
  void WriteBack(BodyRecord& r);
  void SyncTriggers(BodyRecord& r);
  void ScanPairs();
  /// Whether a tracked pair comes from a contact Bullet still keeps between two sleeping objects.
  bool Resting(const PairEntry& e) const;
  /// Opens and closes the contact groups after the tracked pairs changed, queuing their events.
  void RegroupPairs();
  /// Records a pair that touches from now on (already in `tracked`); true when it opens a group.
  bool OpenGroupFor(const PairEntry& e);
  void Dispatch();
  void SendTrigger(ObjectId receiver, ObjectId other, bool enter);
  void SendContact(ObjectId receiver, ObjectId other, const PairEntry& pair, bool receiverIsA);
  void CollectReceivers(Collider& c);
  /// The collider with this id while it is still simulated and active.
  static Collider* SimulatedCollider(ObjectId id);
};

/// The Bullet shape of a collider, scaled by its object; a mesh on a body becomes its convex hull.
/// Null (after a log message) when the collider describes no usable shape.
std::unique_ptr<btCollisionShape> BuildShape(ColliderProxy& p, bool onBody);

/// The collider part behind a collision object (see bullet::ColliderOf).
ColliderProxy* ProxyOf(const btCollisionObject* object, int childIndex);

/// The body frame of an object pose: shifted by the centre of mass.
inline btTransform BodyPose(const Rigidbody& rb, const Vec3& position, const Quat& rotation) {
  return btTransform(bullet::ToBt(rotation), bullet::ToBt(position + rotation * rb.centerOfMass()));
}
/// The object pose of a body frame.
inline void ObjectPose(const Rigidbody& rb, const btTransform& body, Vec3& position, Quat& rotation) {
  rotation = glm::normalize(bullet::FromBt(body.getRotation()));
  position = bullet::FromBt(body.getOrigin()) - rotation * rb.centerOfMass();
}

}  // namespace torvane::engine
