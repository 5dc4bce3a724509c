// A walking capsule moved by collide-and-slide sweeps against enabled solid bodies of a World.
// Its position is the feet: the bottom of the capsule. It keeps a skin of about 1 cm from what
// it stands on or leans against. Its capsule is a kinematic body in the World (so triggers see
// it and rays can skip it); the World must outlive the controller.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/physics_world.h"

namespace ph::physics {

class CharacterController {
 public:
  static constexpr float kGravity = 9.81f;        // m/s^2, down
  static constexpr float kTerminalSpeed = 50.f;   // m/s
  static constexpr float kSkin = 0.01f;           // gap kept to surfaces

  // Throws std::invalid_argument on a bad size, step height, slope or position.
  CharacterController(World& world, float radius, float height, float step_height, float max_slope_deg,
                      glm::vec3 feet, uint64_t user = 0);
  ~CharacterController();  // removes its body
  CharacterController(const CharacterController&) = delete;
  CharacterController& operator=(const CharacterController&) = delete;

  void move(glm::vec3 horizontal_velocity, float dt);  // y of the velocity is ignored; gravity is added
  void jump(float up_speed);                           // only while grounded
  void teleport(glm::vec3 feet);                       // stops falling; grounded again after the next move

  bool grounded() const { return grounded_; }
  glm::vec3 feet() const { return feet_; }
  glm::vec3 velocity() const { return velocity_; }     // actual displacement / dt of the last move
  float vertical_speed() const { return vertical_speed_; }
  const std::vector<BodyId>& touched() const { return touched_; }  // solid bodies bumped in the last move
  BodyId body() const { return body_; }
  float radius() const { return radius_; }
  float height() const { return height_; }

 private:
  struct Travel;
  Travel sweep_move(glm::vec3 delta);
  void slide(glm::vec3 delta, bool steep_is_wall);
  bool walk(glm::vec3 horizontal, float dy, bool grounded_before, bool step, float start_y);
  bool walkable(const SweepHit& hit, float max_y) const;
  void recover();
  float deepest_penetration() const;
  glm::vec3 center() const { return feet_ + glm::vec3(0.f, 0.5f * height_, 0.f); }

  World& world_;
  float radius_, height_, step_height_, min_ground_y_;
  Shape shape_;
  BodyId body_ = kNoBody;
  glm::vec3 feet_;
  glm::vec3 velocity_{0.f};
  float vertical_speed_ = 0.f;
  bool grounded_ = false;
  std::vector<BodyId> touched_;
  // Standing still: the last move, without a walk, ended where it began, on the ground. Until a
  // solid body near us changes (after rest_stamp_) the same move would end there again.
  bool resting_ = false;
  uint64_t rest_stamp_ = 0;
  bool rest_undisturbed() const;
};

}  // namespace ph::physics
