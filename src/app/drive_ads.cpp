// Drive verbs of the ads: `ads` changes the simulated networks for the rest of the run, `app`
// sends the application to the background and back (the app-open ad's cue), `expect ad_shown`
// checks what is on screen.
//   {"do": "ads", "network": "CHARTBOOST", "fill": 0, "latency": 2.5, "finish": false}
//   {"do": "app", "state": "background"}
//   {"do": "expect", "ad_shown": "ADMOB", "kind": "rect", "is": true}
#include "app/drive_verbs.h"
#include "engine/ads/simulator.h"
#include "engine/engine.h"
#include "engine/input_state.h"

namespace ph {

namespace {

using nlohmann::json;
using ads::Network;
using ads::Simulator;

void change_networks(Driver&, const json& j) {
  std::string name = j["network"];
  std::vector<Network> nets = {Network::Admob, Network::Unity, Network::Chartboost};
  if (name != "any") nets = {*ads::network_from(name)};
  for (Network n : nets) {
    ads::NetworkProfile& p = Simulator::get().profile(n);
    if (j.contains("fill")) p.fill = j["fill"].get<double>();
    if (j.contains("latency")) p.latency = j["latency"].get<double>();
    if (j.contains("video_length")) p.video_length = j["video_length"].get<double>();
    if (j.contains("finish")) p.finish = j["finish"].get<bool>();
  }
}

void expect_ad_shown(Driver& d, const json& j) {
  std::string name = j["ad_shown"], kind_name = j["kind"];
  std::optional<Network> net;
  if (name != "any") net = ads::network_from(name);
  bool want = j["is"], have = Simulator::get().on_screen(net, *ads::screen_kind_from(kind_name));
  if (want == have) return;
  std::string list;
  for (auto& a : Simulator::get().shown())
    list += (list.empty() ? "" : ", ") + std::string(ads::to_string(a.network)) + " " + ads::to_string(a.kind);
  d.fail("expected " + name + " " + kind_name + (want ? " on screen" : " not on screen") +
         "; on screen: " + (list.empty() ? "nothing" : list));
}

}  // namespace

void add_ads_verbs(DriveVerbs& t) {
  using namespace drive_type;
  const FieldType network = one_of("network", {ads::to_string(Network::Admob), ads::to_string(Network::Unity),
                                               ads::to_string(Network::Chartboost), "any"});
  std::vector<std::string> kinds;
  for (auto k : {ads::ScreenKind::Interstitial, ads::ScreenKind::Rewarded, ads::ScreenKind::Banner, ads::ScreenKind::Rect,
                 ads::ScreenKind::AppOpen})
    kinds.push_back(ads::to_string(k));
  t.verb("ads", "changes the simulated network (or every one) for the rest of the run", change_networks)
      .required("network", network)
      .optional("fill", number(0, 1))
      .optional("latency", number(0, 3600))
      .optional("finish", boolean())
      .optional("video_length", number(0.01, 3600));
  t.verb("app", "sends the application to the background (the game pauses) or brings it back", [](Driver& d, const json& j) {
     send_app_state(d.engine(), j["state"] == "foreground");
   }).required("state", one_of("state", {"background", "foreground"}));
  t.expectation("ad_shown", network, "whether such an ad is on screen now", expect_ad_shown)
      .required("kind", one_of("kind", kinds))
      .required("is", boolean());
}

}  // namespace ph
