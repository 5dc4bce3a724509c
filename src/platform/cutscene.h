// Cut-scene players: a duration in seconds and an optional camera path. A cut scene plays from 0
// whenever its object becomes active; while it plays and has a camera path, its camera renders,
// unless the view was released (the player's camera takes over while the scene plays on).
#pragma once

#include <vector>

#include "platform/reflect.h"

namespace ph {

struct CameraKey {
  float t = 0;
  Vec3 position{0.f};
  float yaw = 0, pitch = 0;  // degrees
};

class CutScene : public Component {
 public:
  static constexpr const char* kTypeName = "CutScene";
  const ClassInfo& class_info() const override { return class_info_of<CutScene>(); }
  static void describe(ClassBuilder<CutScene>& c);

  double duration = 1.0;        // seconds; readable while the object is hidden
  std::vector<CameraKey> camera_path;

  void OnEnable() override;
  float time() const;           // seconds since it started playing
  bool playing() const;         // active and not past its duration
  bool camera_at(Vec3& position, float& yaw, float& pitch) const;  // false without a path
  void release_view() { holds_view_ = false; }  // until it plays again
  bool holds_view() const { return holds_view_; }

 private:
  double started_ = 0;
  bool holds_view_ = true;
};

}  // namespace ph
