// The ad settings asset and the enumerations of the advertising code.
//
// The asset is a JSON file next to the scenes (scenes/ads.json): its "settings" object holds the
// fields of AdSettings by name, enumerations by their value names ("Bottom", "AMAZON"), AdmobAd
// values as {"highECPMFloorID", "medECPMFloorID", "allECPMFloorID"}. The same file holds the
// network sequences of the ad manager and the simulated networks' profile (platform/ads.h).
// Nothing here ever writes a value of the asset to the log: the app signatures are secrets.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Corvane {

enum class BannersPosition { Bottom = 0, Top = 1, BottomLeft = 2, BottomRight = 3, TopLeft = 4, TopRight = 5 };
enum class TargetPlatform { GooglePlay = 0, IOS = 1, AMAZON = 2 };
enum class ADNetWork { UNITY = 0, ADMOB = 1, CHARTBOOST = 2 };
enum class VideoRewardType { NONE = 0, EXTRA_TIME = 1, COINS = 2, XCOINS = 3, ONETIME_WEAPON = 4, XADS_FOR_WEAPON_UNLOCK = 5 };
enum class BannerType { SimpleBanner = 0, BannerRect = 1 };

const char* to_string(ADNetWork n);  // "UNITY", "ADMOB", "CHARTBOOST"

// The networks one sequence tries, first to last; repeats allowed, empty tries nothing.
struct AdNetworkSequence {
  std::vector<ADNetWork> adNetworks;
};

struct AdSettings {
  // AdMob unit ids of one placement, one per price-floor tier, best first.
  struct AdmobAd {
    std::string highECPMFloorID;
    std::string medECPMFloorID;
    std::string allECPMFloorID;
    std::string tier(int i) const { return i == 0 ? highECPMFloorID : i == 1 ? medECPMFloorID : allECPMFloorID; }
  };

  std::string admobAppIDAndroid, admobAppIDIOS;
  BannersPosition bannerSimplePosition = BannersPosition::Bottom;
  AdmobAd bannerSimpleAndroid, bannerSimpleIOS;
  BannersPosition bannerSimplePosition02 = BannersPosition::Bottom;
  AdmobAd bannerSimpleAndroid02, bannerSimpleIOS02;
  BannersPosition bannerRectPosition = BannersPosition::Bottom;
  AdmobAd bannerRectAndroid, bannerRectIOS;
  AdmobAd appOpenAndroid, appOpenIOS;
  AdmobAd interstitialAndroid, interstitialIOS;
  AdmobAd rewardedInterstitialAndroid, rewardedInterstitialIOS;
  AdmobAd rewardedAndroid, rewardedIOS;
  std::string unityAppIDAndroid, unityBannerIDAndroid, unityInterstitialIDAndroid, unityRewardVideoIDAndroid;
  std::string unityAppIDIOS, unityBannerIDIOS, unityInterstitialIDIOS, unityRewardVideoIDIOS;
  TargetPlatform cbTargetPlatform = TargetPlatform::GooglePlay;
  std::string cbAppIDAndroid, cbSignatureAndroid, cbAppIDIOS, cbSignatureIOS, cbAppIDAmazon, cbSignatureAmazon;

  bool amazon() const { return cbTargetPlatform == TargetPlatform::AMAZON; }
  bool ios() const { return cbTargetPlatform == TargetPlatform::IOS; }
  // The store's values: iOS ids on IOS, Android ids otherwise (an Amazon build runs on Android).
  const AdmobAd& bannerSimple() const { return ios() ? bannerSimpleIOS : bannerSimpleAndroid; }
  const AdmobAd& bannerSimple02() const { return ios() ? bannerSimpleIOS02 : bannerSimpleAndroid02; }
  const AdmobAd& bannerRect() const { return ios() ? bannerRectIOS : bannerRectAndroid; }
  const AdmobAd& appOpen() const { return ios() ? appOpenIOS : appOpenAndroid; }
  const AdmobAd& interstitial() const { return ios() ? interstitialIOS : interstitialAndroid; }
  const AdmobAd& rewardedInterstitial() const { return ios() ? rewardedInterstitialIOS : rewardedInterstitialAndroid; }
  const AdmobAd& rewarded() const { return ios() ? rewardedIOS : rewardedAndroid; }
  const std::string& admobAppID() const { return ios() ? admobAppIDIOS : admobAppIDAndroid; }
  const std::string& unityAppID() const { return ios() ? unityAppIDIOS : unityAppIDAndroid; }
  const std::string& unityBannerID() const { return ios() ? unityBannerIDIOS : unityBannerIDAndroid; }
  const std::string& unityInterstitialID() const { return ios() ? unityInterstitialIDIOS : unityInterstitialIDAndroid; }
  const std::string& unityRewardVideoID() const { return ios() ? unityRewardVideoIDIOS : unityRewardVideoIDAndroid; }
  const std::string& cbAppID() const { return amazon() ? cbAppIDAmazon : ios() ? cbAppIDIOS : cbAppIDAndroid; }
  const std::string& cbSignature() const { return amazon() ? cbSignatureAmazon : ios() ? cbSignatureIOS : cbSignatureAndroid; }
};

// Reads the "settings" object of an asset into `out`. Each problem is appended as
// "<place>: <reason>"; no message quotes a string value of the asset.
void read_ad_settings(const nlohmann::json& j, AdSettings& out, std::vector<std::string>& problems);
// Reads a list of sequences: [{"adNetworks": ["CHARTBOOST", "ADMOB"]}, ...].
void read_sequences(const nlohmann::json& j, const std::string& place, std::vector<AdNetworkSequence>& out,
                    std::vector<std::string>& problems);

}  // namespace Corvane
