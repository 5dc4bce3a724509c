// The rows DoorControl walks: doors, item steps and step handlers. Private to src/interaction.
//
// A step row: the detection flag it needs, an optional condition on the progress flags, the
// actions of the press, the delay and the name of the handler that finishes it. A handler row:
// its operation name and its actions, in order. The words are the staging words (level/staging.h:
// SHOW, HIDE, ANIMATE, PLAY, type, lower, set, log ...) and three of the button and the hand:
//
//   darken() / light()  show_btn_img(false) / show_btn_img(true)
//   attack(b)           "is_attack" := b on the hand's animator
//   schedule(N, s)      delayed call of the operation named N after s seconds
#pragma once

#include <span>
#include <string_view>

#include "interaction/door_control.h"
#include "interaction/door_swing.h"
#include "level/staging_words.h"

// When a step may run besides its detection flag: `flag` equals `want`, `unless` is false, and
// the object of `present` is shown (a lock that is gone cannot be struck again).
struct StepCondition {
  bool* flag = nullptr;
  bool want = true;
  bool DoorControl::*unless = nullptr;
  ph::Ref<ph::GameObject> DoorControl::*present = nullptr;
};

struct DoorControl::Step {
  std::string_view id;             // "1.1"
  bool* detect;                    // camera_raycast's flag
  StepCondition condition;
  std::span<const Action> press;
  float delay = 0;
  std::string_view handler{};      // "" when the step acts at once
};

struct DoorControl::Door {
  std::string_view name;           // the door object's field ("door2")
  std::string_view zone;           // the zone's tag; "" for the cupboard doors (looked at)
  bool DoorControl::*open;
  bool DoorControl::*enter;        // null for the cupboard doors
  GO DoorControl::*object;
  door_swing::Style style;
  std::string_view log{};          // written on every swing
  bool level4_lock = false;        // the main door and door 2 in mode 1, level 4
};

// The tables, defined next to the steps they hold (door_control*.cpp).
struct DoorTables {
  static std::span<const DoorControl::Door> zone_doors();      // press order
  static const DoorControl::Door& left_cupboard();
  static const DoorControl::Door& right_cupboard();
  static std::span<const DoorControl::Action> level4_strike();
  static std::span<const DoorControl::Handler> lock_handlers();
  static std::span<const DoorControl::Step> steps_1_12();      // walk order
  static std::span<const DoorControl::Handler> handlers_1_12();
  static std::span<const DoorControl::Step> steps_13_28();
  static std::span<const DoorControl::Handler> handlers_13_28();
};

namespace door_rows {
using Staged = DoorControl;
using A = DoorControl::Action;
using Op = ph::OperationName<DoorControl>;
using staging::log;
using staging::lower;
using staging::set;
using staging::type;

constexpr A darken() { return CALL_WITH(show_btn_img, false); }
constexpr A light() { return CALL_WITH(show_btn_img, true); }
constexpr A attack(bool v) { return ANIM_BOOL(anim_hand, "is_attack", v); }
constexpr A schedule(Op op, float s) { return staging::schedule<DoorControl>(op, s); }
constexpr std::string_view handler(Op op) { return op.name; }  // a handler name checked at compile time
constexpr StepCondition needs(bool* f) { return {.flag = f}; }
constexpr StepCondition needs_not(bool* f) { return {.flag = f, .want = false}; }
}  // namespace door_rows
