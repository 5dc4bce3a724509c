// The mode panel (mode 2 locked until it is opened) and the new-mode list (levels 21 to 28).
#include "menus/mode_selection.h"

#include "menu_fixture.h"
#include "menus/level_selection.h"
#include "menus/main_ui.h"

using namespace menus_test;
using ph::PlayerPrefs::GetInt;
using ph::PlayerPrefs::SetInt;

namespace {

const std::string kMode = "Canvas/mode_Selection";

// The locked mode button still takes the press; what stops the player is the pop-up, which opens
// in place of the level list. SelectMode becomes 2 all the same, so that value alone does not tell
// that the mode is open.
TEST(ModeSelectionTest, ModeTwoStaysLockedUntilOpened) {
  GameScenes g;
  g.open("main_menu");
  ASSERT_TRUE(g.press("Canvas/main_menu_panel/play_btn"));
  // The mode panel has its start in the frame after Play shows it, so the lock is checked once
  // that has run.
  g.engine->frame();
  EXPECT_TRUE(g.shown(kMode + "/mode2_btn/mode_lock"));
  EXPECT_FALSE(g.shown(kMode + "/mode_popUp"));
  ASSERT_TRUE(g.press(kMode + "/mode2_btn"));
  EXPECT_TRUE(g.shown(kMode + "/mode_popUp"));
  EXPECT_EQ(GetInt("SelectMode"), 2);  // written anyway
  EXPECT_TRUE(g.shown(kMode));
  EXPECT_FALSE(g.shown(kLevels));
  ASSERT_TRUE(g.press(kMode + "/mode_popUp/mode_popUp_ok"));
  EXPECT_FALSE(g.shown(kMode + "/mode_popUp"));
}

TEST(ModeSelectionTest, OpenModeTwoShowsTheSecondPage) {
  GameScenes g;
  SetInt("Mode2_Open", 1);
  g.open("main_menu");
  g.press("Canvas/main_menu_panel/play_btn");
  g.engine->frame();
  EXPECT_FALSE(g.shown(kMode + "/mode2_btn/mode_lock"));
  ASSERT_TRUE(g.press(kMode + "/mode2_btn"));
  EXPECT_EQ(GetInt("SelectMode"), 2);
  EXPECT_TRUE(g.shown(kLevels + "/chap2"));
  EXPECT_FALSE(g.obj(kLevels + "/chap1").active_self());
  EXPECT_FALSE(g.shown(kMode));
  // Back leads to the main menu, from where mode 1 must swap the two pages again.
  ASSERT_TRUE(g.press(kLevels + "/level_back_btn"));
  g.press("Canvas/main_menu_panel/play_btn");
  ASSERT_TRUE(g.press(kMode + "/mode1_btn"));
  EXPECT_TRUE(g.shown(kLevels + "/chap1"));
  EXPECT_FALSE(g.obj(kLevels + "/chap2").active_self());
}

TEST(ModeSelectionTest, ModePanelStartFollowsTheStoredMode) {
  GameScenes g;
  main_UI::isFromNext = true;  // the level selection is up first, so the mode panel finds it
  SetInt("SelectLevel", 2);
  SetInt("SelectMode", 1);
  g.open("main_menu");
  g.engine->frame();
  ASSERT_EQ(GetInt("chkVal"), 1);
  g.press(kLevels + "/level_back_btn");
  g.press("Canvas/main_menu_panel/play_btn");
  g.engine->frame();  // the mode panel starts: one more refresh
  EXPECT_EQ(GetInt("chkVal"), 0);
  // The level selection was closed by its back button, so the pages are judged by their own active
  // flags, not by what is on screen.
  EXPECT_TRUE(g.obj(kLevels + "/chap1").active_self());
  EXPECT_FALSE(g.obj(kLevels + "/chap2").active_self());
  EXPECT_FALSE(g.shown(kMode + "/mode_popUp"));
}

// A row pairs the stored progress with the number of levels it opens: progress + 1, held between 0
// and the 8 of the list. Stored 3 opens 21 to 24, 30 still opens 8 and -1 opens none.
struct NewModeCase {
  int highest;
  int open;  // new-mode levels open, from 21
};

class NewModeOpens : public ::testing::TestWithParam<NewModeCase> {};

TEST_P(NewModeOpens, LevelsUpToTheStoredProgress) {
  GameScenes g;
  SetInt("NewModeHighestLevel", GetParam().highest);
  g.open("main_menu");
  g.press("Canvas/main_menu_panel/play_btn");
  ASSERT_TRUE(g.press(kMode + "/new_mode_btn"));
  EXPECT_EQ(GetInt("SelectMode"), -1);
  EXPECT_TRUE(g.shown("Canvas/newmode"));
  EXPECT_FALSE(g.shown(kMode));
  EXPECT_TRUE(g.logged("new Mode highest level : " + std::to_string(GetParam().highest)));
  for (int n = 21; n <= 28; ++n) {
    std::string b = "Canvas/newmode/new_level_" + std::to_string(n);
    // With 4 open the bound is 25: level 24 can be pressed, 25 cannot and shows its lock.
    bool open = n < 21 + GetParam().open;
    EXPECT_EQ(g.pressable(b), open) << n;
    EXPECT_EQ(g.shown(b + "/new_lock_" + std::to_string(n)), !open) << n;
  }
  ASSERT_TRUE(g.press("Canvas/newmode/new_back_btn"));
  EXPECT_TRUE(g.shown(kMode));
  EXPECT_FALSE(g.shown("Canvas/newmode"));
}

INSTANTIATE_TEST_SUITE_P(Progress, NewModeOpens,
                         ::testing::Values(NewModeCase{0, 1}, NewModeCase{3, 4}, NewModeCase{7, 8}, NewModeCase{30, 8},
                                           NewModeCase{-1, 0}));

// No button is pressed: the static flag, set before the menu opens, is enough to bring up the
// list. SelectMode starts at 1 so that the -1 found afterwards must have been written on the way.
// Progress 2 puts the edge between 23 and 24.
TEST(NewModeTest, ReopensItselfAfterNextFromANewModeLevel) {
  GameScenes g;
  NewMode::isfromnewmodenext = true;
  SetInt("NewModeHighestLevel", 2);
  SetInt("SelectMode", 1);
  g.open("main_menu");
  EXPECT_TRUE(g.shown("Canvas/newmode"));
  EXPECT_EQ(GetInt("SelectMode"), -1);
  EXPECT_TRUE(g.pressable("Canvas/newmode/new_level_23"));
  EXPECT_FALSE(g.pressable("Canvas/newmode/new_level_24"));
}

TEST(NewModeTest, ALevelButtonStartsItsLevelThroughTheLevelSelection) {
  // Declared before the fixture so that it is destroyed after it.
  ph::test::TempDir scenes;
  GameScenes g(scenes_with_stub_gameplay(scenes));
  SetInt("NewModeHighestLevel", 7);
  g.open("main_menu");
  g.press("Canvas/main_menu_panel/play_btn");
  g.press(kMode + "/new_mode_btn");
  ASSERT_TRUE(g.press("Canvas/newmode/new_level_28"));
  EXPECT_EQ(GetInt("SelectLevel"), 28);
  EXPECT_TRUE(g.shown("Canvas/loading"));
  // The press stores the level and brings up the loading panel; the game scene must have replaced
  // the menu by the end of these frames.
  g.engine->run_frames(361);
  EXPECT_EQ(g.engine->scene_name(), "sample scene");
  EXPECT_EQ(GetInt("SelectMode"), -1);
}

TEST(NewModeTest, PanelButtons) {
  GameScenes g;
  g.open("main_menu");
  auto& nm = g.get<NewMode>("menu");
  nm.openmodeselectionpannel();
  EXPECT_TRUE(g.shown(kMode));
  EXPECT_FALSE(g.shown("Canvas/main_menu_panel"));
  nm.backfromModePannel();
  EXPECT_FALSE(g.shown(kMode));
  EXPECT_TRUE(g.shown("Canvas/main_menu_panel"));
}

}  // namespace
