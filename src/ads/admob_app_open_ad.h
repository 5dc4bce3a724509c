// One AdMob app-open ad (one price-floor tier), driven by the AdMob handler: shown while the
// menu first loads and whenever the game returns to the foreground, for 4 hours after its load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/reflect.h"

namespace Corvane {

class AdmobHandler;

class AdmobAppOpenAd : public ph::Behaviour<AdmobAppOpenAd> {
 public:
  static constexpr const char* kTypeName = "AdmobAppOpenAd";
  static constexpr int64_t kLifetimeSeconds = 4 * 3600;  // an ad is shown only before this age

  std::string appopenAdID;
  std::string appopenAdName;
  std::shared_ptr<ph::ads::admob::FullScreenAd> appOpenAd;  // the last ad that loaded
  int64_t loadTime = 0;                                      // UTC seconds of that load
  ph::Ref<AdmobHandler> admobHandler;                        // found when the object is created
  bool isShowingAd = false;

  void Awake() override;
  void OnDestroy() override;

  void SetupAppOpenAd(std::string adId, std::string name);
  void RequestNewAd();          // load; the result is reported to the handler on the frame loop
  void ShowAdIfAvailable();     // show the held ad if it is less than 4 hours old
  bool IsLoaded() const { return isLoaded_; }  // last load succeeded, not paid for or dismissed since
  bool IsAdAvailable() const;   // held and less than 4 hours (UTC) since loadTime
  void DestroyAppOpenAdObject();

  static void describe(ph::ClassBuilder<AdmobAppOpenAd>& c);

 private:
  void load_done(std::shared_ptr<ph::ads::admob::FullScreenAd> ad, bool has_error, const std::string& message);
  bool isLoaded_ = false;
  std::shared_ptr<ph::ads::admob::FullScreenAd> onScreen_;  // kept until dismissed, even once a newer ad loads

  PH_OPERATIONS(AdmobAppOpenAd, RequestNewAd, ShowAdIfAvailable, DestroyAppOpenAdObject)
};

}  // namespace Corvane
