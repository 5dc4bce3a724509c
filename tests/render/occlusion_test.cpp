// What the big boxes in front hide: only what lies wholly behind their faces, never what shows
// beside them, through a gap between them, in front of them, or round the eye.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "frontend/batch.h"
#include "frontend/occlusion.h"

using namespace ph::render;

namespace {

DrawItem box(glm::vec3 at, glm::vec3 size, float alpha = 1.f) {
  return {Primitive::Box, glm::translate(glm::mat4(1.f), at), {0.5f, 0.5f, 0.5f, alpha}, size};
}

}  // namespace

TEST(Occlusion, OnlyWhatLiesWhollyBehindSolidFacesIsHidden) {
  Camera cam;  // at the origin, looking toward -Z
  const glm::mat4 vp = projection_matrix(cam, 16.f / 9.f) * view_matrix(cam);
  // A wall 5 m ahead, 40 m wide, with a doorway 1 m wide at x 0..1 (two boxes side by side).
  const std::vector<DrawItem> wall = {box({-10.f, 0.f, -5.f}, {20.f, 20.f, 0.2f}),
                                      box({11.f, 0.f, -5.f}, {20.f, 20.f, 0.2f})};
  struct Case {
    const char* name;
    DrawItem item;
    bool hidden;
  };
  const Case cases[] = {
      {"a chair in the next room", box({-3.f, 0.f, -9.f}, glm::vec3(0.5f)), true},
      {"a big chest behind, at an angle", {Primitive::Sphere, glm::rotate(glm::translate(glm::mat4(1.f), {-4.f, 1.f, -12.f}), 0.7f, {0, 1, 0}), {1, 1, 1, 1}, glm::vec3(2.f)}, true},
      {"seen through the doorway", box({0.5f, 0.f, -9.f}, glm::vec3(0.3f)), false},
      {"reaching past the doorway's edge", box({-0.3f, 0.f, -9.f}, glm::vec3(0.8f)), false},
      {"in front of the wall", box({-3.f, 0.f, -3.f}, glm::vec3(0.5f)), false},
      {"through the wall, poking out", box({-3.f, 0.f, -5.f}, {0.5f, 0.5f, 2.f}), false},
      {"round the eye", box({0.f, 0.f, -2.f}, {1.f, 1.f, 8.f}), false},
      {"the wall itself", wall[0], false},
  };
  OcclusionMap map;
  map.build(wall, vp, cam.position);
  for (const Case& c : cases) EXPECT_EQ(map.hides(c.item), c.hidden) << c.name;

  // A translucent wall, or one crossing the eye's plane, hides nothing.
  for (const DrawItem& w : {box({-10.f, 0.f, -5.f}, {20.f, 20.f, 0.2f}, 0.5f), box({-10.f, 0.f, -5.f}, {20.f, 20.f, 12.f})}) {
    map.build({w}, vp, cam.position);
    EXPECT_FALSE(map.hides(cases[0].item)) << "a wall of depth " << w.size.z << " and alpha " << w.colour.a;
  }
}

TEST(Occlusion, TheBatchLeavesOutWhatIsHidden) {
  Frame f;
  f.items = {box({0.f, 0.f, -5.f}, {30.f, 30.f, 0.2f}), box({0.f, 0.f, -9.f}, glm::vec3(0.5f)),
             box({0.f, 0.f, -3.f}, glm::vec3(0.5f))};
  SceneBuilder builder;
  SceneBatch out;
  builder.build(f, projection_matrix(f.camera, 16.f / 9.f) * view_matrix(f.camera), {}, out);
  EXPECT_EQ(out.vertices.size(), 2u * 4u) << "the faces toward the eye of the wall and of the box before it";
}
