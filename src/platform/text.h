// Texts are UTF-8 everywhere; the game counts characters in UTF-16 code units.
#pragma once

#include <string>
#include <string_view>

namespace ph {

size_t utf16_length(std::string_view utf8);                  // UTF-16 code units
std::string utf16_prefix(std::string_view utf8, size_t units); // first `units` units; never splits a code point

}  // namespace ph
