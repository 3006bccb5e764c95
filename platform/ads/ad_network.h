#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_format.h"
#include "platform/ads/ad_position.h"
#include "platform/ads/ad_request.h"
#include "platform/ads/ad_size.h"
#include "platform/ads/ad_value.h"
#include "platform/ads/initialization_status.h"
#include "platform/ads/load_ad_error.h"
#include "platform/ads/reward.h"

namespace torvane::platform::ads {

class BannerView;
class FullScreenAd;

/// The local test ad network behind the SDK: one process-wide instance that
/// answers loads and shows as scripted. Main thread only. Every answer and event
/// is delivered inside Tick, never inside the call that asked for it.
class AdNetwork : public std::enable_shared_from_this<AdNetwork> {
 public:
  using AdId = std::uint64_t;

  static constexpr std::string_view kTestBannerUnit = "test/banner";
  static constexpr std::string_view kTestInterstitialUnit = "test/interstitial";
  static constexpr std::string_view kTestRewardedUnit = "test/rewarded";

  /// How the network answers from now on; loads and shows read it when they are asked for.
  struct Script {
    bool loadSucceeds = true;
    /// Real seconds a load takes; 0 answers at the next tick.
    double loadLatency = 0;
    bool showSucceeds = true;
    /// Yes: the reward is earned as a rewarded advert opens. No: the player closes it early.
    bool rewardEarned = true;
    /// Hold: full-screen adverts stay open until CloseFullScreen. Release: they close one tick after opening.
    bool holdFullScreen = false;
    Reward reward{1, "Reward"};
    AdValue paid{1000, "USD"};
  };

  /// One load as it was asked for.
  struct LoadRecord {
    AdFormat format;
    std::string adUnitId;
    /// The banner's size; zero for full-screen adverts.
    AdSize size;
    AdRequest request;
    double requestedAt;
    bool fills;
  };

  /// One Show call; opens is false when the network turned it down.
  struct ShowRecord {
    AdFormat format;
    std::string adUnitId;
    bool opens;
  };

  /// A banner view that has not been destroyed, for the front end to draw.
  struct BannerOnScreen {
    AdId id;
    std::string adUnitId;
    AdSize size;
    AdPosition position;
    /// When set, x and y place the top-left corner and position is unused.
    bool customPosition;
    int x;
    int y;
    bool shown;
    bool loaded;
  };

  /// The full-screen advert the player sees now.
  struct FullScreenOnScreen {
    AdId id;
    AdFormat format;
    std::string adUnitId;
    bool rewardEarned;
  };

  /// The run's network; throws engine::MissingService before Reset has installed one.
  static AdNetwork& Current();
  static bool Installed();
  /// Installs a fresh default network in the current run (replacing any) and empties the SDK's
  /// main-thread queue. Adverts of the old network go quiet: no answer or event reaches them.
  static void Reset();

  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;
  ~AdNetwork();

  /// Called once per frame on the main thread with the frame's unscaled duration:
  /// runs the SDK's queued actions, then delivers every answer and event that is due.
  /// What is asked for during a tick is delivered in a later one.
  void Tick(double realDeltaSeconds);
  /// Real seconds ticked so far.
  double Clock() const { return clock_; }

  void SetLoadSucceeds(bool succeeds) { script_.loadSucceeds = succeeds; }
  /// A negative or non-finite value is refused with a warning and the old one kept.
  void SetLoadLatency(double seconds);
  void SetShowSucceeds(bool succeeds) { script_.showSucceeds = succeeds; }
  void SetRewardEarned(bool earned) { script_.rewardEarned = earned; }
  void SetHoldFullScreen(bool hold) { script_.holdFullScreen = hold; }
  void SetReward(Reward reward) { script_.reward = std::move(reward); }
  void SetPaidValue(AdValue value) { script_.paid = std::move(value); }
  const Script& GetScript() const { return script_; }

  /// Banner views not destroyed, oldest first.
  std::vector<BannerOnScreen> Banners() const;
  std::optional<FullScreenOnScreen> OpenFullScreen() const;
  /// The player closes the open full-screen advert now; its closed event follows at
  /// the next tick. False when none is open.
  bool CloseFullScreen();
  /// The player has watched the open rewarded advert long enough: its reward is earned at the
  /// next tick, as when the network earns it itself. False when no rewarded advert is open or
  /// its reward is already earned.
  bool EarnFullScreenReward();
  /// The player taps a loaded banner in its shown state; false otherwise.
  bool ClickBanner(AdId id);
  /// The player taps the open full-screen advert; false when none is open.
  bool ClickFullScreen();

  /// A standard-size banner view exists and is in its shown state, loaded or not.
  bool BannerShown() const;
  /// A medium-rectangle banner view exists and is in its shown state, loaded or not.
  bool RectShown() const;
  bool InterstitialOpen() const;
  bool RewardedOpen() const;

  bool Initialized() const { return initialized_; }
  int InitializeRequests() const { return initializeRequests_; }
  /// Reward callbacks the network has made to shown rewarded adverts.
  int RewardCallbacks() const { return rewardCallbacks_; }
  const std::vector<LoadRecord>& Loads() const { return loads_; }
  const std::vector<ShowRecord>& Shows() const { return shows_; }
  std::size_t LoadCount(AdFormat format) const;
  std::size_t ShowCount(AdFormat format) const;

 private:
  friend class MobileAds;
  friend class BannerView;
  friend class FullScreenAd;
  friend class InterstitialAd;
  friend class RewardedAd;

  struct Pending {
    std::uint64_t seq;
    double dueAt;
    /// Follows the main-thread option; initialisation always runs on the main thread.
    bool sdkEvent;
    std::function<void()> deliver;
  };

  AdNetwork() = default;

  void Schedule(double delay, bool sdkEvent, std::function<void()> deliver);
  void Deliver(Pending& pending);
  LoadAdError LoadFailure(const std::string& adUnitId, double requestedAt);
  ResponseInfo NextResponse(const std::string& adUnitId, double requestedAt);

  void RequestInitialize(std::function<void(InitializationStatus)> onComplete);

  AdId RegisterBanner(BannerView* view);
  void UnregisterBanner(AdId id);
  BannerView* LiveBanner(AdId id) const;
  void LoadBanner(BannerView& view, const AdRequest& request);
  void BannerShowCalled(BannerView& view);
  void RecordBannerImpression(AdId id);

  using FullScreenLoaded = std::function<void(std::shared_ptr<FullScreenAd>, const LoadAdError*)>;
  void LoadFullScreen(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                      FullScreenLoaded onLoaded);
  void UnregisterFullScreen(AdId id);
  FullScreenAd* LiveFullScreen(AdId id) const;
  bool CanShow(const FullScreenAd& ad) const;
  void ShowFullScreen(FullScreenAd& ad, std::function<void(Reward)> onRewardEarned);
  void ReleaseFullScreen(AdId id);
  void OpenFullScreenAd(AdId id);
  void CloseFullScreenAd(AdId id);

  Script script_;
  double clock_ = 0;
  bool ticking_ = false;
  bool retired_ = false;
  bool warnedBadDelta_ = false;
  bool eventsOnMainThread_ = false;
  bool initialized_ = false;
  int initializeRequests_ = 0;
  int rewardCallbacks_ = 0;
  std::uint64_t nextSeq_ = 0;
  std::uint64_t nextResponse_ = 1;
  std::vector<Pending> pending_;
  std::map<AdId, BannerView*> banners_;
  std::map<AdId, FullScreenAd*> fullScreenAds_;
  AdId fullScreenSlot_ = 0;
  std::vector<LoadRecord> loads_;
  std::vector<ShowRecord> shows_;
};

}  // namespace torvane::platform::ads
