// Textured surfaces: how a texture is laid on a shape, tinted, filtered and capped, and what a
// texture that cannot be read does. The drawing tests need an X display (xvfb-run).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/materials.h"
#include "frontend/batch.h"
#include "frontend/png.h"
#include "frontend/renderer.h"
#include "frontend/scene_view.h"
#include "support/test_engine.h"

namespace ph::render {
namespace {

// A square texture of `px` whose texel (x, y) is grey `value(x, y)`, written as a PNG.
template <class F> std::filesystem::path texture(const std::string& name, int px, F value) {
  std::vector<uint8_t> rgba;
  // Rows on the outside and top row first, so value(x, y) lands on the texel it names.
  for (int y = 0; y < px; ++y)
    for (int x = 0; x < px; ++x) {
      const uint8_t v = value(x, y);
      // Four bytes a texel with full alpha, although the file is written as RGB.
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  const auto path = std::filesystem::path(testing::TempDir()) / name;
  write_rgb_png(path, px, px, rgba);
  return path;
}

// Rows of 4 texels at 150, then 4 at 200: a low-contrast stripe, 8 texels a period.
std::filesystem::path stripes() {
  return texture("stripes.png", 64, [](int, int y) { return static_cast<uint8_t>((y / 4) % 2 ? 200 : 150); });
}

// The spans of texture coordinates over each face of a box (its four vertices).
std::vector<std::pair<float, float>> face_spans(const SceneBatch& b) {
  std::vector<std::pair<float, float>> out;
  // Relies on a box's vertices coming face by face, four at a time. An incomplete last group is
  // dropped, which the caller notices by comparing the counts.
  for (size_t f = 0; f + 4 <= b.vertices.size(); f += 4) {
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (size_t k = f; k < f + 4; ++k)
      for (int c = 0; c < 2; ++c) {
        lo[c] = std::min(lo[c], b.vertices[k].uv[c]);
        hi[c] = std::max(hi[c], b.vertices[k].uv[c]);
      }
    // A difference and not a position, so it does not matter where on the face the texture starts.
    out.emplace_back(hi[0] - lo[0], hi[1] - lo[1]);
  }
  return out;
}

TEST(TextureLayout, EveryFaceTakesTheTextureAtOneRealWorldSize) {
  struct Case {
    const char* what;
    glm::mat4 model;
    glm::vec3 size;
    // Size times the model's scale, worked out by hand: (1, 0.5, 1) scaled by (2, 2, 3) is (2, 1,
    // 3). Turning a box leaves it as it is.
    glm::vec3 metres_along;  // the box's extent along its own axes
  };
  const glm::mat4 one(1.f);
  const Case cases[] = {
      {"a 4 m wall", one, {4, 3, 0.2f}, {4, 3, 0.2f}},
      {"a 1 m box", one, {1, 1, 1}, {1, 1, 1}},
      {"a box scaled by its model", glm::scale(one, {2, 2, 3}), {1, 0.5f, 1}, {2, 1, 3}},
      {"a turned box", glm::rotate(one, 0.7f, glm::vec3(0, 1, 0)), {2, 1, 0.5f}, {2, 1, 0.5f}},
  };
  // The length that one copy of the texture covers; halving it must double the copies.
  for (float metres : {1.f, 0.5f}) {
    SceneBuilder builder;
    // The first number is the texture layer, which the vertices are checked for below; the second
    // is the length of one copy.
    builder.set_materials({{1, metres}});
    for (const Case& c : cases) {
      // An eye on each side sees the faces toward it: every face, each at least once, by its normal.
      std::map<std::array<int, 3>, std::pair<float, float>> by_face;
      struct Eye {
        glm::vec3 at;
        float yaw, pitch;
      };
      // Six eyes 20 out along the axes, each turned back to the origin. The pitch stops just short
      // of 90 degrees, where the view would run parallel to the y axis.
      const Eye eyes[] = {{{0, 0, 20}, 0, 0},   {{0, 0, -20}, 180, 0}, {{20, 0, 0}, -90, 0},
                          {{-20, 0, 0}, 90, 0}, {{0, 20, 0}, 0, -89.9f}, {{0, -20, 0}, 0, 89.9f}};
      for (const Eye& eye : eyes) {
        Frame f;
        f.camera.position = eye.at;
        f.camera.yaw_deg = eye.yaw;
        f.camera.pitch_deg = eye.pitch;
        f.items.push_back({Primitive::Box, c.model, glm::vec4(1), c.size, 0});
        SceneBatch batch;
        builder.build(f, projection_matrix(f.camera, 1.f) * view_matrix(f.camera), {}, batch);
        const std::vector<std::pair<float, float>> spans = face_spans(batch);
        ASSERT_EQ(spans.size() * 4, batch.vertices.size()) << c.what;
        for (const SceneVertex& v : batch.vertices) EXPECT_EQ(v.layer, 1u) << c.what;
        for (size_t i = 0; i < spans.size(); ++i) {
          const SceneVertex& v = batch.vertices[i * 4];
          const glm::vec3 n = glm::normalize(glm::vec3(v.normal[0], v.normal[1], v.normal[2]));
          // Rounding the normal to tenths makes a key that small float differences do not split:
          // the box turned by 0.7 gives (8, 0, -6) for its +x face. A face seen by several eyes
          // overwrites its own entry.
          by_face[{int(std::lround(n.x * 10)), int(std::lround(n.y * 10)), int(std::lround(n.z * 10))}] = spans[i];
        }
      }
      // Metres into texture copies: a 4 m wall at 0.5 m a copy takes 8.
      const glm::vec3 e = c.metres_along / metres;
      // Faces across X, Y and Z, each twice: the two extents of the face, in texture copies.
      const std::vector<std::pair<float, float>> expected = {{e.z, e.y}, {e.z, e.y}, {e.x, e.z},
                                                             {e.x, e.z}, {e.x, e.y}, {e.x, e.y}};
      std::vector<std::pair<float, float>> got;
      for (const auto& [normal, span] : by_face) got.push_back(span);
      // Six different normals must have turned up, or a side was never built for any of the eyes.
      ASSERT_EQ(got.size(), expected.size()) << c.what;
      std::vector<std::pair<float, float>> want = expected;
      // Both lists are sorted because the map orders faces by normal, which differs for the turned
      // box. The order inside a pair stays, so a texture laid sideways on a face still fails.
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-4f) << c.what << " at " << metres << " m, face " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-4f) << c.what << " at " << metres << " m, face " << i;
      }
    }
  }
}

TEST(TextureLayout, AMaterialTheRendererDoesNotHaveIsAnError) {
  SceneBuilder builder;
  // One material makes 0 the only valid index, so the item's material 1 is the first one past the
  // end.
  builder.set_materials({{1, 1.f}});
  Frame f;
  f.items.push_back({Primitive::Box, glm::mat4(1), glm::vec4(1), glm::vec3(1), 1});
  SceneBatch batch;
  try {
    builder.build(f, glm::mat4(1), {}, batch);
    FAIL() << "built";
  } catch (const RenderError& e) {
    EXPECT_NE(std::string(e.what()).find("items[0] has material 1, but 1 materials are set"), std::string::npos) << e.what();
  }
}

TEST(TextureView, EachShapeIsDrawnWithItsMaterial) {
  test::SceneFixture f({{"s", R"({"objects": [
    {"name": "lawn", "shape": {"kind": "box", "material": "grass"}},
    {"name": "wall", "position": [0, 0, -5], "shape": {"kind": "box", "material": "brick"}},
    {"name": "ball", "position": [0, 0, -8], "shape": {"kind": "sphere"}}]})"}});
  f.engine->load_scene_now("s");
  std::vector<int> drawn;
  // Items are expected in the order of the scene's objects. The ball names no material and gets
  // -1, which stands for a plain surface.
  for (const DrawItem& it : view::build_frame(*f.engine).items) drawn.push_back(it.material);
  EXPECT_EQ(drawn, (std::vector<int>{materials::index_of("grass"), materials::index_of("brick"), -1}));
  // Without this, two names that both resolved to the same index would pass the comparison above.
  EXPECT_NE(materials::index_of("grass"), materials::index_of("brick"));
}

constexpr int kW = 320, kH = 240;

// The renderer is shared, and the materials set on it last from one test to the next, so a drawing
// test sets its own before it draws.
class Textures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* d = std::getenv("DISPLAY");
    if (d && *d) renderer_ = Renderer::create_offscreen(kW, kH);
  }
  static void TearDownTestSuite() { renderer_.reset(); }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no DISPLAY is set; drawing needs an X server (run under xvfb-run)";
    // Undoes the cap a previous test may have left; 0 means no cap.
    renderer_->set_texture_size_cap(0);
  }

  // A box face on, filling the middle of the view; ambient light only.
  void draw_face(int material, glm::vec3 at = {0, 0, -2}, glm::vec3 size = {1, 1, 0.2f}) {
    Frame f;
    // Full ambient light and no lamps, so the face is evenly lit and differences across it come
    // from the texture.
    f.ambient = glm::vec3(1.f);
    f.fog_density = 0;
    f.items.push_back({Primitive::Box, glm::translate(glm::mat4(1), at), glm::vec4(0.6f, 0.6f, 0.6f, 1), size, material});
    renderer_->draw(f);
    pixels_ = renderer_->read_pixels();
  }
  // Red channel over a square of the middle: its mean in linear light, its lowest and highest.
  struct Stats {
    double linear_mean;
    int lo, hi;
  };
  // Samples a square of 2 * half pixels a side around the centre. half must be from 1 to 120: at 0
  // the mean would divide by zero, and beyond 120 the rows run out of the frame.
  Stats middle(int half) const {
    // lo and hi start at the opposite ends, so the first pixel sets both.
    Stats s{0, 255, 0};
    int n = 0;
    for (int y = kH / 2 - half; y < kH / 2 + half; ++y)
      for (int x = kW / 2 - half; x < kW / 2 + half; ++x) {
        const int v = pixels_[(static_cast<size_t>(y) * kW + x) * 4];
        // Averaged in linear light, where mixing is physical: bytes 150 and 200 average to about
        // 177 there, not 175.
        s.linear_mean += std::pow(v / 255.0, 2.2);
        s.lo = std::min(s.lo, v);
        s.hi = std::max(s.hi, v);
        ++n;
      }
    s.linear_mean /= n;
    return s;
  }

  static inline std::unique_ptr<Renderer> renderer_;
  std::vector<uint8_t> pixels_;
};

TEST_F(Textures, ATexturedSurfaceShowsItsPatternAndMeansItsColour) {
  renderer_->set_materials({{stripes(), 1.f}});
  // Material -1 draws the same face untextured and serves as the reference for the textured one.
  draw_face(-1);
  const Stats plain = middle(40);
  EXPECT_LE(plain.hi - plain.lo, 1);
  draw_face(0);
  const Stats textured = middle(40);
  EXPECT_GT(textured.hi - textured.lo, 25) << "the stripes do not show";
  // A texture adds a pattern around the item's own colour and must not darken or lighten it on
  // average.
  EXPECT_NEAR(textured.linear_mean / plain.linear_mean, 1.0, 0.05) << "the texture changes the surface's colour";
  EXPECT_EQ(renderer_->texture_size(), 64);
}

TEST_F(Textures, FarSurfacesShowTheTexturesMeanNotItsTexels) {
  // One-texel checks, 1280 a metre: only mipmaps keep a far wall from sparkling.
  renderer_->set_materials({{texture("checks.png", 64, [](int x, int y) { return static_cast<uint8_t>((x + y) % 2 ? 230 : 40); }), 0.05f}});
  // Both boxes are placed alike, so the plain one gives the colour that the filtered checks should
  // average to.
  draw_face(-1, {0, 0, -30}, {6, 6, 0.2f});
  const Stats plain = middle(10);
  draw_face(0, {0, 0, -30}, {6, 6, 0.2f});
  const Stats far = middle(10);
  EXPECT_LE(far.hi - far.lo, 6) << "aliasing: texels reach the screen unfiltered";
  EXPECT_NEAR(far.linear_mean / plain.linear_mean, 1.0, 0.06);
}

TEST_F(Textures, TheSizeCapChoosesTheLargestLevelUsed) {
  renderer_->set_materials({{stripes(), 1.f}});
  // The level used is the largest power of two within the cap, so 20 gives 16 and 1000 stays at
  // the full 64. The final 0 shows that lifting the cap brings the large levels back.
  for (auto [cap, size] : {std::pair{0, 64}, {16, 16}, {20, 16}, {1000, 64}, {1, 1}, {0, 64}}) {
    renderer_->set_texture_size_cap(cap);
    EXPECT_EQ(renderer_->texture_size(), size) << "cap " << cap;
  }
  renderer_->set_texture_size_cap(1);  // one texel: the surface is its mean colour all over
  draw_face(0);
  EXPECT_LE(middle(40).hi - middle(40).lo, 2);
  renderer_->set_texture_size_cap(0);
  draw_face(0);
  EXPECT_GT(middle(40).hi - middle(40).lo, 25);
}

TEST_F(Textures, ATextureThatCannotBeReadIsNamedAndItsSurfaceDrawnPlain) {
  const auto dir = std::filesystem::path(testing::TempDir());
  const auto broken = dir / "broken.png";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read. Its signature is right, so reading has to fail further in.
  std::ofstream(broken) << "\x89PNG\r\n\x1a\n but the rest is not";
  const auto missing = dir / "missing.png";
  // Clears away a file of that name left in the temporary folder, as this case needs it absent.
  std::filesystem::remove(missing);
  const auto wrong_size = texture("small.png", 32, [](int, int) { return uint8_t{90}; });
  try {
    // A single error must name the three bad files together, not stop at the first. The indexes
    // are used below: 0 is good, 1 to 3 are not.
    renderer_->set_materials({{stripes(), 1.f}, {missing, 1.f}, {broken, 1.f}, {wrong_size, 1.f}});
    FAIL() << "no error";
  } catch (const RenderError& e) {
    const std::string what = e.what();
    for (const auto& bad : {missing, broken, wrong_size}) EXPECT_NE(what.find(bad.string()), std::string::npos) << what;
    // The texture that loaded must not be blamed along with the others.
    EXPECT_EQ(what.find("stripes.png"), std::string::npos) << what;
  }
  draw_face(-1);
  const Stats plain = middle(40);
  for (int m : {1, 2, 3}) {
    draw_face(m);
    const Stats s = middle(40);
    // The lowest and highest values must both match the plain face, so neither a stray pattern nor
    // a changed shade gets by.
    EXPECT_LE(std::abs(s.hi - plain.hi) + std::abs(s.lo - plain.lo), 2) << "material " << m;
  }
  // Throwing must not cost the good materials: index 0 still shows its stripes.
  draw_face(0);
  EXPECT_GT(middle(40).hi - middle(40).lo, 25) << "the good texture still loads";
}

}  // namespace
}  // namespace ph::render
