// Input: keyboard and mouse, touches and a gamepad. The window fills it each frame; headless,
// drive scripts do. Game code reads it here, never from the window.
#pragma once

#include <string_view>
#include <vector>

#include "platform/math.h"

namespace ph {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.f};  // pixels of the 1280x720 reference screen
  Vec2 delta{0.f};
};

namespace Input {
bool GetKey(std::string_view key);       // held: "w", "a", "s", "d", "space", "escape", "e", "left", ...
bool GetKeyDown(std::string_view key);   // pressed this frame
bool GetMouseButtonDown(int button);     // 0 left, 1 right
Vec2 mouse_position();
Vec2 mouse_delta();                      // this frame
int touchCount();
Touch GetTouch(int index);
Vec2 move_axis();                        // -1..1 strafe (x) and forward (y): keys, gamepad or touch stick
Vec2 look_axis();                        // degrees this frame: mouse, gamepad or touch drag
bool action_pressed();                   // the action key or gamepad button, this frame
bool pause_pressed();                    // the pause key (escape) or the gamepad's start, this frame
}  // namespace Input

}  // namespace ph
