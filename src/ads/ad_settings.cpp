/*
 * Turns the ad settings JSON into an AdSettings and the sequence JSON into lists of networks. Each
 * settings key is looked up in a table that maps its name to a small reader function, which checks
 * the value and stores it in one member. A fault never stops the reading: it adds a message with
 * its place to the problems list, and the member keeps the value it had. Messages about bad values
 * say what was expected, not what was found.
 */
#include "ads/ad_settings.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>
#include <map>

#include <nlohmann/json.hpp>

namespace Corvane {

using nlohmann::json;

// These spellings are also the ones read_sequences accepts, so changing one changes the file
// format.
const char* to_string(ADNetWork n) {
  switch (n) {
    case ADNetWork::UNITY: return "UNITY";
    case ADNetWork::ADMOB: return "ADMOB";
    case ADNetWork::CHARTBOOST: return "CHARTBOOST";
  }
  return "?";
}

namespace {

// Counts the single-character insertions, deletions and replacements that turn a into b, keeping
// one row of the usual table. Before round i, row[j] is the distance from the first i-1 characters
// of a to the first j of b.
size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous round's value for column j-1, which the inner loop has already
    // overwritten by the time it is needed.
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// An unknown key is quoted only when it is a near miss of a known one (a typo worth showing);
// anything else might be a secret pasted in the wrong place, so only its position is given.
template <class Names>
std::string unknown_key(std::string_view key, const Names& known, size_t position) {
  // For example "cbAppID" is three insertions away from "cbAppIDIOS" and is quoted; a long
  // identifier is far from every name and is not.
  for (const auto& name : known)
    if (edit_distance(key, std::string_view(name)) <= 3) return "unknown key \"" + std::string(key) + "\"";
  return "unknown key (key " + std::to_string(position + 1) + " of the object; not quoted, it may be a secret)";
}

using Problems = std::vector<std::string>;
using Reader = std::function<void(const json&, AdSettings&, const std::string& place, Problems&)>;

// The reader captures its arguments by value because it is kept in the static table long after
// this call returns.
template <class E>
Reader enum_reader(E AdSettings::*member, std::vector<std::pair<const char*, E>> names) {
  return [member, names](const json& j, AdSettings& s, const std::string& place, Problems& p) {
    std::string all;
    for (auto& [n, v] : names) {
      // The type test must come first, since get<std::string>() throws on any other kind of value.
      // The match is exact, including upper and lower case.
      if (j.is_string() && j.get<std::string>() == n) {
        s.*member = v;
        return;
      }
      all += std::string(all.empty() ? "" : ", ") + n;
    }
    // What was found is not quoted: a signature pasted into the wrong field would be shown.
    p.push_back(place + ": expected one of " + all);
  };
}

Reader string_reader(std::string AdSettings::*member) {
  return [member](const json& j, AdSettings& s, const std::string& place, Problems& p) {
    if (j.is_string()) s.*member = j.get<std::string>();
    else p.push_back(place + ": expected a string");
  };
}

// Reads one AdMob ad with its three tiers. A tier that is absent or not a string keeps its value
// while the others are still stored.
Reader admob_reader(AdSettings::AdmobAd AdSettings::*member) {
  return [member](const json& j, AdSettings& s, const std::string& place, Problems& p) {
    if (!j.is_object()) {
      p.push_back(place + ": expected {\"highECPMFloorID\", \"medECPMFloorID\", \"allECPMFloorID\"}");
      return;
    }
    AdSettings::AdmobAd& ad = s.*member;
    const std::pair<const char*, std::string AdSettings::AdmobAd::*> tiers[] = {
        {"highECPMFloorID", &AdSettings::AdmobAd::highECPMFloorID},
        {"medECPMFloorID", &AdSettings::AdmobAd::medECPMFloorID},
        {"allECPMFloorID", &AdSettings::AdmobAd::allECPMFloorID}};
    size_t position = 0;
    for (auto& [k, v] : j.items()) {
      bool known = false;
      for (auto& [name, m] : tiers)
        if (k == name) {
          known = true;
          if (v.is_string()) ad.*m = v.get<std::string>();
          else p.push_back(place + "." + k + ": expected a string");
        }
      // No key besides the three tiers is accepted here; even "comment", which the settings object
      // allows, is reported.
      if (!known)
        p.push_back(place + ": " +
                    unknown_key(k, std::vector<std::string>{"highECPMFloorID", "medECPMFloorID", "allECPMFloorID"}, position));
      ++position;
    }
  };
}

// Built once, on first use. A new AdSettings field needs an entry here, or its key is reported as
// unknown; the same names serve as the known ones for the near-miss test.
const std::map<std::string, Reader, std::less<>>& readers() {
  static const std::map<std::string, Reader, std::less<>> r = [] {
    using S = AdSettings;
    std::vector<std::pair<const char*, BannersPosition>> pos = {
        {"Bottom", BannersPosition::Bottom},           {"Top", BannersPosition::Top},
        {"BottomLeft", BannersPosition::BottomLeft},   {"BottomRight", BannersPosition::BottomRight},
        {"TopLeft", BannersPosition::TopLeft},         {"TopRight", BannersPosition::TopRight}};
    std::map<std::string, Reader, std::less<>> m;
    for (auto [name, member] : std::initializer_list<std::pair<const char*, std::string S::*>>{
             {"admobAppIDAndroid", &S::admobAppIDAndroid},
             {"admobAppIDIOS", &S::admobAppIDIOS},
             {"unityAppIDAndroid", &S::unityAppIDAndroid},
             {"unityBannerIDAndroid", &S::unityBannerIDAndroid},
             {"unityInterstitialIDAndroid", &S::unityInterstitialIDAndroid},
             {"unityRewardVideoIDAndroid", &S::unityRewardVideoIDAndroid},
             {"unityAppIDIOS", &S::unityAppIDIOS},
             {"unityBannerIDIOS", &S::unityBannerIDIOS},
             {"unityInterstitialIDIOS", &S::unityInterstitialIDIOS},
             {"unityRewardVideoIDIOS", &S::unityRewardVideoIDIOS},
             {"cbAppIDAndroid", &S::cbAppIDAndroid},
             {"cbSignatureAndroid", &S::cbSignatureAndroid},
             {"cbAppIDIOS", &S::cbAppIDIOS},
             {"cbSignatureIOS", &S::cbSignatureIOS},
             {"cbAppIDAmazon", &S::cbAppIDAmazon},
             {"cbSignatureAmazon", &S::cbSignatureAmazon}})
      m[name] = string_reader(member);
    for (auto [name, member] : std::initializer_list<std::pair<const char*, S::AdmobAd S::*>>{
             {"bannerSimpleAndroid", &S::bannerSimpleAndroid},
             {"bannerSimpleIOS", &S::bannerSimpleIOS},
             {"bannerSimpleAndroid02", &S::bannerSimpleAndroid02},
             {"bannerSimpleIOS02", &S::bannerSimpleIOS02},
             {"bannerRectAndroid", &S::bannerRectAndroid},
             {"bannerRectIOS", &S::bannerRectIOS},
             {"appOpenAndroid", &S::appOpenAndroid},
             {"appOpenIOS", &S::appOpenIOS},
             {"interstitialAndroid", &S::interstitialAndroid},
             {"interstitialIOS", &S::interstitialIOS},
             {"rewardedInterstitialAndroid", &S::rewardedInterstitialAndroid},
             {"rewardedInterstitialIOS", &S::rewardedInterstitialIOS},
             {"rewardedAndroid", &S::rewardedAndroid},
             {"rewardedIOS", &S::rewardedIOS}})
      m[name] = admob_reader(member);
    // The three banner positions accept the same six names, and each reader holds its own copy of
    // the list.
    m["bannerSimplePosition"] = enum_reader(&S::bannerSimplePosition, pos);
    m["bannerSimplePosition02"] = enum_reader(&S::bannerSimplePosition02, pos);
    m["bannerRectPosition"] = enum_reader(&S::bannerRectPosition, pos);
    m["cbTargetPlatform"] = enum_reader(&S::cbTargetPlatform, std::vector<std::pair<const char*, TargetPlatform>>{
                                                                  {"GooglePlay", TargetPlatform::GooglePlay},
                                                                  {"IOS", TargetPlatform::IOS},
                                                                  {"AMAZON", TargetPlatform::AMAZON}});
    return m;
  }();
  return r;
}

}  // namespace

void read_ad_settings(const json& j, AdSettings& out, Problems& problems) {
  if (!j.is_object()) {
    problems.push_back("settings: expected an object of the ad settings fields");
    return;
  }
  size_t position = 0;
  for (auto& [k, v] : j.items()) {
    // A "comment" is skipped but still counted, so the position in a message refers to all keys of
    // the object.
    if (k != "comment") {
      auto it = readers().find(k);
      if (it != readers().end()) {
        it->second(v, out, "settings." + k, problems);
      } else {
        std::vector<std::string> names;
        for (auto& [name, reader] : readers()) names.push_back(name);
        std::string what = unknown_key(k, names, position);
        // The 11 characters replaced are "unknown key", so the text becomes: settings: unknown
        // field "cbAppID". Rewording unknown_key means adjusting this count.
        problems.push_back("settings: " + what.replace(0, 11, "unknown field"));
      }
    }
    ++position;
  }
}

void read_sequences(const json& j, const std::string& place, std::vector<AdNetworkSequence>& out, Problems& problems) {
  // Cleared first, so the result replaces an earlier list and is empty when the value is not an
  // array.
  out.clear();
  if (!j.is_array()) {
    problems.push_back(place + ": expected an array of {\"adNetworks\": [...]}");
    return;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    std::string at = place + "[" + std::to_string(i) + "]";
    const json& s = j[i];
    AdNetworkSequence seq;
    // The order of the tests matters: reading a missing key from a const json object is undefined,
    // so contains() comes before the lookup. The size test refuses any further key.
    if (!s.is_object() || !s.contains("adNetworks") || !s["adNetworks"].is_array() || s.size() != 1) {
      problems.push_back(at + ": expected {\"adNetworks\": [\"ADMOB\", \"UNITY\", \"CHARTBOOST\", ...]}");
      // A bad entry still takes its place as an empty sequence. Callers choose sequences by index,
      // and dropping entry 0 would make entry 1 answer to number 0.
      out.push_back(seq);
      continue;
    }
    for (size_t k = 0; k < s["adNetworks"].size(); ++k) {
      const json& n = s["adNetworks"][k];
      bool ok = false;
      for (ADNetWork net : {ADNetWork::UNITY, ADNetWork::ADMOB, ADNetWork::CHARTBOOST})
        if (n.is_string() && n.get<std::string>() == to_string(net)) {
          seq.adNetworks.push_back(net);
          ok = true;
        }
      // Only the bad name is left out. ["ADMOB", "X", "UNITY"] gives ADMOB and UNITY, with a
      // problem reported at adNetworks[1].
      if (!ok) problems.push_back(at + ".adNetworks[" + std::to_string(k) + "]: expected UNITY, ADMOB or CHARTBOOST");
    }
    out.push_back(seq);
  }
}

}  // namespace Corvane
