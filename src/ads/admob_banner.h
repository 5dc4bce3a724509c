// AdMob banner views for the AdMob handler: two independent slots per component. Slot 1 (fields
// without suffix) is the simple or the rectangle banner, slot 2 (suffix 02) the second simple
// banner, which is always 320x50. Every load result is reported back to the AdMob handler.
#pragma once

#include <memory>
#include <string>

#include "ads/ad_settings.h"
#include "platform/ads.h"
#include "platform/reflect.h"

namespace Corvane {

class AdmobHandler;

// Position numbers 1..6 (bottom, top, bottom left, bottom right, top left, top right); any other
// number leaves `previous` unchanged.
ph::ads::admob::AdPosition banner_position(int number, ph::ads::admob::AdPosition previous);

class AdmobBanner : public ph::Behaviour<AdmobBanner> {
 public:
  static constexpr const char* kTypeName = "AdmobBanner";

  std::unique_ptr<ph::ads::admob::BannerView> bannerView;    // slot 1; absent until the first request
  std::unique_ptr<ph::ads::admob::BannerView> bannerView02;  // slot 2
  std::string bannerAdID;
  std::string bannerName;
  bool isBannerLoaded = false;
  bool isBannerShowing = false;
  int bannerPosition = 0;
  BannerType bannerType = BannerType::SimpleBanner;
  std::string bannerAdID02;
  std::string bannerName02;
  bool isBannerLoaded02 = false;
  bool isBannerShowing02 = false;
  int bannerPosition02 = 0;
  BannerType bannerType02 = BannerType::SimpleBanner;
  ph::ads::admob::AdPosition adpos = ph::ads::admob::AdPosition::Top;
  ph::ads::admob::AdPosition adpos02 = ph::ads::admob::AdPosition::Top;
  ph::Ref<AdmobHandler> admobHandler;  // found when the component starts

  void Start() override;
  void OnDestroy() override;  // releases whatever views are left

  void SetupBanner(std::string adId, std::string name, int bannerPos, BannerType type);
  void SetupBanner02(std::string adId, std::string name, int bannerPos, BannerType type);
  void RequestNewBanner();     // create and load a slot 1 view (replacing any earlier one)
  void RequestNewBanner02();   // the same for slot 2
  void ShowBanner();           // if slot 1 has a view: showing, log, show
  void ShowBanner02();
  void HideBanner();           // if slot 1 has a view: not showing, hide, log
  void HideBanner02();
  void DestroyBannerAdObject();  // releases slot 1 only

  static void describe(ph::ClassBuilder<AdmobBanner>& c);

 private:
  AdmobHandler* handler();
  void loaded(int slot);
  void load_failed(int slot, bool has_error, const std::string& message);
  void closed(int slot);
  void subscribe(int slot);
  uint64_t view_generation_[3] = {0, 0, 0};  // by slot: results of a replaced view are dropped

  PH_OPERATIONS(AdmobBanner, RequestNewBanner, RequestNewBanner02, ShowBanner, ShowBanner02, HideBanner, HideBanner02,
                DestroyBannerAdObject)
};

}  // namespace Corvane
