// The camera convention, checked on the matrices alone (no display needed).
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/renderer.h"

namespace ph::render {
namespace {

// Pins down the camera's yaw and pitch convention through forward, view_matrix and
// projection_matrix. The helper takes a world point through the view, a 16:9 projection and the
// divide by w, so a test can read where it lands, x and y being 0 at the screen centre. A table
// fixes forward first. The matrices are then held to forward, so that the two cannot drift apart,
// and the last tests cover the signs and the pitch limit.
glm::vec3 ndc(const Camera& c, glm::vec3 world) {
  const glm::vec4 clip = projection_matrix(c, 16.f / 9.f) * view_matrix(c) * glm::vec4(world, 1);
  return glm::vec3(clip) / clip.w;
}

struct Direction {
  float yaw, pitch;
  glm::vec3 expected;
};

TEST(Camera, ForwardFollowsTheYawAndPitchConvention) {
  const float h = std::sqrt(0.5f);
  // Pitch shortens the horizontal part by its cosine: at yaw 90, pitch 45 the direction is (h, h,
  // 0), with h = cos 45 = sin 45.
  const Direction cases[] = {
      {0, 0, {0, 0, -1}},   {90, 0, {1, 0, 0}},    {-90, 0, {-1, 0, 0}}, {180, 0, {0, 0, 1}},
      {0, 45, {0, h, -h}},  {0, -45, {0, -h, -h}}, {90, 45, {h, h, 0}},
  };
  for (const auto& d : cases) {
    Camera c;
    c.yaw_deg = d.yaw;
    c.pitch_deg = d.pitch;
    const glm::vec3 f = forward(c);
    SCOPED_TRACE(testing::Message() << "yaw " << d.yaw << " pitch " << d.pitch);
    EXPECT_NEAR(f.x, d.expected.x, 1e-5);
    EXPECT_NEAR(f.y, d.expected.y, 1e-5);
    EXPECT_NEAR(f.z, d.expected.z, 1e-5);
  }
}

TEST(Camera, PointsAlongForwardProjectToTheScreenCentre) {
  const Camera cams[] = {
      {{0, 0, 0}, 0, 0},     {{1, 1.6f, 2}, 37, -20}, {{-4, 2, 7}, -130, 55},
      {{0, 1, 0}, 270, 89},  {{3, 0, -3}, 15, -89.9f},
  };
  for (const Camera& c : cams)
    for (float dist : {0.5f, 4.f, 150.f}) {
      SCOPED_TRACE(testing::Message() << "yaw " << c.yaw_deg << " pitch " << c.pitch_deg << " at " << dist);
      const glm::vec3 p = ndc(c, c.position + forward(c) * dist);
      EXPECT_NEAR(p.x, 0, 1e-4);
      EXPECT_NEAR(p.y, 0, 1e-4);
      EXPECT_GT(p.z, -1);
      EXPECT_LT(p.z, 1);
    }
}

TEST(Camera, PositiveYawTurnsRightAndPositivePitchLooksUp) {
  Camera c;
  EXPECT_GT(ndc(c, {1, 0, -5}).x, 0.1f);  // +X is on the right when looking along -Z
  EXPECT_GT(ndc(c, {0, 1, -5}).y, 0.1f);
  Camera turned = c;
  turned.yaw_deg = 10;
  EXPECT_GT(forward(turned).x, 0);  // toward what was on the right
  Camera up = c;
  up.pitch_deg = 10;
  EXPECT_GT(forward(up).y, 0);
}

TEST(Camera, PitchBeyondStraightUpIsClampedNotDegenerate) {
  Camera c;
  c.pitch_deg = 120;
  const glm::vec3 f = forward(c);
  EXPECT_GT(f.y, 0.999f);
  // Without a limit, pitch 120 would give z = -cos 120 = +0.5, which is behind the viewer.
  EXPECT_LT(f.z, 0);  // still facing the yaw direction, not flipped over backwards
  const glm::mat4 v = view_matrix(c);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(v[i][j]));
}

}  // namespace
}  // namespace ph::render
