/*
 * Implements the scene tree: transforms that work out their world values on demand, and game
 * objects that own components and are searched for in the current world. Changing a local value
 * marks the transform and its descendants dirty; reading a world value later calls Refresh, which
 * first brings dirty ancestors up to date. The descendants of a dirty transform are dirty too, and
 * both the marking and the refreshing rely on that. Once an object is placed in a world, changes
 * of parent or active flag are passed to World::RefreshActivation.
 */
#include "engine/scene/game_object.h"
#include "engine/registry/type_info.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/scene/component.h"
#include "engine/scene/object_table.h"
#include "engine/scene/world.h"

namespace torvane::engine {

// ---------------------------------------------------------------- Transform

const Transform* Transform::parentTransform() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

void Transform::SetLocalPosition(const Vec3& p) {
  if (p == localPosition_) return;
  Moved();
  localPosition_ = p;
}

// Normalizing before the comparison makes a scaled multiple of the current rotation count as no
// change.
void Transform::SetLocalRotation(const Quat& q) {
  const Quat n = glm::normalize(q);
  if (n == localRotation_) return;
  Moved();
  localRotation_ = n;
}

void Transform::SetLocalScale(const Vec3& s) {
  if (s == localScale_) return;
  Moved();
  localScale_ = s;
}

void Transform::SetLocalEulerAngles(const Vec3& deg) {
  Moved();
  localRotation_ = QuatFromEuler(deg);
}

void Transform::Moved() {
  if (!dirty_) MarkDirty();
}

// Runs only on the step from clean to dirty, so three moves with no refresh between them raise
// changeCount_ once and queue a watched object once. A child that is already dirty has a dirty
// subtree, so the walk can stop there.
void Transform::MarkDirty() {
  dirty_ = true;
  ++changeCount_;
  if (watchers_ && owner_.world_) owner_.world_->movedWatched_.push_back(owner_.id());
  for (GameObject* c : owner_.children_)
    if (!c->transform_.dirty_) c->transform_.MarkDirty();
}

// Const, yet it rewrites the cached world values, so even a read such as position() may modify
// this transform and its ancestors. Checking just the direct parent is enough, since a dirty
// ancestor further up would have made the parent dirty as well.
void Transform::Refresh() const {
  const Transform* parent = parentTransform();
  if (parent && parent->dirty_) parent->Refresh();
  // translate * rotate * scale, composed directly: the same values as the three products
  const glm::mat4 r = glm::mat4_cast(localRotation_);
  glm::mat4 local(r[0] * localScale_.x, r[1] * localScale_.y, r[2] * localScale_.z, glm::vec4(localPosition_, 1.0f));
  if (parent) {
    world_ = parent->world_ * local;
    worldRotation_ = glm::normalize(parent->worldRotation_ * localRotation_);
    // A plain product per axis: it leaves out the shear that world_ gets when a rotated child sits
    // under an unevenly scaled parent.
    worldScale_ = parent->worldScale_ * localScale_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

std::uint64_t Transform::changeCount() const {
  // Read clean, so that the next change is counted (a dirty transform does not count again).
  if (dirty_) Refresh();
  return changeCount_;
}

void Transform::Watch() {
  // A transform that is already dirty would not report its next move, so it is made clean before
  // watching starts.
  if (dirty_) Refresh();
  ++watchers_;
}

void Transform::Unwatch() {
  if (watchers_ > 0) --watchers_;
}

glm::mat4 Transform::localToWorldMatrix() const {
  if (dirty_) Refresh();
  return world_;
}

Vec3 Transform::position() const {
  // For a root, local and world position are the same, so no refresh is needed and the dirty flag
  // stays as it was.
  if (!owner_.parent_) return localPosition_;
  if (dirty_) Refresh();
  return Vec3(world_[3]);
}

void Transform::SetPosition(const Vec3& p) {
  const Transform* parent = parentTransform();
  if (!parent) return SetLocalPosition(p);
  // Brings the point into the parent's space: under an unrotated, unscaled parent at (10, 0, 0),
  // the world point (12, 0, 0) becomes local (2, 0, 0).
  SetLocalPosition(Vec3(glm::inverse(parent->localToWorldMatrix()) * glm::vec4(p, 1.0f)));
}

Quat Transform::rotation() const {
  if (!owner_.parent_) return localRotation_;
  if (dirty_) Refresh();
  return worldRotation_;
}

void Transform::SetRotation(const Quat& q) {
  const Transform* parent = parentTransform();
  if (!parent) return SetLocalRotation(q);
  // World rotation is parent times local, so the parent's inverse must stand on the left;
  // quaternion products do not commute.
  SetLocalRotation(glm::inverse(parent->rotation()) * q);
}

Vec3 Transform::lossyScale() const {
  if (!owner_.parent_) return localScale_;
  if (dirty_) Refresh();
  return worldScale_;
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * glm::vec4(p, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(p, 1.0f));
}

void Transform::LookAt(const Vec3& target) {
  const Vec3 dir = target - position();
  // A target at practically the same place gives no direction to normalize, so the rotation is
  // kept.
  if (glm::length(dir) < 1e-6f) return;
  const Vec3 f = glm::normalize(dir);
  Vec3 up(0, 1, 0);
  // Looking almost straight up or down makes the cross product with the Y axis nearly zero, so Z
  // serves as the up hint instead.
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = Vec3(0, 0, 1);
  // The axes follow a +Z forward convention: for f = (0, 0, 1) this gives r = (1, 0, 0) and u =
  // (0, 1, 0), the identity rotation.
  const Vec3 r = glm::normalize(glm::cross(up, f));
  const Vec3 u = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Transform* Transform::parent() const { return owner_.parent_ ? &owner_.parent_->transform_ : nullptr; }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* np = newParent ? &newParent->owner_ : nullptr;
  if (np == owner_.parent_) return;
  // Walks up from the new parent; meeting this object on the way, or at the start, means the link
  // would close a loop, and nothing has been changed yet.
  for (GameObject* a = np; a; a = a->parent_)
    if (a == &owner_) {
      Log::Errorf("cannot parent {} under its own descendant {}", owner_.name_, np->name_);
      return;
    }
  // Read before any link changes, because these getters go through parent_ and would otherwise
  // give the pose under the new parent.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  World* w = owner_.world_;
  if (owner_.parent_) {
    auto& sib = owner_.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &owner_), sib.end());
  } else if (w) {
    w->RemoveRoot(&owner_);
  }
  Moved();
  owner_.parent_ = np;
  if (np) np->children_.push_back(&owner_);
  else if (w) w->AddRoot(&owner_);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    const Vec3 ps = np ? np->transform_.lossyScale() : Vec3(1);
    // World scale 6 under a parent scale of 2 gives local 3; an axis where the parent's scale is 0
    // keeps the world value to avoid dividing by zero. The direct write needs no Moved(), as the
    // transform is still dirty from the call above: the steps between refresh at most the new
    // parent.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  if (w && owner_.placed_) w->RefreshActivation(owner_);
}

std::size_t Transform::childCount() const { return owner_.children_.size(); }

Transform* Transform::GetChild(std::size_t index) const {
  if (index >= owner_.children_.size()) {
    Log::Errorf("{} has no child {} (it has {})", owner_.name_, index, owner_.children_.size());
    return nullptr;
  }
  return &owner_.children_[index]->transform_;
}

// Empty parts are skipped, so "/a//b" works like "a/b", and an empty path returns this transform
// itself. Each step takes the first child with the name and never goes back to try a later one of
// the same name.
Transform* Transform::Find(std::string_view path) const {
  const GameObject* cur = &owner_;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const GameObject* next = nullptr;
    for (GameObject* c : cur->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(&cur->transform_);
}

int Transform::GetSiblingIndex() const {
  const auto indexIn = [this](const auto& list) {
    auto it = std::find(list.begin(), list.end(), &owner_);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
  };
  if (owner_.parent_) return indexIn(owner_.parent_->children_);
  if (World* w = owner_.world_) return indexIn(w->roots());
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  const auto moveIn = [this, index](auto& list) {
    // Removed first, so the index counts the remaining siblings: in a list of 4, index 9 is
    // clamped to 3 and puts the object last, while a negative index puts it first.
    list.erase(std::remove(list.begin(), list.end(), &owner_), list.end());
    const auto at = std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(list.size()));
    list.insert(list.begin() + at, &owner_);
  };
  if (owner_.parent_) moveIn(owner_.parent_->children_);
  else if (World* w = owner_.world_) moveIn(w->roots_);
}

// The walk starts at this object, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const GameObject* o = &owner_; o; o = o->parent_)
    if (o == &other.owner_) return true;
  return false;
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) { ObjectTable::Get().Issue(*this); }

GameObject::~GameObject() {
  // The components are destroyed after this body ends, so each id is withdrawn while its component
  // still exists.
  for (auto& c : components_) ObjectTable::Get().Revoke(*c);
  ObjectTable::Get().Revoke(*this);
}

GameObject* GameObject::Create(std::string name) {
  return World::Current().CreateObject(std::move(name));
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (world_ && placed_) world_->RefreshActivation(*this);
}

// Each ancestor's name goes in at the front, so a hand below arm below root yields
// "/root/arm/hand".
std::string GameObject::Path() const {
  std::string p;
  for (const GameObject* o = this; o; o = o->parent_) p.insert(0, "/" + o->name_);
  return p;
}

// Owner, type and id are set before Awake so that the callback can use them. On an object that is
// not yet placed or not active, the component is only registered and stays unawoken here.
void GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type, std::uint8_t frameCallbacks) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->type_ = type;
  raw->frameCallbacks_ = frameCallbacks;
  ObjectTable::Get().Issue(*raw);
  components_.push_back(std::move(c));
  if (World* w = world_) {
    w->Register(raw);
    if (placed_ && activeInHierarchy_) {
      raw->awoken_ = true;
      raw->Awake();
      // Checked again after Awake, which runs component code that may have disabled the component
      // or deactivated the object.
      if (raw->enabled_ && activeInHierarchy_ && raw->owner_ == this) w->EnableComponent(*raw);
    }
  }
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) {
    Log::Errorf("component class {} cannot be created", type.name);
    return nullptr;
  }
  auto c = type.create();
  Component* raw = c.get();
  Attach(std::move(c), &type, type.frameCallbacks);
  return raw;
}

// Accepts derived types as well, and the component attached earliest wins.
Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (c->type_ && c->type_->IsA(type)) return c.get();
  return nullptr;
}

// Inactive objects are passed over. Returning false ends the walk at the first match, whereas
// FindGameObjectsWithTag returns true throughout to collect them all.
GameObject* GameObject::Find(std::string_view name) {
  GameObject* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (o.activeInHierarchy_ && o.name_ == name) {
      found = &o;
      return false;
    }
    return true;
  });
  return found;
}

GameObject* GameObject::FindWithTag(Tag tag) {
  GameObject* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (o.activeInHierarchy_ && o.tag_ == tag) {
      found = &o;
      return false;
    }
    return true;
  });
  return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(Tag tag) {
  std::vector<GameObject*> out;
  World::Current().ForEachObject([&](GameObject& o) {
    if (o.activeInHierarchy_ && o.tag_ == tag) out.push_back(&o);
    return true;
  });
  return out;
}

}  // namespace torvane::engine
