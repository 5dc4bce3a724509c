#include "interaction/auto_door.h"

#include <vector>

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

enum class Style { IsDoorBools, OpenCloseBools, Gate, States };

Style style_of(const Animator& a) {
  if (a.parameters.contains("is_door_open")) return Style::IsDoorBools;
  if (a.parameters.contains("open")) return Style::OpenCloseBools;
  if (a.has_state("lhsopen")) return Style::Gate;
  return Style::States;
}

// Feet are on the zone's floor; half a metre up is well inside its box.
Vec3 probe(const GameObject& o) { return o.transform().position() + Vec3(0.f, 0.5f, 0.f); }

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
  const ph::Collider* zone = game_object().get<ph::Collider>();
  if (!zone) return false;
  const ph::Transform& t = game_object().transform();
  Vec3 local = glm::inverse(t.rotation()) * (p - t.position());
  Vec3 s = t.lossy_scale();
  Vec3 half = 0.5f * zone->size * glm::abs(s);
  Vec3 d = glm::abs(local - zone->center * s);
  return d.x <= half.x && d.y <= half.y && d.z <= half.z;
}

bool AutoDoor::open(GameObject& door) {
  Animator* a = door.get<Animator>();
  if (!a) return false;
  switch (style_of(*a)) {
    case Style::IsDoorBools:
      a->SetBool("is_door_open", true);
      a->SetBool("is_door_close", false);
      break;
    case Style::OpenCloseBools:
      a->SetBool("open", true);
      a->SetBool("close", false);
      break;
    case Style::Gate:
      a->Play("lhsopen");
      a->Play("rhsopen");
      break;
    case Style::States: a->Play("open"); break;
  }
  return true;
}

bool AutoDoor::close(GameObject& door) {
  Animator* a = door.get<Animator>();
  if (!a) return false;
  switch (style_of(*a)) {
    case Style::IsDoorBools:
      a->SetBool("is_door_open", false);
      a->SetBool("is_door_close", true);
      break;
    case Style::OpenCloseBools:
      a->SetBool("open", false);
      a->SetBool("close", true);
      break;
    case Style::Gate:
      a->Play("lhsclose");
      a->Play("rhsclose");
      break;
    case Style::States: a->Play("close"); break;
  }
  return true;
}

bool AutoDoor::is_open(const GameObject& door) {
  const Animator* a = door.get<Animator>();
  if (!a) return false;
  switch (style_of(*a)) {
    case Style::IsDoorBools:
      // The bools lead, the state follows at the animator's next update.
      return a->GetBool("is_door_open") || a->current_state() == "open";
    case Style::OpenCloseBools: return a->GetBool("open") || a->current_state() == "open";
    case Style::Gate: return a->current_state(0) == "lhsopen";
    case Style::States: break;
  }
  return a->current_state() == "open";
}

bool AutoDoor::settled(const GameObject& door) {
  const Animator* a = door.get<Animator>();
  if (!a) return true;
  for (int layer = 0; layer < 8; ++layer) {
    std::string name = a->current_state(layer);
    if (name.empty()) continue;
    for (auto& s : a->states)
      if (s.name == name && !s.keys.empty() && !s.loop && a->state_time(layer) < s.keys.back().t) return false;
  }
  // A bools door whose transition has not fired yet is still to move.
  switch (style_of(*a)) {
    case Style::IsDoorBools:
      if (a->GetBool("is_door_open") && a->current_state() != "open") return false;
      if (a->GetBool("is_door_close") && a->current_state() != "close") return false;
      break;
    case Style::OpenCloseBools:
      if (a->GetBool("open") && a->current_state() != "open") return false;
      if (a->GetBool("close") && a->current_state() != "close") return false;
      break;
    default: break;
  }
  return true;
}

void AutoDoor::Update() {
  GameObject* d = door.get();
  if (!d || !d->active_in_hierarchy()) return;
  bool agent_inside = false;
  for (ph::NavAgent* a : ph::Navigation::agents()) {
    if (a->is_active_and_enabled() && contains(probe(a->game_object()))) {
      agent_inside = true;
      break;
    }
  }
  if (agent_inside) {
    empty_for_ = 0;
    if (!is_open(*d)) {
      open(*d);
      holding_ = true;
    }
    return;
  }
  if (!holding_) return;
  // Closed meanwhile by someone else (the player's action button): nothing left to hold.
  if (!is_open(*d)) {
    holding_ = false;
    return;
  }
  empty_for_ += ph::Time::deltaTime();
  if (empty_for_ < close_delay) return;
  // Never swing the leaf into the player standing in the doorway.
  if (GameObject* p = GameObject::FindWithTag("Player"); p && contains(probe(*p))) return;
  close(*d);
  holding_ = false;
  empty_for_ = 0;
}
