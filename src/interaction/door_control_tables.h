// The rows DoorControl walks: doors, item steps and step handlers. Private to src/interaction.
//
// A step row: the detection flag it needs, an optional condition on the progress flags, the
// actions of the press, the delay and the name of the handler that finishes it. A handler row:
// its operation name and its actions, in order. The words are those of the item steps:
//
//   SHOW(x) / HIDE(x)   make the scene object of field x active / inactive
//   ANIMATE(x)          switch on x's animator (its pick-up or placing animation plays)
//   darken() / light()  show_btn_img(false) / show_btn_img(true)
//   type(T)             level_handeling::show_inst_String(T)
//   lower(&F) / set(&F) a class-wide flag false / true (detection, progress or completion flag)
//   PLAY(s)             play the audio source of field s
//   attack(b)           "is_attack" := b on the hand's animator
//   schedule(N, s)      delayed call of the operation named N after s seconds
#pragma once

#include <span>
#include <string_view>

#include "interaction/door_control.h"

struct DoorControl::Action {
  enum class Kind { Show, Hide, Animate, Darken, Light, Type, Lower, Set, SetMember, Log, Play, Attack, AnimBool,
                    Schedule, ShowIfPref };
  Kind kind;
  std::string_view name{};  // the field acted on, for messages
  GO DoorControl::*object = nullptr;
  bool* flag = nullptr;
  bool DoorControl::*member = nullptr;
  ph::Ref<ph::AudioSource> DoorControl::*sound = nullptr;
  std::string_view text{};  // Type, Log; AnimBool: the parameter; ShowIfPref: the key
  bool value = false;
  float delay = 0;          // Schedule
  int number = 0;           // ShowIfPref: the value the key must hold
};

// When a step may run besides its detection flag: `flag` equals `want`, and `unless` is false.
struct StepCondition {
  bool* flag = nullptr;
  bool want = true;
  bool DoorControl::*unless = nullptr;
};

struct DoorControl::Step {
  std::string_view id;             // "1.1"
  bool* detect;                    // camera_raycast's flag
  StepCondition condition;
  std::span<const Action> press;
  float delay = 0;
  std::string_view handler{};      // "" when the step acts at once
};

struct DoorControl::Handler {
  std::string_view name;           // the operation's literal name
  std::span<const Action> actions;
};

struct DoorControl::Door {
  enum class Anim { Gate, Bools, Play };
  std::string_view name;           // the door object's field ("door2")
  std::string_view zone;           // the zone's tag; "" for the cupboard doors (looked at)
  bool DoorControl::*open;
  bool DoorControl::*enter;        // null for the cupboard doors
  GO DoorControl::*object;
  Anim anim;
  std::string_view on_param{}, off_param{};  // Bools: set to the new state / its negation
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
using A = DoorControl::Action;
using K = DoorControl::Action::Kind;
using Op = ph::OperationName<DoorControl>;

constexpr A darken() { return {.kind = K::Darken}; }
constexpr A light() { return {.kind = K::Light}; }
constexpr A type(std::string_view t) { return {.kind = K::Type, .text = t}; }
constexpr A lower(bool* f) { return {.kind = K::Lower, .flag = f}; }
constexpr A set(bool* f) { return {.kind = K::Set, .flag = f}; }
constexpr A log(std::string_view t) { return {.kind = K::Log, .text = t}; }
constexpr A attack(bool v) { return {.kind = K::Attack, .value = v}; }
constexpr A schedule(Op op, float s) { return {.kind = K::Schedule, .text = op.name, .delay = s}; }
constexpr std::string_view handler(Op op) { return op.name; }  // a handler name checked at compile time
constexpr StepCondition needs(bool* f) { return {.flag = f}; }
constexpr StepCondition needs_not(bool* f) { return {.flag = f, .want = false}; }

#define SHOW(f) ::door_rows::A{.kind = ::door_rows::K::Show, .name = #f, .object = &DoorControl::f}
#define HIDE(f) ::door_rows::A{.kind = ::door_rows::K::Hide, .name = #f, .object = &DoorControl::f}
#define ANIMATE(f) ::door_rows::A{.kind = ::door_rows::K::Animate, .name = #f, .object = &DoorControl::f}
#define PLAY(f) ::door_rows::A{.kind = ::door_rows::K::Play, .name = #f, .sound = &DoorControl::f}
#define ANIM_BOOL(f, param, v) \
  ::door_rows::A{.kind = ::door_rows::K::AnimBool, .name = #f, .object = &DoorControl::f, .text = param, .value = v}
#define SHOW_IF_PREF(f, key, n) \
  ::door_rows::A{.kind = ::door_rows::K::ShowIfPref, .name = #f, .object = &DoorControl::f, .text = key, .number = n}
}  // namespace door_rows
