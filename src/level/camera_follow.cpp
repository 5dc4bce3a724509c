/*
 * Eases the object toward a moving target once per physics step, turning it before moving it.
 */
#include "level/camera_follow.h"

#include <algorithm>

PH_REGISTER(camera_follow)

void camera_follow::FixedUpdate() {
  if (!target) return;
  ph::Vec3 aim = target->transform().position();
  transform().look_at(aim);
  ph::Vec3 p = transform().position();
  ph::Vec3 goal = aim + offset;
  // With smoot_speed at 0.125, a gap of 8 shrinks to 7, then to 6.125.
  transform().set_position(p + (goal - p) * std::clamp(smoot_speed, 0.f, 1.f));
}

void camera_follow::describe(ph::ClassBuilder<camera_follow>& c) {
  c.field("target", &camera_follow::target).field("smoot_speed", &camera_follow::smoot_speed);
  c.field("offset", &camera_follow::offset);
}
