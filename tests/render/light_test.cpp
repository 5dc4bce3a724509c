// The house's light: the room a lamp fills, the night look, and the sun's shadows at each quality
// (the last needs a display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "frontend/light_room.h"
#include "frontend/renderer.h"
#include "frontend/scene_view.h"
#include "support/test_engine.h"

namespace ph {
namespace {

using view::SolidBox;

// A room x -3..3, z -4..4, floor top 0, ceiling underside 3 (walls 0.2 thick), a table under the lamp.
const std::vector<SolidBox> kRoom = {
    {{-3.2f, -0.2f, -4.2f}, {3.2f, 0.f, 4.2f}},  // floor
    {{-3.2f, 3.f, -4.2f}, {3.2f, 3.2f, 4.2f}},   // ceiling
    {{-3.2f, 0.f, -4.2f}, {-3.f, 3.f, 4.2f}},    // west wall
    {{3.f, 0.f, -4.2f}, {3.2f, 3.f, 4.2f}},      // east wall
    {{-3.f, 0.f, -4.2f}, {3.f, 3.f, -4.f}},      // north wall
    {{-3.f, 2.1f, 4.f}, {3.f, 3.f, 4.2f}},       // south: only the lintel over a wide doorway
    {{-0.8f, 0.7f, -0.5f}, {0.8f, 0.78f, 0.5f}}, // table top under the lamp
};

TEST(LightRoom, ALampFillsTheRoomItHangsIn) {
  constexpr float m = view::kRoomMargin, open = render::kUnbounded;
  struct Case {
    const char* name;
    glm::vec3 at;
    float range;
    glm::vec3 min, max;
  };
  const Case cases[] = {
      {"lamp under the ceiling: walls, ceiling and the floor beneath the table", {0, 2.7f, 0}, 10,
       {-3 - m, -m, -4 - m}, {3 + m, 3 + m, 4 + m}},
      {"low in the doorway: the lintel is above, the south side stays open", {0, 1.5f, 4.1f}, 10,
       {-3 - m, -m, -4 - m}, {3 + m, 2.1f + m, open}},
      {"a short range reaches no wall: open sides", {0, 2.7f, 0}, 2, {-open, -open, -open}, {open, 3 + m, open}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const view::LightRoom room = view::light_room(c.at, c.range, kRoom);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(room.min[i], c.min[i], 1e-4f * std::max(1.f, std::abs(c.min[i]))) << "min " << i;
      EXPECT_NEAR(room.max[i], c.max[i], 1e-4f * std::max(1.f, std::abs(c.max[i]))) << "max " << i;
    }
  }
}

// A walled room with a lamp on the mains, a torch that is not, and the sun with the sky's fill under it.
constexpr const char* kHouse = R"({
  "settings": {"clear_colour": [0.5, 0.7, 0.9], "night_clear_colour": [0.01, 0.02, 0.05]},
  "objects": [
  {"name": "floor", "position": [0, -0.1, 0], "shape": {"kind": "box", "size": [6.4, 0.2, 8.4]}},
  {"name": "ceiling", "position": [0, 3.1, 0], "shape": {"kind": "box", "size": [6.4, 0.2, 8.4]}},
  {"name": "west", "position": [-3.1, 1.5, 0], "shape": {"kind": "box", "size": [0.2, 3, 8.4]}},
  {"name": "east", "position": [3.1, 1.5, 0], "shape": {"kind": "box", "size": [0.2, 3, 8.4]}},
  {"name": "lamp", "position": [0, 2.7, 0], "light": {"kind": "point", "range": 10, "mains": true}},
  {"name": "torch", "position": [1, 1.7, 1], "light": {"kind": "point", "range": 5}},
  {"name": "sun", "rotation": [-50, 30, 0], "light": {"kind": "directional"},
   "children": [{"name": "fill", "rotation": [-60, 0, 0], "light": {"kind": "directional", "intensity": 0.2}}]}
]})";

TEST(NightLook, HidingTheSunDarkensTheSkyAndTurnsTheMainsOff) {
  test::SceneFixture fx{{{"house", kHouse}}};
  fx.engine->load_scene_now("house");
  fx.engine->frame();
  render::Frame day = view::build_frame(*fx.engine);
  ASSERT_EQ(day.lights.size(), 4u);
  EXPECT_EQ(day.clear_colour, glm::vec3(0.5f, 0.7f, 0.9f));
  const render::Light& lamp = day.lights[0];
  ASSERT_EQ(lamp.kind, render::Light::Point);
  EXPECT_NEAR(lamp.room_min.x, -3 - view::kRoomMargin, 1e-4f);  // stopped by the walls
  EXPECT_NEAR(lamp.room_max.y, 3 + view::kRoomMargin, 1e-4f);
  EXPECT_EQ(lamp.room_max.z, render::kUnbounded);  // no wall north or south

  fx.object("sun").SetActive(false);
  render::Frame night = view::build_frame(*fx.engine);
  ASSERT_EQ(night.lights.size(), 1u) << "only the torch";
  EXPECT_EQ(night.lights[0].position, glm::vec3(1, 1.7f, 1));
  EXPECT_EQ(night.clear_colour, glm::vec3(0.01f, 0.02f, 0.05f));
}

// The sun straight down (a little tilted) on a wide slab, a box above it; the pixel under the box
// against one beside it, at each quality.
class Shadows : public testing::Test {
 protected:
  static constexpr int kW = 160, kH = 120;
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY is set; needs an X server (run under xvfb-run)";
    if (!renderer_) renderer_ = render::Renderer::create_offscreen(kW, kH);
  }
  static void TearDownTestSuite() { renderer_.reset(); }

  static render::Frame scene(float box_x) {
    render::Frame f;
    f.camera.position = {0, 8, 0.01f};
    f.camera.pitch_deg = -89.9f;
    f.camera.fov_deg = 70;
    f.ambient = glm::vec3(0.2f);
    f.fog_density = 0;
    render::Light sun;
    sun.direction = glm::normalize(glm::vec3(0.05f, -1, 0.02f));
    f.lights.push_back(sun);
    f.items.push_back({render::Primitive::Box, glm::translate(glm::mat4(1), {0, -0.1f, 0}), {0.8f, 0.8f, 0.8f, 1}, {12, 0.2f, 12}});
    f.items.push_back({render::Primitive::Box, glm::translate(glm::mat4(1), {box_x, 2, 0}), {0.2f, 0.2f, 0.9f, 1}, {1, 0.2f, 1}});
    return f;
  }
  // Brightness of the slab at a world point on it.
  int slab_at(const render::Frame& f, float x) {
    const glm::mat4 vp = render::projection_matrix(f.camera, float(kW) / kH) * render::view_matrix(f.camera);
    const glm::vec4 clip = vp * glm::vec4(x, 0, 0, 1);
    const int px = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kW), py = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kH);
    const auto pixels = renderer_->read_pixels();
    const size_t i = (static_cast<size_t>(py) * kW + px) * 4;
    return pixels[i] + pixels[i + 1] + pixels[i + 2];
  }
  static inline std::unique_ptr<render::Renderer> renderer_;
};

TEST_F(Shadows, TheSunCastsUnlessTheQualityIsLow) {
  const struct {
    render::Quality quality;
    bool shadow;
  } cases[] = {{render::Quality::Low, false}, {render::Quality::Medium, true}, {render::Quality::High, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.quality));
    renderer_->set_quality(c.quality);
    const render::Frame f = scene(3);
    renderer_->draw(f);
    // A box seen from above hides the slab right under it: look just beside, where the shadow
    // falls with the tilt, and well away.
    const int under = slab_at(f, 3.2f), away = slab_at(f, -3);
    if (c.shadow) EXPECT_LT(under, away - 100) << under << " vs " << away;
    else EXPECT_NEAR(under, away, 6);
  }
}

// What stood still is drawn once and kept; a caster that moves must take its shadow along, and
// leave none behind once it rests somewhere else.
TEST_F(Shadows, AShadowFollowsItsCasterAndLeavesNoneBehind) {
  renderer_->set_quality(render::Quality::High);
  const render::Frame here = scene(3), there = scene(-3);
  for (int i = 0; i < 3; ++i) renderer_->draw(here);  // still by now
  const int lit = slab_at(here, -3.2f), dark = slab_at(here, 3.2f);
  ASSERT_LT(dark, lit - 100);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i == 0 ? "just moved" : "resting there");
    renderer_->draw(there);
    EXPECT_NEAR(slab_at(there, 3.2f), lit, 6) << "no shadow left where it was";
    EXPECT_NEAR(slab_at(there, -3.2f), dark, 6) << "the shadow where it is";
  }
}

}  // namespace
}  // namespace ph
