/*
 * Moves a capsule body from walk and look input and copies the resulting position back to the
 * object's transform. Awake creates the body; until then, and after release, impl_ is null and
 * Update does nothing. Walk requests pile up between updates, and Update turns them into one
 * velocity, moves the controller and feeds the distance really covered to the head bob. The last
 * position written is remembered, so that a transform moved from elsewhere can be told apart and
 * teleports the body.
 */
#include "platform/player.h"

#include <glm/gtc/constants.hpp>

#include "engine/engine.h"
#include "engine/physics/character_controller.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/time.h"

namespace ph {

struct CharacterController::Impl {
  std::unique_ptr<physics::CharacterController> controller;
  Vec3 written{0.f};  // where this component last put the object
};

void CharacterController::describe(ClassBuilder<CharacterController>& c) {
  c.field("radius", &CharacterController::radius).field("height", &CharacterController::height);
  c.field("walk_speed", &CharacterController::walk_speed).field("step_height", &CharacterController::step_height);
  c.field("eye_height", &CharacterController::eye_height).field("camera", &CharacterController::camera);
  c.field("input_enabled", &CharacterController::input_enabled);
  c.check([](const CharacterController& p, std::vector<std::string>& problems) {
    if (p.radius <= 0 || p.height <= 2 * p.radius) problems.push_back("height must exceed the diameter, radius > 0");
    // With radius 0.3 and height 1.8, step_height must stay below 1.5.
    if (p.step_height < 0 || p.step_height >= p.height - p.radius)
      problems.push_back("step_height must be 0 or more and below height minus radius");
  });
}

CharacterController::CharacterController() = default;
// Runs before the Collider destructor and leaves body at 0, so the base does not remove the same
// body again.
CharacterController::~CharacterController() { release(); }

void CharacterController::release() {
  if (impl_) {
    impl_.reset();  // removes its body from the world
    body = 0;
  }
}

void CharacterController::Awake() {
  // The base fields are derived here: radius 0.3 and height 1.8 give size (0.6, 1.8, 0.6). The
  // body comes from the controller below, not from register_collider.
  shape = ColliderShape::Capsule;
  size = {radius * 2, height, radius * 2};
  Vec3 euler = transform().euler_angles();
  yaw_ = euler.y;
  impl_ = std::make_unique<Impl>();
  Engine& e = Engine::get();
  uint64_t user = (static_cast<uint64_t>(generation()) << 32) | slot();
  impl_->controller = std::make_unique<physics::CharacterController>(e.physics(), radius, height, step_height, 50.f,
                                                                     transform().position(), user);
  body = impl_->controller->body();
  impl_->written = transform().position();
  e.physics().set_enabled(body, is_active_and_enabled());
  apply_view();
}

void CharacterController::OnEnable() {
  if (!impl_) return;
  // Catches up with moves made while disabled before the body takes part again.
  sync_from_transform();
  Engine::get().physics().set_enabled(body, true);
}

void CharacterController::OnDisable() {
  if (impl_ && Engine::exists()) Engine::get().physics().set_enabled(body, false);
}

void CharacterController::OnDestroy() { release(); }

void CharacterController::sync_from_transform() {
  if (!impl_) return;
  Vec3 p = transform().position();
  if (glm::length(p - impl_->written) > 1e-4f) {
    impl_->controller->teleport(p);
    impl_->written = p;
  }
}

void CharacterController::walk(Vec2 axis) { pending_walk_ += axis; }

void CharacterController::look(float yaw_deg, float pitch_deg) { set_view(yaw_ + yaw_deg, pitch_ + pitch_deg); }

// Yaw keeps its sign when wrapped: 370 becomes 10 and -370 becomes -10. Pitch stops short of
// straight up or down.
void CharacterController::set_view(float yaw_deg, float pitch_deg) {
  yaw_ = std::fmod(yaw_deg, 360.f);
  pitch_ = std::clamp(pitch_deg, -85.f, 85.f);
  apply_view();
}

void CharacterController::apply_view() {
  // The object only turns about the vertical, which keeps the capsule upright; pitch goes to the
  // camera's local rotation.
  transform().set_rotation(quat_from_yaw_pitch(yaw_, 0));
  if (GameObject* cam = camera.get()) {
    cam->transform().set_local_position({0.f, eye_height, 0.f});
    cam->transform().set_local_rotation(quat_from_yaw_pitch(0, pitch_));
  }
}

bool CharacterController::grounded() const { return impl_ && impl_->controller->grounded(); }

void CharacterController::teleport(Vec3 feet) {
  transform().set_position(feet);
  if (impl_) {
    impl_->controller->teleport(feet);
    // Without this the next sync would take the move for an outside one and teleport again.
    impl_->written = feet;
  }
}

void CharacterController::Update() {
  if (!impl_) return;
  sync_from_transform();
  Vec2 axis = pending_walk_;
  // Cleared even if dt turns out to be 0, so requests do not pile up while time stands still.
  pending_walk_ = {0.f, 0.f};
  if (input_enabled) {
    axis += Input::move_axis();
    Vec2 l = Input::look_axis();
    if (l.x != 0 || l.y != 0) look(l.x, l.y);
  }
  // Only longer input is cut: (1, 1) becomes about (0.71, 0.71), while (0.5, 0) still walks at
  // half speed.
  if (glm::length(axis) > 1.f) axis = glm::normalize(axis);
  float yaw = glm::radians(yaw_);
  // Yaw 0 faces -z with +x to the right; yaw 90 faces +x.
  Vec3 forward{std::sin(yaw), 0.f, -std::cos(yaw)};
  Vec3 right{std::cos(yaw), 0.f, std::sin(yaw)};
  Vec3 velocity = (forward * axis.y + right * axis.x) * walk_speed;
  float dt = Time::deltaTime();
  if (dt <= 0) return;
  impl_->controller->move(velocity, dt);
  // Measured before written is updated, and from the real displacement, so pushing against a wall
  // does not count as walking.
  const Vec3 moved = impl_->controller->feet() - impl_->written;
  step_view(grounded() ? glm::length(Vec2(moved.x, moved.z)) : 0.f, dt);
  if (impl_->controller->feet() == impl_->written) return;  // standing still: nothing to move
  impl_->written = impl_->controller->feet();
  transform().set_position(impl_->written);
}

void CharacterController::step_view(float walked, float dt) {
  constexpr float kStride = 1.5f;                 // metres per left-right pair of steps
  constexpr float kBob = 0.025f, kSway = 0.015f;  // gentle: a couple of centimetres
  const Settings::Values& s = Settings::current();
  if (Camera* cam = camera ? camera->get<Camera>() : nullptr) cam->field_of_view = static_cast<float>(s.field_of_view);
  const bool walking = walked > 0.2f * walk_speed * dt;
  // Eases towards 0 or 1: a dt of 0.03 closes a fifth of the gap, and the cap at 1 prevents
  // overshoot on long frames.
  bob_weight_ += ((walking ? 1.f : 0.f) - bob_weight_) * std::min(1.f, dt / 0.15f);
  bob_phase_ = std::fmod(bob_phase_ + walked / kStride, 1.f);
  const float a = 2.f * glm::pi<float>() * bob_phase_;
  // The height runs at twice the sway's rate, one rise per step. At phase 0.25 and full weight the
  // offset is (0.015, 0.025); at 0.5 it is back to zero.
  bob_ = s.head_bob ? bob_weight_ * Vec2(kSway * std::sin(a), kBob * 0.5f * (1.f - std::cos(2.f * a))) : Vec2(0.f);
}

}  // namespace ph
