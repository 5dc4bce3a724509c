// A smoothing follow camera: each physics step it looks at `target` and closes the share
// `smoot_speed` of the distance to target + `offset`. The teacher's sequences change `offset`.
//
//   if (auto* cam = obj->get<camera_follow>()) cam->offset = {0, 2, -3};
#pragma once

#include "platform/reflect.h"

class camera_follow : public ph::Behaviour<camera_follow> {
 public:
  static constexpr const char* kTypeName = "camera_follow";

  ph::Ref<ph::GameObject> target;  // followed; nothing happens while missing
  float smoot_speed = 0.125f;      // share of the gap per physics step, clamped to 0..1
  ph::Vec3 offset{0.f};            // wanted position relative to target

  void FixedUpdate() override;
  static void describe(ph::ClassBuilder<camera_follow>& c);
};
