/*
 * Routes finger events into the shared input state: the touch list, the walk and the look. A
 * finger's role is chosen once, when it lands, and kept in a map by finger id until it lifts, so
 * later moves feed the same use even after crossing the middle of the screen. Touch positions are
 * stored in reference units, while the stick and the buttons work in pixels of the screen.
 */
#include "engine/touch_controls.h"

#include <algorithm>
#include <map>

#include "engine/engine.h"
#include "engine/input_state.h"
#include "platform/player.h"
#include "platform/ui.h"

namespace ph {

namespace {

enum class Role { None, Button, Walk, Look };

std::map<int, Role>& roles() {
  static std::map<int, Role> r;
  return r;
}

Vec2 to_reference(Vec2 at, Vec2 screen) { return at * kUiReferenceScreen / screen; }

Role land(Engine& e, int id, Vec2 at, Vec2 screen) {
  // Buttons come before the live play test, so they can be pressed while the game is paused. A
  // finger that lands elsewhere in a pause gets None and turns or walks nothing until it lifts and
  // lands again.
  if (Button* b = button_at(at, screen)) {
    press_as_player(*b);
    return Role::Button;
  }
  if (!live_play(e)) return Role::None;
  if (at.x < screen.x * 0.5f) {
    TouchStick* stick = live_stick(e);
    if (!stick || stick->held()) return Role::None;  // one thumb walks; another on the left does nothing
    stick->hold(id, at, screen);
    input_state().move = stick->walk();
    return Role::Walk;
  }
  return Role::Look;
}

}  // namespace

bool live_play(const Engine& e) {
  if (e.time_scale() < 0.5f) return false;
  bool walking = false, popup = false;
  e.for_each_object(
      [&](GameObject& o) {
        if (auto* cc = o.get<CharacterController>(); cc && cc->enabled() && cc->input_enabled) walking = true;
        // The area is that of the declared rect, not of pixels: 640 by 360 is 230400 and blocks
        // play, 400 by 300 is 120000 and does not.
        if (auto* p = o.get<Panel>(); p && p->enabled() && p->colour.a > 0.2f && p->rect.z * p->rect.w >= 0.2f * 1280.f * 720.f)
          popup = true;
      },
      false);
  return walking && !popup;
}

TouchStick* live_stick(const Engine& e) {
  TouchStick* found = nullptr;
  e.for_each_object(
      [&](GameObject& o) {
        if (auto* s = o.get<TouchStick>(); s && !found && s->enabled()) found = s;
      },
      false);
  return found && live_play(e) ? found : nullptr;
}

void touch_finger(Engine& e, FingerPhase phase, int id, Vec2 at, Vec2 screen) {
  InputState& in = input_state();
  const Vec2 p = to_reference(at, screen);
  auto touch = std::find_if(in.touches.begin(), in.touches.end(), [&](const Touch& t) { return t.id == id; });
  if (phase == FingerPhase::Down) {
    if (touch != in.touches.end() && touch->phase != TouchPhase::Ended) return;  // already down: a repeated event
    if (touch != in.touches.end()) in.touches.erase(touch);  // lifted and down again within one frame
    in.touches.push_back({id, TouchPhase::Began, p, {0.f, 0.f}});
    roles()[id] = land(e, id, at, screen);
    return;
  }
  if (touch == in.touches.end() || touch->phase == TouchPhase::Ended) return;  // never seen landing, or lifted
  const Vec2 delta = p - touch->position;
  touch->delta += delta;
  touch->position = p;
  touch->phase = phase == FingerPhase::Up ? TouchPhase::Ended : TouchPhase::Moved;
  const Role role = roles().contains(id) ? roles()[id] : Role::None;
  if (phase == FingerPhase::Up) roles().erase(id);
  if (role == Role::Walk) {
    TouchStick* stick = live_stick(e);
    if (!stick || stick->finger() != id) return;  // the stick went away meanwhile (it stopped the walk)
    if (phase == FingerPhase::Up) stick->release();
    else stick->drag(at);
    in.move = stick->walk();
  } else if (role == Role::Look && phase == FingerPhase::Move && live_play(e)) {
    // By pixels of the UI's scale, the same both ways on a screen of any shape.
    const Vec2 moved = delta * screen / kUiReferenceScreen / ui_scale(screen);
    // Added up, so that several moves before the next read all count; y is negated because screen
    // y grows downwards.
    in.look += look_by_settings(Vec2(moved.x, -moved.y) * kLookDegreesPerPixel);
  }
}

void lift_all_fingers(Engine& e) {
  // A copy, as touch_finger writes to the list. Stored positions are in reference units, so
  // passing the reference screen below leaves them where they are.
  std::vector<Touch> down = input_state().touches;
  for (const Touch& t : down)
    if (t.phase != TouchPhase::Ended) touch_finger(e, FingerPhase::Up, t.id, t.position, kUiReferenceScreen);
}

}  // namespace ph
