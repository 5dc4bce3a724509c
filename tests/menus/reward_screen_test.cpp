// The reward screen's coins and the daily bonus rule.
#include "menus/reward_screen.h"

#include "menu_fixture.h"

using namespace menus_test;
using ph::PlayerPrefs::GetInt;
using ph::PlayerPrefs::SetInt;

namespace {

const std::string kDaily = "Canvas/daily_bonus";
constexpr int64_t kDay = 86400;
// A whole number of days, 20148 * 86400, so an offset below kDay stays on the same date.
constexpr int64_t kMar1 = 1740787200;  // 2025-03-01T00:00:00Z

TEST(RewardScreen, ShowsTotalsAndAddsCoinsReadFresh) {
  GameScenes g;
  SetInt("TotalCash", 250);
  SetInt("TotalStars", 4);
  g.open("main_menu");
  auto& rv = g.get<RewardedVideo>("Canvas/reward_screen");
  EXPECT_EQ(RewardedVideo::Instance.get(), &rv);
  EXPECT_EQ(g.text("Canvas/reward_screen/t_total_coins"), "250");
  EXPECT_EQ(g.text("Canvas/reward_screen/t_total_stars"), "4");
  // The label shows the stored 250 while i_cash is still 0, so the field is no substitute for
  // TotalCash before a reward is given.
  EXPECT_EQ(rv.i_cash, 0);
  ASSERT_TRUE(g.press("Canvas/reward_screen/free_coins_btn"));
  ASSERT_TRUE(g.press("Canvas/watch_video_panel/coins_video_btn"));
  EXPECT_EQ(ph::PlayerPrefs::GetString("RewardType"), "Cashe");
  EXPECT_FALSE(g.shown("Canvas/watch_video_panel"));
  // The button recorded the reward type and closed the panel; the 100 coins come with this call.
  rv.GiveReward3();
  EXPECT_EQ(GetInt("TotalCash"), 350);
  EXPECT_EQ(g.text("Canvas/reward_screen/t_total_coins"), "350");
  SetInt("TotalCash", 1000);  // earned elsewhere meanwhile
  // Adding to the 350 left by the last reward would give 450; the stored 1000 must be read again
  // to reach 1100.
  rv.GiveReward3();
  EXPECT_EQ(GetInt("TotalCash"), 1100);
  EXPECT_EQ(rv.i_cash, 1100);
}

// The days of one player, each opening the menu and pressing OK on whatever is shown.
TEST(DailyBonus, OneClaimPerUtcDayPayingTheTableInOrder) {
  GameScenes g;
  struct Visit {
    int64_t at;
    bool popup;  // shown when the menu starts
    int paid;
  };
  // The amount follows the number of claims made, not the date: the third claim pays 40 although
  // it falls on day 5. The running total goes 35, 35, 50, 90, 90.
  const Visit visits[] = {
      {kMar1 + 10 * 3600, true, 35},            // first start
      {kMar1 + 23 * 3600 + 3599, false, 0},     // same day, 23:59:59
      {kMar1 + kDay, true, 15},                 // next day, midnight
      {kMar1 + 5 * kDay, true, 40},             // days missed: just the next amount
      {kMar1 + 4 * kDay, false, 0},             // the clock set back
  };
  int total = 0;
  for (const Visit& v : visits) {
    g.engine->set_utc(v.at);
    g.open("main_menu");
    auto& db = g.get<daily_bonus>(kDaily);
    EXPECT_EQ(g.shown(kDaily + "/pop_up"), v.popup) << v.at;
    if (v.popup) {
      EXPECT_EQ(g.text(kDaily + "/pop_up/pop_up_text"), "+" + std::to_string(v.paid));
    }
    db.press_ok();
    total += v.paid;
    EXPECT_EQ(GetInt("TotalCash"), total) << v.at;
    EXPECT_FALSE(g.shown(kDaily + "/pop_up"));
    EXPECT_TRUE(g.shown(kDaily + "/next_day"));
    db.press_ok();  // a second claim the same day pays nothing
    EXPECT_EQ(GetInt("TotalCash"), total) << v.at;
  }
  // The visit on day 4 must leave day 5 stored; writing the earlier day back would let day 5 be
  // claimed twice.
  EXPECT_EQ(GetInt(daily_bonus::kDayKey), daily_bonus::utc_day(kMar1 + 5 * kDay));
  EXPECT_EQ(GetInt(daily_bonus::kClaimsKey), 3);
  EXPECT_EQ(g.text("Canvas/reward_screen/t_total_coins"), std::to_string(total));
}

// With 19 claims stored, the next one takes the twentieth amount, 85. The one after it finds 20
// claims and starts the table over at 35.
TEST(DailyBonus, AmountsWrapAfterTheTwentieth) {
  GameScenes g;
  SetInt(daily_bonus::kClaimsKey, 19);
  g.engine->set_utc(kMar1);
  g.open("main_menu");
  g.get<daily_bonus>(kDaily).press_ok();
  EXPECT_EQ(GetInt("TotalCash"), 85);
  g.engine->set_utc(kMar1 + kDay);
  g.open("main_menu");
  ASSERT_TRUE(g.press(kDaily + "/pop_up/claim_btn"));
  EXPECT_EQ(GetInt("TotalCash"), 85 + 35);
}

TEST(DailyBonus, MenuButtonShowsThePopUpOrTheNextDayPanel) {
  GameScenes g;
  g.open("main_menu");
  ASSERT_TRUE(g.press(kDaily + "/pop_up/claim_btn"));
  ASSERT_TRUE(g.press(kDaily + "/next_day/next_day_ok"));
  EXPECT_FALSE(g.shown(kDaily + "/next_day"));
  ASSERT_TRUE(g.press("Canvas/main_menu_panel/daily_bonus_btn"));
  EXPECT_TRUE(g.shown(kDaily + "/next_day"));
  EXPECT_FALSE(g.shown(kDaily + "/pop_up"));
  // The scene is not opened again, so the button itself has to look at the clock. A full day added
  // to any time lands on the next UTC date.
  g.engine->set_utc(g.engine->utc_now() + kDay);
  ASSERT_TRUE(g.press("Canvas/main_menu_panel/daily_bonus_btn"));
  EXPECT_TRUE(g.shown(kDaily + "/pop_up"));
  EXPECT_FALSE(g.shown(kDaily + "/next_day"));
}

TEST(DailyBonus, WithoutTheRewardScreenNothingIsPaidAndTheClaimStaysDue) {
  ph::test::SceneFixture f({{"menu", R"({"objects": [
    {"name": "pop_up", "active": false, "ui": {"kind": "panel"}},
    {"name": "next_day", "active": false, "ui": {"kind": "panel"}},
    {"name": "bonus", "components": [{"type": "daily_bonus", "pop_up": "pop_up", "next_day": "next_day"}]}]})"}},
                           true);
  f.engine->load_scene(0);
  f.engine->frame();
  auto& db = f.get<daily_bonus>("bonus");
  EXPECT_TRUE(f.obj("pop_up").active_self());
  db.press_ok();
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalCash"), 0);
  // The pop-up closes and the next-day panel appears even though nothing was paid, so the panels
  // do not tell whether a claim went through; claim_due does.
  EXPECT_TRUE(db.claim_due());
  EXPECT_FALSE(f.obj("pop_up").active_self());
  EXPECT_TRUE(f.obj("next_day").active_self());
  EXPECT_TRUE(f.logged("daily bonus: no RewardedVideo"));
}

TEST(DailyBonus, DayNumbersAreUtcCalendarDays) {
  EXPECT_EQ(daily_bonus::utc_day(0), 0);
  EXPECT_EQ(daily_bonus::utc_day(kDay - 1), 0);
  EXPECT_EQ(daily_bonus::utc_day(kDay), 1);
  // The second before the epoch belongs to day -1; plain integer division would cut -1 / 86400 to
  // 0 and make day 0 two days long.
  EXPECT_EQ(daily_bonus::utc_day(-1), -1);
  EXPECT_EQ(daily_bonus::utc_day(kMar1), 20148);
}

}  // namespace
