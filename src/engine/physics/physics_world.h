// Collision world: static and kinematic bodies, trigger/contact events, ray casts and shape sweeps.
// Knows nothing of game objects: a body is an id plus a 64-bit user value the engine maps back.
// Bullet stays behind the implementation; nothing here needs its headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ph::physics {

enum class ShapeKind { Box, Capsule, Cylinder };

// Capsule and cylinder stand along local Y; height is the total height, caps included.
struct Shape {
  ShapeKind kind = ShapeKind::Box;
  glm::vec3 half_extents{0.5f};  // Box
  float radius = 0.5f;           // Capsule, Cylinder
  float height = 1.f;            // Capsule, Cylinder

  static Shape box(glm::vec3 half_extents) { return {ShapeKind::Box, half_extents, 0.f, 0.f}; }
  static Shape capsule(float radius, float height) { return {ShapeKind::Capsule, {}, radius, height}; }
  static Shape cylinder(float radius, float height) { return {ShapeKind::Cylinder, {}, radius, height}; }
};

enum class Motion { Static, Kinematic };

// The shape sits at position + rotation * (scale * center); scale also scales the shape
// (capsule/cylinder radius by the larger of |x|, |z|, height by |y|).
struct BodyDef {
  Shape shape;
  Motion motion = Motion::Static;
  bool trigger = false;   // reports overlaps, never blocks rays, sweeps or characters
  bool enabled = true;
  uint64_t user = 0;
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale{1.f};
  glm::vec3 center{0.f};  // local offset of the shape
};

using BodyId = uint32_t;
inline constexpr BodyId kNoBody = 0;  // never a valid id; ids are never reused

// A pair reports only if at least one body is kinematic. For trigger events `a` is the trigger
// (the lower id if both are); for CollisionBegin a < b. Contacts end silently.
struct Event {
  enum Kind { TriggerEnter, TriggerExit, CollisionBegin };
  Kind kind;
  BodyId a, b;
  bool operator==(const Event&) const = default;
};

struct RayHit {
  BodyId body;
  uint64_t user;
  float distance;
  glm::vec3 point;
  glm::vec3 normal;  // surface normal, facing the ray
};

struct SweepHit {
  BodyId body;
  uint64_t user;
  float fraction;    // of the way from `from` to `to`; the shape stops about 1 mm short of contact
  glm::vec3 point;   // on the hit body
  glm::vec3 normal;  // from the hit body towards the swept shape
};

struct Contact {
  BodyId body;
  glm::vec3 normal;  // moving the query shape along it separates the two
  float depth;       // penetration, >= 0
};

// All queries and step() first sync bodies moved since the last one (transform and bounds).
// Throws std::invalid_argument on bad shapes or transforms and std::out_of_range on unknown ids.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  BodyId add(const BodyDef& def);
  void remove(BodyId id);                       // forgets its pairs: no exit events
  void set_transform(BodyId id, glm::vec3 position, glm::quat rotation, glm::vec3 scale = glm::vec3(1.f));
  void set_enabled(BodyId id, bool enabled);   // disabling forgets pairs; enabling inside a zone enters next step
  void set_shape(BodyId id, const Shape& shape, glm::vec3 center = glm::vec3(0.f));

  bool contains(BodyId id) const;
  bool enabled(BodyId id) const;
  uint64_t user(BodyId id) const;
  glm::vec3 position(BodyId id) const;
  glm::quat rotation(BodyId id) const;
  std::size_t body_count() const;

  void step();                                  // recomputes overlaps; replaces events()

  // Every change to a solid body (added, removed, moved, reshaped, enabled or disabled) gets the
  // next stamp. Whether one other than `ignore` touched the box [lo, hi] after stamp `since`:
  uint64_t solid_change_stamp() const;
  bool solid_changed_near(glm::vec3 lo, glm::vec3 hi, uint64_t since, BodyId ignore = kNoBody) const;
  // ... touched the segment from-to (a ray up to where it stopped), its bounds fattened by `pad`.
  bool solid_changed_along(glm::vec3 from, glm::vec3 to, float pad, uint64_t since, BodyId ignore = kNoBody) const;
  const std::vector<Event>& events() const;     // of the last step, in id order

  // Nearest enabled solid body within max_length (may be infinite); skips bodies whose shape
  // holds the origin. A zero direction or length finds nothing.
  std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 dir, float max_length, BodyId ignore = kNoBody) const;
  std::vector<RayHit> raycast_all(glm::vec3 origin, glm::vec3 dir, float max_length, BodyId ignore = kNoBody) const;  // nearest first
  // First enabled solid body the shape (centred at from/to) meets on the way; unscaled shape.
  std::optional<SweepHit> sweep(const Shape& shape, glm::quat rotation, glm::vec3 from, glm::vec3 to,
                                BodyId ignore = kNoBody) const;
  // Enabled solid bodies the shape (centred at `center`) touches or penetrates.
  std::vector<Contact> overlaps(const Shape& shape, glm::vec3 center, glm::quat rotation,
                                BodyId ignore = kNoBody) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ph::physics
