// The scenario commands on preferences, time, scenes, reflection and the log.
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "app/game_host.h"
#include "app/scenario/scenario_context.h"
#include "engine/core/device_clock.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"

namespace torvane::app {
namespace {

using namespace torvane::engine;

/// What the loader said at error level since the log held `from` lines, as ": A; B".
std::string LoggedErrorsSince(std::size_t from) {
  // Clamping `from` covers a log that shrank in between: with `from` 10 and 3 lines left, the loop
  // starts at 3 and reports nothing. Without errors the result is empty, so callers can append it
  // as it stands.
  const auto lines = engine::Log::Lines();
  std::string said;
  for (std::size_t i = std::min(from, lines.size()); i < lines.size(); ++i)
    if (lines[i].level == engine::LogLevel::Error) said += (said.empty() ? ": " : "; ") + lines[i].text;
  return said;
}

// An empty result means the count is within `min` to `max`, both included. Handlers test it in an
// `if` and return the contained usage error, before they index into `a`.
std::optional<LineResult> Arity(std::span<const Word> a, std::size_t min, std::size_t max, const char* usage) {
  if (a.size() < min || a.size() > max) return LineResult::Error(std::string("usage: ") + usage);
  return std::nullopt;
}

// Takes the bare words only; a quoted "true" is text and is refused. `out` is written on success
// alone.
bool ToBool(const Word& w, bool& out) {
  if (w.quoted) return false;
  if (w.text == "true") out = true;
  else if (w.text == "false") out = false;
  else return false;
  return true;
}

/// One day of game time per line at most; with the frame limit below it keeps a line finite.
constexpr double kMaxWaitSeconds = 86'400;
/// About 100 years either way.
constexpr double kMaxClockHours = 876'000;



// Runs during static initialization and fills two separate tables, one for actions and one for
// checks. That is why `prefs` and `log` can be registered once through Add and once through
// AddExpect without one replacing the other.
const bool kRegistered = [] {
  // ---------------------------------------------------------------- setup
  ScenarioCommands::Add("prefs", [](ScenarioContext&, std::span<const Word> a) {
    if (a.empty()) return LineResult::Error("usage: prefs set KEY INT | prefs set-string KEY \"S\" | prefs delete KEY");
    const std::string& verb = a[0].text;
    if (verb == "set") {
      if (auto e = Arity(a, 3, 3, "prefs set KEY INT")) return *e;
      auto v = ParseLiteral(a[2]);
      // The literal is a 64-bit integer, so the range has to be checked before the cast below
      // narrows it: 3000000000 is refused here instead of being stored as another number. `5.0` is
      // refused too, since it parses as a double.
      if (!v || !v->is<std::int64_t>() || v->as<std::int64_t>() < INT32_MIN || v->as<std::int64_t>() > INT32_MAX)
        return LineResult::Error("prefs set needs a 32-bit integer, got " + a[2].text);
      PlayerPrefs::SetInt(a[1].text, static_cast<std::int32_t>(v->as<std::int64_t>()));
      return LineResult::Ok();
    }
    if (verb == "set-string") {
      if (auto e = Arity(a, 3, 3, "prefs set-string KEY \"S\"")) return *e;
      // The text is stored whether or not it was quoted, so `prefs set-string K 5` stores the
      // string 5, not an integer.
      PlayerPrefs::SetString(a[1].text, a[2].text);
      return LineResult::Ok();
    }
    if (verb == "delete") {
      if (auto e = Arity(a, 2, 2, "prefs delete KEY")) return *e;
      PlayerPrefs::DeleteKey(a[1].text);
      return LineResult::Ok();
    }
    return LineResult::Error("unknown prefs command " + verb);
  });

  ScenarioCommands::Add("boot", [](ScenarioContext& c, std::span<const Word> a) {
    if (auto e = Arity(a, 0, 0, "boot")) return *e;
    // Boot receives the frame time in force at this moment, so a `frame-time` line must come
    // before `boot` to affect it.
    c.host.Boot(c.frameTime);
    return LineResult::Ok();
  });

  ScenarioCommands::Add("load", [](ScenarioContext& c, std::span<const Word> a) {
    if (auto e = Arity(a, 1, 1, "load SCENE")) return *e;
    // Both marks are taken before the request: the scene count shows later whether this load went
    // through, and the log length separates its messages from older ones.
    const int before = c.host.world().scenesLoaded();
    const std::size_t logged = engine::Log::Lines().size();
    c.host.world().LoadScene(a[0].text);
    // LoadScene only queues the scene. If nothing is pending right after the call, the request was
    // turned down, and there is no point in running a frame for it.
    if (!c.host.world().sceneLoadPending())
      return LineResult::Error("scene " + a[0].text + " cannot be loaded" + LoggedErrorsSince(logged));
    // The pending load is carried out by a frame, so a `load` line also advances the game by one
    // frame. If the count of loaded scenes has not moved after it, the load failed.
    c.RunFrames(1);
    if (c.host.world().scenesLoaded() == before)
      return LineResult::Error("scene " + a[0].text + " failed to load" + LoggedErrorsSince(logged));
    return LineResult::Ok();
  });

  ScenarioCommands::Add("frames", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 1) return LineResult::Error("usage: frames N");
    std::string error;
    // The third member asks for a whole number, which makes the cast to int below exact. Zero is
    // accepted and runs no frame.
    const auto n = ReadNumber(a[0], "frames", {0, kMaxFramesPerLine, true}, error);
    if (!n) return LineResult::Error(error);
    c.RunFrames(static_cast<int>(*n));
    return LineResult::Ok();
  });

  ScenarioCommands::Add("wait", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 1) return LineResult::Error("usage: wait SECONDS");
    std::string error;
    const auto s = ReadNumber(a[0], "wait", {0, kMaxWaitSeconds}, error);
    if (!s) return LineResult::Error(error);
    // The cap on seconds does not bound the work by itself: 86,400 seconds at a frame time of
    // 0.0001 would be 864 million frames. The quotient is therefore checked before the first frame
    // runs.
    if (*s / c.frameTime > kMaxFramesPerLine)
      return LineResult::Error(fmt::format("wait: {} seconds at frame-time {} would run more than {} frames", a[0].text,
                                           c.frameTime, kMaxFramesPerLine));
    c.RunFor(*s);
    return LineResult::Ok();
  });

  ScenarioCommands::Add("frame-time", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 1) return LineResult::Error("usage: frame-time SECONDS");
    std::string error;
    // The lower bound must stay above zero. `wait` divides by the frame time, and RunFor loops
    // until the world's time has advanced far enough, which it would not do with frames of length
    // zero.
    const auto s = ReadNumber(a[0], "frame-time", {0.0001, 1}, error);
    if (!s) return LineResult::Error(error);
    c.frameTime = *s;
    return LineResult::Ok();
  });

  ScenarioCommands::Add("clock", [](ScenarioContext&, std::span<const Word> a) {
    // The sign is mandatory: `clock 5` gets the usage line, `clock +5` goes on. The empty test
    // must come before the first character is read.
    if (a.size() != 1 || (a[0].text.empty() || (a[0].text[0] != '+' && a[0].text[0] != '-')))
      return LineResult::Error("usage: clock +HOURS | clock -HOURS");
    std::string error;
    const auto hours = ReadNumber(a[0], "clock", {-kMaxClockHours, kMaxClockHours}, error);
    if (!hours) return LineResult::Error(error);
    const double h = *hours;
    // The hours may be fractional: +1.5 becomes 5,400 seconds, then clock ticks, with any
    // remainder cut off. At the limit of 876,000 hours a clock with nanosecond ticks reaches about
    // 3.2e18, still below the 64-bit maximum of about 9.2e18; raising the limit a lot would
    // overflow the cast.
    DeviceClock::Shift(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double, std::ratio<3600>>(h)));
    return LineResult::Ok();
  });

  // ---------------------------------------------------------------- acting
  ScenarioCommands::Add("call", [](ScenarioContext& c, std::span<const Word> a) {
    if (auto e = Arity(a, 1, 2, "call CLASS.OPERATION [ARG]")) return *e;
    const std::string& ref = a[0].text;
    // Splitting at the last dot lets the target be a chain itself: `A.b.Run` resolves `A.b` and
    // looks up `Run` on what it finds.
    const auto dot = ref.rfind('.');
    if (dot == std::string::npos) return LineResult::Error("usage: call CLASS.OPERATION [ARG]");
    const std::string target = ref.substr(0, dot), opName = ref.substr(dot + 1);
    std::string error;
    auto r = c.Resolve(target, error);
    if (!r) return LineResult::Error(error);
    Component* comp = r->component;
    if (!comp && r->object) {
      // CLASS.OPERATION on a reference field's object: the first component that has it.
      for (const auto& cc : r->object->components())
        if (cc->type() && cc->type()->FindOp(opName)) {
          comp = cc.get();
          break;
        }
    }
    // An object none of whose components has the operation also ends here, because the search
    // above left `comp` null. A component that was resolved directly and lacks the operation gets
    // the more exact message below.
    if (!comp || !comp->type()) return LineResult::Error(target + " does not name a component");
    const OpInfo* op = comp->type()->FindOp(opName);
    if (!op) return LineResult::Error("unknown operation " + std::string(comp->TypeName()) + "." + opName);
    // Stays a null value for operations that take no argument.
    Value arg;
    if (op->arg == ArgKind::None) {
      if (a.size() != 1) return LineResult::Error(opName + " takes no argument");
    } else {
      if (a.size() != 2) return LineResult::Error(opName + " takes one argument");
      auto v = ParseLiteral(a[1]);
      bool ok = v.has_value();
      if (ok) {
        // The literal's type must match the declared kind, except that Float also takes an
        // integer, since `3` parses as one. It is then handed over as an integer value, not
        // converted. `3.0` for an Int operation is refused.
        switch (op->arg) {
          case ArgKind::Int: ok = v->is<std::int64_t>(); break;
          case ArgKind::Float: ok = v->is<std::int64_t>() || v->is<double>(); break;
          case ArgKind::Bool: ok = v->is<bool>(); break;
          case ArgKind::String: ok = v->is<std::string>(); break;
          case ArgKind::None: break;
        }
      }
      if (!ok) return LineResult::Error("bad argument " + a[1].text + " for " + opName);
      arg = *v;
    }
    // The operation runs at once and no frame follows it. A script that needs later effects must
    // add `frames` or `wait`.
    op->call(*comp, arg);
    return LineResult::Ok();
  });

  ScenarioCommands::Add("set", [](ScenarioContext& c, std::span<const Word> a) {
    if (auto e = Arity(a, 2, 2, "set CLASS.FIELD VALUE")) return *e;
    std::string error;
    auto r = c.Resolve(a[0].text, error);
    if (!r) return LineResult::Error(error);
    // References that end at a class, an object or a child() have neither pointer set, so there is
    // nothing to write to.
    if (!r->field && !r->staticField) return LineResult::Error(a[0].text + " is not a field");
    std::optional<Value> v = ParseLiteral(a[1]);
    // Literals are tried first; any other text is taken as a reference to a live object. `set
    // A.target path:/Root/B` stores the id of the object at that path. When the reference leads to
    // a component, the component's id is stored rather than that of its object.
    if (!v) {
      auto target = c.Resolve(a[1].text, error);
      if (!target) return LineResult::Error("bad value " + a[1].text + ": " + error);
      if (target->component) v = Value(RefValue{target->component->id()});
      else if (target->object) v = Value(RefValue{target->object->id()});
      else return LineResult::Error("bad value " + a[1].text);
    }
    // A list entry cannot be written in place, so the whole list is read, changed at one position
    // and set again: writing entry 2 of a list of 5 hands all 5 back to the setter. The index is
    // in range here, as Resolve fails when the entry does not exist.
    if (r->index) {
      Value list = r->staticField ? r->staticField->get() : r->field->get(*r->fieldOwner);
      auto items = list.as<ValueList>();
      items[*r->index] = *v;
      v = Value(std::move(items));
    }
    const bool ok = r->staticField ? r->staticField->set(*v, error) : r->field->set(*r->fieldOwner, *v, error);
    if (!ok) return LineResult::Error("cannot set " + a[0].text + ": " + error);
    return LineResult::Ok();
  });

  // Capturing `verb` as a pointer is fine after the loop has ended, because it points to a string
  // literal.
  for (const char* verb : {"show", "hide"}) {
    const bool show = std::string(verb) == "show";
    ScenarioCommands::Add(verb, [show, verb](ScenarioContext& c, std::span<const Word> a) {
      if (a.size() != 1) return LineResult::Error(std::string("usage: ") + verb + " REF");
      std::string error;
      GameObject* o = c.ResolveObject(a[0].text, error);
      if (!o) return LineResult::Error(error);
      o->SetActive(show);
      return LineResult::Ok();
    });
  }

  ScenarioCommands::Add("log", [](ScenarioContext&, std::span<const Word> a) {
    // The argument is required, so a bare `log` line does not wipe the log by accident.
    if (a.size() != 1 || a[0].text != "clear") return LineResult::Error("usage: log clear");
    Log::Clear();
    return LineResult::Ok();
  });

  // ---------------------------------------------------------------- checking
  ScenarioCommands::AddExpect("prefs", [](ScenarioContext&, std::span<const Word> a) {
    if (a.size() != 2) return LineResult::Error("usage: expect prefs KEY VALUE | expect prefs KEY absent");
    const std::string& key = a[0].text;
    // Only the bare word asks for a missing key. With quotes, `expect prefs K "absent"` compares
    // the stored string with that text.
    if (!a[1].quoted && a[1].text == "absent") {
      if (!PlayerPrefs::HasKey(key)) return LineResult::Pass();
      return LineResult::Fail(key + " absent", "it is stored");
    }
    if (!PlayerPrefs::HasKey(key)) return LineResult::Fail(key + " = " + (a[1].quoted ? "\"" + a[1].text + "\"" : a[1].text), "absent");
    if (a[1].quoted) {
      // The key is known to exist, so getting this default back is read as a value of another
      // type. The marker keeps that case apart from a stored empty string.
      const std::string got = PlayerPrefs::GetString(key, "\x01");
      if (got == a[1].text) return LineResult::Pass();
      return LineResult::Fail(key + " = \"" + a[1].text + "\"", got == "\x01" ? key + " holds an integer" : "\"" + got + "\"");
    }
    auto v = ParseLiteral(a[1]);
    if (!v || !v->is<std::int64_t>()) return LineResult::Error("expect prefs needs an integer or a quoted string");
    // Two reads with different defaults tell an integer from a string. A stored 7 comes back as 7
    // both times; for a stored string each call returns its own default and the two differ. One
    // read could not tell a stored INT32_MIN from its default.
    const std::int32_t got = PlayerPrefs::GetInt(key, INT32_MIN);
    const std::int32_t alt = PlayerPrefs::GetInt(key, INT32_MAX);
    if (got != alt) return LineResult::Fail(key + " = " + a[1].text, "\"" + PlayerPrefs::GetString(key) + "\"");
    // Compared in 64 bits, so an expected value outside the 32-bit range simply fails to match
    // instead of wrapping round to one that does.
    if (got == v->as<std::int64_t>()) return LineResult::Pass();
    return LineResult::Fail(key + " = " + a[1].text, std::to_string(got));
  });

  ScenarioCommands::AddExpect("scene", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 1) return LineResult::Error("usage: expect scene NAME");
    const std::string& got = c.host.world().activeSceneName();
    if (got == a[0].text) return LineResult::Pass();
    // An empty name is reported as "no scene" so that the failure line does not end in a blank.
    return LineResult::Fail("scene " + a[0].text, got.empty() ? "no scene" : got);
  });

  for (const char* kind : {"active", "visible"}) {
    // One handler body serves both words: `active` reads the object's own flag, `visible` its
    // state within the hierarchy.
    const bool self = std::string(kind) == "active";
    ScenarioCommands::AddExpect(kind, [self, kind](ScenarioContext& c, std::span<const Word> a) {
      bool want = false;
      if (a.size() != 2 || !ToBool(a[1], want)) return LineResult::Error(std::string("usage: expect ") + kind + " REF BOOL");
      std::string error;
      GameObject* o = c.ResolveObject(a[0].text, error);
      if (!o) return LineResult::Error(error);
      const bool got = self ? o->activeSelf() : o->activeInHierarchy();
      if (got == want) return LineResult::Pass();
      return LineResult::Fail(a[0].text + " " + kind + " " + (want ? "true" : "false"), got ? "true" : "false");
    });
  }

  ScenarioCommands::AddExpect("enabled", [](ScenarioContext& c, std::span<const Word> a) {
    bool want = false;
    if (a.size() != 2 || !ToBool(a[1], want)) return LineResult::Error("usage: expect enabled REF BOOL");
    std::string error;
    auto r = c.Resolve(a[0].text, error);
    if (!r) return LineResult::Error(error);
    // A class reference gives the component directly. A path or tag gives just an object, which is
    // why a component has to be searched for below; an object with nothing but layout data ends in
    // the error after the search.
    Component* comp = r->component;
    if (!comp && r->object) {
      // The object's first behaviour: layout data is not one.
      for (const auto& cc : r->object->components())
        if (!dynamic_cast<RectTransform*>(cc.get())) {
          comp = cc.get();
          break;
        }
    }
    if (!comp) return LineResult::Error(a[0].text + " names no component");
    if (comp->enabled() == want) return LineResult::Pass();
    return LineResult::Fail(a[0].text + " enabled " + (want ? "true" : "false"), comp->enabled() ? "true" : "false");
  });

  ScenarioCommands::AddExpect("field", [](ScenarioContext& c, std::span<const Word> a) {
    // Three words are accepted only with a bare comparison sign in the middle. The two-word form
    // means equality.
    if (a.size() != 2 && !(a.size() == 3 && IsComparison(a[1])))
      return LineResult::Error("usage: expect field CLASS.FIELD [OP] VALUE, with OP one of = < <= > >= (default =)");
    const std::string op = a.size() == 3 ? a[1].text : "=";
    const Word& wantWord = a.back();
    std::string error;
    auto r = c.Resolve(a[0].text, error);
    if (!r) return LineResult::Error(error);
    // A value is present only when the reference ended at a field; a class, an object or a child()
    // has none.
    if (!r->value) return LineResult::Error(a[0].text + " is not a field");
    auto want = ParseLiteral(wantWord);
    if (!want) return LineResult::Error("bad value " + wantWord.text);
    const std::string expected = a[0].text + " " + op + " " + (wantWord.quoted ? "\"" + wantWord.text + "\"" : wantWord.text);
    // The ordering signs need a number on both sides. An explicit `=` skips this block and is
    // treated like the two-word form, so it also works for strings, references and null.
    if (op != "=") {
      double got = 0, w = 0;
      if (!r->value->ToNumber(got) || !want->ToNumber(w)) return LineResult::Error(op + " compares numbers only");
      if (CompareNumbers(op, got, w)) return LineResult::Pass();
      return LineResult::Fail(expected, Describe(*r->value));
    }
    if (ValuesEqual(*r->value, *want)) return LineResult::Pass();
    return LineResult::Fail(expected, Describe(*r->value));
  });

  ScenarioCommands::AddExpect("timescale", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 1) return LineResult::Error("usage: expect timescale NUMBER");
    std::string error;
    const auto number = ReadNumber(a[0], "timescale", {0, 1e6}, error);
    if (!number) return LineResult::Error(error);
    const double want = *number;
    const double got = c.host.world().timeScale();
    // The tolerance is absolute: with 0.5 expected, 0.50005 passes and 0.5002 fails.
    if (std::fabs(got - want) <= 0.0001) return LineResult::Pass();
    return LineResult::Fail("timescale " + a[0].text, Value(got).ToString());
  });

  ScenarioCommands::AddExpect("position", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 4 && a.size() != 5) return LineResult::Error("usage: expect position REF X Y Z [TOL]");
    // Slots 0 to 2 hold the coordinates and slot 3 the tolerance, which keeps this default unless
    // a fifth word is given. Word `i` goes to slot `i - 1`, in step with `names`.
    double v[4] = {0, 0, 0, 0.0001};
    const char* names[4] = {"position X", "position Y", "position Z", "position tolerance"};
    std::string error;
    for (std::size_t i = 1; i < a.size(); ++i) {
      // The tolerance, word 4, gets its own rule because a negative one could match nothing.
      // Coordinates use the default rule.
      const auto n = ReadNumber(a[i], names[i - 1], i == 4 ? NumberRule{0, 1e9} : NumberRule{}, error);
      if (!n) return LineResult::Error(error);
      v[i - 1] = *n;
    }
    const double x = v[0], y = v[1], z = v[2], tol = v[3];
    GameObject* o = c.ResolveObject(a[0].text, error);
    if (!o) return LineResult::Error(error);
    const Vec3 p = o->transform().position();
    // Each axis is compared on its own, so the accepted region is a cube, not a sphere. With a
    // tolerance of 1, a point off by 0.9 on all three axes passes although it is about 1.56 away.
    if (std::fabs(p.x - x) <= tol && std::fabs(p.y - y) <= tol && std::fabs(p.z - z) <= tol) return LineResult::Pass();
    return LineResult::Fail(a[0].text + " at " + Value(Vec3(x, y, z)).ToString(), Value(p).ToString());
  });

  for (const char* kind : {"log", "no-log"}) {
    const bool want = std::string(kind) == "log";
    ScenarioCommands::AddExpect(kind, [want, kind](ScenarioContext&, std::span<const Word> a) {
      if (a.size() != 1) return LineResult::Error(std::string("usage: expect ") + kind + " \"SUBSTRING\"");
      // The two checks are one search with opposite wanted results. Lines logged earlier in the
      // run count as well, so a script uses `log clear` first to look at one step alone.
      const bool got = Log::Contains(a[0].text);
      if (got == want) return LineResult::Pass();
      return LineResult::Fail(std::string(want ? "a log line containing \"" : "no log line containing \"") + a[0].text + "\"",
                              want ? "none" : "one");
    });
  }

  ScenarioCommands::AddExpect("count", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 2) return LineResult::Error("usage: expect count REF N");
    std::string error;
    const auto count = ReadNumber(a[1], "count", kIndexRule, error);
    if (!count) return LineResult::Error(error);
    const double n = *count;
    auto r = c.Resolve(a[0].text, error);
    if (!r) return LineResult::Error(error);
    // An index in the reference replaces the list by its entry, so `expect count A.items 3` counts
    // the list, while `A.items[0]` works only if that entry is a list too.
    if (!r->value || !r->value->is<ValueList>()) return LineResult::Error(a[0].text + " is not a list field");
    const auto got = r->value->as<ValueList>().size();
    if (static_cast<double>(got) == n) return LineResult::Pass();
    return LineResult::Fail(a[0].text + " with " + a[1].text + " entries", std::to_string(got));
  });
  return true;
}();

}  // namespace
}  // namespace torvane::app
