// A person built of parts (head, hair, torso, skirt, arms, legs, shoes), posed every frame from
// the state her animator plays and from how far her object moved: the legs step at the stride the
// speed needs, so a planted foot stays where it is on the floor. The object's feet are at its
// origin and it faces local -Z. The renderer draws `parts()`; nothing collides with them.
//
//   "figure": {"top": [0.55, 0.12, 0.2, 1], "seated": true}      // in a scene object
//
// The animator's state names choose the motion: "idle", "yawn", "walk", "run", "pick" (stands
// still: bends to the floor; moving: carries), "sit", "drink", "cry", "death"; any other state
// stands. Locomotion never needs a state: a figure that moves, walks.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/render.h"

namespace ph {

struct FigurePart {
  ShapeKind kind = ShapeKind::Box;
  Mat4 model{1.f};  // the unit shape, scaled by `size`, then this
  Vec4 colour{1.f};
  Vec3 size{1.f};
};

class Figure : public Component {
 public:
  static constexpr const char* kTypeName = "Figure";
  const ClassInfo& class_info() const override { return class_info_of<Figure>(); }
  static void describe(ClassBuilder<Figure>& c);

  enum class Motion { Idle, Yawn, Walk, Run, Pick, Sit, Drink, Cry, Death, Catch };
  static std::optional<Motion> motion_named(std::string_view state);  // nullopt: not a motion

  float height = 1.7f;  // metres, crown to soles
  Vec4 skin{0.93f, 0.78f, 0.64f, 1.f};
  Vec4 hair{0.2f, 0.12f, 0.08f, 1.f};
  Vec4 top{0.55f, 0.12f, 0.2f, 1.f};    // blouse and sleeves
  Vec4 skirt{0.25f, 0.2f, 0.3f, 1.f};
  Vec4 legs{0.35f, 0.28f, 0.25f, 1.f};  // tights
  Vec4 shoes{0.12f, 0.1f, 0.1f, 1.f};
  bool seated = false;                  // sits from the start, whatever her animator plays

  Motion motion() const { return motion_; }
  float motion_time() const { return motion_time_; }  // seconds in the current motion
  float stride_phase() const { return phase_; }      // 0..1, one left and one right step
  float step_length() const { return step_; }        // metres the body moves over one planted foot
  const std::vector<FigurePart>& parts() const;  // in the object's space, built when first asked for
  void world_parts(std::vector<FigurePart>& out) const;             // appends them in world space
  struct Snapshot;
  Snapshot snapshot() const;  // as she stands now, in world space: cheap to keep, parts built when drawn
  // Poses her at once in `m`, as it looks once under way (the catch: arms out at the player).
  void strike(Motion m);

  // Where each named part is, for tests and the view: index into parts().
  enum PartIndex {
    kTorso, kSkirt, kNeck, kHead, kHair, kBun, kEyeL, kEyeR,
    kUpperArmL, kForearmL, kHandL, kUpperArmR, kForearmR, kHandR,
    kThighL, kShinL, kShoeL, kThighR, kShinR, kShoeR, kPartCount
  };

  void OnEnable() override;
  void LateUpdate() override;

  // The joint angles and heights the parts are built from (degrees, metres at 1.7 m).
  struct Pose {
    float pelvis_y = 0.86f, pelvis_z = 0.f;  // hip joints over the feet; + is backwards
    float lean = 0, roll = 0, head = 0;      // forward bend at the hips, sideways sway, nod
    float fall = 0;                          // the whole body tipped back about the heels
    float hip[2]{}, knee[2]{}, shoulder[2]{}, shoulder_out[2]{}, elbow[2]{};  // left, right
  };
  const Pose& pose() const { return pose_; }
  static void parts_of(const Snapshot& s, std::vector<FigurePart>& out);  // appends its parts, world space

 private:
  void update_motion();
  void advance_stride(float dt);
  Pose target_pose() const;
  void build_parts() const;

  Motion motion_ = Motion::Idle;
  float motion_time_ = 0, clock_ = 0;
  float phase_ = 0, step_ = 0.3f, speed_ = 0, moving_ = 0;
  bool sitting_ = false, placed_ = false;
  std::optional<Motion> struck_;
  Vec3 last_position_{0.f};
  float last_yaw_ = 0;
  Pose pose_, blend_from_;
  float blend_ = 1;
  // Built from pose_ only when drawn or kept, so a headless frame pays for the pose alone.
  mutable std::vector<FigurePart> parts_;
  mutable bool parts_stale_ = true;
};

// A figure as posed at one moment, kept beyond its object's life (the sighting replay).
struct Figure::Snapshot {
  Mat4 world{1.f};
  Pose pose;
  float height = 1.7f;
  Vec4 skin{1.f}, hair{1.f}, top{1.f}, skirt{1.f}, legs{1.f}, shoes{1.f};
};

}  // namespace ph
