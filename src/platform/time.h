// Clocks of the frame loop. Game time is scaled by the time scale; real (unscaled) time is not.
#pragma once

#include <cstdint>

namespace ph::Time {

float time();                 // game time at the start of this frame, seconds
float deltaTime();            // scaled frame time (fixed step inside FixedUpdate)
float unscaledDeltaTime();    // real frame time
float realtimeSinceStartup(); // unscaled clock
float fixedDeltaTime();       // 0.02
float timeScale();
void set_timeScale(float scale);  // belongs to the process, not the scene
uint64_t frameCount();

}  // namespace ph::Time
