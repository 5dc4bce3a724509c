// A game-side file as game code writes one: platform and game headers only. It must compile with
// the game's include paths, so the two probes beside it fail for their include alone.
#include "interaction/door_control.h"
#include "level/level_hud.h"
#include "platform/input.h"
#include "platform/object.h"

bool probe_action() { return ph::Input::action_pressed(); }
