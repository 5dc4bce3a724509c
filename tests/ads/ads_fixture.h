// Test scenes with the ad manager and its three handlers, over the simulated networks.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ads/ad_manager.h"
#include "engine/ads/simulator.h"
#include "support/test_engine.h"

namespace ads_test {

// Every string of the settings is distinct, so a log line holding any of them is easy to find.
inline std::string settings_json(const std::string& target = "GooglePlay") {
  // Builds the three floor ids of one placement by suffix, so "appOpenAndroid" gives
  // "appOpenAndroid-high", "appOpenAndroid-med" and "appOpenAndroid-all". Tests pass these same
  // ids to set_unit to make a single tier fail or fill.
  auto tiers = [](const std::string& p) {
    return "{\"highECPMFloorID\": \"" + p + "-high\", \"medECPMFloorID\": \"" + p + "-med\", \"allECPMFloorID\": \"" + p + "-all\"}";
  };
  std::string s = "{";
  // Each value is "secret-" plus its own key, for example "secret-admobAppIDIOS". Each entry ends
  // in a comma, so another member has to follow this loop.
  for (const char* k : {"admobAppIDAndroid", "admobAppIDIOS", "unityAppIDAndroid", "unityBannerIDAndroid",
                        "unityInterstitialIDAndroid", "unityRewardVideoIDAndroid", "unityAppIDIOS", "unityBannerIDIOS",
                        "unityInterstitialIDIOS", "unityRewardVideoIDIOS", "cbAppIDAndroid", "cbSignatureAndroid",
                        "cbAppIDIOS", "cbSignatureIOS", "cbAppIDAmazon", "cbSignatureAmazon"})
    s += std::string("\"") + k + "\": \"secret-" + k + "\", ";
  for (const char* k : {"bannerSimpleAndroid", "bannerSimpleIOS", "bannerSimpleAndroid02", "bannerSimpleIOS02",
                        "bannerRectAndroid", "bannerRectIOS", "appOpenAndroid", "appOpenIOS", "interstitialAndroid",
                        "interstitialIOS", "rewardedInterstitialAndroid", "rewardedInterstitialIOS", "rewardedAndroid",
                        "rewardedIOS"})
    s += std::string("\"") + k + "\": " + tiers(k) + ", ";
  // The handler turns these words into the numbers of banner_position: the banner tests expect 1
  // for "Bottom", 2 for "Top" and 6 for "TopRight".
  s += "\"bannerSimplePosition\": \"Bottom\", \"bannerSimplePosition02\": \"Top\", \"bannerRectPosition\": \"TopRight\", ";
  // Comes last because it is the one member written without a trailing comma; a key appended after
  // it would break the JSON.
  s += "\"cbTargetPlatform\": \"" + target + "\"}";
  return s;
}

struct ManagerOptions {
  std::string target = "GooglePlay";
  // Spliced into the scene unescaped, so an override must itself be a valid JSON array. The
  // default holds one sequence, which callers reach as index 0.
  std::string interstitial = R"([{"adNetworks": ["ADMOB", "CHARTBOOST", "UNITY"]}])";
  std::string rewarded = R"([{"adNetworks": ["ADMOB", "UNITY", "CHARTBOOST"]}])";
  // When false, the UnityAdsHandler object is left out of the manager's children altogether.
  bool with_unity = true;
};

// The ad manager object as the start scene holds it, with an inline settings asset.
inline std::string manager_object(const ManagerOptions& o = {}) {
  // Despite its name it also collects the app-open objects. The separator goes before each entry,
  // and only the very first has none.
  std::string banners;
  for (const char* n : {"Banner_HighECPM", "Banner_MedECPM", "Banner_AllECPM", "BannerRect_HighECPM", "BannerRect_MedECPM",
                        "BannerRect_AllECPM"})
    banners += std::string(banners.empty() ? "" : ",") + R"({"name": ")" + n + R"(", "components": [{"type": "AdmobBanner"}]})";
  for (const char* n : {"AppOpen_HighECPM", "AppOpen_MedECPM", "AppOpen_AllECPM"})
    banners += std::string(",") + R"({"name": ")" + n + R"(", "components": [{"type": "AdmobAppOpenAd"}]})";
  // The asset nests a second "settings" object beside the two sequence lists. The "./" references
  // are relative paths to children, so renaming a child object means changing its reference here
  // too.
  return R"({"name": "AdManager", "components": [{"type": "AdManager", "settings": {"settings": )" + settings_json(o.target) +
         R"(, "interstitialAdSequences": )" + o.interstitial + R"(, "rewardedAdSequences": )" + o.rewarded +
         R"(}, "adLoadingCanvas": "./adLoadingCanvas", "closeButton": "./adLoadingCanvas/closeButton"}],
    "children": [
      {"name": "AdmobHandler", "components": [{"type": "AdmobHandler",
        "banners": ["./Banner_HighECPM", "./Banner_MedECPM", "./Banner_AllECPM"],
        "bannerRects": ["./BannerRect_HighECPM", "./BannerRect_MedECPM", "./BannerRect_AllECPM"],
        "appOpenAds": ["./AppOpen_HighECPM", "./AppOpen_MedECPM", "./AppOpen_AllECPM"]}],
       "children": [)" + banners + R"(]},
      )" + (o.with_unity ? R"({"name": "UnityAdsHandler", "components": [{"type": "UnityAdsHandler"}]},)" : "") + R"(
      {"name": "ChartboostManager", "components": [{"type": "ChartboostManager"}]},
      {"name": "adLoadingCanvas", "active": false, "ui": {"kind": "panel"},
       "children": [{"name": "closeButton", "active": false, "ui": {"kind": "button"}}]}
    ]})";
}

// more_objects is one or more JSON objects already joined by commas, without a leading comma; the
// joining comma is added only when there is something to join.
inline std::string start_scene(const ManagerOptions& o = {}, const std::string& more_objects = "") {
  return R"({"objects": [)" + manager_object(o) + (more_objects.empty() ? "" : "," + more_objects) + "]}";
}

inline ph::ads::Simulator& sim() { return ph::ads::Simulator::get(); }
// Dereferences the instance unchecked, so a scene holding the manager must have been loaded first.
inline Corvane::AdManager& manager() { return *Corvane::AdManager::Instance(); }

}  // namespace ads_test
