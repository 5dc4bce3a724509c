// The player's character: a capsule moved by a character controller (walk, look, gravity, stairs,
// blocked by walls and closed doors). Its camera is a child at eye height and carries the look
// direction.
#pragma once

#include <memory>

#include "platform/physics.h"

namespace ph {

// It is the player's collider too: trigger zones and rays see its capsule.
class CharacterController : public Collider {
 public:
  static constexpr const char* kTypeName = "CharacterController";
  const ClassInfo& class_info() const override { return class_info_of<CharacterController>(); }
  static void describe(ClassBuilder<CharacterController>& c);

  float radius = 0.3f;
  float height = 1.8f;
  float walk_speed = 3.f;       // metres per second
  float step_height = 0.35f;
  float eye_height = 1.6f;      // where the camera child sits above the feet
  Ref<GameObject> camera;       // the look camera (pitch lives there, yaw on this object)
  bool input_enabled = true;    // read the platform's input each frame

  void walk(Vec2 axis);         // strafe (x), forward (y), -1..1, for this frame
  void look(float yaw_deg, float pitch_deg);  // turn by
  void set_view(float yaw_deg, float pitch_deg);
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  bool grounded() const;
  void teleport(Vec3 feet);
  // The view's sway (x, right) and bob (y, up) in metres, from the steps walked: drawn only, so
  // rays and the camera object stay put; zero standing still or with the head bob setting off.
  Vec2 view_bob() const { return bob_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  CharacterController();
  ~CharacterController() override;

 private:
  friend class Engine;
  void sync_from_transform();  // a script moved the object; the capsule follows
  void apply_view();
  void release();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  void step_view(float walked, float dt);
  Vec2 pending_walk_{0.f};
  float yaw_ = 0, pitch_ = 0;
  float bob_phase_ = 0, bob_weight_ = 0;
  Vec2 bob_{0.f};
};

}  // namespace ph
