// The component classes of this subsystem, registered once by the host at start-up.
#include "engine/engine_types.h"

#include "engine/reflect/type_builder.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/terrain.h"

namespace torvane::engine {

// Each call pairs the C++ type given as template argument with the string passed beside it. The
// string is written by hand, not derived from the type, so renaming a class leaves its registered
// name unchanged until the literal is edited as well.
void RegisterPhysicsTypes() {
  engine::RegisterComponent<BoxCollider>("BoxCollider");
  engine::RegisterComponent<CapsuleCollider>("CapsuleCollider");
  engine::RegisterComponent<Collider>("Collider");
  engine::RegisterComponent<MeshCollider>("MeshCollider");
  engine::RegisterComponent<Rigidbody>("Rigidbody");
  engine::RegisterComponent<SphereCollider>("SphereCollider");
  engine::RegisterComponent<Terrain>("Terrain");
  engine::RegisterComponent<RoadStrip>("RoadStrip");
}

}  // namespace torvane::engine
