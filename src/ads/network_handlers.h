// The three network handlers of the ad-mediation layer, one component per network, below the ad
// manager's object: the AdMob handler (price-floor tiers, banners, app-open ad), the UNITY handler
// and the Chartboost manager. They talk to the SDKs of platform/ads.h; every SDK callback is
// posted to the frame loop before it touches a field. The ad manager initialises and drives them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_settings.h"
#include "ads/admob_app_open_ad.h"
#include "ads/admob_banner.h"
#include "platform/ads.h"
#include "platform/reflect.h"

namespace Corvane {

// AdMob. Each ad kind loads over the three tiers best first: a failed tier asks the next one at
// once; the last simple-banner tier failing asks the UNITY handler for its banner.
class AdmobHandler : public ph::Behaviour<AdmobHandler> {
 public:
  static constexpr const char* kTypeName = "AdmobHandler";
  static constexpr int kTiers = 3;  // high, medium, all

  // Scene fields: the tier components, best first.
  std::vector<ph::Ref<AdmobBanner>> banners;       // slot 1 simple banner, slot 2 second simple banner
  std::vector<ph::Ref<AdmobBanner>> bannerRects;   // slot 1 rectangle banner
  std::vector<ph::Ref<AdmobAppOpenAd>> appOpenAds;
  float bannerRequestInterval = 150;  // s of real time: a show starts at most one fresh request per interval

  // Start-up: the SDK, then the first loads of every kind (banners, app-open, interstitial, rewarded).
  void Initialize(const AdSettings& settings, int simplePosition, int simplePosition02, int rectPosition);
  bool IsInitialized() const { return initialized_; }

  void LoadInterstitial();             // from the high tier
  bool ShowInterstitial();             // true when a loaded interstitial began to show
  void LoadRewarded();                 // rewarded interstitial and rewarded video, from the high tier
  bool IsRewardedReady() const;        // the last rewarded load succeeded and no video was shown since
  bool ShowRewarded();                 // rewarded-interstitial tiers, then rewarded tiers

  void ShowBanner();                   // simple banner (UNITY banner or a fresh request when none loaded)
  void HideBanner();                   // simple banner
  void ShowBanner02();                 // second simple banner
  void HideBanner02();
  void HideAllSimpleBanners();         // both simple banners and the UNITY banner
  void ShowBannerRect();
  void HideAllBannerRects();
  bool IsBannerLoaded() const;         // some simple-banner tier is loaded
  bool IsBannerRectLoaded() const;

  void ShowAppOpenAd();                // the first tier whose ad is loaded, if still available
  void RequestNewAppOpenAd();          // starts again at the high tier
  void DestroyAllAdObjects();

  // Reports of the banner and app-open components.
  void OnBannerLoaded(AdmobBanner& banner, bool loaded, BannerType type);
  void OnBanner02Loaded(AdmobBanner& banner);
  void OnAppOpenAdLoaded(AdmobAppOpenAd& ad, bool loaded);

  void OnDestroy() override;
  static void describe(ph::ClassBuilder<AdmobHandler>& c);

 private:
  enum Kind { kSimple, kSimple02, kRect, kKinds };
  struct FullScreenTier {
    std::shared_ptr<ph::ads::admob::FullScreenAd> ad;
    bool loading = false;
  };
  void init_complete();
  void request_banner(Kind kind, int tier);
  void show_kind(Kind kind);
  int tier_of(const AdmobBanner& b, Kind kind) const;
  AdmobBanner* tier_component(Kind kind, int tier) const;
  bool tier_loaded(Kind kind, int tier) const;
  void load_full_screen(ph::ads::admob::Format format, int tier);
  void full_screen_loaded(ph::ads::admob::Format format, int tier, std::shared_ptr<ph::ads::admob::FullScreenAd> ad,
                          bool has_error, const std::string& message);
  bool show_full_screen(ph::ads::admob::Format format, int tier);
  std::array<FullScreenTier, kTiers>& tiers_of(ph::ads::admob::Format format);
  void app_state_changed(ph::ads::admob::AppState state);

  AdSettings settings_;
  bool initialized_ = false;
  bool init_requested_ = false;
  std::array<int, kKinds> positions_{};
  std::array<bool, kKinds> wanted_{};           // asked to show and not hidden since
  std::array<double, kKinds> last_request_{};   // real time of the last request started by a show
  std::array<bool, kKinds> requested_once_{};
  std::array<FullScreenTier, kTiers> interstitials_, rewardedInterstitials_, rewardeds_;
  bool rewardedReady_ = false;
  std::vector<std::shared_ptr<ph::ads::admob::FullScreenAd>> onScreen_;  // kept until dismissed
  int app_state_subscription_ = -1;
  PH_OPERATIONS(AdmobHandler, ShowBanner, HideBanner, ShowBanner02, HideBanner02, HideAllSimpleBanners, ShowBannerRect,
                HideAllBannerRects, ShowAppOpenAd, RequestNewAppOpenAd, LoadInterstitial, LoadRewarded,
                DestroyAllAdObjects)
};

// UNITY: initialised on demand; one interstitial placement, one rewarded placement, one banner.
class UnityAdsHandler : public ph::Behaviour<UnityAdsHandler> {
 public:
  static constexpr const char* kTypeName = "UnityAdsHandler";
  bool testMode = false;  // scene field

  void Initialize(const AdSettings& settings);
  bool IsInitialized() const;
  void LoadInterstitial();
  bool ShowInterstitial();   // initialised and loaded: shows, true; not initialised: starts initialising, false
  void LoadRewarded();
  bool ShowRewarded();
  void LoadBanner();
  void ShowBanner();
  void HideBanner();
  bool IsBannerLoaded() const { return bannerLoaded_; }

  static void describe(ph::ClassBuilder<UnityAdsHandler>& c);

 private:
  void start_initialization();
  void load(ph::ads::unity::PlacementKind kind);
  bool show(ph::ads::unity::PlacementKind kind);
  AdSettings settings_;
  bool configured_ = false;
  bool interstitialLoaded_ = false, rewardedLoaded_ = false, bannerLoaded_ = false;
  bool loadRewardedWhenReady_ = false, loadBannerWhenReady_ = false;  // asked before the SDK had started
  PH_OPERATIONS(UnityAdsHandler, LoadInterstitial, LoadRewarded, LoadBanner, ShowBanner, HideBanner)
};

// Chartboost: caches an interstitial and a rewarded video at start and after each one closes.
class ChartboostManager : public ph::Behaviour<ChartboostManager> {
 public:
  static constexpr const char* kTypeName = "ChartboostManager";
  static constexpr const char* kLocation = "Default";

  void Initialize(const AdSettings& settings);
  void CacheInterstitial();
  bool ShowInterstitial();   // true when an interstitial was cached and began to show
  void CacheRewarded();
  bool IsRewardedReady() const;
  bool ShowRewarded();

  static void describe(ph::ClassBuilder<ChartboostManager>& c);

 private:
  PH_OPERATIONS(ChartboostManager, CacheInterstitial, CacheRewarded)
};

}  // namespace Corvane
