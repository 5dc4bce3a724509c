// Staging rows: what a scripted moment of the game does, written as a list of actions that one
// loop runs on the component that owns them. The item steps of DoorControl, the teacher's route
// and seated scripts and the per-level rows of level_handeling are all lists of these.
//
//   static constexpr staging::Action<l2_pathFollowerStrt> at_three[] = {
//       HIDE(bowl_on_shelf), SHOW(bowl_n_hand), staging::log("point 3"), staging::wait(0.5f), PLAY(pickSound)};
//   staging::run(*this, at_three);    // runs at once up to the wait; the rest goes on as a routine
//
// Actions name the owner's fields by member pointer, so a row cannot name a field its class does
// not have. The words (staging_words.h holds the macros that take a field's name):
//
//   SHOW(x) / HIDE(x)        make the object of field x active / inactive
//   ANIMATE(x)               switch x's animator on (its own animation plays)
//   ANIM_BOOL(x, p, v)       bool p := v on x's animator; anim(p, v): on the owner's own animator
//   ANIM_PLAY(x, s)          x's animator plays state s
//   HIDE_CHILD(x, i)         hide child i of x
//   PLAY(s) / SILENCE(s)     play / stop the audio source of field s; EFFECT(p): play a particle effect
//   SHOW_IF_PREF(x, k, n)    show x when the preference k reads n; SHOW_WHEN_PREF: else hide it
//   SET(m, v) / READ_PREF(m, k)   the owner's bool m := v / int m := the preference k
//   CALL(f) / CALL_WITH(f, v)     the owner's f() / f(v)
//   START(r)                 start the owner's routine r
//   PLACE(x, p) / PLACE_AT(x, y)  x's world position := the point of field p / the position of y
//   type(T)                  level_handeling::show_inst_String(T)
//   lower(&F) / set(&F)      a class-wide flag := false / true
//   log(T) / log_number(T, m)     a debug line (followed by the owner's int m)
//   schedule<Owner>(N, s)    delayed call of the operation named N after s seconds
//   wait(s)                  the rest of the list runs s seconds (game time) later, as a routine
//   offset(m, axes, v)       the follow camera on the object of field m (null: the own object)
//   agent_speed(v) / agent_enable(b)   the navigation agent on the owner's object
//   hold_yaw(y) / move(v)    the owner's object faces yaw y (pitch and roll 0) / moves by v (world)
//   ambient(c) / untag(t)    the ambient light := c / the object tagged t gets the tag "Untagged"
//   win() / lose()           the level ends won (is_complete) / as it stands; "level_end" loads
//
// A field the scene left empty is skipped and reported once (optional(...) skips it quietly).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace staging {

using GO = ph::Ref<ph::GameObject>;

enum class Kind {
  Show, Hide, Animate, AnimBool, AnimPlay, HideChild, ShowIfPref, ShowWhenPref,
  Type, Lower, Raise, SetMember, ReadPref, Log, LogNumber,
  Play, Silence, Effect, Call, CallWith, StartRoutine, Schedule, Wait,
  Offset, AgentSpeed, AgentEnable, HoldYaw, Move, Place, PlaceAt, Ambient, Untag, Win, Lose,
};

enum Axes : unsigned { X = 1, Y = 2, Z = 4, XYZ = 7 };

template <class Owner> struct Action {
  using Kind = staging::Kind;
  Kind kind;
  std::string_view name{};                        // the field acted on, for messages
  GO Owner::*object = nullptr;
  GO Owner::*other = nullptr;                     // PlaceAt: the object whose position is taken
  ph::Ref<ph::AudioSource> Owner::*sound = nullptr;
  ph::Ref<ph::ParticleSystem> Owner::*effect = nullptr;
  bool* flag = nullptr;                           // Lower, Raise: a class-wide flag
  bool Owner::*member = nullptr;                  // SetMember
  int Owner::*number_member = nullptr;            // ReadPref, LogNumber
  ph::Vec3 Owner::*point = nullptr;               // Place
  void (Owner::*call)() = nullptr;
  void (Owner::*call_with)(bool) = nullptr;
  ph::Routine (Owner::*routine)() = nullptr;
  std::string_view text{};   // Type, Log: the text; AnimBool: the parameter; AnimPlay: the state;
                             // Schedule: the operation; ShowIfPref, ReadPref: the key; Untag: the tag;
                             // PlaceAt: the other field
  bool value = false;
  bool optional = false;     // a missing field is skipped without a report
  float amount = 0;          // Schedule, Wait: seconds; AgentSpeed: the speed; HoldYaw: degrees
  int number = 0;            // ShowIfPref: the value; HideChild: the index
  unsigned axes = 0;         // Offset
  ph::Vec4 vec{0.f};         // Offset, Move: x, y, z; Ambient: the colour
};

// An action that names no field of its owner fits any owner.
struct Word {
  Kind kind;
  std::string_view text{};
  bool* flag = nullptr;
  bool value = false;
  float amount = 0;
  ph::Vec4 vec{0.f};
  template <class Owner> constexpr operator Action<Owner>() const {
    return {.kind = kind, .flag = flag, .text = text, .value = value, .amount = amount, .vec = vec};
  }
};

constexpr Word type(std::string_view t) { return {.kind = Kind::Type, .text = t}; }
constexpr Word lower(bool* f) { return {.kind = Kind::Lower, .flag = f}; }
constexpr Word set(bool* f) { return {.kind = Kind::Raise, .flag = f}; }
constexpr Word log(std::string_view t) { return {.kind = Kind::Log, .text = t}; }
constexpr Word wait(float s) { return {.kind = Kind::Wait, .amount = s}; }
constexpr Word agent_speed(float v) { return {.kind = Kind::AgentSpeed, .amount = v}; }
constexpr Word agent_enable(bool on) { return {.kind = Kind::AgentEnable, .value = on}; }
constexpr Word hold_yaw(float yaw) { return {.kind = Kind::HoldYaw, .amount = yaw}; }
constexpr Word move(ph::Vec3 by) { return {.kind = Kind::Move, .vec = ph::Vec4(by, 0.f)}; }
constexpr Word ambient(ph::Vec4 colour) { return {.kind = Kind::Ambient, .vec = colour}; }
constexpr Word untag(std::string_view tag) { return {.kind = Kind::Untag, .text = tag}; }
constexpr Word win() { return {.kind = Kind::Win}; }
constexpr Word lose() { return {.kind = Kind::Lose}; }
constexpr Word anim(std::string_view parameter, bool v) {
  return {.kind = Kind::AnimBool, .text = parameter, .value = v};
}

template <class Owner> constexpr Action<Owner> optional(Action<Owner> a) {
  a.optional = true;
  return a;
}
template <class Owner> constexpr Action<Owner> schedule(ph::OperationName<Owner> op, float s) {
  return {.kind = Kind::Schedule, .text = op.name, .amount = s};
}
template <class Owner> constexpr Action<Owner> log_number(std::string_view t, int Owner::*m) {
  return {.kind = Kind::LogNumber, .number_member = m, .text = t};
}
// The follow camera of the object in field m (null: the owner's own object) moves its offset.
template <class Owner> constexpr Action<Owner> offset(GO Owner::*m, std::string_view name, unsigned axes, ph::Vec3 v) {
  return {.kind = Kind::Offset, .name = name, .object = m, .axes = axes, .vec = ph::Vec4(v, 0.f)};
}

// A named list of actions: the operation of that name runs it.
template <class Owner> struct Handler {
  std::string_view name;
  std::span<const Action<Owner>> actions;
  constexpr Handler(ph::OperationName<Owner> op, std::span<const Action<Owner>> a) : name(op.name), actions(a) {}
};

template <class Owner> const Handler<Owner>* find(std::span<const Handler<Owner>> handlers, std::string_view name) {
  for (const Handler<Owner>& h : handlers)
    if (h.name == name) return &h;
  return nullptr;
}

// True when every operation Owner registers by name has its handler row (for static_assert).
template <class Owner> consteval bool handles_every_operation(std::span<const Handler<Owner>> handlers) {
  for (const ph::Operation& op : Owner::ph_operations) {
    bool found = false;
    for (const Handler<Owner>& h : handlers) found = found || h.name == op.name;
    if (!found) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The effects the loop hands on (staging.cpp)

ph::Animator* animator_of(const ph::GameObject* o);  // on the object or one of its children
void report(const ph::Component& owner, std::string_view what);  // logged once per component and text

namespace effect {
void type(const ph::Component& owner, std::string_view text);
void end_level(bool won);
void offset(const ph::Component& owner, ph::GameObject* carrier, unsigned axes, ph::Vec4 v);
void untag(std::string_view tag);
void set_ambient(ph::Vec4 colour);
void set_agent_speed(const ph::Component& owner, float speed);  // the agent on the owner's object
void set_agent_enabled(const ph::Component& owner, bool on);
int read_pref(std::string_view key);
void write_log(std::string_view text);
}  // namespace effect

// ---------------------------------------------------------------------------------------------
// The loop

template <class Owner> ph::Routine play(Owner& owner, std::span<const Action<Owner>> actions);

namespace detail {

template <class Owner> ph::GameObject* object(Owner& owner, const Action<Owner>& a, GO Owner::*m) {
  ph::GameObject* o = (owner.*m).get();
  if (!o && !a.optional) report(owner, std::string(a.name) + " is not set in the scene");
  return o;
}

// Runs the actions up to the first wait; returns its index (or the list's size).
template <class Owner> size_t run_until_wait(Owner& owner, std::span<const Action<Owner>> actions) {
  for (size_t i = 0; i < actions.size(); ++i) {
    const Action<Owner>& a = actions[i];
    switch (a.kind) {
      case Kind::Show:
      case Kind::Hide:
        if (auto* o = object(owner, a, a.object)) o->SetActive(a.kind == Kind::Show);
        break;
      case Kind::Animate:
        if (auto* o = object(owner, a, a.object)) {
          if (auto* anim = animator_of(o)) anim->set_enabled(true);
          else report(owner, std::string(a.name) + " has no animator");
        }
        break;
      case Kind::AnimBool: {
        ph::GameObject* o = a.object ? object(owner, a, a.object) : &owner.game_object();
        if (auto* anim = animator_of(o)) anim->SetBool(a.text, a.value);
        break;
      }
      case Kind::AnimPlay:
        if (auto* o = object(owner, a, a.object))
          if (auto* anim = animator_of(o)) anim->Play(a.text);
        break;
      case Kind::HideChild:
        if (auto* o = object(owner, a, a.object)) {
          if (ph::GameObject* child = o->child(static_cast<size_t>(a.number))) child->SetActive(false);
          else report(owner, std::string(a.name) + " has no child " + std::to_string(a.number) + " to hide");
        }
        break;
      case Kind::ShowIfPref:
      case Kind::ShowWhenPref: {
        bool holds = effect::read_pref(a.text) == a.number;
        if (!holds && a.kind == Kind::ShowIfPref) break;
        if (auto* o = object(owner, a, a.object)) o->SetActive(holds);
        break;
      }
      case Kind::Type: effect::type(owner, a.text); break;
      case Kind::Lower: *a.flag = false; break;
      case Kind::Raise: *a.flag = true; break;
      case Kind::SetMember: owner.*a.member = a.value; break;
      case Kind::ReadPref: owner.*a.number_member = effect::read_pref(a.text); break;
      case Kind::Log: effect::write_log(a.text); break;
      case Kind::LogNumber: effect::write_log(std::string(a.text) + std::to_string(owner.*a.number_member)); break;
      case Kind::Play:
      case Kind::Silence:
        if (auto* s = (owner.*a.sound).get()) {
          if (a.kind == Kind::Play) s->Play();
          else s->Stop();
        }
        break;
      case Kind::Effect:
        if (auto* p = (owner.*a.effect).get()) p->Play();
        break;
      case Kind::Call: (owner.*a.call)(); break;
      case Kind::CallWith: (owner.*a.call_with)(a.value); break;
      case Kind::StartRoutine: owner.StartCoroutine((owner.*a.routine)()); break;
      case Kind::Schedule: owner.invoke_by_name(a.text, a.amount); break;
      case Kind::Wait: return i;
      case Kind::Offset: {
        ph::GameObject* carrier = a.object ? (owner.*a.object).get() : &owner.game_object();
        effect::offset(owner, carrier, a.axes, a.vec);
        break;
      }
      case Kind::AgentSpeed: effect::set_agent_speed(owner, a.amount); break;
      case Kind::AgentEnable: effect::set_agent_enabled(owner, a.value); break;
      case Kind::HoldYaw: owner.transform().set_euler_angles({0.f, a.amount, 0.f}); break;
      case Kind::Move: owner.transform().translate(ph::Vec3(a.vec)); break;
      case Kind::Place:
        if (auto* o = object(owner, a, a.object)) o->transform().set_position(owner.*a.point);
        break;
      case Kind::PlaceAt:
        if (auto* o = object(owner, a, a.object)) {
          if (auto* at = (owner.*a.other).get()) o->transform().set_position(at->transform().position());
          else report(owner, std::string(a.text) + " is not set in the scene");
        }
        break;
      case Kind::Ambient: effect::set_ambient(a.vec); break;
      case Kind::Untag: effect::untag(a.text); break;
      case Kind::Win:
      case Kind::Lose: effect::end_level(a.kind == Kind::Win); break;
    }
  }
  return actions.size();
}

}  // namespace detail

// Runs the actions in order; from a wait on, the rest goes on as a routine of the owner.
template <class Owner> void run(Owner& owner, std::span<const Action<Owner>> actions) {
  size_t at = detail::run_until_wait(owner, actions);
  if (at < actions.size()) owner.StartCoroutine(play(owner, actions.subspan(at)));
}

// The actions as a routine: each wait is a WaitForSeconds.
template <class Owner> ph::Routine play(Owner& owner, std::span<const Action<Owner>> actions) {
  for (;;) {
    size_t at = detail::run_until_wait(owner, actions);
    if (at == actions.size()) co_return;
    co_await ph::WaitForSeconds{actions[at].amount};
    actions = actions.subspan(at + 1);
  }
}

template <class Owner, size_t N> void run(Owner& owner, const Action<Owner> (&actions)[N]) {
  run(owner, std::span<const Action<Owner>>(actions));
}
template <class Owner, size_t N> ph::Routine play(Owner& owner, const Action<Owner> (&actions)[N]) {
  return play(owner, std::span<const Action<Owner>>(actions));
}

}  // namespace staging
