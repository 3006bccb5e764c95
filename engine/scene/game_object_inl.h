/*
 * Searches an object's hierarchy for components by C++ type, down through children_ or up through
 * parent_. Matching goes through GetComponent and its dynamic_cast, so asking for a base class
 * also finds derived components.
 */
#pragma once
// Template members of GameObject that need TypeOf and the component class.
#include "engine/registry/type_of.h"

namespace torvane::engine {

template <class T>
const TypeInfo* GameObject::TypeOfOrNull() {
  return TypeOf<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  // An inactive object ends the search of its whole branch, since nothing below it can be active
  // in the hierarchy.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (GameObject* c : children_)
    if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (GameObject* c : children_)
    for (T* t : c->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  // Starts with this object itself and, unlike the downward searches, ignores activation.
  for (const GameObject* o = this; o; o = o->parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace torvane::engine
