// The simulated ad networks behind platform/ads.h.
//
// One simulator serves the running engine. Its clock is the engine's unscaled clock (headless:
// deterministic, 1/60 s a frame) or, once start_worker() ran, a steady clock on a worker thread
// that fires the SDK callbacks off the frame loop, as real SDKs do. Either way the work that SDK
// callbacks post with ExecuteInUpdate runs on the frame loop, at the start of frame step 4, from
// one item the simulator keeps on Engine::post. A new engine gets a fresh simulator state (the
// profile is read again from <scenes>/ads.json, "simulation").
//
// Profile: per network a fill rate (chance a load succeeds), a load latency, the length of a
// full-screen ad, whether the viewer finishes rewarded videos, and an initialisation latency;
// per unit id, placement or location optional fill and latency that win over the network's.
// Outcomes are drawn from the simulator's own seeded generator, never the game's.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads.h"

namespace ph {
class Engine;
}

namespace ph::ads {

enum class Network { Admob = 0, Unity = 1, Chartboost = 2 };
enum class ScreenKind { Interstitial, Rewarded, Banner, Rect, AppOpen };
const char* to_string(Network n);      // "ADMOB", "UNITY", "CHARTBOOST"
const char* to_string(ScreenKind k);   // "interstitial", "rewarded", "banner", "rect", "app_open"
std::optional<Network> network_from(std::string_view name);
std::optional<ScreenKind> screen_kind_from(std::string_view name);

struct NetworkProfile {
  double fill = 1.0;          // 0..1
  double latency = 0.5;       // s from a load request to its result
  double video_length = 5.0;  // s a full-screen ad stays up
  bool finish = true;         // rewarded videos are watched to the end (else closed halfway, no reward)
  double init_latency = 0.2;  // s an SDK takes to initialise
};

struct UnitProfile {
  std::optional<double> fill;
  std::optional<double> latency;
};

struct SimulationProfile {
  uint64_t seed = 1;
  std::array<NetworkProfile, 3> networks;  // by Network
  std::map<std::string, UnitProfile, std::less<>> units;
};

// Reads a "simulation" object; problems are appended as "simulation.<field>: reason".
SimulationProfile parse_simulation(const nlohmann::json& j, std::vector<std::string>& problems);

// An ad on screen now.
struct ShownAd {
  Network network;
  ScreenKind kind;
  std::string unit;
  admob::AdSize size{320, 50};                                 // banners, in dp
  admob::AdPosition position = admob::AdPosition::Bottom;      // banners: where the view sits
};

class Simulator {
 public:
  static Simulator& get();  // bound to the running engine (a new engine resets it)
  static Simulator& raw();  // the same object without binding: safe from any thread

  // --- profile (changes apply to loads and shows requested from now on)
  NetworkProfile& profile(Network n);
  void set_unit(const std::string& unit, UnitProfile p);
  void set_profile(SimulationProfile p);

  // --- clocks and threads
  void start_worker();   // callbacks from a worker thread on a steady clock from now on
  void stop_worker();    // back to the engine's unscaled clock
  bool worker_running() const { return worker_on_.load(); }
  double now() const;

  // --- what is on screen
  bool on_screen(std::optional<Network> network, ScreenKind kind) const;
  std::vector<ShownAd> shown() const;

  // --- the device
  void set_app_state(admob::AppState state);  // the application went to the background / came back
  void close_banners();                        // the SDK takes every loaded AdMob banner away (closed event)
  size_t pending_events() const;

  // --- SDK internals (sdk.cpp)
  struct Banner;
  struct FullScreen;
  void post_to_loop(std::function<void()> work);  // any thread
  void log(std::string line);                      // any thread; reaches the engine log on the loop

  void admob_initialize(std::function<void()> done);
  uint64_t banner_create(Network n, const std::string& unit, admob::AdSize size, admob::AdPosition position);
  void banner_subscribe(uint64_t id, admob::BannerView::Events ev);
  void banner_load(uint64_t id);
  void banner_show(uint64_t id, bool show);
  void banner_destroy(uint64_t id);
  void full_screen_load(admob::Format f, const std::string& unit, admob::FullScreenAd::LoadDone done);
  bool full_screen_can_show(uint64_t id) const;
  void full_screen_subscribe(uint64_t id, admob::FullScreenAd::Events ev);
  void full_screen_show(uint64_t id, std::function<void(const admob::Reward&)> on_reward);
  void full_screen_destroy(uint64_t id);
  int app_state_subscribe(std::function<void(admob::AppState)> fn);
  void app_state_unsubscribe(int id);

  void unity_initialize(const std::string& game_id, unity::InitializationListener l);
  bool unity_initialized() const;
  void unity_load(const std::string& placement, unity::PlacementKind kind, unity::LoadListener l);
  void unity_show(const std::string& placement, unity::ShowListener l);
  void unity_banner_load(const std::string& placement, std::function<void()> loaded, std::function<void(std::string)> failed);
  void unity_banner_show(const std::string& placement);
  void unity_banner_hide();

  void cb_start(const std::string& app_id, const std::string& signature, chartboost::Delegate d);
  bool cb_initialized() const;
  void cb_cache(bool rewarded, const std::string& location);
  bool cb_has(bool rewarded, std::string_view location) const;
  void cb_show(bool rewarded, const std::string& location);

  // Reads a JSON file; a parse problem names the file and line but never quotes its text.
  static nlohmann::json read_json_quietly(const std::filesystem::path& file, std::vector<std::string>& problems);

  ~Simulator();

 private:
  Simulator() = default;
  void ensure_bound();
  void arm(std::shared_ptr<int> token);
  void engine_gone();
  void reset_state();
  void tick();  // on the loop: run posted work, then (headless) the due events
  void run_due_events();
  void worker_main();
  // Schedules fn at now + delay (simulated time). Caller holds mu_.
  void schedule_locked(double delay, std::function<void()> fn);
  bool draw_fill_locked(Network n, const std::string& unit);
  double latency_locked(Network n, const std::string& unit) const;
  double length_locked(Network n) const { return profile_.networks[static_cast<int>(n)].video_length; }
  bool finish_locked(Network n) const { return profile_.networks[static_cast<int>(n)].finish; }
  void add_on_screen_locked(uint64_t id, Network n, ScreenKind k, const std::string& unit);
  void remove_on_screen_locked(uint64_t id);

  struct Event {
    double due;
    uint64_t seq;
    std::function<void()> fn;
  };

  mutable std::mutex mu_;
  std::condition_variable cv_;
  Engine* engine_ = nullptr;
  std::weak_ptr<void> bound_;  // alive while our tick sits in the engine's queue
  SimulationProfile profile_;
  std::mt19937_64 rng_{1};
  std::vector<Event> events_;
  uint64_t seq_ = 0;
  uint64_t next_id_ = 1;
  std::vector<std::function<void()>> outbox_;  // work for the frame loop

  std::map<uint64_t, std::shared_ptr<Banner>> banners_;
  std::map<uint64_t, std::shared_ptr<FullScreen>> full_screens_;
  struct OnScreen {
    uint64_t id;
    ShownAd ad;
  };
  std::vector<OnScreen> on_screen_;
  std::map<int, std::function<void(admob::AppState)>> app_state_subs_;
  int next_sub_ = 1;
  bool admob_init_ = false, admob_initializing_ = false;
  std::vector<std::function<void()>> admob_init_waiters_;

  bool unity_init_ = false, unity_initializing_ = false;
  std::vector<unity::InitializationListener> unity_init_waiters_;
  std::map<std::string, unity::PlacementKind, std::less<>> unity_loaded_;
  std::string unity_banner_placement_;
  bool unity_banner_loaded_ = false, unity_banner_showing_ = false;

  bool cb_init_ = false;
  std::string cb_app_id_, cb_signature_;  // the signature is kept for the SDK only: never logged
  std::shared_ptr<chartboost::Delegate> cb_delegate_;
  std::map<std::string, bool, std::less<>> cb_interstitial_, cb_rewarded_;

  std::thread worker_;
  std::atomic<bool> worker_on_{false};
  bool worker_stop_ = false;
  double clock_offset_ = 0;  // worker clock = steady seconds + offset, continuous with the engine's
};

}  // namespace ph::ads
