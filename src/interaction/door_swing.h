// How a door swings, whoever swings it: the action button (DoorControl), a walking agent
// (AutoDoor) or a drive script. A door's animator sits on the door object (or a child of it) and
// moves it in one of four styles:
//
//   IsDoorBools     bool "is_door_open" := open, then bool "is_door_close" := not open
//   OpenCloseBools  bool "open" := open, then bool "close" := not open
//   Gate            state "lhsopen" then "rhsopen" / "lhsclose" then "rhsclose" (one animator)
//   States          state "open" / "close"
#pragma once

#include "platform/animator.h"
#include "platform/object.h"

namespace door_swing {

enum class Style { IsDoorBools, OpenCloseBools, Gate, States };

Style style_of(const ph::Animator& a);                 // read from its parameters and states
void swing(ph::Animator& a, Style style, bool open);   // the animator, in the given style

bool is_door(const ph::GameObject& o);     // its animator has an "open" or "lhsopen" state
bool open(ph::GameObject& door);           // in its own style; false without an animator
bool close(ph::GameObject& door);
bool is_open(const ph::GameObject& door);  // open or opening
bool settled(const ph::GameObject& door);  // its last swing has finished

}  // namespace door_swing
