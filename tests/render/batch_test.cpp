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
