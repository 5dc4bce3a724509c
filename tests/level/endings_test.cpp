// How a level ends: the player's endings at the exit (1 to 20) and by the flag alone (21 to 28),
// the final cut scenes of 11 and 12, losing zones and caught sequences.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "platform/audio.h"
#include "platform/physics.h"

using namespace level_test;

namespace {

// Rows are matched by their level field, so their position in kFinals doesn't matter here. A level
// without a row throws, which fails the test instead of comparing against made-up data.
const FinalRow& final_of(int level) {
  for (const FinalRow& f : kFinals)
    if (f.level == level) return f;
  throw std::logic_error("no row");
}

// Plays a level up to the point where the player walks: the Player component has started.
void release(LevelFixture& fx, int level) {
  // Levels 21 to 28 are played with SelectMode -1, the others with 1.
  fx.play(level, level >= 21 ? -1 : 1);
  // The scene file leaves the player inactive, so the component starts only once it is switched on
  // here. That skips the instruction panel and the opening cut scene.
  fx.obj("player").SetActive(true);
  fx.e().frame();
}

// Calls the trigger handler directly with the exit zone's collider, so the outcome depends on the
// zone's tag and the level flags, not on movement or a physics step.
void enter_exit(LevelFixture& fx) {
  fx.obj("player").get<Player>()->OnTriggerEnter(*fx.obj("exit_zone").get<ph::Collider>());
}

// When each level's ending wins: seconds after it starts, or -1 when another script decides.
float win_after(int level) {
  // Levels 3 to 5 and 7 to 10 repeat the durations of their kFinals rows as literals. The default
  // reads the row instead, for example 6.5 for level 13.
  switch (level) {
    case 1: case 2: case 6: return -1;
    case 3: return 12;
    case 4: return 22;
    case 5: return 25;
    case 7: return 20;
    case 8: return 15;
    case 9: return 19;
    case 10: return 20;
    case 21: case 22: case 27: return 0;
    default: return final_of(level).duration;  // 11 and 12 by their cut scene, the rest by Player
  }
}

class Ending : public ::testing::TestWithParam<int> {};

// One body covers both kinds of ending. Up to level 20 the flag must do nothing until the exit is
// entered; from 21 on, the next frame alone must end the level. After that both share the checks
// on hidden objects, timing and the result scene.
TEST_P(Ending, WinsAtTheRightMomentWithTheRightCutScene) {
  const int n = GetParam();
  const FinalRow& row = final_of(n);
  LevelFixture fx;
  release(fx, n);
  // Has to hold first, or the later check that the player is hidden would pass without any ending.
  // The flag is set after release() because the player's start clears old flags.
  ASSERT_TRUE(fx.shown("player"));
  *Player::flag(n) = true;
  if (n <= 20) {
    fx.e().run_frames(3);
    EXPECT_TRUE(fx.shown("player")) << "the flag alone ends only levels 21 to 28";
    enter_exit(fx);
    EXPECT_TRUE(fx.logged("Enter exit_point"));
  } else {
    fx.e().frame();
    EXPECT_FALSE(*Player::flag(n)) << "the per-frame ending clears its flag";
  }
  EXPECT_FALSE(fx.shown("player"));
  EXPECT_FALSE(fx.shown("Canvas/canvas_"));
  // Levels 21, 22 and 27 have a null final_scene, so there is no cut scene object to look for.
  if (row.final_scene) {
    EXPECT_TRUE(fx.shown(std::string("finals/") + row.final_scene));
  }
  if (row.walker) {
    // The fixture creates the walkers active, so a hidden one proves that the ending switched it
    // off.
    EXPECT_FALSE(fx.shown(std::string("finals/") + row.walker));
  }

  const float t = win_after(n);
  if (t < 0) {
    // Forty seconds outlasts the longest duration in kFinals, 25, so a win by timer would have
    // shown itself by then.
    fx.seconds(40);
    EXPECT_EQ(fx.e().scene_name(), "sample scene") << "this level's win belongs to its teacher script";
    return;
  }
  // A zero must skip this block: the unsigned frame count less one would wrap round to a huge
  // number.
  if (t > 0) {
    // Stops one frame short of the win at 60 frames a second: 6.5 s gives 390 - 1 = 389 frames.
    // Taking off 1e-6 keeps a product just above a whole number from rounding up to an extra
    // frame.
    fx.e().run_frames(static_cast<uint64_t>(std::ceil(t * 60 - 1e-6)) - 1);
    EXPECT_EQ(fx.e().scene_name(), "sample scene") << "won too early";
    EXPECT_FALSE(level_handeling::is_complete);
  }
  fx.e().run_frames(2);  // the delayed win, then the scene switch
  EXPECT_EQ(fx.e().scene_name(), "level_end");
  EXPECT_TRUE(level_handeling::is_complete);
  EXPECT_TRUE(level_end::Instance->won());
}

// The upper bound of Range is exclusive, so this runs levels 1 to 28.
INSTANTIATE_TEST_SUITE_P(Levels, Ending, ::testing::Range(1, 29),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

TEST(PlayerEndings, ExitBeforeTheObjectiveDoesNothing) {
  LevelFixture fx;
  release(fx, 12);
  enter_exit(fx);
  EXPECT_TRUE(fx.logged("Enter exit_point"));
  EXPECT_TRUE(fx.shown("player"));
  EXPECT_FALSE(fx.shown("finals/L12_finalCutScene"));
}

TEST(PlayerEndings, OtherZonesOnlyLog) {
  LevelFixture fx;
  release(fx, 3);
  Player::is_tvBreak = true;
  // The level's flag is already set, so the changed tag is the one thing that keeps this from
  // being a win.
  fx.obj("exit_zone").set_tag("door1");
  enter_exit(fx);
  EXPECT_TRUE(fx.logged("Enter door1"));
  EXPECT_TRUE(fx.shown("player"));
}

TEST(PlayerEndings, FlagsOfAnEarlierLevelAreClearedWhenThePlayerStarts) {
  LevelFixture fx;
  // The flag is static and outlives a scene, so it is set before release() to imitate a leftover
  // from an earlier level.
  Player::is_MobilePicked = true;  // level 11 won before
  release(fx, 12);
  EXPECT_FALSE(Player::is_MobilePicked);
  enter_exit(fx);
  EXPECT_TRUE(fx.shown("player"));
}

TEST(PlayerEndings, LevelThreeLogsAndFinalMusicFollowsOneSecondLater) {
  LevelFixture fx;
  release(fx, 3);
  Player::is_tvBreak = true;
  // Drops sounds recorded while the level was opening, so the counts below belong to the ending.
  ph::Audio::clear_recorded();
  enter_exit(fx);
  EXPECT_TRUE(fx.logged("Level3"));
  EXPECT_GT(fx.plays("LevelController/completeSound"), 0);
  // 59 frames must stay silent and the 60th completes the second.
  fx.e().run_frames(59);
  EXPECT_EQ(fx.plays("LevelController/cutsceneMusic"), 0);
  fx.e().run_frames(1);
  EXPECT_GT(fx.plays("LevelController/cutsceneMusic"), 0);
}

TEST(PlayerEndings, NoFinalMusicWithoutFinalCutScene) {
  LevelFixture fx;
  release(fx, 22);
  ph::Audio::clear_recorded();
  Player::is_keypicked = true;
  // Two seconds is past the one-second delay of the final music, so silence here means that it was
  // never started.
  fx.seconds(2);
  for (auto& ev : ph::Audio::recorded()) EXPECT_NE(ev.source, "LevelController/cutsceneMusic");
  EXPECT_EQ(fx.e().scene_name(), "level_end");
}

TEST(PlayerEndings, LevelThirteenLogsItsFinalCutScene) {
  LevelFixture fx;
  release(fx, 13);
  Player::is_PursePicked = true;
  enter_exit(fx);
  EXPECT_TRUE(fx.logged("In Level 13 final cutscene"));
  // The expected 6.5 is the duration in level 13's kFinals row; change both together.
  EXPECT_FLOAT_EQ(fx.obj("player").get<Player>()->camlength_seconds(), 6.5f);
}

// ---------------------------------------------------------------------------------------------
// Losing

TEST(Losing, TriggerZoneLosesFiveSecondsAfterThePlayerEnters) {
  // The zone spans z 9 to 11 while the player starts at the origin, so nothing fires on load. The
  // marker makes the event visible: OnEnterLosePoint calls showHintPanel, which activates it.
  ph::test::SceneFixture f({{"sample scene", R"({"objects": [
      {"name": "player", "tag": "Player", "collider": {"size": [0.6, 1.8, 0.6], "kinematic": true}},
      {"name": "fallen", "active": false},
      {"name": "marker", "active": false},
      {"name": "hint", "components": [{"type": "level_hint", "hint_panel": "marker",
        "hint1_val": [1,1,1,1,1], "hint2_val": [1,1,1,1,1], "hint3_val": [1,1,1,1,1], "hint4_val": [1,1,1,1,1]}]},
      {"name": "zone", "position": [0, 0, 10], "collider": {"trigger": true, "size": [2, 2, 2]},
       "components": [{"type": "failtrigger", "loosingPlayer": "fallen",
         "OnEnterLosePoint": [{"object": "hint", "component": "level_hint", "method": "showHintPanel"}]}]}]})"},
                            {"level_end", ph::test::read_text(ph::test::source_scenes() / "level_end.json")}},
                           true);
  f.dir.write("scenes/templates/ui.json", ph::test::read_text(ph::test::source_scenes() / "templates" / "ui.json"));
  f.engine->load_scene("sample scene");
  f.engine->frame();
  level_handeling::is_complete = true;  // a stale win must not survive a loss
  f.obj("player").transform().set_position({0, 0, 10});
  f.engine->frame();
  EXPECT_FALSE(f.obj("player").active_self());
  EXPECT_TRUE(f.obj("fallen").active_self());
  EXPECT_TRUE(f.obj("marker").active_self()) << "OnEnterLosePoint was not raised";
  int frames = 0;
  // The cap of 1000 frames ends the loop if the result scene never loads; the check below then
  // fails instead of hanging.
  while (f.engine->scene_name() != "level_end" && frames < 1000) {
    f.engine->frame();
    ++frames;
  }
  // Five seconds at 60 frames a second is 300 frames, with two frames of slack either way.
  EXPECT_NEAR(frames, 300, 2);
  EXPECT_FALSE(level_handeling::is_complete);
  EXPECT_FALSE(level_end::Instance->won());
  EXPECT_TRUE(f.logged_line("Kill Player Now"));
}

TEST(Losing, TriggerZoneIgnoresAnythingButThePlayer) {
  ph::test::SceneFixture f({{"s", R"({"objects": [
      {"name": "ball", "tag": "Untagged", "collider": {"size": [0.5, 0.5, 0.5], "kinematic": true}},
      {"name": "zone", "collider": {"trigger": true, "size": [2, 2, 2]},
       "components": [{"type": "failtrigger"}]}]})"}});
  f.engine->load_scene("s");
  // The ball overlaps the zone from the start. 400 frames is longer than the 300 a loss takes, so
  // a wrongly started one would have changed the scene.
  f.engine->run_frames(400);
  EXPECT_TRUE(f.obj("ball").active_self());
  EXPECT_EQ(f.engine->scene_name(), "s");
}

TEST(Losing, CaughtSequenceLoadsTheResultAfterItsDelay) {
  ph::test::SceneFixture f({{"s", R"({"objects": [
      {"name": "walker"},
      {"name": "caught", "active": false, "components": [{"type": "char_caught", "m2l3TeacherWalk": "walker", "delay": 2}]}]})"},
                            {"level_end", R"({"objects": []})"}});
  f.engine->load_scene("s");
  // These frames pass while the object is inactive and must not count towards its delay.
  f.engine->run_frames(10);
  level_handeling::is_complete = false;
  f.obj("caught").SetActive(true);
  f.engine->frame();
  EXPECT_FALSE(f.obj("walker").active_self());
  // With the frame above this makes 120, exactly the 2 s delay, and the scene must still be there;
  // two more frames allow for the load.
  f.engine->run_frames(119);
  EXPECT_EQ(f.engine->scene_name(), "s");
  f.engine->run_frames(2);
  EXPECT_EQ(f.engine->scene_name(), "level_end");
  EXPECT_FALSE(level_handeling::is_complete);
}

}  // namespace
