#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace ph::physics {
namespace {

constexpr glm::quat kUpright{1.f, 0.f, 0.f, 0.f};
constexpr float kTiny = 1e-6f;

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

[[noreturn]] void fail(const std::string& what) { throw std::invalid_argument("character controller: " + what); }

}  // namespace

struct CharacterController::Travel {
  float moved = 0.f;
  std::optional<SweepHit> hit;
};

CharacterController::CharacterController(World& world, float radius, float height, float step_height,
                                         float max_slope_deg, glm::vec3 feet, uint64_t user)
    : world_(world), radius_(radius), height_(height), step_height_(step_height), feet_(feet) {
  if (!std::isfinite(radius) || !(radius > 0.f)) fail("radius must be positive (" + std::to_string(radius) + ")");
  if (!std::isfinite(height) || height < 2.f * radius)
    fail("height " + std::to_string(height) + " is less than the diameter " + std::to_string(2.f * radius));
  if (!std::isfinite(step_height) || step_height < 0.f || step_height >= height - radius)
    fail("step height " + std::to_string(step_height) + " must be in [0, height - radius)");
  if (!std::isfinite(max_slope_deg) || !(max_slope_deg > 0.f && max_slope_deg < 90.f))
    fail("max slope " + std::to_string(max_slope_deg) + " must be between 0 and 90 degrees");
  if (!finite(feet)) fail("feet position is not finite");
  min_ground_y_ = std::cos(glm::radians(max_slope_deg));
  shape_ = Shape::capsule(radius, height);
  BodyDef def;
  def.shape = shape_;
  def.motion = Motion::Kinematic;
  def.user = user;
  def.position = feet;
  def.center = {0.f, 0.5f * height, 0.f};
  body_ = world_.add(def);
}

CharacterController::~CharacterController() {
  if (world_.contains(body_)) world_.remove(body_);
}

// Moves along delta up to the first solid hit, stopping kSkin short of it (measured along its normal).
CharacterController::Travel CharacterController::sweep_move(glm::vec3 delta) {
  const float len = glm::length(delta);
  if (len < kTiny) return {};
  const glm::vec3 from = center();
  auto hit = world_.sweep(shape_, kUpright, from, from + delta, body_);
  if (!hit) {
    feet_ += delta;
    return {len, std::nullopt};
  }
  const glm::vec3 dir = delta / len;
  // Backing off along the motion, not the normal, so resting on a slope does not creep downhill.
  const float facing = std::max(-glm::dot(dir, hit->normal), 0.1f);
  const float moved = std::max(0.f, hit->fraction * len - kSkin / facing);
  feet_ += dir * moved;
  return {moved, hit};
}

void CharacterController::slide(glm::vec3 delta, bool steep_is_wall) {
  const glm::vec3 wanted = delta;
  glm::vec3 last_normal{0.f};
  for (int i = 0; i < 4; ++i) {
    const float len = glm::length(delta);
    if (len < kTiny) return;
    const Travel t = sweep_move(delta);
    if (!t.hit) return;
    if (std::find(touched_.begin(), touched_.end(), t.hit->body) == touched_.end()) touched_.push_back(t.hit->body);
    glm::vec3 n = t.hit->normal;
    if (steep_is_wall && n.y < min_ground_y_) {
      // Too steep to climb: treat it as a vertical wall so sliding never lifts us up it.
      const glm::vec3 flat{n.x, 0.f, n.z};
      if (glm::length(flat) > 1e-3f) n = glm::normalize(flat);
    }
    glm::vec3 rest = delta * (1.f - t.moved / len);
    rest -= n * glm::dot(rest, n);
    if (i > 0 && glm::dot(rest, last_normal) < 0.f) {
      // Wedged between two planes: only the crease between them is free.
      const glm::vec3 crease = glm::cross(last_normal, n);
      if (glm::length(crease) < 1e-4f) return;
      const glm::vec3 c = glm::normalize(crease);
      rest = c * glm::dot(rest, c);
    }
    if (glm::dot(rest, wanted) <= 0.f) return;
    last_normal = n;
    delta = rest;
  }
}

// Ground we may stand on: flat enough, and no higher than a step above where this move began.
bool CharacterController::walkable(const SweepHit& hit, float max_y) const {
  if (hit.point.y > max_y) return false;
  if (hit.normal.y >= min_ground_y_) return true;
  if (hit.normal.y <= 0.f) return false;
  // Resting the round bottom on an edge tilts the sweep normal; judge the face just past the edge.
  glm::vec3 out = hit.point - center();
  out.y = 0.f;
  const float len = glm::length(out);
  if (len < 1e-4f) return false;
  const glm::vec3 origin = hit.point + out * (0.02f / len) + glm::vec3(0.f, 0.05f, 0.f);
  const auto ray = world_.raycast(origin, {0.f, -1.f, 0.f}, 0.1f, body_);
  return ray && ray->normal.y >= min_ground_y_ && ray->point.y <= max_y;
}

// Up by the step height, across, then down by as much again plus the fall (plus a snap when
// walking on ground, so stairs and ramps down keep us grounded). False if the step-up landed
// us on a face too steep to stand on: the caller retries without stepping.
bool CharacterController::walk(glm::vec3 horizontal, float dy, bool grounded_before, bool step, float start_y) {
  const float rise = step ? step_height_ : 0.f;
  const float up = rise + std::max(dy, 0.f);
  float raised = 0.f;
  if (up > 0.f) {
    const Travel t = sweep_move({0.f, up, 0.f});
    if (t.hit && dy > 0.f && t.moved < up) vertical_speed_ = std::min(vertical_speed_, 0.f);  // head hit a ceiling
    raised = std::min(t.moved, rise);
  }

  slide(horizontal, true);

  const float must = raised + std::max(-dy, 0.f);
  const float snap = grounded_before && dy <= 0.f ? step_height_ : 0.f;
  const glm::vec3 top = feet_;
  const Travel down = sweep_move({0.f, -(must + snap), 0.f});
  if (!down.hit) {
    feet_ = top - glm::vec3(0.f, must, 0.f);  // the whole way down was clear
    grounded_ = false;
    return true;
  }
  if (walkable(*down.hit, start_y + step_height_ + 1e-3f)) {
    grounded_ = dy <= 0.f;
    if (grounded_) vertical_speed_ = 0.f;
    return true;
  }
  if (step && feet_.y > start_y + 1e-3f) return false;
  grounded_ = false;
  if (down.moved > must) {
    feet_ = top - glm::vec3(0.f, must, 0.f);  // steep ground only within the snap: just fall
    return true;
  }
  // Slide the rest of the fall down the steep face.
  const glm::vec3 n = down.hit->normal;
  glm::vec3 rest{0.f, -(must - down.moved), 0.f};
  rest -= n * glm::dot(rest, n);
  slide(rest, false);
  return true;
}

float CharacterController::deepest_penetration() const {
  float deepest = 0.f;
  for (const Contact& c : world_.overlaps(shape_, center(), kUpright, body_)) deepest = std::max(deepest, c.depth);
  return deepest;
}

// Something moved into us (a door, another kinematic body), we were teleported into it, or a
// sweep started touching. Pushes out to a full skin from anything nearer than half of it.
void CharacterController::recover() {
  const float pad = 0.5f * kSkin;
  const Shape padded = Shape::capsule(radius_ + pad, height_ + 2.f * pad);
  const glm::vec3 start = feet_;
  float depth_at_start = -1.f;
  for (int i = 0; i < 4; ++i) {
    const auto contacts = world_.overlaps(padded, center(), kUpright, body_);
    const Contact* deepest = nullptr;
    for (const Contact& c : contacts)
      if (c.depth > 1e-4f && (!deepest || c.depth > deepest->depth)) deepest = &c;
    if (!deepest) break;
    if (depth_at_start < 0.f) depth_at_start = deepest_penetration();
    feet_ += deepest->normal * (deepest->depth + pad);
  }
  // In a wedge too narrow for the skin the pushes only trade one overlap for another.
  if (depth_at_start >= 0.f && deepest_penetration() > depth_at_start + 1e-5f) feet_ = start;
}

bool CharacterController::rest_undisturbed() const {
  if (!resting_ || !grounded_ || vertical_speed_ != 0.f) return false;
  // Anything that could push us, hold us up or let us fall: the capsule, the step and the skin.
  const float reach = radius_ + step_height_ + 0.1f;
  const glm::vec3 lo = feet_ - glm::vec3(reach, step_height_ + 0.1f, reach);
  const glm::vec3 hi = feet_ + glm::vec3(reach, height_ + step_height_ + 0.1f, reach);
  return !world_.solid_changed_near(lo, hi, rest_stamp_, body_);
}

void CharacterController::move(glm::vec3 horizontal_velocity, float dt) {
  if (!finite(horizontal_velocity) || !std::isfinite(dt)) fail("move: velocity or dt is not finite");
  touched_.clear();
  if (dt <= 0.f) return;
  const bool walking = horizontal_velocity.x != 0.f || horizontal_velocity.z != 0.f;
  if (!walking && rest_undisturbed()) {
    velocity_ = glm::vec3(0.f);  // no sweeps: they would find what they found last time
    return;
  }
  const glm::vec3 start = feet_;
  recover();
  const glm::vec3 before = feet_;
  const float penetration_before = deepest_penetration();

  if (grounded_ && vertical_speed_ < 0.f) vertical_speed_ = 0.f;
  vertical_speed_ = std::max(vertical_speed_ - kGravity * dt, -kTerminalSpeed);
  const float speed = vertical_speed_;
  const float dy = speed * dt;
  const glm::vec3 horizontal{horizontal_velocity.x * dt, 0.f, horizontal_velocity.z * dt};
  const bool was_grounded = grounded_;

  if (!walk(horizontal, dy, was_grounded, was_grounded, before.y)) {
    feet_ = before;
    vertical_speed_ = speed;
    walk(horizontal, dy, was_grounded, false, before.y);
  } else if (was_grounded) {
    // Raised by the step, the head can meet a lintel the walk would pass under: when the stepped
    // walk came short, walk again without the step and keep whichever got further.
    auto across = [&](glm::vec3 p) { return glm::length(glm::vec2(p.x - before.x, p.z - before.z)); };
    const float wanted = glm::length(glm::vec2(horizontal.x, horizontal.z));
    if (wanted > 1e-5f && across(feet_) < 0.5f * wanted) {
      const glm::vec3 stepped = feet_;
      const bool stepped_grounded = grounded_;
      const float stepped_speed = vertical_speed_;
      const std::vector<BodyId> stepped_touched = touched_;
      feet_ = before;
      vertical_speed_ = speed;
      walk(horizontal, dy, was_grounded, false, before.y);
      if (across(feet_) <= across(stepped) + 1e-5f) {
        feet_ = stepped;
        grounded_ = stepped_grounded;
        vertical_speed_ = stepped_speed;
        touched_ = stepped_touched;
      }
    }
  }
  // Sweeps that start in contact can miss sideways motion into a tilted face, so a wedge we
  // cannot be pushed out of would otherwise swallow us bit by bit: never end a move deeper in.
  if (deepest_penetration() > penetration_before + 2e-4f) {
    feet_ = before;
    grounded_ = was_grounded;
  }
  world_.set_transform(body_, feet_, kUpright);
  velocity_ = (feet_ - start) / dt;
  // Standing moves settle within float noise of where they began (the ground snap's last bits).
  resting_ = !walking && grounded_ && vertical_speed_ == 0.f && glm::length(feet_ - start) < 1e-5f;
  rest_stamp_ = world_.solid_change_stamp();
}

void CharacterController::jump(float up_speed) {
  if (!std::isfinite(up_speed)) fail("jump: speed is not finite");
  if (!grounded_ || up_speed <= 0.f) return;
  vertical_speed_ = up_speed;
  grounded_ = false;
  resting_ = false;
}

void CharacterController::teleport(glm::vec3 feet) {
  if (!finite(feet)) fail("teleport: position is not finite");
  feet_ = feet;
  vertical_speed_ = 0.f;
  velocity_ = glm::vec3(0.f);
  grounded_ = false;
  resting_ = false;
  world_.set_transform(body_, feet_, kUpright);
}

}  // namespace ph::physics
