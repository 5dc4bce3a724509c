/*
 * Requests an interstitial and a rewarded video from the Chartboost SDK and shows them on demand.
 * Initialize hands the SDK a set of callbacks; a successful start requests both ads, and each
 * dismissal requests the next ad of that kind. The class holds no loaded flags: readiness is asked
 * of the SDK at each call. A completed rewarded video is reported to AdManager::RewardUser, apart
 * from the result of ShowRewarded.
 */
#include "ads/ad_manager.h"
#include "ads/network_handlers.h"
#include "platform/app.h"

using namespace ph;
namespace chartboost = ph::ads::chartboost;

namespace Corvane {

void ChartboostManager::describe(ClassBuilder<ChartboostManager>&) {}

void ChartboostManager::Initialize(const AdSettings& settings) {
  Ref<ChartboostManager> self(this);
  // Turns a captureless action into an SDK callback that drops its string argument and runs the
  // action in the frame loop. The Ref is tested there, not when the callback fires, because the
  // component may be destroyed in between.
  auto on_loop = [self](void (*action)(ChartboostManager&)) {
    return [self, action](std::string) {
      ads::ExecuteInUpdate([self, action] {
        if (self) action(*self);
      });
    };
  };
  chartboost::Delegate d;
  d.didInitialize = [self](bool ok) {
    ads::ExecuteInUpdate([self, ok] {
      if (!self) return;
      if (!ok) {
        Debug::Log("CHARTBOOST could not start: check the app id and app signature in the ad settings");
        return;
      }
      Debug::Log("CHARTBOOST initialized");
      self->CacheInterstitial();
      self->CacheRewarded();
    });
  };
  d.didDismissInterstitial = on_loop([](ChartboostManager& m) { m.CacheInterstitial(); });
  d.didDismissRewardedVideo = on_loop([](ChartboostManager& m) { m.CacheRewarded(); });
  d.didCacheInterstitial = on_loop([](ChartboostManager&) { Debug::Log("CHARTBOOST interstitial cached"); });
  d.didCacheRewardedVideo = on_loop([](ChartboostManager&) { Debug::Log("CHARTBOOST rewarded video cached"); });
  d.didFailToLoadInterstitial = [](std::string, std::string error) {
    ads::ExecuteInUpdate([error] { Debug::Log("CHARTBOOST interstitial failed to load: " + error); });
  };
  d.didFailToLoadRewardedVideo = [](std::string, std::string error) {
    ads::ExecuteInUpdate([error] { Debug::Log("CHARTBOOST rewarded video failed to load: " + error); });
  };
  d.didCompleteRewardedVideo = [](std::string, int) {
    ads::ExecuteInUpdate([] {
      if (AdManager* m = AdManager::Instance()) m->RewardUser();
    });
  };
  chartboost::StartWithAppId(settings.cbAppID(), settings.cbSignature(), std::move(d));
}

void ChartboostManager::CacheInterstitial() { chartboost::CacheInterstitial(kLocation); }
void ChartboostManager::CacheRewarded() { chartboost::CacheRewardedVideo(kLocation); }
bool ChartboostManager::IsRewardedReady() const { return chartboost::HasRewardedVideo(kLocation); }

bool ChartboostManager::ShowInterstitial() {
  if (!chartboost::HasInterstitial(kLocation)) return false;
  chartboost::ShowInterstitial(kLocation);
  Debug::Log("CHARTBOOST interstitial shown");
  return true;
}

// True says that the show was requested; the reward comes later through didCompleteRewardedVideo,
// so a caller must not pay on this result.
bool ChartboostManager::ShowRewarded() {
  if (!chartboost::HasRewardedVideo(kLocation)) return false;
  chartboost::ShowRewardedVideo(kLocation);
  Debug::Log("CHARTBOOST rewarded video shown");
  return true;
}

}  // namespace Corvane

PH_REGISTER_NS(Corvane, ChartboostManager)
