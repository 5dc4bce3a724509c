// The engine's side of ph::Feedback: this frame's sight lines and chasers, the last sighting, the
// catch, the focused object, and the sighting recorder.
//
// The recorder keeps the last kRingSeconds of frames in which a sight ray was cast: each ray with
// the figures (visible shapes, in world space) of the other teachers, and where the player stood. A new sighting (none in the second before) freezes the ring into a clip,
// together with the rest of the scene as it stood then, so the screen after the level can play it
// back from her eyes when the house is long gone. A clip lives through one scene switch.
#pragma once

#include <optional>
#include <vector>

#include "platform/figure.h"
#include "platform/lighting.h"
#include "platform/object.h"
#include "platform/render.h"

namespace ph {

class Engine;

// A shape as drawn, in world space, kept beyond its object's life.
struct DrawnShape {
  ShapeKind kind = ShapeKind::Box;
  Mat4 model{1.f};
  Vec4 colour{1.f};
  Vec3 size{1.f};
};

struct DrawnLight {
  LightKind kind = LightKind::Directional;
  Vec3 position{0.f}, direction{0.f, -1.f, 0.f}, colour{1.f};
  float intensity = 1.f, range = 10.f;
};

struct SightLine {
  Ref<GameObject> eye;
  Ref<GameObject> teacher;  // the eye's parent: the figure that walks and chases
  Vec3 origin{0.f}, direction{0.f, 0.f, -1.f};
  float length = 0;
  bool sees = false;
};

struct SightSample {
  double time = 0;                   // unscaled seconds
  Vec3 origin{0.f}, direction{0.f, 0.f, -1.f};
  float length = 0;
  bool sees = false;
  std::vector<DrawnShape> others;    // every other teacher's shapes
  std::vector<Figure::Snapshot> figures;  // and her figure, posed (its parts built when replayed)
  Vec3 player{0.f};                  // the player's feet
};

struct SightingClip {
  std::vector<SightSample> samples;  // oldest first; the sighting is the last
  std::vector<DrawnShape> set;       // the scene without the player and the teachers
  std::vector<DrawnLight> lights;
  Vec4 ambient{0.3f, 0.3f, 0.3f, 1.f};
  Vec3 clear_colour{0.f};
  double duration() const { return samples.empty() ? 0 : samples.back().time - samples.front().time; }
  const SightSample& at(double t) const;  // the sample shown t seconds after the start
};

struct Catch {
  Ref<GameObject> teacher;
  std::vector<DrawnShape> figure;    // as she stood when she caught the player
  Vec3 position{0.f};
  Vec3 head{0.f};                    // where a look at her aims
  Vec3 player_eye{0.f};              // where the player's eyes were
};

class FeedbackState {
 public:
  static constexpr double kRingSeconds = 4.0;
  static constexpr double kNewSightingGap = 1.0;  // seconds without a sighting before one counts as new
  static constexpr double kReplayHold = 1.0;      // the sighting frame stays up this long at the end

  void begin_frame();                 // frame start: this frame's lines and chasers go
  void end_frame(const Engine& e);    // after LateUpdate: record, freeze a new sighting
  void scene_switched();

  void sight(const GameObject& eye, Vec3 origin, Vec3 direction, float length, bool sees, double now);
  void chasing(const GameObject& teacher) { chasers_.emplace_back(const_cast<GameObject*>(&teacher)); }
  void caught(const GameObject& teacher);
  void focus(const GameObject* target) { focus_ = Ref<GameObject>(const_cast<GameObject*>(target)); }

  const std::vector<SightLine>& sight_lines() const { return lines_; }
  const std::vector<Ref<GameObject>>& chasers() const { return chasers_; }
  GameObject* spotted_by() const { return spotted_by_.get(); }  // the teacher of the last sighting
  double spotted_time() const { return spotted_time_; }          // unscaled; < 0 never
  const std::optional<Catch>& last_catch() const { return catch_; }
  GameObject* focused() const { return focus_.get(); }

  const std::optional<SightingClip>& clip() const { return clip_; }
  void play(double now);
  void stop() { replay_start_.reset(); }
  std::optional<double> replay_time(double now) const;  // seconds into a playing replay

 private:
  std::vector<SightLine> lines_;
  std::vector<Ref<GameObject>> chasers_;
  Ref<GameObject> spotted_by_;
  double spotted_time_ = -1;
  bool new_sighting_ = false;
  std::optional<Catch> catch_;
  Ref<GameObject> focus_;
  std::vector<SightSample> ring_;
  std::optional<SightingClip> clip_;
  int clip_switches_ = 0;
  std::optional<double> replay_start_;
};

// The visible shapes of a subtree (active objects only), in world space.
void drawn_shapes_of(const GameObject& root, std::vector<DrawnShape>& out);

}  // namespace ph
