// The game in a window (SDL2 + OpenGL), driven by real time.
#pragma once

#include "engine/engine.h"

namespace ph {
int run_window(const EngineOptions& options);  // the exit code; throws SceneError / PrefsError like the headless run
}
