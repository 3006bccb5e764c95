/*
 * Draws a navigation path from this object to a destination as a line. Awake prepares the line
 * renderer and draws once; Update then calls Draw at intervals until Stop. Draw projects both ends
 * to the ground, computes the path and passes its corners to the renderer. The stopped flag links
 * the three: Stop sets it, Draw clears it and Update obeys it.
 */
#include "game/world/navmesh_path_draw.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/materials.h"
#include "engine/scene/world.h"

namespace torvane::game {

namespace {
constexpr const char* kPathMaterial = "material/path_mat";
}  // namespace

void NavmeshPathDraw::Awake() {
  lr = GetComponent<engine::LineRenderer>();
  if (engine::LineRenderer* line = lr.get()) {
    line->useWorldSpace = true;
    // The default material is loaded only when none has been assigned.
    if (!line->sharedMaterial()) line->SetMaterial(engine::Materials::Load(kPathMaterial));
  } else {
    engine::Log::Errorf("NavmeshPathDraw on {}: no LineRenderer on the object to draw with", gameObject()->Path());
  }
  path.ClearCorners();
  Draw();
}

// Uses the height of the hit object's origin, not of the hit point: above a ground object placed
// at y = 0 the result has y = 0, whatever its surface height.
engine::Vec3 NavmeshPathDraw::GroundPoint(const engine::Vec3& p) const {
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(p, engine::Vec3(0, -1, 0), engine::Physics::kInfinity, groundLayers, hit) &&
      hit.collider)
    return {p.x, hit.collider->transform().position().y, p.z};
  return p;
}

void NavmeshPathDraw::Draw() {
  engine::GameObject* target = destination.get();
  // Returns before clearing the stopped flag, so a Draw without a destination does not undo a
  // Stop.
  if (!target) return;
  stopped = false;
  const engine::Vec3 end = GroundPoint(target->transform().position());
  const engine::Vec3 start = GroundPoint(transform().position());
  engine::NavMesh::CalculatePath(start, end, path);
  if (engine::LineRenderer* line = lr.get()) line->SetPositions(path.corners);
}

void NavmeshPathDraw::Stop() {
  stopped = true;
  if (engine::LineRenderer* line = lr.get()) line->SetPositionCount(0);
}

void NavmeshPathDraw::Update() {
  if (!recalculatePath) return;
  if (!stopped) time += static_cast<float>(engine::Time::deltaTime());
  // Time doesn't accumulate while stopped. With frames of 0.03 s and the default 0.1 s interval,
  // the fourth frame reaches 0.12 and redraws; the extra 0.02 is dropped.
  if (time >= recalculationTime && !stopped) {
    time = 0;
    Draw();
  }
}

void NavmeshPathDraw::Register(engine::TypeBuilder<NavmeshPathDraw>& t) {
  using N = NavmeshPathDraw;
  // The reflected path goes through accessors that expose only the corners; setting it doesn't
  // redraw the line.
  t.Field("destination", &N::destination)
      .Field("recalculatePath", &N::recalculatePath)
      .Field("recalculationTime", &N::recalculationTime)
      .Field("groundLayers", &N::groundLayers)
      .Property("path", &N::pathCorners, &N::SetPathCorners)
      .Field("lr", &N::lr)
      .Field("time", &N::time)
      .Field("stopped", &N::stopped)
      .Op("Draw", &N::Draw)
      .Op("Stop", &N::Stop);
}

}  // namespace torvane::game
