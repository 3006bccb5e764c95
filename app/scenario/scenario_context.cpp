/*
 * Turns the words of scenario lines into live objects, fields and values, and keeps the tables in
 * which commands and expectations are looked up by name. Resolve chooses a starting point from the
 * head of a reference (path:, tag:, player or a class name) and then walks the remaining segments,
 * each step replacing the result of the one before. ReadNumber and ParseLiteral read single words,
 * while ValuesEqual and CompareNumbers judge what was found. Failures come back as an empty
 * result, with the reason in the error string where there is one.
 */
#include "app/scenario/scenario_context.h"

#include <charconv>
#include <cmath>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "app/game_host.h"
#include "engine/scene/project_tags.h"
#include "engine/scene/world.h"

namespace torvane::app {

using namespace torvane::engine;

namespace {
// Built on first use, so commands can be added during the static initialisation of other source
// files, whatever its order. The same holds for Expects.
std::map<std::string, CommandFn>& Commands() {
  static std::map<std::string, CommandFn> m;
  return m;
}
std::map<std::string, CommandFn>& Expects() {
  static std::map<std::string, CommandFn> m;
  return m;
}

// The live instance of a class: its class-wide instance, else the first on an
// active object, else the first anywhere.
Component* InstanceOf(const TypeInfo& type) {
  if (type.instance) {
    if (Component* c = type.instance()) return c;
  }
  Component* active = nullptr;
  Component* any = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (Component* c = o.GetComponent(type)) {
      if (!any) any = c;
      if (o.activeInHierarchy()) {
        active = c;
        return false;
      }
    }
    return true;
  });
  return active ? active : any;
}

// A reference may name an object or one of its components; a component stands for the object it
// sits on. Null for other values and for references that no longer resolve.
GameObject* ObjectOfValue(const Value& v) {
  if (!v.is<RefValue>()) return nullptr;
  Object* o = Object::Resolve(v.as<RefValue>().id);
  if (auto* g = dynamic_cast<GameObject*>(o)) return g;
  if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
  return nullptr;
}

GameObject* FindByPath(const std::string& path) {
  std::string_view p = path;
  while (!p.empty() && p.front() == '/') p.remove_prefix(1);
  // "/Canvas/Panel/Button" gives the root name Canvas and the rest Panel/Button. Several roots may
  // share a name, so one without the rest below it does not end the search.
  const auto slash = p.find('/');
  const std::string_view rootName = p.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
  for (GameObject* r : World::Current().roots()) {
    if (r->name() != rootName) continue;
    if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
  }
  return nullptr;
}

// Splits "A.b[2].child(1)" into segments at dots outside brackets and parentheses.
std::vector<std::string> Segments(const std::string& ref) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char ch : ref) {
    if (ch == '(' || ch == '[') ++depth;
    if (ch == ')' || ch == ']') --depth;
    if (ch == '.' && depth == 0) {
      out.push_back(std::exchange(cur, {}));
      continue;
    }
    cur += ch;
  }
  // Pushed even when empty, so the result has at least one segment and callers may take front()
  // unchecked.
  out.push_back(cur);
  return out;
}

// "name[3]" -> name and 3; "name" -> name.
bool SplitIndex(const std::string& seg, std::string& name, std::optional<std::size_t>& index, std::string& error) {
  name = seg;
  index.reset();
  const auto br = seg.find('[');
  if (br == std::string::npos) return true;
  if (seg.back() != ']') {
    error = "bad index in " + seg;
    return false;
  }
  // For "items[12]" the bracket is at 5 and the size is 9, so two characters from 6 on are read:
  // "12". Empty brackets leave empty text, which ReadNumber refuses.
  const auto n = ReadNumber(Word{seg.substr(br + 1, seg.size() - br - 2)}, "index in " + seg, kIndexRule, error);
  if (!n) return false;
  name = seg.substr(0, br);
  index = static_cast<std::size_t>(*n);
  return true;
}

// Replaces a list value with its entry `index`; false, saying so, when there is none.
bool TakeElement(Value& list, std::size_t index, const std::string& what, std::string& error) {
  if (!list.is<ValueList>() || index >= list.as<ValueList>().size()) {
    error = what + " has no entry " + std::to_string(index);
    return false;
  }
  Value element = list.as<ValueList>()[index];  // copy first: it lives inside `list`
  list = std::move(element);
  return true;
}

}  // namespace

// A second Add under the same name replaces the first.
void ScenarioCommands::Add(std::string name, CommandFn fn) { Commands()[std::move(name)] = std::move(fn); }
void ScenarioCommands::AddExpect(std::string name, CommandFn fn) { Expects()[std::move(name)] = std::move(fn); }
// The pointer leads into the map and stays good while other commands are added, since map entries
// do not move.
const CommandFn* ScenarioCommands::Find(const std::string& name) {
  auto it = Commands().find(name);
  return it == Commands().end() ? nullptr : &it->second;
}
const CommandFn* ScenarioCommands::FindExpect(const std::string& name) {
  auto it = Expects().find(name);
  return it == Expects().end() ? nullptr : &it->second;
}

void ScenarioContext::RunFrames(int n) {
  for (int i = 0; i < n; ++i) host.Frame(frameTime);
}

void ScenarioContext::RunFor(double seconds) {
  // Runs whole frames until the time is reached: 0.1 seconds at 0.04 a frame takes three. The
  // small slack keeps rounding in the summed frame times from costing one frame more. Unscaled
  // time is used so that a paused game does not hold up the wait.
  const double end = host.world().unscaledTime() + seconds - 1e-9;
  while (host.world().unscaledTime() < end) host.Frame(frameTime);
}

std::optional<Resolved> ScenarioContext::Resolve(const std::string& ref, std::string& error) {
  Resolved r;
  std::vector<std::string> segs;
  if (ref.rfind("path:", 0) == 0) {
    // A path may hold dots in names; only a trailing .child(N) chain is split off.
    std::string path = ref.substr(5);
    std::vector<std::string> tail;
    // Works from the end and inserts at the front, which keeps the order:
    // "/A.b/C.child(0).child(2)" leaves the path "/A.b/C" and the tail child(0), child(2). A field
    // name cannot follow a path, as "/A.mId" is looked up whole as an object's name.
    for (;;) {
      const auto dot = path.rfind(".child(");
      if (dot == std::string::npos || path.back() != ')') break;
      tail.insert(tail.begin(), path.substr(dot + 1));
      path.resize(dot);
    }
    r.object = FindByPath(path);
    if (!r.object) {
      error = "no object at " + path;
      return std::nullopt;
    }
    segs = std::move(tail);
  } else if (ref.rfind("tag:", 0) == 0) {
    auto all = Segments(ref.substr(4));
    const auto tag = TagFromName(all.front());
    if (!tag) {
      error = "unknown tag " + all.front();
      return std::nullopt;
    }
    r.object = GameObject::FindWithTag(*tag);
    if (!r.object) {
      error = "no active object tagged " + all.front();
      return std::nullopt;
    }
    segs.assign(all.begin() + 1, all.end());
  } else {
    auto all = Segments(ref);
    const std::string& head = all.front();
    if (head == "player") {
      const TypeInfo* gpc = TypeRegistry::Get().Find("GamePlayController");
      Component* c = gpc ? InstanceOf(*gpc) : nullptr;
      const FieldInfo* f = c ? c->type()->FindField("opencar") : nullptr;
      if (!f) {
        error = "no player vehicle: no gameplay controller is running";
        return std::nullopt;
      }
      r.object = ObjectOfValue(f->get(*c));
      if (!r.object) {
        error = "the gameplay controller holds no current vehicle";
        return std::nullopt;
      }
    } else {
      const TypeInfo* type = TypeRegistry::Get().Find(head);
      if (!type) {
        error = "unknown class " + head;
        return std::nullopt;
      }
      std::size_t consumed = 1;
      if (all.size() >= 2) {
        std::string fname = all[1];
        std::optional<std::size_t> index;
        if (!SplitIndex(all[1], fname, index, error)) return std::nullopt;
        const StaticFieldInfo* sf = type->FindStatic(fname);
        // An instance field of the same name wins over the class-wide one. A class-wide value
        // needs no live instance, so it can be read before any component exists.
        if (sf && !type->FindField(fname)) {
          r.staticField = sf;
          r.value = sf->get();
          if (index) {
            if (!TakeElement(*r.value, *index, head + "." + fname, error)) return std::nullopt;
            r.index = index;
          }
          consumed = 2;
        }
      }
      if (!r.staticField) {
        r.component = InstanceOf(*type);
        if (!r.component) {
          error = "no live " + head;
          return std::nullopt;
        }
        r.object = r.component->gameObject();
      }
      // Drops the class name when a class-wide field was taken too, so that the assign below skips
      // both: of Foo.bar.baz only baz is left to walk. head refers to the front of this list and
      // must not be used after the erase.
      all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(consumed - 1));
    }
    segs.assign(all.begin() + 1, all.end());
  }

  for (const std::string& seg : segs) {
    if (seg.rfind("child(", 0) == 0 && seg.back() == ')') {
      if (!r.object) {
        error = "child() needs an object";
        return std::nullopt;
      }
      const auto n = ReadNumber(Word{seg.substr(6, seg.size() - 7)}, "child index in " + seg, kIndexRule, error);
      if (!n) return std::nullopt;
      const auto k = static_cast<std::size_t>(*n);
      // The count is checked first, so GetChild is not asked for an index past the end.
      Transform* t = r.object->transform().childCount() > k ? r.object->transform().GetChild(k) : nullptr;
      if (!t) {
        error = r.object->name() + " has no child " + seg.substr(6, seg.size() - 7);
        return std::nullopt;
      }
      // Starts afresh with the object alone, so a field name straight after child(N) finds no
      // component to read from and is refused.
      r = Resolved{};
      r.object = &t->gameObject();
      continue;
    }
    std::string fname;
    std::optional<std::size_t> index;
    if (!SplitIndex(seg, fname, index, error)) return std::nullopt;
    Component* owner = r.component;
    // A class-wide value was stored without following its reference, so the component is looked up
    // here.
    if (!owner && r.value) owner = dynamic_cast<Component*>(Object::Resolve(r.value->is<RefValue>() ? r.value->as<RefValue>().id : ObjectId{}));
    if (!owner || !owner->type()) {
      error = "cannot read field " + fname + " here";
      return std::nullopt;
    }
    const FieldInfo* f = owner->type()->FindField(fname);
    if (!f) {
      error = "unknown field " + std::string(owner->TypeName()) + "." + fname;
      return std::nullopt;
    }
    Resolved next;
    next.field = f;
    next.fieldOwner = owner;
    next.value = f->get(*owner);
    next.index = index;
    if (index && !TakeElement(*next.value, *index, std::string(owner->TypeName()) + "." + fname, error))
      return std::nullopt;
    r = std::move(next);
    // Follows a reference so that the next segment can go on from it. A component allows both
    // fields and child(); a plain object allows child() only. A dead reference leaves both null,
    // yet still resolves as a value.
    if (r.value->is<RefValue>()) {
      Object* o = Object::Resolve(r.value->as<RefValue>().id);
      r.component = dynamic_cast<Component*>(o);
      r.object = r.component ? r.component->gameObject() : dynamic_cast<GameObject*>(o);
    }
  }
  return r;
}

GameObject* ScenarioContext::ResolveObject(const std::string& ref, std::string& error) {
  auto r = Resolve(ref, error);
  if (!r) return nullptr;
  // A reference to a plain value, such as a number field, resolves well but has no object, and is
  // an error here.
  if (!r->object) {
    error = ref + " does not name a live object";
    return nullptr;
  }
  return r->object;
}

namespace {
// Any number from_chars reads, inf and nan included; the callers decide what they accept.
bool ParseAnyNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars takes no leading plus sign.
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, out);
  if (ec == std::errc::result_out_of_range && p == e) {  // 1e999: too large for a double
    // from_chars leaves the output untouched here, so the infinity is put in by hand; ReadNumber
    // can then say the number is not finite instead of not a number at all.
    out = s[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  return ec == std::errc{} && p == e;
}

std::string Shown(double d) { return fmt::format("{}", d); }
}  // namespace

// The output may have been overwritten with an infinity or nan even when this returns false.
bool ParseNumber(const std::string& s, double& out) { return ParseAnyNumber(s, out) && std::isfinite(out); }

std::optional<double> ReadNumber(const Word& w, const std::string& what, const NumberRule& rule, std::string& error) {
  double d = 0;
  if (w.quoted || !ParseAnyNumber(w.text, d)) {
    error = what + ": expected a number, got " + (w.quoted ? "\"" + w.text + "\"" : w.text);
    return std::nullopt;
  }
  // Must come before the range check: nan compares false with both limits and would pass it.
  if (!std::isfinite(d)) {
    error = what + ": " + w.text + " is not a finite number";
    return std::nullopt;
  }
  if (d < rule.min || d > rule.max) {
    error = what + ": " + w.text + " is out of range (" + Shown(rule.min) + " to " + Shown(rule.max) + ")";
    return std::nullopt;
  }
  // Judged by value, not spelling: 3.0 passes and 3.5 does not.
  if (rule.whole && d != std::floor(d)) {
    error = what + ": " + w.text + " is not a whole number";
    return std::nullopt;
  }
  return d;
}

std::optional<Value> ParseLiteral(const Word& w) {
  // Comes first, so that a quoted "true" or "5" stays text.
  if (w.quoted) return Value(w.text);
  if (w.text == "true") return Value(true);
  if (w.text == "false") return Value(false);
  if (w.text == "null") return Value{};
  const std::string& s = w.text;
  // Whole numbers are kept as 64-bit integers, exact where a double would round. 7 becomes an
  // integer, 7.0 and 1e3 become doubles, and a whole number too large for 64 bits falls through to
  // the double below.
  if (!s.empty() && s.find_first_of(".eE") == std::string::npos) {
    std::int64_t i = 0;
    const char* b = s.data() + (s[0] == '+' ? 1 : 0);
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), i);
    if (ec == std::errc{} && p == s.data() + s.size()) return Value(i);
  }
  double d = 0;
  if (ParseNumber(s, d)) return Value(d);
  return std::nullopt;
}

bool ValuesEqual(const Value& a, const Value& b, double tolerance) {
  double x = 0, y = 0;
  // Numbers are compared first and across types, so the integer 5 equals the double 5.0.
  if (a.ToNumber(x) && b.ToNumber(y)) return std::fabs(x - y) <= tolerance;
  if (a.isNull() || b.isNull()) {
    auto isNullRef = [](const Value& v) {
      // A reference whose object is gone counts as null.
      return v.isNull() || (v.is<RefValue>() && !Object::Resolve(v.as<RefValue>().id));
    };
    return isNullRef(a) && isNullRef(b);
  }
  // An object is compared with text by its name, and a component by the name of its object.
  if (a.is<RefValue>() && b.is<std::string>()) return ObjectOfValue(a) && ObjectOfValue(a)->name() == b.as<std::string>();
  // Swaps the sides once; the line above then settles it.
  if (b.is<RefValue>() && a.is<std::string>()) return ValuesEqual(b, a, tolerance);
  if (a.is<RefValue>() && b.is<RefValue>()) return Object::Resolve(a.as<RefValue>().id) == Object::Resolve(b.as<RefValue>().id);
  return a.v == b.v;
}

bool CompareNumbers(const std::string& op, double got, double want) {
  // The tolerance only widens the operators that include equality. With 4.99995 against 5, both =
  // and < hold; an unknown operator gives false.
  constexpr double kTol = 0.0001;
  if (op == "=") return std::fabs(got - want) <= kTol;
  if (op == "<") return got < want;
  if (op == "<=") return got <= want + kTol;
  if (op == ">") return got > want;
  if (op == ">=") return got >= want - kTol;
  return false;
}

bool IsComparison(const Word& w) {
  return !w.quoted && (w.text == "=" || w.text == "<" || w.text == "<=" || w.text == ">" || w.text == ">=");
}

std::string Describe(const Value& v) {
  if (v.is<RefValue>()) {
    Object* o = Object::Resolve(v.as<RefValue>().id);
    // Shown as null to agree with ValuesEqual, which treats a dead reference the same way.
    if (!o) return "null";
    if (GameObject* g = ObjectOfValue(v)) return "\"" + g->name() + "\"";
  }
  return v.ToString();
}

}  // namespace torvane::app
