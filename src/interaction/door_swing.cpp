/*
 * Sets a door's animator in motion and reads back where it stands. open and close go through
 * swing_to, which works out the style from the animator and hands it to swing; is_open and settled
 * work out the style in the same way. Nothing is remembered here between calls, so one caller can
 * swing a door and another can ask about it.
 */
#include "interaction/door_swing.h"

#include <string>

#include "level/staging.h"

namespace door_swing {

// Parameters are tested before states because a door driven by bools also uses a state named
// "open" and would otherwise pass for States.
Style style_of(const ph::Animator& a) {
  if (a.parameters.contains("is_door_open")) return Style::IsDoorBools;
  if (a.parameters.contains("open")) return Style::OpenCloseBools;
  if (a.has_state("lhsopen")) return Style::Gate;
  return Style::States;
}

void swing(ph::Animator& a, Style style, bool open) {
  switch (style) {
    case Style::IsDoorBools:
      a.SetBool("is_door_open", open);
      a.SetBool("is_door_close", !open);
      break;
    case Style::OpenCloseBools:
      a.SetBool("open", open);
      a.SetBool("close", !open);
      break;
    case Style::Gate:
      a.Play(open ? "lhsopen" : "lhsclose");
      a.Play(open ? "rhsopen" : "rhsclose");
      break;
    case Style::States: a.Play(open ? "open" : "close"); break;
  }
}

bool is_door(const ph::GameObject& o) {
  const ph::Animator* a = staging::animator_of(&o);
  return a && (a->has_state("open") || a->has_state("lhsopen"));
}

static bool swing_to(ph::GameObject& door, bool open) {
  ph::Animator* a = staging::animator_of(&door);
  if (!a) return false;
  swing(*a, style_of(*a), open);
  return true;
}

bool open(ph::GameObject& door) { return swing_to(door, true); }
bool close(ph::GameObject& door) { return swing_to(door, false); }

// Right after close() a door driven by bools still counts as open, until its animator leaves the
// state "open". A gate is judged by "lhsopen" on layer 0 alone.
bool is_open(const ph::GameObject& door) {
  const ph::Animator* a = staging::animator_of(&door);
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

bool settled(const ph::GameObject& door) {
  const ph::Animator* a = staging::animator_of(&door);
  if (!a) return true;
  for (int layer = 0; layer < 8; ++layer) {
    std::string name = a->current_state(layer);
    if (name.empty()) continue;
    // With a last key at 1.0, a state time of 0.4 means still moving and 1.0 does not. Looping
    // states and states without keys never hold the door back.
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

}  // namespace door_swing
