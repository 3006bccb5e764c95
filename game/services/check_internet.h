#pragma once
#include <string>
#include <string_view>

#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "platform/http/stand_in_http_client.h"

namespace torvane::game {

/// Keeps one flag saying whether the device reached the advert service at the last finished probe.
/// From its first frame it probes for as long as its object lives: one GET of the probe address,
/// then a 3 s pause of game time (so no new probe starts while the time scale is 0), again.
/// Phones ask a public page (their adverts come over the internet); the desktop asks its local
/// advert stand-in, so an offline desktop still reaches every advert-gated feature.
/// The request is bounded by the HTTP client's own time-out, so a probe always finishes.
class CheckInternet : public engine::Component {
 public:
  /// False from creation until a probe succeeds; then each finished probe's result. True
  /// unless the probe ended with a connection error or an HTTP error status.
  bool isavailable = false;
  /// The address fetched by each probe; empty: the running platform's (ProbeAddress).
  std::string probeUrl;

  /// Deployment values: where each kind of platform probes.
  static constexpr std::string_view kPhoneProbePage = "https://www.wikipedia.org/";
  static constexpr std::string_view kDesktopProbeAddress = platform::kAdvertStandInStatus;

  /// probeUrl when set, else the running platform's address.
  std::string ProbeAddress() const;

  static constexpr double kPauseSeconds = 3.0;

  /// The endless probe loop.
  engine::Routine CheckInternetConnection();
  /// One probe.
  engine::Routine CheckConnection();

  void Start() override;

  static void Register(engine::TypeBuilder<CheckInternet>& t);
};

}  // namespace torvane::game
