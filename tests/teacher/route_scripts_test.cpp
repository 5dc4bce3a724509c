// The scripted teacher of the opening and final sequences: waypoint events, camera offsets,
// props, delayed calls, the sit-down routine and the levels these scripts win.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

#include "level/camera_follow.h"
#include "level/level_handeling.h"
#include "level/player.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "teacher/fixture.h"
#include "teacher/route_scripts.h"

using namespace teacher_test;

namespace {

// Serves as the tolerance of the timing checks. An event is only noticed once a frame has been
// run, so two measured times may differ from the exact delay by up to a frame, and 1e-6 is added
// for rounding.
constexpr double kFrame = 1.0 / 60.0;

// A hidden sequence object "cut" holding the walker "cut/walker" with the script `type`, a
// route of `n` waypoints one metre apart along +x, a follow camera "cam" and the objects
// `props` (inactive unless named "+name") and sounds `sounds`.
json route_scene(const std::string& type, int n, json fields, std::vector<std::string> props = {},
                 std::vector<std::string> sounds = {}, float agent_speed = 2.f) {
  json objs = json::array({floor_slab()});
  json path = json::array();
  // Waypoint i stands at x = i + 1, so wp0 is a metre from the origin and a route of six ends with
  // wp5 at x = 6.
  for (int i = 0; i < n; ++i) {
    std::string wp = "wp" + std::to_string(i);
    objs.push_back(point(wp, v3(static_cast<float>(i + 1), 0, 0)));
    path.push_back(wp);
  }
  // Each name is taken by value because the leading "+" is cut off before the object is made; the
  // caller's list stays as it was.
  for (auto p : props) {
    bool on = p[0] == '+';
    if (on) p = p.substr(1);
    objs.push_back(thing(p, on));
  }
  for (auto& s : sounds) objs.push_back(sound(s));
  // The offset starts with three equal values so that a check shows which axes a script has
  // changed: (5, 5, 1) later means that only z was set.
  objs.push_back({{"name", "cam"},
                  {"position", v3(0, 3, 6)},
                  {"components", json::array({{{"type", "camera_follow"}, {"target", "cut/walker"}, {"offset", v3(5, 5, 5)}}})}});
  json c = {{"type", type}, {"camera", "cam"}, {"path", path}};
  // The test's own fields are copied last, so a field named "type", "camera" or "path" would
  // replace the value set just above.
  for (auto& [k, v] : fields.items()) c[k] = v;
  // The script is the walker's only listed component. The table tests rely on it being the last
  // one, since they fetch it with components().back().
  json walker = {{"name", "walker"},
                 {"agent", {{"speed", agent_speed}}},
                 {"animator", animator({"is_pick", "is_idle", "is_sit_on_chair", "is_drink", "is_drink2", "is_drink3"})},
                 {"components", json::array({c})}};
  // The sequence stays hidden until a test activates it. This leaves time to set preferences or
  // other state before the script starts.
  objs.push_back({{"name", "cut"}, {"active", false}, {"children", json::array({walker})}});
  return scene(objs);
}

ph::Vec3 cam_offset(World& w) { return w.get<camera_follow>("cam").offset; }

// fmod keeps the sign, so a negative yaw gets 360 added: -90 reads as 270, and 450 reads as 90. A
// rounding error down to -0.001 is left alone, or a yaw of zero could read as almost 360.
float yaw_of(World& w, std::string_view path) {  // 0..360
  float y = std::fmod(w.obj(path).transform().euler_angles().y, 360.f);
  return y < -0.001f ? y + 360.f : y;
}

// Activates the sequence and runs one frame, so that what the script does at its start can be
// checked as soon as this returns. S has to be the script type that was given to route_scene. The
// reference points into the world and must not be used after it.
template <class S> S& show_script(World& w) {
  w.obj("cut").SetActive(true);
  w.e().frame();
  return w.get<S>("cut/walker");
}

// Returns the game time at which the count reached n, which the tests subtract from other times; a
// negative result means that the limit ran out first. The test is >= so that a count already past
// n ends the wait too.
template <class S> double until_count(World& w, S& s, int n, double limit = 20) {
  return w.run_until([&] { return s.current_point() >= n; }, limit);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening sequences

TEST(RouteScripts, Level2OpeningCarriesTheBowlAndStopsFiveSecondsAfterCountFour) {
  // Six waypoints leave two beyond count 4, so she still has somewhere to walk during the five
  // seconds before the Stop. The props begin in the opposite state to the one expected after the
  // start, which proves that the script sets them itself.
  World w(route_scene("l2_pathFollowerStrt", 6,
                      {{"bowl_on_shelf", "bowl_on_shelf"}, {"bowl_n_hand", "bowl_n_hand"}, {"bowl_on_table", "bowl_on_table"},
                       {"pickSound", "pick"}},
                      {"bowl_on_shelf", "+bowl_n_hand", "+bowl_on_table"}, {"pick"}));
  auto& s = show_script<l2_pathFollowerStrt>(w);
  EXPECT_TRUE(w.obj("bowl_on_shelf").active_self());
  EXPECT_FALSE(w.obj("bowl_n_hand").active_self());
  EXPECT_FALSE(w.obj("bowl_on_table").active_self());
  // The scene gives the agent a speed of 2, so 0.5 can only come from the script.
  EXPECT_FLOAT_EQ(s.nav_agent()->speed, 0.5f);

  double t3 = until_count(w, s, 3);
  ASSERT_GE(t3, 0);
  EXPECT_TRUE(w.param("cut/walker", "is_pick"));
  EXPECT_FALSE(w.obj("bowl_on_shelf").active_self());
  EXPECT_TRUE(w.obj("bowl_n_hand").active_self());
  EXPECT_EQ(cam_offset(w), ph::Vec3(5, 5, 1));
  EXPECT_EQ(w.plays("pick"), 1);
  // The camera moves in two steps: z changes on the frame of count 3, and x follows three seconds
  // later through a delayed call.
  double changex = w.run_until([&] { return cam_offset(w).x == -2.f; }, 4);
  EXPECT_NEAR(changex - t3, 3.0, kFrame + 1e-6);

  double t4 = until_count(w, s, 4);
  EXPECT_TRUE(w.logged_line("point 4"));
  EXPECT_EQ(s.current_point(), 4) << "counts 3 and 4 each fire once, on their own frames";
  double stop = w.run_until([&] { return s.stopped(); }, 6);
  EXPECT_NEAR(stop - t4, 5.0, kFrame + 1e-6);
  EXPECT_GT(s.current_point(), 4) << "she walked on past further waypoints while the Stop was pending";
  EXPECT_FLOAT_EQ(s.nav_agent()->speed, 0.f);
  EXPECT_FALSE(w.obj("bowl_n_hand").active_self());
  EXPECT_TRUE(w.obj("bowl_on_table").active_self());
  EXPECT_EQ(w.plays("pick"), 2);
  // logged_line only tells whether a line is there, so the lines are counted here. A single "point
  // 4" shows that the event did not run again while she walked on.
  int count = 0;
  for (auto& l : w.e().log_lines()) count += l == "point 4";
  EXPECT_EQ(count, 1);
}

// A route that ends before the script stops leaves the count at the end: no wrap-around.
TEST(RouteScripts, ARouteDoesNotWrapAround) {
  // No fields are given, so this also runs the script with its props and sound unset.
  World w(route_scene("l2_pathFollowerStrt", 4, json::object()));
  auto& s = show_script<l2_pathFollowerStrt>(w);
  until_count(w, s, 4);
  // Two seconds is less than the five between count 4 and the Stop, so the script must still be
  // unstopped here, with the last waypoint as its destination.
  w.seconds(2);
  EXPECT_EQ(s.current_point(), 4);
  EXPECT_FALSE(s.stopped());
  EXPECT_EQ(s.nav_agent()->destination(), w.obj("wp3").transform().position());
}

TEST(RouteScripts, Level3OpeningSitsDownByModeAndLevel) {
  struct Case {
    int mode, level;
    int stop_at;
    bool sit_cam;
  };
  // The second and third cases each change one setting of the first, level or mode, and both move
  // the stop from count 2 to count 3: the early stop needs mode 1 and level 3 together. The last
  // case shows that on level 10 the seated camera stays off.
  for (Case c : {Case{1, 3, 2, true}, Case{1, 2, 3, true}, Case{-1, 3, 3, true}, Case{1, 10, 3, false}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << c.level);
    World w(route_scene("l3_pathFollowerStrt", 5,
                        {{"char_walk", "char_walk"}, {"char_sit", "char_sit"}, {"char_walk_cam", "char_walk_cam"},
                         {"char_sit_cam", "char_sit_cam"}},
                        {"char_walk", "+char_sit", "char_walk_cam", "+char_sit_cam"}));
    // Both preferences are written before the sequence is shown, so the script finds them
    // whichever moment it reads them.
    ph::PlayerPrefs::SetInt("SelectMode", c.mode);
    ph::PlayerPrefs::SetInt("SelectLevel", c.level);
    auto& s = show_script<l3_pathFollowerStrt>(w);
    EXPECT_TRUE(w.obj("char_walk").active_self());
    EXPECT_FALSE(w.obj("char_sit").active_self());
    EXPECT_FALSE(w.obj("char_sit_cam").active_self());
    // The wait's result is not tested here; if she never stopped, the checks on the count and the
    // models below would be the ones to fail.
    w.run_until([&] { return s.stopped(); }, 20);
    EXPECT_EQ(s.current_point(), c.stop_at);
    EXPECT_TRUE(w.obj("char_sit").active_self());
    EXPECT_FALSE(w.obj("char_walk").active_self());
    EXPECT_FALSE(w.obj("char_walk_cam").active_self());
    EXPECT_EQ(w.obj("char_sit_cam").active_self(), c.sit_cam);
  }
}

TEST(RouteScripts, Level3OpeningWithoutSeatedModelKeepsItsCameraOff) {
  // The field char_sit is left out on purpose. The seated camera begins active, so the test needs
  // the script both to hide it at the start and to leave it hidden at the stop, on a level other
  // than the 10 of the test above.
  World w(route_scene("l3_pathFollowerStrt", 4, {{"char_walk", "char_walk"}, {"char_sit_cam", "char_sit_cam"}},
                      {"char_walk", "+char_sit_cam"}));
  ph::PlayerPrefs::SetInt("SelectMode", 1);
  ph::PlayerPrefs::SetInt("SelectLevel", 7);
  auto& s = show_script<l3_pathFollowerStrt>(w);
  w.run_until([&] { return s.stopped(); }, 20);
  EXPECT_EQ(s.current_point(), 3);
  EXPECT_FALSE(w.obj("char_sit_cam").active_self());
}

TEST(RouteScripts, Level5OpeningTakesThePizzaAtTwoAndSetsItDownAtThree) {
  World w(route_scene("M2l2_pathFollowerStart", 5,
                      {{"pizza_on_shelf", "pizza_on_shelf"}, {"pizza_in_hand", "pizza_in_hand"},
                       {"pizza_on_table", "pizza_on_table"}, {"pickSound", "pick"}},
                      {"pizza_on_shelf", "+pizza_in_hand", "+pizza_on_table"}, {"pick"}));
  auto& s = show_script<M2l2_pathFollowerStart>(w);
  until_count(w, s, 2);
  EXPECT_TRUE(w.obj("pizza_in_hand").active_self());
  EXPECT_FALSE(w.obj("pizza_on_shelf").active_self());
  EXPECT_EQ(cam_offset(w), ph::Vec3(5, 5, 1));
  // The wait ends on the very frame that brings count 3, and no further frame is run before the
  // checks. A Stop that came through a delayed call would therefore fail them.
  until_count(w, s, 3);
  EXPECT_TRUE(s.stopped()) << "Stop at once on count 3";
  EXPECT_FLOAT_EQ(s.nav_agent()->speed, 0.f);
  EXPECT_TRUE(w.obj("pizza_on_table").active_self());
  EXPECT_FALSE(w.obj("pizza_in_hand").active_self());
  // The total covers both moments, taking the pizza and setting it down.
  EXPECT_EQ(w.plays("pick"), 2);
  EXPECT_TRUE(w.logged_line("point 4"));
}

// The simpler scripts: where each stops, and what it shows and hides there.
TEST(RouteScripts, WhereEachScriptStopsAndWhatItStages) {
  // One row describes one script. The keys in fields are the script's own field names, whose
  // spelling differs from script to script (charwalk, charWalk), and the values are names of
  // objects or sounds in the scene.
  struct Case {
    const char* type;
    int route;
    int stop_at;
    json fields;
    std::vector<std::string> props;  // "+" shown at the start
    std::vector<std::string> shown, hidden;
    const char* pick;                // animator bool set at the stop, or null
    ph::Vec3 offset;                 // camera offset after the stop
  };
  // Equal to the offset that route_scene gives the camera, so a row that uses it requires the
  // script to leave the camera's offset as it was.
  const ph::Vec3 untouched(5, 5, 5);
  // In the M3l1_pathFollowerStrt row the hidden "cam" is the follow camera itself; its offset can
  // still be read while it is inactive. M3l4_pathFollowerEnd differs from M3l3_pathFollowerEnd in
  // stopping at count 3 and keeping its seated camera hidden.
  const Case cases[] = {
      {"M2l1_pathFollowerStrt", 4, 2, json::object(), {}, {}, {}, "is_pick", {-1.7f, 0.47f, 3.35f}},
      {"M2l3_pathFollowerStart", 3, 3, json::object(), {}, {}, {}, nullptr, untouched},
      {"M3l1_pathFollowerStrt", 4, 2, {{"charwalk", "charwalk"}, {"charSit", "charSit"}}, {"+charwalk", "charSit"},
       {"charSit"}, {"charwalk", "cam"}, nullptr, untouched},
      {"M3l2_pathFollowerStart", 4, 2, {{"cloth_in_hand", "cloth_in_hand"}}, {"+cloth_in_hand"}, {"cloth_in_hand"}, {},
       "is_pick", {-2.5f, 5, 5}},
      {"M3l3_pathFollowerStart", 4, 2, {{"cakeinhand", "cakeinhand"}, {"cakeOnTable", "cakeOnTable"}},
       {"+cakeinhand", "cakeOnTable"}, {"cakeOnTable"}, {"cakeinhand"}, "is_idle", untouched},
      {"M3l1_pathFollowerEnd", 4, 2,
       {{"charSit", "charSit"}, {"charWalk", "charWalk"}, {"sitCam", "sitCam"}, {"walkCam", "walkCam"}},
       {"charSit", "+charWalk", "sitCam", "+walkCam"}, {"charSit", "sitCam"}, {"charWalk", "walkCam"}, nullptr, untouched},
      {"M3l3_pathFollowerEnd", 4, 2,
       {{"charwalkCam", "charwalkCam"}, {"charwalk", "charwalk"}, {"charSitCam", "charSitCam"}, {"charSit", "charSit"}},
       {"+charwalkCam", "+charwalk", "charSitCam", "charSit"}, {"charSitCam", "charSit"}, {"charwalkCam", "charwalk"},
       nullptr, untouched},
      {"M3l4_pathFollowerEnd", 4, 3,
       {{"charwalkCam", "charwalkCam"}, {"charwalk", "charwalk"}, {"charSitCam", "charSitCam"}, {"charSit", "charSit"}},
       {"+charwalkCam", "+charwalk", "charSitCam", "charSit"}, {"charSit"}, {"charwalkCam", "charwalk", "charSitCam"},
       nullptr, untouched},
      {"M3l2_pathFollowerEnd", 4, 2, {{"crying", "crying"}}, {}, {}, {}, "is_pick", untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    World w(route_scene(c.type, c.route, c.fields, c.props, {"crying"}));
    w.obj("cut").SetActive(true);
    w.e().frame();
    // route_view is the interface these scripts share, so one loop can ask any of them for its
    // count and its stop without knowing the concrete type.
    auto* s = dynamic_cast<ph_teacher::route_view*>(w.obj("cut/walker").components().back().get());
    ASSERT_NE(s, nullptr);
    // The cloth is active in the scene and active again after the stop, so the later check alone
    // would pass even if the script never touched it.
    if (std::string(c.type) == "M3l2_pathFollowerStart") {
      EXPECT_FALSE(w.obj("cloth_in_hand").active_self()) << "hidden when the script starts";
    }
    // A negative time means that she never stopped. The ASSERT then leaves the whole test, so the
    // rows after this one are not run.
    ASSERT_GE(w.run_until([&] { return s->stopped(); }, 20), 0);
    EXPECT_EQ(s->current_point(), c.stop_at);
    for (auto& n : c.shown) EXPECT_TRUE(w.obj(n).active_self()) << n;
    for (auto& n : c.hidden) EXPECT_FALSE(w.obj(n).active_self()) << n;
    if (c.pick) {
      EXPECT_TRUE(w.param("cut/walker", c.pick)) << c.pick;
    }
    EXPECT_EQ(cam_offset(w), c.offset);
    // In all rows but M2l3_pathFollowerStart, waypoints remain after the stop, so three more
    // seconds would raise the count if she were still walking.
    w.seconds(3);
    EXPECT_EQ(s->current_point(), c.stop_at) << "stopped for good";
  }
}

TEST(RouteScripts, Level9OpeningPlaysItsPickSoundOneSecondAfterSettingTheCakeDown) {
  World w(route_scene("M3l3_pathFollowerStart", 3, {{"pickSound", "pick"}}, {}, {"pick"}));
  auto& s = show_script<M3l3_pathFollowerStart>(w);
  EXPECT_TRUE(w.param("cut/walker", "is_pick")) << "she walks carrying the cake";
  double stop = w.run_until([&] { return s.stopped(); }, 20);
  // On the frame of the stop the sound must not have been played yet; this separates the delayed
  // call from one made at once.
  EXPECT_EQ(w.plays("pick"), 0);
  double sound = w.run_until([&] { return w.plays("pick") == 1; }, 2);
  EXPECT_NEAR(sound - stop, 1.0, kFrame + 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Final sequences

namespace {

// Builds the scene with a reach of the caller's choice. The waypoints are a metre apart, so a
// reach of 1 would count each of them far too early if the script kept it.
json l2_end_scene(float scene_reach) {
  return route_scene("l2_pathFollowerEnd", 3,
                     {{"reachDistance", scene_reach}, {"crying", "crying"}, {"vomiting", "vomiting"},
                      {"bowl_on_table", "bowl_on_table"}, {"bowl_in_hand", "bowl_in_hand"}, {"Teacher", "Teacher"}},
                     {"+bowl_on_table", "bowl_in_hand", "+Teacher"}, {"crying", "vomiting"});
}

}  // namespace

TEST(RouteScripts, Level2FinalSitsDownDrinksAndWinsSevenAndAHalfSecondsAfterTheLastWaypoint) {
  World w(l2_end_scene(1.f));
  auto& s = show_script<l2_pathFollowerEnd>(w);
  EXPECT_FALSE(w.obj("Teacher").active_self());
  EXPECT_FLOAT_EQ(s.reachDistance, 0.2f) << "the start overrides the scene's reach";
  until_count(w, s, 1);
  EXPECT_TRUE(w.logged_line("Incrementing path : 1"));
  until_count(w, s, 2);
  EXPECT_TRUE(w.logged_line("Incrementing path : 2"));
  EXPECT_EQ(cam_offset(w), ph::Vec3(-2, 5, 0));
  // This is the zero point for every time checked below, from the bowl at 0.5 s to the win at 7.5
  // s.
  double last = until_count(w, s, 3);
  ASSERT_GE(last, 0);
  EXPECT_TRUE(w.logged_line("current point = path lenght"));
  EXPECT_TRUE(w.logged_line("sitting on chair"));
  EXPECT_TRUE(s.stopped());
  EXPECT_FALSE(s.nav_agent()->enabled()) << "she leaves the navigation crowd to sit";
  EXPECT_TRUE(w.param("cut/walker", "is_sit_on_chair"));
  ph::Vec3 seat = w.obj("cut/walker").transform().position();
  // With a reach of 0.2 she may count wp2 while still that far from it, so the shift of 0.5 is
  // checked to within 0.2.
  EXPECT_NEAR(seat.z - w.obj("wp2").transform().position().z, 0.5f, 0.2f) << "moved onto the chair, +0.5 z";

  w.e().frame();
  EXPECT_NEAR(yaw_of(w, "cut/walker"), 270.f, 0.01f) << "faces her fixed yaw";
  // Waits until a time measured from the last waypoint, not for a span, so the lateness of one
  // wait is not added to the next. Calls must go in rising order, as time cannot run back. The
  // 1e-6 keeps rounding from costing an extra frame.
  auto at = [&](double t) { w.run_until([&] { return w.now() >= last + t - 1e-6; }, 10); };
  at(0.5);
  EXPECT_FALSE(w.obj("bowl_on_table").active_self());
  EXPECT_TRUE(w.obj("bowl_in_hand").active_self());
  at(1.0);
  EXPECT_TRUE(w.param("cut/walker", "is_drink"));
  at(1.5);
  EXPECT_TRUE(w.playing("crying"));
  EXPECT_TRUE(w.param("cut/walker", "is_drink2"));
  at(2.0);
  EXPECT_TRUE(w.param("cut/walker", "is_drink3"));
  at(2.5);
  EXPECT_FALSE(w.playing("crying"));
  EXPECT_TRUE(w.playing("vomiting"));
  EXPECT_NEAR(yaw_of(w, "cut/walker"), 270.f, 0.01f);
  double won = w.run_until([&] { return w.e().scene_name() == "level_end"; }, 8);
  // One frame is allowed for the new scene to show. With the tolerance, the win may be seen from
  // 7.5 to about 7.533 seconds after the last waypoint.
  EXPECT_NEAR(won - last, 7.5 + kFrame, kFrame + 1e-6);
  EXPECT_TRUE(level_handeling::is_complete);
}

TEST(RouteScripts, Level5FinalSitsDownWithThePizzaButLeavesTheWinToThePlayersTimer) {
  World w(route_scene("M2l2_pathFollowerEnd", 3,
                      {{"crying", "crying"}, {"vomiting", "vomiting"}, {"pizza_on_table", "pizza_on_table"},
                       {"pizza_in_hand", "pizza_in_hand"}},
                      {"+pizza_on_table", "pizza_in_hand"}, {"crying", "vomiting"}));
  auto& s = show_script<M2l2_pathFollowerEnd>(w);
  until_count(w, s, 2);
  EXPECT_EQ(cam_offset(w), ph::Vec3(0, 2, -2));
  double last = until_count(w, s, 3);
  // Her position is kept on the frame of count 3 and compared a second later. Unlike the level 2
  // script, this one turns her but must not shift her.
  ph::Vec3 seat = w.obj("cut/walker").transform().position();
  EXPECT_FALSE(w.logged_line("sitting on chair"));
  w.seconds(1.0);
  EXPECT_TRUE(w.obj("pizza_in_hand").active_self());
  EXPECT_NEAR(yaw_of(w, "cut/walker"), 180.f, 0.01f);
  EXPECT_LT(glm::length(w.obj("cut/walker").transform().position() - seat), 1e-4f) << "no move onto a chair";
  // Together with the second above this makes ten seconds, well past the 7.5 at which the level 2
  // script wins, so a win made by this script in the same way would have shown.
  w.seconds(9);
  EXPECT_TRUE(w.playing("vomiting"));
  EXPECT_EQ(w.e().scene_name(), "room");
  EXPECT_FALSE(level_handeling::is_complete);
  (void)last;
}

TEST(RouteScripts, FinalScriptsThatWinDoSoAtTheirTimes) {
  struct Case {
    const char* type;
    int stop_at;
    double win_after;  // seconds after the stop; < 0: never by this script
  };
  for (Case c : {Case{"l3_pathFollowerEnd", 2, 5.0}, Case{"M2l3_pathFollowerEnd", 3, 2.5}, Case{"M2l1_pathFollowerEnd", 2, -1}}) {
    SCOPED_TRACE(c.type);
    World w(route_scene(c.type, 5, {{"Crying", "Crying"}}, {}, {"Crying"}));
    w.obj("cut").SetActive(true);
    w.e().frame();
    auto* s = dynamic_cast<ph_teacher::route_view*>(w.obj("cut/walker").components().back().get());
    double stop = w.run_until([&] { return s->stopped(); }, 20);
    ASSERT_GE(stop, 0);
    EXPECT_EQ(s->current_point(), c.stop_at);
    EXPECT_TRUE(w.param("cut/walker", "is_pick"));
    EXPECT_TRUE(w.playing("Crying"));
    // The limit of ten seconds is twice the longest delay in the table. For the script that never
    // wins, running into it is the expected result, and the wait returns a negative time.
    double won = w.run_until([&] { return w.e().scene_name() == "level_end"; }, 10);
    if (c.win_after < 0) {
      EXPECT_LT(won, 0);
      EXPECT_FALSE(level_handeling::is_complete);
    } else {
      EXPECT_NEAR(won - stop, c.win_after + kFrame, kFrame + 1e-6);
      EXPECT_TRUE(level_handeling::is_complete);
    }
  }
}

TEST(RouteScripts, Level6FinalMovesTheCameraAtCountTwo) {
  // This script stops at count 3, so at count 2 the camera has already moved while she is still
  // walking. Only y and z change; x keeps the scene's 5.
  World w(route_scene("M2l3_pathFollowerEnd", 4, {{"Crying", "Crying"}}, {}, {"Crying"}));
  auto& s = show_script<M2l3_pathFollowerEnd>(w);
  until_count(w, s, 2);
  EXPECT_EQ(cam_offset(w), ph::Vec3(5, 1.5f, -2));
  EXPECT_FALSE(s.stopped());
}

// Level 3 ends twice over: its final script 5 s after the teacher stops, and the player's
// final-sequence timer 12 s after the exit. Whichever comes first wins; the other never runs.
TEST(RouteScripts, Level3FinalScriptAndThePlayersTimerRaceAndTheFirstWins) {
  // At 0.5 m/s a gap of 1 m takes about 2 s, so the script would win near 7 s, ahead of the
  // timer's 12. A gap of 4 m takes about 8 s, which puts the script near 13 s and lets the timer
  // win.
  struct Case {
    int route_gap;        // metres from the start to the stop waypoint (speed 0.5)
    bool script_first;
  };
  for (Case c : {Case{1, true}, Case{4, false}}) {
    SCOPED_TRACE(c.route_gap);
    // Zero waypoints are asked for because this test places its own, with a distance to the stop
    // that differs by case.
    json s = route_scene("l3_pathFollowerEnd", 0, {{"Crying", "Crying"}}, {}, {"Crying"});
    s["objects"].push_back(point("wp0", v3(0.5f, 0, 0)));
    s["objects"].push_back(point("wp1", v3(static_cast<float>(c.route_gap), 0, 0)));
    // The script stops at count 2, which is wp1; this third waypoint only keeps the route from
    // ending there.
    s["objects"].push_back(point("wp2", v3(static_cast<float>(c.route_gap), 0, 3)));
    // The path made by route_scene is empty, so it is replaced inside the finished description.
    // The indices rely on the walker being the first child of "cut" and the script its first
    // component.
    for (auto& o : s["objects"])
      if (o["name"] == "cut") o["children"][0]["components"][0]["path"] = json::array({"wp0", "wp1", "wp2"});
    // The exit stands 20 m away from the walk. The test calls the trigger handler itself, so the
    // time of the exit is known exactly.
    s["objects"].push_back({{"name", "exit"}, {"tag", "exit_point"}, {"position", v3(0, 1, 20)},
                            {"collider", {{"trigger", true}, {"size", v3(2, 2, 2)}}}});
    s["objects"].push_back({{"name", "pl"},
                            {"components", json::array({{{"type", "Player"}, {"l3_finalCutScene", "cut"}}})}});
    World w(s);
    w.e().frame();
    // Set after the first frame, so nothing the player does at its start can overwrite it, and
    // before the handler that begins the ending.
    Player::is_tvBreak = true;
    w.get<Player>("pl").OnTriggerEnter(*w.obj("exit").get<ph::Collider>());
    double exit = w.now();
    EXPECT_TRUE(w.obj("cut").active_self()) << "the player's ending shows the final sequence";
    // Held as a Ref and tested before each use, because a win replaces the scene and the script
    // goes with it.
    ph::Ref<l3_pathFollowerEnd> script(&w.get<l3_pathFollowerEnd>("cut/walker"));
    // The limit of 11 seconds lies below the timer's 12, so the stop is always seen before the
    // timer can change the scene.
    double stop = w.run_until([&] { return script && script->stopped(); }, 11);
    ASSERT_GE(stop, 0) << "she stops before the player's timer runs out";
    double won = w.run_until([&] { return w.e().scene_name() == "level_end"; }, 15);
    ASSERT_GE(won, 0);
    EXPECT_TRUE(level_handeling::is_complete);
    if (c.script_first) {
      EXPECT_NEAR(won - stop, 5.0 + kFrame, kFrame + 1e-6);
    } else {
      EXPECT_NEAR(won - exit, 12.0 + kFrame, kFrame + 1e-6);
    }
    // Checks the table against the measured times: the row that names the script as first must be
    // the one where its stop plus 5 comes before the exit plus 12.
    EXPECT_EQ(c.script_first, stop + 5.0 < exit + 12.0);
  }
}
