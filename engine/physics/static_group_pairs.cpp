// Contacts between a static group and the objects that meet it, kept part by part.
//
// Bullet's compound algorithms would serve, but not as separate static objects do: they let go of a
// part pair as soon as the two exact bounds stop overlapping, so a resting touch comes and goes with
// float drift of a millionth of a metre, and they drop every part pair of the group whenever any part
// joins, moves or leaves. Separate objects meet through bounds widened by the contact breaking
// threshold and keep their contact points until they part. The algorithm here does the same for each
// part: widened bounds, points kept while the part stays, and a manifold threshold worked out from the
// part's own shape as it would be for an object of its own.
#include <algorithm>
#include <new>

#include "engine/physics/physics_world_impl.h"

namespace torvane::engine {

namespace {

bool IsGroup(const btCollisionObjectWrapper* w) {
  const btCollisionObject* o = w->getCollisionObject();
  // a part's own wrapper carries the group's object too, but with the part's shape
  return o->getUserIndex() == kStaticGroupObject && w->getCollisionShape() == o->getCollisionShape();
}

struct LeafHits final : btDbvt::ICollide {
  btAlignedObjectArray<int>* out = nullptr;
  void Process(const btDbvtNode* leaf) override { out->push_back(leaf->dataAsInt); }
};

class GroupPairAlgorithm final : public btCollisionAlgorithm {
 public:
  explicit GroupPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci) : btCollisionAlgorithm(ci) {}
  ~GroupPairAlgorithm() override {
    for (Child& c : children_) Free(c);
  }
  GroupPairAlgorithm(const GroupPairAlgorithm&) = delete;
  GroupPairAlgorithm& operator=(const GroupPairAlgorithm&) = delete;

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo& info,
                        btManifoldResult* out) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    for (Child& c : children_) c.algorithm->getAllContactManifolds(manifolds);
  }

 private:
  /// One part of the group against one child of the other object.
  struct Child {
    std::uint64_t part = 0;  // the part's groupSerial
    int other = -1;
    btCollisionAlgorithm* algorithm = nullptr;
    btPersistentManifold* manifold = nullptr;
    unsigned seen = 0;
  };

  void Free(Child& c) {
    c.algorithm->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(c.algorithm);
    m_dispatcher->releaseManifold(c.manifold);
  }

  std::vector<Child> children_;
  unsigned pass_ = 0;
  btNodeStack stack_;
  btAlignedObjectArray<int> hits_;
};

void GroupPairAlgorithm::processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                                          const btDispatcherInfo& info, btManifoldResult* out) {
  const bool groupFirst = IsGroup(w0);
  const btCollisionObjectWrapper* gw = groupFirst ? w0 : w1;
  const btCollisionObjectWrapper* ow = groupFirst ? w1 : w0;
  const auto& group = *static_cast<const StaticGroup*>(gw->getCollisionObject()->getUserPointer());
  const btCompoundShape& parts = group.compound;
  const btDbvt* tree = parts.getDynamicAabbTree();
  const btTransform& groupPose = gw->getWorldTransform();
  const btTransform toGroup = groupPose.inverse();
  const btCollisionShape* whole = ow->getCollisionShape();
  const auto* compound = whole->isCompound() ? static_cast<const btCompoundShape*>(whole) : nullptr;
  const int others = compound ? compound->getNumChildShapes() : 1;
  // the broadphase widens both objects' bounds by this much
  const btScalar widen = 2 * gContactBreakingThreshold;
  const btScalar otherBreaking = whole->getContactBreakingThreshold(gContactBreakingThreshold);
  ++pass_;

  const btCollisionObjectWrapper* keep0 = out->getBody0Wrap();
  const btCollisionObjectWrapper* keep1 = out->getBody1Wrap();
  for (int k = 0; k < others && tree; ++k) {
    const btCollisionShape* shape = compound ? compound->getChildShape(k) : whole;
    const btTransform pose = compound ? ow->getWorldTransform() * compound->getChildTransform(k) : ow->getWorldTransform();
    btVector3 lo, hi;
    shape->getAabb(toGroup * pose, lo, hi);
    lo -= btVector3(widen, widen, widen);
    hi += btVector3(widen, widen, widen);
    hits_.resize(0);
    LeafHits collect;
    collect.out = &hits_;
    tree->collideTVNoStackAlloc(tree->m_root, btDbvtVolume::FromMM(lo, hi), stack_, collect);

    for (int h = 0; h < hits_.size(); ++h) {
      const int i = hits_[h];
      const std::uint64_t part = group.parts[static_cast<std::size_t>(i)]->groupSerial;
      const btCollisionShape* partShape = parts.getChildShape(i);
      const btTransform partPose = groupPose * parts.getChildTransform(i);
      btCollisionObjectWrapper pw(gw, partShape, gw->getCollisionObject(), partPose, -1, i);
      btCollisionObjectWrapper cw(ow, shape, ow->getCollisionObject(), pose, -1, compound ? k : ow->m_index);
      const btCollisionObjectWrapper* c0 = groupFirst ? &pw : &cw;
      const btCollisionObjectWrapper* c1 = groupFirst ? &cw : &pw;

      auto at = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.part == part && c.other == k; });
      if (at == children_.end()) {
        Child c;
        c.part = part;
        c.other = k;
        c.manifold = m_dispatcher->getNewManifold(c0->getCollisionObject(), c1->getCollisionObject());
        c.manifold->setContactBreakingThreshold(
            std::min(partShape->getContactBreakingThreshold(gContactBreakingThreshold), otherBreaking));
        c.algorithm = m_dispatcher->findAlgorithm(c0, c1, c.manifold, BT_CONTACT_POINT_ALGORITHMS);
        children_.push_back(c);
        at = children_.end() - 1;
      }
      at->seen = pass_;
      out->setBody0Wrap(c0);
      out->setBody1Wrap(c1);
      out->setShapeIdentifiersA(-1, c0->m_index);
      out->setShapeIdentifiersB(-1, c1->m_index);
      at->algorithm->processCollision(c0, c1, info, out);
      // the part algorithms leave a manifold they were handed to its owner to refresh
      if (at->manifold->getNumContacts()) {
        out->setPersistentManifold(at->manifold);
        out->refreshContactPoints();
      }
    }
  }
  out->setBody0Wrap(keep0);
  out->setBody1Wrap(keep1);
  out->setPersistentManifold(nullptr);

  // part pairs out of reach, and those of parts that left the group
  for (std::size_t j = 0; j < children_.size();) {
    if (children_[j].seen == pass_) {
      ++j;
      continue;
    }
    Free(children_[j]);
    children_[j] = children_.back();
    children_.pop_back();
  }
}

}  // namespace

btCollisionAlgorithm* GroupPairCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                    const btCollisionObjectWrapper* w0,
                                                                    const btCollisionObjectWrapper* w1) {
  if (!IsGroup(w0) && !IsGroup(w1)) return fallback->CreateCollisionAlgorithm(ci, w0, w1);
  // larger than the dispatcher's pooled blocks; it frees what is not from its pool with btAlignedFree
  void* mem = btAlignedAlloc(sizeof(GroupPairAlgorithm), 16);
  return new (mem) GroupPairAlgorithm(ci);
}

void PhysicsImpl::RouteGroupPairs() {
  auto route = [this](int t0, int t1) {
    auto f = std::make_unique<GroupPairCreateFunc>();
    f->fallback = configuration.getCollisionAlgorithmCreateFunc(t0, t1);
    dispatcher.registerCollisionCreateFunc(t0, t1, f.get());
    groupPairFuncs.push_back(std::move(f));
  };
  for (int t = 0; t < MAX_BROADPHASE_COLLISION_TYPES; ++t) {
    route(COMPOUND_SHAPE_PROXYTYPE, t);
    if (t != COMPOUND_SHAPE_PROXYTYPE) route(t, COMPOUND_SHAPE_PROXYTYPE);
  }
}

}  // namespace torvane::engine
