#include "platform/pedestrians/pedestrian_walker.h"

#include "engine/reflect/type_builder.h"

#include <cmath>

#include "engine/scene/world.h"

namespace torvane::platform {

using namespace torvane::engine;

namespace {
// Closer than this a point counts as reached.
constexpr float kArrived = 0.001f;
}  // namespace

void PedestrianWalker::Update() {
  float budget = speed * static_cast<float>(Time::deltaTime());
  Transform& t = transform();
  // Several points may be passed in one frame when they are close together.
  while (!finished()) {
    GameObject* point = route[static_cast<std::size_t>(index_)].get();
    if (!point) {
      ++index_;  // a removed point is skipped
      continue;
    }
    const Vec3 here = t.position();
    const Vec3 to = point->transform().position() - here;
    const float left = glm::length(to);
    if (left < kArrived) {
      t.SetPosition(point->transform().position());
      ++index_;
      continue;
    }
    if (budget <= 0) break;
    const float step = std::min(budget, left);
    t.SetPosition(step >= left ? point->transform().position() : here + to * (step / left));
    walked_ += step;
    budget -= step;
    if (faceDirection) {
      const Vec3 flat(to.x, 0, to.z);
      if (glm::length(flat) > 1e-4f) t.LookAt(t.position() + flat);
    }
    if (step < left) break;
  }
}

void PedestrianWalker::Register(TypeBuilder<PedestrianWalker>& t) {
  t.Field("route", &PedestrianWalker::route)
      .Field("speed", &PedestrianWalker::speed)
      .Field("faceDirection", &PedestrianWalker::faceDirection);
}

namespace {
}

}  // namespace torvane::platform
