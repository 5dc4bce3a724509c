// Side props: the random stars, the flying skull, the teaser character and the follow camera.
#include <gtest/gtest.h>

#include <set>

#include "engine/input_state.h"
#include "level/camera_follow.h"
#include "level/side_props.h"
#include "platform/animator.h"
#include "support/test_engine.h"

namespace {

TEST(Star, ShowsTwoDifferentStarsTheFirstAmongTheFirstFive) {
  // All seven stars start inactive, so the ones found active later were switched on by the
  // component.
  ph::test::SceneFixture f({{"s", R"({"objects": [{"name": "set", "components": [{"type": "Star",
      "stars": ["set/s0", "set/s1", "set/s2", "set/s3", "set/s4", "set/s5", "set/s6"]}],
      "children": [{"name": "s0", "active": false}, {"name": "s1", "active": false}, {"name": "s2", "active": false},
                   {"name": "s3", "active": false}, {"name": "s4", "active": false}, {"name": "s5", "active": false},
                   {"name": "s6", "active": false}]}]})"}});
  std::set<int> firsts, seconds;
  // The choice is random, so one run proves little. With roughly even draws, 200 runs make it
  // practically certain that each possible star has come up, which the set sizes at the end rely
  // on.
  for (int run = 0; run < 200; ++run) {
    f.engine->load_scene("s");
    f.engine->frame();
    Star& s = *f.obj("set").get<Star>();
    int shown = 0;
    for (auto& c : f.obj("set").children()) shown += c->active_self();
    ASSERT_EQ(shown, 2);
    ASSERT_NE(s.first(), s.second());
    ASSERT_TRUE(f.obj("set/s" + std::to_string(s.first())).active_self());
    ASSERT_TRUE(f.obj("set/s" + std::to_string(s.second())).active_self());
    ASSERT_LE(s.first(), 4);
    firsts.insert(s.first());
    seconds.insert(s.second());
  }
  // Exactly five first stars, together with the upper bound of 4, means indices 0 to 4 all occur.
  // The second star may be any of the seven, as long as it differs from the first.
  EXPECT_EQ(firsts.size(), 5u);
  EXPECT_EQ(seconds.size(), 7u);
}

// The player starts 20 units away from the zone, which is 2 units wide around the origin. The
// crate has a collider but no Player tag, so it can test that the zone tells them apart. The skull
// stays inactive until the zone wakes it.
const char* kSkullScene = R"({"objects": [
  {"name": "player", "tag": "Player", "position": [0, 0.9, -20], "collider": {"size": [0.6, 1.8, 0.6], "kinematic": true}},
  {"name": "crate", "position": [30, 0.5, 0], "collider": {"size": [1, 1, 1], "kinematic": true}},
  {"name": "zone", "position": [0, 1, 0], "collider": {"trigger": true, "size": [2, 2, 2]},
   "components": [{"type": "skullapearing", "MySkull": "skull"}]},
  {"name": "skull", "active": false, "position": [0, 2, -10],
   "collider": {"size": [0.4, 0.4, 0.4], "trigger": true, "kinematic": true},
   "components": [{"type": "skullmove", "Player": "player", "speed": 0.05}]}]})";

TEST(Skull, AppearsOnceForThePlayerFliesLevelAndVanishesAfterThreeSeconds) {
  ph::test::SceneFixture f({{"s", kSkullScene}});
  f.engine->load_scene("s");
  f.engine->frame();
  f.obj("crate").transform().set_position({0, 1, 0});  // not the player: nothing happens
  f.engine->run_frames(3);
  EXPECT_FALSE(f.obj("skull").active_self());
  EXPECT_TRUE(f.obj("zone").active_self());
  f.obj("player").transform().set_position({0, 0.9, 0});
  // A single frame may pass without a physics step, so two are run to be sure that the overlap is
  // noticed.
  f.engine->run_frames(2);
  ASSERT_TRUE(f.obj("skull").active_self());
  EXPECT_FALSE(f.obj("zone").active_self());
  // Moving the player aside after the skull has appeared makes it follow the current position, not
  // the one where the zone was entered.
  f.obj("player").transform().set_position({4, 0.9, 0});
  float last_gap = 1e9f;
  for (int i = 0; i < 170; ++i) {
    f.engine->frame();
    ph::Vec3 p = f.obj("skull").transform().position();
    // The skull keeps its own height of 2 although the player's centre is at 0.9, so the gap is
    // measured in x and z only. It may stay equal from one frame to the next, but must not grow.
    EXPECT_FLOAT_EQ(p.y, 2.f);
    float gap = glm::length(ph::Vec2(4 - p.x, 0 - p.z));
    EXPECT_LE(gap, last_gap);
    last_gap = gap;
  }
  EXPECT_LT(last_gap, 0.5f);
  EXPECT_TRUE(f.obj("skull").active_self());
  // At most 172 frames have passed since the skull appeared, just short of the 180 that make 3 s;
  // 12 more go past that mark.
  f.engine->run_frames(12);
  EXPECT_FALSE(f.obj("skull").active_self()) << "hidden 3 s after it appeared";
}

// The three body parts stand side by side at the same depth, 3 units apart, so a click's x alone
// decides which one is hit.
const char* kTeaserScene = R"({"objects": [
  {"name": "cam", "camera": {"field_of_view": 60}},
  {"name": "character", "animator": {"parameters": {"isBelly": false, "isHeadHit": false},
     "states": [{"name": "idle"}, {"name": "belly"}, {"name": "head"}], "entry": ["idle"]},
   "children": [
     {"name": "Bip01 Pelvis", "position": [0, 0, -5], "collider": {"size": [1, 1, 1], "kinematic": true}},
     {"name": "Bip01 Head", "position": [3, 0, -5], "collider": {"size": [1, 1, 1], "kinematic": true}},
     {"name": "hand", "position": [-3, 0, -5], "collider": {"size": [1, 1, 1], "kinematic": true}}]},
  {"name": "t_counterText", "ui": {"kind": "text"}},
  {"name": "t_hitname", "ui": {"kind": "text"}},
  {"name": "teaser", "components": [{"type": "TeaserMode", "cam": "cam", "character": "character",
     "t_counterText": "t_counterText", "t_hitname": "t_hitname"}]}]})";

struct Teaser {
  ph::test::SceneFixture f{{{"s", kTeaserScene}}};
  Teaser() {
    f.engine->load_scene("s");
    f.engine->frame();
  }
  // A click at the screen point of a world position seen by the camera.
  void click(ph::Vec3 world) {
    // Projects the point by hand for a 1280 by 720 window and a camera at the origin looking along
    // -z, so world.z must be negative. For (3, 0, -5), x is 0.6 / (0.577 * 1.778) = 0.585, which
    // is pixel 640 + 374 = 1014. The y term is subtracted because screen y grows downwards.
    const ph::Camera& cam = *f.obj("cam").get<ph::Camera>();
    float t = std::tan(glm::radians(cam.field_of_view) * 0.5f);
    float x = (world.x / -world.z) / (t * 1280.f / 720.f), y = (world.y / -world.z) / t;
    ph::input_state().mouse = {640.f + x * 640.f, 360.f - y * 360.f};
    ph::input_state().mouse_pressed.insert(0);
    f.engine->frame();
  }
  std::string counter() { return f.obj("t_counterText").get<ph::Text>()->text(); }
  std::string name() { return f.obj("t_hitname").get<ph::Text>()->text(); }
  bool param(const char* p) { return f.obj("character").get<ph::Animator>()->GetBool(p); }
};

TEST(TeaserMode, PokesReactAndFurtherPokesWaitForTheReactionToEnd) {
  Teaser t;
  EXPECT_TRUE(t.f.logged_line("Name : teaser"));
  t.click({0, 0, -5});
  EXPECT_EQ(t.name(), "Bip01 Pelvis");
  EXPECT_EQ(t.counter(), "PaitHit");
  EXPECT_TRUE(t.param("isBelly"));
  t.f.engine->run_frames(20);
  t.click({3, 0, -5});  // during the belly reaction: ignored
  EXPECT_EQ(t.name(), "Bip01 Pelvis");
  EXPECT_FALSE(t.param("isHeadHit"));
  // With the 20 frames before it and the ignored click's own frame, this makes 61 frames since the
  // poke, just over 1 s.
  t.f.engine->run_frames(40);  // 1 s after the poke
  EXPECT_FALSE(t.param("isBelly"));
  t.click({3, 0, -5});
  EXPECT_EQ(t.counter(), "HeadHit");
  EXPECT_TRUE(t.param("isHeadHit"));
  // The head reaction has to be over within half a second.
  t.f.engine->run_frames(30);
  EXPECT_FALSE(t.param("isHeadHit"));
  t.click({-3, 0, -5});  // anything else only names itself
  EXPECT_EQ(t.name(), "hand");
  EXPECT_EQ(t.counter(), "HeadHit");
}

TEST(TeaserMode, MovingTouchesCountAndPoke) {
  Teaser t;
  ph::Touch touch;
  touch.phase = ph::TouchPhase::Moved;
  // The centre of the window, where the pelvis stands, so the touch gives the same reaction as a
  // click on it.
  touch.position = {640, 360};
  ph::input_state().touches = {touch};
  t.f.engine->frame();
  EXPECT_EQ(t.f.obj("teaser").get<TeaserMode>()->count, 1);
  EXPECT_EQ(t.counter(), "PaitHit");
  t.f.engine->frame();  // the touch is stationary now
  EXPECT_EQ(t.f.obj("teaser").get<TeaserMode>()->count, 1);
  // The input state is shared by the whole program, so a touch left here would reach the tests
  // that run later.
  ph::input_state().touches.clear();
}

TEST(CameraFollow, ClosesItsShareOfTheGapAndLooksAtTheTarget) {
  ph::test::SceneFixture f({{"s", R"({"objects": [
    {"name": "target", "position": [10, 0, 0]},
    {"name": "cam", "components": [{"type": "camera_follow", "target": "target", "offset": [0, 2, 4]}]},
    {"name": "fast", "components": [{"type": "camera_follow", "target": "target", "smoot_speed": 3}]}]})"}});
  f.engine->load_scene("s");
  f.engine->frame();  // 0 or 1 physics steps in the first frame: measure from here
  ph::Vec3 before = f.obj("cam").transform().position();
  // Each step leaves 0.875 of the gap, so two steps close 1 - 0.766 = 0.234 of it and three close
  // 0.330. Either is accepted, since the number of steps in three frames depends on where the
  // physics clock stood.
  f.engine->run_frames(3);  // 0.05 s: two or three steps
  ph::Vec3 goal{10, 2, 4};
  ph::Vec3 after = f.obj("cam").transform().position();
  float share = 1 - glm::length(goal - after) / glm::length(goal - before);
  EXPECT_TRUE(std::abs(share - (1 - std::pow(0.875f, 2))) < 1e-3 || std::abs(share - (1 - std::pow(0.875f, 3))) < 1e-3)
      << share;
  ph::Vec3 fwd = f.obj("cam").transform().forward();
  ph::Vec3 to_target = glm::normalize(ph::Vec3(10, 0, 0) - after);
  // A dot product above 0.99 allows about 8 degrees between the view and the target.
  EXPECT_GT(glm::dot(fwd, to_target), 0.99f);
  // Without the clamp a speed of 3 would carry the first step from 0 to x = 30, past the target at
  // 10.
  EXPECT_EQ(f.obj("fast").transform().position(), ph::Vec3(10, 0, 0)) << "speed clamps to 1";
}

}  // namespace
