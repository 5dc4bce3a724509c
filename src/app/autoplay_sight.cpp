#include "app/autoplay_sight.h"

#include <algorithm>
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
constexpr float kBodyRadius = 0.3f;     // the player's capsule, a little fattened
constexpr float kBodyHeight = 1.8f;
constexpr float kChaseReach = 2.2f;     // closer than this to a chaser is too close (she catches at 1)
constexpr float kBumpReach = 1.6f;      // walking into her is being seen (and caught at once)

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
  const auto& path = w.path;
  if (path.empty()) return;
  size_t n = path.size(), c = static_cast<size_t>(std::clamp(w.current_point(), 0, static_cast<int>(n) - 1));
  for (size_t k = 0; k < n; ++k)
    if (GameObject* p = path[(c + k) % n].get()) seen.route.push_back(p->transform().position());
}

// The first solid along her sight, the player's own capsule aside (a spot is tested for where the
// player may stand later, not where it stands now).
float clear_length(Engine& e, Vec3 eye, Vec3 forward, float distance, uint32_t player_body) {
  auto hit = e.physics().raycast(eye, forward, distance, player_body ? player_body : physics::kNoBody);
  return hit ? hit->distance : distance;
}

}  // namespace

void TeacherWatch::observe(Engine& engine) {
  std::vector<TeacherSeen> now;
  engine.for_each_object(
      [&](GameObject& o) {
        auto* sight = o.get<madam_raycast>();
        if (!sight || !sight->is_active_and_enabled() || sight->distance <= 0) return;
        TeacherSeen seen;
        seen.eye = o.transform().position();
        seen.forward = heading({0.f, 0.f, 0.f}, o.transform().forward(), {0.f, 0.f, -1.f});
        seen.distance = static_cast<float>(sight->distance);
        GameObject* body = o.parent() ? o.parent() : &o;
        seen.feet = body->transform().position();
        if (auto* w = body->get<pathFollower>(); w && w->is_active_and_enabled()) read_walker(*w, seen);
        else if (auto* w2 = body->get<l2_charWalk>(); w2 && w2->is_active_and_enabled()) read_walker(*w2, seen);
        now.push_back(std::move(seen));
      },
      false);
  frames_.push_back(std::move(now));
  while (frames_.size() > static_cast<size_t>(kReactionFrames) + 1) frames_.pop_front();
}

bool TeacherWatch::any_sees_player(Engine& engine) const {
  bool sees = false;
  engine.for_each_object(
      [&](GameObject& o) {
        if (auto* s = o.get<madam_raycast>(); s && s->is_active_and_enabled() && s->sees_player()) sees = true;
      },
      false);
  return sees;
}

Forecast TeacherWatch::forecast(const nav::NavMesh& mesh, float horizon) const {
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
  const float span = horizon + f.delay_;

  for (const TeacherSeen& s : frames_.front()) {
    f.walkers_.push_back(s.feet);
    if (s.chasing) {
      f.chasers_.push_back(s.feet);
      continue;
    }
    const float eye_height = s.eye.y - s.feet.y;
    auto add = [&](float t, Vec3 feet, Vec3 forward) {
      Vec3 eye = feet + Vec3(0.f, eye_height, 0.f);
      f.poses_.push_back({t, eye, forward, clear_length(e, eye, forward, s.distance, player_body)});
    };
    // Standing where she is, looking where she looks: she may not walk on at once.
    if (!s.moving)
      for (float t = 0; t <= span; t += 4 * kPoseStep) add(t, s.feet, s.forward);
    if (s.route.empty()) continue;
    // Walking her route: along the mesh from waypoint to waypoint, sweeping her sight round
    // each corner as she turns.
    std::vector<Vec3> line{s.feet};
    Vec3 from = s.feet;
    for (size_t k = 0; k < s.route.size() + 1 && line.size() < 64; ++k) {
      Vec3 to = s.route[k % s.route.size()];
      auto corners = mesh.find_path(from, to);
      if (corners.size() < 2) corners = {from, to};
      line.insert(line.end(), corners.begin() + 1, corners.end());
      from = to;
    }
    float t = 0;
    Vec3 facing = s.forward;
    for (size_t i = 0; i + 1 < line.size() && t <= span; ++i) {
      Vec3 dir = heading(line[i], line[i + 1], facing);
      float turn = glm::degrees(std::acos(std::clamp(glm::dot(facing, dir), -1.f, 1.f)));
      if (turn > kSweepStep) {
        // She turns the short way round; near a U-turn either way is as likely.
        float side = facing.x * dir.z - facing.z * dir.x;
        for (float way : {1.f, -1.f}) {
          bool short_way = (side >= 0) == (way > 0);
          if (!short_way && turn < 110.f) continue;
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
      for (float x = 0; x < len && t <= span; x += s.speed * kPoseStep, t += kPoseStep)
        add(t, line[i] + (line[i + 1] - line[i]) * (x / std::max(len, 1e-3f)), dir);
    }
  }
  std::sort(f.poses_.begin(), f.poses_.end(), [](const TeacherPose& a, const TeacherPose& b) { return a.t < b.t; });
  return f;
}

bool Forecast::danger(Vec3 feet, float t) const {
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
  auto lo = std::lower_bound(poses_.begin(), poses_.end(), at - slack,
                             [](const TeacherPose& p, float v) { return p.t < v; });
  for (auto it = lo; it != poses_.end() && it->t <= at + slack; ++it) {
    const TeacherPose& p = *it;
    if (glm::length(flat(feet - p.eye)) < kBumpReach && std::abs(feet.y + 1.6f - p.eye.y) < 1.5f) return true;
    if (p.eye.y < feet.y || p.eye.y > feet.y + kBodyHeight) continue;  // the ray passes over or under
    Vec3 w = flat(feet - p.eye);
    float along = glm::dot(w, p.forward);
    if (along < -kBodyRadius || along > p.distance + kBodyRadius) continue;  // behind her, or hidden
    float side = glm::length(w - p.forward * along);
    float margin = kBodyRadius + 0.25f + 0.06f * along;  // her facing wobbles with her steps
    if (side > margin) continue;
    return true;
  }
  return false;
}

float Forecast::first_danger(const std::vector<Vec3>& corners, float speed, float start, float stay) const {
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
  Vec3 end = corners.empty() ? Vec3(0.f) : corners.back();
  for (float s = 0; s <= stay && t <= horizon_; s += 0.2f, t += 0.2f)
    if (!corners.empty() && t >= kReactionTime && danger(end, t)) return t;
  return horizon_;
}

float Forecast::nearest_chaser(Vec3 feet) const {
  float best = 1e9f;
  for (Vec3 c : chasers_) best = std::min(best, glm::length(feet - c));
  return best;
}

}  // namespace ph
