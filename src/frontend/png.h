// PNG output (internal to the renderer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ph::render {

// rgba: width * height * 4 bytes, rows top to bottom; the alpha channel is dropped.
void write_rgb_png(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace ph::render
