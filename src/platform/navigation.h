// Navigation agents on the scene's navigation mesh (built from the static floors, stairs, walls
// and furniture when the scene loads). An agent walks to its destination, avoids other agents and
// ignores colliders; it stands on the floor and faces where it goes. Closed doors on its way
// open for it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/reflect.h"

namespace ph {

class NavAgent : public Component {
 public:
  static constexpr const char* kTypeName = "NavAgent";
  const ClassInfo& class_info() const override { return class_info_of<NavAgent>(); }
  static void describe(ClassBuilder<NavAgent>& c);

  float speed = 3.5f;          // metres per second
  float acceleration = 8.f;
  float angular_speed = 360.f; // turning, degrees per second
  float radius = 0.3f;
  float height = 1.8f;

  bool SetDestination(Vec3 target);  // false when the target is off the mesh
  void set_speed(float s);
  void Stop();                       // keeps the destination; Resume walks on
  void Resume();
  bool isStopped() const { return stopped_; }
  Vec3 destination() const { return destination_; }
  float remaining_distance() const;
  Vec3 velocity() const;
  void Warp(Vec3 position);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  int crowd_id = -1;  // engine handle

 private:
  bool stopped_ = false;
  Vec3 destination_{0.f};
  bool has_destination_ = false;
  bool destination_accepted_ = false;  // the crowd walks to destination_ now
  friend class Engine;
};

namespace Navigation {
std::vector<Vec3> find_path(Vec3 from, Vec3 to);  // corners; empty when there is no path
std::optional<Vec3> nearest_point(Vec3 p);
// Whether one of the agents walking the crowd now passes `test` (in the order they joined it);
// asked by every door zone every frame, so it walks the crowd's own list.
bool any_agent(const std::function<bool(const NavAgent&)>& test);
}  // namespace Navigation

}  // namespace ph
