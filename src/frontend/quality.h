// Which render quality the game draws at: the command line's --quality, else the player's
// setting (prankhouse.quality), else the machine's (render::Renderer picks it).
#pragma once

#include <optional>
#include <string_view>

#include "frontend/renderer.h"

namespace ph::view {

std::optional<render::Quality> parse_quality(std::string_view name);  // "low", "medium", "high"
const char* quality_name(render::Quality q);
void set_quality_override(std::optional<render::Quality> q);  // --quality
std::optional<render::Quality> chosen_quality();              // nullopt: the machine's

}  // namespace ph::view
