// The simulated ad networks: state, clock, event queue, worker thread and the drive-script verbs.
#include "engine/ads/simulator.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/engine.h"
#include "platform/json_file.h"

namespace ph::ads {

using nlohmann::json;

namespace {
// Each thread has its own copy. worker_main sets it on the worker, and log() reads it to decide
// whether the engine may be called directly.
thread_local bool t_on_worker = false;
// Slack for rounding in due times, so an event due at this very moment isn't put off to the next
// tick.
constexpr double kEpsilon = 1e-9;

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Names

const char* to_string(Network n) {
  switch (n) {
    case Network::Admob: return "ADMOB";
    case Network::Unity: return "UNITY";
    case Network::Chartboost: return "CHARTBOOST";
  }
  return "?";
}

const char* to_string(ScreenKind k) {
  switch (k) {
    case ScreenKind::Interstitial: return "interstitial";
    case ScreenKind::Rewarded: return "rewarded";
    case ScreenKind::Banner: return "banner";
    case ScreenKind::Rect: return "rect";
    case ScreenKind::AppOpen: return "app_open";
  }
  return "?";
}

// Matching goes through to_string, so both directions share one spelling. It is case-sensitive:
// "ADMOB" is found, "admob" is not.
std::optional<Network> network_from(std::string_view name) {
  for (Network n : {Network::Admob, Network::Unity, Network::Chartboost})
    if (name == to_string(n)) return n;
  return std::nullopt;
}

std::optional<ScreenKind> screen_kind_from(std::string_view name) {
  // A new ScreenKind has to be added to this list as well as to to_string, or its name won't be
  // recognised.
  for (ScreenKind k : {ScreenKind::Interstitial, ScreenKind::Rewarded, ScreenKind::Banner, ScreenKind::Rect, ScreenKind::AppOpen})
    if (name == to_string(k)) return k;
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Profile

namespace {
std::string number_text(double v) {
  // Whole numbers print without a fraction, 3600.0 as "3600", while 0.01 goes through json. The
  // 1e15 limit keeps the cast within long long.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return json(v).dump();
}

void read_number(const json& j, const char* key, const std::string& place, double lo, double hi, double& out,
                 std::vector<std::string>& problems) {
  // A missing key leaves out untouched, and so does a bad value below; the caller's default
  // survives in both cases.
  if (!j.contains(key)) return;
  const json& v = j[key];
  if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
    problems.push_back(place + "." + key + ": expected a number from " + number_text(lo) + " to " + number_text(hi));
    return;
  }
  out = v.get<double>();
}

void read_network(const json& j, const std::string& place, NetworkProfile& p, std::vector<std::string>& problems) {
  if (!j.is_object()) {
    problems.push_back(place + ": expected an object with fill, latency, video_length, finish, init_latency");
    return;
  }
  // Unknown keys are reported but don't stop the known ones from being read.
  for (auto& [k, v] : j.items())
    if (k != "fill" && k != "latency" && k != "video_length" && k != "finish" && k != "init_latency" && k != "comment")
      problems.push_back(place + ": unknown key \"" + k + "\"");
  read_number(j, "fill", place, 0, 1, p.fill, problems);
  read_number(j, "latency", place, 0, 3600, p.latency, problems);
  // The lower limit is above zero, so a configured video always takes some time between opening
  // and closing.
  read_number(j, "video_length", place, 0.01, 3600, p.video_length, problems);
  read_number(j, "init_latency", place, 0, 3600, p.init_latency, problems);
  if (j.contains("finish")) {
    if (j["finish"].is_boolean()) p.finish = j["finish"].get<bool>();
    else problems.push_back(place + ".finish: expected true or false");
  }
}
}  // namespace

SimulationProfile parse_simulation(const json& j, std::vector<std::string>& problems) {
  // Starts from the defaults and overwrites what reads correctly. Bad entries add a problem and
  // are skipped, so the caller gets a usable profile even when problems is not empty.
  SimulationProfile p;
  if (!j.is_object()) {
    problems.push_back("simulation: expected an object");
    return p;
  }
  for (auto& [k, v] : j.items()) {
    if (k == "comment") continue;
    if (k == "seed") {
      // The JSON parser stores non-negative integers as unsigned, so -1 and 1.0 are both refused.
      if (v.is_number_unsigned()) p.seed = v.get<uint64_t>();
      else problems.push_back("simulation.seed: expected a whole number >= 0");
    } else if (k == "units") {
      if (!v.is_object()) {
        problems.push_back("simulation.units: expected an object of unit id: {fill, latency}");
        continue;
      }
      // Counts bad entries too. nlohmann::json iterates objects in key order, so the index in a
      // message is the place among the sorted ids, not the place in the file.
      size_t index = 0;
      for (auto& [unit, u] : v.items()) {
        // Unit ids are not quoted in messages: the asset's values stay out of logs.
        std::string place = "simulation.units[" + std::to_string(index++) + "]";
        // Scratch space: read_number writes plain doubles, while a unit's fill and latency are
        // optional and must stay unset when absent.
        NetworkProfile tmp;
        UnitProfile up;
        if (!u.is_object()) {
          problems.push_back(place + ": expected {fill, latency}");
          continue;
        }
        for (auto& [uk, uv] : u.items())
          if (uk != "fill" && uk != "latency") problems.push_back(place + ": unknown key \"" + uk + "\"");
        // Taken after the unknown-key check, so a stray key alone doesn't cost the unit its
        // settings.
        size_t before = problems.size();
        read_number(u, "fill", place, 0, 1, tmp.fill, problems);
        read_number(u, "latency", place, 0, 3600, tmp.latency, problems);
        // One bad value drops the whole unit. With fill 0.5 and latency 9999 the latency is out of
        // range, so the fill is lost too and the unit follows its network.
        if (problems.size() != before) continue;
        // Copying just the keys that were given lets the other setting keep falling back to the
        // network's value.
        if (u.contains("fill")) up.fill = tmp.fill;
        if (u.contains("latency")) up.latency = tmp.latency;
        p.units[unit] = up;
      }
    } else if (auto n = network_from(k)) {
      read_network(v, "simulation." + k, p.networks[static_cast<int>(*n)], problems);
    } else {
      problems.push_back("simulation: unknown key \"" + k + "\" (expected seed, units, ADMOB, UNITY, CHARTBOOST)");
    }
  }
  return p;
}

// ---------------------------------------------------------------------------------------------
// Binding to the engine

struct Simulator::Banner {
  uint64_t id;
  Network net;
  std::string unit;
  admob::AdSize size;
  admob::AdPosition position;
  // loaded and showing are independent, and a banner is visible when both are set, so Show() may
  // come before the load ends. destroyed is for pending events, which still hold this object after
  // it has left banners_.
  bool loaded = false, showing = false, destroyed = false;
  // Goes up with each load, so the result of an overtaken load can be recognised and dropped.
  uint64_t load_seq = 0;
  admob::BannerView::Events ev;
};

struct Simulator::FullScreen {
  uint64_t id;
  admob::Format format;
  std::string unit;
  // shown is set on the first show and not cleared again: each loaded ad is good for one showing.
  bool shown = false, destroyed = false;
  admob::FullScreenAd::Events ev;
};

// The entry point for ordinary calls: it binds to the current engine first, which may reset all
// state. Use raw() where that must not happen, as in destructors.
Simulator& Simulator::get() {
  Simulator& s = raw();
  s.ensure_bound();
  return s;
}

Simulator& Simulator::raw() {
  static Simulator s;
  return s;
}

// A std::thread that is still joinable when destroyed terminates the program, so the worker is
// joined here.
Simulator::~Simulator() { stop_worker(); }

void Simulator::ensure_bound() {
  // bound_ watches a token owned by the engine's post queue. While the token lives the binding
  // holds; without an engine the simulator stays unbound.
  if (!bound_.expired() || !Engine::exists()) return;
  // The worker runs events, so it is joined before the state under those events is cleared.
  stop_worker();
  reset_state();
  engine_ = &Engine::get();
  // The profile of the scenes in use; a missing file leaves the defaults.
  SimulationProfile p;
  auto file = engine_->options().scenes_dir / "ads.json";
  // With an empty scenes_dir the path would be plain "ads.json" in the working directory; the
  // first test prevents picking that up.
  if (!engine_->options().scenes_dir.empty() && std::filesystem::exists(file)) {
    std::vector<std::string> problems;
    json doc = read_json_quietly(file, problems);
    if (doc.is_object() && doc.contains("simulation")) p = parse_simulation(doc["simulation"], problems);
    // Problems become warnings, and whatever parsed correctly still applies.
    for (auto& pr : problems) engine_->warn("ads.json: " + pr);
  }
  // Also reseeds the random generator, so each binding starts the draws from the profile's seed.
  set_profile(p);
  // The tick rides the engine's post queue; when the engine goes, the queue drops the token.
  std::shared_ptr<int> token(new int(0), [this](int* t) {
    // Runs when the last copy of the token goes, which happens when the queue is dropped with the
    // tick still in it.
    delete t;
    engine_gone();
  });
  bound_ = token;
  arm(token);
}

void Simulator::arm(std::shared_ptr<int> token) {
  // Each tick posts its successor, which holds a copy of the token before the current one is
  // released. Without the second arm() the count would drop to zero and engine_gone() would clear
  // everything after one tick.
  engine_->post([this, token] {
    tick();
    arm(token);
  });
}

void Simulator::engine_gone() {
  // Joined first so that no event runs during the reset. With engine_ null afterwards, now() gives
  // 0 and log() goes through the outbox.
  stop_worker();
  reset_state();
  engine_ = nullptr;
}

void Simulator::reset_state() {
  // Dropped work may hold SDK objects whose destructors lock mu_: destroy it after unlocking.
  std::vector<Event> events;
  std::vector<std::function<void()>> outbox, waiters;
  std::map<uint64_t, std::shared_ptr<Banner>> banners;
  std::map<uint64_t, std::shared_ptr<FullScreen>> full_screens;
  std::map<int, std::function<void(admob::AppState)>> subs;
  std::vector<unity::InitializationListener> unity_waiters;
  std::shared_ptr<chartboost::Delegate> delegate;
  std::lock_guard lk(mu_);
  // Swapping empties the members under the lock and leaves the destruction to the locals. next_id_
  // is not reset, so a stale SDK object destroyed later can't hit a new ad that happens to have
  // its id.
  events.swap(events_);
  outbox.swap(outbox_);
  banners.swap(banners_);
  full_screens.swap(full_screens_);
  subs.swap(app_state_subs_);
  waiters.swap(admob_init_waiters_);
  unity_waiters.swap(unity_init_waiters_);
  delegate.swap(cb_delegate_);
  // These hold plain values with no SDK objects inside, so they can be cleared under the lock.
  on_screen_.clear();
  admob_init_ = admob_initializing_ = false;
  unity_init_ = unity_initializing_ = false;
  unity_loaded_.clear();
  unity_banner_placement_.clear();
  unity_banner_loaded_ = unity_banner_showing_ = false;
  cb_init_ = false;
  cb_app_id_.clear();
  cb_signature_.clear();
  cb_interstitial_.clear();
  cb_rewarded_.clear();
}  // lk is released before the swapped-out containers are destroyed (declared first)

json Simulator::read_json_quietly(const std::filesystem::path& file, std::vector<std::string>& problems) {
  std::string error;
  auto doc = read_json_file(file, error, JsonQuote::line_only);
  // Failure gives a null document plus one entry in problems instead of an exception.
  if (!doc) {
    problems.push_back(error);
    return nullptr;
  }
  return std::move(*doc);
}

// ---------------------------------------------------------------------------------------------
// Profile access

NetworkProfile& Simulator::profile(Network n) { return profile_.networks[static_cast<int>(n)]; }

void Simulator::set_unit(const std::string& unit, UnitProfile p) {
  std::lock_guard lk(mu_);
  // Replaces the unit's whole entry: setting just a fill here removes an earlier latency override.
  // Loads already scheduled keep the outcome and delay they were given.
  profile_.units[unit] = p;
}

void Simulator::set_profile(SimulationProfile p) {
  std::lock_guard lk(mu_);
  profile_ = std::move(p);
  // Reseeding makes the outcomes repeatable: the same seed and the same order of draws give the
  // same results.
  rng_.seed(profile_.seed);
}

// As with the other _locked methods, the caller holds mu_. A unit's own fill overrides the
// network's.
bool Simulator::draw_fill_locked(Network n, const std::string& unit) {
  double fill = profile_.networks[static_cast<int>(n)].fill;
  if (auto it = profile_.units.find(unit); it != profile_.units.end() && it->second.fill) fill = *it->second.fill;
  double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);  // drawn always: outcomes stay in step
  // u lies in [0, 1), so fill 0 always fails and fill 1 always succeeds. A draw of 0.3 fails
  // against 0.25 and succeeds against 0.5.
  return u < fill;
}

double Simulator::latency_locked(Network n, const std::string& unit) const {
  if (auto it = profile_.units.find(unit); it != profile_.units.end() && it->second.latency) return *it->second.latency;
  return profile_.networks[static_cast<int>(n)].latency;
}

// ---------------------------------------------------------------------------------------------
// Clock, queue, worker

double Simulator::now() const {
  // Two clocks: while the worker is on, steady time shifted to line up with the engine; otherwise
  // the engine's own time. Due times are only meaningful on the clock that is active.
  if (worker_on_.load()) return steady_seconds() + clock_offset_;
  return engine_ ? engine_->real_time() : 0.0;
}

void Simulator::schedule_locked(double delay, std::function<void()> fn) {
  // A negative delay counts as zero. seq_ keeps events with equal due times in the order they were
  // scheduled. Even with delay 0 the function runs later from the queue, not inside this call, so
  // it doesn't run under the caller's lock.
  events_.push_back({now() + std::max(0.0, delay), seq_++, std::move(fn)});
  // The worker may be asleep until a later event; waking it makes it look for the earliest one
  // again.
  cv_.notify_all();
}

size_t Simulator::pending_events() const {
  std::lock_guard lk(mu_);
  return events_.size();
}

void Simulator::post_to_loop(std::function<void()> work) {
  std::lock_guard lk(mu_);
  // Nothing runs here; tick() empties the outbox on the engine's loop.
  outbox_.push_back(std::move(work));
}

void Simulator::log(std::string line) {
  // The engine's log is called directly only off the worker thread and while bound; other lines
  // wait for a tick. By then the engine may have changed, so the posted work asks for the current
  // one.
  if (t_on_worker || !engine_) {
    post_to_loop([line = std::move(line)] {
      if (Engine::exists()) Engine::get().log(line);
    });
    return;
  }
  engine_->log(line);
}

void Simulator::tick() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lk(mu_);
    // The work is taken out under the lock and run without it, since it may post again or call the
    // simulator. Anything posted meanwhile waits for the next tick.
    work.swap(outbox_);
  }
  for (auto& w : work) w();
  // With the worker on, events belong to that thread and the tick handles just the outbox.
  if (!worker_on_.load()) run_due_events();
}

namespace {
template <class Events>
auto earliest(Events& events) {
  // The vector is not sorted, so this searches all of it: smallest due time first, then lowest
  // seq. An empty vector gives end(), which callers must check.
  return std::min_element(events.begin(), events.end(),
                          [](auto& a, auto& b) { return a.due < b.due || (a.due == b.due && a.seq < b.seq); });
}
}  // namespace

void Simulator::run_due_events() {
  // Read once, so the pass has a fixed limit. An event scheduled by another one still runs in this
  // pass if it is due by t.
  double t = now();
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lk(mu_);
      auto it = earliest(events_);
      if (it == events_.end() || it->due > t + kEpsilon) return;
      // The function is moved out and its event erased before it runs unlocked, because handlers
      // lock mu_ and may add events. That invalidates iterators, so the earliest event is looked
      // up afresh each round.
      fn = std::move(it->fn);
      events_.erase(it);
    }
    fn();
  }
}

void Simulator::start_worker() {
  if (worker_on_.load()) return;
  // Binding may stop a worker and reset the state, so it has to happen before the clock offset is
  // taken and the thread starts.
  ensure_bound();
  {
    std::lock_guard lk(mu_);
    // Makes the worker's clock carry on from engine time. With the engine at 12 and steady time at
    // 5000 the offset is -4988, so at steady 5003 now() gives 15, and events already queued keep
    // their due times.
    clock_offset_ = (engine_ ? engine_->real_time() : 0.0) - steady_seconds();
    worker_stop_ = false;
    // Set before the thread exists, so that now() and tick() have switched over by the time the
    // worker takes its first event.
    worker_on_.store(true);
  }
  worker_ = std::thread([this] { worker_main(); });
}

void Simulator::stop_worker() {
  // Does nothing when no worker was started. It must not be called from the worker itself, which
  // would be joining its own thread.
  if (!worker_.joinable()) return;
  {
    std::lock_guard lk(mu_);
    worker_stop_ = true;
    cv_.notify_all();
  }
  // Joined without the lock, because the worker has to take mu_ again before it can see the stop
  // flag and leave.
  worker_.join();
  std::lock_guard lk(mu_);
  // Back on the engine's clock: keep the remaining delays.
  double shift = (engine_ ? engine_->real_time() : 0.0) - (steady_seconds() + clock_offset_);
  // With the engine at 20, the worker clock at 23 and an event due at 25, the shift is -3 and the
  // event moves to 22, still 2 seconds away.
  for (auto& e : events_) e.due += shift;
  // Cleared after the due times are moved and under the same lock, so the change of clock and the
  // shifted queue belong together.
  worker_on_.store(false);
}

void Simulator::worker_main() {
  t_on_worker = true;
  // Held throughout except while waiting or running an event.
  std::unique_lock lk(mu_);
  while (!worker_stop_) {
    auto it = earliest(events_);
    if (it == events_.end()) {
      // Sleeps until schedule_locked or stop_worker notifies; the loop then checks the stop flag
      // and the queue again.
      cv_.wait(lk);
      continue;
    }
    double wait = it->due - (steady_seconds() + clock_offset_);
    if (wait > 0) {
      // May end early for a new event, a stop or a spurious wakeup, so the loop recomputes
      // everything instead of assuming the event is due.
      cv_.wait_for(lk, std::chrono::duration<double>(wait));
      continue;
    }
    {
      auto fn = std::move(it->fn);
      events_.erase(it);
      lk.unlock();
      fn();
    }  // fn and what it holds go before the lock is taken again
    lk.lock();
  }
}

// ---------------------------------------------------------------------------------------------
// On screen

void Simulator::add_on_screen_locked(uint64_t id, Network n, ScreenKind k, const std::string& unit) {
  on_screen_.push_back({id, {n, k, unit}});
}

void Simulator::remove_on_screen_locked(uint64_t id) {
  std::erase_if(on_screen_, [&](const OnScreen& o) { return o.id == id; });
}

std::vector<ShownAd> Simulator::shown() const {
  std::lock_guard lk(mu_);
  std::vector<ShownAd> out;
  // Banners are judged by their flags at this moment; full-screen ads come from on_screen_, which
  // the show calls fill and their closing events empty.
  for (auto& [id, b] : banners_)
    if (b->loaded && b->showing && !b->destroyed)
      out.push_back({b->net, b->size == admob::kMediumRectangle ? ScreenKind::Rect : ScreenKind::Banner, b->unit, b->size,
                     b->position});
  // The UNITY banner sits where that SDK puts it by default: bottom centre.
  if (unity_banner_loaded_ && unity_banner_showing_)
    out.push_back({Network::Unity, ScreenKind::Banner, unity_banner_placement_, admob::kBanner, admob::AdPosition::Bottom});
  for (auto& o : on_screen_) out.push_back(o.ad);
  return out;
}

bool Simulator::on_screen(std::optional<Network> network, ScreenKind kind) const {
  // Works on the copy from shown(), which takes the lock itself. Without a network, an ad of that
  // kind from any network matches.
  for (auto& a : shown())
    if (a.kind == kind && (!network || a.network == *network)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// AdMob

void Simulator::admob_initialize(std::function<void()> done) {
  std::lock_guard lk(mu_);
  // Already initialised: the callback still goes through the queue, so callers see the same
  // deferred order as on the first call.
  if (admob_init_) {
    schedule_locked(0, std::move(done));
    return;
  }
  admob_init_waiters_.push_back(std::move(done));
  // One timer serves all calls made while initialisation is running; later callers just join the
  // waiting list.
  if (admob_initializing_) return;
  admob_initializing_ = true;
  schedule_locked(profile_.networks[static_cast<int>(Network::Admob)].init_latency, [this] {
    std::vector<std::function<void()>> waiters;
    {
      std::lock_guard lk2(mu_);
      admob_init_ = true;
      // Taken out under the lock and called after it, so a callback may call the simulator, for
      // example to load its first ad.
      waiters.swap(admob_init_waiters_);
    }
    for (auto& w : waiters)
      if (w) w();
  });
}

uint64_t Simulator::banner_create(Network n, const std::string& unit, admob::AdSize size, admob::AdPosition position) {
  std::lock_guard lk(mu_);
  auto b = std::make_shared<Banner>();
  b->id = next_id_++;
  b->net = n;
  b->unit = unit;
  b->size = size;
  b->position = position;
  banners_[b->id] = b;
  return b->id;
}

void Simulator::banner_subscribe(uint64_t id, admob::BannerView::Events ev) {
  std::lock_guard lk(mu_);
  if (auto it = banners_.find(id); it != banners_.end()) it->second->ev = std::move(ev);
}

void Simulator::banner_load(uint64_t id) {
  std::lock_guard lk(mu_);
  auto it = banners_.find(id);
  if (it == banners_.end() || it->second->destroyed) return;
  auto b = it->second;
  // A second load before the first is done raises load_seq, and the first result is discarded when
  // it comes due.
  uint64_t seq = ++b->load_seq;
  // Drawn when the load is requested, not when it ends, so the outcomes depend on the order of the
  // calls and not on the latencies.
  bool ok = draw_fill_locked(b->net, b->unit);
  schedule_locked(latency_locked(b->net, b->unit), [this, b, seq, ok] {
    std::function<void()> loaded;
    std::function<void(const AdError*)> failed;
    {
      std::lock_guard lk2(mu_);
      if (b->destroyed || b->load_seq != seq) return;
      // A failed reload clears the flag too, so a banner that was visible disappears from shown().
      b->loaded = ok;
      // The handler is copied under the lock and called outside it. Reading it now means the
      // subscription at completion counts, not the one at the time of the request.
      if (ok) loaded = b->ev.loaded;
      else failed = b->ev.load_failed;
    }
    if (loaded) loaded();
    if (failed) {
      // The error lives on the stack, so the handler may use the pointer only during the call.
      AdError e{"No fill"};
      failed(&e);
    }
  });
}

void Simulator::banner_show(uint64_t id, bool show) {
  std::lock_guard lk(mu_);
  if (auto it = banners_.find(id); it != banners_.end() && !it->second->destroyed) it->second->showing = show;
}

void Simulator::banner_destroy(uint64_t id) {
  std::lock_guard lk(mu_);
  auto it = banners_.find(id);
  if (it == banners_.end()) return;
  // Pending load events share this object after the erase below; the flag makes them return
  // without reporting.
  it->second->destroyed = true;
  it->second->ev = {};
  banners_.erase(it);
}

void Simulator::close_banners() {
  std::lock_guard lk(mu_);
  for (auto& [id, b] : banners_) {
    // Hidden banners that are loaded get closed too. UNITY's banner has its own flags and is not
    // touched.
    if (!b->loaded || b->destroyed) continue;
    b->loaded = false;
    b->showing = false;
    auto closed = b->ev.closed;
    // Queued instead of called, because mu_ is held here and a handler may well call back into the
    // simulator.
    if (closed) schedule_locked(0, closed);
  }
}

void Simulator::full_screen_load(admob::Format f, const std::string& unit, admob::FullScreenAd::LoadDone done) {
  std::lock_guard lk(mu_);
  bool ok = draw_fill_locked(Network::Admob, unit);
  schedule_locked(latency_locked(Network::Admob, unit), [this, f, unit, ok, done = std::move(done)] {
    // Declared outside the locked block: if nobody keeps the ad, its destructor takes mu_, which
    // must be free by then. The simulator keeps the state in full_screens_, while the caller owns
    // the ad object whose destructor removes it.
    std::shared_ptr<admob::FullScreenAd> ad;
    if (ok) {
      std::lock_guard lk2(mu_);
      auto s = std::make_shared<FullScreen>();
      s->id = next_id_++;
      s->format = f;
      s->unit = unit;
      full_screens_[s->id] = s;
      ad = std::make_shared<admob::FullScreenAd>(s->id, f, unit);
    }
    if (!done) return;
    if (ok) {
      done(ad, nullptr);
    } else {
      AdError e{"No fill"};
      done(nullptr, &e);
    }
  });
}

bool Simulator::full_screen_can_show(uint64_t id) const {
  std::lock_guard lk(mu_);
  auto it = full_screens_.find(id);
  return it != full_screens_.end() && !it->second->shown && !it->second->destroyed;
}

void Simulator::full_screen_subscribe(uint64_t id, admob::FullScreenAd::Events ev) {
  std::lock_guard lk(mu_);
  if (auto it = full_screens_.find(id); it != full_screens_.end()) it->second->ev = std::move(ev);
}

void Simulator::full_screen_show(uint64_t id, std::function<void(const admob::Reward&)> on_reward) {
  std::lock_guard lk(mu_);
  auto it = full_screens_.find(id);
  // An ad already shown reports failed_to_present if subscribed. An unknown id, which includes
  // destroyed ads as they are erased, has no handlers and is ignored.
  if (it == full_screens_.end() || it->second->shown || it->second->destroyed) {
    std::shared_ptr<FullScreen> s = it == full_screens_.end() ? nullptr : it->second;
    if (s && s->ev.failed_to_present) {
      auto failed = s->ev.failed_to_present;
      schedule_locked(0, [failed] { failed(AdError{"The ad has been shown already or was destroyed"}); });
    }
    return;
  }
  auto s = it->second;
  // Set at once, not when the event runs, so a second Show() in the same frame is refused.
  s->shown = true;
  bool rewarded = s->format == admob::Format::Rewarded || s->format == admob::Format::RewardedInterstitial;
  ScreenKind kind = rewarded ? ScreenKind::Rewarded
                    : s->format == admob::Format::AppOpen ? ScreenKind::AppOpen
                                                          : ScreenKind::Interstitial;
  add_on_screen_locked(s->id, Network::Admob, kind, s->unit);
  // Fetches the handlers at the time an event fires, and gives an empty set once the ad is
  // destroyed, so late events stay silent.
  auto events = [this, s] {
    std::lock_guard lk2(mu_);
    return s->destroyed ? admob::FullScreenAd::Events{} : s->ev;
  };
  schedule_locked(0, [events] {
    auto ev = events();
    if (ev.presented) ev.presented();
    if (ev.impression) ev.impression();
    if (ev.paid) ev.paid();
  });
  bool finish = finish_locked(Network::Admob);
  double length = length_locked(Network::Admob);
  // A rewarded ad that isn't watched to the end closes halfway: with length 30 it closes after 15
  // without a reward. Other formats run their full length whatever finish says.
  schedule_locked(rewarded && !finish ? length / 2 : length, [this, s, events, on_reward, rewarded, finish] {
    bool destroyed = false;
    {
      std::lock_guard lk2(mu_);
      // Taken off screen before the callbacks, so a handler that asks what is shown no longer
      // finds this ad.
      remove_on_screen_locked(s->id);
      destroyed = s->destroyed;
    }
    // The reward comes before dismissed. on_reward was captured at Show() and isn't covered by
    // events(), so it needs its own check for a destroyed ad.
    if (rewarded && finish && on_reward && !destroyed) on_reward(admob::Reward{"coins", 1});
    auto ev = events();
    if (ev.dismissed) ev.dismissed();
  });
}

void Simulator::full_screen_destroy(uint64_t id) {
  std::lock_guard lk(mu_);
  auto it = full_screens_.find(id);
  if (it == full_screens_.end()) return;
  // An ad destroyed while showing stays in on_screen_ until its closing event runs; what ends at
  // once is its callbacks.
  it->second->destroyed = true;
  it->second->ev = {};
  full_screens_.erase(it);
}

int Simulator::app_state_subscribe(std::function<void(admob::AppState)> fn) {
  std::lock_guard lk(mu_);
  int id = next_sub_++;
  app_state_subs_[id] = std::move(fn);
  return id;
}

void Simulator::app_state_unsubscribe(int id) {
  std::lock_guard lk(mu_);
  app_state_subs_.erase(id);
}

void Simulator::set_app_state(admob::AppState state) {
  std::lock_guard lk(mu_);
  schedule_locked(0, [this, state] {
    std::vector<std::function<void(admob::AppState)>> subs;
    {
      std::lock_guard lk2(mu_);
      // Subscribers are copied when the event fires, so handlers may subscribe or unsubscribe. One
      // removed by an earlier handler in the same round still gets this call.
      for (auto& [id, fn] : app_state_subs_) subs.push_back(fn);
    }
    for (auto& fn : subs)
      if (fn) fn(state);
  });
}

// ---------------------------------------------------------------------------------------------
// UNITY

void Simulator::unity_initialize(const std::string& game_id, unity::InitializationListener l) {
  std::lock_guard lk(mu_);
  // An empty id fails without touching the initialisation state, so a later call with a proper id
  // still works.
  if (game_id.empty()) {
    if (l.failed) schedule_locked(0, [f = l.failed] { f("the game id is empty"); });
    return;
  }
  if (unity_init_) {
    if (l.complete) schedule_locked(0, l.complete);
    return;
  }
  unity_init_waiters_.push_back(std::move(l));
  // The first caller's timer completes everyone who joined the list before it fired.
  if (unity_initializing_) return;
  unity_initializing_ = true;
  schedule_locked(profile_.networks[static_cast<int>(Network::Unity)].init_latency, [this] {
    std::vector<unity::InitializationListener> waiters;
    {
      std::lock_guard lk2(mu_);
      unity_init_ = true;
      unity_initializing_ = false;
      waiters.swap(unity_init_waiters_);
    }
    for (auto& w : waiters)
      if (w.complete) w.complete();
  });
}

bool Simulator::unity_initialized() const {
  std::lock_guard lk(mu_);
  return unity_init_;
}

void Simulator::unity_load(const std::string& placement, unity::PlacementKind kind, unity::LoadListener l) {
  std::lock_guard lk(mu_);
  // Refused before the draw, so a load made too early does not shift the random sequence for later
  // ones.
  if (!unity_init_) {
    if (l.failed) schedule_locked(0, [f = l.failed, placement] { f(placement, "not initialized"); });
    return;
  }
  bool ok = draw_fill_locked(Network::Unity, placement);
  schedule_locked(latency_locked(Network::Unity, placement), [this, placement, kind, ok, l] {
    if (ok) {
      {
        std::lock_guard lk2(mu_);
        // Keyed by placement alone: loading it again replaces the kind and doesn't stack a second
        // ad.
        unity_loaded_[placement] = kind;
      }
      if (l.loaded) l.loaded(placement);
    } else if (l.failed) {
      l.failed(placement, "No fill");
    }
  });
}

void Simulator::unity_show(const std::string& placement, unity::ShowListener l) {
  std::lock_guard lk(mu_);
  auto it = unity_loaded_.find(placement);
  if (!unity_init_ || it == unity_loaded_.end()) {
    if (l.failed) schedule_locked(0, [f = l.failed, placement] { f(placement, "not ready"); });
    return;
  }
  // Read before the erase, which invalidates it. Erasing uses the load up, so the next show needs
  // a new one.
  bool rewarded = it->second == unity::PlacementKind::Rewarded;
  unity_loaded_.erase(it);
  uint64_t id = next_id_++;
  add_on_screen_locked(id, Network::Unity, rewarded ? ScreenKind::Rewarded : ScreenKind::Interstitial, placement);
  if (l.start) schedule_locked(0, [f = l.start, placement] { f(placement); });
  bool finish = finish_locked(Network::Unity);
  double length = length_locked(Network::Unity);
  schedule_locked(rewarded && !finish ? length / 2 : length, [this, id, l, placement, rewarded, finish] {
    {
      std::lock_guard lk2(mu_);
      remove_on_screen_locked(id);
    }
    // SKIPPED is reported just for a rewarded ad cut short at half length; an interstitial reports
    // COMPLETED even when finish is false.
    if (l.complete)
      l.complete(placement, rewarded && !finish ? unity::ShowCompletionState::SKIPPED : unity::ShowCompletionState::COMPLETED);
  });
}

void Simulator::unity_banner_load(const std::string& placement, std::function<void()> loaded,
                                  std::function<void(std::string)> failed) {
  std::lock_guard lk(mu_);
  if (!unity_init_) {
    if (failed) schedule_locked(0, [failed] { failed("not initialized"); });
    return;
  }
  bool ok = draw_fill_locked(Network::Unity, placement);
  schedule_locked(latency_locked(Network::Unity, placement), [this, placement, ok, loaded, failed] {
    {
      std::lock_guard lk2(mu_);
      // There is one slot, so the load that completes last decides its placement. If that load
      // failed, the previous banner is gone as well.
      unity_banner_placement_ = placement;
      unity_banner_loaded_ = ok;
    }
    if (ok && loaded) loaded();
    if (!ok && failed) failed("No fill");
  });
}

void Simulator::unity_banner_show(const std::string& placement) {
  std::lock_guard lk(mu_);
  // The placement is used only while the slot has none; otherwise the one already there is shown.
  // The showing flag stays set, so a banner loaded later appears without another call.
  if (unity_banner_placement_.empty()) unity_banner_placement_ = placement;
  unity_banner_showing_ = true;
}

void Simulator::unity_banner_hide() {
  std::lock_guard lk(mu_);
  unity_banner_showing_ = false;
}

// ---------------------------------------------------------------------------------------------
// Chartboost

void Simulator::cb_start(const std::string& app_id, const std::string& signature, chartboost::Delegate d) {
  std::lock_guard lk(mu_);
  cb_app_id_ = app_id;
  cb_signature_ = signature;
  // Shared ownership lets events already queued finish with the delegate they started with, even
  // if cb_start is called again and replaces it.
  cb_delegate_ = std::make_shared<chartboost::Delegate>(std::move(d));
  // Both strings must be non-empty. Otherwise didInitialize gets false after the same latency, and
  // cb_init_ goes back to false even if an earlier start succeeded.
  bool ok = !app_id.empty() && !signature.empty();
  auto delegate = cb_delegate_;
  schedule_locked(profile_.networks[static_cast<int>(Network::Chartboost)].init_latency, [this, ok, delegate] {
    {
      std::lock_guard lk2(mu_);
      cb_init_ = ok;
    }
    if (delegate->didInitialize) delegate->didInitialize(ok);
  });
}

bool Simulator::cb_initialized() const {
  std::lock_guard lk(mu_);
  return cb_init_;
}

void Simulator::cb_cache(bool rewarded, const std::string& location) {
  std::lock_guard lk(mu_);
  auto delegate = cb_delegate_;
  if (!delegate) return;
  // Fails without drawing, so the random sequence stays where it was.
  if (!cb_init_) {
    auto failed = rewarded ? delegate->didFailToLoadRewardedVideo : delegate->didFailToLoadInterstitial;
    if (failed) schedule_locked(0, [failed, location] { failed(location, "not initialised"); });
    return;
  }
  auto& cache = rewarded ? cb_rewarded_ : cb_interstitial_;
  // The lookup creates a false entry for a new location, so being in the map doesn't mean cached;
  // cb_has and cb_show check the value too. A location already cached returns without a callback.
  if (cache[location]) return;  // already cached
  std::string unit = location;
  bool ok = draw_fill_locked(Network::Chartboost, unit);
  schedule_locked(latency_locked(Network::Chartboost, unit), [this, rewarded, location, ok, delegate] {
    {
      std::lock_guard lk2(mu_);
      if (ok) (rewarded ? cb_rewarded_ : cb_interstitial_)[location] = true;
    }
    if (ok) {
      auto& cached = rewarded ? delegate->didCacheRewardedVideo : delegate->didCacheInterstitial;
      if (cached) cached(location);
    } else {
      auto& failed = rewarded ? delegate->didFailToLoadRewardedVideo : delegate->didFailToLoadInterstitial;
      if (failed) failed(location, "No fill");
    }
  });
}

bool Simulator::cb_has(bool rewarded, std::string_view location) const {
  std::lock_guard lk(mu_);
  auto& cache = rewarded ? cb_rewarded_ : cb_interstitial_;
  // Searching with a string_view needs a map with a transparent comparator.
  auto it = cache.find(location);
  return cb_init_ && it != cache.end() && it->second;
}

void Simulator::cb_show(bool rewarded, const std::string& location) {
  std::lock_guard lk(mu_);
  auto& cache = rewarded ? cb_rewarded_ : cb_interstitial_;
  auto it = cache.find(location);
  // Nothing to show means no ad and no callback, so game code has to ask cb_has first to know.
  if (!cb_init_ || it == cache.end() || !it->second || !cb_delegate_) return;
  // Showing uses up the cached ad; the location must be cached again before the next show.
  it->second = false;
  uint64_t id = next_id_++;
  add_on_screen_locked(id, Network::Chartboost, rewarded ? ScreenKind::Rewarded : ScreenKind::Interstitial, location);
  bool finish = finish_locked(Network::Chartboost);
  double length = length_locked(Network::Chartboost);
  auto delegate = cb_delegate_;
  schedule_locked(rewarded && !finish ? length / 2 : length, [this, id, delegate, rewarded, finish, location] {
    {
      std::lock_guard lk2(mu_);
      remove_on_screen_locked(id);
    }
    if (rewarded) {
      // Completion comes before dismissal. A video that wasn't finished closes at half length and
      // reports just the dismissal.
      if (finish && delegate->didCompleteRewardedVideo) delegate->didCompleteRewardedVideo(location, 1);
      if (delegate->didDismissRewardedVideo) delegate->didDismissRewardedVideo(location);
    } else if (delegate->didDismissInterstitial) {
      delegate->didDismissInterstitial(location);
    }
  });
}

}  // namespace ph::ads
