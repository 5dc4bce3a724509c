/*
 * Runs the AdMob side of advertising across three price tiers, best first. Initialize stores the
 * settings and starts the SDK; its completion sets up the components and makes the first requests.
 * A load begins at tier 0 and a failure moves it one tier down, while showing picks the best tier
 * that is ready. Closing a full-screen ad or failing to show it triggers a reload. SDK callbacks
 * are queued to the frame loop with ads::ExecuteInUpdate, so the handler's state changes there,
 * and rewards and the UNITY fallback go through AdManager.
 */
#include "ads/ad_manager.h"
#include "ads/network_handlers.h"
#include "platform/app.h"
#include "platform/time.h"

using namespace ph;
namespace admob = ph::ads::admob;

namespace Corvane {

namespace {
const char* const kTierNames[AdmobHandler::kTiers] = {"HighECPM", "MedECPM", "AllECPM"};

// Builds the names used in the log: prefix "Banner", tier 0 and suffix "02" give
// "Banner_HighECPM02".
std::string slot_name(const char* prefix, int tier, const char* suffix = "") {
  return std::string(prefix) + "_" + kTierNames[tier] + suffix;
}

const char* format_name(admob::Format f) {
  switch (f) {
    case admob::Format::Interstitial: return "Interstitial";
    case admob::Format::Rewarded: return "Rewarded";
    case admob::Format::RewardedInterstitial: return "RewardedInterstitial";
    case admob::Format::AppOpen: return "AppOpen";
  }
  return "?";
}

void tier_count_check(const std::vector<Ref<AdmobBanner>>& v, const char* field, std::vector<std::string>& out) {
  if (v.size() != AdmobHandler::kTiers) out.push_back(std::string(field) + " needs 3 entries: the high, medium and all tiers");
}
}  // namespace

void AdmobHandler::describe(ClassBuilder<AdmobHandler>& c) {
  c.field("banners", &AdmobHandler::banners)
      .field("bannerRects", &AdmobHandler::bannerRects)
      .field("appOpenAds", &AdmobHandler::appOpenAds)
      .field("bannerRequestInterval", &AdmobHandler::bannerRequestInterval);
  // Wrong list lengths are only reported here. At run time tier_component returns null for a
  // missing entry, and the code that uses it skips that tier.
  c.check([](const AdmobHandler& h, std::vector<std::string>& out) {
    tier_count_check(h.banners, "banners", out);
    tier_count_check(h.bannerRects, "bannerRects", out);
    if (h.appOpenAds.size() != kTiers) out.push_back("appOpenAds needs 3 entries: the high, medium and all tiers");
    if (h.bannerRequestInterval < 0) out.push_back("bannerRequestInterval must be >= 0 seconds");
  });
}

// ---------------------------------------------------------------------------------------------
// Start-up

void AdmobHandler::Initialize(const AdSettings& settings, int simplePosition, int simplePosition02, int rectPosition) {
  // A repeated call still replaces the settings, which later full-screen loads read, but starts
  // the SDK and subscribes only once. Banner and app-open ids are handed out in init_complete, so
  // a call after that doesn't reach them.
  settings_ = settings;
  positions_ = {simplePosition, simplePosition02, rectPosition};
  if (init_requested_) return;
  init_requested_ = true;
  Ref<AdmobHandler> self(this);
  app_state_subscription_ = admob::subscribe_app_state([self](admob::AppState state) {
    ads::ExecuteInUpdate([self, state] {
      if (self) self->app_state_changed(state);
    });
  });
  admob::Initialize([self] {
    ads::ExecuteInUpdate([self] {
      if (self) self->init_complete();
    });
  });
}

void AdmobHandler::init_complete() {
  // Set first, because request_banner, RequestNewAppOpenAd and the Load methods start nothing
  // without it.
  initialized_ = true;
  for (int t = 0; t < kTiers; ++t) {
    if (AdmobBanner* b = tier_component(kSimple, t)) {
      // One component in `banners` carries both simple banners, with separate ids, names and
      // positions for its two slots. Rectangle banners use slot 1 of the components in
      // `bannerRects`.
      b->SetupBanner(settings_.bannerSimple().tier(t), slot_name("Banner", t), positions_[kSimple], BannerType::SimpleBanner);
      b->SetupBanner02(settings_.bannerSimple02().tier(t), slot_name("Banner", t, "02"), positions_[kSimple02],
                       BannerType::SimpleBanner);
    }
    if (AdmobBanner* b = tier_component(kRect, t))
      b->SetupBanner(settings_.bannerRect().tier(t), slot_name("BannerRect", t), positions_[kRect], BannerType::BannerRect);
    if (t < static_cast<int>(appOpenAds.size()) && appOpenAds[static_cast<size_t>(t)])
      appOpenAds[static_cast<size_t>(t)]->SetupAppOpenAd(settings_.appOpen().tier(t), slot_name("AppOpen", t));
  }
  double now = Time::realtimeSinceStartup();
  for (Kind k : {kSimple, kSimple02, kRect}) {
    // Recorded so that a ShowBanner call soon after start-up doesn't begin a second request within
    // the interval.
    requested_once_[k] = true;
    last_request_[k] = now;
    request_banner(k, 0);
  }
  RequestNewAppOpenAd();
  if (!appOpenAds.empty() && appOpenAds[0]) appOpenAds[0]->ShowAdIfAvailable();
  LoadInterstitial();
  LoadRewarded();
}

void AdmobHandler::OnDestroy() {
  if (app_state_subscription_ >= 0) admob::unsubscribe_app_state(app_state_subscription_);
  app_state_subscription_ = -1;
}

// ---------------------------------------------------------------------------------------------
// Banners

AdmobBanner* AdmobHandler::tier_component(Kind kind, int tier) const {
  // kSimple and kSimple02 share a list; which slot is meant is settled later by the kind.
  const auto& list = kind == kRect ? bannerRects : banners;
  if (tier < 0 || tier >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(tier)].get();
}

// Finds the tier by comparing addresses. A component that isn't among the first three entries of
// the kind's list gives -1, and its load results are ignored.
int AdmobHandler::tier_of(const AdmobBanner& b, Kind kind) const {
  for (int t = 0; t < kTiers; ++t)
    if (tier_component(kind, t) == &b) return t;
  return -1;
}

bool AdmobHandler::tier_loaded(Kind kind, int tier) const {
  AdmobBanner* b = tier_component(kind, tier);
  return b && (kind == kSimple02 ? b->isBannerLoaded02 : b->isBannerLoaded);
}

bool AdmobHandler::IsBannerLoaded() const {
  for (int t = 0; t < kTiers; ++t)
    if (tier_loaded(kSimple, t)) return true;
  return false;
}

bool AdmobHandler::IsBannerRectLoaded() const {
  for (int t = 0; t < kTiers; ++t)
    if (tier_loaded(kRect, t)) return true;
  return false;
}

// Does nothing before the SDK has started or when the tier has no component. A missing tier
// therefore ends the fall to lower tiers, as no result comes back to continue it.
void AdmobHandler::request_banner(Kind kind, int tier) {
  AdmobBanner* b = tier_component(kind, tier);
  if (!b || !initialized_) return;
  if (kind == kSimple02) b->RequestNewBanner02();
  else b->RequestNewBanner();
}

// Shows the best loaded tier of a kind and hides the others; with none loaded, the UNITY banner
// stands in for the simple banner, and a fresh request starts at most once per interval.
void AdmobHandler::show_kind(Kind kind) {
  // With tiers loaded as no, yes, yes, best becomes 1: tier 2 is hidden if it is showing and tier
  // 1 is shown. With none loaded best stays -1, so whatever is still marked as showing gets
  // hidden.
  int best = -1;
  for (int t = 0; t < kTiers && best < 0; ++t)
    if (tier_loaded(kind, t)) best = t;
  for (int t = 0; t < kTiers; ++t) {
    AdmobBanner* b = tier_component(kind, t);
    if (!b || t == best) continue;
    if (kind == kSimple02 ? b->isBannerShowing02 : b->isBannerShowing) kind == kSimple02 ? b->HideBanner02() : b->HideBanner();
  }
  if (best >= 0) {
    AdmobBanner* b = tier_component(kind, best);
    if (kind == kSimple02) b->ShowBanner02();
    else b->ShowBanner();
    return;
  }
  AdManager* manager = AdManager::Instance();
  if (kind == kSimple && manager && manager->unityAdsHandler && manager->unityAdsHandler->IsBannerLoaded()) {
    manager->ShowBannerUnity(true);
    return;
  }
  double now = Time::realtimeSinceStartup();
  // With an interval of 30 and the last request at second 100, a call at 120 is held back and one
  // at 130 goes through. A call held back isn't queued, but the wanted_ flag its caller set makes
  // the banner appear once a load succeeds.
  if (!initialized_ || (requested_once_[kind] && now - last_request_[kind] < bannerRequestInterval)) return;
  requested_once_[kind] = true;
  last_request_[kind] = now;
  request_banner(kind, 0);
}

void AdmobHandler::ShowBanner() {
  wanted_[kSimple] = true;
  show_kind(kSimple);
}

void AdmobHandler::HideBanner() {
  // Cleared first so that a load finishing later doesn't make the handler show the banner again.
  wanted_[kSimple] = false;
  for (int t = 0; t < kTiers; ++t)
    if (AdmobBanner* b = tier_component(kSimple, t)) b->HideBanner();
  if (AdManager* m = AdManager::Instance()) m->ShowBannerUnity(false);
}

void AdmobHandler::ShowBanner02() {
  wanted_[kSimple02] = true;
  show_kind(kSimple02);
}

void AdmobHandler::HideBanner02() {
  wanted_[kSimple02] = false;
  for (int t = 0; t < kTiers; ++t)
    if (AdmobBanner* b = tier_component(kSimple02, t)) b->HideBanner02();
}

void AdmobHandler::HideAllSimpleBanners() {
  HideBanner02();
  HideBanner();
}

void AdmobHandler::ShowBannerRect() {
  wanted_[kRect] = true;
  show_kind(kRect);
}

void AdmobHandler::HideAllBannerRects() {
  wanted_[kRect] = false;
  for (int t = 0; t < kTiers; ++t)
    if (AdmobBanner* b = tier_component(kRect, t)) b->HideBanner();
}

// Carries on the tier chain: tier 0 failing requests tier 1, tier 1 failing requests tier 2, and
// after tier 2 only the simple banner has a fallback, the UNITY banner.
void AdmobHandler::OnBannerLoaded(AdmobBanner& banner, bool loaded, BannerType type) {
  Kind kind = type == BannerType::BannerRect ? kRect : kSimple;
  int tier = tier_of(banner, kind);
  if (tier < 0) return;
  AdManager* manager = AdManager::Instance();
  if (loaded) {
    if (kind == kSimple && manager) manager->ShowBannerUnity(false);  // AdMob takes over from UNITY
    if (wanted_[kind]) show_kind(kind);
    return;
  }
  if (tier + 1 < kTiers) request_banner(kind, tier + 1);
  else if (kind == kSimple && manager && manager->unityAdsHandler) manager->unityAdsHandler->LoadBanner();
}

// The flag on the component tells success from failure. When tier 2 fails the chain stops, because
// this banner has no UNITY fallback.
void AdmobHandler::OnBanner02Loaded(AdmobBanner& banner) {
  int tier = tier_of(banner, kSimple02);
  if (tier < 0) return;
  if (banner.isBannerLoaded02) {
    if (wanted_[kSimple02]) show_kind(kSimple02);
  } else if (tier + 1 < kTiers) {
    request_banner(kSimple02, tier + 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Interstitials and rewarded videos

std::array<AdmobHandler::FullScreenTier, AdmobHandler::kTiers>& AdmobHandler::tiers_of(admob::Format f) {
  // A format that is neither of the two named here ends up in rewardeds_, so AppOpen mustn't be
  // passed.
  return f == admob::Format::Interstitial ? interstitials_
         : f == admob::Format::RewardedInterstitial ? rewardedInterstitials_
                                                    : rewardeds_;
}

void AdmobHandler::load_full_screen(admob::Format format, int tier) {
  FullScreenTier& slot = tiers_of(format)[static_cast<size_t>(tier)];
  // One load at a time per format and tier; a repeated request leaves the running one to finish.
  if (slot.loading) return;
  const AdSettings::AdmobAd& units = format == admob::Format::Interstitial ? settings_.interstitial()
                                     : format == admob::Format::RewardedInterstitial ? settings_.rewardedInterstitial()
                                                                                     : settings_.rewarded();
  slot.loading = true;
  Ref<AdmobHandler> self(this);
  admob::FullScreenAd::Load(format, units.tier(tier), admob::AdRequest{},
                            [self, format, tier](std::shared_ptr<admob::FullScreenAd> ad, const ads::AdError* error) {
                              bool has_error = error != nullptr;
                              std::string message = error ? error->message : std::string();
                              ads::ExecuteInUpdate([self, format, tier, ad, has_error, message] {
                                if (self) self->full_screen_loaded(format, tier, ad, has_error, message);
                              });
                            });
}

void AdmobHandler::full_screen_loaded(admob::Format format, int tier, std::shared_ptr<admob::FullScreenAd> ad,
                                      bool has_error, const std::string& message) {
  FullScreenTier& slot = tiers_of(format)[static_cast<size_t>(tier)];
  // Cleared whatever the outcome, or load_full_screen would refuse this tier from then on.
  slot.loading = false;
  bool rewarded = format != admob::Format::Interstitial;
  std::string name = slot_name(format_name(format), tier);
  if (ad && !has_error) {
    slot.ad = std::move(ad);
    Debug::Log("ADMOB " + name + " Loaded");
    if (rewarded) rewardedReady_ = true;
    return;
  }
  Debug::Log("ADMOB " + name + " failed to load: " + (has_error ? message : std::string("no ad")));
  if (rewarded) rewardedReady_ = false;
  if (tier + 1 < kTiers) load_full_screen(format, tier + 1);
}

void AdmobHandler::LoadInterstitial() {
  if (!initialized_) return;  // the first load follows the SDK's start
  // A tier that can still be shown makes a new load unnecessary; otherwise the chain starts again
  // at tier 0.
  for (auto& t : interstitials_)
    if (t.ad && t.ad->CanShowAd()) return;
  load_full_screen(admob::Format::Interstitial, 0);
}

void AdmobHandler::LoadRewarded() {
  if (!initialized_) return;
  for (admob::Format f : {admob::Format::RewardedInterstitial, admob::Format::Rewarded}) {
    bool loaded = false;
    // The two rewarded formats are judged apart: a showable rewarded interstitial doesn't keep the
    // rewarded video from loading.
    for (auto& t : tiers_of(f)) loaded = loaded || (t.ad && t.ad->CanShowAd());
    if (!loaded) load_full_screen(f, 0);
  }
}

bool AdmobHandler::IsRewardedReady() const { return rewardedReady_; }

bool AdmobHandler::show_full_screen(admob::Format format, int tier) {
  FullScreenTier& slot = tiers_of(format)[static_cast<size_t>(tier)];
  if (!slot.ad || !slot.ad->CanShowAd()) return false;
  Ref<AdmobHandler> self(this);
  bool rewarded = format != admob::Format::Interstitial;
  std::string name = slot_name(format_name(format), tier);
  // Used only to find this ad again in onScreen_, never dereferenced. While the entry is listed it
  // keeps the object alive, so no other ad can have the same address.
  admob::FullScreenAd* shown = slot.ad.get();
  onScreen_.push_back(slot.ad);  // a newer load may replace the slot while this one is up
  auto reload = [self, rewarded, name, shown](const char* what) {
    return [self, rewarded, name, shown, what] {
      ads::ExecuteInUpdate([self, rewarded, name, shown, what] {
        if (!self) return;
        Debug::Log("ADMOB " + name + " " + what);
        std::erase_if(self->onScreen_, [&](auto& a) { return a.get() == shown; });
        if (rewarded) self->LoadRewarded();
        else self->LoadInterstitial();
      });
    };
  };
  admob::FullScreenAd::Events ev;
  ev.dismissed = reload("Closed");
  auto failed = reload("failed to show");
  ev.failed_to_present = [failed](const ads::AdError&) { failed(); };
  slot.ad->subscribe(std::move(ev));
  if (rewarded) {
    rewardedReady_ = false;  // this one is used up
    // The reward is posted without `self`: it needs only the AdManager, so it doesn't depend on
    // this handler still existing.
    slot.ad->Show([](const admob::Reward&) {
      ads::ExecuteInUpdate([] {
        if (AdManager* m = AdManager::Instance()) m->RewardUser();
      });
    });
  } else {
    slot.ad->Show();
  }
  Debug::Log("ADMOB " + name + " shown");
  return true;
}

bool AdmobHandler::ShowInterstitial() {
  for (int t = 0; t < kTiers; ++t)
    if (show_full_screen(admob::Format::Interstitial, t)) return true;
  return false;
}

bool AdmobHandler::ShowRewarded() {
  // Rewarded interstitials are tried in all three tiers first, so even their lowest tier is
  // preferred to the best rewarded video.
  for (admob::Format f : {admob::Format::RewardedInterstitial, admob::Format::Rewarded})
    for (int t = 0; t < kTiers; ++t)
      if (show_full_screen(f, t)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// App-open ad

void AdmobHandler::ShowAppOpenAd() {
  for (auto& a : appOpenAds)
    if (a && a->IsLoaded()) {
      a->ShowAdIfAvailable();
      return;
    }
}

void AdmobHandler::RequestNewAppOpenAd() {
  if (!appOpenAds.empty() && appOpenAds[0] && initialized_) appOpenAds[0]->RequestNewAd();
}

void AdmobHandler::OnAppOpenAdLoaded(AdmobAppOpenAd& ad, bool loaded) {
  if (loaded) return;
  // Writing t + 1 < size() avoids the wrap-around that size() - 1 would give on an empty list, and
  // leaves the last tier without a successor.
  for (size_t t = 0; t + 1 < appOpenAds.size(); ++t)
    if (appOpenAds[t].get() == &ad) {
      if (appOpenAds[t + 1]) appOpenAds[t + 1]->RequestNewAd();
      return;
    }
}

void AdmobHandler::app_state_changed(admob::AppState state) {
  Debug::Log(std::string("ADMOB App state is: ") + admob::to_string(state));
  if (state != admob::AppState::Foreground) return;
  // Shown before the new request, so the ad already held is used; its component keeps it alive
  // while the newer one loads.
  ShowAppOpenAd();
  RequestNewAppOpenAd();
}

void AdmobHandler::DestroyAllAdObjects() {
  for (auto* list : {&banners, &bannerRects})
    for (auto& b : *list)
      if (b) b->DestroyBannerAdObject();
  for (auto& a : appOpenAds)
    if (a) a->DestroyAppOpenAdObject();
  for (auto* tiers : {&interstitials_, &rewardedInterstitials_, &rewardeds_})
    for (auto& t : *tiers) {
      if (t.ad) t.ad->Destroy();
      t.ad.reset();
    }
  // Ads still on screen lose the handler's reference here. When one closes later, the erase in its
  // callback finds nothing and only the reload remains.
  onScreen_.clear();
  rewardedReady_ = false;
}

}  // namespace Corvane

PH_REGISTER_NS(Corvane, AdmobHandler)
