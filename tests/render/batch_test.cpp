// The scene batch: a round item that looks small from the eye takes the coarse mesh, so a figure
// of many round parts across a room stays cheap; one close by keeps the fine mesh.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "frontend/batch.h"

using namespace ph::render;

TEST(SceneBatch, RoundItemsThatLookSmallTakeTheCoarseMesh) {
  SceneBuilder builder;
  const std::vector<const Light*> no_lights;
  auto vertices = [&](Primitive p, float distance, float size) {
    Frame f;
    f.items.push_back({p, glm::translate(glm::mat4(1.f), {0.f, 0.f, -distance}), {1, 1, 1, 1}, glm::vec3(size)});
    const glm::mat4 vp = projection_matrix(f.camera, 16.f / 9.f) * view_matrix(f.camera);
    SceneBatch out;
    builder.build(f, vp, no_lights, out);
    return out.vertices.size();
  };
  for (Primitive p : {Primitive::Sphere, Primitive::Capsule, Primitive::Cylinder}) {
    const size_t near = vertices(p, 1.f, 0.2f), far = vertices(p, 8.f, 0.2f), big_far = vertices(p, 8.f, 2.f);
    EXPECT_EQ(near, make_mesh(p).vertices.size() / 7) << int(p);
    EXPECT_LT(far * 2, near) << int(p) << ": a hand across the room";
    EXPECT_EQ(big_far, near) << int(p) << ": what is big there still looks big";
  }
  EXPECT_EQ(vertices(Primitive::Box, 1.f, 0.2f), vertices(Primitive::Box, 8.f, 0.2f));
}

// Each item is shaded with what it needs alone, the opaque ones a shading at a time within a band
// of distance (so near still hides far), the translucent ones last, far to near, in one stretch.
TEST(SceneBatch, RunsShadeEachItemWithWhatItNeeds) {
  SceneBuilder builder;
  builder.set_materials({{1, 1.f}});
  Light lamp;
  lamp.kind = Light::Point;
  lamp.position = {5.f, 0.f, -6.f};
  lamp.range = 2.f;
  const std::vector<const Light*> lights = {&lamp};
  Frame f;
  auto at = [](float x, float z) { return glm::translate(glm::mat4(1.f), {x, 0.f, z}); };
  f.items = {
      {Primitive::Box, at(0, -6), {1, 1, 1, 1}, glm::vec3(0.5f), 0},      // textured
      {Primitive::Box, at(-1, -6.2f), {1, 1, 1, 1}, glm::vec3(0.5f)},     // plain
      {Primitive::Box, at(4.5f, -6.5f), {1, 1, 1, 1}, glm::vec3(0.5f)},   // plain, lit by the lamp
      {Primitive::Box, at(1, -6.1f), {1, 1, 1, 1}, glm::vec3(0.5f), 0},   // textured, drawn with the first
      {Primitive::Box, at(0, -40), {1, 1, 1, 1}, glm::vec3(0.5f), 0},     // far: a band of its own
      {Primitive::Box, at(0, -5), {1, 1, 1, 0.5f}, glm::vec3(0.5f)},      // translucent
      {Primitive::Box, at(0, -8), {1, 1, 1, 0.5f}, glm::vec3(0.5f), 0},   // translucent, textured
  };
  const glm::mat4 vp = projection_matrix(f.camera, 16.f / 9.f) * view_matrix(f.camera);
  // A sun behind the camera shades the faces toward it; a lamp's box takes it on the faces it reaches.
  ShadowLookup sun;
  sun.toward_sun = {0.f, 0.f, 1.f};
  const ShadowLookup* const shadows[] = {nullptr, &sun};
  for (const ShadowLookup* shadow : shadows) {
    SceneBatch out;
    builder.build(f, vp, lights, out, shadow);
    const uint32_t t = shade::kTexture, s = shadow ? shade::kSun : 0, l = shade::kPointLights;
    const std::vector<uint32_t> want =
        shadow ? std::vector<uint32_t>{t, t | s, 0, s, l, l | s, t, t | s, shade::kBlend | t | s}
               : std::vector<uint32_t>{t, 0, l, t, shade::kBlend | t};
    std::vector<uint32_t> got;
    size_t next = 0;
    for (const SceneBatch::Run& r : out.runs) {
      got.push_back(r.features);
      EXPECT_EQ(r.first, next) << "the runs follow each other";
      next = r.first + r.count;
    }
    EXPECT_EQ(next, out.indices.size());
    EXPECT_EQ(got, want) << (shadow ? "with the sun" : "no sun");
    EXPECT_EQ(out.runs.back().first, out.opaque_indices);
  }
}

// A lamp's room ends a little inside its wall: the wall's inner face takes the lamp, its outer
// face (and its other faces, outside the room) loop over nothing.
TEST(SceneBatch, AWallsFacesTakeOnlyTheLampsThatReachThem) {
  SceneBuilder builder;
  Light lamp;
  lamp.kind = Light::Point;
  lamp.position = {0.f, 0.f, -2.f};
  lamp.range = 5.f;
  lamp.room_min = {-3.f, -3.f, -4.f};
  lamp.room_max = {3.f, 3.f, -0.95f};  // the wall's inner face is at z -1
  const std::vector<const Light*> lights = {&lamp};
  Frame f;
  f.camera.position = {0.f, 0.f, 5.f};
  f.items.push_back({Primitive::Box, glm::translate(glm::mat4(1.f), {0.f, 0.f, -0.9f}), {1, 1, 1, 1}, {8.f, 8.f, 0.2f}});
  SceneBatch out;
  builder.build(f, projection_matrix(f.camera, 16.f / 9.f) * view_matrix(f.camera), lights, out);
  ASSERT_EQ(out.vertices.size(), 24u);
  for (const SceneVertex& v : out.vertices) {
    const bool inner = v.normal[2] < -0.5f;
    EXPECT_EQ(v.lights[2], inner ? 1u : 0u) << "normal " << v.normal[0] << " " << v.normal[1] << " " << v.normal[2];
  }
}
