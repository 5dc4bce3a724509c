// A game-side file reaching into the front-end: the game's include paths must refuse it.
#include "platform/object.h"
#include "frontend/renderer.h"
