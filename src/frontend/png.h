// PNG input and output (internal to the renderer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ph::render {

// rgba: width * height * 4 bytes, rows top to bottom; the alpha channel is dropped.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Throws RenderError naming the file and what is wrong with it.
RgbaImage read_png(const std::filesystem::path& path);

void write_rgb_png(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace ph::render
