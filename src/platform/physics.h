// Physics: colliders (solid or trigger zones), trigger and collision callbacks, ray casts.
// Events are collected during the physics step and handed out after it.
#pragma once

#include <optional>
#include <string>

#include "platform/reflect.h"

namespace ph {

enum class ColliderShape { Box, Capsule, Cylinder };

// A collider on its object. Static unless `kinematic` (moved by scripts, animators, agents).
class Collider : public Component {
 public:
  static constexpr const char* kTypeName = "Collider";
  const ClassInfo& class_info() const override { return class_info_of<Collider>(); }
  static void describe(ClassBuilder<Collider>& c);
  ~Collider() override;

  ColliderShape shape = ColliderShape::Box;
  Vec3 size{1.f};       // box: full extents; capsule/cylinder: x = diameter, y = height
  Vec3 center{0.f};     // local offset
  bool is_trigger = false;
  bool kinematic = false;

  void OnEnable() override;
  void OnDisable() override;
  void Awake() override;
  void OnDestroy() override;

  uint32_t body = 0;  // engine handle
};

// The other side of a solid contact.
struct Collision {
  Collider* collider;
  GameObject* game_object() const { return &collider->game_object(); }
};

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* game_object() const { return collider ? &collider->game_object() : nullptr; }
  const std::string& tag() const;
  float distance = 0;
  Vec3 point{0.f};
  Vec3 normal{0.f};
};

class Camera;

namespace Physics {
// Nearest enabled solid collider of an active object within max_distance; trigger zones and
// colliders that contain the origin are skipped.
std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float max_distance);
// From a camera through a screen point (pixels of the 1280x720 reference screen).
std::optional<RaycastHit> Raycast(const Camera& camera, Vec2 screen_point, float max_distance);
}  // namespace Physics

// A camera: the highest-priority active one renders.
class Camera : public Component {
 public:
  static constexpr const char* kTypeName = "Camera";
  const ClassInfo& class_info() const override { return class_info_of<Camera>(); }
  static void describe(ClassBuilder<Camera>& c);

  float field_of_view = 60.f;  // vertical, degrees
  int priority = 0;
  Vec3 screen_ray(Vec2 screen_point) const;  // world direction through a pixel of the 1280x720 screen
  static Camera* main();                     // highest-priority active camera, or null
};

}  // namespace ph
