/*
 * Slides an object along its waypoints by writing its position directly, with no agent. Update
 * moves at the static speed, so the 0 set by one walker's collision stops them all until that
 * walker's delayed char_walk restores it.
 */
#include "teacher/path_follower2.h"

#include <glm/geometric.hpp>

#include "platform/animator.h"
#include "platform/time.h"

PH_REGISTER(pathFollower2)

void pathFollower2::Start() { speed = kWalkSpeed; }

void pathFollower2::Update() {
  if (path.empty()) return;
  if (currentPoint < 0 || currentPoint >= static_cast<int>(path.size())) currentPoint = 0;
  const auto& point = path[static_cast<size_t>(currentPoint)];
  if (point) {
    ph::Vec3 here = transform().position();
    ph::Vec3 offset = point->transform().position() - here;
    float len = glm::length(offset);
    float step = speed * ph::Time::deltaTime();
    // Moves by step but never past the waypoint: at speed 0.5 and a 0.02 s frame, step is 0.01,
    // and a gap of 2 is covered by 0.01 / 2 of the offset. The test for len > 0 keeps the division
    // from meeting a zero.
    if (len > 0) transform().set_position(len <= step ? here + offset : here + offset * (step / len));
    if (len < reachDistance) currentPoint += 1;
  } else {
    currentPoint += 1;
  }
  if (currentPoint >= static_cast<int>(path.size())) {
    currentPoint = 0;
    if (is_last_cut_scene) {
      if (walk_char) walk_char->SetActive(false);
      if (sit_char) sit_char->SetActive(true);
    }
  }
}

void pathFollower2::OnCollisionEnter(ph::Collision& other) {
  if (!other.collider || other.game_object()->tag() != "Player") return;
  speed = 0;
  Invoke("char_walk", kPause);
  set_death(true);
}

void pathFollower2::char_walk() {
  set_death(false);
  speed = kWalkSpeed;
}

void pathFollower2::set_death(bool on) {
  if (auto* a = get<ph::Animator>()) a->SetBool("is_death", on);
}

void pathFollower2::describe(ph::ClassBuilder<pathFollower2>& c) {
  c.field("walk_char", &pathFollower2::walk_char).field("sit_char", &pathFollower2::sit_char);
  c.waypoints("path", &pathFollower2::path).field("reachDistance", &pathFollower2::reachDistance);
  c.field("is_last_cut_scene", &pathFollower2::is_last_cut_scene);
  c.shared("speed", &pathFollower2::speed);
}
