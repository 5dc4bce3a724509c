// platform/ads.h on the simulator: the SDK calls game code makes, and the lookups it needs.
#include "engine/ads/simulator.h"
#include "engine/engine.h"
#include "platform/reflect.h"

namespace ph::ads {

using nlohmann::json;

// Uses raw(), so queuing work doesn't bind the simulator to an engine. The work waits in the
// outbox for the next tick, which makes this the way back to the engine's loop from a callback on
// the worker thread.
void ExecuteInUpdate(std::function<void()> work) { Simulator::raw().post_to_loop(std::move(work)); }

// ---------------------------------------------------------------------------------------------
// AdMob

namespace admob {

void Initialize(std::function<void()> on_complete) { Simulator::get().admob_initialize(std::move(on_complete)); }

// Members are initialised in the order the class declares them, so id_ has to be declared before
// unit_: banner_create reads unit_id, which is then moved from.
BannerView::BannerView(std::string unit_id, AdSize size, AdPosition position)
    : id_(Simulator::get().banner_create(Network::Admob, unit_id, size, position)), unit_(std::move(unit_id)), size_(size),
      position_(position) {}
// get() could rebind and reset the whole simulator from inside a destructor; raw() just looks the
// id up under the lock. After an explicit Destroy() the id is already gone and this does nothing.
BannerView::~BannerView() { Simulator::raw().banner_destroy(id_); }  // any thread
void BannerView::subscribe(Events events) { Simulator::get().banner_subscribe(id_, std::move(events)); }
// Swaps in an empty set of handlers. A load still pending reads the handlers when it comes due, so
// its result then goes unreported.
void BannerView::unsubscribe() { Simulator::get().banner_subscribe(id_, {}); }
// The request's contents are ignored; fill and latency come from the simulation profile.
void BannerView::LoadAd(const AdRequest&) { Simulator::get().banner_load(id_); }
void BannerView::Show() { Simulator::get().banner_show(id_, true); }
void BannerView::Hide() { Simulator::get().banner_show(id_, false); }
void BannerView::Destroy() { Simulator::get().banner_destroy(id_); }
AdSize BannerView::size() const { return size_; }
AdPosition BannerView::position() const { return position_; }
const std::string& BannerView::unit_id() const { return unit_; }

// No ad object exists yet at this point. The simulator makes one when the load comes due with a
// fill and hands it to done, or passes a null ad and an error.
void FullScreenAd::Load(Format format, std::string unit_id, const AdRequest&, LoadDone done) {
  Simulator::get().full_screen_load(format, unit_id, std::move(done));
}
// As with the banner, raw() avoids rebinding, and an id that was destroyed earlier is simply not
// found.
FullScreenAd::~FullScreenAd() { Simulator::raw().full_screen_destroy(id_); }  // any thread
bool FullScreenAd::CanShowAd() const { return Simulator::get().full_screen_can_show(id_); }
void FullScreenAd::subscribe(Events events) { Simulator::get().full_screen_subscribe(id_, std::move(events)); }
void FullScreenAd::unsubscribe() { Simulator::get().full_screen_subscribe(id_, {}); }
void FullScreenAd::Show(std::function<void(const Reward&)> on_reward) {
  // An ad can be shown once. A second call ends in failed_to_present, provided a handler for it is
  // subscribed.
  Simulator::get().full_screen_show(id_, std::move(on_reward));
}
void FullScreenAd::Destroy() { Simulator::get().full_screen_destroy(id_); }

const char* to_string(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }
int subscribe_app_state(std::function<void(AppState)> handler) { return Simulator::get().app_state_subscribe(std::move(handler)); }
void unsubscribe_app_state(int id) { Simulator::get().app_state_unsubscribe(id); }

}  // namespace admob

// ---------------------------------------------------------------------------------------------
// UNITY

namespace unity {

// The unnamed flag is ignored; the simulated network behaves the same for either value.
void Initialize(std::string game_id, bool, InitializationListener listener) {
  Simulator::get().unity_initialize(game_id, std::move(listener));
}
bool isInitialized() { return Simulator::get().unity_initialized(); }
void Load(std::string placement, PlacementKind kind, LoadListener listener) {
  Simulator::get().unity_load(placement, kind, std::move(listener));
}
void Show(std::string placement, ShowListener listener) { Simulator::get().unity_show(placement, std::move(listener)); }
void BannerLoad(std::string placement, std::function<void()> loaded, std::function<void(std::string)> failed) {
  Simulator::get().unity_banner_load(placement, std::move(loaded), std::move(failed));
}
void BannerShow(std::string placement) { Simulator::get().unity_banner_show(placement); }
// Takes no placement because the simulator keeps a single UNITY banner slot.
void BannerHide() { Simulator::get().unity_banner_hide(); }
void SetMetaData(std::string category, std::string key, std::string value) {
  // Metadata is written to the log and has no effect on fill, timing or callbacks.
  Simulator::get().log("UNITY metadata " + category + "." + key + " = " + value);
}

}  // namespace unity

// ---------------------------------------------------------------------------------------------
// Chartboost

namespace chartboost {

void StartWithAppId(std::string app_id, std::string app_signature, Delegate delegate) {
  Simulator::get().cb_start(app_id, app_signature, std::move(delegate));
}
bool isInitialized() { return Simulator::get().cb_initialized(); }
// The bool handed to the cb_ calls picks the cache: false for interstitials, true for rewarded
// videos. The same location name can be cached in both.
void CacheInterstitial(std::string location) { Simulator::get().cb_cache(false, location); }
bool HasInterstitial(std::string_view location) { return Simulator::get().cb_has(false, location); }
void ShowInterstitial(std::string location) { Simulator::get().cb_show(false, location); }
void CacheRewardedVideo(std::string location) { Simulator::get().cb_cache(true, location); }
bool HasRewardedVideo(std::string_view location) { return Simulator::get().cb_has(true, location); }
void ShowRewardedVideo(std::string location) { Simulator::get().cb_show(true, location); }

}  // namespace chartboost

// ---------------------------------------------------------------------------------------------
// Asset and lookups

json read_ads_asset(std::string_view file_name, std::vector<std::string>& problems) {
  std::filesystem::path name(file_name);
  // The test works on the text of the path: "a/../x.json" normalises to "x.json" and passes,
  // "a/../../x.json" becomes "../x.json" and is refused. A plain name that starts with two dots is
  // refused as well.
  if (name.empty() || name.is_absolute() || name.lexically_normal().string().starts_with("..")) {
    problems.push_back("the settings asset must be a file name inside the scenes folder");
    return nullptr;
  }
  auto file = Engine::get().options().scenes_dir / name;
  json doc = Simulator::read_json_quietly(file, problems);
  // When reading failed, the reason is already in problems.
  if (doc.is_null()) return doc;
  if (!doc.is_object()) {
    problems.push_back(file.string() + ": expected one JSON object");
    return nullptr;
  }
  // The parsed profile is thrown away here; the call serves to collect its problems, prefixed with
  // the file. Faults in this block don't stop the document from being returned.
  if (doc.contains("simulation")) {
    std::vector<std::string> sim;
    (void)parse_simulation(doc["simulation"], sim);
    for (auto& p : sim) problems.push_back(file.string() + ": " + p);
  }
  return doc;
}

Component* find_first_of_class(const ClassInfo& cls) {
  Component* found = nullptr;
  Engine::get().for_each_object(
      [&](GameObject& o) {
        // The callback can't end the walk, so once something is found the remaining objects are
        // skipped one by one.
        if (found || !o.active_in_hierarchy()) return;
        // Compares the address of the class info, so a component of a derived class does not
        // match. Both the object's hierarchy and the component itself must be switched on.
        for (auto& c : o.components())
          if (&c->class_info() == &cls && c->enabled()) {
            found = c.get();
            return;
          }
      },
      false);
  return found;
}

}  // namespace ph::ads
