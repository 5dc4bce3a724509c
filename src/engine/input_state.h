// What the window (or a drive script) feeds into the platform's input each frame.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/input.h"

namespace ph {

struct InputState {
  std::set<std::string, std::less<>> held;
  std::set<std::string, std::less<>> pressed;  // this frame only
  std::set<int> mouse_pressed;                 // this frame only
  Vec2 mouse{640.f, 360.f};
  Vec2 mouse_delta{0.f};
  std::vector<Touch> touches;
  Vec2 move{0.f};                              // from a gamepad or the touch stick
  Vec2 look{0.f};                              // degrees this frame
  bool action = false;                         // this frame only
  bool pause = false;                          // this frame only

  void end_frame() {  // forget what lasts one frame
    pressed.clear();
    mouse_pressed.clear();
    mouse_delta = {0.f, 0.f};
    look = {0.f, 0.f};
    action = false;
    pause = false;
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : touches) {
      if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
      t.delta = {0.f, 0.f};
    }
  }
};

InputState& input_state();
inline constexpr float kLookDegreesPerPixel = 0.15f;  // a mouse or a finger turns the view by pixel moved
Vec2 look_by_settings(Vec2 degrees);  // degrees of a look device (mouse, stick, finger) as the player's settings turn them

class Button;
class Engine;

// What a player does between frames besides the input state: a button pressed, the app sent away
// or back, a scene launched. Each is one JSON object ({"press": path}, {"app": "background"},
// {"load": name or build index}); the recorder hears every one as it happens.
void set_player_event_listener(std::function<void(const nlohmann::json&)> listener);  // empty: none
bool press_as_player(Button& b);               // false when it is not pressable
void send_app_state(Engine& e, bool foreground);  // away (the game pauses) or back
void launch_scene(Engine& e, const nlohmann::json& scene);  // a name or a build index, next frame
void apply_player_event(Engine& e, const nlohmann::json& event);  // throws std::runtime_error when it names nothing

}  // namespace ph
