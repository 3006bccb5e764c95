// The scenario commands on vehicles and physics: enter, touch, speed, drive and expect speed.
#include <cmath>

#include "app/scenario/scenario_context.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/contact_dispatch.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/project_tags.h"
#include "engine/scene/world.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::app {
namespace {

using namespace torvane::engine;
using platform::VehicleController;
using platform::VehicleInput;

// One metre per second is 3.6 km/h. Scenario lines speak in km/h while a Rigidbody works in m/s,
// so `speed` divides by this (90 becomes 25) and `expect speed` multiplies by it (25 becomes 90).
constexpr float kKmhPerMs = 3.6f;

/// Faster than any car, slower than a number a float cannot hold.
constexpr NumberRule kKmh{-10'000, 10'000};

// Climbs from the object through its parents and takes the nearest vehicle, so REF may name a part
// below the car's root. A null object gives null.
VehicleController* VehicleOf(GameObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (auto* v = t->gameObject().GetComponent<VehicleController>()) return v;
  return nullptr;
}

/// The collider of `o` that plays the given part: a trigger volume, or a solid shape. The object's
/// own colliders come first, then those below it.
Collider* ColliderOf(GameObject& o, bool trigger) {
  for (Collider* c : o.GetComponents<Collider>())
    if (c->isTrigger() == trigger) return c;
  for (Collider* c : o.GetComponentsInChildren<Collider>())
    if (c->isTrigger() == trigger) return c;
  return nullptr;
}

/// REF's own collider: a solid one, else any.
Collider* OwnCollider(GameObject& o) {
  if (Collider* c = ColliderOf(o, false)) return c;
  return ColliderOf(o, true);
}

/// OTHER as a reference, or `tag:NAME` for a fresh object with that tag at `at`. A fresh object's
/// collider stays out of the simulation (it would overlap REF) and the object is gone at the end
/// of the next frame, so it neither fires twice nor lingers for later `tag:` references.
Collider* OtherCollider(ScenarioContext& c, const Word& w, bool trigger, const Vec3& at, GameObject*& fresh,
                        std::string& error) {
  // Matches only at the start of the word. The lexer has already removed quotes, so the name after
  // the four characters may contain spaces.
  if (w.text.rfind("tag:", 0) == 0) {
    const std::string name = w.text.substr(4);
    const auto tag = TagFromName(name);
    // Checked before anything is created, so an unknown tag leaves no object behind.
    if (!tag) {
      error = "unknown tag " + name;
      return nullptr;
    }
    GameObject* o = GameObject::Create(std::string(trigger ? "Scenario trigger " : "Scenario object ") + name);
    o->SetTag(*tag);
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetIsTrigger(trigger);
    box->SetEnabled(false);
    // Tells Contact that it has an object to destroy. For an object found by reference this stays
    // null, so the scene's own objects are left alone.
    fresh = o;
    return box;
  }
  GameObject* o = c.ResolveObject(w.text, error);
  if (!o) return nullptr;
  Collider* col = ColliderOf(*o, trigger);
  if (!col) error = w.text + " has no " + (trigger ? "trigger volume" : "solid collider");
  return col;
}

// Shared body of `enter` and `touch`, chosen by `trigger`. Returns nothing when the contact was
// delivered, else the result that explains why the line cannot run. REF is resolved before OTHER
// because a fresh object is placed at REF's position.
std::optional<LineResult> Contact(ScenarioContext& c, std::span<const Word> a, bool trigger) {
  const char* usage = trigger ? "usage: enter REF OTHER" : "usage: touch REF OTHER";
  if (a.size() != 2) return LineResult::Error(usage);
  std::string error;
  GameObject* self = c.ResolveObject(a[0].text, error);
  if (!self) return LineResult::Error(error);
  Collider* mine = OwnCollider(*self);
  if (!mine) return LineResult::Error(a[0].text + " has no collider");
  GameObject* fresh = nullptr;
  Collider* other = OtherCollider(c, a[1], trigger, self->transform().position(), fresh, error);
  if (!other) return LineResult::Error(error);
  // A fresh object is newly created and so cannot be REF itself; this early return therefore
  // leaves nothing to destroy.
  if (other->gameObject() == self) return LineResult::Error(a[1].text + " is " + a[0].text + " itself");
  bool sent = false;
  if (trigger) {
    sent = ContactDispatch::TriggerEnter(*mine, *other);
  } else {
    const Vec3 p = self->transform().position(), q = other->transform().position();
    // from the other object toward REF; a fresh object stands in REF's way ahead
    Vec3 normal = p - q;
    // A fresh object shares REF's position, so the difference has zero length and normalizing it
    // would give NaN; REF's backward direction is used instead. Otherwise, with REF at (0,0,0) and
    // the other at (0,0,4), the normal is (0,0,-1) and the contact point (0,0,2).
    normal = glm::length(normal) > 1e-4f ? glm::normalize(normal) : -self->transform().forward();
    sent = ContactDispatch::ContactEnter(*mine, *other, (p + q) * 0.5f, normal);
  }
  // Comes after the dispatch, which needs the object, and before the check of `sent`, so that it
  // goes whether or not the contact was delivered.
  if (fresh) Destroy(fresh);
  if (!sent) return LineResult::Error(std::string("cannot ") + (trigger ? "enter: " : "touch: ") + a[0].text + " or " +
                                      a[1].text + " is not active");
  return std::nullopt;
}


// The lambda is called on the spot while this constant is initialized, and that call registers the
// commands.
const bool kRegistered = [] {
  ScenarioCommands::Add("enter", [](ScenarioContext& c, std::span<const Word> a) {
    if (auto e = Contact(c, a, true)) return *e;
    return LineResult::Ok();
  });

  ScenarioCommands::Add("touch", [](ScenarioContext& c, std::span<const Word> a) {
    if (auto e = Contact(c, a, false)) return *e;
    return LineResult::Ok();
  });

  ScenarioCommands::Add("speed", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 2) return LineResult::Error("usage: speed REF KMH");
    std::string error;
    const auto speed = ReadNumber(a[1], "speed", kKmh, error);
    if (!speed) return LineResult::Error(error);
    const double kmh = *speed;
    GameObject* o = c.ResolveObject(a[0].text, error);
    if (!o) return LineResult::Error(error);
    // The vehicle is tried first, so an object with both a VehicleController and a Rigidbody is
    // set through its controller, in km/h.
    if (VehicleController* v = VehicleOf(o)) {
      v->SetSpeedKmh(static_cast<float>(kmh));
      return LineResult::Ok();
    }
    // Looked up on the named object alone, unlike the vehicle, which may sit on a parent.
    auto* rb = o->GetComponent<Rigidbody>();
    if (!rb) return LineResult::Error(a[0].text + " is neither a vehicle nor a physics body");
    // Replaces the whole velocity, sideways and falling motion included. 36 gives 10 m/s along the
    // object's forward axis, and a negative number sends it backward.
    rb->SetVelocity(o->transform().forward() * static_cast<float>(kmh / kKmhPerMs));
    return LineResult::Ok();
  });

  ScenarioCommands::Add("drive", [](ScenarioContext& c, std::span<const Word> a) {
    const char* usage = "usage: drive REF THROTTLE [STEER [BRAKE]] (throttle and brake 0..1, steer -1..1)";
    if (a.size() < 2 || a.size() > 4) return LineResult::Error(usage);
    // Words left out keep their zero: `drive REF 0.5` means half throttle, no steering and no
    // brake.
    double n3[3] = {0, 0, 0};
    const std::pair<const char*, NumberRule> rules[3] = {{"throttle", {0, 1}}, {"steer", {-1, 1}}, {"brake", {0, 1}}};
    std::string error;
    // Word i pairs with rule i - 1 because word 0 is REF; the limit of four words above keeps that
    // index within the three rules.
    for (std::size_t i = 1; i < a.size(); ++i) {
      const auto n = ReadNumber(a[i], rules[i - 1].first, rules[i - 1].second, error);
      if (!n) return LineResult::Error(error);
      n3[i - 1] = *n;
    }
    const double throttle = n3[0], steer = n3[1], brake = n3[2];
    GameObject* o = c.ResolveObject(a[0].text, error);
    if (!o) return LineResult::Error(error);
    VehicleController* v = VehicleOf(o);
    if (!v) return LineResult::Error(a[0].text + " is not a vehicle");
    VehicleInput in;
    in.throttle = static_cast<float>(throttle);
    in.steer = static_cast<float>(steer);
    in.brake = static_cast<float>(brake);
    v->HoldInput(in);
    return LineResult::Ok();
  });

  ScenarioCommands::AddExpect("speed", [](ScenarioContext& c, std::span<const Word> a) {
    // With three words the middle one must be a comparison. In both forms the number comes last,
    // hence a.back() below.
    if (a.size() != 2 && !(a.size() == 3 && IsComparison(a[1])))
      return LineResult::Error("usage: expect speed REF [OP] KMH, with OP one of = < <= > >= (default =)");
    std::string error;
    const auto number = ReadNumber(a.back(), "expect speed", kKmh, error);
    if (!number) return LineResult::Error(error);
    const double want = *number;
    const std::string op = a.size() == 3 ? a[1].text : "=";
    GameObject* o = c.ResolveObject(a[0].text, error);
    if (!o) return LineResult::Error(error);
    double got = 0;
    if (VehicleController* v = VehicleOf(o)) got = v->speedKmh();
    else if (auto* rb = o->GetComponent<Rigidbody>()) got = rb->speed() * kKmhPerMs;
    else return LineResult::Error(a[0].text + " is neither a vehicle nor a physics body");
    // The measured speed is the left operand: `expect speed REF > 50` passes at 62 and fails at
    // 40.
    if (CompareNumbers(op, got, want)) return LineResult::Pass();
    return LineResult::Fail(a[0].text + " speed " + op + " " + a.back().text + " km/h", Value(got).ToString() + " km/h");
  });
  return true;
}();

}  // namespace
}  // namespace torvane::app
