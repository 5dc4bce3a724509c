// The game in a window (SDL2 + OpenGL), driven by real time.
#pragma once

#include "engine/engine.h"

namespace ph {
// Play, where the mouse is captured and turns the view: the player takes input, time runs (not
// paused), and no menu or pop-up is up (a visible panel that covers a fifth of the screen or more).
bool mouse_look_wanted(Engine& e);

// The exit code; throws SceneError / PrefsError like the headless run. With a record file the
// player's inputs go to tape (throws TapeError when it cannot be written).
int run_window(const EngineOptions& options, const std::filesystem::path& record_file = {});
}
