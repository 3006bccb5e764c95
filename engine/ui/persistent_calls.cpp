/*
 * Turns the text entries of a scene file into calls on live objects. Resolve does the shared work:
 * it splits the method name, finds the target's component and the registered operation, and has
 * ParseArgument turn the text into a Value of the operation's kind. Validate resolves the entries
 * only to collect the reasons for failure, while Invoke resolves each one just before running it
 * and logs those that fail. Both use the same Resolve, so they judge an entry by the same rules.
 */
#include "engine/ui/persistent_calls.h"

#include <charconv>
#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/registry/type_info.h"

namespace torvane::engine {
namespace {

constexpr std::string_view kSetActive = "GameObject.SetActive";

// Accepts exactly these two lower-case words, so "True" and "1" are refused; out is untouched on
// failure.
bool ParseBool(std::string_view s, bool& out) {
  if (s == "true") out = true;
  else if (s == "false") out = false;
  else return false;
  return true;
}

/// The argument text as the operation's kind; false with a reason when it does not fit.
bool ParseArgument(ArgKind kind, std::string_view text, const bool* dynamicBool, Value& out, std::string& error) {
  switch (kind) {
    case ArgKind::None:
      if (!text.empty()) {
        error = fmt::format("the operation takes no argument, but the entry gives \"{}\"", text);
        return false;
      }
      out = Value{};
      return true;
    case ArgKind::String:
      out = Value(std::string(text));
      return true;
    case ArgKind::Bool: {
      // An empty text takes the widget's state only when the caller offers one; otherwise it goes
      // on to ParseBool, which refuses it.
      if (text.empty() && dynamicBool) {
        out = Value(*dynamicBool);
        return true;
      }
      bool b = false;
      if (!ParseBool(text, b)) {
        error = fmt::format("the operation takes true or false, but the entry gives \"{}\"", text);
        return false;
      }
      out = Value(b);
      return true;
    }
    case ArgKind::Int: {
      std::int64_t i = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
      // from_chars stops at the first character it cannot use, so the end is checked too: "3x"
      // yields 3 but leaves the x over. "+3", " 3" and numbers beyond 64 bits are refused as well.
      if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        error = fmt::format("the operation takes an integer, but the entry gives \"{}\"", text);
        return false;
      }
      out = Value(i);
      return true;
    }
    case ArgKind::Float: {
      double d = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
      if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        error = fmt::format("the operation takes a number, but the entry gives \"{}\"", text);
        return false;
      }
      out = Value(d);
      return true;
    }
  }
  error = "unsupported argument kind";
  return false;
}

}  // namespace

std::string PersistentCalls::Describe(const Component& owner, std::string_view event, std::size_t i) const {
  const GameObject* o = owner.gameObject();
  return fmt::format("{} on {}: {} listener {} ({})", owner.TypeName(), o ? o->Path() : std::string("?"), event, i,
                     methods_[i]);
}

// out may be partly filled when this returns false, so callers pass a fresh Resolved and use it
// only on success.
bool PersistentCalls::Resolve(std::size_t i, const bool* dynamicBool, Resolved& out, std::string& error) const {
  const std::string& method = methods_[i];
  const std::string_view argText = i < arguments_.size() ? std::string_view(arguments_[i]) : std::string_view();
  const auto dot = method.find('.');
  // Refuses "Press", ".Press" and "Button.". The split is at the first dot, so "A.B.C" would mean
  // operation "B.C" of type A.
  if (dot == std::string::npos || dot == 0 || dot + 1 == method.size()) {
    error = "the method must be written ComponentType.Operation";
    return false;
  }
  GameObject* target = i < targets_.size() ? targets_[i].get() : nullptr;
  if (!target) {
    error = "the target object is missing or destroyed";
    return false;
  }
  out.object = target;
  // Handled before the registry lookup because it acts on the object, not on a component. The null
  // passed for the widget's state means that the entry must spell out true or false, even under a
  // toggle.
  if (method == kSetActive) {
    return ParseArgument(ArgKind::Bool, argText, nullptr, out.argument, error);
  }
  const std::string_view typeName = std::string_view(method).substr(0, dot);
  const std::string_view opName = std::string_view(method).substr(dot + 1);
  const TypeInfo* type = TypeRegistry::Get().Find(typeName);
  if (!type) {
    error = fmt::format("there is no component class named {}", typeName);
    return false;
  }
  const OpInfo* op = type->FindOp(opName);
  if (!op) {
    error = fmt::format("{} has no operation named {}", typeName, opName);
    return false;
  }
  for (const auto& c : target->components())
    if (c->type() && c->type()->IsA(*type)) {
      out.component = c.get();
      break;
    }
  if (!out.component) {
    error = fmt::format("the target {} has no {} component", target->Path(), typeName);
    return false;
  }
  out.op = op;
  return ParseArgument(op->arg, argText, dynamicBool, out.argument, error);
}

std::vector<std::string> PersistentCalls::Validate(const Component& owner, std::string_view event,
                                                   bool suppliesBool) const {
  std::vector<std::string> problems;
  const bool placeholder = false;  // the real value is the widget's state at call time
  for (std::size_t i = 0; i < methods_.size(); ++i) {
    Resolved r;
    std::string error;
    if (!Resolve(i, suppliesBool ? &placeholder : nullptr, r, error)) problems.push_back(Describe(owner, event, i) + ": " + error);
  }
  // Surplus targets or arguments belong to no method and would be silently ignored, as with 3
  // targets for 2 methods. Shorter lists need no check here: a missing target already fails in
  // Resolve.
  if (targets_.size() > methods_.size() || arguments_.size() > methods_.size())
    problems.push_back(fmt::format("{} on {}: {} has {} targets and {} arguments for {} methods", owner.TypeName(),
                                   owner.gameObject() ? owner.gameObject()->Path() : std::string("?"), event,
                                   targets_.size(), arguments_.size(), methods_.size()));
  return problems;
}

void PersistentCalls::Invoke(const Component& owner, std::string_view event, const bool* dynamicBool) const {
  // Listeners may edit the lists they came from (a scene reload, a scenario): run a copy.
  const std::vector<Ref<GameObject>> targets = targets_;
  const std::vector<std::string> methods = methods_;
  const std::vector<std::string> arguments = arguments_;
  // This object holds references to the three local copies, so they must stay alive until the loop
  // ends.
  const PersistentCalls calls(targets, methods, arguments);
  // Taken before the first listener runs, because a listener may destroy the owner while later
  // errors still have to name it.
  const std::string ownerPath = owner.gameObject() ? owner.gameObject()->Path() : std::string("?");
  const std::string ownerType(owner.TypeName());
  for (std::size_t i = 0; i < methods.size(); ++i) {
    Resolved r;
    std::string error;
    if (!calls.Resolve(i, dynamicBool, r, error)) {
      Log::Errorf("{} on {}: {} listener {} ({}): {}; skipped", ownerType, ownerPath, event, i, methods[i], error);
      continue;
    }
    // A null component is how Resolve marks GameObject.SetActive.
    if (!r.component) r.object->SetActive(r.argument.as<bool>());
    else r.op->call(*r.component, r.argument);
  }
}

}  // namespace torvane::engine
