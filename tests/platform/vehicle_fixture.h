/*
 * Builds in code the small physics setting the vehicle tests share: a flat mesh ground, boxes that
 * are solid or triggers, and cars with a body, four wheels and sound sources. A VehicleWorld
 * installs physics and lays a 400 m ground as it is constructed; a test then adds cars and boxes
 * and moves time on in fixed steps. The builders are static and take no world, so they also serve
 * a test that sets up its own World with physics first. A ContactLog put on an object keeps what
 * touched it, to be read after stepping.
 */
#pragma once
#include <string>

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_primitive.h"
#include "engine/scene/world.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/vehicle_wheel.h"

namespace torvane::platform::testing {

/// Appends each trigger and contact callback its object receives.
class ContactLog : public engine::Component {
 public:
  // Holds the other object's name by value, so the name can still be read after that object is
  // gone.
  struct Event {
    std::string kind;  // "enter", "exit" or "contact"
    std::string other;
    engine::Tag tag;
  };
  std::vector<Event> events;

  void OnTriggerEnter(engine::Collider& o) override { events.push_back({"enter", o.gameObject()->name(), o.gameObject()->tag()}); }
  void OnTriggerExit(engine::Collider& o) override { events.push_back({"exit", o.gameObject()->name(), o.gameObject()->tag()}); }
  // Solid contacts log only their start, so a count of "contact" says how often a touch began, not
  // whether it still lasts.
  void OnCollisionEnter(const engine::Collision& c) override { events.push_back({"contact", c.gameObject->name(), c.tag()}); }
  // Kinds are compared as exact strings, so pass one of the three that the callbacks write;
  // anything else gives 0.
  int Count(const std::string& kind) const {
    int n = 0;
    for (const Event& e : events) n += e.kind == kind;
    return n;
  }
};

/// A world with physics, a flat ground whose top is at y = 0, and cars built in code the way the
/// vehicle prefab builds them.
class VehicleWorld {
 public:
  engine::World world;
  // Must stay below world: members are initialised in declaration order, and Install takes the
  // world just built.
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Install(world);

  VehicleWorld() { Ground("Ground", 400); }

  /// Runs fixed-step-sized frames.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(engine::World::kFixedDeltaTime);
  }
  // Adding 0.5 before the cast rounds to the nearest step, so a quotient a hair under a whole
  // number does not lose one. With 50 steps a second, Seconds(0.5) runs 25 frames.
  void Seconds(double s) { Steps(static_cast<int>(s / engine::World::kFixedDeltaTime + 0.5)); }

  /// Flat ground at y = 0, `side` metres square, made as the gameplay scenes make theirs: a plane
  /// mesh whose own triangles collide.
  static engine::GameObject* Ground(const std::string& name, float side) {
    engine::GameObject* o = engine::GameObject::Create(name);
    auto* plane = o->AddComponent<engine::MeshPrimitive>();
    plane->shape = engine::MeshPrimitive::Shape::Plane;
    plane->size = {side, 0, side};
    o->AddComponent<engine::MeshCollider>()->navigationStatic = true;
    return o;
  }

  // The tests give a 2 m high box y = 1, half its height, so that it stands on the ground. No
  // rigidbody is added, so a solid box is a fixed obstacle.
  static engine::GameObject* Box(const std::string& name, const engine::Vec3& at, const engine::Vec3& size,
                                 bool trigger = false) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return o;
  }

  /// A 1200 kg car standing on the ground at `at` (its wheels' contact patch), facing +z turned by
  /// `yawDegrees`.
  static VehicleController* Car(const std::string& name, const engine::Vec3& at, float yawDegrees = 0) {
    engine::GameObject* car = engine::GameObject::Create(name);
    // The wheels hang 0.25 m below this origin, so their centres start 0.65 m up and the car needs
    // a moment to settle before anything is measured.
    car->transform().SetPosition(at + engine::Vec3(0, 0.9f, 0));
    car->transform().SetEulerAngles({0, yawDegrees, 0});
    car->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 0.7f, 4.2f});
    auto* rb = car->AddComponent<engine::Rigidbody>();
    rb->SetMass(1200);
    // A low centre of mass keeps the car from rolling over in hard turns.
    rb->SetCenterOfMass({0, -0.35f, 0.1f});
    rb->drag = 0.01f;
    rb->angularDrag = 0.05f;
    struct W {
      const char* name;
      float x, z;
      bool front;
    };
    // The front pair steers; the rear pair takes both the power and the handbrake. The axles are
    // 1.35 + 1.3 = 2.65 m apart.
    for (const W& w : {W{"Wheel FL", -0.8f, 1.35f, true}, W{"Wheel FR", 0.8f, 1.35f, true}, W{"Wheel RL", -0.8f, -1.3f, false},
                       W{"Wheel RR", 0.8f, -1.3f, false}}) {
      engine::GameObject* wo = engine::GameObject::Create(w.name);
      wo->transform().SetParent(&car->transform(), false);
      wo->transform().SetLocalPosition({w.x, -0.25f, w.z});
      auto* wheel = wo->AddComponent<VehicleWheel>();
      wheel->steered = w.front;
      wheel->powered = !w.front;
      wheel->handbrake = !w.front;
    }
    auto* vehicle = car->AddComponent<VehicleController>();
    engine::GameObject* group = engine::GameObject::Create("All Audio Sources");
    group->transform().SetParent(&car->transform(), false);
    // The two arrays run in parallel: names[i] becomes the child's name and its clip, and the
    // source goes into the controller field at slots[i]. Reorder both or neither.
    engine::Ref<engine::AudioSource>* slots[] = {&vehicle->engineSound, &vehicle->windSound, &vehicle->brakeSound,
                                                 &vehicle->crashSound};
    const char* names[] = {"car_engine", "car_wind", "car_brake", "car_crash"};
    for (int i = 0; i < 4; ++i) {
      engine::GameObject* so = engine::GameObject::Create(names[i]);
      so->transform().SetParent(&group->transform(), false);
      auto* source = so->AddComponent<engine::AudioSource>();
      source->clip = names[i];
      source->playOnAwake = false;
      *slots[i] = source;
    }
    return vehicle;
  }
};

}  // namespace torvane::platform::testing
