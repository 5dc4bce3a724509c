#include "engine/input_state.h"

namespace ph {

InputState& input_state() {
  static InputState s;
  return s;
}

namespace Input {
bool GetKey(std::string_view key) { return input_state().held.contains(key); }
bool GetKeyDown(std::string_view key) { return input_state().pressed.contains(key); }
bool GetMouseButtonDown(int button) { return input_state().mouse_pressed.contains(button); }
Vec2 mouse_position() { return input_state().mouse; }
Vec2 mouse_delta() { return input_state().mouse_delta; }
int touchCount() { return static_cast<int>(input_state().touches.size()); }
Touch GetTouch(int index) {
  auto& t = input_state().touches;
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}
Vec2 move_axis() {
  auto& s = input_state();
  Vec2 v = s.move;
  if (GetKey("w") || GetKey("up")) v.y += 1;
  if (GetKey("s") || GetKey("down")) v.y -= 1;
  if (GetKey("d") || GetKey("right")) v.x += 1;
  if (GetKey("a") || GetKey("left")) v.x -= 1;
  if (glm::length(v) > 1.f) v = glm::normalize(v);
  return v;
}
Vec2 look_axis() { return input_state().look; }
bool action_pressed() { return input_state().action || GetKeyDown("e"); }
bool pause_pressed() { return input_state().pause || GetKeyDown("escape"); }
}  // namespace Input

}  // namespace ph
