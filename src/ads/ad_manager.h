// The ad manager: the one place through which the game shows advertising.
//
//   if (auto* ads = Corvane::AdManager::Instance()) {   // null when there is no ad manager
//     ads->ShowBannerRectAdmob(true);
//     ads->ExecuteSequence_Interstitial(0);
//   }
//   // a rewarded video: write the purpose first (see ads/reward_routing.h)
//   ph::PlayerPrefs::SetString("RewardType", "dubleCoins");
//   if (auto* ads = Corvane::AdManager::Instance()) ads->ExecuteSequence_Rewarded(0);
//   // the app-open ad, as the menu loading screen shows it
//   if (auto* ads = Corvane::AdManager::Instance(); ads && ads->admobHandler) ads->admobHandler->ShowAppOpenAd();
//
// It sits on the start scene's object "AdManager" (scenes/start/ads.json), which survives scene
// loads, with the three network handlers as children. Its settings and network sequences come
// from scenes/ads.json. Rewards reach the screens through ads/reward_routing.h.
// Every operation is safe to call in any state: a missing handler makes it do nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ads/ad_settings.h"
#include "ads/network_handlers.h"
#include "ads/reward_routing.h"
#include "ads/singleton.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace Corvane {

class AdManager : public Singleton<AdManager> {
 public:
  static constexpr const char* kTypeName = "AdManager";
  static constexpr float kRewardedWaitSeconds = 8.0f;      // real time the loading panel waits at most
  static constexpr float kCloseButtonAfterSeconds = 7.0f;  // the close button shows after this
  static constexpr float kRewardDelaySeconds = 0.1f;       // real time between reward report and grant

  // Fields, in order. `settings` names the asset file ("ads.json") or holds its "settings" object.
  AdSettings settings;
  ph::Ref<AdmobHandler> admobHandler;
  ph::Ref<UnityAdsHandler> unityAdsHandler;
  ph::Ref<ChartboostManager> chartboostManager;
  int caseSwitchInteger = 0;
  int caseSwitchInteger02 = 0;
  VideoRewardType videoRewardType = VideoRewardType::NONE;
  int freeOneTimeWeaponIndex = 0;
  std::vector<AdNetworkSequence> interstitialAdSequences;
  std::vector<AdNetworkSequence> rewardedAdSequences;
  ph::Ref<ph::GameObject> adLoadingCanvas;
  ph::Ref<ph::GameObject> closeButton;
  static inline std::function<void()> OnRewardedAdNotAvailable;  // a rewarded sequence showed nothing

  // Lifecycle: start-up when the object is created (replaces Singleton's creation step).
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Banners (all do nothing in an Amazon build)
  void ShowBannerSimpleAdmob(bool show);  // false hides all simple banners
  void ShowBannerUnity(bool show);
  void ShowBannerRectAdmob(bool show);    // false hides all rectangle banners
  void HideAllBanners();
  void HideAllBannerRects();
  void ShowBanner();
  void HideBanner();
  void ShowBanner02();
  void HideBanner02();
  void ShowAdmobBannerRectangle();
  void HideAdmobBannerRectangle();
  void RequestUnityBanner();

  // Interstitials
  void RequestInterstitial();
  void RequestInterstitialDelayed(float delayTime);  // delayed call of "RequestInterstitial"
  void ExecuteSequence_Interstitial(int sequenceNo);

  // Rewarded videos and rewards
  void ExecuteSequence_Rewarded(int sequenceNo);
  void ExecuteSequence_Rewarded(int sequenceNo, VideoRewardType rewardType, int oneTimeWeaponIndex);
  void RewardUser();  // the networks call it when the user earned a reward
  void UpdaterRewardType(VideoRewardType newType);
  void HideAdLoadingCanvas();  // for the loading panel's close button

  // Banner position numbers 1..6 for the three AdMob banner slots.
  int PositionBannerSimpleInteger();
  int PositionBannerSimpleInteger02();
  int PositionBannerRectInteger();

  bool amazon() const { return settings.amazon(); }
  static void describe(ph::ClassBuilder<AdManager>& c);

 private:
  ph::Routine ShowInterstitial_SeperateThread(int sequenceNo);
  ph::Routine ShowRewardedAd_SeperateThread(int sequenceNo);
  ph::Routine WaitAndRewardUser();
  bool show_interstitial(ADNetWork network);
  bool show_rewarded(ADNetWork network);
  bool interstitialsFromScene_ = false, rewardedFromScene_ = false;  // a list the scene gives wins over the asset's

 public:
  // The table of operations callable by name (the three-argument ExecuteSequence_Rewarded is not).
  static constexpr ::ph::Operation ph_operations[] = {
      PH_OP_ENTRY(AdManager, ShowBannerSimpleAdmob), PH_OP_ENTRY(AdManager, ShowBannerUnity),
      PH_OP_ENTRY(AdManager, ShowBannerRectAdmob), PH_OP_ENTRY(AdManager, HideAllBanners),
      PH_OP_ENTRY(AdManager, HideAllBannerRects), PH_OP_ENTRY(AdManager, ShowBanner),
      PH_OP_ENTRY(AdManager, HideBanner), PH_OP_ENTRY(AdManager, ShowBanner02),
      PH_OP_ENTRY(AdManager, HideBanner02), PH_OP_ENTRY(AdManager, ShowAdmobBannerRectangle),
      PH_OP_ENTRY(AdManager, HideAdmobBannerRectangle), PH_OP_ENTRY(AdManager, RequestUnityBanner),
      PH_OP_ENTRY(AdManager, RequestInterstitial), PH_OP_ENTRY(AdManager, RequestInterstitialDelayed),
      PH_OP_ENTRY(AdManager, ExecuteSequence_Interstitial),
      ::ph::operation<static_cast<void (AdManager::*)(int)>(&AdManager::ExecuteSequence_Rewarded)>(
          "ExecuteSequence_Rewarded"),
      PH_OP_ENTRY(AdManager, RewardUser), PH_OP_ENTRY(AdManager, HideAdLoadingCanvas),
  };
};

}  // namespace Corvane
