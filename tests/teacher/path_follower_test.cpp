// The walking teacher: opening routine, patrol loop, chase, lose and catch, and the detection
// flags that must not leak from one level into the next.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "level/level_handeling.h"
#include "platform/navigation.h"
#include "teacher/fixture.h"
#include "teacher/madam_raycast.h"
#include "teacher/path_follower.h"

using namespace teacher_test;

namespace {

// Builds small rooms in JSON around one walker, runs them frame by frame and checks what she does
// at each stage. The same name must go to walker and common, because common creates the sound
// objects that walker refers to by that name and a suffix. The chase tests raise the static
// detection flag themselves instead of relying on her sight, then step a frame and read her last
// step, agent, animator and sounds. Where an exact distance decides the outcome, place_player_at
// sets it before the flag goes up.
constexpr double kFrame = 1.0 / 60.0;

// A walker of `type` at `at` with the waypoints `route`; the other objects it refers to exist.
json walker(const std::string& name, const std::string& type, json at, std::vector<std::string> route,
            float agent_speed = 2.f, json extra = json::object()) {
  // The teacher reference "." is the walker's own object, so a catch that hides the teacher hides
  // her and stops her updates.
  json c = {{"type", type},          {"teacher", "."},      {"player", "player"}, {"level_endPlayer", "caught"},
            {"canvas", "canvas"},    {"detected_sound", name + "_alarm"}, {"killSound", name + "_kill"}};
  json path = json::array();
  for (auto& p : route) path.push_back(p);
  c["path"] = path;
  if (type == "pathFollower") c["yawn_sound"] = name + "_yawn";
  // Extra fields go in last, so one with the same key as a default replaces it.
  for (auto& [k, v] : extra.items()) c[k] = v;
  return {{"name", name},
          {"position", at},
          {"agent", {{"speed", agent_speed}}},
          {"animator", animator({"is_walk", "is_pick", "is_run"})},
          {"components", json::array({c})}};
}

// The caught object starts inactive, so a test can tell that a catch has shown it.
json common(const std::string& walker_name) {
  return json::array({floor_slab(), thing("caught", false), thing("canvas"), sound(walker_name + "_alarm"),
                      sound(walker_name + "_kill"), sound(walker_name + "_yawn", "yawn")});
}

json with(json a, std::initializer_list<json> more) {
  for (auto& m : more) a.push_back(m);
  return a;
}

// Height counts too: from straight below, a point 0.6 up is still 0.6 away.
float dist(ph::GameObject& a, ph::GameObject& b) { return glm::length(a.transform().position() - b.transform().position()); }

// Holds the walker where she stands (a stopped agent does not move) and puts the player `d`
// units from her along x, at her height.
void place_player_at(World& w, const char* name, float d) {
  ph::GameObject& t = w.obj(name);
  if (auto* a = t.get<ph::NavAgent>()) a->Stop();
  ph::Vec3 p = t.transform().position();
  w.obj("player").transform().set_position(p + ph::Vec3(d, 0, 0));
  // Compared without tolerance, since cases such as 15 and 15.01 must fall on different sides of a
  // limit. A failed assertion here returns only from this helper; the calling test runs on,
  // already marked as failed.
  ASSERT_EQ(dist(t, w.obj("player")), d) << "the test needs the exact distance";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The opening routine

TEST(PathFollowerOpening, WalksPicksHoldsThePaperAndWalksOnAtItsTimes) {
  // The waypoint is 6 units off, as much as 3 s at the agent's speed of 2 can cover, so she has
  // somewhere to walk from 2.5 s until the pick at 5.5 s.
  json objs = with(common("t"), {player(v3(20, 0, 20)), point("wp0", v3(6, 0, 0)), thing("paper_ground", false)});
  json t = walker("t", "pathFollower", v3(0, 0, 0), {"wp0"}, 2.f,
                  {{"newspaper_in_hand", "./paper_hand"}, {"newspaper_on_ground", "paper_ground"}});
  t["children"] = json::array({thing("paper_hand")});
  objs.push_back(t);
  World w(scene(objs));
  auto& pf = w.get<pathFollower>("t");
  // The frame that ran Start is the reference: the routine began inside it.
  double t0 = w.now();
  EXPECT_TRUE(w.logged_line("Start"));
  EXPECT_TRUE(w.logged_line("pick paper"));
  EXPECT_EQ(w.plays("t_yawn"), 1);
  EXPECT_FALSE(w.obj("t/paper_hand").active_self()) << "hidden at start";
  EXPECT_TRUE(w.obj("paper_ground").active_self()) << "shown at start";
  ph::Vec3 start = w.obj("t").transform().position();

  // The limit of 5 s counts from this call and not from t0, so each stage below gets its own
  // allowance.
  double walk = w.run_until([&] { return pf.walking(); }, 5);
  EXPECT_NEAR(walk - t0, 2.5, kFrame + 1e-6);
  EXPECT_TRUE(w.param("t", "is_walk"));
  EXPECT_LT(glm::length(w.obj("t").transform().position() - start), 0.01f) << "nothing moves before 2.5 s";

  double pick = w.run_until([&] { return w.param("t", "is_pick"); }, 5);
  EXPECT_NEAR(pick - t0, 5.5, kFrame + 1e-6);
  EXPECT_FLOAT_EQ(pf.nav_agent()->speed, 0.f);
  ph::Vec3 at_pick = w.obj("t").transform().position();
  EXPECT_GT(glm::length(at_pick - start), 1.f) << "she walked at the agent's own speed from 2.5 s";

  double paper = w.run_until([&] { return w.obj("t/paper_hand").active_self(); }, 5);
  EXPECT_NEAR(paper - t0, 8.5, kFrame + 1e-6);
  EXPECT_FALSE(w.obj("paper_ground").active_self());

  double on = w.run_until([&] { return !w.param("t", "is_pick"); }, 5);
  EXPECT_NEAR(on - t0, 11.5, kFrame + 1e-6);
  // She goes on at 0.5, not at the 2 the agent was given and used before the pick.
  EXPECT_FLOAT_EQ(pf.nav_agent()->speed, 0.5f);
  EXPECT_LT(glm::length(w.obj("t").transform().position() - at_pick), 0.2f) << "she stood while picking";
}

TEST(PathFollowerOpening, PaperObjectsAreOptional) {
  json objs = with(common("t"), {player(v3(20, 0, 20)), point("wp0", v3(2, 0, 0))});
  objs.push_back(walker("t", "pathFollower", v3(0, 0, 0), {"wp0"}));
  World w(scene(objs));
  // Runs past the routine's last step at 11.5 s, so a speed of 0.5 shows that it got to its end
  // without the paper objects.
  w.seconds(12);
  EXPECT_TRUE(w.get<pathFollower>("t").walking());
  EXPECT_FLOAT_EQ(w.get<pathFollower>("t").nav_agent()->speed, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Patrol

TEST(PathFollowerPatrol, AfterTheLastWaypointSheHeadsForTheFirst) {
  json objs = with(common("t"), {player(v3(25, 0, 25)), point("wp0", v3(2, 0, 0)), point("wp1", v3(2, 0, 2)),
                                 point("wp2", v3(0, 0, 2))});
  objs.push_back(walker("t", "l2_charWalk", v3(0, 0, 0), {"wp0", "wp1", "wp2"}));  // walks at once
  World w(scene(objs));
  auto& cw = w.get<l2_charWalk>("t");
  // Begins with the starting index, so the list holds each waypoint she heads for in order, not
  // just the changes.
  std::vector<int> seen{cw.current_point()};
  std::vector<std::string> wps = {"wp0", "wp1", "wp2"};
  w.run_until(
      [&] {
        if (cw.current_point() != seen.back()) {
          // A waypoint counts as reached only once she is within reach of it.
          EXPECT_LT(dist(w.obj("t"), w.obj(wps[static_cast<size_t>(seen.back())])), 0.5f + 0.05f);
          seen.push_back(cw.current_point());
        }
        // Six entries are two full rounds, which includes the wrap from 2 back to 0. If she gets
        // stuck, the shorter list shows where.
        return seen.size() >= 6;
      },
      40);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  w.e().frame();  // the destination follows the count from the next step on
  EXPECT_EQ(cw.nav_agent()->destination(), w.obj("wp2").transform().position());
}

TEST(PathFollowerPatrol, OneWaypointIsReTargetedForEver) {
  json objs = with(common("t"), {player(v3(25, 0, 25)), point("wp0", v3(3, 0, 0))});
  objs.push_back(walker("t", "l2_charWalk", v3(0, 0, 0), {"wp0"}));
  World w(scene(objs));
  w.seconds(6);
  // The index has nowhere else to go with one waypoint, so the distance below is what shows that
  // she arrived and stayed.
  EXPECT_EQ(w.get<l2_charWalk>("t").current_point(), 0);
  EXPECT_LT(dist(w.obj("t"), w.obj("wp0")), 0.5f);
}

TEST(PathFollowerPatrol, EmptyPathDoesNothing) {
  json objs = with(common("t"), {player(v3(25, 0, 25))});
  objs.push_back(walker("t", "l2_charWalk", v3(0, 0, 0), {}));
  World w(scene(objs));
  ph::Vec3 p = w.obj("t").transform().position();
  w.seconds(2);
  EXPECT_LT(glm::length(w.obj("t").transform().position() - p), 0.01f);
}

// The reach test is three-dimensional: a waypoint hung above the floor by reachDistance or
// more is never reached, and she stands under it for good.
TEST(PathFollowerPatrol, ReachIncludesHeight) {
  struct Case {
    float height;
    bool reached;
  };
  // With a reach of 0.5, a waypoint 0.3 up is reached from about 0.4 away on the floor (0.3² +
  // 0.4² = 0.5²), while one 0.6 up is out of reach even from directly below.
  for (Case c : {Case{0.f, true}, Case{0.3f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE(c.height);
    json objs = with(common("t"), {player(v3(25, 0, 25)), point("wp0", v3(3, c.height, 0)), point("wp1", v3(0, 0, 3))});
    objs.push_back(walker("t", "l2_charWalk", v3(0, 0, 0), {"wp0", "wp1"}));
    World w(scene(objs));
    auto& cw = w.get<l2_charWalk>("t");
    // run_until gives -1 on a timeout, so a time of zero or more means the index moved on.
    bool reached = w.run_until([&] { return cw.current_point() == 1; }, 8) >= 0;
    EXPECT_EQ(reached, c.reached);
    if (!c.reached) {
      // Height is left out here to show that she did get there on the floor and that only the
      // height kept the waypoint from counting.
      ph::Vec3 d = w.obj("wp0").transform().position() - w.obj("t").transform().position();
      EXPECT_LT(glm::length(ph::Vec3(d.x, 0, d.z)), 0.2f) << "she stands under the waypoint";
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Chase, lose, catch

TEST(PathFollowerChase, ASightingBeforeWalkingWaitsForTheWalkThenChasesAtOnce) {
  json objs = with(common("t"), {player(v3(8, 0, 0)), point("wp0", v3(0, 0, 5))});
  objs.push_back(walker("t", "pathFollower", v3(0, 0, 0), {"wp0"}));
  World w(scene(objs));
  auto& pf = w.get<pathFollower>("t");
  pathFollower::is_player_detected = true;
  w.seconds(1);
  // After 1 s the walk, due at 2.5 s, has not begun, so the sighting is held back and makes no
  // sound yet.
  EXPECT_EQ(pf.last_step(), ph_teacher::WalkStep::Idle);
  EXPECT_EQ(w.plays("t_alarm"), 0);
  double chase = w.run_until([&] { return pf.last_step() == ph_teacher::WalkStep::Chase; }, 3);
  EXPECT_GE(chase, 0);
  EXPECT_TRUE(pf.walking());
  EXPECT_TRUE(w.param("t", "is_run"));
  EXPECT_EQ(w.plays("t_alarm"), 1);
  EXPECT_EQ(w.plays("t_kill"), 1);
  EXPECT_FLOAT_EQ(pf.nav_agent()->speed, 0.8f);
  EXPECT_EQ(pf.nav_agent()->destination(), w.obj("player").transform().position());
  // The pick-up's zero speed (5.5 s) is overridden on every chase frame.
  w.run_until([&] { return w.param("t", "is_pick"); }, 6);
  // One more frame lets the chase set its speed again, whichever of the two wrote last in the
  // frame that began the pick-up.
  w.e().frame();
  EXPECT_FLOAT_EQ(pf.nav_agent()->speed, 0.8f);
}

// Lose strictly beyond 15, catch strictly within 1; the boundaries themselves change nothing.
TEST(PathFollowerChase, LoseAndCatchBoundaries) {
  struct Case {
    float d;
    ph_teacher::WalkStep step;
  };
  for (Case c : {Case{15.f, ph_teacher::WalkStep::Chase}, Case{15.01f, ph_teacher::WalkStep::Lost},
                 Case{1.f, ph_teacher::WalkStep::Chase}, Case{0.99f, ph_teacher::WalkStep::Caught}}) {
    SCOPED_TRACE(c.d);
    json objs = with(common("t"), {player(v3(20, 0, 0)), point("wp0", v3(0, 0, 5))});
    objs.push_back(walker("t", "l2_charWalk", v3(0, 0, 0), {"wp0"}));
    World w(scene(objs));
    auto& cw = w.get<l2_charWalk>("t");
    // The agent is stopped as well as placed, so she cannot close the distance before the frame
    // below decides on it.
    place_player_at(w, "t", c.d);
    l2_charWalk::is_player_detected = true;
    w.e().frame();
    EXPECT_EQ(cw.last_step(), c.step);
    // Only losing the player lowers the flag; a chase and a catch both leave it up.
    EXPECT_EQ(l2_charWalk::is_player_detected, c.step != ph_teacher::WalkStep::Lost);
    EXPECT_EQ(w.playing("t_alarm"), c.step == ph_teacher::WalkStep::Chase);
  }
}

TEST(PathFollowerChase, ALostChaseReturnsToTheSameWaypointAndANewSightingSoundsAgain) {
  json objs = with(common("t"), {player(v3(10, 0, 0)), point("wp0", v3(1, 0, 0)), point("wp1", v3(1, 0, 4))});
  objs.push_back(walker("t", "l2_charWalk", v3(0, 0, 0), {"wp0", "wp1"}));
  World w(scene(objs));
  auto& cw = w.get<l2_charWalk>("t");
  // She must be heading for the second waypoint first, or returning to the same one would look
  // like starting the route over.
  w.run_until([&] { return cw.current_point() == 1; }, 5);
  l2_charWalk::is_player_detected = true;
  w.e().frame();
  EXPECT_EQ(cw.last_step(), ph_teacher::WalkStep::Chase);
  // Puts the player about 20 units or more from her, well beyond the 15 at which she gives up.
  w.obj("player").transform().set_position({-20, 0, 0});
  w.e().frame();
  EXPECT_EQ(cw.last_step(), ph_teacher::WalkStep::Lost);
  EXPECT_FALSE(l2_charWalk::is_player_detected);
  EXPECT_FALSE(w.playing("t_alarm"));
  EXPECT_FLOAT_EQ(cw.nav_agent()->speed, 0.5f);
  EXPECT_FALSE(w.param("t", "is_run"));
  EXPECT_TRUE(w.param("t", "is_walk"));
  // The frame that loses the player only ends the chase; the destination is checked one frame
  // later, when the patrol has taken over again.
  w.e().frame();
  EXPECT_EQ(cw.current_point(), 1);
  EXPECT_EQ(cw.nav_agent()->destination(), w.obj("wp1").transform().position());
  // A few units away: inside 15 and outside 1, so the new sighting gives a chase and not a catch.
  w.obj("player").transform().set_position({5, 0, 0});
  l2_charWalk::is_player_detected = true;
  w.e().frame();
  // The count includes the first chase, so 2 means that each sighting sounded once.
  EXPECT_EQ(w.plays("t_alarm"), 2);
  EXPECT_EQ(w.plays("t_kill"), 2);
  EXPECT_TRUE(w.param("t", "is_run"));
}

TEST(PathFollowerChase, ACatchHidesPlayerTeacherAndInterfaceAndShowsTheCaughtSequenceAtThePlayersPose) {
  json objs = with(common("t"), {player(v3(20, 0, 0)), point("wp0", v3(0, 0, 5))});
  objs.push_back(walker("t", "pathFollower", v3(0, 0, 0), {"wp0"}));
  World w(scene(objs));
  // Before she walks, a sighting only waits, so the catch could not happen in the single frame
  // stepped below.
  w.run_until([&] { return w.get<pathFollower>("t").walking(); }, 3);
  place_player_at(w, "t", 0.5f);
  // A turn other than zero shows that the caught object takes the player's rotation and not just
  // the position.
  w.obj("player").transform().set_euler_angles({0, 35, 0});
  ph::Vec3 where = w.obj("player").transform().position();
  pathFollower::is_player_detected = true;
  w.e().frame();
  ph::GameObject& caught = w.obj("caught");
  EXPECT_TRUE(caught.active_self());
  EXPECT_LT(glm::length(caught.transform().position() - where), 1e-5f);
  EXPECT_NEAR(caught.transform().euler_angles().y, 35.f, 1e-3f);
  EXPECT_FALSE(w.obj("player").active_self());
  EXPECT_FALSE(w.obj("canvas").active_self());
  EXPECT_FALSE(w.obj("t").active_self());
  EXPECT_FALSE(w.playing("t_alarm"));
  // She was within reach on the first frame of the sighting, so the sound played without an
  // earlier chase frame.
  EXPECT_EQ(w.plays("t_kill"), 1);
  EXPECT_TRUE(pathFollower::is_player_detected) << "a catch leaves the flag up";
  // Longer than the 2 s after which l2_charWalk loads the result, so a load of that kind would
  // have shown by now.
  w.seconds(3);
  EXPECT_EQ(w.e().scene_name(), "room") << "pathFollower does not end the level itself";
}

TEST(L2CharWalk, ACatchLoadsTheResultTwoSecondsAfterTheFirstCaughtFrame) {
  json objs = with(common("t"), {player(v3(20, 0, 0)), point("wp0", v3(0, 0, 5))});
  objs.push_back(walker("t", "l2_charWalk", v3(0, 0, 0), {"wp0"}));
  World w(scene(objs));
  w.get<l2_charWalk>("t").teacher = nullptr;  // she keeps running: every caught frame schedules again
  place_player_at(w, "t", 0.5f);
  l2_charWalk::is_player_detected = true;
  w.e().frame();
  double caught = w.now();
  EXPECT_EQ(w.get<l2_charWalk>("t").last_step(), ph_teacher::WalkStep::Caught);
  // Later caught frames schedule the load again, but the time is measured from the first, so the
  // repeats must not push it back.
  double loaded = w.run_until([&] { return w.e().scene_name() == "level_end"; }, 4);
  ASSERT_GE(loaded, 0);
  // Allows from 2 s to 2 s and two frames.
  EXPECT_NEAR(loaded - caught, 2.0 + kFrame, kFrame + 1e-6);  // the switch is at the next frame start
  EXPECT_TRUE(w.logged_line("level failed activate"));
  EXPECT_FALSE(level_handeling::is_complete);
}

// The caught sequence (the level's char_caught) is what ends the level after a pathFollower's
// catch: as a loss, the outcome untouched.
TEST(PathFollowerChase, TheCaughtSequenceEndsTheLevelLost) {
  json objs = with(common("t"), {player(v3(20, 0, 0)), point("wp0", v3(0, 0, 5))});
  // Changes the object in place by reference. It is inactive until the catch shows it, so the
  // delay of 3 s runs from the catch and not from the start of the scene.
  for (auto& o : objs)
    if (o["name"] == "caught") o["components"] = json::array({{{"type", "char_caught"}, {"delay", 3}}});
  objs.push_back(walker("t", "pathFollower", v3(0, 0, 0), {"wp0"}));
  World w(scene(objs));
  // The value is static and outlasts a scene, so it is cleared here; otherwise one left by an
  // earlier test could decide the last check.
  level_handeling::is_complete = false;
  w.run_until([&] { return w.get<pathFollower>("t").walking(); }, 3);
  place_player_at(w, "t", 0.5f);
  pathFollower::is_player_detected = true;
  w.e().frame();
  double caught = w.now();
  double lost = w.run_until([&] { return w.e().scene_name() == "level_end"; }, 5);
  ASSERT_GE(lost, 0);
  // Allows from 3 s to 3 s and four frames, since the caught sequence has to start and the scene
  // has to switch.
  EXPECT_NEAR(lost - caught, 3.0 + 2 * kFrame, 2 * kFrame);
  EXPECT_FALSE(level_handeling::is_complete);
}
