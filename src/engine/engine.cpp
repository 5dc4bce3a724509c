/*
 * Runs the game one frame at a time and owns what outlives a frame: object trees, routines,
 * delayed calls, scene requests and logs. frame() wraps run_frame(), which walks numbered phases
 * in a fixed order, from the scene switch through Start, fixed steps, Update, routines and
 * LateUpdate to rendering and the removal of destroyed objects. Changes to the object trees go
 * through structure_changed(), and the callback lists and tag lookups are rebuilt on their next
 * use after that. Game callbacks can create or destroy objects while a loop runs, so the loops
 * over components walk collected Refs and test each one before calling it.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/ads/simulator.h"
#include "engine/feedback.h"
#include "engine/input_state.h"
#include "engine/materials.h"
#include "engine/mixer.h"
#include "engine/nav/crowd.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene_loader.h"
#include "platform/json_file.h"
#include "platform/lighting.h"
#include "platform/scene.h"

namespace ph {

namespace {
// Set as the constructor's last act, so a constructor that throws leaves room for another try, and
// cleared last in the destructor, so teardown callbacks can still call get().
Engine* g_engine = nullptr;
// Slack for rounding in summed times: ten steps of 0.1 add up to just under 1.0, and without it a
// wait due at 1.0 would slip a frame.
constexpr double kTimeEpsilon = 1e-6;
constexpr double kAsyncLoadSeconds = 0.5;
// Caps the catching up after a long frame, so slow physics cannot make every following frame
// longer still.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

// what() gives just the first problem; problems() has them all. The base is initialised first, so
// front() is read before the list is moved away.
SceneError::SceneError(std::vector<std::string> problems)
    : std::runtime_error(problems.empty() ? "scene error" : problems.front()), problems_(std::move(problems)) {}

// A background scene load: progress rises over half a second of unscaled time; the switch
// happens at the start of the frame after it reaches 1.
class AsyncLoad : public AsyncOperation {
 public:
  explicit AsyncLoad(std::string scene) : scene(std::move(scene)) {}
  float progress() const override { return static_cast<float>(progress_); }
  bool done() const override { return done_; }
  std::string scene;
  double progress_ = 0;
  bool done_ = false;
  // A cancelled load leaves the engine's list without ever being done, so a caller still holding
  // the handle sees done() stay false.
  bool cancelled = false;
};

// ---------------------------------------------------------------------------------------------
// Construction

Engine::Engine(EngineOptions options)
    : options_(std::move(options)), feedback_(std::make_unique<FeedbackState>()), rng_(options_.seed) {
  if (g_engine) throw std::logic_error("only one engine may run at a time");
  register_builtin_components();
  if (options_.assets_dir.empty()) options_.assets_dir = PH_SOURCE_ASSETS;
  if (!options_.scenes_dir.empty()) {
    auto build_file = options_.scenes_dir / "build.json";
    std::string error;
    auto j = read_json_file(build_file, error);
    if (!j) throw SceneError({error});
    if (!j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array())
      throw SceneError({build_file.string() + ": expected {\"scenes\": [scene names]}"});
    // Order matters here: a scene's position in this array is its build index, so in ["a", "b"]
    // the scene "b" is 1.
    for (auto& s : (*j)["scenes"]) {
      if (!s.is_string()) throw SceneError({build_file.string() + ": scenes: expected scene names, found " + s.dump()});
      build_.push_back(s.get<std::string>());
    }
  }
  // Without a data directory prefs_ stays null, which is why later uses test it.
  if (!options_.data_dir.empty()) prefs_ = PreferenceStore::open(options_.data_dir / kPrefsFileName);
  open_log_files();
  mixer::load_clips(options_.assets_dir / "sounds");
  materials::load(options_.assets_dir / "textures");
  physics_ = std::make_unique<physics::World>();
  utc_base_ = static_cast<double>(options_.clock_start_utc);
  if (!options_.frame_stats_file.empty()) frame_stats_.start();
  g_engine = this;
}

Engine::~Engine() {
  // Tear the scene down with its callbacks so components can let go of what they hold.
  loading_ = true;
  // Callbacks run for both lists while all trees still exist; the objects themselves are freed
  // only further down.
  for (auto* list : {&roots_, &survivors_})
    for (auto& r : *list) destroy_tree_callbacks(*r);
  // The tree callbacks already stopped routines owned by living components; this catches the rest,
  // such as those whose owner is gone.
  for (auto& e : routines_) kill_routine(*e);
  routines_.clear();
  calls_.clear();
  roots_.clear();
  survivors_.clear();
  crowd_.reset();
  navmesh_.reset();
  physics_.reset();
  g_engine = nullptr;
}

Engine& Engine::get() {
  if (!g_engine) throw std::logic_error("no engine is running");
  return *g_engine;
}
bool Engine::exists() { return g_engine != nullptr; }

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::frame(double unscaled_dt) {
  // Called before the clock starts, so the hook's own time is not part of the measured frame.
  if (frame_start_hook) frame_start_hook(unscaled_dt);
  if (!frame_stats_.recording()) return run_frame(unscaled_dt);
  auto start = std::chrono::steady_clock::now();
  run_frame(unscaled_dt);
  auto end = std::chrono::steady_clock::now();
  // Frame number and scene name are read after the run, so a frame that switches scenes is booked
  // under the new scene.
  frame_stats_.add({frame_, scene_name_, std::chrono::duration<double, std::micro>(end - start).count(),
                    std::chrono::duration<double, std::milli>(end - FrameStats::launch_time()).count()});
}

void Engine::run_frame(double unscaled_dt) {
  // Raised before anything else, so whatever is added during this frame carries the same number
  // and can be told from older components in phase 4.
  ++frame_;
  unscaled_delta_ = unscaled_dt;
  // With a time scale of 0.5, a frame of 0.02 s moves game time by 0.01 s. At 0, game time, fixed
  // steps and game-time waits stand still while real-time waits go on.
  delta_ = unscaled_dt * time_scale_;
  game_time_ += delta_;
  real_time_ += unscaled_dt;
  feedback_->begin_frame();

  // 1. scene changes
  phase_ = 1;
  // Taken and cleared before the switch, so a load requested by the new scene's Awake is kept for
  // the next frame instead of being wiped.
  std::optional<std::string> next = pending_scene_;
  pending_scene_.reset();
  for (auto& a : async_loads_) {
    if (a->cancelled || a->done_) continue;
    // A plain load request, or an earlier finished load in the list, wins over this one. The loser
    // stays at full progress and is cancelled below.
    if (a->progress_ >= 1.0 && !next) {
      next = a->scene;
      a->done_ = true;
    } else {
      // At 1/60 s a frame this adds 1/30, so progress reaches 1 after 30 frames and the switch
      // comes on the 31st.
      a->progress_ += unscaled_dt / kAsyncLoadSeconds;
      if (a->progress_ > 1.0 - kTimeEpsilon) a->progress_ = 1.0;
    }
  }
  if (next) {
    // Done before the switch, so background loads started by the new scene's own callbacks
    // survive.
    for (auto& a : async_loads_)
      if (!a->done_) a->cancelled = true;
    switch_scene(*next);
  }
  std::erase_if(async_loads_, [](auto& a) { return a->done_ || a->cancelled; });

  // 2. Start
  phase_ = 2;
  run_start_pass();

  // 3. fixed steps
  phase_ = 3;
  fixed_accum_ += delta_;
  int steps = 0;
  // The remainder below one step carries over to the next frame. The slack may leave it a hair
  // below zero, which the next frame makes up.
  while (fixed_accum_ + kTimeEpsilon >= kFixedStep && steps < kMaxFixedStepsPerFrame) {
    fixed_accum_ -= kFixedStep;
    fixed_step();
    ++steps;
  }
  // When the cap is hit, at most one step of backlog is kept: a frame worth 20 steps runs 8, and
  // the 12 left are cut to 1. That time is dropped, not simulated later.
  if (steps == kMaxFixedStepsPerFrame) fixed_accum_ = std::min(fixed_accum_, static_cast<double>(kFixedStep));

  // 4. Update
  phase_ = 4;
  {
    // Swapped out under the lock and run without it, so posted work may call post() itself without
    // deadlock; what it posts runs in the next frame.
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(post_mutex_);
      work.swap(posted_);
    }
    for (auto& fn : work) fn();
  }
  // Fixed steps and posted work may have added or activated components, and those need their Start
  // before this frame's Update.
  run_start_pass();
  const auto updating = frame_lists();  // held: a callback may rebuild the lists
  // A component added to a live object during this frame has added_frame_ equal to frame_ and is
  // passed over. One from a loaded scene has 0 and updates at once.
  for (auto& r : updating->update)
    if (Component* c = r.get(); c && c->started_ && c->is_active_and_enabled() && c->added_frame_ < frame_) c->Update();

  // 5. routines, then delayed calls
  phase_ = 5;
  run_routines(false);
  run_delayed_calls();
  update_navigation();

  // 6. LateUpdate
  phase_ = 6;
  run_start_pass();
  const auto late = frame_lists();
  // There is no added-frame test here: a component added in Update gets Start from the pass above
  // and LateUpdate in the same frame.
  for (auto& r : late->late_update)
    if (Component* c = r.get(); c && c->started_ && c->is_active_and_enabled()) c->LateUpdate();

  // 7. rendering, then end-of-frame routines
  phase_ = 7;
  feedback_->end_frame(*this);
  if (render_hook) render_hook();
  run_routines(true);
  phase_ = 0;
  // Destroyed objects go only now, so pointers to them hold through all phases of the frame,
  // rendering included.
  flush_destroyed();
  input_state().end_frame();
}

void Engine::set_application_state(bool foreground) {
  // Rare, so a plain walk over every live component rather than a list of its own.
  std::vector<Ref<Component>> snapshot;
  // Collected before any callback runs, because OnApplicationPause may add or destroy objects
  // during the walk.
  for_each_object(
      [&](GameObject& o) {
        for (auto& c : o.components()) snapshot.emplace_back(c.get());
      },
      false);
  for (auto& r : snapshot)
    if (Component* c = r.get(); c && c->is_active_and_enabled()) c->OnApplicationPause(!foreground);
  ads::Simulator::get().set_app_state(foreground ? ads::admob::AppState::Foreground : ads::admob::AppState::Background);
}

// Caches the callback lists until the structure version moves on. Callers keep the returned
// pointer while iterating: a rebuild puts a new object in lists_ and leaves theirs unchanged. The
// rebuild also refills unstarted_, on which run_start_pass() depends.
std::shared_ptr<const Engine::FrameLists> Engine::frame_lists() {
  if (lists_version_ != structure_version_) {
    auto lists = std::make_shared<FrameLists>();
    unstarted_.clear();
    for_each_object(
        [&](GameObject& o) {
          for (auto& c : o.components()) {
            uint8_t callbacks = c->class_info().frame_callbacks;
            if (callbacks & kFixedUpdate) lists->fixed_update.emplace_back(c.get());
            if (callbacks & kUpdate) lists->update.emplace_back(c.get());
            if (callbacks & kLateUpdate) lists->late_update.emplace_back(c.get());
            // Listed whatever its callbacks, since a class without per-frame callbacks still gets
            // a Start.
            if (!c->started_) unstarted_.emplace_back(c.get());
          }
        },
        false);
    lists_ = std::move(lists);
    lists_version_ = structure_version_;
  }
  return lists_;
}

void Engine::run_start_pass() {
  // Called for its side effect of bringing unstarted_ up to date.
  frame_lists();
  if (unstarted_.empty()) return;
  std::vector<Ref<Component>> snapshot = unstarted_;  // a Start may change the structure
  for (auto& r : snapshot) {
    Component* c = r.get();
    // Inactive or disabled components stay in unstarted_ and get their Start on the first pass
    // after they become active.
    if (!c || c->started_ || !c->is_active_and_enabled()) continue;
    c->started_ = true;
    c->Start();
  }
  std::erase_if(unstarted_, [](const Ref<Component>& r) {
    Component* c = r.get();
    return !c || c->started_;
  });
}

void Engine::fixed_step() {
  in_fixed_ = true;
  const auto fixed = frame_lists();  // held: a callback may rebuild the lists
  for (auto& r : fixed->fixed_update)
    if (Component* c = r.get(); c && c->started_ && c->is_active_and_enabled()) c->FixedUpdate();
  in_fixed_ = false;
  // Physics is synced after the FixedUpdate callbacks, so what they moved counts in this step, and
  // events are dispatched once the step is complete, with in_fixed_ already false.
  sync_physics();
  physics_->step();
  dispatch_physics_events();
}

// ---------------------------------------------------------------------------------------------
// Objects and their lifecycle

GameObject* Engine::find_by_path(std::string_view path) const {
  // "/A/B" and "A/B" mean the same: root "A", then its child path "B". If one root "A" lacks that
  // child, the search goes on to other roots of that name, survivors first.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view root = path.substr(0, slash);
  for (auto* list : {&survivors_, &roots_})
    for (auto& r : *list)
      if (r->name() == root && !r->pending_destroy) {
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* f = r->find_child(path.substr(slash + 1))) return f;
      }
  return nullptr;
}

// Keeps one entry per tag and mode, refilled only when the structure or some tag has changed.
// Finding nothing is cached too, so repeated misses cost no walk.
const Engine::TagLookup& Engine::tag_lookup(std::string_view tag, bool all) {
  auto it = std::find_if(tag_lookups_.begin(), tag_lookups_.end(),
                         [&](const TagLookup& l) { return l.all == all && l.tag == tag; });
  // The UINT64_MAX version differs from the current one, which forces a fill on first use.
  if (it == tag_lookups_.end()) it = tag_lookups_.insert(it, {std::string(tag), all, UINT64_MAX, 0, {}});
  if (it->structure_version != structure_version_ || it->tags_version != tags_version_) {
    it->found.clear();
    if (all)
      for_each_object(
          [&](GameObject& o) {
            if (o.tag() == tag) it->found.emplace_back(&o);
          },
          false);
    else if (GameObject* o = find_object([&](GameObject& o) { return o.tag() == tag; }, false))
      it->found.emplace_back(o);
    it->structure_version = structure_version_;
    it->tags_version = tags_version_;
  }
  return *it;
}

GameObject* Engine::find_with_tag(std::string_view tag) {
  const TagLookup& l = tag_lookup(tag, false);
  return l.found.empty() ? nullptr : l.found.front().get();
}

std::vector<GameObject*> Engine::find_all_with_tag(std::string_view tag) {
  const TagLookup& l = tag_lookup(tag, true);
  std::vector<GameObject*> out;
  out.reserve(l.found.size());
  for (const Ref<GameObject>& r : l.found) out.push_back(r.get());
  return out;
}

void Engine::add_root(std::unique_ptr<GameObject> o) {
  structure_changed();
  GameObject* raw = o.get();
  roots_.push_back(std::move(o));
  // During a scene load nothing wakes here; switch_scene() activates the roots once all are in
  // place.
  if (!loading_ && raw->active_self()) activate_subtree(*raw);
}

// Wakes an object's components before its children. Awake runs once in a component's life, even if
// it is disabled; OnEnable runs on each activation, for enabled components only.
void Engine::activate_subtree(GameObject& o) {
  structure_changed();
  if (!o.active_self()) return;
  Ref<GameObject> self(&o);
  for (size_t i = 0; i < o.components().size() && self; ++i) {
    Component* c = o.components()[i].get();
    if (!o.active_in_hierarchy()) return;  // a callback hid the object again
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (self && c->enabled_ && o.active_in_hierarchy()) c->OnEnable();
  }
  if (!self) return;
  // Walked by index, as a callback may add children and move the array.
  for (size_t i = 0; i < o.children().size(); ++i) activate_subtree(*o.children()[i]);
}

void Engine::deactivate_subtree(GameObject& o) {
  structure_changed();
  // `o` itself is inactive now; its descendants that are active-self were active until now.
  std::vector<Ref<Component>> affected;
  std::function<void(GameObject&, bool)> walk = [&](GameObject& g, bool top) {
    // A child that was itself inactive had its subtree disabled earlier, so going into it would
    // send OnDisable twice.
    if (!top && !g.active_self()) return;
    for (auto& c : g.components()) affected.emplace_back(c.get());
    for (auto& ch : g.children()) walk(*ch, false);
  };
  walk(o, true);
  for (auto& r : affected)
    if (Component* c = r.get(); c && c->awoken_ && c->enabled_) c->OnDisable();
  // Comes after all OnDisable calls, so routines started there are stopped as well. Disabled
  // components lose their routines too, while delayed calls stay scheduled, unlike on destruction.
  for (auto& r : affected)
    if (Component* c = r.get()) stop_routines(*c);
}

void Engine::component_added(Component& c) {
  // Objects being built by the scene loader are not live yet; their components belong to the
  // frame the scene starts in. A component added to a live object waits a frame for Update.
  structure_changed();
  bool live = false;
  GameObject* top = c.owner_;
  while (top->parent()) top = top->parent();
  for (auto* list : {&roots_, &survivors_})
    for (auto& r : *list) live = live || r.get() == top;
  c.added_frame_ = live ? frame_ : 0;
  // These components are woken later by activate_subtree(), when their object goes live or becomes
  // active.
  if (loading_ || !live || !c.owner_->active_in_hierarchy()) return;
  c.awoken_ = true;
  c.Awake();
  // Tested again because Awake may have disabled the component or hidden its object.
  if (c.enabled_ && c.owner_->active_in_hierarchy()) c.OnEnable();
}

void Engine::component_enabled_changed(Component& c, bool now_enabled) {
  // Disabling a component that never woke needs no callback; enabling one runs Awake first, so
  // OnEnable can rely on it.
  if (!c.awoken_) {
    if (!now_enabled) return;
    c.awoken_ = true;
    c.Awake();
  }
  if (now_enabled) c.OnEnable();
  else c.OnDisable();
}

// Only marks and queues the object; flush_destroyed() does the work at the end of the frame. The
// mark keeps a second call from queueing it twice.
void Engine::destroy(GameObject* o) {
  if (!o || o->pending_destroy) return;
  structure_changed();
  o->pending_destroy = true;
  to_destroy_.push_back(o);
}

// Works in three passes over the whole tree: OnDisable for active components, OnDestroy for all
// that ever woke, then the end of their routines and delayed calls. The last pass thus also
// removes what the callbacks scheduled.
void Engine::destroy_tree_callbacks(GameObject& o) {
  std::vector<Ref<Component>> all;
  std::vector<Ref<Component>> active;
  std::function<void(GameObject&)> walk = [&](GameObject& g) {
    for (auto& c : g.components()) {
      all.emplace_back(c.get());
      if (g.active_in_hierarchy()) active.emplace_back(c.get());
    }
    for (auto& ch : g.children()) walk(*ch);
  };
  walk(o);
  for (auto& r : active)
    if (Component* c = r.get(); c && c->awoken_ && c->enabled_) c->OnDisable();
  for (auto& r : all)
    if (Component* c = r.get(); c && c->awoken_) c->OnDestroy();
  for (auto& r : all)
    if (Component* c = r.get()) {
      stop_routines(*c);
      cancel_invoke(*c, std::nullopt);
    }
}

void Engine::flush_destroyed() {
  if (to_destroy_.empty()) return;
  structure_changed();
  // Emptied first, so objects destroyed from within OnDestroy join a new queue and wait for the
  // next flush.
  auto list = std::move(to_destroy_);
  to_destroy_.clear();
  // With a parent and its child both queued, freeing the parent frees the child, whose Ref then
  // reads null and is skipped.
  std::vector<Ref<GameObject>> refs(list.begin(), list.end());
  for (auto& r : refs) {
    GameObject* o = r.get();
    if (!o) continue;
    destroy_tree_callbacks(*o);
    if (GameObject* p = o->parent()) {
      p->detach_child(o);
    } else {
      for (auto* roots : {&roots_, &survivors_})
        std::erase_if(*roots, [&](auto& x) { return x.get() == o; });
    }
  }
}

void Engine::dont_destroy_on_load(GameObject* o) {
  structure_changed();
  while (o->parent()) o = o->parent();  // the whole root survives
  o->survives_load = true;
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == o; });
  // A root that already survives is not in roots_, so a repeated call ends here.
  if (it == roots_.end()) return;
  survivors_.push_back(std::move(*it));
  roots_.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Scenes

std::string Engine::scene_file(std::string_view name) const {
  std::string error;
  auto f = file_inside(options_.scenes_dir, std::string(name) + ".json", error);
  // An empty string tells callers there is no usable file; they word their own message.
  return f ? f->string() : std::string();
}

int Engine::scene_index() const {
  for (size_t i = 0; i < build_.size(); ++i)
    if (build_[i] == scene_name_) return static_cast<int>(i);
  return -1;
}

void Engine::load_scene(std::string_view name) {
  // The first request holds until the next frame's phase 1 takes it.
  if (pending_scene_) {
    warn("scene load of \"" + std::string(name) + "\" dropped: \"" + *pending_scene_ + "\" was requested first");
    return;
  }
  pending_scene_ = std::string(name);
}

void Engine::load_scene(int index) {
  if (index < 0 || index >= static_cast<int>(build_.size())) {
    warn("scene load of build index " + std::to_string(index) + " ignored: no such scene in the build");
    return;
  }
  load_scene(build_[static_cast<size_t>(index)]);
}

std::shared_ptr<AsyncOperation> Engine::load_scene_async(std::string_view name) {
  auto a = std::make_shared<AsyncLoad>(std::string(name));
  async_loads_.push_back(a);
  return a;
}

std::shared_ptr<AsyncOperation> Engine::load_scene_async(int index) {
  if (index < 0 || index >= static_cast<int>(build_.size())) {
    warn("scene load of build index " + std::to_string(index) + " ignored: no such scene in the build");
    // This handle never enters async_loads_, so its progress stays 0 and it is never done.
    auto a = std::make_shared<AsyncLoad>("");
    a->cancelled = true;
    return a;
  }
  return load_scene_async(build_[static_cast<size_t>(index)]);
}

// Switches in the middle of the frame, without waiting for phase 1.
void Engine::load_scene_now(std::string_view name) { switch_scene(std::string(name)); }

void Engine::switch_scene(const std::string& name) {
  std::string file = scene_file(name);
  if (file.empty()) {
    warn("scene \"" + name + "\" does not exist; load ignored");
    return;
  }
  // Parse and check the new scene before the old one is torn down, so a bad file loses nothing.
  LoadedScene loaded = load_scene_file(file, options_.scenes_dir, &scene_files_);

  for (auto& r : roots_) destroy_tree_callbacks(*r);
  roots_.clear();
  feedback_->scene_switched();
  structure_changed();
  agents_.clear();
  // A routine whose own code caused this switch is still executing, so its frame cannot be
  // destroyed here. Its entry stays, and run_routines() clears it once it suspends. Routines of
  // surviving objects carry on.
  std::erase_if(routines_, [](auto& e) {
    if (!e->owner) {
      if (e->handle && !e->running) e->handle.destroy();
      return !e->running;
    }
    return false;
  });
  // Calls aimed at surviving objects stay scheduled across the switch.
  std::erase_if(calls_, [](auto& c) { return !c.target; });
  std::erase_if(to_destroy_, [](GameObject* o) { return !Ref<GameObject>(o); });
  aliases_.clear();

  scene_name_ = name;
  settings_ = loaded.settings;
  RenderSettings::set_ambientLight(settings_.ambient);
  // Held until all roots, aliases and the navigation mesh are in place, so the first Awake can
  // already find the last object.
  loading_ = true;
  std::vector<GameObject*> new_roots;
  for (auto& r : loaded.roots) {
    // A separate list, because an Awake may call dont_destroy_on_load() and move its root out of
    // roots_ during the activation loop.
    new_roots.push_back(r.get());
    roots_.push_back(std::move(r));
  }
  structure_changed();  // the new scene's objects can be found from here on
  aliases_ = std::move(loaded.aliases);
  // The mesh comes from the static solids as the file places them, before anything wakes.
  build_navigation();
  check_waypoints(loaded.waypoints);
  loading_ = false;
  for (GameObject* r : new_roots) {
    Ref<GameObject> ref(r);
    if (ref && r->active_self()) activate_subtree(*r);
  }
  if (prefs_) prefs_->checkpoint();  // a calm moment for the write-ahead log
}

// Gathers the problems of every scene in the build before throwing, so one run reports them all.
// The running scene is not touched.
void Engine::validate_all_scenes() {
  std::vector<std::string> problems;
  for (auto& name : build_) {
    std::string file = scene_file(name);
    if (file.empty()) {
      problems.push_back((options_.scenes_dir / (name + ".json")).string() + ": scene \"" + name +
                         "\" of the build list has no file");
      continue;
    }
    try {
      check_scene_file(file, options_.scenes_dir);
    } catch (const SceneError& e) {
      problems.insert(problems.end(), e.problems().begin(), e.problems().end());
    }
  }
  if (!problems.empty()) throw SceneError(problems);
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

void Engine::invoke(Component& c, std::string_view operation, float delay) {
  // Refused at scheduling time, which is why run_delayed_calls() can use the looked-up operation
  // without a null test.
  if (!c.class_info().operation(operation))
    throw std::logic_error(c.class_info().name + " has no operation \"" + std::string(operation) + "\"");
  calls_.push_back({game_time_ + delay, call_seq_++, Ref<Component>(&c), std::string(operation)});
}

void Engine::cancel_invoke(const Component& c, std::optional<std::string_view> operation) {
  std::erase_if(calls_, [&](const DelayedCall& d) {
    return d.target.get() == &c && (!operation || d.operation == *operation);
  });
}

bool Engine::is_invoking(const Component& c, std::optional<std::string_view> operation) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& d) {
    return d.target.get() == &c && (!operation || d.operation == *operation);
  });
}

void Engine::run_delayed_calls() {
  uint64_t limit = call_seq_;  // calls scheduled while these run wait for the next frame
  for (;;) {
    // Searched anew after each call, since a call may change the list. Of calls due at 2.0 and
    // 1.5, the one at 1.5 runs first; equal times go by scheduling order.
    auto best = calls_.end();
    for (auto it = calls_.begin(); it != calls_.end(); ++it) {
      if (it->seq >= limit || it->due > game_time_ + kTimeEpsilon) continue;
      if (best == calls_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)) best = it;
    }
    if (best == calls_.end()) return;
    DelayedCall call = std::move(*best);
    calls_.erase(best);  // unlinked before it runs: the call may cancel or destroy anything
    Component* c = call.target.get();
    if (!c) continue;
    const Operation* op = c->class_info().operation(call.operation);
    op->call(*c, Arg{});
  }
}

// ---------------------------------------------------------------------------------------------
// Routines

void begin_wait(WaitState& state, WaitKind kind, double seconds) {
  // Notes the frame and phase in which the wait began, which run_routines() needs to tell whether
  // it is due. Waits counted in frames have no end time, hence the 0.
  Engine& e = Engine::get();
  state.kind = kind;
  state.begun_frame = e.frame_count();
  state.begun_in_render = e.in_render_phase();
  state.until = kind == WaitKind::GameSeconds   ? e.game_time() + seconds
                : kind == WaitKind::RealSeconds ? e.real_time() + seconds
                                                : 0;
}

void Engine::start_routine(Component& owner, Routine routine) {
  if (routine.done()) return;
  auto e = std::make_shared<RoutineEntry>();
  e->owner = &owner;
  // From here the entry owns the coroutine frame and must destroy it, either in kill_routine() or
  // when it finishes.
  e->handle = routine.release();
  routines_.push_back(std::move(e));
}

void Engine::kill_routine(RoutineEntry& e) {
  // An empty handle marks a dead entry. Entries are not erased here, so callers can loop over
  // routines_ while killing.
  if (!e.handle) return;
  if (e.running) {
    e.stop_requested = true;  // destroyed once it suspends
    return;
  }
  e.handle.destroy();
  e.handle = {};
}

void Engine::stop_routines(const Component& owner) {
  for (auto& e : routines_)
    if (e->owner.get() == &owner) kill_routine(*e);
}

void Engine::drop_routines_if(const std::function<bool(const RoutineEntry&)>& pred) {
  for (auto& e : routines_)
    if (pred(*e)) kill_routine(*e);
}

void Engine::run_routines(bool end_of_frame) {
  // The copy shares the entries and keeps them alive while a resumed routine starts others or
  // switches scenes. Routines started meanwhile are first looked at in a later pass.
  auto snapshot = routines_;
  for (auto& e : snapshot) {
    if (!e->handle) continue;
    if (!e->owner) {
      kill_routine(*e);
      continue;
    }
    const WaitState& w = e->handle.promise().wait;
    bool later_frame = frame_ > w.begun_frame;
    bool due = false;
    if (end_of_frame) {
      // A wait begun in Update of frame 10 ends with frame 10. If the routine then waits again
      // from the render phase, it resumes at the end of frame 11, not in a loop within this one.
      due = w.kind == WaitKind::EndOfFrame && (later_frame || !w.begun_in_render);
    } else {
      switch (w.kind) {
        case WaitKind::NextFrame: due = later_frame; break;
        // Needing a later frame means that even a wait of 0 seconds lasts one frame.
        case WaitKind::GameSeconds: due = later_frame && game_time_ + kTimeEpsilon >= w.until; break;
        case WaitKind::RealSeconds: due = later_frame && real_time_ + kTimeEpsilon >= w.until; break;
        default: break;
      }
    }
    if (!due) continue;
    e->running = true;
    e->handle.resume();
    e->running = false;
    // Covers both a finished routine and one that was stopped while running, which kill_routine()
    // could only mark.
    if (e->handle.done() || e->stop_requested) {
      e->handle.destroy();
      e->handle = {};
    }
  }
  std::erase_if(routines_, [](auto& e) { return !e->handle; });
}

// ---------------------------------------------------------------------------------------------
// Services

// The data directory keeps the log of this run and of the one before.
void Engine::open_log_files() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!options_.data_dir.empty()) {
    fs::path file = options_.data_dir / kLogFileName;
    // Failure to rename is ignored: the previous log is then lost, but the run still gets its own.
    if (fs::exists(file, ec)) fs::rename(file, options_.data_dir / kPreviousLogFileName, ec);
    log_files_.push_back(std::make_unique<std::ofstream>(file, std::ios::trunc));
    if (!*log_files_.back()) throw LogError("cannot write the log file " + file.string());
  }
  if (!options_.log_file.empty()) {
    // If both options name the same file, it is opened once, so lines are not written twice. The
    // comparison works because the file was created just above.
    if (!options_.data_dir.empty() && fs::equivalent(options_.log_file, options_.data_dir / kLogFileName, ec)) return;
    // Cleared so the message below cannot report an error left over from an earlier call.
    errno = 0;
    log_files_.push_back(std::make_unique<std::ofstream>(options_.log_file, std::ios::app));
    if (!*log_files_.back())
      throw std::runtime_error("log file " + options_.log_file.string() + ": cannot open it for writing" +
                               (errno ? std::string(": ") + std::strerror(errno) : std::string()));
  }
}

void Engine::write_log(std::string_view line, bool to_stderr) {
  log_lines_.emplace_back(line);
  if (to_stderr) std::cerr << line << '\n';
  for (auto& f : log_files_) {
    // After the first failed write no log file is written again, while the lines in memory and on
    // stderr continue.
    if (!log_error_.empty()) break;
    errno = 0;
    *f << line << '\n' << std::flush;
    if (!*f) {
      log_error_ = "log file: cannot write to it" + (errno ? std::string(": ") + std::strerror(errno) : std::string());
      std::cerr << "prankhouse: " << log_error_ << "\n";
    }
  }
}

void Engine::log(std::string_view line) { write_log(line, options_.log_to_stderr); }
// A warning repeated (the same scene loaded again) reaches stderr once; the logs keep every one.
void Engine::warn(std::string_view line) {
  std::string text = "warning: " + std::string(line);
  bool first = warned_.insert(text).second;
  write_log(text, first);
}

int64_t Engine::utc_now() const {
  // Only a run with a window and no set clock reads the system time. Otherwise the clock moves
  // with the summed frame times, so a scripted run gives the same times on each repeat.
  if (!options_.headless && !clock_overridden_) return static_cast<int64_t>(std::time(nullptr));
  return static_cast<int64_t>(std::floor(utc_base_ + real_time_));
}

void Engine::set_utc(int64_t seconds) {
  clock_overridden_ = true;
  // With 30 s of real time elapsed, setting 1000 stores 970, so utc_now() gives 1000 at once and
  // 1005 five seconds later.
  utc_base_ = static_cast<double>(seconds) - real_time_;
}

void Engine::post(std::function<void()> fn) {
  // The lock lets other threads hand work to the game thread, which runs it in phase 4 before
  // Update.
  std::lock_guard lock(post_mutex_);
  posted_.push_back(std::move(fn));
}

}  // namespace ph
