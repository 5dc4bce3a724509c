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
// face (and its other faces, outside the room) loop over nothing. Each eye sees one face.
TEST(SceneBatch, AWallsFacesTakeOnlyTheLampsThatReachThem) {
  SceneBuilder builder;
  Light lamp;
  lamp.kind = Light::Point;
  lamp.position = {0.f, 0.f, -2.f};
  lamp.range = 5.f;
  lamp.room_min = {-3.f, -3.f, -4.f};
  lamp.room_max = {3.f, 3.f, -0.95f};  // the wall's inner face is at z -1
  const std::vector<const Light*> lights = {&lamp};
  struct Eye {
    const char* name;
    glm::vec3 at;
    float yaw;
    glm::vec3 normal;  // of the face it sees
    uint32_t lamps;
  };
  const Eye eyes[] = {{"outside", {0.f, 0.f, 5.f}, 0.f, {0, 0, 1}, 0},
                      {"in the room", {0.f, 0.f, -3.f}, 180.f, {0, 0, -1}, 1},
                      {"beside the wall", {10.f, 0.f, -0.9f}, -90.f, {1, 0, 0}, 0}};
  for (const Eye& e : eyes) {
    Frame f;
    f.camera.position = e.at;
    f.camera.yaw_deg = e.yaw;
    f.items.push_back({Primitive::Box, glm::translate(glm::mat4(1.f), {0.f, 0.f, -0.9f}), {1, 1, 1, 1}, {8.f, 8.f, 0.2f}});
    SceneBatch out;
    builder.build(f, projection_matrix(f.camera, 16.f / 9.f) * view_matrix(f.camera), lights, out);
    ASSERT_EQ(out.vertices.size(), 4u) << e.name;
    for (const SceneVertex& v : out.vertices) {
      EXPECT_GT(glm::dot(glm::normalize(glm::vec3(v.normal[0], v.normal[1], v.normal[2])), e.normal), 0.5f) << e.name;
      EXPECT_EQ(v.lights[2], e.lamps) << e.name;
    }
  }
}

// A box's faces turned from the eye are left out: what is kept is exactly the triangles that face
// the eye on screen (those the rasteriser would not cull), mirrored boxes too; from inside a box
// none of its faces faces the eye.
TEST(SceneBatch, ABoxKeepsTheFacesTurnedToTheEye) {
  struct Case {
    const char* name;
    glm::mat4 model;
    glm::vec3 size;
    size_t faces;
  };
  const glm::mat4 at = glm::translate(glm::mat4(1.f), {1.2f, 1.2f, -4.f});
  const Case cases[] = {
      {"square on, a little below and beside", at, {1, 1, 1}, 3},
      {"turned and tipped", glm::rotate(glm::rotate(at, 0.7f, {0, 1, 0}), 0.4f, {1, 0, 0}), {2, 1, 0.5f}, 2},
      {"mirrored by its model", glm::scale(at, {-1, 1, 1}), {1, 2, 1}, 3},
      {"mirrored by its size", at, {1, -1, 1}, 3},
      {"straight ahead", glm::translate(glm::mat4(1.f), {0, 0, -4}), {1, 1, 1}, 1},
      {"round the eye", glm::mat4(1.f), {3, 3, 3}, 0},
  };
  const MeshData box = make_mesh(Primitive::Box);
  SceneBuilder builder;
  for (const Case& c : cases) {
    Frame f;
    f.items.push_back({Primitive::Box, c.model, {1, 1, 1, 1}, c.size});
    const glm::mat4 vp = projection_matrix(f.camera, 16.f / 9.f) * view_matrix(f.camera);
    SceneBatch out;
    builder.build(f, vp, {}, out);
    auto screen = [&](glm::vec3 p) {
      const glm::vec4 clip = vp * glm::vec4(p, 1.f);
      return glm::vec2(clip) / clip.w;
    };
    auto turned_to_eye = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c3) {
      const glm::vec2 p = screen(a), q = screen(b), r = screen(c3);
      return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x) > 0;
    };
    // The whole box as the mesh lays it, wound as the batch winds a mirrored one.
    const bool mirrored = glm::determinant(glm::mat3(c.model)) * c.size.x * c.size.y * c.size.z < 0;
    size_t want = 0;
    for (size_t i = 0; i < box.indices.size(); i += 3) {
      glm::vec3 v[3];
      for (int k = 0; k < 3; ++k) {
        const float* src = &box.vertices[box.indices[i + static_cast<size_t>(k)] * 7];
        v[k] = glm::vec3(c.model * glm::vec4(glm::vec3(src[0], src[1], src[2]) * c.size, 1.f));
      }
      if (c.faces > 0 && (mirrored ? turned_to_eye(v[0], v[2], v[1]) : turned_to_eye(v[0], v[1], v[2]))) ++want;
    }
    EXPECT_EQ(out.indices.size(), c.faces * 6) << c.name;
    EXPECT_EQ(out.indices.size() / 3, want) << c.name;
    for (size_t i = 0; i + 2 < out.indices.size(); i += 3) {
      const SceneVertex* v[3] = {&out.vertices[out.indices[i]], &out.vertices[out.indices[i + 1]], &out.vertices[out.indices[i + 2]]};
      auto pos = [](const SceneVertex* s) { return glm::vec3(s->pos[0], s->pos[1], s->pos[2]); };
      EXPECT_TRUE(turned_to_eye(pos(v[0]), pos(v[1]), pos(v[2]))) << c.name << ", triangle " << i / 3;
    }
  }
}
