// A game-side file reaching into the engine: the game's include paths must refuse it.
#include "platform/object.h"
#include "engine/engine.h"
