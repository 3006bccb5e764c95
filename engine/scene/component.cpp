/*
 * Forwards a component's timers, coroutines and enable changes to the world that holds its object,
 * and implements destroying and cloning. Destroy frees nothing itself: it queues an id and a due
 * time on the world. Instantiate makes two passes inside BeginConstruction and EndConstruction:
 * CloneTree builds the objects and records which new id replaces which old one, then CopyFields
 * walks both trees in step and writes the values with their references remapped. The passes cannot
 * be merged, because a field may refer to something cloned later in the walk.
 */
#include "engine/scene/component.h"

#include <unordered_map>

#include "engine/log/log.h"
#include "engine/registry/type_info.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"

namespace torvane::engine {

World& Component::OwnWorld() const {
  // A component acts on the world that holds its object; one not yet attached has only the current one.
  if (owner_ && owner_->world_) return *owner_->world_;
  return World::Current();
}

std::string_view Component::TypeName() const { return type_ ? std::string_view(type_->name) : std::string_view("Component"); }

// The flag is stored before the world is told. Without a world, or on an inactive object, storing
// it is all that happens here and no callback runs.
void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  World* w = owner_ ? owner_->world_ : nullptr;
  if (!w || !owner_->activeInHierarchy()) return;
  if (on) w->EnableComponent(*this);
  else w->DisableComponent(*this);
}

void Component::Invoke(std::string_view method, double seconds) { OwnWorld().ScheduleInvoke(*this, method, seconds, 0); }

void Component::InvokeRepeating(std::string_view method, double seconds, double repeatRate) {
  // A zero or negative rate becomes 0, the value Invoke passes, so a rate of -1 schedules exactly
  // what Invoke would.
  OwnWorld().ScheduleInvoke(*this, method, seconds, repeatRate > 0 ? repeatRate : 0);
}

void Component::CancelInvoke() { OwnWorld().CancelInvokes(*this, {}, true); }
void Component::CancelInvoke(std::string_view method) { OwnWorld().CancelInvokes(*this, method, false); }
bool Component::IsInvoking() const { return OwnWorld().HasInvoke(*this, {}, true); }
bool Component::IsInvoking(std::string_view method) const { return OwnWorld().HasInvoke(*this, method, false); }

RoutineHandle Component::StartCoroutine(Routine routine) { return OwnWorld().StartRoutine(*this, std::move(routine)); }
void Component::StopCoroutine(RoutineHandle handle) { OwnWorld().StopRoutine(handle); }
void Component::StopAllCoroutines() { OwnWorld().StopRoutinesOf(id()); }

void Component::CopyFrom(const Component& other) {
  // The type pointers must be identical: a base or derived type does not match, and the call then
  // copies nothing.
  if (!type_ || type_ != other.type_) return;
  // Written directly, so unlike SetEnabled it triggers no OnEnable or OnDisable. References are
  // also copied as they are, without the remapping done in CopyFields.
  enabled_ = other.enabled_;
  std::string error;
  for (const FieldInfo* f : type_->AllFields())
    if (!f->set(*this, f->get(other), error)) Log::Errorf("copying {}.{}: {}", type_->name, f->name, error);
}

// ---------------------------------------------------------------- destroy / instantiate

void Destroy(GameObject* object, double delaySeconds) {
  if (!object) return;
  World& w = object->world_ ? *object->world_ : World::Current();
  // Only a destroy without delay marks the object at once. Called at time 10, a delay of 2 queues
  // it for 12 and leaves the flag clear; a negative delay counts as none.
  if (delaySeconds <= 0) object->destroyPending_ = true;
  w.pendingDestroy_.push_back({object->id(), w.time() + (delaySeconds > 0 ? delaySeconds : 0)});
}

void Destroy(Component* component, double delaySeconds) {
  if (!component) return;
  World& w = component->OwnWorld();
  if (delaySeconds <= 0) component->destroyPending_ = true;
  w.pendingDestroy_.push_back({component->id(), w.time() + (delaySeconds > 0 ? delaySeconds : 0)});
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->transform().parent()) object->transform().SetParent(nullptr, true);
  object->dontDestroyOnLoad_ = true;
}

namespace {

GameObject* CloneTree(World& w, const GameObject& src, Transform* parent, std::unordered_map<std::uint64_t, ObjectId>& map) {
  // Slot 3 with generation 2 gives 0x300000002. Remap builds the same key by hand, so the two must
  // change together.
  auto key = [](ObjectId id) { return (std::uint64_t{id.slot} << 32) | id.generation; };
  GameObject* copy = w.CreateObject(src.name());
  copy->SetTag(src.tag());
  copy->SetLayer(src.layer());
  copy->SetActive(src.activeSelf());
  // Passing false leaves the local values alone; the local pose copied next gives the clone the
  // same placement relative to its new parent.
  if (parent) copy->transform().SetParent(parent, false);
  copy->transform().SetLocalPosition(src.transform().localPosition());
  copy->transform().SetLocalRotation(src.transform().localRotation());
  copy->transform().SetLocalScale(src.transform().localScale());
  map[key(src.id())] = copy->id();
  for (const auto& c : src.components()) {
    if (!c->type()) continue;  // unregistered classes have no fields to clone
    Component* cc = copy->AddComponent(*c->type());
    if (cc) map[key(c->id())] = cc->id();
  }
  for (std::size_t i = 0; i < src.transform().childCount(); ++i)
    CloneTree(w, src.transform().GetChild(i)->gameObject(), &copy->transform(), map);
  return copy;
}

// A reference to something outside the cloned tree is not in the map and stays as it is, so
// original and clone share that target. Lists are remapped element by element: [a, x] with only a
// cloned becomes [a's clone, x].
Value Remap(const Value& v, const std::unordered_map<std::uint64_t, ObjectId>& map) {
  if (v.is<RefValue>()) {
    const ObjectId id = v.as<RefValue>().id;
    auto it = map.find((std::uint64_t{id.slot} << 32) | id.generation);
    return it == map.end() ? v : Value(RefValue{it->second});
  }
  if (v.is<ValueList>()) {
    ValueList out;
    for (const auto& e : v.as<ValueList>()) out.push_back(Remap(e, map));
    return Value(std::move(out));
  }
  return v;
}

// Components are paired by type in order, and j moves past each one used: with A, B, B in the
// source, the second B fills the copy's second B, not its first again.
void CopyFields(const GameObject& src, GameObject& dst, const std::unordered_map<std::uint64_t, ObjectId>& map) {
  std::size_t j = 0;
  for (const auto& c : src.components()) {
    if (!c->type()) continue;
    while (j < dst.components().size() && dst.components()[j]->type() != c->type()) ++j;
    if (j >= dst.components().size()) break;
    Component& d = *dst.components()[j++];
    d.SetEnabled(c->enabled());
    std::string error;
    for (const FieldInfo* f : c->type()->AllFields())
      if (!f->set(d, Remap(f->get(*c), map), error)) Log::Errorf("instantiating {}.{}: {}", c->type()->name, f->name, error);
  }
  // Pairing children by index relies on CloneTree visiting them in order and SetParent appending
  // each clone at the end.
  for (std::size_t i = 0; i < src.transform().childCount(); ++i)
    CopyFields(src.transform().GetChild(i)->gameObject(), dst.transform().GetChild(i)->gameObject(), map);
}

}  // namespace

// A copy joins its parent's world, else the original's: never whichever world happens to be current.
static World& TargetWorld(const GameObject& original, const Transform* parent) {
  if (parent && parent->gameObject().world()) return *parent->gameObject().world();
  if (original.world()) return *original.world();
  return World::Current();
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
  World& w = TargetWorld(original, parent);
  std::unordered_map<std::uint64_t, ObjectId> map;
  w.BeginConstruction();
  GameObject* copy = CloneTree(w, original, parent, map);
  CopyFields(original, *copy, map);
  // A copy without a parent has no ancestors to complete its pose, so it takes the original's
  // world position and rotation. Its scale remains the original's local scale.
  if (!parent) {
    copy->transform().SetLocalPosition(original.transform().position());
    copy->transform().SetLocalRotation(original.transform().rotation());
  }
  w.EndConstruction();
  return copy;
}

GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  World& w = TargetWorld(original, parent);
  // Encloses the inner Instantiate's own pair, so the requested pose is set before the outer
  // EndConstruction.
  w.BeginConstruction();
  GameObject* copy = Instantiate(original, parent);
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  w.EndConstruction();
  return copy;
}

}  // namespace torvane::engine
