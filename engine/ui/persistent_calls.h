#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry/value.h"
#include "engine/scene/component.h"

namespace torvane::engine {

struct OpInfo;

/// Listeners stored in scene files, kept by a widget as three parallel reflected lists
/// (reflection has lists of plain values and references, not of records):
///
///   <event>Targets    list of object references   the object whose component is called
///   <event>Methods    list of strings              "ComponentType.Operation", or "GameObject.SetActive"
///   <event>Arguments  list of strings              the argument as text, read by the operation's own kind:
///                                                  "" for none, "3", "0.5", "true"/"false", or any text
///
/// Entry i is (Targets[i], Methods[i], Arguments[i]); Methods decides how many entries there
/// are, and a missing argument reads as "". "GameObject.SetActive" with "true"/"false" shows or
/// hides the target object itself, the scene binding of show/hide buttons. The component called
/// is the target's first component of that type (or of a type derived from it).
class PersistentCalls {
 public:
  PersistentCalls(const std::vector<Ref<GameObject>>& targets, const std::vector<std::string>& methods,
                  const std::vector<std::string>& arguments)
      : targets_(targets), methods_(methods), arguments_(arguments) {}

  std::size_t size() const { return methods_.size(); }

  /// One line per entry that cannot run, naming the owner's object, the event and the entry.
  /// `suppliesBool`: the widget passes its state to bool operations given no argument.
  std::vector<std::string> Validate(const Component& owner, std::string_view event, bool suppliesBool = false) const;
  /// Runs the entries in order. An entry that cannot run is an error in the log and is skipped.
  /// A bool operation whose entry has no argument receives `dynamicBool` when one is given
  /// (a toggle passes its new state).
  void Invoke(const Component& owner, std::string_view event, const bool* dynamicBool = nullptr) const;

 private:
  struct Resolved {
    GameObject* object = nullptr;
    Component* component = nullptr;  // null for GameObject.SetActive
    const OpInfo* op = nullptr;
    Value argument;
  };
  /// Resolves entry i for a call; on failure returns false with the reason.
  bool Resolve(std::size_t i, const bool* dynamicBool, Resolved& out, std::string& error) const;
  std::string Describe(const Component& owner, std::string_view event, std::size_t i) const;

  const std::vector<Ref<GameObject>>& targets_;
  const std::vector<std::string>& methods_;
  const std::vector<std::string>& arguments_;
};

}  // namespace torvane::engine
