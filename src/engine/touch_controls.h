// Fingers on a touch screen. Each finger takes one role where it lands and keeps it until it
// lifts: on a button it presses the button; in play, in the walk stick's part of the screen (the
// left half) it holds the stick (InputState::move); on the right half it turns the view
// (InputState::look). The window calls this for every finger event, the drive verb `finger` too;
// every finger is also listed in InputState::touches for game code.
#pragma once

#include "platform/math.h"

namespace ph {

class Engine;
class TouchStick;

enum class FingerPhase { Down, Move, Up };

// `at` in pixels of `screen`, the size of the view the finger touches.
void touch_finger(Engine& e, FingerPhase phase, int id, Vec2 at, Vec2 screen);
void lift_all_fingers(Engine& e);  // every finger up (the window lost them, a test ends)

// Play, where the view is the player's to turn: the player takes input, time runs (not paused),
// and no menu or pop-up is up (a visible panel that covers a fifth of the screen or more).
bool live_play(const Engine& e);
// The scene's walk stick when a finger may take it now (shown, in live play); else null.
TouchStick* live_stick(const Engine& e);

}  // namespace ph
