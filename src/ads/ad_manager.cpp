/*
 * Fills the ad settings and network sequences from scene JSON, then drives the three network
 * handlers found below its object. Awake must have found the handlers before banner and ad calls
 * have an effect; each call checks its own handler first. Interstitial and rewarded sequences run
 * as coroutines that try the listed networks in order and stop at the first one that shows
 * something. An Amazon build initialises and requests Chartboost alone. Rewards take a separate
 * path: RewardUser waits a moment and hands over to RewardRouting.
 */
#include "ads/ad_manager.h"

#include <nlohmann/json.hpp>

#include "platform/app.h"
#include "platform/time.h"

using namespace ph;

namespace Corvane {

// ---------------------------------------------------------------------------------------------
// Scene fields

namespace {
// "settings": the asset's file name in the scenes folder, or the asset itself inline.
void bind_settings(AdManager& m, bool interstitials_given, bool rewarded_given, const nlohmann::json& j, FieldContext& ctx) {
  // The two lists stay apart because only the second gets the file name put in front. A fault
  // inside "ads.json" comes out as "ads.json: settings: ...", while an inline asset has an empty
  // prefix.
  std::vector<std::string> problems;  // each already says where it is
  std::vector<std::string> content;   // places inside the asset
  nlohmann::json asset;
  std::string where;
  if (j.is_string()) {
    where = j.get<std::string>() + ": ";
    asset = ads::read_ads_asset(j.get<std::string>(), problems);
  } else if (j.is_object()) {
    asset = j;
  } else {
    ctx.error("expected the settings asset's file name (\"ads.json\") or the asset object");
    return;
  }
  // An asset that is not an object skips all content checks, so only what the file reader put into
  // problems is reported.
  if (asset.is_object()) {
    for (auto& [k, v] : asset.items())
      if (k != "settings" && k != "interstitialAdSequences" && k != "rewardedAdSequences" && k != "simulation" &&
          k != "comment")
        content.push_back("unknown key \"" + k + "\"");
    if (asset.contains("settings")) read_ad_settings(asset["settings"], m.settings, content);
    else content.push_back("the asset has no \"settings\" object");
    // The asset's list is read only if the scene has not given its own. A list the scene gave with
    // faults in it still counts as given.
    if (!interstitials_given && asset.contains("interstitialAdSequences"))
      read_sequences(asset["interstitialAdSequences"], "interstitialAdSequences", m.interstitialAdSequences, content);
    if (!rewarded_given && asset.contains("rewardedAdSequences"))
      read_sequences(asset["rewardedAdSequences"], "rewardedAdSequences", m.rewardedAdSequences, content);
  }
  for (auto& p : problems) ctx.error(p);
  for (auto& p : content) ctx.error(where + p);
}
}  // namespace

void AdManager::describe(ClassBuilder<AdManager>& c) {
  // The fields may come in either order. If "settings" is read first, the asset's lists go in and
  // the scene's own reader later replaces them, since read_sequences clears its output; if it is
  // read last, the two flags keep the asset's lists out.
  c.custom("settings", "the ad settings asset (file name or object)",
           [](AdManager& m, const nlohmann::json& j, FieldContext& ctx) {
             bind_settings(m, m.interstitialsFromScene_, m.rewardedFromScene_, j, ctx);
           });
  c.custom("interstitialAdSequences", "array of {adNetworks}", [](AdManager& m, const nlohmann::json& j, FieldContext& ctx) {
    std::vector<std::string> problems;
    read_sequences(j, "interstitialAdSequences", m.interstitialAdSequences, problems);
    m.interstitialsFromScene_ = true;
    for (auto& p : problems) ctx.error(p);
  });
  c.custom("rewardedAdSequences", "array of {adNetworks}", [](AdManager& m, const nlohmann::json& j, FieldContext& ctx) {
    std::vector<std::string> problems;
    read_sequences(j, "rewardedAdSequences", m.rewardedAdSequences, problems);
    m.rewardedFromScene_ = true;
    for (auto& p : problems) ctx.error(p);
  });
  c.field("adLoadingCanvas", &AdManager::adLoadingCanvas).field("closeButton", &AdManager::closeButton);
  c.shared_reset(&AdManager::OnRewardedAdNotAvailable);
  c.shared_reset(&AdManager::instance);
}

// ---------------------------------------------------------------------------------------------
// Start-up and end

void AdManager::Awake() {
  if (adLoadingCanvas) adLoadingCanvas->SetActive(false);
  if (closeButton) closeButton->SetActive(false);
  admobHandler = game_object().get_in_children<AdmobHandler>();
  unityAdsHandler = game_object().get_in_children<UnityAdsHandler>();
  chartboostManager = game_object().get_in_children<ChartboostManager>();
  // All three handlers are required for start-up. Those that were found stay assigned after this
  // return, but nothing here initialises them.
  if (!admobHandler || !unityAdsHandler || !chartboostManager) {
    Debug::Log("AdManager error: one of the three ad handlers (AdMob, UNITY, Chartboost) is missing below \"" +
               game_object().path() + "\"; no ad network is initialised");
    return;
  }
  // Chartboost comes before the Amazon check because both kinds of build use it; an Amazon build
  // stops right after it.
  chartboostManager->Initialize(settings);
  if (amazon()) return;
  // The results are copied into locals because the first and third calls store their number in the
  // same member, caseSwitchInteger.
  int simple = PositionBannerSimpleInteger();
  int simple02 = PositionBannerSimpleInteger02();
  int rect = PositionBannerRectInteger();
  admobHandler->Initialize(settings, simple, simple02, rect);
  unityAdsHandler->Initialize(settings);
  DontDestroyOnLoad(&game_object());
}

void AdManager::OnDisable() {
  if (amazon() || !admobHandler) return;
  try {
    admobHandler->HideAllSimpleBanners();
    admobHandler->HideAllBannerRects();
  } catch (...) {
    // Hiding is best effort while the object goes away.
  }
}

void AdManager::OnDestroy() {
  // Awake never initialises AdMob in an Amazon build, so there is nothing to destroy.
  if (amazon() || !admobHandler) return;
  admobHandler->DestroyAllAdObjects();
}

// ---------------------------------------------------------------------------------------------
// Banners

void AdManager::ShowBannerSimpleAdmob(bool show) {
  if (amazon() || !admobHandler) return;
  if (show) admobHandler->ShowBanner();
  else admobHandler->HideAllSimpleBanners();
}

void AdManager::ShowBannerUnity(bool show) {
  if (amazon() || !unityAdsHandler) return;
  if (show) unityAdsHandler->ShowBanner();
  else unityAdsHandler->HideBanner();
}

void AdManager::ShowBannerRectAdmob(bool show) {
  if (amazon() || !admobHandler) return;
  if (show) admobHandler->ShowBannerRect();
  else admobHandler->HideAllBannerRects();
}

// Covers the simple AdMob banners and the Unity banner. Rectangle banners stay up until
// HideAllBannerRects is called.
void AdManager::HideAllBanners() {
  if (amazon()) return;
  ShowBannerSimpleAdmob(false);
  ShowBannerUnity(false);
}

void AdManager::HideAllBannerRects() {
  if (amazon()) return;
  ShowBannerRectAdmob(false);
}

void AdManager::ShowBanner() {
  if (!amazon() && admobHandler) admobHandler->ShowBanner();
}
void AdManager::HideBanner() {
  if (!amazon() && admobHandler) admobHandler->HideBanner();
}
void AdManager::ShowBanner02() {
  if (!amazon() && admobHandler) admobHandler->ShowBanner02();
}
void AdManager::HideBanner02() {
  if (!amazon() && admobHandler) admobHandler->HideBanner02();
}
void AdManager::ShowAdmobBannerRectangle() {
  if (!amazon() && admobHandler) admobHandler->ShowBannerRect();
}
void AdManager::HideAdmobBannerRectangle() {
  if (!amazon() && admobHandler) admobHandler->HideAllBannerRects();
}
void AdManager::RequestUnityBanner() {
  if (unityAdsHandler) unityAdsHandler->LoadBanner();
}

// Position numbers: the enumeration value plus one; a value outside it keeps the last number.
namespace {
int position_number(BannersPosition p, int& stored) {
  int v = static_cast<int>(p);
  // The range test relies on Bottom being the lowest and TopRight the highest enumerator. The
  // stored numbers start at 0, so a value outside the range gives 0 until a valid one has been
  // seen.
  if (v >= static_cast<int>(BannersPosition::Bottom) && v <= static_cast<int>(BannersPosition::TopRight)) stored = v + 1;
  return stored;
}
}  // namespace

int AdManager::PositionBannerSimpleInteger() { return position_number(settings.bannerSimplePosition, caseSwitchInteger); }
int AdManager::PositionBannerSimpleInteger02() { return position_number(settings.bannerSimplePosition02, caseSwitchInteger02); }
int AdManager::PositionBannerRectInteger() { return position_number(settings.bannerRectPosition, caseSwitchInteger); }

// ---------------------------------------------------------------------------------------------
// Interstitials

void AdManager::RequestInterstitial() {
  if (chartboostManager) chartboostManager->CacheInterstitial();
  if (amazon()) return;
  if (admobHandler) admobHandler->LoadInterstitial();
  if (unityAdsHandler) unityAdsHandler->LoadInterstitial();
}

// The operation is named by a string, so renaming RequestInterstitial means changing this text and
// its entry in ph_operations too.
void AdManager::RequestInterstitialDelayed(float delayTime) { Invoke("RequestInterstitial", delayTime); }

// An Amazon build ignores the sequence number and asks Chartboost at once, without a coroutine.
void AdManager::ExecuteSequence_Interstitial(int sequenceNo) {
  if (amazon()) {
    if (chartboostManager) chartboostManager->ShowInterstitial();
    return;
  }
  StartCoroutine(ShowInterstitial_SeperateThread(sequenceNo));
}

// A missing handler counts as "not shown", so the sequence simply moves on to the next network.
bool AdManager::show_interstitial(ADNetWork network) {
  switch (network) {
    case ADNetWork::ADMOB: return admobHandler && admobHandler->ShowInterstitial();
    case ADNetWork::UNITY: return unityAdsHandler && unityAdsHandler->ShowInterstitial();
    case ADNetWork::CHARTBOOST: return chartboostManager && chartboostManager->ShowInterstitial();
  }
  return false;
}

Routine AdManager::ShowInterstitial_SeperateThread(int sequenceNo) {
  co_await WaitForEndOfFrame{};
  // An unknown sequence number ends the coroutine without a message. The test for negatives must
  // come before the cast to size_t, which would turn -1 into a huge index.
  if (sequenceNo < 0 || sequenceNo >= static_cast<int>(interstitialAdSequences.size())) co_return;
  // Works on a copy because the coroutine is suspended between attempts, and a change to the
  // sequences meanwhile would invalidate a reference into them.
  std::vector<ADNetWork> networks = interstitialAdSequences[static_cast<size_t>(sequenceNo)].adNetworks;
  bool shown = false;
  for (ADNetWork network : networks) {
    shown = show_interstitial(network);
    // A failed attempt costs two frame ends. With ADMOB then UNITY, and AdMob showing nothing,
    // Unity is tried two frame ends after AdMob; after a success the coroutine ends one frame end
    // later.
    co_await WaitForEndOfFrame{};
    if (shown) co_return;
    co_await WaitForEndOfFrame{};
  }
  co_await WaitForEndOfFrame{};
}

// ---------------------------------------------------------------------------------------------
// Rewarded videos

void AdManager::ExecuteSequence_Rewarded(int sequenceNo) { StartCoroutine(ShowRewardedAd_SeperateThread(sequenceNo)); }

void AdManager::ExecuteSequence_Rewarded(int sequenceNo, VideoRewardType rewardType, int oneTimeWeaponIndex) {
  // The type and index are stored before the coroutine starts. The overload with one argument
  // leaves both at their earlier values.
  videoRewardType = rewardType;
  freeOneTimeWeaponIndex = oneTimeWeaponIndex;
  StartCoroutine(ShowRewardedAd_SeperateThread(sequenceNo));
}

void AdManager::UpdaterRewardType(VideoRewardType newType) { videoRewardType = newType; }

// Hides the panel only. A rewarded coroutine that is still waiting keeps running and goes on to
// its sequence.
void AdManager::HideAdLoadingCanvas() {
  if (adLoadingCanvas) adLoadingCanvas->SetActive(false);
}

bool AdManager::show_rewarded(ADNetWork network) {
  switch (network) {
    case ADNetWork::ADMOB: return admobHandler && admobHandler->ShowRewarded();
    case ADNetWork::UNITY: return unityAdsHandler && unityAdsHandler->ShowRewarded();
    case ADNetWork::CHARTBOOST: return chartboostManager && chartboostManager->ShowRewarded();
  }
  return false;
}

Routine AdManager::ShowRewardedAd_SeperateThread(int sequenceNo) {
  // 1. ask for a video
  if (chartboostManager) chartboostManager->CacheRewarded();
  if (!amazon()) {
    if (admobHandler) admobHandler->LoadRewarded();
    if (unityAdsHandler) unityAdsHandler->LoadRewarded();
  }
  // 2. the loading panel
  float waiting = 0;
  if (adLoadingCanvas) adLoadingCanvas->SetActive(true);
  if (closeButton) closeButton->SetActive(false);
  // 3. wait for AdMob (Chartboost in an Amazon build), at most 8 s of real time
  for (;;) {
    // Only this one network can end the wait early. The others in the sequence are still tried
    // afterwards, and a missing handler is never ready, so the wait then runs its full length.
    bool ready = amazon() ? chartboostManager && chartboostManager->IsRewardedReady()
                          : admobHandler && admobHandler->IsRewardedReady();
    // Counts unscaled frame time, so a changed time scale does not stretch the wait. With frames
    // of 0.5 s the sum is 7.0 after 14 passes, which is not yet above the limit; the close button
    // appears at 7.5, and at 8.0 the next pass leaves the loop.
    if (!ready && waiting < kRewardedWaitSeconds) {
      waiting += Time::unscaledDeltaTime();
      if (waiting > kCloseButtonAfterSeconds && closeButton && !closeButton->active_self()) closeButton->SetActive(true);
      co_await WaitForEndOfFrame{};
      continue;
    }
    // Reached when the video is ready or the time is up. Button and panel go one frame end before
    // the first network is tried.
    if (closeButton) closeButton->SetActive(false);
    if (adLoadingCanvas) adLoadingCanvas->SetActive(false);
    co_await WaitForEndOfFrame{};
    break;
  }
  // 4.-6. the sequence, one network a frame
  if (sequenceNo < 0 || sequenceNo >= static_cast<int>(rewardedAdSequences.size())) co_return;
  // Copied for the same reason as in the interstitial coroutine: the loop below suspends while it
  // walks the list.
  std::vector<ADNetWork> networks = rewardedAdSequences[static_cast<size_t>(sequenceNo)].adNetworks;
  for (ADNetWork network : networks) {
    if (show_rewarded(network)) co_return;
    co_await WaitForEndOfFrame{};
  }
  // Reached only when no network showed a video, which includes an empty list. The test is needed
  // because calling an empty std::function throws.
  if (OnRewardedAdNotAvailable) OnRewardedAdNotAvailable();
  co_await WaitForEndOfFrame{};
}

// The grant happens in a coroutine, so this returns before the user has the reward. Neither
// videoRewardType nor freeOneTimeWeaponIndex is passed on to the routing.
void AdManager::RewardUser() { StartCoroutine(WaitAndRewardUser()); }

Routine AdManager::WaitAndRewardUser() {
  co_await WaitForSecondsRealtime{kRewardDelaySeconds};
  RewardRouting::grant_by_preference();
}

}  // namespace Corvane

PH_REGISTER_NS(Corvane, AdManager)
