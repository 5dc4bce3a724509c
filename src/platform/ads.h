// Ad mediation: the surface of the three ad networks' SDKs (AdMob, UNITY, Chartboost), simulated.
//
// Rule one: every callback an SDK hands back (load results, show events, rewards, app state)
// arrives OFF the frame loop. A callback only posts the real work with ExecuteInUpdate, which
// runs it on the frame loop at the start of the next Update pass (frame step 4):
//
//   view.subscribe({.loaded = [self = ph::Ref<AdmobBanner>(this)] {
//     ph::ads::ExecuteInUpdate([self] { if (self) self->on_loaded(); });   // Ref, never `this`
//   }});
//
// Capture Refs (plain numbers) and never dereference them in the callback itself; resolve them
// inside the posted work. The calls below (load, show, hide, queries) are made on the frame loop.
//
// The networks are simulated (src/engine/ads): fill rate, load latency, video length and whether
// the viewer finishes come from the "simulation" object of scenes/ads.json and the drive verb
// `ads`. Headless they run on the simulated real-time clock, so runs are deterministic; the
// windowed game may run them on a worker thread, as real SDKs do.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ph {

class Component;
struct ClassInfo;

namespace ads {

// Posts work from an SDK callback to the frame loop (the AdMob SDK's "main-thread executor").
void ExecuteInUpdate(std::function<void()> work);

struct AdError {
  std::string message;
};

// ---------------------------------------------------------------------------------------------
// AdMob

namespace admob {

void Initialize(std::function<void()> on_complete);  // once per run; completion off the loop

struct AdRequest {};  // the default request: no keywords, extras or consent information

struct AdSize {
  int width = 320, height = 50;
  bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kBanner{320, 50};           // the standard banner
inline constexpr AdSize kMediumRectangle{300, 250};  // the medium rectangle

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner view: created with a unit, a size and a position; shows its ad once loaded and shown.
class BannerView {
 public:
  struct Events {
    std::function<void()> loaded;
    std::function<void(const AdError*)> load_failed;  // the error may be absent
    std::function<void()> closed;                       // the SDK took the banner away
  };
  BannerView(std::string unit_id, AdSize size, AdPosition position);
  ~BannerView();  // destroys the view
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void subscribe(Events events);  // replaces any earlier handlers
  void unsubscribe();
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();  // no more events; off screen
  AdSize size() const;
  AdPosition position() const;
  const std::string& unit_id() const;

 private:
  uint64_t id_;
  std::string unit_;
  AdSize size_;
  AdPosition position_;
};

enum class Format { Interstitial, Rewarded, RewardedInterstitial, AppOpen };

struct Reward {
  std::string type;
  double amount = 0;
};

// A loaded full-screen ad (interstitial, rewarded, rewarded interstitial, app-open).
class FullScreenAd {
 public:
  struct Events {
    std::function<void()> paid;
    std::function<void()> impression;
    std::function<void()> presented;                      // full-screen content opened
    std::function<void()> dismissed;                      // full-screen content closed
    std::function<void(const AdError&)> failed_to_present;
  };
  using LoadDone = std::function<void(std::shared_ptr<FullScreenAd> ad, const AdError* error)>;

  // Loads an ad; `done` gets the ad (or null) and an error (or null), off the loop.
  static void Load(Format format, std::string unit_id, const AdRequest& request, LoadDone done);

  ~FullScreenAd();
  Format format() const { return format_; }
  const std::string& unit_id() const { return unit_; }
  bool CanShowAd() const;          // loaded, not yet shown, not destroyed
  void subscribe(Events events);   // replaces any earlier handlers
  void unsubscribe();
  // Shows the ad; for the rewarded formats `on_reward` runs (off the loop) when the user earned it.
  void Show(std::function<void(const Reward&)> on_reward = {});
  void Destroy();

  // Made by the SDK when a load succeeds.
  FullScreenAd(uint64_t id, Format format, std::string unit) : id_(id), format_(format), unit_(std::move(unit)) {}

 private:
  uint64_t id_;
  Format format_;
  std::string unit_;
};

// The application going to the background and back (the app-open ad's cue).
enum class AppState { Background, Foreground };
const char* to_string(AppState s);  // "Background", "Foreground"
int subscribe_app_state(std::function<void(AppState)> handler);  // off the loop; returns an id
void unsubscribe_app_state(int id);

}  // namespace admob

// ---------------------------------------------------------------------------------------------
// UNITY

namespace unity {

enum class PlacementKind { Interstitial, Rewarded };
enum class ShowCompletionState { COMPLETED, SKIPPED, UNKNOWN };

struct InitializationListener {
  std::function<void()> complete;
  std::function<void(std::string message)> failed;
};
struct LoadListener {
  std::function<void(std::string placement)> loaded;
  std::function<void(std::string placement, std::string message)> failed;
};
struct ShowListener {
  std::function<void(std::string placement)> start;
  std::function<void(std::string placement, ShowCompletionState state)> complete;
  std::function<void(std::string placement, std::string message)> failed;
};

void Initialize(std::string game_id, bool test_mode, InitializationListener listener);
bool isInitialized();
void Load(std::string placement, PlacementKind kind, LoadListener listener);
void Show(std::string placement, ShowListener listener);

void BannerLoad(std::string placement, std::function<void()> loaded, std::function<void(std::string message)> failed);
void BannerShow(std::string placement);
void BannerHide();

// The SDK's metadata setter, e.g. the consent answer: SetMetaData("gdpr", "consent", "true").
void SetMetaData(std::string category, std::string key, std::string value);

}  // namespace unity

// ---------------------------------------------------------------------------------------------
// Chartboost

namespace chartboost {

struct Delegate {
  std::function<void(bool ok)> didInitialize;
  std::function<void(std::string location)> didCacheInterstitial;
  std::function<void(std::string location, std::string error)> didFailToLoadInterstitial;
  std::function<void(std::string location)> didDismissInterstitial;
  std::function<void(std::string location)> didCacheRewardedVideo;
  std::function<void(std::string location, std::string error)> didFailToLoadRewardedVideo;
  std::function<void(std::string location, int reward)> didCompleteRewardedVideo;
  std::function<void(std::string location)> didDismissRewardedVideo;
};

// The app signature is a secret: the SDK keeps it and never logs it.
void StartWithAppId(std::string app_id, std::string app_signature, Delegate delegate);
bool isInitialized();
void CacheInterstitial(std::string location);
bool HasInterstitial(std::string_view location);
void ShowInterstitial(std::string location);
void CacheRewardedVideo(std::string location);
bool HasRewardedVideo(std::string_view location);
void ShowRewardedVideo(std::string location);

}  // namespace chartboost

// ---------------------------------------------------------------------------------------------
// The settings asset and lookups the ad code needs

// Reads a JSON asset from the scenes folder ("ads.json"). On failure returns null and appends a
// problem that names the file and the line, never its contents. Also checks the asset's
// "simulation" object, appending its problems.
nlohmann::json read_ads_asset(std::string_view file_name, std::vector<std::string>& problems);

// The first enabled component of exactly this class on an active object of the loaded scenes
// (survivors first, then file order); null when there is none. The ad manager's single-instance
// accessor uses it.
Component* find_first_of_class(const ClassInfo& cls);

}  // namespace ads
}  // namespace ph
