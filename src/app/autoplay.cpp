// The autoplay bot and its runner. Index:
//   Levels and hints    the "all|N|N-M" argument, scenes/autoplay_hints.json
//   Bot                 one level's player: what to do next, a safe way there, the inputs
//   Runner              a level from the level selection's prefs to the result, the table
//
// The bot acts only through the player's inputs: the walk stick and the look (the platform's
// input state, as the gamepad feeds it), the action button and the UI buttons (pressed as a
// finger would). Everything it reads about the teachers is 0.2 s old (TeacherWatch), and it
// presses a button only once what calls for the press has been on screen that long.
#include "app/autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

#include "interaction/auto_door.h"
#include "interaction/door_swing.h"
#include "app/autoplay_sight.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "frontend/scene_view.h"
#include "interaction/camera_raycast.h"
#include "interaction/door_control.h"
#include "level/level_handeling.h"
#include "level/level_outcome.h"
#include "level/player.h"
#include "platform/physics.h"
#include "platform/player.h"
#include "platform/ui.h"
#include "teacher/madam_raycast.h"

namespace ph {

// ---------------------------------------------------------------------------------------------
// Levels and hints

std::optional<std::vector<int>> parse_autoplay_levels(const std::string& levels, std::string& error) {
  auto number = [](const std::string& s) -> int {
    if (s.empty() || s.size() > 2 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return -1;
    return std::stoi(s);
  };
  int first = 1, last = 28;
  if (levels != "all") {
    size_t dash = levels.find('-');
    first = number(levels.substr(0, dash));
    last = dash == std::string::npos ? first : number(levels.substr(dash + 1));
  }
  if (first < 1 || last > 28 || first > last) {
    error = "--autoplay: expected all, a level N or a range N-M of levels 1 to 28, got \"" + levels + "\"";
    return std::nullopt;
  }
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

const AutoplayHints::Level* AutoplayHints::find(int level) const {
  for (const Level& l : levels)
    if (l.level == level) return &l;
  return nullptr;
}

AutoplayHints AutoplayHints::load(const std::filesystem::path& file) {
  AutoplayHints hints;
  std::ifstream in(file);
  if (!in) return hints;  // no hints: the bot works everything out itself
  nlohmann::json j;
  try {
    in >> j;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(file.string() + ": not JSON: " + e.what());
  }
  auto bad = [&](const std::string& where, const std::string& what) {
    return std::runtime_error(file.string() + ": " + where + ": " + what);
  };
  if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array())
    throw bad("top level", "expected {\"levels\": [...]}");
  for (size_t i = 0; i < j["levels"].size(); ++i) {
    const auto& e = j["levels"][i];
    std::string where = "levels[" + std::to_string(i) + "]";
    for (auto it = e.begin(); e.is_object() && it != e.end(); ++it)
      if (it.key() != "level" && it.key() != "waits" && it.key() != "trips" && it.key() != "u_turns" && it.key() != "why")
        throw bad(where, "unknown field \"" + it.key() + "\"");
    if (!e.is_object() || !e.contains("level") || !e["level"].is_number_integer() || e["level"] < 1 || e["level"] > 28)
      throw bad(where, "\"level\" must be a level number 1 to 28");
    if (!e.contains("why") || !e["why"].is_string() || e["why"].get<std::string>().empty())
      throw bad(where, "\"why\" must say what the bot cannot work out itself");
    Level l;
    l.level = e["level"];
    if (hints.find(l.level)) throw bad(where, "level " + std::to_string(l.level) + " has hints already");
    for (auto [key, flag] : {std::pair{"trips", &l.trips}, std::pair{"u_turns", &l.u_turns}}) {
      if (!e.contains(key)) continue;
      if (!e[key].is_boolean()) throw bad(where, std::string("\"") + key + "\" must be true or false, found " + e[key].dump());
      *flag = e[key];
    }
    if (e.contains("waits")) {
      if (!e["waits"].is_array()) throw bad(where, "\"waits\" must be a list of [x, y, z, seconds]");
      for (const auto& w : e["waits"]) {
        if (!w.is_array() || w.size() != 4 || !std::all_of(w.begin(), w.end(), [](const auto& v) { return v.is_number(); }))
          throw bad(where, "a wait must be [x, y, z, seconds], found " + w.dump());
        if (w[3].get<float>() <= 0 || w[3].get<float>() > 120) throw bad(where, "a wait lasts 0 to 120 seconds, found " + w.dump());
        l.waits.push_back(w.get<std::vector<float>>());
      }
    }
    hints.levels.push_back(std::move(l));
  }
  return hints;
}

// ---------------------------------------------------------------------------------------------
// Bot

namespace {

constexpr int kReact = TeacherWatch::kReactionFrames;  // 0.2 s
constexpr float kTurnPerFrame = 120.f / 60.f;  // degrees: the gamepad stick's full turn, 120 a second
constexpr float kHorizon = 8.f;                // seconds the bot looks ahead
constexpr float kTripHorizon = 24.f;           // ... and for a whole trip into a room of her round and out
constexpr float kCornered = 3.f;               // metres from a spot to out of her round: further is a trap
constexpr float kLinger = 4.f;                 // seconds at the end of the way out of a trap
constexpr float kTripStart = 8.f;              // metres of walk before a trap where the trip is planned
constexpr float kArrive = 0.15f;               // metres from a stand spot that count as there
constexpr float kEyeHeight = 1.6f;

float hdist(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

float path_length(const std::vector<Vec3>& c) {
  float l = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) l += glm::length(c[i + 1] - c[i]);
  return l;
}

// The walk stick pushed toward a world direction, as far as `amount` (0..1), whatever the view.
void push_stick(const CharacterController& cc, Vec3 dir, float amount) {
  dir.y = 0;
  if (glm::length(dir) < 1e-5f) return;
  dir = glm::normalize(dir);
  float yaw = glm::radians(cc.yaw());
  Vec3 forward{std::sin(yaw), 0.f, -std::cos(yaw)}, right{std::cos(yaw), 0.f, std::sin(yaw)};
  input_state().move = Vec2(glm::dot(dir, right), glm::dot(dir, forward)) * amount;
}

// A condition that has held for the reaction time.
struct Noticed {
  int frames = 0;
  bool operator()(bool now) {
    frames = now ? frames + 1 : 0;
    return frames >= kReact;
  }
};

struct Box {
  Vec3 centre;
  Quat rotation;
  Vec3 half;
};

std::optional<Box> solid_box(const GameObject& o) {
  for (auto* c : o.get_all<Collider>()) {
    if (c->is_trigger || !c->is_active_and_enabled()) continue;
    const Transform& t = o.transform();
    Vec3 s = glm::abs(t.lossy_scale());
    return Box{t.position() + t.rotation() * (c->center * t.lossy_scale()), t.rotation(), 0.5f * c->size * s};
  }
  return std::nullopt;
}

// Objects of the level looked up once and walked often: the scene holds every level, and a
// scan of it each frame was most of the bot's time.
using Objects = std::vector<Ref<GameObject>>;

template <class Fn> void for_each_active(const Objects& objects, Fn&& fn) {
  for (const auto& r : objects)
    if (GameObject* o = r.get(); o && o->active_in_hierarchy()) fn(*o);
}

// What to look at and from where.
struct Spot {
  Vec3 feet;
  Vec3 aim;
};

// Something to do: look at an object and press, or walk into the way out.
struct Goal {
  enum class Kind { None, Use, Exit } kind = Kind::None;
  Ref<GameObject> object;
  const bool* flag = nullptr;  // the detection flag the look raises
  Spot spot;
};

class Bot {
 public:
  Bot(Engine& engine, int level, uint64_t seed, const AutoplayHints::Level* hints, std::filesystem::path view_dir)
      : e_(engine), level_(level), rng_(seed * 7919u + static_cast<uint64_t>(level)), hints_(hints),
        view_dir_(std::move(view_dir)) {}

  int times_seen = 0;
  int replans = 0;

  void step();  // between two frames: reads the world, sets this frame's inputs

 private:
  struct Plan {
    enum class Kind { None, Go, Hide } kind = Kind::None;
    std::vector<Vec3> corners;
    size_t next = 0;
    bool direct = true;
    std::vector<Vec3> out;  // the way from the stand spot to where she never looks, when the spot is a trap
    // The way still to walk, from `feet` on.
    std::vector<Vec3> rest(Vec3 feet) const {
      std::vector<Vec3> r{feet};
      r.insert(r.end(), corners.begin() + static_cast<long>(std::min(next, corners.size())), corners.end());
      return r;
    }
  };

  Engine& e_;
  int level_;
  std::mt19937_64 rng_;
  const AutoplayHints::Level* hints_;
  std::filesystem::path view_dir_;  // pictures of the run's moments, when asked for
  TeacherWatch watch_;
  uint64_t frame_ = 0;
  bool was_seen_ = false;
  bool direct_was_safe_ = true;
  Noticed ok_seen_, keypad_seen_, lit_seen_, door_lit_seen_;
  std::string code_;            // the keypad code, read off the screen
  size_t code_typed_ = 0;
  int keypad_wait_ = 0;
  Goal goal_;
  Plan plan_;
  uint64_t next_decision_ = 0;
  uint64_t press_ready_at_ = 0;  // the button again, after a press
  int aiming_frames_ = 0;
  Vec3 anchor_{0.f};
  int still_frames_ = 0;
  size_t wait_index_ = 0;
  uint64_t leave_until_ = 0;  // walking out of a trap until then, while the way stays clear
  std::optional<Vec3> trip_from_;             // where the trip into a trap set out from
  std::set<uint32_t> traps_;                   // slots of the things whose stand spots are traps
  std::map<uint32_t, uint64_t> trap_checked_;  // slot -> frame from which to look again
  uint64_t wait_until_ = 0;
  std::map<uint32_t, uint64_t> shunned_;  // object slot -> frame until it is not tried
  std::map<uint32_t, std::vector<Spot>> spots_;
  std::map<uint32_t, uint64_t> spots_again_;  // slot -> frame from which a thing seen from nowhere is looked for again
  std::map<const Spot*, float> walks_;  // metres from walks_from_ to a stand spot; < 0: no way
  Vec3 walks_from_{1e9f};
  std::vector<Vec3> stands_;  // floor points a metre apart over the house and round it
  Objects door_zones_, losing_zones_;
  uint64_t zones_version_ = UINT64_MAX;  // the engine's structure when they were looked up
  Objects eyes_;                          // every object with a sight ray, for the trace
  uint64_t eyes_version_ = UINT64_MAX;

  GameObject* player() const;
  std::vector<GameObject*> tagged(std::string_view tag) const;  // those in play
  CharacterController* controller() const;
  const nav::NavMesh* mesh() const { return e_.navmesh(); }
  void ui();
  void play(GameObject& p, CharacterController& cc);
  void decide(Vec3 feet);
  Goal choose_goal(Vec3 feet);
  const std::vector<Spot>& spots_of(GameObject& o, float reach, const std::string& tag);
  std::optional<Vec3> sample_near(Vec3 around, float r_min, float r_max);
  std::vector<Vec3> refuges_near(const Forecast& f, Vec3 around, size_t count);
  void walk(CharacterController& cc, Vec3 feet);
  bool open_door_ahead(Vec3 feet);
  void turn_toward(CharacterController& cc, Vec3 eye, Vec3 target);
  void turn_to_yaw(CharacterController& cc, float yaw, float pitch);
  bool press_action();
  void trace_status();
  void picture(const std::string& moment);
};

// The player's view at a moment of the run (seen, a press, the way out), for a person to watch
// why the bot wins or loses. Needs a display (xvfb-run); without one the run goes on unpictured.
void Bot::picture(const std::string& moment) {
  if (view_dir_.empty()) return;
  char name[64];
  std::snprintf(name, sizeof name, "level%02d_%06llu_", level_, static_cast<unsigned long long>(frame_));
  try {
    std::filesystem::create_directories(view_dir_);
    view::screenshot(e_, view_dir_ / (name + moment + ".png"));
  } catch (const std::exception& ex) {
    e_.log(std::string("autoplay: no picture: ") + ex.what());
    view_dir_.clear();
  }
}

// A line a second in the debug log: where the bot is and what it is after.
void Bot::trace_status() {
  GameObject* p = player();
  if (!p) return;
  Vec3 f = p->transform().position();
  std::ostringstream line;
  line.precision(3);
  static const char* kinds[] = {"nothing", "use", "exit"};
  static const char* plans[] = {"none", "go", "hide"};
  line << "autoplay: t " << frame_ / 60 << " s at (" << f.x << ", " << f.y << ", " << f.z << "), "
       << kinds[static_cast<int>(goal_.kind)] << " " << (goal_.object ? goal_.object->path() : std::string("-")) << ", "
       << plans[static_cast<int>(plan_.kind)] << (plan_.direct ? "" : " round") << (plan_.out.empty() ? "" : " with a way out") << ", seen " << times_seen;
  if (eyes_version_ != e_.structure_version()) {
    eyes_version_ = e_.structure_version();
    eyes_.clear();
    e_.for_each_object([&](GameObject& o) { if (o.get<madam_raycast>()) eyes_.push_back(&o); }, true);
  }
  for_each_active(eyes_, [&](GameObject& o) {
    auto* sight = o.get<madam_raycast>();
    if (!sight || !sight->is_active_and_enabled()) return;
    Vec3 eye = o.transform().position(), fw = o.transform().forward();
    line << "; teacher at (" << eye.x << ", " << eye.z << ") facing " << std::lround(glm::degrees(std::atan2(fw.x, -fw.z)));
  });
  e_.log(line.str());
}

GameObject* Bot::player() const { return e_.find_with_tag("Player"); }

std::vector<GameObject*> Bot::tagged(std::string_view tag) const { return e_.find_all_with_tag(tag); }

void Bot::step() {
  // A level may bring objects in as it goes: looked for again once a second, if any came or went.
  if (frame_ % 60 == 0 && zones_version_ != e_.structure_version()) {
    zones_version_ = e_.structure_version();
    door_zones_.clear();
    losing_zones_.clear();
    e_.for_each_object(
        [&](GameObject& o) {
          if (o.get<AutoDoor>()) door_zones_.push_back(&o);
          if (o.get<failtrigger>()) losing_zones_.push_back(&o);
        },
        true);
  }
  ++frame_;
  if (frame_ % 60 == 0 && level_handeling::isCutSceneSkip) trace_status();
  InputState& in = input_state();
  in.move = {0.f, 0.f};
  watch_.observe(e_);
  bool sees = watch_.any_sees_player();
  if (sees && !was_seen_) {
    ++times_seen;
    e_.log("autoplay: seen by the teacher at " + std::to_string(frame_) + " frames");
    picture("seen");
  }
  was_seen_ = sees;
  ui();
  GameObject* p = player();
  auto* cc = p ? p->get<CharacterController>() : nullptr;
  if (!p || !cc || !mesh() || !level_handeling::isCutSceneSkip) return;
  play(*p, *cc);
}

// The panels: OK under the objective, the keypad of level 26.
void Bot::ui() {
  level_handeling* lh = level_handeling::Instance.get();
  GameObject* ok = lh ? lh->ok_btn.get() : nullptr;
  Button* okb = ok ? ok->get<Button>() : nullptr;
  if (ok_seen_(okb && ok->active_in_hierarchy() && okb->pressable()) && !level_handeling::is_time) okb->press();

  DoorControl* dc = DoorControl::Instance.get();
  if (!dc) return;
  // The code on the computer's screen, remembered as a player would.
  if (GameObject* screen = dc->codescreen.get(); screen && screen->active_in_hierarchy()) {
    std::function<void(GameObject&)> read = [&](GameObject& o) {
      if (auto* t = o.get<Text>(); t && !t->text().empty() &&
          std::all_of(t->text().begin(), t->text().end(), [](char c) { return c >= '0' && c <= '9'; }))
        code_ = t->text();
      for (auto& ch : o.children()) read(*ch);
    };
    read(*screen);
  }
  GameObject* pad = dc->lvl26pannel.get();
  if (!keypad_seen_(pad && pad->active_in_hierarchy()) || code_.empty()) {
    if (!pad || !pad->active_in_hierarchy()) code_typed_ = 0;
    return;
  }
  if (keypad_wait_ > 0) {
    --keypad_wait_;
    return;
  }
  if (code_typed_ >= code_.size()) return;
  int digit = code_[code_typed_] - '0';
  Button* key = nullptr;
  std::function<void(GameObject&)> find = [&](GameObject& o) {
    if (auto* b = o.get<Button>(); b && !key && o.active_in_hierarchy())
      for (const Binding& bind : b->on_click)
        if (const int* n = std::get_if<int>(&bind.arg); n && *n == digit && bind.operation == "onbtnclk") key = b;
    for (auto& ch : o.children()) find(*ch);
  };
  find(*pad);
  if (key && key->press()) {
    ++code_typed_;
    keypad_wait_ = 18;  // a finger's pace
  }
}

void Bot::play(GameObject& p, CharacterController& cc) {
  Vec3 feet = p.transform().position();
  // Hints first: a level may need the bot to hold still somewhere before it goes.
  if (hints_ && wait_index_ < hints_->waits.size()) {
    const auto& w = hints_->waits[wait_index_];
    Vec3 at{w[0], w[1], w[2]};
    if (wait_until_ == 0 && hdist(feet, at) < 0.3f) wait_until_ = frame_ + static_cast<uint64_t>(w[3] * 60.f);
    if (wait_until_ != 0 && frame_ >= wait_until_) {
      ++wait_index_;
      wait_until_ = 0;
      plan_ = {};
    } else if (wait_until_ == 0 && (plan_.kind == Plan::Kind::None || frame_ >= next_decision_)) {
      auto q = mesh()->nearest_point(at);
      // A wait the bot can never stand on would hold it there until the time runs out.
      if (!q || hdist(*q, at) >= 0.3f || !mesh()->has_path(feet, *q)) {
        std::ostringstream where;
        where << "autoplay_hints.json: level " << level_ << ": the wait at (" << at.x << ", " << at.y << ", " << at.z
              << ") is not on the walkable area within reach; the bot goes on without it";
        e_.warn(where.str());
        ++wait_index_;
        plan_ = {};
        return;
      }
      plan_ = {Plan::Kind::Go, mesh()->find_path(feet, *q), 0, true};
      next_decision_ = frame_ + 30;
    }
    if (wait_until_ == 0) walk(cc, feet);
    return;
  }

  if (frame_ >= next_decision_) decide(feet);

  // At the stand spot: look at the thing and press once the button has lit for it.
  if (goal_.kind == Goal::Kind::Use && plan_.kind == Plan::Kind::Go && hdist(feet, goal_.spot.feet) < kArrive + 0.1f &&
      std::abs(feet.y - goal_.spot.feet.y) < 0.6f) {
    Vec3 eye = cc.camera ? cc.camera->transform().position() : feet + Vec3(0.f, kEyeHeight, 0.f);
    // Onto the very spot with the stick (the look was checked from there), turning meanwhile.
    Vec3 off = goal_.spot.feet - feet;
    off.y = 0;
    if (glm::length(off) > 0.03f) push_stick(cc, off, std::min(1.f, glm::length(off) / (cc.walk_speed / 60.f)));
    turn_toward(cc, eye, goal_.spot.aim);
    bool lit = goal_.flag && *goal_.flag && DoorControl::Instance && DoorControl::Instance->button_lit();
    if (lit_seen_(lit) && frame_ >= press_ready_at_) {
      press_action();
      if (GameObject* o = goal_.object.get()) shunned_[o->slot()] = frame_ + 240;  // give the step its time
      goal_ = {};
      if (plan_.out.empty()) {
        plan_ = {};
      } else {
        // Out of the trap, and a while at the end of the way out: that was foreseen clear.
        leave_until_ = frame_ + static_cast<uint64_t>(60.f * (path_length(plan_.out) / 2.6f + kLinger));
        plan_ = Plan{Plan::Kind::Hide, std::move(plan_.out), 0, false, {}};
      }
      next_decision_ = frame_ + kReact;
      return;
    }
    if (++aiming_frames_ > 240) {  // the look never lit it: try another spot or thing
      if (GameObject* o = goal_.object.get()) shunned_[o->slot()] = frame_ + 300;
      aiming_frames_ = 0;
      next_decision_ = frame_;
    }
    return;
  }
  aiming_frames_ = 0;
  lit_seen_(false);
  walk(cc, feet);
}

Goal Bot::choose_goal(Vec3 feet) {
  Goal best;
  bool* done = Player::flag(level_);
  if (done && *done) {
    if (level_ > 20) return best;  // the flag ends the level by itself
    for (GameObject* zone : tagged("exit_point")) {
      auto q = mesh()->nearest_point(zone->transform().position(), {1.f, 2.f, 1.f});
      if (!q || !mesh()->has_path(feet, *q)) continue;
      best.kind = Goal::Kind::Exit;
      best.object = zone;
      best.spot = {*q, *q};
      return best;
    }
    return best;
  }
  DoorControl* dc = DoorControl::Instance.get();
  if (!dc) return best;
  std::vector<const bool*> ready = dc->ready_detections();
  struct Candidate {
    float crow;  // straight-line metres: no walk there is shorter
    GameObject* object;
    const bool* flag;
    const Spot* spot;
  };
  std::vector<Candidate> candidates;
  const camera_raycast::Row* rows = camera_raycast::rows();
  for (int r = 0; r < camera_raycast::kFlagCount; ++r) {
    const auto& row = rows[r];
    if (std::find(ready.begin(), ready.end(), row.flag) == ready.end()) continue;
    if (row.level != 0 && row.level != level_) continue;
    for (GameObject* o : tagged(row.tag)) {
      if (auto it = shunned_.find(o->slot()); it != shunned_.end() && it->second > frame_) continue;
      for (const Spot& s : spots_of(*o, row.reach, std::string(row.tag)))
        candidates.push_back({glm::length(s.feet - feet), o, row.flag, &s});
    }
  }
  // Nearest first, so that the walks to spots further than the best walk need not be searched.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.crow < b.crow; });
  // While the bot waits on a spot, the walks from it stay the same: searched again only once it
  // has moved on. Doors do not change them: the mesh is built once a scene and runs through doorways.
  if (hdist(feet, walks_from_) > 0.25f || std::abs(feet.y - walks_from_.y) > 0.3f) {
    walks_.clear();
    walks_from_ = feet;
  }
  float best_len = 1e9f;
  for (const Candidate& c : candidates) {
    if (c.crow >= best_len) break;
    auto [walk, fresh] = walks_.try_emplace(c.spot, -1.f);
    if (fresh)
      if (auto path = mesh()->find_path(feet, c.spot->feet); !path.empty()) walk->second = path_length(path);
    if (walk->second < 0) continue;
    if (float len = walk->second; len < best_len) {
      best_len = len;
      best.kind = Goal::Kind::Use;
      best.object = c.object;
      best.flag = c.flag;
      best.spot = *c.spot;
    }
  }
  return best;
}

// A press inside a door's zone swings the door instead of running the item step.
bool in_door_zone(const Objects& zones, Vec3 feet) {
  bool inside = false;
  for_each_active(zones, [&](GameObject& o) {
    for (auto* z : o.get_all<AutoDoor>())
      for (Vec3 d : {Vec3(0.f), Vec3(0.4f, 0.f, 0.f), Vec3(-0.4f, 0.f, 0.f), Vec3(0.f, 0.f, 0.4f), Vec3(0.f, 0.f, -0.4f)})
        if (z->is_active_and_enabled() && z->contains(feet + d + Vec3(0.f, 0.5f, 0.f))) inside = true;
  });
  return inside;
}

// The doorways the player cannot open: zones the door controller does not know (an untagged
// zone, such as the back door of the new mode's levels).
std::vector<Vec3> locked_doorways(const Objects& zones) {
  std::vector<Vec3> out;
  for_each_active(zones, [&](GameObject& o) {
    auto* z = o.get<AutoDoor>();
    if (z && z->is_active_and_enabled() && !DoorControl::knows_zone(o.tag())) out.push_back(o.transform().position());
  });
  return out;
}

// The losing zones (the pond, the fire of level 28): walking into one loses the level.
std::vector<Box> losing_zones(const Objects& traps) {
  std::vector<Box> out;
  for_each_active(traps, [&](GameObject& o) {
    auto* lose = o.get<failtrigger>();
    if (!lose || !lose->is_active_and_enabled()) return;
    for (auto* c : o.get_all<Collider>()) {
      if (!c->is_active_and_enabled()) continue;
      const Transform& t = o.transform();
      Vec3 sc = glm::abs(t.lossy_scale());
      out.push_back({t.position() + t.rotation() * (c->center * t.lossy_scale()), t.rotation(), 0.5f * c->size * sc});
    }
  });
  return out;
}

// Whether a point every 20 cm along the walk meets the test. `near(lo, hi)` says whether the test
// can hold anywhere in the box from lo to hi: a leg whose bounds it rules out is not walked along.
template <class Near, class Test> bool along(const std::vector<Vec3>& corners, Near&& near, Test&& test) {
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    Vec3 a = corners[i], b = corners[i + 1];
    // The points along a leg may round a hair past its ends.
    if (!near(glm::min(a, b) - Vec3(0.01f), glm::max(a, b) + Vec3(0.01f))) continue;
    float len = glm::length(b - a);
    for (float x = 0; x <= len; x += 0.2f)
      if (test(a + (b - a) * (x / std::max(len, 1e-3f)))) return true;
  }
  return false;
}

bool into_any(const std::vector<Vec3>& corners, const std::vector<Box>& zones) {
  if (zones.empty()) return false;  // most levels have none: no walk along the way for nothing
  const Vec3 body{0.f, 0.9f, 0.f}, margin{0.6f, 0.9f, 0.6f};
  std::vector<Quat> to_local;
  for (const Box& z : zones) to_local.push_back(glm::inverse(z.rotation));
  // Whatever its turn, a zone lies within its half-diagonal of its centre (and a little more, for
  // a rotation not quite of unit length).
  auto near = [&](Vec3 lo, Vec3 hi) {
    for (const Box& z : zones)
      if (glm::length(glm::clamp(z.centre, lo + body, hi + body) - z.centre) <= 1.01f * glm::length(z.half + margin) + 0.05f)
        return true;
    return false;
  };
  return along(corners, near, [&](Vec3 feet) {
    for (size_t i = 0; i < zones.size(); ++i) {
      const Box& z = zones[i];
      Vec3 local = to_local[i] * (feet + body - z.centre);
      if (glm::all(glm::lessThan(glm::abs(local), z.half + margin))) return true;
    }
    return false;
  });
}

bool through_any(const std::vector<Vec3>& corners, const std::vector<Vec3>& doorways) {
  if (doorways.empty()) return false;
  const Vec3 reach{0.6f, 1.5f, 0.6f};
  auto near = [&](Vec3 lo, Vec3 hi) {
    for (Vec3 d : doorways)
      if (glm::all(glm::greaterThanEqual(d, lo - reach)) && glm::all(glm::lessThanEqual(d, hi + reach))) return true;
    return false;
  };
  return along(corners, near, [&](Vec3 feet) {
    for (Vec3 d : doorways)
      if (hdist(feet, d) < 0.6f && std::abs(feet.y - d.y) < 1.5f) return true;
    return false;
  });
}

// Floor points from which the centre of the view meets the thing within reach.
const std::vector<Spot>& Bot::spots_of(GameObject& o, float reach, const std::string& tag) {
  auto it = spots_.find(o.slot());
  if (it != spots_.end() && (!it->second.empty() || frame_ < spots_again_[o.slot()])) return it->second;
  std::vector<Spot>& out = spots_[o.slot()];
  // Seen from nowhere now, it may be once a door opens (the cat in level 8's cupboard): looked
  // for again now and then. Spots once found are kept: the walks to them are remembered by address.
  spots_again_[o.slot()] = frame_ + 120;
  auto box = solid_box(o);
  if (!box) return out;
  // The mesh runs on under kinematic furniture (the inside of a cupboard): a spot is one where
  // the player's body fits.
  GameObject* p = player();
  const CharacterController* cc = p ? p->get<CharacterController>() : nullptr;
  auto body_fits = [&](Vec3 feet) {
    if (!cc) return true;
    const float lift = cc->step_height + 0.05f, h = cc->height - lift;
    for (const auto& c : e_.physics().overlaps(physics::Shape::capsule(cc->radius, h), feet + Vec3(0.f, lift + 0.5f * h, 0.f),
                                              Quat(1.f, 0.f, 0.f, 0.f), cc->body))
      if (c.normal.y <= 0.7f) return false;
    return true;
  };
  std::vector<Vec3> aims{box->centre};
  for (float sx : {-0.5f, 0.5f})
    for (float sz : {-0.5f, 0.5f}) aims.push_back(box->centre + box->rotation * (box->half * Vec3(sx, 0.3f, sz)));
  e_.sync_physics();
  std::vector<Spot> in_zones;  // the last resort: the press may swing the door instead
  for (float r : {0.5f, 0.8f, 1.1f, 1.4f, 1.7f}) {
    for (int k = 0; k < 16; ++k) {
      float a = 6.2831853f * static_cast<float>(k) / 16.f;
      Vec3 q = box->centre + Vec3(r * std::cos(a), 0.f, r * std::sin(a));
      q.y = box->centre.y - 0.8f;
      auto feet = mesh()->nearest_point(q, {0.15f, 1.2f, 0.15f});
      if (!feet || hdist(*feet, q) > 0.2f || !body_fits(*feet)) continue;
      const bool zone = in_door_zone(door_zones_, *feet);
      Vec3 eye = *feet + Vec3(0.f, kEyeHeight, 0.f);
      for (Vec3 aim : aims) {
        Vec3 d = aim - eye;
        if (glm::length(d) > reach - 0.05f) continue;
        auto hit = Physics::Raycast(eye, d, reach);
        // Room for standing a little off the spot, and for the eye bobbing over the floor.
        if (!hit || hit->game_object() != &o || hit->tag() != tag || hit->distance > reach - 0.3f) continue;
        (zone ? in_zones : out).push_back({*feet, aim});
        break;
      }
    }
  }
  if (out.empty()) out = std::move(in_zones);
  return out;
}

std::optional<Vec3> Bot::sample_near(Vec3 around, float r_min, float r_max) {
  std::uniform_real_distribution<float> angle(0.f, 6.2831853f), radius(r_min, r_max);
  for (int tries = 0; tries < 4; ++tries) {
    float a = angle(rng_), r = radius(rng_);
    auto q = mesh()->nearest_point(around + Vec3(r * std::cos(a), 0.f, r * std::sin(a)), {0.6f, 1.f, 0.6f});
    if (q) return q;
  }
  return std::nullopt;
}

// The floor points nearest `around` that she never looks at on her round.
std::vector<Vec3> Bot::refuges_near(const Forecast& f, Vec3 around, size_t count) {
  if (stands_.empty())
    for (float y : {0.f, 0.15f, 3.15f, 6.15f})
      for (float x = -13.f; x <= 15.f; x += 1.f)
        for (float z = -16.f; z <= 8.f; z += 1.f)
          if (auto q = mesh()->nearest_point({x, y + 0.1f, z}, {0.3f, 0.3f, 0.3f}); q && std::abs(q->y - y) < 0.3f)
            stands_.push_back(*q);
  std::vector<std::pair<float, Vec3>> near;
  for (Vec3 p : stands_)
    // Another floor is further than it looks: the stairs are a walk away.
    if (float d = hdist(p, around) + 4.f * std::abs(p.y - around.y); d < 16.f) near.push_back({d, p});
  std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Vec3> out;
  for (auto& [d, p] : near) {
    if (out.size() >= count) break;
    if (f.lap_safe(p)) out.push_back(p);
  }
  return out;
}

// Chooses what to do and a way there that the teachers are not looking along; else a place out
// of their sight to wait in; else the way that keeps out of sight longest.
void Bot::decide(Vec3 feet) {
  next_decision_ = frame_ + kReact;
  if (std::abs(feet.y - anchor_.y) > 1e-3f || glm::length(feet - anchor_) > 0.3f) {
    anchor_ = feet;
    still_frames_ = 0;
  } else {
    still_frames_ += kReact;
  }
  Goal g = choose_goal(feet);
  if ((g.kind != goal_.kind || g.object != goal_.object.get() || hdist(g.spot.feet, goal_.spot.feet) > 0.05f) &&
      plan_.kind == Plan::Kind::Go)
    plan_ = {};
  goal_ = g;
  const bool trips = hints_ && hints_->trips, u_turns = hints_ && hints_->u_turns;
  using Turns = TeacherWatch::Turns;
  Forecast f = watch_.forecast(*mesh(), kHorizon, u_turns ? Turns::Exact : Turns::AtWaypoints);
  const float speed = 2.6f;  // the walk, with its turns
  float stay = goal_.kind == Goal::Kind::Use ? 1.2f : 0.f;

  // Walking out of a trap: on while the way stays clear, unless the next thing can be gone for now.
  bool leaving = false;
  if (plan_.kind == Plan::Kind::Hide && frame_ < leave_until_ && plan_.next < plan_.corners.size()) {
    const std::vector<Vec3> rest = plan_.rest(feet);
    leaving = f.first_danger(rest, speed, 0.f, kHorizon) >= f.horizon();
  }
  const std::vector<Vec3> locked = locked_doorways(door_zones_);
  const std::vector<Box> losing = losing_zones(losing_zones_);
  auto walkable = [&](const std::vector<Vec3>& corners) { return !through_any(corners, locked) && !into_any(corners, losing); };

  // A stand spot deep inside her round (a room she turns round in, where the level's hints say so)
  // is a trap: from it there is no slipping aside when she comes back. There the bot goes only
  // when the way out is clear too, and it sets out from near enough for the whole trip to be foreseen.
  std::vector<std::vector<Vec3>> ways_out;
  std::optional<Forecast> trip;
  Vec3 target = goal_.spot.feet;
  GameObject* goal_object = goal_.object.get();
  if (trips && goal_.kind == Goal::Kind::Use && goal_object && !traps_.count(goal_object->slot()) &&
      frame_ >= trap_checked_[goal_object->slot()] && !f.lap_safe(goal_.spot.feet)) {
    trap_checked_[goal_object->slot()] = frame_ + 120;  // as often as her round is looked at again
    // Near as the crow flies may be a long walk round a wall: the nearest by the walk count.
    float nearest = 1e9f;
    for (Vec3 r : refuges_near(f, goal_.spot.feet, 12))
      if (auto way = mesh()->find_path(goal_.spot.feet, r); !way.empty()) nearest = std::min(nearest, path_length(way));
    // Once a trap, always: her round seen with a door shut may look clear of it for a while.
    if (nearest > kCornered) traps_.insert(goal_object->slot());
  }
  if (goal_.kind == Goal::Kind::Use && goal_object && traps_.count(goal_object->slot())) {
    const std::vector<Vec3> way_in = mesh()->find_path(feet, goal_.spot.feet);
    // Once the trip is in sight, it stays so while the bot waits near where it sets out from.
    const bool near_start = trip_from_ && hdist(feet, *trip_from_) < 3.f;
    if (float len = path_length(way_in); len > kTripStart + (near_start ? 4.f : 1.f)) {
      // Walk on to where the trip starts, along the way in.
      float left = len - kTripStart;
      for (size_t i = 0; i + 1 < way_in.size(); ++i) {
        float seg = glm::length(way_in[i + 1] - way_in[i]);
        if (seg >= left) {
          target = way_in[i] + (way_in[i + 1] - way_in[i]) * (left / std::max(seg, 1e-4f));
          break;
        }
        left -= seg;
      }
      stay = 0;
      trip_from_ = target;
    } else {
      // The way out is the way back, to about where the trip set out from: out of her room.
      if (!trip_from_ || hdist(*trip_from_, goal_.spot.feet) > kTripStart + 2.f) trip_from_ = feet;
      trip = watch_.forecast(*mesh(), kTripHorizon, u_turns ? Turns::Exact : Turns::Early);
      std::vector<Vec3> ends{*trip_from_};
      for (int i = 0; i < 8; ++i) {
        if (auto v = sample_near(*trip_from_, 0.5f, 3.f)) ends.push_back(*v);
        // or aside, where she never looks: a place inside her room is a trap again when she comes back
        if (auto v = sample_near(goal_.spot.feet, 2.f, 9.f); v && f.lap_safe(*v)) ends.push_back(*v);
      }
      for (Vec3 r : refuges_near(f, goal_.spot.feet, 6)) ends.push_back(r);
      for (Vec3 end : ends)
        if (auto way = mesh()->find_path(goal_.spot.feet, end); !way.empty() && walkable(way)) ways_out.push_back(std::move(way));
      std::sort(ways_out.begin(), ways_out.end(), [](const auto& x, const auto& y) { return path_length(x) < path_length(y); });
    }
  }
  // The way out of a trap that stays clear after walking `corners` and acting: empty if none.
  auto clear_way_out = [&](const std::vector<Vec3>& corners) -> std::vector<Vec3> {
    if (!trip) return {};
    if (trip->first_danger(corners, speed, 0.f, stay) < trip->horizon()) return {};
    const float leave = path_length(corners) / speed + stay;
    for (const auto& way : ways_out)
      if (trip->first_danger(way, speed, leave, kTripHorizon) >= trip->horizon()) return way;
    return {};
  };

  // The forecast along a way is most of a decision's work: asked only of the ways whose length
  // leaves them a chance.
  struct Option {
    Plan plan;
    float length;
    float linger;
    std::optional<float> danger;
    // A way not searched yet: round by this point (Go) or to it (Hide); till then `length` is a
    // bound below it, as a way is never shorter than the crow's flight (less a little for the
    // snapping of its ends to the mesh).
    std::optional<Vec3> unsearched;
  };
  std::vector<Option> go, hide;
  auto consider = [&](std::vector<Option>& into, std::vector<Vec3> corners, Plan::Kind kind, bool direct, float linger) {
    if (corners.empty() || !walkable(corners)) return;
    float len = path_length(corners);
    into.push_back({{kind, std::move(corners), 0, direct}, len, linger, std::nullopt, std::nullopt});
  };
  auto danger = [&](Option& o) {
    if (!o.danger) o.danger = f.first_danger(o.plan.corners, speed, 0.f, o.linger);
    return *o.danger;
  };

  const std::optional<Vec3> start = mesh()->nearest_point(feet);  // where the ways from here set out
  bool clear_direct = false;  // the straight way there clear, with no trip to see through
  float clear_length = 0.f;
  Vec3 clear_end{0.f};
  // The way of an option searched now: false when there is none to walk.
  auto search = [&](Option& o) {
    if (o.unsearched) {
      const Vec3 via = *o.unsearched;
      o.unsearched.reset();
      std::vector<Vec3> corners = mesh()->find_path(feet, via);
      if (corners.empty()) return false;
      if (o.plan.kind == Plan::Kind::Go) {
        if (clear_direct && path_length(corners) + glm::length(clear_end - corners.back()) > clear_length + 0.01f) return false;
        auto b = mesh()->find_path(via, target);
        if (b.empty()) return false;
        corners.insert(corners.end(), b.begin() + 1, b.end());
      }
      if (!walkable(corners)) return false;
      o.length = path_length(corners);
      o.plan.corners = std::move(corners);
    }
    return !o.plan.corners.empty();
  };

  bool stuck = plan_.kind == Plan::Kind::Go && still_frames_ >= 90;
  if (goal_.kind != Goal::Kind::None) {
    // The plan in hand, while it stays out of sight.
    if (plan_.kind == Plan::Kind::Go && !stuck && !plan_.corners.empty() && hdist(plan_.corners.back(), target) < 0.05f) {
      const std::vector<Vec3> rest = plan_.rest(feet);
      if (f.first_danger(rest, speed, 0.f, stay) >= f.horizon()) {
        if (!trip) return;
        if (auto way = clear_way_out(rest); !way.empty()) plan_.out = std::move(way);
        // A trip once begun goes on while its way in stays clear: a door in the way costs
        // seconds that the first forecast did not have.
        if (!plan_.out.empty()) return;
      }
    }
    if (!stuck) consider(go, mesh()->find_path(feet, target), Plan::Kind::Go, true, stay);
    // With the straight way clear (and no trip to see through), only a shorter way round could
    // be taken instead: one whose first leg and the crow's flight from there are longer is not.
    clear_direct = !trip && go.size() == 1 && danger(go[0]) >= f.horizon();
    clear_length = clear_direct ? go[0].length : 0.f;
    clear_end = clear_direct ? go[0].plan.corners.back() : Vec3(0.f);
    const std::optional<Vec3> end = mesh()->nearest_point(target);
    for (int i = 0; i < 14; ++i) {
      auto v = sample_near(i % 2 ? feet : target, 1.5f, 7.f);
      if (v && start && end)
        go.push_back({{Plan::Kind::Go, {}, 0, false}, glm::length(*v - *start) + glm::length(*end - *v) - 0.1f, stay, std::nullopt, v});
    }
  }
  bool direct_safe = false;
  for (auto& o : go)
    if (o.plan.direct && danger(o) >= f.horizon()) direct_safe = true;
  if (!direct_safe && direct_was_safe_ && goal_.kind != Goal::Kind::None) ++replans;
  direct_was_safe_ = direct_safe;

  // A long way round is worse than a short wait: detours are taken only when they stay short.
  float direct_length = 1e9f;
  for (auto& o : go)
    if (o.plan.direct) direct_length = o.length;
  if (direct_length > 1e8f && !go.empty())
    for (auto& o : go) if (search(o)) direct_length = std::min(direct_length, o.length);
  Option* best = nullptr;
  std::vector<Vec3> best_out;
  auto too_long = [&](const Option& o) { return o.length > 1.5f * direct_length + 3.f || (best && o.length >= best->length); };
  // A danger on the way to the point is the whole way's (the walk there is the same): the way is
  // not taken, whatever its second leg.
  auto seen_on_the_way_there = [&](Option& o) {
    if (!o.unsearched || o.danger) return false;
    const std::vector<Vec3> leg = mesh()->find_path(feet, *o.unsearched);
    if (leg.empty()) return false;
    const float d = f.first_danger(leg, speed, 0.f, 0.f);
    if (d >= f.horizon()) return false;
    o.danger = d;
    return true;
  };
  for (auto& o : go) {
    // By its bound, then by the way itself.
    if (too_long(o) || seen_on_the_way_there(o) || !search(o) || too_long(o) || danger(o) < f.horizon()) continue;
    std::vector<Vec3> way = clear_way_out(o.plan.corners);
    if (trip && way.empty()) continue;
    best = &o;
    best_out = std::move(way);
  }
  if (best) {
    plan_ = best->plan;
    plan_.out = std::move(best_out);
    leave_until_ = 0;
    return;
  }
  if (leaving) return;
  // Nowhere to go unseen: wait where she will not look (this spot, the one the bot is going to,
  // or one nearby).
  consider(hide, {feet, feet}, Plan::Kind::Hide, true, kHorizon);
  if (plan_.kind == Plan::Kind::Hide && plan_.next < plan_.corners.size()) {
    consider(hide, plan_.rest(feet), Plan::Kind::Hide, false, kHorizon);
  }
  auto consider_wait = [&](Vec3 to) {
    if (start) hide.push_back({{Plan::Kind::Hide, {}, 0, false}, glm::length(to - *start) - 0.05f, kHorizon, std::nullopt, to});
  };
  for (int i = 0; i < (f.chased() ? 24 : 16); ++i) {
    auto v = sample_near(feet, 1.f, i < 8 ? 5.f : 14.f);
    if (v) consider_wait(*v);
  }
  for (Vec3 r : refuges_near(f, feet, 4)) consider_wait(r);
  if (goal_.kind != Goal::Kind::None && !f.chased())
    for (int i = 0; i < 6; ++i)
      if (auto v = sample_near(goal_.spot.feet, 1.5f, 8.f)) consider_wait(*v);
  // Of the safe waits: one she never looks at, near what is to be done; else the nearest.
  float best_score = 1e9f;
  // Waiting for a trip into a trap: back where it sets out from, not inside.
  auto scored = [&](float length, Vec3 end) { return trip && trip_from_ ? length + 2.f * hdist(end, *trip_from_) : length; };
  auto unseen = [&](float score, Vec3 end) {  // ... and better where she never looks
    return score + ((goal_.kind == Goal::Kind::None ? 0.f : 0.5f * hdist(end, goal_.spot.feet)) - 1000.f);
  };
  for (auto& o : hide) {
    if (o.unsearched && unseen(scored(o.length, *o.unsearched), *o.unsearched) - 0.05f >= best_score) continue;
    if (!search(o)) continue;
    const Vec3 end = o.plan.corners.back();
    float score = scored(o.length, end);
    const float where_unseen = unseen(score, end);
    if (where_unseen >= best_score || danger(o) < f.horizon()) continue;  // no better even out of her round
    if (f.lap_safe(end)) score = where_unseen;
    if (score < best_score) {
      best_score = score;
      best = &o;
    }
  }
  if (!best) {
    for (auto& o : hide) if (search(o) && (!best || danger(o) > danger(*best))) best = &o;
    if (!trip)  // never into a trap without a way out
      for (auto& o : go) if (search(o) && (!best || danger(o) > danger(*best))) best = &o;
  }
  // Chased: of the ways that keep her off longest, the one that ends furthest from her, so she
  // gives up (beyond 15 m).
  if (best && f.chased()) {
    float keep = danger(*best);
    for (auto& o : hide)
      if (search(o) && danger(o) >= keep - 1e-3f && f.nearest_chaser(o.plan.corners.back()) > f.nearest_chaser(best->plan.corners.back()))
        best = &o;
  }
  if (best) plan_ = best->plan;
}

// Walks the plan with the stick; the view turns toward the way at the stick's pace.
void Bot::walk(CharacterController& cc, Vec3 feet) {
  if (plan_.kind == Plan::Kind::None || plan_.corners.empty()) return;
  auto& c = plan_.corners;
  while (plan_.next + 1 < c.size() && hdist(feet, c[plan_.next]) < 0.25f) ++plan_.next;
  Vec3 to = c[plan_.next] - feet;
  to.y = 0;
  float dist = glm::length(to);
  bool last = plan_.next + 1 == c.size();
  if (last && dist < kArrive * 0.5f) return;
  if (open_door_ahead(feet)) return;
  Vec3 dir = to / std::max(dist, 1e-4f);
  push_stick(cc, dir, last ? std::min(1.f, dist / (cc.walk_speed / 60.f)) : 1.f);
  turn_to_yaw(cc, glm::degrees(std::atan2(dir.x, -dir.z)), 0.f);
}

// A closed door whose zone the player stands in, on the way: the action button opens it.
bool Bot::open_door_ahead(Vec3 feet) {
  Vec3 body = feet + Vec3(0.f, 0.5f, 0.f);
  bool waiting = false;
  for_each_active(door_zones_, [&](GameObject& o) {
        for (auto* z : o.get_all<AutoDoor>()) {
          if (waiting || !z->is_active_and_enabled() || !z->door || !z->contains(body) || door_swing::is_open(*z->door)) continue;
          // Does the way go through this zone's closed leaf, within the next few metres?
          std::vector<Box> leaves;
          std::function<void(const GameObject&)> collect = [&](const GameObject& g) {
            if (auto b = solid_box(g)) leaves.push_back(*b);
            for (auto& ch : g.children()) collect(*ch);
          };
          collect(*z->door);
          bool through = false;
          Vec3 from = feet;
          for (size_t i = plan_.next; i < plan_.corners.size() && !through; ++i) {
            Vec3 to = plan_.corners[i];
            for (float s = 0; s <= 1.f && !through; s += 0.1f) {
              Vec3 q = from + (to - from) * s + Vec3(0.f, 1.f, 0.f);
              if (glm::length(q - body) > 3.f) break;
              for (const Box& b : leaves) {
                Vec3 local = glm::inverse(b.rotation) * (q - b.centre);
                if (glm::all(glm::lessThan(glm::abs(local), b.half + Vec3(0.35f)))) through = true;
              }
            }
            from = to;
          }
          if (!through) continue;
          waiting = true;
        }
      });
  bool lit = DoorControl::Instance && DoorControl::Instance->button_lit();
  if (door_lit_seen_(waiting && lit) && frame_ >= press_ready_at_) press_action();
  return waiting;
}

bool Bot::press_action() {
  e_.log("autoplay: action button at " + std::to_string(frame_) + " frames");
  picture("press");
  DoorControl* dc = DoorControl::Instance.get();
  Button* b = dc ? dc->b_door.get() : nullptr;
  press_ready_at_ = frame_ + 45;
  return b && b->press();
}

void Bot::turn_to_yaw(CharacterController& cc, float yaw, float pitch) {
  float dy = std::remainder(yaw - cc.yaw(), 360.f), dp = pitch - cc.pitch();
  input_state().look = {std::clamp(dy, -kTurnPerFrame, kTurnPerFrame), std::clamp(dp, -kTurnPerFrame, kTurnPerFrame)};
}

void Bot::turn_toward(CharacterController& cc, Vec3 eye, Vec3 target) {
  Vec3 d = target - eye;
  float flat = glm::length(Vec2(d.x, d.z));
  float yaw = flat > 1e-4f ? glm::degrees(std::atan2(d.x, -d.z)) : cc.yaw();
  turn_to_yaw(cc, yaw, glm::degrees(std::atan2(d.y, flat)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Runner

void start_autoplay_level(Engine& engine, int level) {
  // As the level selection leaves it: the mode and the level chosen, then the gameplay scene.
  if (auto* prefs = engine.prefs()) {
    prefs->set_int("SelectMode", level >= 21 ? -1 : 1);
    prefs->set_int("SelectLevel", level);
  }
  input_state() = InputState{};
  engine.load_scene("sample scene");
  engine.frame();
}

AutoplayResult play_loaded_level(Engine& engine, int level, uint64_t seed, const AutoplayHints& hints,
                                 const std::filesystem::path& view_dir, double max_seconds) {
  AutoplayResult r;
  r.level = level;
  auto wall0 = std::chrono::steady_clock::now();
  const double t0 = engine.game_time();
  const uint64_t f0 = engine.frame_count();
  Bot bot(engine, level, seed, hints.find(level), view_dir);
  const auto limit = static_cast<uint64_t>(std::ceil(max_seconds * 60.0));
  for (uint64_t i = 0; i < limit && !engine.quit_requested(); ++i) {
    if (engine.scene_name() != "sample scene") break;
    bot.step();
    engine.frame();
  }
  input_state() = InputState{};
  r.frames = engine.frame_count() - f0;
  r.game_seconds = engine.game_time() - t0;
  r.times_seen = bot.times_seen;
  r.replans = bot.replans;
  r.won = engine.scene_name() == "level_end" && level_handeling::is_complete;
  if (!r.won) r.why = engine.scene_name() == "sample scene" ? "out of time" : "lost";
  r.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
  return r;
}

AutoplayResult autoplay_level(Engine& engine, int level, uint64_t seed, const AutoplayHints& hints,
                              const std::filesystem::path& view_dir) {
  auto wall0 = std::chrono::steady_clock::now();
  // Each level draws from its own sequence, so a level plays the same alone as inside a longer run.
  engine.rng().seed(seed * 1000003u + static_cast<uint64_t>(level));
  start_autoplay_level(engine, level);
  AutoplayResult r = play_loaded_level(engine, level, seed, hints, view_dir);
  r.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
  return r;
}

int run_autoplay(Engine& engine, const std::vector<int>& levels, uint64_t seed, const AutoplayHints& hints,
                 std::ostream& out, const std::filesystem::path& view_dir) {
  out << "level  result  game_s  frames  wall_ms  seen  replans\n";
  int won = 0, lost = 0;
  for (int level : levels) {
    AutoplayResult r = autoplay_level(engine, level, seed, hints, view_dir);
    (r.won ? won : lost) += 1;
    out << std::setw(5) << r.level << "  " << std::left << std::setw(6) << (r.won ? "won" : "lost") << std::right
        << std::setw(8) << std::fixed << std::setprecision(1) << r.game_seconds << std::setw(8) << r.frames
        << std::setw(9) << std::setprecision(0) << r.wall_ms << std::setw(6) << r.times_seen << std::setw(9)
        << r.replans << (r.why.empty() ? "" : "  " + r.why) << "\n";
    out.flush();
  }
  out << "autoplay: " << won << " won, " << lost << " lost\n";
  return lost == 0 ? 0 : 1;
}

}  // namespace ph
