#include "app/autoplay_sight.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "platform/navigation.h"
#include "platform/player.h"
#include "teacher/madam_raycast.h"
#include "teacher/path_follower.h"

namespace ph {

namespace {

constexpr float kPoseStep = 0.1f;
constexpr float kReactionTime = TeacherWatch::kReactionFrames / 60.f;       // seconds between forecast poses
constexpr float kSweepStep = 8.f;       // degrees between poses of a turn at a corner
// Degrees: a turn this wide may go round either way; forecast from the points where she really
// turns, her way into a U-turn is known to a degree or so.
constexpr float kEitherWayTurn = 170.f;
constexpr float kEitherWayTurnExact = 178.f;
constexpr uint64_t kLapFrames = 120;    // how often her round is looked at again
constexpr float kBodyRadius = 0.3f;     // the player's capsule, a little fattened
constexpr float kBodyHeight = 1.8f;
constexpr float kStepHeight = 0.35f;   // the controller steps up this much
constexpr float kChaseReach = 2.2f;     // closer than this to a chaser is too close (she catches at 1)
constexpr float kBumpReach = 1.6f;      // walking into her is being seen (and caught at once)
constexpr size_t kKeptRays = 8192;      // sight rays remembered (and as many before them)
constexpr float kRaySlack = 0.01f;      // metres round a ray within which a change counts

Vec3 flat(Vec3 v) { return {v.x, 0.f, v.z}; }

Vec3 heading(Vec3 from, Vec3 to, Vec3 fallback) {
  Vec3 d = flat(to - from);
  float l = glm::length(d);
  return l > 1e-3f ? d / l : fallback;
}

template <class W> void read_walker(const W& w, TeacherSeen& seen) {
  seen.chasing = w.is_active_and_enabled() && w.walking() && W::is_player_detected;
  if (NavAgent* a = w.nav_agent()) {
    seen.speed = std::max(a->speed, ph_teacher::kWalkSpeed);
    seen.moving = glm::length(flat(a->velocity())) > 0.1f;
  }
  if (!w.walking()) seen.moving = false;
  seen.reach = std::max(0.f, w.reachDistance);
  const auto& path = w.path;
  if (path.empty()) return;
  size_t n = path.size(), c = static_cast<size_t>(std::clamp(w.current_point(), 0, static_cast<int>(n) - 1));
  for (size_t k = 0; k < n; ++k)
    if (GameObject* p = path[(c + k) % n].get()) seen.route.push_back(p->transform().position());
}


// Her way from `from` to each waypoint in turn and back to the first, along the mesh. She heads
// for the next waypoint as soon as she is within `reach` of one, so each leg ends that short.
std::vector<Vec3> route_line(const nav::NavMesh& mesh, Vec3 from, const std::vector<Vec3>& route, float reach) {
  std::vector<Vec3> line{from};
  for (size_t k = 0; k < route.size() + 1 && line.size() < 64; ++k) {
    Vec3 to = route[k % route.size()];
    auto corners = mesh.find_path(from, to);
    if (corners.size() < 2) corners = {from, to};
    Vec3& end = corners.back();
    Vec3 last = corners[corners.size() - 2];
    if (float len = glm::length(end - last); len > 1e-3f) end -= (end - last) * (std::min(reach, 0.9f * len) / len);
    line.insert(line.end(), corners.begin() + 1, corners.end());
    from = end;
  }
  return line;
}

// Her poses walking the line at `speed` for `span` seconds: add(t, feet, facing).
template <class Add>
void walk_poses(const std::vector<Vec3>& line, Vec3 facing, float speed, float span, float either_way, Add&& add) {
  float t = 0;
  for (size_t i = 0; i + 1 < line.size() && t <= span; ++i) {
    Vec3 dir = heading(line[i], line[i + 1], facing);
    float turn = glm::degrees(std::acos(std::clamp(glm::dot(facing, dir), -1.f, 1.f)));
    if (turn > kSweepStep) {
      // She turns the short way round (her agent turns toward its walk); only at a U-turn is
      // either way as likely.
      float side = facing.x * dir.z - facing.z * dir.x;
      for (float way : {1.f, -1.f}) {
        bool short_way = (side >= 0) == (way > 0);
        if (!short_way && turn < either_way) continue;
        float sweep = short_way ? turn : 360.f - turn;
        for (int k = 1; k <= static_cast<int>(sweep / kSweepStep); ++k) {
          float a = glm::radians(kSweepStep * static_cast<float>(k)) * way;
          Vec3 d{facing.x * std::cos(a) - facing.z * std::sin(a), 0.f, facing.x * std::sin(a) + facing.z * std::cos(a)};
          add(t, line[i], d);
        }
      }
    }
    facing = dir;
    float len = glm::length(flat(line[i + 1] - line[i]));
    for (float x = 0; x < len && t <= span; x += speed * kPoseStep, t += kPoseStep)
      add(t, line[i] + (line[i + 1] - line[i]) * (x / std::max(len, 1e-3f)), dir);
  }
}

}  // namespace

void TeacherWatch::observe(Engine& engine) {
  if (observed_++ % 60 == 0 && eyes_version_ != engine.structure_version()) {
    eyes_version_ = engine.structure_version();
    eyes_.clear();
    engine.for_each_object([&](GameObject& o) { if (o.get<madam_raycast>()) eyes_.push_back(&o); }, true);
  }
  std::vector<TeacherSeen> now;
  for (GameObject* o : eyes()) {
    auto* sight = o->get<madam_raycast>();
    if (!sight || !sight->is_active_and_enabled() || sight->distance <= 0) continue;
    TeacherSeen seen;
    seen.eye = o->transform().position();
    seen.forward = heading({0.f, 0.f, 0.f}, o->transform().forward(), {0.f, 0.f, -1.f});
    seen.distance = static_cast<float>(sight->distance);
    GameObject* body = o->parent() ? o->parent() : o;
    seen.feet = body->transform().position();
    if (auto* w = body->get<pathFollower>(); w && w->is_active_and_enabled()) read_walker(*w, seen);
    else if (auto* w2 = body->get<l2_charWalk>(); w2 && w2->is_active_and_enabled()) read_walker(*w2, seen);
    now.push_back(std::move(seen));
  }
  frames_.push_back(std::move(now));
  while (frames_.size() > static_cast<size_t>(kReactionFrames) + 1) frames_.pop_front();
}

size_t TeacherWatch::RayHash::operator()(const Ray& r) const {
  // + 0: -0 and 0 are equal keys, so they hash alike.
  uint64_t h = std::bit_cast<uint32_t>(r.distance + 0.f);
  for (float v : {r.eye.x, r.eye.y, r.eye.z, r.forward.x, r.forward.y, r.forward.z})
    h = (h ^ std::bit_cast<uint32_t>(v + 0.f)) * 0x100000001b3ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

// The first solid along her sight, the player's own capsule aside (a spot is tested for where the
// player may stand later, not where it stands now).
float TeacherWatch::sight_length(Engine& e, Vec3 eye, Vec3 forward, float distance, uint32_t player_body) const {
  const physics::World& world = e.physics();
  const physics::BodyId ignore = player_body ? player_body : physics::kNoBody;
  const uint64_t now = world.solid_change_stamp();
  if (ignore != rays_ignore_) {
    rays_.clear();
    older_rays_.clear();
    rays_ignore_ = ignore;
  }
  const Ray ray{eye, forward, distance};
  auto it = rays_.find(ray);
  if (it == rays_.end()) {
    if (rays_.size() >= kKeptRays) {
      older_rays_ = std::move(rays_);
      rays_.clear();
      rays_.reserve(kKeptRays);  // grown once, not rehashed on the way back up
    }
    auto old = older_rays_.find(ray);
    it = rays_.emplace(ray, old == older_rays_.end() ? Cast{-1.f, 0} : old->second).first;
  }
  Cast& c = it->second;
  if (c.length >= 0.f && c.stamp != now) {
    // Anything solid that changed along the ray up to where it stopped may change where it stops.
    if (c.stamp <= now && !world.solid_changed_along(eye, eye + forward * c.length, kRaySlack, c.stamp, ignore))
      c.stamp = now;
    else c.length = -1.f;
  }
  if (c.length < 0.f) {
    auto hit = world.raycast(eye, forward, distance, ignore);
    c = {hit ? hit->distance : distance, now};
  }
  return c.length;
}

std::vector<GameObject*> TeacherWatch::eyes() const {
  std::vector<GameObject*> out;
  for (const auto& r : eyes_)
    if (GameObject* o = r.get(); o && o->active_in_hierarchy()) out.push_back(o);
  return out;
}

bool TeacherWatch::any_sees_player() const {
  for (GameObject* o : eyes())
    if (auto* s = o->get<madam_raycast>(); s && s->is_active_and_enabled() && s->sees_player()) return true;
  return false;
}

Forecast TeacherWatch::forecast(const nav::NavMesh& mesh, float horizon, Turns turns) const {
  Forecast f;
  f.horizon_ = horizon;
  if (frames_.empty()) return f;
  f.delay_ = static_cast<float>(frames_.size() - 1) / 60.f;
  Engine& e = Engine::get();
  e.sync_physics();
  uint32_t player_body = 0;
  if (GameObject* p = GameObject::FindWithTag("Player")) {
    f.target_ = p->transform().position();
    if (auto* cc = p->get<CharacterController>()) player_body = cc->body;
  }
  f.watch_ = this;
  f.player_body_ = player_body;
  const float span = horizon + f.delay_;

  // Her whole round, from every waypoint to the next: the same from lap to lap, so made again
  // only now and then (a door opened or closed changes how far she sees).
  const bool new_lap = !lap_ || observed_ >= lap_made_ + kLapFrames;
  auto lap = std::make_shared<std::vector<TeacherPose>>();
  for (const TeacherSeen& s : frames_.front()) {
    f.walkers_.push_back(s.feet);
    if (s.chasing) {
      f.chasers_.push_back(s.feet);
      continue;
    }
    const float eye_height = s.eye.y - s.feet.y;
    // Her round is kept for a while, so its sights are cast now, while the world is as it is; the
    // forecast's own are cast as the bot asks, before anything has moved.
    auto pose = [&](float t, Vec3 feet, Vec3 forward, bool still) {
      Vec3 eye = feet + Vec3(0.f, eye_height, 0.f);
      return TeacherPose::at(t, eye, forward, sight_length(e, eye, forward, s.distance, player_body), s.distance, still);
    };
    auto later = [&](float t, Vec3 feet, Vec3 forward, bool still) {
      return TeacherPose::at(t, feet + Vec3(0.f, eye_height, 0.f), forward, -1.f, s.distance, still);
    };
    auto add = [&](float t, Vec3 feet, Vec3 forward) { f.poses_.push_back(later(t, feet, forward, false)); };
    // Standing where she is, looking where she looks: she may not walk on at once.
    if (!s.moving) {
      for (float t = 0; t <= span; t += 4 * kPoseStep) f.poses_.push_back(later(t, s.feet, s.forward, true));
      if (new_lap) lap->push_back(pose(0, s.feet, s.forward, true));
    }
    if (s.route.empty()) continue;
    // Walking her route: along the mesh from waypoint to waypoint, sweeping her sight round
    // each corner as she turns.
    const float reach = turns == Turns::AtWaypoints ? 0.f : s.reach;
    const float either_way = turns == Turns::Exact ? kEitherWayTurnExact : kEitherWayTurn;
    walk_poses(route_line(mesh, s.feet, s.route, reach), s.forward, s.speed, span, either_way, add);
    if (new_lap) {
      std::vector<Vec3> round = route_line(mesh, s.route.front(), s.route, reach);
      if (round.size() >= 2)
        walk_poses(round, heading(round[0], round[1], s.forward), s.speed, 1e9f, either_way,
                   [&](float t, Vec3 feet, Vec3 forward) { lap->push_back(pose(t, feet, forward, false)); });
    }
  }
  if (new_lap) {
    lap_ = std::move(lap);
    lap_made_ = observed_;
  }
  f.lap_ = lap_;
  std::sort(f.poses_.begin(), f.poses_.end(), [](const TeacherPose& a, const TeacherPose& b) { return a.t < b.t; });
  return f;
}

namespace {
constexpr float kMarginNear = 0.25f, kMarginPerMetre = 0.06f, kMarginStill = 0.1f;  // her facing's wobble
constexpr float kBoundsSlack = 0.05f;  // far beyond the rounding of the full test
}  // namespace

TeacherPose TeacherPose::at(float t, Vec3 eye, Vec3 forward, float distance, float reach, bool still) {
  TeacherPose p{t, eye, forward, distance, still, reach};
  // Her body's reach round her eye, and the band along her sight as wide as its widest margin
  // (a cast sight is never longer than her reach).
  const float far = (distance >= 0.f ? distance : reach) + kBodyRadius;
  const float margin = kBodyRadius + (still ? kMarginStill : kMarginNear + kMarginPerMetre * std::max(far, 0.f));
  const Vec2 eye2{eye.x, eye.z}, f2{forward.x, forward.z};
  const Vec2 a = eye2 - f2 * kBodyRadius, b = eye2 + f2 * far;
  p.lo = glm::min(glm::min(a, b) - margin, eye2 - kBumpReach) - kBoundsSlack;
  p.hi = glm::max(glm::max(a, b) + margin, eye2 + kBumpReach) + kBoundsSlack;
  return p;
}

// Whether her sight from the pose, or her body, meets a player standing at `feet`.
float Forecast::sight(const TeacherPose& p) const {
  if (p.distance < 0.f) p.distance = watch_->sight_length(Engine::get(), p.eye, p.forward, p.reach, player_body_);
  return p.distance;
}

bool Forecast::sees(const TeacherPose& p, Vec3 feet) const {
  // Both tests below need the feet within 3.1 m under her eye and inside her bounds.
  if (feet.x < p.lo.x || feet.x > p.hi.x || feet.z < p.lo.y || feet.z > p.hi.y || feet.y > p.eye.y + kBoundsSlack ||
      feet.y < p.eye.y - 3.1f - kBoundsSlack)
    return false;
  if (glm::length(flat(feet - p.eye)) < kBumpReach && std::abs(feet.y + 1.6f - p.eye.y) < 1.5f) return true;
  // The ray passes over or under (on stairs the body rides up to a step above the feet).
  if (p.eye.y < feet.y || p.eye.y > feet.y + kBodyHeight + kStepHeight) return false;
  Vec3 w = flat(feet - p.eye);
  float along = glm::dot(w, p.forward);
  if (along < -kBodyRadius || along > p.reach + kBodyRadius || along > sight(p) + kBodyRadius) return false;  // behind her, or hidden
  float side = glm::length(w - p.forward * along);
  float margin = kBodyRadius + (p.still ? kMarginStill : kMarginNear + kMarginPerMetre * along);  // her facing wobbles with her steps
  return side <= margin;
}

bool Forecast::lap_safe(Vec3 feet) const {
  return !lap_ || std::none_of(lap_->begin(), lap_->end(), [&](const TeacherPose& p) { return sees(p, feet); });
}

namespace {
const TeacherPose& pose_of(const TeacherPose& p) { return p; }
const TeacherPose& pose_of(const TeacherPose* p) { return *p; }
}  // namespace

bool Forecast::danger(Vec3 feet, float t) const { return danger_among(poses_, feet, t); }

// `poses`: in time order, every one of poses_ that may see `feet`.
template <class Poses> bool Forecast::danger_among(const Poses& poses, Vec3 feet, float t) const {
  const float at = t + delay_;
  // Timing is a guess: she dawdles at waypoints and steps round others. The further ahead, the
  // wider the window.
  const float slack = 0.6f + 0.15f * t;
  // A chaser runs at where the player was when she was seen; a player that slips past her side
  // keeps its distance.
  for (Vec3 c : chasers_) {
    Vec3 to = target_ - c;
    float run = std::min(ph_teacher::kRunSpeed * at, glm::length(to));
    Vec3 her = c + (glm::length(to) > 1e-3f ? glm::normalize(to) * run : Vec3(0.f));
    if (glm::length(feet - her) < kChaseReach) return true;
  }
  if (t < 0.5f)
    for (Vec3 w : walkers_)
      if (glm::length(flat(feet - w)) < kBumpReach && std::abs(feet.y - w.y) < 1.5f) return true;
  auto lo = std::lower_bound(poses.begin(), poses.end(), at - slack,
                             [](const auto& p, float v) { return pose_of(p).t < v; });
  for (auto it = lo; it != poses.end() && pose_of(*it).t <= at + slack; ++it)
    if (sees(pose_of(*it), feet)) return true;
  return false;
}

float Forecast::first_danger(const std::vector<Vec3>& corners, float speed, float start, float stay) const {
  // Only the poses whose bounds meet the walk's can see a spot of it.
  Vec3 lo{INFINITY}, hi{-INFINITY};
  for (Vec3 c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  const float pad = 2 * kBoundsSlack;
  std::vector<const TeacherPose*>& near = near_;
  near.clear();
  for (const TeacherPose& p : poses_)
    if (p.lo.x <= hi.x + pad && p.hi.x >= lo.x - pad && p.lo.y <= hi.z + pad && p.hi.y >= lo.z - pad &&
        lo.y <= p.eye.y + pad && hi.y >= p.eye.y - 3.1f - pad)
      near.push_back(&p);
  auto danger = [&](Vec3 feet, float at) { return danger_among(near, feet, at); };
  float t = start;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    Vec3 a = corners[i], b = corners[i + 1];
    float len = glm::length(b - a);
    for (float x = 0; x < len; x += speed * 0.15f, t += 0.15f) {
      if (t > horizon_) return horizon_;
      // What comes within the reaction time cannot be helped; every way out starts there.
      if (t >= kReactionTime && danger(a + (b - a) * (x / std::max(len, 1e-3f)), t)) return t;
    }
  }
  Vec3 last = corners.empty() ? Vec3(0.f) : corners.back();
  for (float s = 0; s <= stay && t <= horizon_; s += 0.2f, t += 0.2f)
    if (!corners.empty() && t >= kReactionTime && danger(last, t)) return t;
  return horizon_;
}

float Forecast::nearest_chaser(Vec3 feet) const {
  float best = 1e9f;
  for (Vec3 c : chasers_) best = std::min(best, glm::length(feet - c));
  return best;
}

}  // namespace ph
