// The level controller over all 28 levels: the objective typed, OK, the opening cut scene, the
// release of the player, the first instruction and the skip key; replays with skip; the shared
// typewriter; pause, resume and retry.
#include <gtest/gtest.h>

#include "engine/input_state.h"
#include "level_fixture.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/lighting.h"
#include "platform/text.h"
#include "platform/time.h"

using namespace level_test;

namespace {

// Levels 21 to 28 run in mode -1 and the others in mode 1. A level played with the wrong mode
// would not match its row, because the controller turns a mode such as 2 into 1.
int mode_of(int level) { return level >= 21 ? -1 : 1; }
constexpr const char* kObjective = "Canvas/instructional_panel/instruction_text";
constexpr const char* kOk = "Canvas/instructional_panel/ok_btn";
constexpr const char* kTInst = "Canvas/canvas_/t_inst";

// The parameter is the level number, counted from 1, while kRows counts from 0; that is why the
// tests read kRows[n - 1].
class EveryLevel : public ::testing::TestWithParam<int> {};

// The whole first play of one level, frame by frame.
TEST_P(EveryLevel, FirstPlayTypesReleasesAndMarksTheSkipKey) {
  const int n = GetParam();
  const LevelRow& row = kRows[n - 1];
  LevelFixture fx;
  fx.play(n, mode_of(n));
  level_handeling& lh = fx.lh();
  const std::string objective = lh.str;
  // Counted in UTF-16 units because the typewriter steps by them. The byte size of the string
  // would be larger for a text with an apostrophe or ellipsis outside ASCII, and the frame counts
  // below would be wrong.
  const size_t chars = ph::utf16_length(objective);
  EXPECT_TRUE(fx.logged("Level : " + std::to_string(n)));
  EXPECT_EQ(level_handeling::i_score, 100);
  EXPECT_FALSE(fx.shown("Canvas/skipCanvas_")) << "no skip button on a first play";

  // One character per 0.06 s: at 1/60 s frames, every 4th frame; the first at once.
  EXPECT_EQ(fx.text(kObjective), ph::utf16_prefix(objective, 1));
  // 0.06 s is 3.6 frames, so a step falls due on the 4th frame, and the wait starts afresh after
  // each step instead of carrying the rest over.
  fx.e().run_frames(4);
  EXPECT_EQ(fx.text(kObjective), ph::utf16_prefix(objective, 2));
  // The last character is due 4 * (chars - 1) frames after the first. Four have run, and one is
  // held back to check the frame before it: 48 characters give 188 - 4 - 1 = 183. The arithmetic
  // is unsigned, so an objective needs at least 3 characters.
  fx.e().run_frames(4 * (chars - 1) - 4 - 1);
  EXPECT_EQ(fx.text(kObjective), ph::utf16_prefix(objective, chars - 1));
  fx.e().frame();
  EXPECT_EQ(fx.text(kObjective), objective);
  // One more step 0.06 s later ends the typing; the OK button comes 1 s after that.
  fx.e().run_frames(4 + 60 - 1);
  EXPECT_FALSE(fx.shown(kOk));
  fx.e().frame();
  EXPECT_TRUE(fx.shown(kOk));

  // OK: the cut scene starts in the next frame.
  ASSERT_TRUE(fx.press(kOk));
  // The press sets the flag and hides the panel within the call itself, before another frame has
  // run.
  EXPECT_TRUE(level_handeling::is_time);
  EXPECT_FALSE(fx.shown("Canvas/instructional_panel"));
  fx.e().frame();
  EXPECT_TRUE(lh.is_level_enable);
  EXPECT_TRUE(fx.shown("levels/level" + std::to_string(n)));
  const std::string cut = "levels/level" + std::to_string(n) + "/" + row.cut_scene;
  EXPECT_TRUE(fx.shown(cut));
  EXPECT_FALSE(fx.shown("player"));

  // Released after the level's time (the fixture's cut scene lasts that long for 13 to 28).
  const int release_frames = static_cast<int>(std::ceil(row.release * 60.0 - 1e-6));
  // The small amount taken off before rounding up keeps a product like 720.0000001 from becoming
  // 721 frames. A 12 s release gives 720, so 719 frames run here and the next one must release the
  // player.
  fx.e().run_frames(release_frames - 1);
  EXPECT_FALSE(fx.shown("player")) << "released early";
  EXPECT_FALSE(level_handeling::isCutSceneSkip);
  fx.e().frame();
  EXPECT_TRUE(fx.shown("player")) << "not released after " << row.release << " s";
  EXPECT_TRUE(level_handeling::isCutSceneSkip);
  EXPECT_TRUE(fx.shown("Canvas/canvas_"));
  EXPECT_EQ(fx.shown(cut), n == 1) << "level 1 keeps its cut scene";
  // The key is written at the release, not when the level opens, so a level left during its first
  // cut scene still counts as a first play.
  EXPECT_EQ(ph::PlayerPrefs::GetInt(row.skip_key), 1);

  // The first instruction, typed from its first character.
  EXPECT_EQ(fx.text(kTInst), ph::utf16_prefix(row.instruction, 1));
  // The release frame has already typed the first character, which leaves 4 frames for each of the
  // others. The 30 frames after that cover the closing step, which must leave the text as it is.
  fx.e().run_frames(4 * (ph::utf16_length(row.instruction) - 1));
  EXPECT_EQ(fx.text(kTInst), row.instruction);
  fx.e().run_frames(30);
  EXPECT_EQ(fx.text(kTInst), row.instruction);
}

// A replay: the skip button appears with the cut scene, releases at once, and the delayed
// release later changes nothing.
TEST_P(EveryLevel, ReplaySkipReleasesAtOnceAndTheLateReleaseDoesNothing) {
  const int n = GetParam();
  const LevelRow& row = kRows[n - 1];
  LevelFixture fx;
  // Set before play so that the level starts as one already seen; this stands in for a whole first
  // run up to its release.
  ph::PlayerPrefs::SetInt(row.skip_key, 1);
  fx.play(n, mode_of(n));
  EXPECT_FALSE(fx.shown("Canvas/skipCanvas_")) << "the skip button waits for the cut scene";
  fx.press_ok_when_shown();
  EXPECT_TRUE(fx.shown("Canvas/skipCanvas_"));
  // Two seconds must be shorter than the release time in each row, or the player would already be
  // out and the press would prove nothing.
  fx.seconds(2);
  ASSERT_TRUE(fx.press("Canvas/skipCanvas_/skip_btn"));
  EXPECT_TRUE(fx.shown("player"));
  EXPECT_FALSE(fx.shown("Canvas/skipCanvas_"));
  EXPECT_EQ(fx.shown("levels/level" + std::to_string(n) + "/" + row.cut_scene), n == 1);
  fx.e().run_frames(4 * ph::utf16_length(row.instruction) + 4);
  EXPECT_EQ(fx.text(kTInst), row.instruction);
  // Counted once typing has ended, since the typewriter logs at its steps. The text alone could
  // not show a second typing, because the same instruction would have been typed to its end again
  // by the time it is read.
  size_t lines = fx.e().log_lines().size();
  fx.seconds(row.release + 1);
  EXPECT_EQ(fx.text(kTInst), row.instruction);
  EXPECT_EQ(fx.e().log_lines().size(), lines) << "the late release typed again";
  EXPECT_EQ(ph::PlayerPrefs::GetInt(row.skip_key), 1);
}

// Range leaves out its upper end, so 29 gives levels 1 to 28. The name function makes a failure
// read as level7 instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 29),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

// ---------------------------------------------------------------------------------------------

TEST(LevelSetup, ModeIsForcedToOneUnlessNewMode) {
  {
    // The inner block ends this fixture before the next one is built. Mode 2 has to be replaced
    // both in the saved setting and in the controller, so both are checked.
    LevelFixture fx;
    fx.play(3, 2);
    EXPECT_TRUE(fx.logged("making mode 1"));
    EXPECT_EQ(ph::PlayerPrefs::GetInt("SelectMode"), 1);
    EXPECT_EQ(fx.lh().i_mode, 1);
    EXPECT_FALSE(fx.shown("props/mode2"));
  }
  LevelFixture nm;
  nm.play(21, -1);
  EXPECT_TRUE(nm.logged("mode is -1"));
  EXPECT_TRUE(nm.shown("props/mode2"));
}

TEST(LevelSetup, ThemeObjectsFollowGameMode) {
  // The empty theme is the case where neither theme object may show, while the map stays visible
  // under all three.
  for (std::string theme : {"DreadTutor", "DreadPhantom", ""}) {
    LevelFixture fx;
    ph::PlayerPrefs::SetString("GameMode", theme);
    fx.play(2);
    EXPECT_EQ(fx.shown("props/DreadTutor"), theme == "DreadTutor") << theme;
    EXPECT_EQ(fx.shown("props/DreadPhantom"), theme == "DreadPhantom") << theme;
    EXPECT_TRUE(fx.shown("props/map"));
  }
}

TEST(LevelSetup, LevelOneGuidanceOnlyOnTheFirstPlay) {
  {
    LevelFixture first;
    first.play(1);
    EXPECT_TRUE(first.shown("props/l1Arrow"));
    EXPECT_TRUE(first.shown("props/l1Star"));
  }
  LevelFixture replay;
  ph::PlayerPrefs::SetInt("Level1Skp", 1);
  replay.play(1);
  EXPECT_FALSE(replay.shown("props/l1Arrow"));
  EXPECT_FALSE(replay.shown("props/l1Star"));
}

TEST(LevelSetup, PerLevelSceneChanges) {
  {
    LevelFixture fx;
    fx.play(4);
    EXPECT_TRUE(fx.shown("props/M2_DoorLock"));
  }
  {
    LevelFixture fx;
    fx.play(17);
    EXPECT_FALSE(fx.shown("props/originalketchup"));
  }
  {
    LevelFixture fx;
    fx.play(13);
    EXPECT_TRUE(fx.logged("In lvl 13"));
    EXPECT_FLOAT_EQ(fx.lh().camlength, 9.5f);
  }
  {
    LevelFixture fx;
    fx.play(21, -1);
    // In the three position checks of this test the expected x equals the level number, so a
    // player placed at another level's spot fails.
    EXPECT_EQ(fx.obj("player").transform().position(), ph::Vec3(21, 0, 5));
  }
  {
    LevelFixture fx;
    fx.play(24, -1);
    EXPECT_EQ(ph::RenderSettings::ambientLight(), ph::Vec4(0, 0, 0, 1));
    EXPECT_EQ(fx.obj("player").transform().position(), ph::Vec3(24, 0, 1));
  }
  LevelFixture fx;
  fx.play(28, -1);
  EXPECT_FALSE(fx.shown("props/digitallock"));
  EXPECT_FALSE(fx.shown("props/planks"));
  EXPECT_EQ(fx.obj("props/door2_obj").tag(), "Untagged");
  EXPECT_EQ(fx.obj("props/Door_2").get<ph::Animator>()->current_state(), "open");
  EXPECT_EQ(fx.obj("player").transform().position(), ph::Vec3(28, 0, 1));
}

TEST(LevelSetup, ObjectiveTextsAreTypedAsStored) {
  LevelFixture fx;
  fx.play(6);
  // The comparison is exact, so the missing apostrophe and the spaces around the dash belong to
  // the expected text. Tidying the stored objective would fail here.
  EXPECT_EQ(fx.lh().str, "Its Teacher gym time.Teacher is on the first - floor room.");
  fx.play(1);
  // The apostrophe and the ellipsis are one character each.
  EXPECT_EQ(ph::utf16_length(fx.lh().str), 48u);
}

TEST(LevelSetup, LevelOutsideTheRangeStillTypesAndShowsOk) {
  LevelFixture fx;
  fx.play(0);
  EXPECT_EQ(level_handeling::i_score, 0);
  // A negative result is taken to mean that the limit ran out. Of the 200 frames, 64 go to the
  // closing step and the 1 s delay, which leaves room for about 35 characters.
  EXPECT_GE(fx.frames_until([&] { return fx.shown(kOk); }, 200), 0);
  ASSERT_TRUE(fx.press(kOk));
  fx.seconds(30);  // no cut scene, no release, and no crash
  EXPECT_FALSE(fx.shown("player"));
  EXPECT_TRUE(fx.logged("no level 0 to start"));
}

TEST(LevelSetup, WithoutInstructionTextTheOkButtonStillComes) {
  LevelFixture fx;
  fx.play(2);
  // The text is switched off after typing has begun, so the sequence that leads to OK must not
  // depend on the text being visible.
  fx.obj("Canvas/instructional_panel/instruction_text").SetActive(false);
  EXPECT_GE(fx.frames_until([&] { return fx.shown(kOk); }, 400), 0);
}

// A scene whose other subsystems have not wired their objects still plays every level.
TEST(LevelSetup, HalfWiredSceneToleratesMissingReferences) {
  for (int n : {1, 5, 14, 21, 25, 28}) {
    LevelFixture fx(/*wired=*/false);
    fx.play(n, mode_of(n));
    fx.press_ok_when_shown();
    // The extra 0.1 s is 6 frames past the release, so the check does not hang on the exact frame.
    fx.seconds(kRows[n - 1].release + 0.1);
    EXPECT_TRUE(fx.shown("player")) << n;
  }
}

// ---------------------------------------------------------------------------------------------
// Cut scene start and release rows

TEST(LevelRun, ReleaseShowsTheLevelsItemsAndLights) {
  // Names are relative to props. The hidden list holds what must be off after the release, so a
  // swap, such as the pizza moving from shelf to table in level 5, is checked on both sides.
  struct Case {
    int level;
    std::vector<std::string> shown, hidden;
  };
  const Case cases[] = {
      {2, {"l2_BowlonTable"}, {}},
      {5, {"pizza_on_table"}, {"pizza_on_shelf"}},
      {9, {"M2l3_particle", "cake_onTable"}, {}},
      {14, {"L14_usbplace", "L14_usb"}, {}},
      {21, {"L21_trap", "playerlight", "manuallock"}, {"DirectionalLight", "pcscreen"}},
      {22, {"L22_key", "playerlight", "manuallock"}, {"DirectionalLight", "pcscreen"}},
      {24, {"L24_screwdriver", "playerlight"}, {"DirectionalLight", "pcscreen"}},
      {26, {"L26_code", "pcscreen"}, {}},
  };
  for (const Case& c : cases) {
    LevelFixture fx;
    fx.play(c.level, mode_of(c.level));
    fx.press_ok_when_shown();
    fx.seconds(kRows[c.level - 1].release + 0.1);
    for (auto& s : c.shown) EXPECT_TRUE(fx.shown("props/" + s)) << c.level << " " << s;
    for (auto& h : c.hidden) EXPECT_FALSE(fx.shown("props/" + h)) << c.level << " " << h;
    std::string walker = kRows[c.level - 1].cut_scene;
    // The walking teacher shares the prefix of the cut scene's name: a name of the form
    // x_cut_scene leads to x_teacher_walk, and a bare cut_scene to teacher_walk.
    walker = walker.substr(0, walker.find("cut_scene")) + "teacher_walk";
    EXPECT_TRUE(fx.shown("levels/level" + std::to_string(c.level) + "/" + walker)) << c.level;
  }
}

TEST(LevelRun, NewModeCutSceneUntagsTheDoorAndLevel21StopsItsMusic) {
  {
    LevelFixture fx;
    fx.play(21, -1);
    fx.press_ok_when_shown();
    EXPECT_EQ(fx.obj("props/door2_obj").tag(), "Untagged");
    auto& music = *fx.obj("LevelController/cutsceneMusic").get<ph::AudioSource>();
    EXPECT_FALSE(music.isPlaying()) << "level 21 stops the music as the cut scene starts";
  }
  {
    // Level 22 is the contrast: it is in the same mode and at the same moment, but its music must
    // go on, so the stop is tied to the level and not to the mode.
    LevelFixture fx;
    fx.play(22, -1);
    fx.press_ok_when_shown();
    EXPECT_TRUE(fx.obj("LevelController/cutsceneMusic").get<ph::AudioSource>()->isPlaying());
  }
  LevelFixture fx;
  fx.play(13);
  fx.press_ok_when_shown();
  EXPECT_TRUE(fx.logged("Playing CutScene lvl 13"));
  fx.seconds(10);
  EXPECT_TRUE(fx.logged("Lvl 13 skp change from 0 to 1"));
}

TEST(LevelRun, LevelOneHidesTheFifthChildOfItsTeacher) {
  LevelFixture fx;
  fx.play(1);
  fx.press_ok_when_shown();
  fx.seconds(16.1);
  // The parts are named from 0, so the fifth child is part4. Its neighbour part3 is checked as
  // well, to catch an index that is off by one.
  EXPECT_FALSE(fx.shown("props/lvl1teacher/part4"));
  EXPECT_TRUE(fx.shown("props/lvl1teacher/part3"));
}

TEST(LevelRun, SkipBeforeTheCutSceneHasNoEffect) {
  LevelFixture fx;
  ph::PlayerPrefs::SetInt("Level2Skp", 1);
  fx.play(2);
  // The early call must be dropped and not remembered: the player is still hidden 1 s into the cut
  // scene. The later press then shows that the refused call did not block a real skip.
  fx.lh().ShowPlayer();  // as a binding would, before OK
  EXPECT_FALSE(level_handeling::isCutSceneSkip);
  EXPECT_FALSE(fx.shown("player"));
  fx.press_ok_when_shown();
  fx.seconds(1);
  EXPECT_FALSE(fx.shown("player"));
  ASSERT_TRUE(fx.press("Canvas/skipCanvas_/skip_btn"));
  EXPECT_TRUE(fx.shown("player"));
}

// ---------------------------------------------------------------------------------------------
// The typewriter is one channel

TEST(Typewriter, NewInstructionReplacesTheOneBeingTyped) {
  LevelFixture fx;
  fx.play(2);
  fx.press_ok_when_shown();
  fx.seconds(27.1);
  level_handeling& lh = fx.lh();
  lh.show_inst_String("Alpha alpha alpha");
  // Eight frames are two steps, which with the immediate first character makes three letters.
  fx.e().run_frames(8);
  EXPECT_EQ(fx.text(kTInst), "Alp");
  lh.show_inst_String("Beta");
  EXPECT_EQ(fx.text(kTInst), "B");
  std::vector<std::string> seen;
  // Only changes of the text are recorded. If the first typing were still alive, a piece of Alpha
  // would turn up between the steps of Beta. Beta needs 12 frames, so 80 also cover the closing
  // step that resets str_l and stops the key sound.
  for (int i = 0; i < 80; ++i) {
    fx.e().frame();
    if (seen.empty() || seen.back() != fx.text(kTInst)) seen.push_back(fx.text(kTInst));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"B", "Be", "Bet", "Beta"}));
  EXPECT_EQ(lh.str_l, 0);
  EXPECT_FALSE(fx.obj("LevelController/keyBoardtype").get<ph::AudioSource>()->isPlaying());
}

TEST(Typewriter, InstructionDuringTheObjectiveLeavesTheObjectiveWholeAndOkStillComes) {
  LevelFixture fx;
  fx.play(3);
  fx.e().run_frames(10);
  // Ten frames have typed three characters of the objective. As both texts share one channel, the
  // new one cuts the objective's typing short, and the controller fills in the rest at once so the
  // player can still read it.
  fx.lh().show_inst_String("Go");
  EXPECT_EQ(fx.text(kObjective), fx.lh().str);
  fx.e().run_frames(8);
  EXPECT_EQ(fx.text(kTInst), "Go");
  EXPECT_EQ(fx.text(kObjective), fx.lh().str) << "the objective typing did not resume";
  EXPECT_GE(fx.frames_until([&] { return fx.shown(kOk); }, 70), 0);
}

TEST(Typewriter, LogsTheCountAndTheTextBeforeEachStep) {
  LevelFixture fx;
  fx.play(2);
  fx.press_ok_when_shown();
  fx.seconds(27.1);
  // The expected strings follow the log's own spelling. A count of 0 and then 1 shows that the
  // line is written before the step adds its character.
  EXPECT_TRUE(fx.logged("lenghht0"));
  EXPECT_TRUE(fx.logged("lenghht1"));
  EXPECT_TRUE(fx.logged("StringP"));
}

// ---------------------------------------------------------------------------------------------
// Pause menu

TEST(PauseMenu, PauseStopsTheWaitsAndMutesResumeRestores) {
  LevelFixture fx;
  fx.play(4);  // released 12 s after OK
  fx.press_ok_when_shown();
  fx.seconds(5);
  fx.lh().canvas_->SetActive(true);  // the pause button sits on the in-play controls
  ASSERT_TRUE(fx.press("Canvas/canvas_/pause_btn"));
  EXPECT_TRUE(fx.shown("Canvas/pause_panel"));
  EXPECT_FLOAT_EQ(ph::Time::timeScale(), 0.000001f);
  EXPECT_FLOAT_EQ(ph::Audio::master_volume(), 0.f);
  // At this time scale 60 s of frames add only 0.00006 s of game time, so the release wait barely
  // moves. Of its 12 s, 5 have passed before the pause; 6.9 more make 11.9 and the player is still
  // hidden, and another 0.2 make 12.1.
  fx.seconds(60);
  EXPECT_FALSE(fx.shown("player")) << "the release ran while paused";
  ASSERT_TRUE(fx.press("Canvas/pause_panel/resume_btn"));
  EXPECT_FALSE(fx.shown("Canvas/pause_panel"));
  EXPECT_FLOAT_EQ(ph::Time::timeScale(), 1.f);
  EXPECT_FLOAT_EQ(ph::Audio::master_volume(), 1.f);
  fx.seconds(6.9);
  EXPECT_FALSE(fx.shown("player"));
  fx.seconds(0.2);
  EXPECT_TRUE(fx.shown("player"));
}

// The window turns Escape and the gamepad's Start into the platform's pause input; playUI reads it.
TEST(PauseMenu, ThePauseKeyOrGamepadButtonTogglesIt) {
  LevelFixture fx;
  fx.play(4);
  fx.press_ok_when_shown();
  ph::input_state().pressed.insert("escape");
  fx.e().frame();
  EXPECT_TRUE(fx.shown("Canvas/pause_panel"));
  EXPECT_FLOAT_EQ(ph::Time::timeScale(), 0.000001f);
  // The test does not remove the key itself. A press that lasted into this frame would toggle the
  // menu again and close it.
  fx.e().frame();
  EXPECT_TRUE(fx.shown("Canvas/pause_panel")) << "a pause lasts until the next press";
  ph::input_state().pause = true;
  fx.e().frame();
  EXPECT_FALSE(fx.shown("Canvas/pause_panel"));
  EXPECT_FLOAT_EQ(ph::Time::timeScale(), 1.f);
}

TEST(PauseMenu, RetryRestartsTheLevelFromItsObjective) {
  LevelFixture fx;
  fx.play(7);
  fx.press_ok_when_shown();
  fx.seconds(20);
  ASSERT_TRUE(fx.shown("player"));
  fx.obj("HUD").get<playUI>()->pause();
  ASSERT_TRUE(fx.press("Canvas/pause_panel/retry_btn"));
  EXPECT_FLOAT_EQ(ph::Time::timeScale(), 1.f);
  fx.e().frame();
  EXPECT_EQ(fx.e().scene_name(), "sample scene");
  // Fetched after the reload so that it refers to the new scene's controller. The flags checked
  // next are static and outlive a scene, so the restart has to clear them explicitly.
  level_handeling& lh = fx.lh();
  EXPECT_FALSE(level_handeling::is_time);
  EXPECT_FALSE(level_handeling::isCutSceneSkip);
  EXPECT_FALSE(lh.is_level_enable);
  EXPECT_EQ(fx.text(kObjective), ph::utf16_prefix(lh.str, 1));
  EXPECT_FALSE(fx.shown("player"));
  EXPECT_FALSE(fx.shown(kOk));
  EXPECT_TRUE(fx.shown("Canvas/instructional_panel"));
  EXPECT_FALSE(fx.shown("Canvas/pause_panel"));
  EXPECT_EQ(ph::PlayerPrefs::GetInt("SelectLevel"), 7);
}

TEST(PauseMenu, MenuLeavesForTheMainMenuAndOkRestoresVolume) {
  LevelFixture fx;
  fx.play(2);
  // Muted beforehand so that the full volume seen after OK can only come from the OK press.
  ph::Audio::set_master_volume(0.f);
  fx.press_ok_when_shown();
  EXPECT_FLOAT_EQ(ph::Audio::master_volume(), 1.f);
  fx.obj("HUD").get<playUI>()->pause();
  fx.obj("HUD").get<playUI>()->menu();
  // The time scale is global, so leaving from a pause without restoring it would carry the near
  // standstill into the main menu.
  EXPECT_FLOAT_EQ(ph::Time::timeScale(), 1.f);
  fx.e().frame();
  EXPECT_EQ(fx.e().scene_name(), "main_menu");
}

TEST(PauseMenu, ClickSoundOnlyWithSoundOn) {
  for (int sound : {0, 1}) {
    LevelFixture fx;
    ph::PlayerPrefs::SetInt("Sound", sound);
    fx.play(2);
    // Drops the sounds recorded while the level was opening, so that only the click is counted.
    ph::Audio::clear_recorded();
    fx.obj("HUD").get<playUI>()->click_sound();
    EXPECT_EQ(fx.plays("LevelController/click") > 0, sound == 1);
  }
}

}  // namespace
