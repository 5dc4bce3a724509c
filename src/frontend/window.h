// The game in a window (SDL2 + OpenGL), driven by real time.
#pragma once

#include "engine/engine.h"

namespace ph {
// The exit code; throws SceneError / PrefsError like the headless run. With a record file the
// player's inputs go to tape (throws TapeError when it cannot be written).
int run_window(const EngineOptions& options, const std::filesystem::path& record_file = {});
}
