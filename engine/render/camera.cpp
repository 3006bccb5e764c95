/*
 * Limits the field of view, finds the main camera and declares the fields that reflection reads
 * and writes. Enabling and disabling are passed on to RenderLists. The main camera is searched for
 * on each call, with no result kept in between.
 */
#include "engine/render/camera.h"

#include "engine/render/render_lists.h"

#include "engine/reflect/type_builder.h"

#include <cmath>

#include "engine/app/screen.h"
#include "engine/scene/world.h"

namespace torvane::engine {

void Camera::SetFieldOfView(float degrees) {
  // NaN fails both comparisons below and would be stored, so the old angle stays.
  if (std::isnan(degrees)) return;
  fieldOfView_ = degrees < 1 ? 1 : (degrees > 179 ? 179 : degrees);
}

float Camera::aspect() { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Camera* Camera::main() {
  Camera* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy() || !o.CompareTag(Tag::MainCamera)) return true;
    for (Camera* c : o.GetComponents<Camera>())
      if (c->enabled()) {
        found = c;
        // Ends the walk over objects; returning true moves on to the next one.
        return false;
      }
    return true;
  });
  return found;
}

void Camera::OnEnable() { RenderLists::Enable(*this); }

void Camera::OnDisable() { RenderLists::Disable(*this); }

void Camera::Register(TypeBuilder<Camera>& t) {
  // A Property, so that reflected writes are clamped too: 200 becomes 179. The clearFlags names
  // must follow the enumerators' order, since a name's position is its value.
  t.Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("clearColor", &Camera::clearColor)
      .Enum("clearFlags", &Camera::clearFlags, {"Skybox", "SolidColor", "Depth", "Nothing"})
      .Field("depth", &Camera::depth)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize);
}


}  // namespace torvane::engine
