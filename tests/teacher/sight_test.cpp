// The teacher's sight ray and what one sighting does; the flags at the start of a new level.
#include <gtest/gtest.h>

#include "teacher/fixture.h"
#include "teacher/madam_raycast.h"
#include "teacher/path_follower.h"

using namespace teacher_test;

namespace {

// An eye at (0, 1.6, 0) looking along +X, the player standing at `player_at`.
json sight_room(int distance, json player_at, bool wall_between) {
  json objs = json::array({floor_slab(), player(player_at),
                           {{"name", "eye"},
                            {"position", v3(0, 1.6f, 0)},
                            {"rotation", v3(0, 90, 0)},
                            {"components", json::array({{{"type", "madam_raycast"}, {"distance", distance}}})}}});
  if (wall_between) objs.push_back(wall("wall", v3(2.5f, 1.5f, 0), v3(0.2f, 3, 4)));
  return scene(objs);
}

}  // namespace

TEST(MadamRaycast, SeesOnlyAlongHerLineUpToDistanceAndNotThroughWalls) {
  struct Case {
    const char* what;
    int distance;
    float x, z;  // the player's feet
    bool wall;
    bool seen;
  };
  const Case cases[] = {
      {"ahead, in reach", 10, 5.f, 0.f, false, true},
      {"a wall in between", 10, 5.f, 0.f, true, false},
      {"distance 0 never sees", 0, 1.f, 0.f, false, false},
      {"one step to the side, however close", 10, 1.f, 0.5f, false, false},
      // At eye height (1.6) the capsule's top cap is 0.283 wide: its near side is x - 0.283.
      {"the near side just inside the distance", 5, 5.23f, 0.f, false, true},
      {"the near side just beyond the distance", 5, 5.34f, 0.f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w(sight_room(c.distance, v3(c.x, 0, c.z), c.wall));
    w.e().frame();
    EXPECT_EQ(w.get<madam_raycast>("eye").sees_player(), c.seen);
    EXPECT_EQ(pathFollower::is_player_detected, c.seen);
    EXPECT_EQ(l2_charWalk::is_player_detected, c.seen);
    EXPECT_EQ(w.logged_line("Player Detected"), c.seen);
  }
}

TEST(MadamRaycast, ASightingLogsWhoSawAndHowFar) {
  World w(sight_room(10, v3(5, 0, 0), false));
  w.e().frame();
  EXPECT_TRUE(w.logged_line("Name :eye"));
  bool dist = false;
  for (auto& l : w.e().log_lines())
    if (l.rfind("Dist :4.71", 0) == 0) dist = true;
  EXPECT_TRUE(dist) << "the hit distance, to the capsule's near side (5 - 0.283)";
}

TEST(MadamRaycast, NegativeDistanceIsRefusedByTheScene) {
  EXPECT_THROW(World w(sight_room(-1, v3(5, 0, 0), false)), ph::SceneError);
}

// Her eye sits inside her own collider; the ray starts there and still sees the player. One
// sighting sets every walker of the scene chasing at once, both kinds.
TEST(MadamRaycast, OneSightingStartsEveryWalkerChasing) {
  auto walker = [](const std::string& name, const std::string& type, json at, json extra) {
    json c = {{"type", type}, {"player", "player"}, {"path", json::array()}};
    for (auto& [k, v] : extra.items()) c[k] = v;
    return json{{"name", name},
                {"position", at},
                {"agent", {{"speed", 0.5}}},
                {"collider", {{"shape", "capsule"}, {"size", v3(0.6f, 1.8f, 0.6f)}, {"center", v3(0, 0.9f, 0)}, {"kinematic", true}}},
                {"components", json::array({c})}};
  };
  json a = walker("a", "pathFollower", v3(0, 0, 0), json::object());
  a["rotation"] = v3(0, 90, 0);
  a["children"] = json::array({{{"name", "eye"},
                                {"position", v3(0, 1.6f, 0)},
                                {"components", json::array({{{"type", "madam_raycast"}, {"distance", 12}}})}}});
  json objs = json::array({floor_slab(), player(v3(10, 0, 0)), a, walker("b", "pathFollower", v3(4, 0, 6), json::object()),
                           walker("c", "l2_charWalk", v3(4, 0, -6), json::object())});
  World w(scene(objs));
  w.get<madam_raycast>("a/eye").set_enabled(false);  // let the pathFollowers reach their walk first
  pathFollower::clear_detection();                    // (the eye saw the player in the first frame)
  w.run_until([&] { return w.get<pathFollower>("a").walking() && w.get<pathFollower>("b").walking(); }, 3);
  w.e().frame();
  EXPECT_EQ(w.get<pathFollower>("b").last_step(), ph_teacher::WalkStep::Patrol);
  w.get<madam_raycast>("a/eye").set_enabled(true);
  w.e().frame();
  EXPECT_TRUE(w.get<madam_raycast>("a/eye").sees_player());
  w.e().frame();  // the followers that ran before the eye this frame react now
  EXPECT_EQ(w.get<pathFollower>("a").last_step(), ph_teacher::WalkStep::Chase);
  EXPECT_EQ(w.get<pathFollower>("b").last_step(), ph_teacher::WalkStep::Chase);
  EXPECT_EQ(w.get<l2_charWalk>("c").last_step(), ph_teacher::WalkStep::Chase);
}

// The flags live in the process; a gameplay scene that starts brings them down, so a teacher
// in the next level does not run after a player she never saw. Within a scene they stay up.
TEST(DetectionFlags, ANewGameplaySceneStartsUnseen) {
  const char* level = R"({"objects": [{"name": "LevelController", "components": [{"type": "teacher_scene_start"}]},
                                      {"name": "mark"}]})";
  ph::test::SceneFixture f({{"first", R"({"objects": []})"}, {"level", level}});
  f.engine->load_scene(0);
  f.engine->frame();
  pathFollower::is_player_detected = true;
  l2_charWalk::is_player_detected = true;
  f.engine->run_frames(3);
  EXPECT_TRUE(pathFollower::is_player_detected) << "nothing clears them within a scene";
  f.engine->load_scene("level");
  f.engine->frame();
  EXPECT_FALSE(pathFollower::is_player_detected);
  EXPECT_FALSE(l2_charWalk::is_player_detected);
}
