// What the autoplay bot knows of the teachers: where each one stands and looks (seen with the
// bot's reaction delay), where her route takes her next, and whether a spot of the house lies on
// her sight line at a moment to come. The sight is one ray from her eye along her facing
// (madam_raycast); the chase is a run toward the player. Read only: nothing here moves anything.
//
//   TeacherWatch watch;
//   watch.observe(engine);                   // once a frame; the bot reads what is 0.2 s old
//   Forecast f = watch.forecast(mesh, 8.f);  // poses for the next 8 s
//   if (f.danger(feet, 2.5f)) ...            // on a sight line or near a chaser 2.5 s from now
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/nav/navmesh.h"
#include "platform/math.h"
#include "platform/object.h"

namespace ph {

class Engine;
class GameObject;

// One teacher as seen at one frame.
struct TeacherSeen {
  Vec3 eye{0.f};
  Vec3 forward{0.f, 0.f, -1.f};  // horizontal sight direction
  Vec3 feet{0.f};
  float distance = 0;            // sight length
  float speed = 0;               // walking speed of her agent
  float reach = 0;               // how near a waypoint counts as reached: she turns that early
  bool moving = false;
  bool chasing = false;
  std::vector<Vec3> route;       // waypoints from the one she walks to, round the loop once
};

// A pose she may take at a time to come (seconds from the observation).
struct TeacherPose {
  float t;
  Vec3 eye;
  Vec3 forward;
  // How far she sees before a wall: cast only when a spot near enough asks (most poses are far
  // from every spot the bot thinks of); below 0 until then.
  mutable float distance;
  bool still = false;  // standing: her facing does not wobble
  float reach = 0;     // how far she sees with nothing in the way
  // The floor (x, z) where a player may be seen from the pose, a little fattened: feet outside it
  // are not seen, without the sums of the full test.
  Vec2 lo{0.f}, hi{0.f};
  // `distance` < 0: to be cast when asked.
  static TeacherPose at(float t, Vec3 eye, Vec3 forward, float distance, float reach, bool still);
};

class Forecast {
 public:
  // On a sight line at time t (seconds from now), or within reach of a chaser.
  bool danger(Vec3 feet, float t) const;
  // The earliest danger along a walk (corners, walked at `speed` after `start` seconds, then
  // standing at the end for `stay` seconds); `horizon` when none comes first.
  float first_danger(const std::vector<Vec3>& corners, float speed, float start, float stay) const;
  // Out of her sight all round her route, whenever she comes by: a place to wait in for long.
  bool lap_safe(Vec3 feet) const;
  float horizon() const { return horizon_; }
  bool chased() const { return !chasers_.empty(); }
  float nearest_chaser(Vec3 feet) const;  // metres, or a large number

 private:
  friend class TeacherWatch;
  bool sees(const TeacherPose& p, Vec3 feet) const;
  float sight(const TeacherPose& p) const;  // its distance, cast now if not yet
  template <class Poses> bool danger_among(const Poses& poses, Vec3 feet, float t) const;
  std::vector<TeacherPose> poses_;   // every teacher, in time order
  mutable std::vector<const TeacherPose*> near_;  // first_danger's, kept for its room
  const class TeacherWatch* watch_ = nullptr;  // who casts the sight rays
  uint32_t player_body_ = 0;         // ... past the player's own capsule
  std::shared_ptr<const std::vector<TeacherPose>> lap_;  // every teacher, once round her route
  std::vector<Vec3> chasers_;        // feet of the teachers running after the player
  std::vector<Vec3> walkers_;        // feet of every teacher (a bump is as bad as a look)
  Vec3 target_{0.f};                 // the player when the forecast was made: what a chaser runs at
  float horizon_ = 0;
  float delay_ = 0;                  // how old the observation is
};

class TeacherWatch {
  friend class Forecast;

 public:
  static constexpr int kReactionFrames = 12;  // 0.2 s at 60 frames a second

  void observe(Engine& engine);  // records this frame
  void clear() { frames_.clear(); }
  // How her turns are forecast. She heads on from a waypoint a reach short of it; over a long
  // horizon those early turns add up to seconds (Early), over a short one the forecast's slack
  // covers them (AtWaypoints). Forecast from there, her way into a U-turn also tells which way
  // round she turns (Exact); otherwise a turn near a U-turn may go either way.
  enum class Turns { AtWaypoints, Early, Exact };
  // What the bot has seen (kReactionFrames old), projected forward over `horizon` seconds.
  Forecast forecast(const nav::NavMesh& mesh, float horizon, Turns turns = Turns::AtWaypoints) const;
  bool any_sees_player() const;  // some sight ray hits the player this frame

 private:
  std::deque<std::vector<TeacherSeen>> frames_;
  std::vector<Ref<GameObject>> eyes_;  // the objects with a sight ray, looked up once a second
  uint64_t eyes_version_ = UINT64_MAX; // ... when the engine's objects may have changed
  uint64_t observed_ = 0;
  std::vector<GameObject*> eyes() const;  // those of them in play
  mutable std::shared_ptr<const std::vector<TeacherPose>> lap_;  // her round, made now and then
  mutable uint64_t lap_made_ = 0;
  // Sight lengths cast, by eye and facing, kept while nothing solid near the ray has changed
  // since (the physics world's change stamps): she stands and sweeps on the same spot, a second
  // forecast of the frame walks the same first steps, and her round is the same round each time.
  struct Ray {
    Vec3 eye, forward;
    float distance;
    bool operator==(const Ray&) const = default;
  };
  struct RayHash {
    size_t operator()(const Ray& r) const;
  };
  struct Cast {
    float length;
    uint64_t stamp;  // the world's change stamp when the length was last known right
  };
  using Casts = std::unordered_map<Ray, Cast, RayHash>;
  // The rays of late, and those before them: what is not asked for again is let go.
  mutable Casts rays_, older_rays_;
  mutable uint32_t rays_ignore_ = 0;
  float sight_length(Engine& e, Vec3 eye, Vec3 forward, float distance, uint32_t player_body) const;
};

}  // namespace ph
