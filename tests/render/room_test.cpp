// A little furnished room at game resolution: each part must read as its own colour. With
// PH_RENDER_SAMPLE=<file.png> set, the picture is also written there for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "frontend/renderer.h"

namespace ph::render {
namespace {

constexpr int kW = 1280, kH = 720;

const glm::vec4 kWall{0.86f, 0.82f, 0.70f, 1}, kFloor{0.70f, 0.55f, 0.36f, 1}, kCeiling{0.92f, 0.92f, 0.90f, 1},
    kDoor{0.55f, 0.65f, 0.78f, 1}, kTable{0.40f, 0.22f, 0.13f, 1}, kChair{0.25f, 0.45f, 0.30f, 1},
    kGrass{0.35f, 0.60f, 0.25f, 1}, kPerson{0.62f, 0.30f, 0.55f, 1}, kBin{0.50f, 0.50f, 0.55f, 1};

// A box by its minimum corner and extents: how walls are easiest to think of.
DrawItem slab(glm::vec3 min, glm::vec3 extent, glm::vec4 colour) {
  return {Primitive::Box, glm::translate(glm::mat4(1), min + extent * 0.5f), colour, extent};
}

DrawItem at(Primitive p, glm::vec3 pos, glm::vec3 size, glm::vec4 colour) {
  return {p, glm::translate(glm::mat4(1), pos), colour, size};
}

// Interior x -3..3, z -5..2, height 2.6; a door gap x -1.5..-0.5 in the back wall with the door open.
Frame room() {
  Frame f;
  f.camera = {{1.2f, 1.65f, 1.4f}, -12, -14};
  f.clear_colour = {0.55f, 0.70f, 0.90f};
  f.ambient = {0.34f, 0.35f, 0.40f};
  f.lights.push_back({Light::Directional, {}, glm::normalize(glm::vec3(0.4f, -0.8f, -0.45f)), {1, 0.95f, 0.85f}, 0.6f});
  f.lights.push_back({Light::Point, {0, 2.3f, -1.5f}, {}, {1, 0.9f, 0.75f}, 0.7f, 7});
  const float t = 0.12f, h = 2.6f;
  auto& it = f.items;
  it.push_back({Primitive::Plane, glm::translate(glm::mat4(1), {0, -0.05f, 0}), kGrass, {80, 1, 80}});
  it.push_back(slab({-3, -0.1f, -5}, {6, 0.1f, 7}, kFloor));
  it.push_back(slab({-3 - t, h, -5 - t}, {6 + 2 * t, t, 7 + 2 * t}, kCeiling));
  it.push_back(slab({-3 - t, 0, -5 - t}, {t, h, 7 + 2 * t}, kWall));   // left
  it.push_back(slab({3, 0, -5 - t}, {t, h, 7 + 2 * t}, kWall));        // right
  it.push_back(slab({-3, 0, 2}, {6, h, t}, kWall));                    // front
  it.push_back(slab({-3, 0, -5 - t}, {1.5f, h, t}, kWall));            // back, left of the door
  it.push_back(slab({-0.5f, 0, -5 - t}, {3.5f, h, t}, kWall));         // back, right of the door
  it.push_back(slab({-1.5f, 2.1f, -5 - t}, {1, h - 2.1f, t}, kWall));  // lintel
  // The door, hinged at x = -1.5 and swung 40 degrees into the room.
  glm::mat4 door = glm::translate(glm::mat4(1), {-1.5f, 0, -5});
  door = glm::rotate(door, glm::radians(-40.f), {0, 1, 0});
  door = glm::translate(door, {0.5f, 1.05f, 0.02f});
  it.push_back({Primitive::Box, door, kDoor, {0.96f, 2.06f, 0.04f}});
  // Table and chair.
  it.push_back(slab({-0.2f, 0.72f, -2.65f}, {1.6f, 0.06f, 0.9f}, kTable));
  for (float x : {-0.15f, 1.3f})
    for (float z : {-2.6f, -1.85f}) it.push_back(slab({x, 0, z}, {0.06f, 0.72f, 0.06f}, kTable));
  it.push_back(slab({0.4f, 0.44f, -1.55f}, {0.45f, 0.05f, 0.45f}, kChair));
  it.push_back(slab({0.4f, 0.49f, -1.15f}, {0.45f, 0.5f, 0.05f}, kChair));
  for (float x : {0.41f, 0.8f})
    for (float z : {-1.54f, -1.15f}) it.push_back(slab({x, 0, z}, {0.04f, 0.44f, 0.04f}, kChair));
  it.push_back(at(Primitive::Cylinder, {2.5f, 0.25f, -4.4f}, {0.35f, 0.5f, 0.35f}, kBin));
  it.push_back(at(Primitive::Capsule, {-2.0f, 0.875f, -3.8f}, {0.5f, 1.75f, 0.35f}, kPerson));
  it.push_back(at(Primitive::Sphere, {0, 2.35f, -1.5f}, glm::vec3(0.25f), {1, 0.95f, 0.8f, 1}));
  // A HUD in the corners, clear of the parts the test looks at.
  f.ui.push_back(UiRect{{24, 24, 320, 28}, {0, 0, 0, 0.45f}});
  f.ui.push_back(UiRect{{28, 28, 312, 20}, {0.95f, 0.55f, 0.15f, 1}, 0.6f});
  f.ui.push_back(UiText{{30, 56}, 22, {1, 1, 1, 1}, "Prank meter 60%"});
  f.ui.push_back(UiText{{kW / 2.f, 660}, 28, {1, 1, 1, 0.9f}, "Press E to hide the chalk", 1});
  return f;
}

struct Rgb {
  int r, g, b;
};
int diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

TEST(Room, EachPartReadsAsItsOwnColour) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY is set; needs an X server (run under xvfb-run)";
  auto r = Renderer::create_offscreen(kW, kH);
  const Frame f = room();
  r->draw(f);
  if (const char* out = std::getenv("PH_RENDER_SAMPLE")) r->write_png(out);
  const auto px = r->read_pixels();
  const auto sample = [&](glm::vec3 world) {
    const glm::vec4 clip = projection_matrix(f.camera, float(kW) / kH) * view_matrix(f.camera) * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * kW), y = static_cast<int>((0.5f - ndc.y * 0.5f) * kH);
    EXPECT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << "off screen";
    const size_t i = (static_cast<size_t>(std::clamp(y, 0, kH - 1)) * kW + std::clamp(x, 0, kW - 1)) * 4;
    return Rgb{px[i], px[i + 1], px[i + 2]};
  };
  struct Part {
    const char* name;
    Rgb seen;
  };
  const Part parts[] = {
      {"floor", sample({1.8f, 0, -1})},
      {"back wall", sample({1.5f, 1.2f, -5})},
      {"table", sample({0.6f, 0.78f, -2.2f})},
      {"door", sample({-1.13f, 1.2f, -4.69f})},
      {"chair", sample({0.62f, 0.75f, -1.15f})},
      {"person", sample({-2.0f, 1.2f, -3.6f})},
      {"through the door", sample({-0.7f, 1.0f, -5.1f})},
  };
  for (size_t a = 0; a < std::size(parts); ++a)
    for (size_t b = a + 1; b < std::size(parts); ++b)
      EXPECT_GT(diff(parts[a].seen, parts[b].seen), 60)
          << parts[a].name << " " << parts[a].seen << " vs " << parts[b].name << " " << parts[b].seen;
  const Rgb outside = parts[6].seen;
  EXPECT_TRUE(outside.g > outside.r && outside.g > outside.b) << "the grass outside, seen " << outside;
  // Same paint, different orientation: the walls must not merge at the corner.
  EXPECT_GT(diff(sample({-3, 1.2f, -3}), sample({1.5f, 1.2f, -5})), 15);
}

}  // namespace
}  // namespace ph::render
