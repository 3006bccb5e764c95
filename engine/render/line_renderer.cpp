/*
 * Keeps a list of points and hands it out in world coordinates, while RenderLists holds the
 * component between enable and disable. The material is kept as a name, not a pointer, and reads
 * or writes outside the list are logged instead of touching memory.
 */
#include "engine/render/line_renderer.h"

#include "engine/render/render_lists.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "engine/render/materials.h"

namespace torvane::engine {

// A negative count empties the list; a smaller one drops points from the end and keeps the rest.
void LineRenderer::SetPositionCount(int count) { positions.resize(count < 0 ? 0 : static_cast<std::size_t>(count)); }

Vec3 LineRenderer::GetPosition(int i) const {
  if (i < 0 || i >= positionCount()) {
    Log::Errorf("LineRenderer on {}: point {} is out of range ({} points)", gameObject() ? gameObject()->Path() : "?",
                i, positions.size());
    return {0, 0, 0};
  }
  return positions[static_cast<std::size_t>(i)];
}

void LineRenderer::SetPosition(int i, Vec3 p) {
  if (i < 0 || i >= positionCount()) {
    Log::Errorf("LineRenderer on {}: point {} is out of range ({} points)", gameObject() ? gameObject()->Path() : "?",
                i, positions.size());
    return;
  }
  positions[static_cast<std::size_t>(i)] = p;
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
  // Without an object there is no transform to apply, so local points come back as stored.
  if (useWorldSpace || !gameObject()) return positions;
  std::vector<Vec3> out;
  out.reserve(positions.size());
  for (const Vec3& p : positions) out.push_back(transform().TransformPoint(p));
  return out;
}

std::shared_ptr<Material> LineRenderer::sharedMaterial() const {
  // Looked up on each call, so a material registered later under the same name is picked up, and a
  // removed one gives null.
  return materialName.empty() ? nullptr : Materials::Find(materialName);
}

void LineRenderer::OnEnable() { RenderLists::Enable(*this); }

void LineRenderer::OnDisable() { RenderLists::Disable(*this); }

void LineRenderer::Register(TypeBuilder<LineRenderer>& t) {
  t.Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("width", &LineRenderer::width)
      .Field("loop", &LineRenderer::loop)
      .Field("color", &LineRenderer::color)
      .Field("material", &LineRenderer::materialName)
      .Op("SetPositionCount", &LineRenderer::SetPositionCount);
}


}  // namespace torvane::engine
