/*
 * Simulates an advert network inside the process: loads, shows, taps and closes are checked at
 * once, and their outcomes are queued as closures that Tick runs later. Schedule stamps each
 * closure with a sequence number and a due time, and Tick passes the due ones to Deliver, which
 * picks the thread. Closures name an advert by id and look it up again through LiveBanner or
 * LiveFullScreen, because the maps hold raw pointers that do not keep an advert alive. A single
 * slot, fullScreenSlot_, is taken by an accepted show and freed when that advert closes or is
 * unregistered.
 */
#include "platform/ads/ad_network.h"

#include "engine/core/run_context.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "platform/ads/banner_view.h"
#include "platform/ads/full_screen_ad.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/mobile_ads_event_executor.h"
#include "platform/ads/rewarded_ad.h"

namespace torvane::platform::ads {
namespace {

using engine::Log;

// Frame durations summed over many frames drift below the exact total.
constexpr double kClockSlack = 1e-9;

// Process-wide so that an advert of an old network can never be mistaken for a new one.
std::atomic<std::uint64_t> g_nextAdId{1};

engine::RunValue<std::shared_ptr<AdNetwork>> g_network;

}  // namespace

AdNetwork& AdNetwork::Current() {
  auto& slot = g_network.value();
  if (!slot) throw engine::MissingService("no AdNetwork is installed in this run");
  return *slot;
}

bool AdNetwork::Installed() {
  // The run is tested first, so the slot is read only when there is a current run.
  return engine::RunContext::CurrentOrNull() && g_network.value() != nullptr;
}

// The old network is marked retired before the slot lets go of it, because a tick of its own may
// still be on the stack and must stop delivering. Plain new is used since make_shared cannot reach
// the private constructor.
void AdNetwork::Reset() {
  auto& slot = g_network.value();
  if (slot) slot->retired_ = true;
  slot.reset(new AdNetwork);
  MobileAdsEventExecutor::Clear();
}

AdNetwork::~AdNetwork() = default;

void AdNetwork::Tick(double realDeltaSeconds) {
  // A nested tick would advance the clock twice in a frame and deliver events asked for by the
  // callback still running.
  if (ticking_) {
    Log::Warning("Ad network: Tick called from inside an advert callback; ignored.");
    return;
  }
  // A NaN added to the clock would stick, and every later due-time comparison would be false. The
  // tick goes on with 0, so answers without latency still arrive, and the warning is given once
  // per network.
  if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0) {
    if (!warnedBadDelta_) Log::Warningf("Ad network: frame duration {} is not usable; counted as 0.", realDeltaSeconds);
    warnedBadDelta_ = true;
    realDeltaSeconds = 0;
  }
  // A callback may reset the network; this one must outlive its own tick.
  const auto keep = shared_from_this();
  // Lowers the flag on every way out, including an exception from a callback; otherwise all later
  // ticks would be ignored.
  struct TickingScope {
    bool& flag;
    ~TickingScope() { flag = false; }
  };
  ticking_ = true;
  TickingScope scope{ticking_};

  clock_ += realDeltaSeconds;
  // Taken before the queued actions run, so whatever they ask for gets a number at or above the
  // limit and waits for a later tick, even with zero delay.
  const auto limit = nextSeq_;
  MobileAdsEventExecutor::RunPending();

  std::vector<Pending> due;
  std::vector<Pending> later;
  for (auto& pending : pending_) {
    // The slack matters for sums such as ten frames of 0.1 s, which add up to 0.9999999999999999:
    // a load due at 1.0 is still answered on the tenth frame.
    const bool isDue = pending.seq < limit && pending.dueAt <= clock_ + kClockSlack;
    (isDue ? due : later).push_back(std::move(pending));
  }
  // Put back before anything is delivered, so closures scheduled by callbacks join this list
  // without disturbing the loop over the due ones.
  pending_ = std::move(later);
  // Earlier due times go first, and the stable sort keeps request order for equal ones. If one
  // long frame reaches 0.6, an event due at 0.2 precedes a load due at 0.5 that was asked for
  // earlier.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.dueAt < b.dueAt; });
  for (auto& pending : due) {
    // Set when a queued action or an earlier callback has called Reset; the remaining answers are
    // dropped.
    if (retired_) break;
    Deliver(pending);
  }
}

// Loads already waiting keep their due time, since Schedule fixed it when they were asked for.
void AdNetwork::SetLoadLatency(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    Log::Warningf("Ad network: load latency {} refused; keeping {} s.", seconds, script_.loadLatency);
    return;
  }
  script_.loadLatency = seconds;
}

std::vector<AdNetwork::BannerOnScreen> AdNetwork::Banners() const {
  std::vector<BannerOnScreen> out;
  for (const auto& [id, view] : banners_) {
    if (view->destroyed_) continue;
    out.push_back({id, view->adUnitId_, view->size_, view->position_, view->customPosition_, view->x_, view->y_,
                   view->shown_, view->loaded_});
  }
  return out;
}

// Empty while the advert is still opening and from the moment a close is requested, although the
// slot stays taken in both stages.
std::optional<AdNetwork::FullScreenOnScreen> AdNetwork::OpenFullScreen() const {
  const FullScreenAd* ad = LiveFullScreen(fullScreenSlot_);
  if (!ad || ad->stage_ != FullScreenAd::Stage::Open) return std::nullopt;
  return FullScreenOnScreen{ad->id_, ad->format_, ad->adUnitId_, ad->rewardEarned_};
}

bool AdNetwork::CloseFullScreen() {
  FullScreenAd* ad = LiveFullScreen(fullScreenSlot_);
  if (!ad || ad->stage_ != FullScreenAd::Stage::Open) return false;
  // Leaving the Open stage at once makes a second close, a tap or a reward request in the same
  // frame return false. The slot is held until the close is delivered, so another show before then
  // is refused.
  ad->stage_ = FullScreenAd::Stage::Closing;
  const AdId id = ad->id_;
  Schedule(0, true, [this, id] { CloseFullScreenAd(id); });
  return true;
}

bool AdNetwork::EarnFullScreenReward() {
  FullScreenAd* ad = LiveFullScreen(fullScreenSlot_);
  if (!ad || ad->stage_ != FullScreenAd::Stage::Open || ad->format_ != AdFormat::Rewarded || ad->rewardEarned_ ||
      ad->earnPending_)
    return false;
  ad->earnPending_ = true;
  const AdId id = ad->id_;
  Schedule(0, true, [this, id] {
    FullScreenAd* a = LiveFullScreen(id);
    // The advert may have earned its reward while this was waiting, for example when an opened
    // listener asks for the reward and the network then grants it itself. The check keeps it to
    // one reward per advert.
    if (!a || a->rewardEarned_) return;
    a->rewardEarned_ = true;
    // Copied because the callback may destroy the advert and the stored function with it.
    const auto onRewardEarned = a->onRewardEarned_;
    if (onRewardEarned) {
      ++rewardCallbacks_;
      onRewardEarned(script_.reward);
    }
  });
  return true;
}

bool AdNetwork::ClickBanner(AdId id) {
  BannerView* view = LiveBanner(id);
  if (!view || !view->shown_ || !view->loaded_) return false;
  Schedule(0, true, [this, id] {
    if (BannerView* v = LiveBanner(id)) v->OnAdClicked.Raise();
    if (BannerView* v = LiveBanner(id)) v->OnAdFullScreenContentOpened.Raise();
    if (!LiveBanner(id)) return;
    // Scheduled from inside a tick, so the page closes one tick after it opened.
    Schedule(0, true, [this, id] {
      if (BannerView* v = LiveBanner(id)) v->OnAdFullScreenContentClosed.Raise();
    });
  });
  return true;
}

bool AdNetwork::ClickFullScreen() {
  if (!OpenFullScreen()) return false;
  const AdId id = fullScreenSlot_;
  Schedule(0, true, [this, id] {
    if (FullScreenAd* ad = LiveFullScreen(id)) ad->OnAdClicked.Raise();
  });
  return true;
}

// The size must match exactly; a view of any other size counts neither here nor in RectShown.
bool AdNetwork::BannerShown() const {
  return std::any_of(banners_.begin(), banners_.end(), [](const auto& entry) {
    const BannerView* v = entry.second;
    return !v->destroyed_ && v->shown_ && v->size_ == AdSize::Banner;
  });
}

bool AdNetwork::RectShown() const {
  return std::any_of(banners_.begin(), banners_.end(), [](const auto& entry) {
    const BannerView* v = entry.second;
    return !v->destroyed_ && v->shown_ && v->size_ == AdSize::MediumRectangle;
  });
}

bool AdNetwork::InterstitialOpen() const {
  const auto open = OpenFullScreen();
  return open && open->format == AdFormat::Interstitial;
}

bool AdNetwork::RewardedOpen() const {
  const auto open = OpenFullScreen();
  return open && open->format == AdFormat::Rewarded;
}

std::size_t AdNetwork::LoadCount(AdFormat format) const {
  return static_cast<std::size_t>(
      std::count_if(loads_.begin(), loads_.end(), [format](const LoadRecord& r) { return r.format == format; }));
}

// Refused shows are counted too, as every call leaves a record.
std::size_t AdNetwork::ShowCount(AdFormat format) const {
  return static_cast<std::size_t>(
      std::count_if(shows_.begin(), shows_.end(), [format](const ShowRecord& r) { return r.format == format; }));
}

void AdNetwork::Schedule(double delay, bool sdkEvent, std::function<void()> deliver) {
  pending_.push_back({nextSeq_++, clock_ + delay, sdkEvent, std::move(deliver)});
}

void AdNetwork::Deliver(Pending& pending) {
  if (pending.sdkEvent && !eventsOnMainThread_) {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: delivered inline, in the same order as the joined thread.
    pending.deliver();
#else
    // As on a device without the main-thread option: listeners run elsewhere. The
    // frame waits for them, so the order of events stays the same from run to run.
    std::thread sdkThread([&pending] { pending.deliver(); });
    // The closure is borrowed by reference, which holds because the join comes before the caller
    // moves on.
    sdkThread.join();
#endif
    return;
  }
  pending.deliver();
}

// An empty unit id outranks a scripted failure, so it gives kInvalidRequest whatever the script
// says. Failures use up a response number as successes do.
LoadAdError AdNetwork::LoadFailure(const std::string& adUnitId, double requestedAt) {
  auto response = NextResponse(adUnitId, requestedAt);
  if (adUnitId.empty()) return {AdError::kInvalidRequest, "Invalid request: the advert unit id is empty.", response};
  return {AdError::kNoFill, "No fill", response};
}

ResponseInfo AdNetwork::NextResponse(const std::string& adUnitId, double requestedAt) {
  return {fmt::format("test-response-{}", nextResponse_++), adUnitId, clock_ - requestedAt};
}

void AdNetwork::RequestInitialize(std::function<void(InitializationStatus)> onComplete) {
  ++initializeRequests_;
  Schedule(0, false, [this, onComplete = std::move(onComplete)] {
    initialized_ = true;
    if (onComplete) onComplete({true, "Local test ad network ready."});
  });
}

AdNetwork::AdId AdNetwork::RegisterBanner(BannerView* view) {
  const AdId id = g_nextAdId++;
  banners_[id] = view;
  return id;
}

void AdNetwork::UnregisterBanner(AdId id) { banners_.erase(id); }

BannerView* AdNetwork::LiveBanner(AdId id) const {
  const auto it = banners_.find(id);
  if (it == banners_.end() || it->second->destroyed_) return nullptr;
  return it->second;
}

void AdNetwork::LoadBanner(BannerView& view, const AdRequest& request) {
  if (view.adUnitId_.empty()) Log::Warning("Ad network: banner load with an empty advert unit id.");
  const bool fills = script_.loadSucceeds && !view.adUnitId_.empty();
  loads_.push_back({AdFormat::Banner, view.adUnitId_, view.size_, request, clock_, fills});
  const AdId id = view.id_;
  const std::uint64_t serial = ++view.loadSerial_;
  const double requestedAt = clock_;
  Schedule(script_.loadLatency, true, [this, id, serial, fills, requestedAt] {
    BannerView* v = LiveBanner(id);
    // A newer load has raised the serial: after two calls the first answer carries 1, finds 2 and
    // is dropped.
    if (!v || v->loadSerial_ != serial) return;
    if (!fills) {
      const LoadAdError error = LoadFailure(v->adUnitId_, requestedAt);
      v->OnBannerAdLoadFailed.Raise(error);
      return;
    }
    v->loaded_ = true;
    // Each successful load may record one impression of its own.
    v->impressionRecorded_ = false;
    v->response_ = NextResponse(v->adUnitId_, requestedAt);
    v->OnBannerAdLoaded.Raise();
    RecordBannerImpression(id);
  });
}

void AdNetwork::BannerShowCalled(BannerView& view) {
  shows_.push_back({AdFormat::Banner, view.adUnitId_, true});
  // Without an advert there is nothing to count yet; the load's own answer records the impression
  // if the view is shown by then.
  if (!view.loaded_ || view.impressionRecorded_) return;
  const AdId id = view.id_;
  Schedule(0, true, [this, id] { RecordBannerImpression(id); });
}

void AdNetwork::RecordBannerImpression(AdId id) {
  BannerView* v = LiveBanner(id);
  if (!v || !v->loaded_ || !v->shown_ || v->impressionRecorded_) return;
  v->impressionRecorded_ = true;
  v->OnAdImpressionRecorded.Raise();
  if (BannerView* again = LiveBanner(id)) again->OnAdPaid.Raise(script_.paid);
}

void AdNetwork::LoadFullScreen(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                               FullScreenLoaded onLoaded) {
  if (adUnitId.empty()) Log::Warning("Ad network: full-screen advert load with an empty advert unit id.");
  const bool fills = script_.loadSucceeds && !adUnitId.empty();
  loads_.push_back({format, adUnitId, AdSize{}, request, clock_, fills});
  const double requestedAt = clock_;
  Schedule(script_.loadLatency, true, [this, format, adUnitId, fills, requestedAt, onLoaded = std::move(onLoaded)] {
    if (!fills) {
      const LoadAdError error = LoadFailure(adUnitId, requestedAt);
      if (onLoaded) onLoaded(nullptr, &error);
      return;
    }
    auto response = NextResponse(adUnitId, requestedAt);
    std::shared_ptr<FullScreenAd> ad;
    if (format == AdFormat::Rewarded)
      ad.reset(new RewardedAd(adUnitId, std::move(response)));
    else
      ad.reset(new InterstitialAd(adUnitId, std::move(response)));
    // The id and map entry must be in place before the callback, which may show the advert
    // straight away.
    ad->network_ = weak_from_this();
    ad->id_ = g_nextAdId++;
    fullScreenAds_[ad->id_] = ad.get();
    // Nobody to hand it to: the advert is dropped with the shared pointer.
    if (onLoaded) onLoaded(std::move(ad), nullptr);
  });
}

void AdNetwork::UnregisterFullScreen(AdId id) {
  fullScreenAds_.erase(id);
  ReleaseFullScreen(id);
}

FullScreenAd* AdNetwork::LiveFullScreen(AdId id) const {
  const auto it = fullScreenAds_.find(id);
  if (it == fullScreenAds_.end() || it->second->destroyed_) return nullptr;
  return it->second;
}

// Does not look at the slot, so this can be true while another advert is up; a show would then
// fail with kAnotherAdOpen.
bool AdNetwork::CanShow(const FullScreenAd& ad) const {
  return !ad.destroyed_ && ad.stage_ == FullScreenAd::Stage::Ready && script_.showSucceeds;
}

void AdNetwork::ShowFullScreen(FullScreenAd& ad, std::function<void(Reward)> onRewardEarned) {
  std::optional<AdError> refusal;
  if (ad.stage_ != FullScreenAd::Stage::Ready)
    refusal.emplace(AdError::kAlreadyShown, "The advert has already been shown.");
  else if (!script_.showSucceeds)
    refusal.emplace(AdError::kNotReady, "The advert could not be shown.");
  else if (fullScreenSlot_ != 0)
    refusal.emplace(AdError::kAnotherAdOpen, "Another full-screen advert is already showing.");
  shows_.push_back({ad.format_, ad.adUnitId_, !refusal});

  const AdId id = ad.id_;
  // A refused advert keeps its stage, so one turned down while Ready can be shown again later.
  if (refusal) {
    Schedule(0, true, [this, id, error = *refusal] {
      if (FullScreenAd* a = LiveFullScreen(id)) a->OnAdFullScreenContentFailed.Raise(error);
    });
    return;
  }
  ad.stage_ = FullScreenAd::Stage::Opening;
  // Settled at the show; changing the script afterwards does not alter whether this advert earns
  // by itself.
  ad.earnsReward_ = ad.format_ == AdFormat::Rewarded && script_.rewardEarned;
  ad.onRewardEarned_ = std::move(onRewardEarned);
  fullScreenSlot_ = id;
  Schedule(0, true, [this, id] { OpenFullScreenAd(id); });
}

void AdNetwork::ReleaseFullScreen(AdId id) {
  // Only the holder frees the slot, so a late call for an old advert cannot release a newer one.
  if (fullScreenSlot_ == id) fullScreenSlot_ = 0;
}

void AdNetwork::OpenFullScreenAd(AdId id) {
  FullScreenAd* ad = LiveFullScreen(id);
  if (!ad) {
    ReleaseFullScreen(id);
    return;
  }
  ad->stage_ = FullScreenAd::Stage::Open;
  // Every listener may destroy the advert, so it is looked up again after each one.
  ad->OnAdFullScreenContentOpened.Raise();
  if ((ad = LiveFullScreen(id))) ad->OnAdImpressionRecorded.Raise();
  if ((ad = LiveFullScreen(id))) ad->OnAdPaid.Raise(script_.paid);
  if ((ad = LiveFullScreen(id)) && ad->earnsReward_) {
    ad->rewardEarned_ = true;
    const auto onRewardEarned = ad->onRewardEarned_;
    if (onRewardEarned) {
      ++rewardCallbacks_;
      onRewardEarned(script_.reward);
    }
  }
  if (!LiveFullScreen(id) || script_.holdFullScreen) return;
  // An opened listener may already have requested a close, which leaves two queued; the second
  // finds the stage Closed and does nothing.
  Schedule(0, true, [this, id] { CloseFullScreenAd(id); });
}

void AdNetwork::CloseFullScreenAd(AdId id) {
  FullScreenAd* ad = LiveFullScreen(id);
  if (!ad) {
    ReleaseFullScreen(id);
    return;
  }
  if (ad->stage_ != FullScreenAd::Stage::Open && ad->stage_ != FullScreenAd::Stage::Closing) return;
  ad->stage_ = FullScreenAd::Stage::Closed;
  // Freed before the event, so a closed listener can show the next advert at once.
  ReleaseFullScreen(id);
  ad->OnAdFullScreenContentClosed.Raise();
}

}  // namespace torvane::platform::ads
