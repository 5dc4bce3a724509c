// The seated scripts of the final sequences and the bumpable walker pathFollower2.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "level/level_handeling.h"
#include "teacher/fixture.h"
#include "teacher/path_follower2.h"
#include "teacher/seated_scripts.h"

using namespace teacher_test;

namespace {

// Builds small scenes from JSON, runs them frame by frame and compares what changed with the scene
// clock. The first group reveals a hidden scripted object, notes the time and measures each later
// step from that moment. The second group sends walkers round named waypoints and pushes the
// player into one of them. Walking speed is a static of the walker class, so a single contact
// affects the whole scene, and the tests read it directly to see when a pause starts and ends.
constexpr double kFrame = 1.0 / 60.0;

// A hidden sequence object "seat" with the script and the objects it names.
json seated(json component, std::vector<std::string> props, json extra = json::array()) {
  json objs = json::array({floor_slab()});
  for (auto p : props) {
    // A leading '+' makes the prop active at the start and is stripped from its name:
    // "+BookOnTable" gives a visible "BookOnTable", while "trap" stays hidden until a script shows
    // it.
    bool on = p[0] == '+';
    objs.push_back(thing(on ? p.substr(1) : p, on));
  }
  for (auto& e : extra) objs.push_back(e);
  // The seat starts inactive so that its delays count from show_seat and not from the loading of
  // the scene.
  objs.push_back({{"name", "seat"},
                  {"active", false},
                  {"animator", animator({"is_trap"})},
                  {"components", json::array({component})}});
  return scene(objs);
}

// Returns the time after the first frame with the seat active; the tests subtract it from later
// times, so every expected delay is relative to this frame.
double show_seat(World& w) {
  w.obj("seat").SetActive(true);
  w.e().frame();
  return w.now();
}

}  // namespace

TEST(SeatedScripts, Level1FindsTheTrapCriesAndWinsEightSecondsAfterItStarts) {
  World w(seated({{"type", "l1_charSit"}, {"trapinHand", "trap"}, {"cry_sound", "cry"}}, {"trap"},
                 json::array({sound("cry")})));
  w.seconds(1);
  EXPECT_EQ(w.e().scene_name(), "room") << "nothing before the sequence is shown";
  double t0 = show_seat(w);
  double trap = w.run_until([&] { return w.obj("trap").active_self(); }, 3);
  // A change is only noticed at a frame boundary, hence one frame of tolerance, with 1e-6 added
  // for rounding.
  EXPECT_NEAR(trap - t0, 2.0, kFrame + 1e-6);
  EXPECT_TRUE(w.get<l1_charSit>("seat").trap_in_hand());
  double cry = w.run_until([&] { return w.param("seat", "is_trap"); }, 2);
  EXPECT_NEAR(cry - t0, 3.0, kFrame + 1e-6);
  EXPECT_TRUE(w.playing("cry"));
  double won = w.run_until([&] { return w.e().scene_name() == "level_end"; }, 6);
  // The window is centred one frame late: it accepts 8.0 to about 8.033 seconds, leaving a frame
  // for the scene change itself.
  EXPECT_NEAR(won - t0, 8.0 + kFrame, kFrame + 1e-6);
  EXPECT_TRUE(level_handeling::is_complete);
}

TEST(SeatedScripts, Level9CakeBlowsUpSevenSecondsAfterItStarts) {
  // With play_on_awake off, the particles can only be playing at the end because the script
  // started them.
  json cake = {{"name", "cakebomb"}, {"particles", {{"play_on_awake", false}}}};
  World w(seated({{"type", "m3l3CharSit"}, {"cakebomb", "cakebomb"}, {"m_cakebomb", "boom"}}, {},
                 json::array({cake, sound("boom")})));
  double t0 = show_seat(w);
  double boom = w.run_until([&] { return w.playing("boom"); }, 8);
  EXPECT_NEAR(boom - t0, 7.0, kFrame + 1e-6);
  EXPECT_TRUE(w.obj("cakebomb").get<ph::ParticleSystem>()->isPlaying());
}

TEST(SeatedScripts, Level10TakesTheBookThenTheSpider) {
  World w(seated({{"type", "m3l4CharSit"}, {"bookinHand", "bookinHand"}, {"BookOnTable", "BookOnTable"},
                  {"spiderinHand", "spiderinHand"}, {"spiderOnTable", "spiderOnTable"}},
                 {"bookinHand", "+BookOnTable", "spiderinHand", "+spiderOnTable"}));
  double t0 = show_seat(w);
  double book = w.run_until([&] { return w.obj("bookinHand").active_self(); }, 6);
  EXPECT_NEAR(book - t0, 5.3, kFrame + 1e-6);
  EXPECT_FALSE(w.obj("BookOnTable").active_self());
  // Checked at the moment the book is taken: the spider must follow a second later, not together
  // with it.
  EXPECT_FALSE(w.obj("spiderinHand").active_self());
  double spider = w.run_until([&] { return w.obj("spiderinHand").active_self(); }, 2);
  EXPECT_NEAR(spider - t0, 6.3, kFrame + 1e-6);
  EXPECT_FALSE(w.obj("spiderOnTable").active_self());
}

TEST(SeatedScripts, Level7SitsAndDoesNothingElse) {
  World w(seated({{"type", "M3l1CharSit"}}, {}));
  show_seat(w);
  w.seconds(10);
  EXPECT_EQ(w.e().scene_name(), "room");
}

// ---------------------------------------------------------------------------------------------
// pathFollower2

namespace {

// The route holds waypoint names, and the order of objects in the scene does not matter: w2 is
// listed before its point "d". The walking figure starts visible and the sitting one hidden.
json walker2(const std::string& name, json at, std::vector<std::string> route, bool last_cut_scene = false) {
  json path = json::array();
  for (auto& p : route) path.push_back(p);
  return {{"name", name},
          {"position", at},
          {"collider", {{"size", v3(0.6f, 1.8f, 0.6f)}, {"center", v3(0, 0.9f, 0)}, {"kinematic", true}}},
          {"animator", animator({"is_death"})},
          {"components", json::array({{{"type", "pathFollower2"},
                                       {"walk_char", "./walk"},
                                       {"sit_char", "./sit"},
                                       {"path", path},
                                       {"is_last_cut_scene", last_cut_scene}}})},
          {"children", json::array({thing("walk"), thing("sit", false)})}};
}

// One lap of w1 is 4 + 3 + 5 = 12 metres, about 24 seconds at 0.5 m/s. The player starts at z =
// 10, clear of both walkers.
json walker2_room(bool last_cut_scene = false) {
  return scene(json::array({floor_slab(), player(v3(0, 0, 10)), point("a", v3(0, 0, 0)), point("b", v3(4, 0, 0)),
                            point("c", v3(4, 0, 3)), walker2("w1", v3(0, 0, 0), {"a", "b", "c"}, last_cut_scene),
                            walker2("w2", v3(-6, 0, -6), {"d"}), point("d", v3(-6, 0, 6))}));
}

// Pushes the player into w1 from the side: a solid contact begins.
void bump(World& w) {
  ph::Vec3 p = w.obj("w1").transform().position();
  // Standing 3 metres off for two frames first ensures that the next move begins a new contact,
  // even on a second bump.
  w.obj("player").transform().set_position(p + ph::Vec3(0, 0, 3));
  w.e().run_frames(2);
  w.obj("player").transform().set_position(p + ph::Vec3(0, 0, 0.4f));
  w.e().run_frames(2);
  w.obj("player").transform().set_position(p + ph::Vec3(0, 0, 3));
}

}  // namespace

TEST(PathFollower2, SlidesStraightAtHalfAMetreASecondWithoutTurning) {
  World w(walker2_room());
  ph::GameObject& w1 = w.obj("w1");
  w.seconds(2);
  ph::Vec3 p = w1.transform().position();
  // Two seconds at 0.5 m/s is one metre; 0.02 allows for a little over two frames of travel.
  EXPECT_NEAR(p.x, 1.0f, 0.02f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  EXPECT_NEAR(w1.transform().euler_angles().y, 0.f, 1e-4f);
  // The index names the waypoint being approached, so 2 means b has just been reached and c is
  // next.
  w.run_until([&] { return w.get<pathFollower2>("w1").current_point() == 2; }, 10);
  EXPECT_LT(glm::length(w1.transform().position() - w.obj("b").transform().position()), 0.5f);
  w.run_until([&] { return w.get<pathFollower2>("w1").current_point() == 0; }, 10);
  EXPECT_TRUE(w.obj("w1/walk").active_self()) << "no swap without is_last_cut_scene";
  w.seconds(1);
  EXPECT_LT(glm::length(w1.transform().position() - w.obj("a").transform().position()),
            glm::length(w.obj("c").transform().position() - w.obj("a").transform().position()))
      << "after the last waypoint she heads back to the first";
}

TEST(PathFollower2, ABumpPausesEveryWalkerForFifteenSeconds) {
  World w(walker2_room());
  w.seconds(1);
  bump(w);
  ASSERT_FLOAT_EQ(pathFollower2::speed, 0.f) << "the player's contact pauses";
  double bumped = w.now();
  EXPECT_TRUE(w.param("w1", "is_death"));
  ph::Vec3 p1 = w.obj("w1").transform().position(), p2 = w.obj("w2").transform().position();
  w.seconds(5);
  EXPECT_EQ(w.obj("w2").transform().position(), p2) << "the other walker waits too";
  EXPECT_EQ(w.obj("w1").transform().position(), p1);
  double resumed = w.run_until([&] { return pathFollower2::speed > 0; }, 12);
  // The clock was read after bump had run its frames, so the contact itself is slightly older than
  // `bumped`; three frames cover that.
  EXPECT_NEAR(resumed - bumped, 15.0, 3 * kFrame);
  EXPECT_FALSE(w.param("w1", "is_death"));
  w.seconds(1);
  EXPECT_NE(w.obj("w2").transform().position(), p2);
}

TEST(PathFollower2, TwoBumpsResumeFifteenSecondsAfterTheFirst) {
  World w(walker2_room());
  w.seconds(1);
  bump(w);
  double first = w.now();
  w.seconds(5);
  bump(w);
  EXPECT_FLOAT_EQ(pathFollower2::speed, 0.f);
  double resumed = w.run_until([&] { return pathFollower2::speed > 0; }, 15);
  EXPECT_NEAR(resumed - first, 15.0, 3 * kFrame);
  // The second bump's call still comes; it only sets walking again.
  w.seconds(6);
  // About 21 seconds after the first bump, this is past the second one's own fifteen seconds,
  // which end near 20.
  EXPECT_FLOAT_EQ(pathFollower2::speed, 0.5f);
}

TEST(PathFollower2, AtTheEndOfALoopSheSitsDownWhenItIsTheLastCutScene) {
  World w(walker2_room(true));
  auto& pf = w.get<pathFollower2>("w1");
  w.run_until([&] { return pf.current_point() == 2; }, 15);
  EXPECT_TRUE(w.obj("w1/walk").active_self());
  EXPECT_FALSE(w.obj("w1/sit").active_self());
  // The index wraps to 0 on reaching c, so the swap happens there and not back at a.
  w.run_until([&] { return pf.current_point() == 0; }, 15);
  EXPECT_FALSE(w.obj("w1/walk").active_self());
  EXPECT_TRUE(w.obj("w1/sit").active_self());
  // The index stays 0 from c back to a, roughly seconds 14 to 24. Asking for a time past 30 skips
  // that stretch and waits for the second lap's wrap, near 38.
  w.run_until([&] { return pf.current_point() == 0 && w.now() > 30; }, 30);
  EXPECT_TRUE(w.obj("w1/sit").active_self()) << "later loops repeat the swap with no change";
}
