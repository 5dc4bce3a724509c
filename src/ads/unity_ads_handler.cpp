/*
 * Drives the UNITY ads SDK for one interstitial, one rewarded video and one banner. Initialize
 * stores the settings; after that, a load or a full-screen show that finds the SDK not started
 * starts it. Requests for a rewarded video or a banner made too early are remembered in flags and
 * carried out once the SDK is up, while an early show is refused. SDK callbacks are posted to the
 * frame loop, where load results update the loaded flags.
 */
#include "ads/ad_manager.h"
#include "ads/network_handlers.h"
#include "platform/app.h"

using namespace ph;
namespace unity = ph::ads::unity;

namespace Corvane {

void UnityAdsHandler::describe(ClassBuilder<UnityAdsHandler>& c) { c.field("testMode", &UnityAdsHandler::testMode); }

void UnityAdsHandler::Initialize(const AdSettings& settings) {
  settings_ = settings;
  configured_ = true;
  start_initialization();
}

bool UnityAdsHandler::IsInitialized() const { return unity::isInitialized(); }

void UnityAdsHandler::start_initialization() {
  // Without settings there are no ids to start with, so a load or show before Initialize starts
  // nothing. A remembered request keeps its flag and is served when a later start completes.
  if (!configured_ || IsInitialized()) return;
  Ref<UnityAdsHandler> self(this);
  unity::Initialize(settings_.unityAppID(), testMode,
                    {.complete =
                         [self] {
                           ads::ExecuteInUpdate([self] {
                             if (!self) return;
                             Debug::Log("UNITY initialized");
                             // The interstitial is kept loaded; whatever was asked before the start follows.
                             self->load(unity::PlacementKind::Interstitial);
                             // The two flags are read only here and cleared just below, so a
                             // request repeated ten times before the start still leads to one
                             // load.
                             if (self->loadRewardedWhenReady_) self->load(unity::PlacementKind::Rewarded);
                             if (self->loadBannerWhenReady_) self->LoadBanner();
                             self->loadRewardedWhenReady_ = self->loadBannerWhenReady_ = false;
                           });
                         },
                     .failed =
                         [](std::string message) {
                           ads::ExecuteInUpdate([message] { Debug::Log("UNITY initialization failed: " + message); });
                         }});
}

// Requests an ad for one placement and records the outcome in the loaded flag of that kind. It
// does not check that the SDK has started: its callers do, or they run from a callback that comes
// after the start.
void UnityAdsHandler::load(unity::PlacementKind kind) {
  bool rewarded = kind == unity::PlacementKind::Rewarded;
  Ref<UnityAdsHandler> self(this);
  unity::Load(rewarded ? settings_.unityRewardVideoID() : settings_.unityInterstitialID(), kind,
              {.loaded =
                   [self, rewarded](std::string) {
                     ads::ExecuteInUpdate([self, rewarded] {
                       if (!self) return;
                       (rewarded ? self->rewardedLoaded_ : self->interstitialLoaded_) = true;
                       Debug::Log(std::string("UNITY ") + (rewarded ? "rewarded video" : "interstitial") + " loaded");
                     });
                   },
               .failed =
                   [self, rewarded](std::string, std::string message) {
                     ads::ExecuteInUpdate([self, rewarded, message] {
                       if (!self) return;
                       (rewarded ? self->rewardedLoaded_ : self->interstitialLoaded_) = false;
                       Debug::Log(std::string("UNITY ") + (rewarded ? "rewarded video" : "interstitial") +
                                  " failed to load: " + message);
                     });
                   }});
}

void UnityAdsHandler::LoadInterstitial() {
  if (!IsInitialized()) {
    start_initialization();  // which loads the interstitial when done
    return;
  }
  load(unity::PlacementKind::Interstitial);
}

void UnityAdsHandler::LoadRewarded() {
  if (!IsInitialized()) {
    loadRewardedWhenReady_ = true;
    start_initialization();
    return;
  }
  load(unity::PlacementKind::Rewarded);
}

// Shows an ad at most once per successful load. For example, with rewardedLoaded_ true the first
// ShowRewarded clears it and returns true; a second call returns false until a new LoadRewarded
// has succeeded.
bool UnityAdsHandler::show(unity::PlacementKind kind) {
  if (!IsInitialized()) {
    start_initialization();  // on demand; this request is refused
    return false;
  }
  bool rewarded = kind == unity::PlacementKind::Rewarded;
  bool& loaded = rewarded ? rewardedLoaded_ : interstitialLoaded_;
  if (!loaded) return false;
  loaded = false;
  Ref<UnityAdsHandler> self(this);
  std::string placement = rewarded ? settings_.unityRewardVideoID() : settings_.unityInterstitialID();
  unity::Show(placement, {.complete =
                              [self, rewarded](std::string, unity::ShowCompletionState state) {
                                ads::ExecuteInUpdate([self, rewarded, state] {
                                  if (!self) return;
                                  // Any other completion state, such as a skipped video, pays
                                  // nothing.
                                  if (rewarded && state == unity::ShowCompletionState::COMPLETED)
                                    if (AdManager* m = AdManager::Instance()) m->RewardUser();
                                  // Runs whatever the completion state was. A rewarded video is
                                  // not loaded again here; that takes a new LoadRewarded call.
                                  if (!rewarded) self->load(unity::PlacementKind::Interstitial);  // keep one ready
                                });
                              },
                          .failed =
                              [](std::string, std::string message) {
                                ads::ExecuteInUpdate([message] { Debug::Log("UNITY show failed: " + message); });
                              }});
  Debug::Log(std::string("UNITY ") + (rewarded ? "rewarded video" : "interstitial") + " shown");
  return true;
}

bool UnityAdsHandler::ShowInterstitial() { return show(unity::PlacementKind::Interstitial); }
bool UnityAdsHandler::ShowRewarded() { return show(unity::PlacementKind::Rewarded); }

// Banners have their own SDK call, so this does not go through load(). Only load results change
// bannerLoaded_: showing or hiding the banner leaves it as it is, unlike the full-screen flags,
// which a show clears.
void UnityAdsHandler::LoadBanner() {
  if (!IsInitialized()) {
    loadBannerWhenReady_ = true;
    start_initialization();
    return;
  }
  Ref<UnityAdsHandler> self(this);
  unity::BannerLoad(
      settings_.unityBannerID(),
      [self] {
        ads::ExecuteInUpdate([self] {
          if (!self) return;
          self->bannerLoaded_ = true;
          Debug::Log("UNITY banner loaded");
        });
      },
      [self](std::string message) {
        ads::ExecuteInUpdate([self, message] {
          if (!self) return;
          self->bannerLoaded_ = false;
          Debug::Log("UNITY banner failed to load: " + message);
        });
      });
}

void UnityAdsHandler::ShowBanner() { unity::BannerShow(settings_.unityBannerID()); }
void UnityAdsHandler::HideBanner() { unity::BannerHide(); }

}  // namespace Corvane

PH_REGISTER_NS(Corvane, UnityAdsHandler)
