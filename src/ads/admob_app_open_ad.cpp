/*
 * Loads, ages and shows a single AdMob app-open ad and reports load results to the AdMob handler
 * found on this object or an ancestor. SetupAppOpenAd must supply the unit id before RequestNewAd.
 * SDK callbacks don't touch the component directly: they queue work with ads::ExecuteInUpdate, and
 * the queued work checks that the component still exists. After a dismissal or a failed
 * presentation the handler is asked for a fresh ad.
 */
#include "ads/admob_app_open_ad.h"

#include "ads/network_handlers.h"
#include "platform/app.h"

using namespace ph;
namespace admob = ph::ads::admob;

namespace Corvane {

void AdmobAppOpenAd::describe(ClassBuilder<AdmobAppOpenAd>&) {}

void AdmobAppOpenAd::Awake() {
  // The nearest handler wins; with none up to the root the reference stays empty, so later uses
  // test it.
  for (GameObject* o = &game_object(); o && !admobHandler; o = o->parent()) admobHandler = o->get<AdmobHandler>();
}

void AdmobAppOpenAd::OnDestroy() { DestroyAppOpenAdObject(); }

void AdmobAppOpenAd::SetupAppOpenAd(std::string adId, std::string name) {
  appopenAdID = std::move(adId);
  appopenAdName = std::move(name);
}

void AdmobAppOpenAd::RequestNewAd() {
  Ref<AdmobAppOpenAd> self(this);
  admob::FullScreenAd::Load(admob::Format::AppOpen, appopenAdID, admob::AdRequest{},
                            [self](std::shared_ptr<admob::FullScreenAd> ad, const ads::AdError* error) {
                              // The error is copied into plain values because the queued action
                              // runs later, when the pointer may no longer be valid.
                              bool has_error = error != nullptr;
                              std::string message = error ? error->message : std::string();
                              ads::ExecuteInUpdate([self, ad, has_error, message] {
                                if (self) self->load_done(ad, has_error, message);
                              });
                            });
}

void AdmobAppOpenAd::load_done(std::shared_ptr<admob::FullScreenAd> ad, bool has_error, const std::string& message) {
  bool result = false;
  if (has_error) {
    Debug::Log("Failed to load the ad. (reason: " + message + ")");
  } else if (ad) {
    appOpenAd = std::move(ad);
    loadTime = Application::utc_now_seconds();
    Debug::Log("ADMOB " + appopenAdName + " loaded");
    result = true;
  } else {
    Debug::Log("ADMOB " + appopenAdName + " not loaded");
  }
  isLoaded_ = result;
  if (admobHandler) admobHandler->OnAppOpenAdLoaded(*this, result);
}

bool AdmobAppOpenAd::IsAdAvailable() const {
  // An ad loaded at second 1000 is available up to 15399; at 15400 its age equals the 14400 limit
  // and it is refused.
  return appOpenAd && Application::utc_now_seconds() - loadTime < kLifetimeSeconds;
}

void AdmobAppOpenAd::ShowAdIfAvailable() {
  if (!IsAdAvailable()) return;
  Ref<AdmobAppOpenAd> self(this);
  // Wraps an action for use as an SDK event. Actions are plain function pointers, so their lambdas
  // can't capture and get the component as an argument.
  auto post = [self](void (*action)(AdmobAppOpenAd&)) {
    return [self, action] {
      ads::ExecuteInUpdate([self, action] {
        if (self) action(*self);
      });
    };
  };
  admob::FullScreenAd::Events ev;
  ev.paid = post([](AdmobAppOpenAd& a) {
    Debug::Log("ADMOB " + a.appopenAdName + " OnPaidEvent");
    a.isLoaded_ = false;
  });
  ev.dismissed = post([](AdmobAppOpenAd& a) {
    Debug::Log("ADMOB " + a.appopenAdName + " OnAdDidDismissFullScreenContent");
    a.isShowingAd = false;
    a.isLoaded_ = false;
    a.onScreen_.reset();
    if (a.admobHandler) a.admobHandler->RequestNewAppOpenAd();
  });
  ev.presented = post([](AdmobAppOpenAd& a) {
    Debug::Log("ADMOB " + a.appopenAdName + " OnAdDidPresentFullScreenContent");
    a.isShowingAd = true;
  });
  auto failed = post([](AdmobAppOpenAd& a) {
    Debug::Log("ADMOB " + a.appopenAdName + " OnAdFailedToPresentFullScreenContent");
    a.onScreen_.reset();
    if (a.admobHandler) a.admobHandler->RequestNewAppOpenAd();
  });
  ev.failed_to_present = [failed](const ads::AdError&) { failed(); };
  ev.impression = post([](AdmobAppOpenAd& a) { Debug::Log("ADMOB " + a.appopenAdName + " OnAdDidRecordImpression"); });
  appOpenAd->subscribe(std::move(ev));
  // Held before Show, because a newer ad may load while this one is up and load_done would then
  // overwrite appOpenAd.
  onScreen_ = appOpenAd;
  appOpenAd->Show();
}

void AdmobAppOpenAd::DestroyAppOpenAdObject() {
  onScreen_.reset();
  if (!appOpenAd) return;
  appOpenAd->Destroy();
  appOpenAd.reset();
}

}  // namespace Corvane

PH_REGISTER_NS(Corvane, AdmobAppOpenAd)
