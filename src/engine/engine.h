// The engine: one world of scene objects, the frame loop, the scheduler of delayed calls and
// routines, scene loading and the services behind src/platform.
//
// One frame (the order game code relies on):
//   1. scene changes requested during the previous frame take effect
//   2. Start for every enabled component that has not started yet
//   3. fixed steps (0.02 s of scaled time each): FixedUpdate, physics step, trigger/collision events
//   4. Update (the ad executor queue drains first)
//   5. routines waiting a frame or for seconds resume; then due delayed calls
//   6. LateUpdate (after another Start pass)
//   7. rendering (windowed only), then routines waiting for the end of the frame
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/frame_stats.h"
#include "engine/scene_loader.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace ph {

class PreferenceStore;
class FeedbackState;
class Camera;
class Collider;
class NavAgent;
namespace physics { class World; }
namespace nav { class NavMesh; class Crowd; }

// In the data directory: this run's log and the one before.
inline constexpr const char* kLogFileName = "prankhouse.log";
inline constexpr const char* kPreviousLogFileName = "prankhouse.previous.log";

struct EngineOptions {
  std::filesystem::path scenes_dir;   // where build.json and the scene files live
  std::filesystem::path data_dir;     // preference store; empty: no store (tests that need none)
  uint64_t seed = 1;
  std::filesystem::path assets_dir;   // sounds/ and other media; empty: the source tree's assets/
  std::filesystem::path log_file;     // --log: every log line goes here too
  bool log_to_stderr = false;         // --verbose: the game's debug lines on stderr (warnings always)
  bool headless = true;
  int64_t clock_start_utc = 1735689600;  // 2025-01-01T00:00:00Z
  std::filesystem::path frame_stats_file;  // non-empty: every frame's wall time is kept for it
};

// A scene file problem: every one found, each with file, object path, field and reason.
class SceneError : public std::runtime_error {
 public:
  explicit SceneError(std::vector<std::string> problems);
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

// A log file that cannot be written (--log in a missing folder, a read-only data directory).
class LogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Engine components live in a static library, so they are registered by name explicitly.
void register_builtin_components();

class Engine {
 public:
  explicit Engine(EngineOptions options);  // throws PrefsError (the store), LogError, SceneError (the clips)
  ~Engine();
  static Engine& get();      // the running engine
  static bool exists();

  // --- frame loop
  void frame(double unscaled_dt = 1.0 / 60.0);  // one whole frame
  void run_frames(uint64_t n) { for (uint64_t i = 0; i < n; ++i) frame(); }
  bool quit_requested() const { return quit_; }
  FrameStats& frame_stats() { return frame_stats_; }  // wall time of each frame, once started
  void request_quit() { quit_ = true; }
  std::function<void()> render_hook;  // step 7, windowed only
  std::function<void(double)> frame_start_hook;  // before anything of a frame runs (the recorder reads its input)

  // --- clocks
  double game_time() const { return game_time_; }
  double real_time() const { return real_time_; }
  float delta_time() const { return in_fixed_ ? kFixedStep : static_cast<float>(delta_); }
  float unscaled_delta() const { return static_cast<float>(unscaled_delta_); }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  uint64_t frame_count() const { return frame_; }
  bool in_render_phase() const { return phase_ == 7; }
  static constexpr float kFixedStep = 0.02f;

  // --- scenes
  void load_scene(std::string_view name);   // takes effect at step 1 of the next frame
  void load_scene(int build_index);
  std::shared_ptr<class AsyncOperation> load_scene_async(std::string_view name);
  std::shared_ptr<class AsyncOperation> load_scene_async(int build_index);
  void load_scene_now(std::string_view name);  // tests and the driver's start: switch at once
  const std::string& scene_name() const { return scene_name_; }
  int scene_index() const;
  std::string scene_file(std::string_view name) const;  // file for a scene name; "" if unknown
  const std::vector<std::string>& build_scenes() const { return build_; }
  const SceneSettings& scene_settings() const { return settings_; }
  void validate_all_scenes();  // throws SceneError listing every problem in every scene

  // --- objects
  const std::vector<std::unique_ptr<GameObject>>& survivors() const { return survivors_; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  void add_root(std::unique_ptr<GameObject> o);
  // Objects depth-first in file order, survivors first; inactive subtrees only if include_inactive,
  // and never one being destroyed. An inline walk: lookups run it many times a frame.
  template <class F> void for_each_object(F&& fn, bool include_inactive) const {
    static_assert(std::is_void_v<std::invoke_result_t<F&, GameObject&>>,
                  "for_each_object visits every object; find_object stops at a match");
    find_object([&](GameObject& o) { fn(o); return false; }, include_inactive);
  }
  // The first object of that walk for which pred holds; the walk stops there.
  template <class Pred> GameObject* find_object(Pred&& pred, bool include_inactive) const {
    for (auto* list : {&survivors_, &roots_})
      for (size_t i = 0; i < list->size(); ++i)
        if (GameObject* found = find_below(*(*list)[i], pred, include_inactive)) return found;
    return nullptr;
  }
  GameObject* find_by_path(std::string_view path) const;  // active or not
  // The first active object with this tag in the walk above, and all of them in walk order.
  // Kept until the structure or any tag changes: the feedback asks for the player every frame.
  GameObject* find_with_tag(std::string_view tag);
  std::vector<GameObject*> find_all_with_tag(std::string_view tag);
  void tags_changed() { ++tags_version_; }
  // Moves on whenever an object or component may have come or gone, been shown or hidden: a walk
  // of the objects gives the same list while it stays the same.
  uint64_t structure_version() const { return structure_version_; }
  void destroy(GameObject* o);
  void dont_destroy_on_load(GameObject* o);
  // Aliases of referenced objects for the driver: "<owner>.<field>" and unique bare field names.
  std::multimap<std::string, Ref<GameObject>, std::less<>>& aliases() { return aliases_; }

  // --- lifecycle helpers used by GameObject and Component
  void activate_subtree(GameObject& o);    // Awake (first time) + OnEnable, inside the call
  void deactivate_subtree(GameObject& o);  // OnDisable, routines end
  void component_added(Component& c);
  void component_enabled_changed(Component& c, bool now_enabled);

  // --- delayed calls
  void invoke(Component& c, std::string_view operation, float delay);
  void cancel_invoke(const Component& c, std::optional<std::string_view> operation);
  bool is_invoking(const Component& c, std::optional<std::string_view> operation) const;

  // --- routines
  void start_routine(Component& owner, Routine routine);
  void stop_routines(const Component& owner);
  size_t routine_count() const { return routines_.size(); }

  // --- services
  PreferenceStore* prefs() { return prefs_.get(); }
  FeedbackState& feedback() const { return *feedback_; }  // what the player is told (platform/feedback.h)
  physics::World& physics() { return *physics_; }
  // Log lines go to the log sink tests read, to the log file in the data directory and to --log.
  // Debug lines reach stderr only with --verbose; warnings ("warning: " + line) always do.
  void log(std::string_view line);
  void warn(std::string_view line);
  const std::vector<std::string>& log_lines() const { return log_lines_; }
  const std::string& log_error() const { return log_error_; }  // why the log file stopped taking lines; "" if it did not
  std::mt19937_64& rng() { return rng_; }
  int64_t utc_now() const;   // seconds; advances with the unscaled clock
  void set_utc(int64_t seconds);
  bool headless() const { return options_.headless; }
  const EngineOptions& options() const { return options_; }
  std::function<bool(std::string_view)> open_url_hook;  // tests may watch links opened

  // The application went to the background (or came back): every active component hears
  // OnApplicationPause at once, then the ad SDKs (the app-open ad's cue), so the game is paused
  // before any ad can show.
  void set_application_state(bool foreground);

  // Work posted from other threads (ad SDK callbacks), run at the start of step 4.
  void post(std::function<void()> fn);

  // Navigation: the scene's mesh (when its settings ask for one) and its crowd of agents.
  const nav::NavMesh* navmesh() const { return navmesh_.get(); }
  nav::Crowd* crowd() { return crowd_.get(); }
  const std::vector<Ref<NavAgent>>& agents() const { return agents_; }  // walking the crowd now
  void add_agent(NavAgent& a);
  void remove_agent(NavAgent& a);
  void log_quiet(std::string_view line) { log_lines_.emplace_back(line); }  // for tests, not the console

  // Collider bookkeeping for the physics bridge.
  void register_collider(Collider& c);
  void unregister_collider(Collider& c);
  void sync_physics();  // pushes moved transforms into the physics world
  void mark_moved(GameObject& o);

 private:
  struct DelayedCall {
    double due;
    uint64_t seq;
    Ref<Component> target;
    std::string operation;
  };
  struct RoutineEntry {
    Ref<Component> owner;
    Routine::Handle handle;
    bool running = false;
    bool stop_requested = false;
  };

  void switch_scene(const std::string& name);
  void destroy_tree_callbacks(GameObject& o);
  void run_start_pass();
  void fixed_step();
  void dispatch_physics_events();
  void run_routines(bool end_of_frame);
  void run_delayed_calls();
  void flush_destroyed();
  void build_navigation();
  void check_waypoints(const std::vector<std::pair<std::string, Ref<GameObject>>>& waypoints);
  void update_navigation();
  void drop_routines_if(const std::function<bool(const RoutineEntry&)>& pred);
  void kill_routine(RoutineEntry& e);
  bool loading_ = false;

  EngineOptions options_;
  std::vector<std::string> build_;
  template <class Pred> static GameObject* find_below(GameObject& o, Pred& pred, bool include_inactive) {
    if ((!include_inactive && !o.active_self()) || o.pending_destroy) return nullptr;
    if (pred(o)) return &o;
    for (size_t i = 0; i < o.children().size(); ++i)  // pred may add children
      if (GameObject* found = find_below(*o.children()[i], pred, include_inactive)) return found;
    return nullptr;
  }

  std::vector<std::unique_ptr<GameObject>> survivors_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::string scene_name_;
  SceneSettings settings_;
  std::optional<std::string> pending_scene_;
  std::vector<std::shared_ptr<class AsyncLoad>> async_loads_;
  std::multimap<std::string, Ref<GameObject>, std::less<>> aliases_;
  SceneFileCache scene_files_;  // the autoplay and the menus load the same few scenes again and again

  double game_time_ = 0, real_time_ = 0, delta_ = 0, unscaled_delta_ = 0, fixed_accum_ = 0;
  float time_scale_ = 1.f;
  uint64_t frame_ = 0;
  int phase_ = 0;
  bool in_fixed_ = false;
  bool quit_ = false;
  FrameStats frame_stats_;
  void run_frame(double unscaled_dt);

  std::vector<DelayedCall> calls_;
  uint64_t call_seq_ = 0;
  std::vector<std::shared_ptr<RoutineEntry>> routines_;
  std::vector<GameObject*> to_destroy_;
  // Components of the active objects in walk order, one list per callback they override, rebuilt
  // only after the set can have changed (activation, components added, objects destroyed, scene
  // switches). A walk holds its lists, so a rebuild during it leaves the walk's snapshot alone.
  struct FrameLists {
    std::vector<Ref<Component>> fixed_update, update, late_update;
  };
  uint64_t structure_version_ = 0;
  uint64_t lists_version_ = UINT64_MAX;
  std::shared_ptr<const FrameLists> lists_;
  std::vector<Ref<Component>> unstarted_;  // live components not started yet, in walk order
  void structure_changed() { ++structure_version_; }
  struct TagLookup {
    std::string tag;
    bool all;  // every object with the tag, or only the first
    uint64_t structure_version, tags_version;
    std::vector<Ref<GameObject>> found;
  };
  uint64_t tags_version_ = 0;
  std::vector<TagLookup> tag_lookups_;
  const TagLookup& tag_lookup(std::string_view tag, bool all);
  std::shared_ptr<const FrameLists> frame_lists();

  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<FeedbackState> feedback_;
  std::unique_ptr<physics::World> physics_;
  std::vector<Ref<Collider>> moved_colliders_;
  std::unique_ptr<nav::NavMesh> navmesh_;
  std::unique_ptr<nav::Crowd> crowd_;
  std::vector<Ref<NavAgent>> agents_;
  std::vector<std::string> log_lines_;
  std::vector<std::unique_ptr<std::ofstream>> log_files_;  // the data directory's, --log's
  void open_log_files();
  void write_log(std::string_view line, bool to_stderr);
  std::set<std::string> warned_;
  std::string log_error_;
  std::mt19937_64 rng_;
  double utc_base_ = 0;
  bool clock_overridden_ = false;
  std::mutex post_mutex_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace ph
