// Draws small frames offscreen and reads the pixels back. Needs an X display (the suite runs
// under xvfb-run); without one every test is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include <SDL.h>

#include "frontend/renderer.h"

namespace ph::render {
namespace {

// Draws hand-built frames and judges the bytes read back, so a renderer is tested through its
// picture and its errors. The fixture shares one 320 by 240 offscreen renderer between its tests:
// a test adjusts a fresh base_frame(), draw() replaces the stored pixels, and at(), is_clear() and
// ink_count() then look at those. What is expected on screen is sampled at the centre, at fixed
// overlay pixels, or where project() puts a world point. The two RenderCreate tests stand outside
// the fixture, make their own renderers and so check for a display themselves.
bool have_display() {
  const char* d = std::getenv("DISPLAY");
  // A DISPLAY that is set but empty counts as none, like one that is not set, for which getenv
  // returns null.
  return d && *d;
}

// Channels 0 to 255 held as int, so that they print as numbers rather than characters and can be
// subtracted below zero.
struct Rgb {
  int r, g, b;
};
// Sum of the three channel distances, 0 to 765: (26,51,153) against (28,50,153) gives 2 + 1 + 0 =
// 3.
int diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }
// Judges hue by ratio, so it holds at different brightnesses: (100,20,10) passes as 100 > 80,
// (100,30,10) does not. The floor of 40 keeps near-black pixels out, where (1,0,0) would meet the
// ratio.
bool reddish(Rgb c) { return c.r > 40 && c.r > 4 * std::max(c.g, c.b); }

constexpr int kW = 320, kH = 240;
const glm::vec3 kClear(0.1f, 0.2f, 0.6f);
// kClear times 255 is 25.5, 51 and 153, the first rounded up. Keep the two in step, since
// is_clear() compares pixels with this one.
const Rgb kClearRgb{26, 51, 153};

// The size is the full extent, centred on pos: a unit box at z -3 has its front face at z -2.5,
// the distance the lamp ranges below are chosen against.
DrawItem box_at(glm::vec3 pos, glm::vec4 colour = {1, 0, 0, 1}, glm::vec3 size = glm::vec3(1)) {
  return {Primitive::Box, glm::translate(glm::mat4(1), pos), colour, size};
}

// Takes the way the light travels, not the way to the sun: (0,0,-1) lights faces that look towards
// +z, which is the side the default camera sees.
Light sun(glm::vec3 travel) {
  Light l;
  l.kind = Light::Directional;
  l.direction = travel;
  return l;
}

class Render : public testing::Test {
 protected:
  // Leaves renderer_ null when there is no display. SetUp() then skips the test, so the bodies may
  // use the pointer unchecked.
  static void SetUpTestSuite() {
    if (have_display()) renderer_ = Renderer::create_offscreen(kW, kH);
  }
  // Frees the renderer while the test program is still running instead of leaving it to static
  // destruction.
  static void TearDownTestSuite() { renderer_.reset(); }
  void SetUp() override {
    // A skip raised in SetUp() keeps gtest from running the test body at all.
    if (!have_display()) GTEST_SKIP() << "no DISPLAY is set; the renderer tests need an X server (run under xvfb-run)";
  }

  // No lights and no fog, so an item's colour comes from the ambient light alone until a test adds
  // something.
  static Frame base_frame() {
    Frame f;
    f.clear_colour = kClear;
    f.ambient = glm::vec3(0.4f);
    f.fog_density = 0;
    return f;
  }
  void draw(const Frame& f) {
    renderer_->draw(f);
    pixels_ = renderer_->read_pixels();
    // Guards at(), which indexes without a bounds check: 320 * 240 * 4 = 307200 bytes. ASSERT_EQ
    // needs a void function and returns from draw() alone, so the calling test goes on after a
    // failure.
    ASSERT_EQ(pixels_.size(), size_t{kW} * kH * 4);
  }
  Rgb at(int x, int y) const {
    // Four bytes a pixel, top row first: at(1, 2) starts at (2 * 320 + 1) * 4 = 2564. Alpha is
    // left out, and x and y must lie inside the frame.
    const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  Rgb centre() const { return at(kW / 2, kH / 2); }
  // The slack of 3 over the three channels absorbs rounding. Anything drawn in nearly the clear
  // colour would count as clear too.
  bool is_clear(int x, int y) const { return diff(at(x, y), kClearRgb) <= 3; }
  // Counts pixels that differ from the clear colour, up to 76800, so 0 means that nothing visible
  // was drawn.
  int ink_count() const {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += !is_clear(x, y);
    return n;
  }
  // Pixel where a world point lands with this frame's camera.
  static glm::ivec2 project(const Camera& c, glm::vec3 p) {
    const glm::vec4 clip = projection_matrix(c, float(kW) / kH) * view_matrix(c) * glm::vec4(p, 1);
    // The point must lie in front of the camera: w is 0 in the camera's own plane and negative
    // behind it, which would mirror the result.
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Y is flipped because NDC grows upwards and rows grow downwards: ndc (0.5, 0.5) lands on
    // pixel (240, 60).
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kW), static_cast<int>((0.5f - ndc.y * 0.5f) * kH)};
  }

  static inline std::unique_ptr<Renderer> renderer_;
  std::vector<uint8_t> pixels_;
};

// ---- scene ----

TEST_F(Render, BoxInFrontIsRedOnTheClearColour) {
  Frame f = base_frame();
  f.items.push_back(box_at({0, 0, -3}));
  draw(f);
  EXPECT_TRUE(reddish(centre())) << centre();
  // The first element spells out std::pair so that the list's type can be deduced for the others.
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
    EXPECT_TRUE(is_clear(x, y)) << x << "," << y << " is " << at(x, y);
}

TEST_F(Render, BoxBehindTheCameraIsNotDrawnUntilTheCameraTurns) {
  Frame f = base_frame();
  f.items.push_back(box_at({0, 0, 3}));
  draw(f);
  // Dividing by a negative w would bring a point behind the camera back into view, so a single
  // pixel of ink is already a failure.
  EXPECT_EQ(ink_count(), 0);
  f.camera.yaw_deg = 180;
  draw(f);
  EXPECT_TRUE(reddish(centre())) << centre();
}

// Leaving out items that cannot be seen must not drop those whose centre alone is out of view.
TEST_F(Render, ItemReachingIntoViewFromOutsideIsDrawn) {
  // Ten long around x -6, it spans x -11 to -1: the centre is off to the left while the right end
  // reaches into view.
  const DrawItem from_the_left = box_at({-6, 0, -3}, {1, 0, 0, 1}, {10, 0.5f, 0.5f});
  // The quarter turn lays the length along z, from 8 behind the camera to 2 in front of it. At y
  // -0.5 the bar passes below the eye.
  DrawItem from_behind{Primitive::Box, glm::rotate(glm::translate(glm::mat4(1), {0, -0.5f, 3}), glm::radians(90.f), {0, 1, 0}),
                       {1, 0, 0, 1}, {10, 0.3f, 0.3f}};
  DrawItem scaled_in_model = from_the_left;
  // The same bar with its extents moved from size into the model matrix, so a bound taken from
  // size alone would be too small.
  scaled_in_model.size = glm::vec3(1);
  scaled_in_model.model = glm::scale(scaled_in_model.model, {10, 0.5f, 0.5f});
  for (const DrawItem& it : {from_the_left, from_behind, scaled_in_model}) {
    Frame f = base_frame();
    f.items = {it};
    draw(f);
    EXPECT_GT(ink_count(), 500);
  }
}

TEST_F(Render, TheCameraLooksExactlyAlongForward) {
  // Position, yaw and pitch are all non-zero and the angles come in both signs, so a swapped or
  // negated angle moves the speck off the centre.
  for (const Camera& c : {Camera{{1, 1.6f, 2}, 37, -20}, Camera{{-2, 0.5f, 1}, -120, 35}}) {
    Frame f = base_frame();
    f.camera = c;
    f.items.push_back(box_at(c.position + forward(c) * 6.f, {1, 0, 0, 1}, glm::vec3(0.08f)));
    draw(f);
    EXPECT_TRUE(reddish(centre())) << "yaw " << c.yaw_deg << ": " << centre();
    EXPECT_LT(ink_count(), 40);  // a speck, not a wall: the box really sits on the ray
  }
}

TEST_F(Render, NearerItemHidesTheFartherOneWhateverTheOrder) {
  const DrawItem near_red = box_at({0, 0, -3});
  // Its front face reaches x 2 at z -4, a slope of 0.5, against 0.5 / 2.5 = 0.2 for the red box,
  // so green shows all round the red.
  const DrawItem far_green = box_at({0, 0, -6}, {0, 1, 0, 1}, glm::vec3(4));
  for (bool near_first : {true, false}) {
    Frame f = base_frame();
    // With the far box listed last, plain painting in list order would cover the red one; the
    // depth test has to decide.
    f.items = near_first ? std::vector{near_red, far_green} : std::vector{far_green, near_red};
    draw(f);
    EXPECT_TRUE(reddish(centre())) << "near first " << near_first << ": " << centre();
    const Rgb around = at(kW / 2 + 70, kH / 2);  // the far box
    EXPECT_TRUE(around.g > 40 && around.r < 10) << around;
  }
}

struct Shape {
  const char* name;
  Primitive primitive;
  glm::mat4 model;
};

// Lit from the camera's side, a correct mesh shows its bright front; wrong winding or normals
// would show a dark inside or back.
TEST_F(Render, EveryPrimitiveShowsItsLitFront) {
  const glm::mat4 at3 = glm::translate(glm::mat4(1), {0, 0, -3});
  // The plane is turned both ways because it must look lit from either side. The mirrored box has
  // a negative scale, which reverses the winding of its triangles.
  const Shape shapes[] = {
      {"box", Primitive::Box, at3},
      {"sphere", Primitive::Sphere, at3},
      {"cylinder", Primitive::Cylinder, at3},
      {"capsule", Primitive::Capsule, at3},
      {"plane facing the camera", Primitive::Plane, glm::rotate(at3, glm::radians(90.f), {1, 0, 0})},
      {"plane facing away", Primitive::Plane, glm::rotate(at3, glm::radians(-90.f), {1, 0, 0})},
      {"mirrored box", Primitive::Box, glm::scale(at3, {-1, 1, 1})},
  };
  for (const Shape& s : shapes) {
    Frame f = base_frame();
    f.items.push_back({s.primitive, s.model, {1, 0, 0, 1}});
    draw(f);
    // Taken from the same frame before the sun is added, so the difference between the two
    // readings is the sun's doing.
    const Rgb unlit = centre();
    f.lights.push_back(sun({0, 0, -1}));
    draw(f);
    const Rgb lit = centre();
    EXPECT_GT(unlit.r, 60) << s.name << " unlit " << unlit;
    EXPECT_GT(lit.r, unlit.r + 50) << s.name << ": lit " << lit << " unlit " << unlit;
  }
}

// Size keeps a capsule's caps round and its middle straight; squashing a sphere would do neither.
TEST_F(Render, CapsuleSizeKeepsTheCapsRound) {
  Frame f = base_frame();
  // Width 0.8 and height 2.4 give a radius of 0.4, the top at 1.2 and caps that begin at 1.2 - 0.4
  // = 0.8.
  f.items.push_back({Primitive::Capsule, glm::translate(glm::mat4(1), {0, 0, -3}), {1, 0, 0, 1}, {0.8f, 2.4f, 0.8f}});
  draw(f);
  // Looks at the plane z -3 through the capsule's axis, where its outline is at its full width.
  const auto ink = [&](float x, float y) {
    const glm::ivec2 p = project(f.camera, {x, y, -3});
    return !is_clear(p.x, p.y);
  };
  EXPECT_TRUE(ink(0, 1.1f));  // the top is at 1.2
  EXPECT_FALSE(ink(0, 1.3f));
  EXPECT_TRUE(ink(0.36f, 0.3f));  // straight part, radius 0.4, up to 0.8
  // This point tells a capsule from a stretched sphere, whose half-width here would be 0.4 *
  // sqrt(1 - (0.75 / 1.2)^2), about 0.31.
  EXPECT_TRUE(ink(0.36f, 0.75f));
  // At 0.3 above the cap's centre a round cap is sqrt(0.16 - 0.09), about 0.26, wide to each side,
  // so 0.33 misses it; a flat-ended cylinder would cover it.
  EXPECT_FALSE(ink(0.33f, 1.1f));  // outside the round cap
  EXPECT_FALSE(ink(0.47f, 0));
}

TEST_F(Render, LightsReachOnlyTheFacesAndDistancesTheyShould) {
  Frame f = base_frame();
  f.items.push_back(box_at({0, 0, -3}));
  draw(f);
  const int unlit = centre().r;

  struct Case {
    const char* name;
    Light light;
    bool brighter;
  };
  // The box's front face is 2.5 from this lamp: inside a range of 6, outside the range of 2 set
  // below.
  Light in_range{Light::Point, {0, 0, 0}, {}, glm::vec3(1), 1.f, 6.f};
  Light out_of_range = in_range;
  out_of_range.range = 2;
  Light endless = in_range;
  // A range of 0 means no falloff rather than no reach.
  endless.range = 0;
  Light walled_off = in_range;  // its room ends at a wall between it and the box
  // The lamp's range of 6 would still reach the face at z -2.5, so the room bound alone has to
  // stop it.
  walled_off.room_min.z = -1.5f;
  // The sun of zero direction has no length to normalise by; it must add nothing rather than spoil
  // the colour.
  const Case cases[] = {
      {"sun on the front", sun({0, 0, -1}), true},
      {"sun on the back", sun({0, 0, 1}), false},
      {"sun of zero direction", sun({0, 0, 0}), false},
      {"point light in range", in_range, true},
      {"point light out of range", out_of_range, false},
      {"point light without falloff", endless, true},
      {"point light whose room ends short of the item", walled_off, false},
  };
  for (const Case& c : cases) {
    // Replaces the list, so no case is lit by the one before it.
    f.lights = {c.light};
    draw(f);
    if (c.brighter) {
      EXPECT_GT(centre().r, unlit + 30) << c.name;
    } else {
      EXPECT_NEAR(centre().r, unlit, 2) << c.name;
    }
  }
}

// The lamps that reach a face add up, in linear light, however many there are: the first and each
// after it counted once.
TEST_F(Render, TheLampsOnAFaceAddUp) {
  Frame f = base_frame();
  // A low ambient leaves headroom: a channel clipped at 255 would no longer show the sum of the
  // lamps.
  f.ambient = glm::vec3(0.1f);
  f.items.push_back(box_at({0, 0, -3}));
  // Returns the centre's red channel undone from the display curve, because light adds up there
  // and not in the stored bytes. It replaces f.lights on each call.
  auto linear = [&](const std::vector<Light>& lights) {
    f.lights = lights;
    draw(f);
    const float r = static_cast<float>(centre().r) / 255.f;
    // A byte of 128 reads as 0.502 and squares to about 0.25.
    return r * r;  // the shader's display curve is a square root
  };
  auto lamp = [](float x, float intensity) { return Light{Light::Point, {x, 0.3f, 0}, {}, glm::vec3(1), intensity, 6.f}; };
  const float none = linear({});
  const std::vector<Light> lamps = {lamp(-0.6f, 0.15f), lamp(0.5f, 0.1f), lamp(0.f, 0.12f)};
  float sum = 0;
  for (const Light& l : lamps) {
    // The ambient part is in every reading, so it is taken off before summing; otherwise it would
    // be counted once per lamp.
    const float alone = linear({l}) - none;
    EXPECT_GT(alone, 0.02f) << "a lamp alone lights the face";
    sum += alone;
  }
  // The sum of all three less the third lamp alone is what the first two should give. The
  // tolerance covers byte rounding: near 0.5, one step of 255 moves the square by about 0.004.
  EXPECT_NEAR(linear({lamps[0], lamps[1]}) - none, sum - (linear({lamps[2]}) - none), 0.01f) << "two lamps";
  EXPECT_NEAR(linear(lamps) - none, sum, 0.015f) << "three lamps";
}

// Lights are picked per item by how near the item comes to them: a long turned slab whose middle
// lies far beyond a lamp's range is still lit where its end passes under the lamp.
TEST_F(Render, ALampLightsTheEndOfALongTurnedSlabUnderIt) {
  Frame f = base_frame();
  f.camera.position = {0, 0.5f, 0};
  f.camera.pitch_deg = -25;
  // Read from right to left: slide the slab 9 along its own length, turn it 30 degrees, then place
  // it. Being 20 long, it runs from 1 in front of the point (0, -1, -3) to 19 beyond, so that
  // point is near its end.
  const glm::mat4 slab = glm::translate(glm::mat4(1), glm::vec3(0, -1, -3)) *
                         glm::rotate(glm::mat4(1), glm::radians(30.f), glm::vec3(0, 1, 0)) *
                         glm::translate(glm::mat4(1), glm::vec3(0, 0, -9));
  f.items.push_back({Primitive::Box, slab, {1, 0, 0, 1}, {2, 0.2f, 20}});
  draw(f);
  // The centre pixel is the spot under the lamp: from height 0.5, looking down 25 degrees, the ray
  // meets the slab's top at y -0.9 after 1.4 / tan 25, about 3 along z.
  const int unlit = centre().r;
  Light lamp{Light::Point, {0, 0, -3}, {}, glm::vec3(1), 1.f, 2.f};
  // The sun of zero direction adds no light but takes the first place, so the lamp has to be found
  // further down the list. Its range of 2 covers the 0.9 to the slab's top, while the slab's
  // middle is about 9 away.
  f.lights = {sun({0, 0, 0}), lamp};
  draw(f);
  EXPECT_GT(centre().r, unlit + 30);
  f.lights[1].range = 0.5f;  // short of the slab's top by 0.4
  draw(f);
  EXPECT_NEAR(centre().r, unlit, 2);
}

TEST_F(Render, TranslucentItemsBlendButStayBehindNearerOnes) {
  Frame f = base_frame();
  f.ambient = glm::vec3(1);
  // Half-transparent white under full ambient light, so the result must lie between the clear
  // colour and white.
  f.items.push_back(box_at({0, 0, -3}, {1, 1, 1, 0.5f}, glm::vec3(1, 1, 0.1f)));
  draw(f);
  const Rgb c = centre();
  EXPECT_GT(c.r, kClearRgb.r + 40) << c;  // white over blue
  EXPECT_GT(c.b, kClearRgb.b) << c;
  EXPECT_LT(c.r, 250) << c;

  // Listed after the translucent item yet nearer, so the depth decides and not the order. White
  // laid over the red would show up in the green channel.
  f.items.push_back(box_at({0, 0, -2}, {1, 0, 0, 1}, glm::vec3(0.5f)));  // opaque, in front
  draw(f);
  EXPECT_LT(centre().g, 20) << centre();
}

TEST_F(Render, BadFrameDataIsAnErrorSayingWhatIsWrong) {
  // expected is a part of the message to look for; spoil is a plain function pointer, which
  // lambdas without captures convert to.
  struct Case {
    const char* expected;
    void (*spoil)(Frame&);
  };
  // The second of two items is spoiled, so the message has to carry the right index. NAN compares
  // false with everything and would slip past a plain "fov_deg <= 0".
  const Case cases[] = {
      {"draw: items[1] has unknown primitive 42", [](Frame& f) { f.items[1].primitive = static_cast<Primitive>(42); }},
      {"fov_deg", [](Frame& f) { f.camera.fov_deg = 0; }},
      {"fov_deg", [](Frame& f) { f.camera.fov_deg = NAN; }},
      {"near", [](Frame& f) { f.camera.near = 0; }},
      {"far", [](Frame& f) { f.camera.far = f.camera.near / 2; }},
  };
  for (const Case& c : cases) {
    Frame f = base_frame();
    f.items = {box_at({0, 0, -3}), box_at({0, 0, -3})};
    c.spoil(f);
    try {
      renderer_->draw(f);
      // ADD_FAILURE records the miss and carries on with the other cases, where FAIL would leave
      // the test.
      ADD_FAILURE() << "no error for " << c.expected;
    } catch (const RenderError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  draw(base_frame());  // and the renderer is still usable
  EXPECT_EQ(ink_count(), 0);
}

// ---- overlay ----

TEST_F(Render, RectFillCoversThatFractionOfItsWidthFromTheTop) {
  // Pairs of the fill asked for and the share expected: 1.7 is clamped to 1 and -1 to 0.
  const std::pair<float, float> fills[] = {{0.5f, 0.5f}, {1, 1}, {0, 0}, {1.7f, 1}, {-1, 0}, {0.25f, 0.25f}};
  for (auto [fill, covered] : fills) {
    Frame f = base_frame();
    f.ui.push_back(UiRect{{40, 10, 200, 20}, {1, 1, 0, 1}, fill});
    draw(f);
    SCOPED_TRACE(testing::Message() << "fill " << fill);
    // First column past the fill: half of 200 from x 40 covers 40 to 139, so edge is 140.
    const int edge = 40 + static_cast<int>(200 * covered);
    if (covered > 0) {
      EXPECT_EQ(diff(at(41, 20), {255, 255, 0}), 0) << at(41, 20);
      EXPECT_FALSE(is_clear(edge - 2, 20));
      EXPECT_TRUE(is_clear(41, 8));   // rows come top first
      EXPECT_TRUE(is_clear(41, 32));
    }
    if (covered < 1) {
      EXPECT_TRUE(is_clear(edge + 2, 20));
    }
    // Exact, as the panel's edges fall on whole pixels: a fill of 0.25 gives 50 * 20 = 1000.
    EXPECT_EQ(ink_count(), static_cast<int>(200 * covered) * 20);
  }
}

TEST_F(Render, OverlayDrawsInListOrderOverTheScene) {
  Frame f = base_frame();
  f.items.push_back(box_at({0, 0, -4}, {0, 1, 0, 1}, {10, 10, 1}));  // fills the screen
  f.ui.push_back(UiRect{{0, 0, 200, 60}, {1, 0, 0, 1}});
  f.ui.push_back(UiText{{10, 10}, 32, {1, 1, 1, 1}, "MMMMMMMMMM"});
  // Covers the right half of the red panel and of the text, and comes last so that it tints both.
  f.ui.push_back(UiRect{{100, 0, 100, 60}, {0, 0, 1, 0.5f}});
  draw(f);
  int white_left = 0, white_right = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const Rgb c = at(x, y);
      // White under half-transparent blue comes out near (128,128,255), below the 200 asked for
      // here, so white_right stays 0 if the order is kept.
      if (c.g > 200 && c.r > 200) ++(x < 100 ? white_left : white_right);
    }
  EXPECT_GT(white_left, 30);  // text on the red panel
  EXPECT_EQ(white_right, 0);  // dimmed by the half-blue panel drawn after it
  EXPECT_EQ(diff(at(50, 55), {255, 0, 0}), 0) << at(50, 55);
  // Half blue over red gives 127.5 in both channels. Overlay colours are blended as given, without
  // the display curve that the scene's light goes through.
  EXPECT_LE(diff(at(150, 55), {128, 0, 128}), 3) << at(150, 55);
  EXPECT_GT(at(250, 120).g, 60);  // the scene outside the panels
}

// Starts as an inside-out rectangle, so the first inked pixel sets all four sides. Without ink,
// count stays 0 and the sides mean nothing.
struct Ink {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, count = 0;
};

TEST_F(Render, TextInksWhereItsAlignmentSays) {
  const auto ink_of = [&](const UiText& t) {
    Frame f = base_frame();
    f.ui.push_back(t);
    draw(f);
    Ink k;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (!is_clear(x, y)) {
          k.left = std::min(k.left, x), k.right = std::max(k.right, x);
          k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
          ++k.count;
        }
    return k;
  };
  // The last number is the alignment: with 0 the text starts at x 160, with 1 it is centred there
  // and with 2 it ends there.
  const Ink left = ink_of({{160, 100}, 24, {1, 1, 1, 1}, "Hello", 0});
  EXPECT_GT(left.count, 50);
  EXPECT_GE(left.left, 160);
  EXPECT_LE(left.left, 164);
  EXPECT_GE(left.top, 100);
  EXPECT_LE(left.bottom, 100 + 30);

  const Ink centred = ink_of({{160, 100}, 24, {1, 1, 1, 1}, "Hello", 1});
  EXPECT_NEAR((centred.left + centred.right) / 2.0, 160, 3);
  const Ink right = ink_of({{160, 100}, 24, {1, 1, 1, 1}, "Hello", 2});
  EXPECT_LE(right.right, 160);
  EXPECT_GE(right.right, 155);

  const Ink two_lines = ink_of({{10, 10}, 24, {1, 1, 1, 1}, "Hello\nHello"});
  // A single line of this size stays within 30 rows, so more than 40 means that the newline moved
  // the second word down.
  EXPECT_GT(two_lines.bottom - two_lines.top, 40);
  const Ink big = ink_of({{10, 10}, 48, {1, 1, 1, 1}, "Hello"});
  // Twice the size should be about twice as wide; 1.7 leaves room for rounding of the glyphs.
  EXPECT_GT(big.right - big.left, 1.7 * (left.right - left.left));
}

TEST_F(Render, OddTextDrawsNothingOrSomethingButNeverFails) {
  const UiText cases[] = {
      {{10, 10}, 24, {1, 1, 1, 1}, ""},
      {{10, 10}, 0, {1, 1, 1, 1}, "zero size"},
      {{10, 10}, NAN, {1, 1, 1, 1}, "no size"},
      {{10, 10}, 24, {1, 1, 1, 1}, "bad \xff\xfe utf-8"},
      {{10, 10}, 24, {1, 1, 1, 1}, "\n\n"},
      {{10, 10}, 24, {1, 1, 1, 1}, "Grüße ✓"},
      {{-500, 9000}, 24, {1, 1, 1, 1}, "off screen"},
  };
  for (const UiText& t : cases) {
    Frame f = base_frame();
    f.ui.push_back(t);
    // Judges the absence of an exception and not the picture, since what such text looks like is
    // left open.
    EXPECT_NO_THROW(draw(f)) << t.utf8;
  }
}

TEST_F(Render, TextTooLargeForATextureIsAnErrorNamingTheElement) {
  Frame f = base_frame();
  // An empty rectangle comes first so that the text is element 1 and the message must name the
  // right index.
  f.ui.push_back(UiRect{});
  f.ui.push_back(UiText{{0, 0}, 512, {1, 1, 1, 1}, std::string(400, 'W')});
  try {
    renderer_->draw(f);
    FAIL() << "no error";
  } catch (const RenderError& e) {
    EXPECT_NE(std::string(e.what()).find("ui[1]"), std::string::npos) << e.what();
  }
}

TEST_F(Render, TextSizeMeasuresLinesAndLength) {
  const glm::vec2 one = renderer_->text_size("Hello", 24);
  EXPECT_GT(one.x, 30);
  EXPECT_NEAR(one.y, 28, 6);
  EXPECT_GT(renderer_->text_size("Hello, world", 24).x, 1.8f * one.x);
  EXPECT_NEAR(renderer_->text_size("Hello\nHi", 24).y, 2 * one.y, 1);
  // The width is that of the widest line, so adding the shorter "Hi" leaves it exactly as it was.
  EXPECT_EQ(renderer_->text_size("Hello\nHi", 24).x, one.x);
  // Empty text measures nothing in either direction, not the height of one line.
  EXPECT_EQ(renderer_->text_size("", 24), glm::vec2(0));
}

// ---- output ----

uint32_t big_endian(const std::vector<char>& b, size_t at) {
  uint32_t v = 0;
  // The cast comes before the widening because char may be signed and a byte from 0x80 up would
  // fill the high bits with ones. Bytes 0, 0, 1, 64 give 256 + 64 = 320.
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

TEST_F(Render, WritePngWritesAnRgbPngOfTheTargetSize) {
  Frame f = base_frame();
  f.items.push_back(box_at({0, 0, -3}));
  renderer_->draw(f);
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "render_test.png";
  renderer_->write_png(path);
  std::ifstream in(path, std::ios::binary);
  // The extra brackets round the first argument keep this from being parsed as a function
  // declaration.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk, so the fixed offsets below
  // are in range.
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(std::string(bytes.data(), 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(std::string(bytes.data() + 12, 4), "IHDR");
  // Width and height follow the signature, the chunk's length and its type: 8 + 4 + 4 = 16.
  EXPECT_EQ(big_endian(bytes, 16), uint32_t{kW});
  EXPECT_EQ(big_endian(bytes, 20), uint32_t{kH});
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(bytes[25], 2);  // RGB
  std::filesystem::remove(path);
}

TEST_F(Render, WritePngToAMissingFolderIsAnErrorNamingThePath) {
  renderer_->draw(base_frame());
  try {
    renderer_->write_png("/nonexistent-folder/shot.png");
    FAIL() << "no error";
  } catch (const RenderError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/shot.png"), std::string::npos) << e.what();
  }
}

TEST(RenderCreate, BadSizesAreRefused) {
  for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {100000, 100000}}) {
    // Sizes of zero or less are refused without a display, so those cases still run when there is
    // none.
    if (!have_display() && w > 0 && h > 0) continue;  // refusing it needs the GPU's limits
    EXPECT_THROW(Renderer::create_offscreen(w, h), RenderError) << w << "x" << h;
  }
}

// A window draws straight into its own back buffer: its picture must be the offscreen one
// (depth, the sun's shadow pass and the overlay included) at every size the window takes.
TEST(RenderCreate, WindowDrawsAsOffscreenAtEachSizeUntilPresented) {
  if (!have_display()) GTEST_SKIP() << "no DISPLAY is set; needs an X server (run under xvfb-run)";
  auto win = Renderer::create_window("render test", 200, 150);
  ASSERT_NE(win->window(), nullptr);
  Frame f;
  f.clear_colour = {0.1f, 0.2f, 0.6f};
  f.fog_density = 0;
  f.camera.position = {0, 1, 4};
  // Slanted, so that the boxes' shadows fall to the side across the plane where the camera sees
  // them.
  f.lights.push_back(sun({-0.3f, -1, -0.4f}));
  f.items.push_back(box_at({0, 0.5f, 0}, {1, 0, 0, 1}));              // near: covers the far one's middle
  f.items.push_back(box_at({0, 0.5f, -3}, {0, 1, 0, 1}, {3, 3, 1}));  // far
  f.items.push_back({Primitive::Plane, glm::mat4(1), {0.8f, 0.8f, 0.8f, 1}, {20, 1, 20}});
  f.ui.push_back(UiRect{{10, 10, 60, 20}, {1, 1, 0, 0.5f}});
  f.ui.push_back(UiText{{12, 40}, 18, {1, 1, 1, 1}, "Aa"});
  // The second size changes the aspect ratio as well as the area, so a projection or buffer kept
  // from the first would show.
  for (auto [w, h] : {std::pair{200, 150}, {260, 110}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    SDL_SetWindowSize(win->window(), w, h);
    ASSERT_EQ(win->width(), w);
    ASSERT_EQ(win->height(), h);
    win->draw(f);
    // Has to come before present(), after which reading the window is an error.
    const std::vector<uint8_t> got = win->read_pixels();
    // A new renderer at each size, so the reference picture carries nothing over from the previous
    // one.
    auto off = Renderer::create_offscreen(w, h);
    off->draw(f);
    const std::vector<uint8_t> want = off->read_pixels();
    ASSERT_EQ(got.size(), want.size());
    int differ = 0;
    for (size_t i = 0; i < got.size(); i += 4)
      differ += std::abs(got[i] - want[i]) + std::abs(got[i + 1] - want[i + 1]) + std::abs(got[i + 2] - want[i + 2]) > 6;
    // The window's shadow map is kept from its frame at the size before, which may put a texel of
    // the shadow's edge the other way; a missing depth test, a stale size or a frame drawn elsewhere
    // differs over thousands of pixels.
    EXPECT_LE(differ, w * h / 1000);
    win->present();
    EXPECT_THROW(win->read_pixels(), RenderError);  // the back buffer is the driver's now
  }
}

}  // namespace
}  // namespace ph::render
