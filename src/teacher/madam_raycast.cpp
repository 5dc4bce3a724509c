/*
 * Casts one ray per frame along the object's forward axis and, on a hit tagged "Player", raises
 * the static flags that the two walker classes read in their own Update. Nothing here lowers them:
 * the walkers do that when they lose the player, and clear_detection does it for a new level.
 */
#include "teacher/madam_raycast.h"

#include <sstream>

#include "platform/app.h"
#include "platform/feedback.h"
#include "platform/physics.h"
#include "teacher/path_follower.h"

PH_REGISTER(madam_raycast)

void madam_raycast::Update() {
  // Cleared before the early return, so no sighting from the frame before survives it.
  sees_ = false;
  if (distance <= 0) return;  // a ray of length 0 finds nothing
  ph::Vec3 origin = transform().position();
  ph::Vec3 direction = transform().forward();
  auto hit = ph::Physics::Raycast(origin, direction, static_cast<float>(distance));
  sees_ = hit && hit->tag() == "Player";
  // The sight line as far as it reaches: the perception assist and the replay draw it.
  ph::Feedback::sight(game_object(), origin, direction, hit ? hit->distance : static_cast<float>(distance), sees_);
  if (!sees_) return;
  ph::Debug::Log("Name :" + game_object().name());
  std::ostringstream d;
  d << "Dist :" << hit->distance;
  ph::Debug::Log(d.str());
  pathFollower::is_player_detected = true;
  l2_charWalk::is_player_detected = true;
  ph::Debug::Log("Player Detected");
}

void madam_raycast::describe(ph::ClassBuilder<madam_raycast>& c) {
  c.field("distance", &madam_raycast::distance);
  c.check([](const madam_raycast& m, std::vector<std::string>& out) {
    if (m.distance < 0) out.push_back("distance must be 0 or more, found " + std::to_string(m.distance));
  });
}
