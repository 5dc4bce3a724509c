// World transforms are kept between reads; whatever changes above or at an object, its world
// values are those composed afresh from the local ones down the chain.
#include <gtest/gtest.h>

#include <functional>

#include "support/test_engine.h"

using namespace ph;

namespace {

// The order matters: a point is scaled first, then turned, then moved, because the rightmost
// matrix applies first.
Mat4 local_matrix(const Transform& t) {
  return glm::translate(Mat4(1.f), t.local_position()) * glm::mat4_cast(t.local_rotation()) *
         glm::scale(Mat4(1.f), t.local_scale());
}

// The world matrix, rotation and scale composed from the root down, nothing kept.
struct Composed {
  // Identity values, so an object without a parent composes to its own local values.
  Mat4 world{1.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 scale{1.f};
};
// Recurses up to the root and multiplies on the way back down, parent on the left. Scale is
// multiplied per axis, apart from the matrix: with the root at {1, 3, 0.5} and the middle at {2,
// 1, 1}, the middle's is {2, 3, 0.5}.
Composed compose(const GameObject& o) {
  Composed c;
  if (const GameObject* p = o.parent()) c = compose(*p);
  const Transform& t = o.transform();
  c.world = c.world * local_matrix(t);
  c.rotation = c.rotation * t.local_rotation();
  c.scale = c.scale * t.local_scale();
  return c;
}

void expect_world_is_composed(const GameObject& o, const std::string& after) {
  const Composed want = compose(o);
  const Transform& t = o.transform();
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) EXPECT_FLOAT_EQ(t.local_to_world()[col][row], want.world[col][row]) << o.name() << " after " << after;
  // Two equal unit quaternions have a dot product of 1. The negated quaternion is the same
  // rotation but gives -1, so the sign has to match too.
  EXPECT_FLOAT_EQ(glm::dot(t.rotation(), want.rotation), 1.f) << o.name() << " after " << after;
  for (int a = 0; a < 3; ++a) {
    EXPECT_FLOAT_EQ(t.lossy_scale()[a], want.scale[a]) << o.name() << " after " << after;
    // Column 3 holds the translation. The tolerance is absolute because one change puts the middle
    // at the world origin, where a relative comparison of tiny rounding errors would fail.
    EXPECT_NEAR(t.position()[a], want.world[3][a], 1e-5f) << o.name() << " after " << after;
  }
}

}  // namespace

TEST(Transforms, KeptWorldValuesFollowEveryChangeAboveAndAtTheObject) {
  test::SceneFixture f({{"one", R"({"objects": [
      {"name": "root", "position": [1, 2, 3], "rotation": [0, 30, 0], "children": [
        {"name": "mid", "position": [0, 1, -2], "scale": [2, 1, 1], "children": [
          {"name": "leaf", "position": [0.5, 0, 0], "rotation": [10, 0, 0]}]},
        {"name": "side", "position": [-1, 0, 0]}]}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  GameObject& root = f.obj("root");
  GameObject& mid = f.obj("root/mid");
  GameObject& leaf = f.obj("root/mid/leaf");
  GameObject& side = f.obj("root/side");
  // The changes pile up: each one runs on the scene the earlier ones left, so reordering them
  // alters what is tested. The first changes nothing and checks the values as loaded.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"the root moved", [&] { root.transform().set_local_position({4, 0, -1}); }},
      {"the root turned", [&] { root.transform().set_local_rotation(quat_from_yaw_pitch(75, 0)); }},
      {"the root scaled", [&] { root.transform().set_local_scale({1, 3, 0.5f}); }},
      {"the middle moved in the world", [&] { mid.transform().set_position({0, 0, 0}); }},
      {"the middle turned in the world", [&] { mid.transform().set_rotation(quat_from_yaw_pitch(-20, 15)); }},
      {"the leaf moved", [&] { leaf.transform().translate({0, 1, 0}); }},
      {"the leaf turned toward a point", [&] { leaf.transform().look_at({5, 5, 5}); }},
      {"a sibling moved", [&] { side.transform().set_local_position({9, 9, 9}); }},
  };
  for (auto& [what, change] : changes) {
    // Without this read there might be nothing kept to go stale, and a change that failed to reach
    // the descendants could go unnoticed.
    for (GameObject* o : {&root, &mid, &leaf, &side}) (void)o->transform().local_to_world();  // kept now
    change();
    // The leaf is read before its ancestors, so its own read has to pick up their changes.
    for (GameObject* o : {&leaf, &side, &mid, &root}) expect_world_is_composed(*o, what);
  }
}
