// The result screen: award, unlock rules, double coins once, and the three buttons.
#include <gtest/gtest.h>

#include "ads/reward_routing.h"
#include "interaction/camera_raycast.h"
#include "level_fixture.h"
#include "menus/main_ui.h"
#include "menus/mode_selection.h"

using namespace level_test;

namespace {

constexpr const char* kComplete = "Canvas/level_complete";
constexpr const char* kFail = "Canvas/level_fail";

// The three saved values that a win may change. new_mode_highest counts from the first level of
// that mode, so level 21 is stored as 1 and level 24 as 4; mode2_open is a 0 or 1 flag.
struct Progress {
  int highest, new_mode_highest, mode2_open;
};

// Writes all three values, so that no case depends on what a key holds by default.
void set_progress(const Progress& p) {
  ph::PlayerPrefs::SetInt("HighestLevel", p.highest);
  ph::PlayerPrefs::SetInt("NewModeHighestLevel", p.new_mode_highest);
  ph::PlayerPrefs::SetInt("Mode2_Open", p.mode2_open);
}

Progress progress() {
  return {ph::PlayerPrefs::GetInt("HighestLevel"), ph::PlayerPrefs::GetInt("NewModeHighestLevel"),
          ph::PlayerPrefs::GetInt("Mode2_Open")};
}

// Opens the result screen as a level of `mode` ends.
void finish(LevelFixture& fx, int mode, int level, bool won) {
  // Mode, level and outcome must be in place before the scene opens, because the screen works out
  // its award and unlocks while opening. The outcome travels in a static of the level controller,
  // not in the saved settings.
  ph::PlayerPrefs::SetInt("SelectMode", mode);
  ph::PlayerPrefs::SetInt("SelectLevel", level);
  level_handeling::is_complete = won;
  fx.open("level_end");
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct UnlockCase {
  const char* name;
  int mode, level;
  Progress before, after;
};

class Unlock : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(Unlock, WinAwardsAndOpensByTheRules) {
  const UnlockCase& c = GetParam();
  LevelFixture fx;
  set_progress(c.before);
  // Starting from balances other than zero shows that the award is added and not just stored: 250
  // + 100 = 350 coins and 4 + 1 = 5 stars. This holds for all the cases, also those that open
  // nothing.
  ph::PlayerPrefs::SetInt("TotalCash", 250);
  ph::PlayerPrefs::SetInt("TotalStars", 4);
  finish(fx, c.mode, c.level, true);
  EXPECT_TRUE(fx.shown(kComplete));
  EXPECT_FALSE(fx.shown(kFail));
  Progress p = progress();
  EXPECT_EQ(p.highest, c.after.highest);
  EXPECT_EQ(p.new_mode_highest, c.after.new_mode_highest);
  EXPECT_EQ(p.mode2_open, c.after.mode2_open);
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalCash"), 350);
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalStars"), 5);
  EXPECT_EQ(fx.text("Canvas/level_complete/t_coin"), "100");
  EXPECT_EQ(fx.text("Canvas/level_complete/t_star"), "1");
  EXPECT_EQ(fx.text("Canvas/balances/t_totalCoins"), "350");
  EXPECT_EQ(fx.text("Canvas/balances/t_totalStars"), "5");
  EXPECT_TRUE(fx.logged("Selected Level " + std::to_string(c.level)));
  EXPECT_TRUE(fx.logged("Highest Level 0"));
}

// In mode 1 a win raises the highest level to the one won, never lowers it, and opens mode 2 from
// level 5 on. Replaying level 3 with 7 saved leaves the flag at 0, so it does not follow from the
// saved number alone. In mode -1 level 24 gives 24 - 20 = 4. The last levels, 12 and 28, raise
// nothing, even when the saved value is behind.
INSTANTIATE_TEST_SUITE_P(
    Rules, Unlock,
    ::testing::Values(UnlockCase{"first_win", 1, 1, {0, 0, 0}, {1, 0, 0}},
                      UnlockCase{"level4_opens_5", 1, 4, {3, 0, 0}, {4, 0, 0}},
                      UnlockCase{"level5_opens_mode2", 1, 5, {4, 0, 0}, {5, 0, 1}},
                      UnlockCase{"jump_ahead", 1, 8, {3, 0, 0}, {8, 0, 1}},
                      UnlockCase{"replay_changes_nothing", 1, 3, {7, 0, 0}, {7, 0, 0}},
                      UnlockCase{"same_level_again", 1, 7, {7, 0, 1}, {7, 0, 1}},
                      UnlockCase{"level12_never_raises", 1, 12, {11, 0, 1}, {11, 0, 1}},
                      UnlockCase{"new_mode_first", -1, 21, {2, 0, 0}, {2, 1, 0}},
                      UnlockCase{"new_mode_next", -1, 24, {0, 3, 0}, {0, 4, 0}},
                      UnlockCase{"new_mode_replay", -1, 23, {0, 5, 0}, {0, 5, 0}},
                      UnlockCase{"level28_never_raises", -1, 28, {0, 7, 0}, {0, 7, 0}},
                      UnlockCase{"level28_even_when_behind", -1, 28, {0, 6, 0}, {0, 6, 0}},
                      UnlockCase{"other_mode_opens_nothing", 0, 5, {2, 0, 0}, {2, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultScreen, LossAwardsNothingAndShowsTheFailedPanel) {
  LevelFixture fx;
  set_progress({3, 2, 0});
  // Balances other than zero make a stray award visible, and also show that the totals are still
  // displayed after a loss.
  ph::PlayerPrefs::SetInt("TotalCash", 40);
  ph::PlayerPrefs::SetInt("TotalStars", 2);
  finish(fx, 1, 4, false);
  EXPECT_FALSE(fx.shown(kComplete));
  EXPECT_TRUE(fx.shown(kFail));
  Progress p = progress();
  EXPECT_EQ(p.highest, 3);
  EXPECT_EQ(p.new_mode_highest, 2);
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalCash"), 40);
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalStars"), 2);
  EXPECT_EQ(fx.text("Canvas/balances/t_totalCoins"), "40");
  EXPECT_EQ(fx.text("Canvas/balances/t_totalStars"), "2");
  // A reward arriving anyway doubles nothing.
  level_end::Instance->GiveReward2();
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalCash"), 40);
}

TEST(ResultScreen, DoubleCoinsAddsTwoHundredAndAStarOnce) {
  LevelFixture fx;
  ph::PlayerPrefs::SetInt("TotalCash", 0);
  finish(fx, 1, 2, true);
  camera_raycast::i_stars = 3;  // stars collected in the level do not count: the award is 1
  // The second opening must set the star count back to 1, whatever the level left in it.
  fx.open("level_end");
  ASSERT_TRUE(fx.shown("Canvas/level_complete/double_cash"));
  EXPECT_EQ(camera_raycast::i_stars, 1);
  // Read after both openings, since each may pay its own award; the checks below then measure the
  // reward alone.
  const int cash = ph::PlayerPrefs::GetInt("TotalCash"), stars = ph::PlayerPrefs::GetInt("TotalStars");
  // The reward comes back through the ad layer's routing, as a watched video's does.
  EXPECT_TRUE(Corvane::RewardRouting::grant("dubleCoins"));
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalCash"), cash + 200);
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalStars"), stars + 1);
  // The coin text shows the 200 that the reward brings, while the star text adds up the screen's
  // own star and the extra one.
  EXPECT_EQ(fx.text("Canvas/level_complete/t_coin"), "200");
  EXPECT_EQ(fx.text("Canvas/level_complete/t_star"), "2") << "the stars of this screen in all";
  EXPECT_EQ(fx.text("Canvas/balances/t_totalCoins"), std::to_string(cash + 200));
  EXPECT_EQ(fx.text("Canvas/balances/t_totalStars"), std::to_string(stars + 1));
  EXPECT_FALSE(fx.shown("Canvas/level_complete/double_cash"));
  // A second grant of the same reward must find the doubling already used up.
  level_end::Instance->GiveReward2();
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalCash"), cash + 200) << "doubled twice";
}

TEST(ResultScreen, DoubleCoinsButtonAsksForAVideo) {
  LevelFixture fx;
  finish(fx, 1, 2, true);
  ASSERT_TRUE(fx.press("Canvas/level_complete/double_cash"));
  // The request stores which reward is wanted, under the same name that the reward routing is
  // given when it pays out. With no ad manager nothing is granted, so the button has to remain for
  // another try.
  EXPECT_EQ(ph::PlayerPrefs::GetString("RewardType"), "dubleCoins");
  EXPECT_TRUE(fx.logged("no ad manager: no rewarded video"));
  EXPECT_TRUE(fx.shown("Canvas/level_complete/double_cash")) << "the button stays until the reward";
}

TEST(ResultScreen, NextSetsTheMenuReturnFlagsByMode) {
  struct Case {
    int mode;
    bool won;
    const char* log;
    bool from_next, from_new_mode;
  };
  // The third row is the subtle one: a lost level of mode -1 takes the same way back as mode 1, so
  // the new mode's return flag needs both the mode and a win.
  for (const Case& c : {Case{1, true, "mode 1", true, false}, Case{-1, true, "mode 2", false, true},
                        Case{-1, false, "mode 1", true, false}}) {
    LevelFixture fx;
    // Both flags start as the opposite of what is expected, so a flag that the button forgets to
    // write fails the test.
    main_UI::isFromNext = !c.from_next;
    NewMode::isfromnewmodenext = !c.from_new_mode;
    finish(fx, c.mode, c.mode == -1 ? 22 : 3, c.won);
    ASSERT_TRUE(fx.press(c.won ? "Canvas/level_complete/complete_next" : "Canvas/level_fail/fail_next"));
    EXPECT_TRUE(fx.logged(c.log)) << c.mode;
    EXPECT_EQ(main_UI::isFromNext, c.from_next) << c.mode;
    EXPECT_EQ(NewMode::isfromnewmodenext, c.from_new_mode) << c.mode;
    fx.e().frame();
    EXPECT_EQ(fx.e().scene_name(), "main_menu");
  }
}

TEST(ResultScreen, RetryShowsLoadingForFiveSecondsThenReplays) {
  LevelFixture fx;
  finish(fx, 1, 6, false);
  ASSERT_TRUE(fx.press("Canvas/level_fail/fail_retry"));
  EXPECT_TRUE(fx.shown("Canvas/loading"));
  // 300 frames are exactly 5 s, and the result screen must still be up at that point. The two
  // frames after it let the wait run out and the scene change take effect.
  fx.e().run_frames(300);
  EXPECT_EQ(fx.e().scene_name(), "level_end");
  fx.e().run_frames(2);
  EXPECT_EQ(fx.e().scene_name(), "sample scene");
  EXPECT_EQ(fx.lh().i_level, 6);
}

TEST(ResultScreen, MenuLeavesAtOnce) {
  LevelFixture fx;
  finish(fx, 1, 6, true);
  ASSERT_TRUE(fx.press("Canvas/level_complete/complete_menu"));
  // Unlike retry, the menu button has no loading wait: a single frame is enough for the scene
  // change.
  fx.e().frame();
  EXPECT_EQ(fx.e().scene_name(), "main_menu");
}

}  // namespace
