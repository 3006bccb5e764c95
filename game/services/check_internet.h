#pragma once
#include <string>

#include "engine/core/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Keeps one flag saying whether the device reached the internet at the last finished probe.
/// From its first frame it probes for as long as its object lives: one GET of a public page,
/// then a 3 s pause of game time (so no new probe starts while the time scale is 0), again.
/// The request is bounded by the HTTP client's own time-out, so a probe always finishes.
class CheckInternet : public engine::Component {
 public:
  /// False from creation until a probe succeeds; then each finished probe's result. True
  /// unless the probe ended with a connection error or an HTTP error status.
  bool isavailable = false;
  /// The page fetched by each probe.
  std::string probeUrl = "https://www.wikipedia.org/";

  static constexpr double kPauseSeconds = 3.0;

  /// The endless probe loop.
  engine::Routine CheckInternetConnection();
  /// One probe.
  engine::Routine CheckConnection();

  void Start() override;

  static void Register(engine::TypeBuilder<CheckInternet>& t);
};

}  // namespace torvane::game
