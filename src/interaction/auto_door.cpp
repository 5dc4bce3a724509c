#include "interaction/auto_door.h"

#include <optional>
#include <vector>

#include "interaction/door_swing.h"
#include "platform/animator.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/player.h"
#include "platform/time.h"

PH_REGISTER(AutoDoor)

namespace {

using ph::Animator;
using ph::GameObject;
using ph::Vec3;

// Feet are on the zone's floor; half a metre up is well inside its box.
Vec3 probe(const GameObject& o) { return o.transform().position() + Vec3(0.f, 0.5f, 0.f); }

// The zone's trigger box as it stands, read once for every point asked about in a frame.
struct ZoneBox {
  ph::Quat to_local;
  Vec3 position, offset, half;
  bool holds(Vec3 p) const {
    Vec3 d = glm::abs(to_local * (p - position) - offset);
    return d.x <= half.x && d.y <= half.y && d.z <= half.z;
  }
};

std::optional<ZoneBox> zone_box(const GameObject& zone_object) {
  const ph::Collider* zone = zone_object.get<ph::Collider>();
  if (!zone) return std::nullopt;
  const ph::Transform& t = zone_object.transform();
  Vec3 s = t.lossy_scale();
  return ZoneBox{glm::inverse(t.rotation()), t.position(), zone->center * s, 0.5f * zone->size * glm::abs(s)};
}

}  // namespace

void AutoDoor::describe(ph::ClassBuilder<AutoDoor>& c) {
  c.field("door", &AutoDoor::door).field("close_delay", &AutoDoor::close_delay);
  c.check([](const AutoDoor& d, std::vector<std::string>& problems) {
    if (!d.door) problems.push_back("needs its \"door\" (the object with the door's animator)");
    else if (!d.door->get<Animator>()) problems.push_back("door \"" + d.door->path() + "\" has no animator");
    if (!d.game_object().get<ph::Collider>()) problems.push_back("needs the zone's trigger collider on its object");
    if (d.close_delay < 0) problems.push_back("close_delay must be 0 or more");
  });
}

bool AutoDoor::contains(Vec3 p) const {
  const std::optional<ZoneBox> zone = zone_box(game_object());
  return zone && zone->holds(p);
}

void AutoDoor::Update() {
  GameObject* d = door.get();
  if (!d || !d->active_in_hierarchy()) return;
  const std::optional<ZoneBox> zone = zone_box(game_object());
  const bool agent_inside = zone && ph::Navigation::any_agent([&](const ph::NavAgent& a) {
    return a.is_active_and_enabled() && zone->holds(probe(a.game_object()));
  });
  if (agent_inside) {
    empty_for_ = 0;
    if (!door_swing::is_open(*d)) {
      door_swing::open(*d);
      holding_ = true;
    }
    return;
  }
  if (!holding_) return;
  // Closed meanwhile by someone else (the player's action button): nothing left to hold.
  if (!door_swing::is_open(*d)) {
    holding_ = false;
    return;
  }
  empty_for_ += ph::Time::deltaTime();
  if (empty_for_ < close_delay) return;
  // Never swing the leaf into the player standing in the doorway.
  if (GameObject* p = GameObject::FindWithTag("Player"); p && zone && zone->holds(probe(*p))) return;
  door_swing::close(*d);
  holding_ = false;
  empty_for_ = 0;
}
