// Hints: prices by counter from the shared lists, the counter stopping at 4, levels without
// hints, and the star video.
#include <gtest/gtest.h>

#include "ads/reward_routing.h"
#include "level_fixture.h"

using namespace level_test;

namespace {

// The fixture's lists: hint1_val 1..5, hint2_val 2..6, hint3_val 3..7, hint4_val 4..9.
struct HintRow {
  // A level's row ties together the preference key that counts its purchases, its opening price
  // and the object that a purchase reveals.
  int level;
  const char* counter;
  int first_price;  // element 0 of the level's list
  const char* hint;
};
// The opening price also tells which list a level uses, since the four lists begin with 1, 2, 3
// and 4. Levels 4 and 7 share level 1's list but keep their own counters.
const HintRow kHints[] = {
    {1, "Hint1Counter", 1, "hints/hint1"},   {2, "Hint2Counter", 2, "hints/hint2"},
    {3, "Hint3Counter", 3, "hints/hint3"},   {4, "M2Hint1Counter", 1, "hints/hint4"},
    {5, "M2Hint2Counter", 2, "hints/hint5"}, {6, "M2Hint3Counter", 3, "hints/hint6"},
    {7, "M3Hint1Counter", 1, "hints/hint7"}, {8, "M3Hint2Counter", 2, "hints/hint8"},
    {9, "M3Hint3Counter", 3, "hints/hint9"}, {10, "M3Hint4Counter", 4, "hints/hint10"},
};

class HintLevel : public ::testing::TestWithParam<HintRow> {};

// Buys six times, one more than the five prices that the counter can reach. Level 1 pays 1, 2, 3,
// 4, 5 and 5, leaving 80 of 100 stars; level 10 pays 4, 5, 6, 7, 8 and 8, leaving 62.
TEST_P(HintLevel, PricesRiseWithTheCounterWhichStopsAtFour) {
  const HintRow& r = GetParam();
  LevelFixture fx;
  // Stored before the level opens, because the texts checked below are filled in when it starts.
  ph::PlayerPrefs::SetInt("TotalStars", 100);
  fx.play(r.level);
  level_hint& h = *fx.obj("HUD").get<level_hint>();
  EXPECT_EQ(fx.text("Canvas/hint_panel/t_hint_star"), std::to_string(r.first_price));
  EXPECT_EQ(fx.text("Canvas/hint_panel/t_total_stars"), "100");
  EXPECT_EQ(fx.text("Canvas/canvas_/t_totStarMain"), "100");
  int balance = 100;
  for (int buy = 0; buy < 6; ++buy) {
    // The fixture's lists rise by one per element, so the price is the first price plus this
    // index. It stays at 4 from the fifth purchase on.
    int index = std::min(buy, 4);
    h.showHint();
    balance -= r.first_price + index;
    EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalStars"), balance) << "purchase " << buy;
    EXPECT_EQ(ph::PlayerPrefs::GetInt(r.counter), std::min(buy + 1, 4)) << "purchase " << buy;
  }
  EXPECT_TRUE(fx.shown(r.hint));
  EXPECT_EQ(fx.text("Canvas/hint_panel/t_total_stars"), std::to_string(balance));
  EXPECT_EQ(fx.text("Canvas/hint_panel/t_hint_star"), std::to_string(r.first_price)) << "written only at start";
  EXPECT_EQ(fx.text("Canvas/canvas_/t_totStarMain"), std::to_string(balance)) << "the HUD shows each purchase";
}

INSTANTIATE_TEST_SUITE_P(Levels, HintLevel, ::testing::ValuesIn(kHints),
                         [](const auto& info) { return "level" + std::to_string(info.param.level); });

TEST(Hints, PriceAfterEarlierRunsAndCountersAreSeparate) {
  LevelFixture fx;
  ph::PlayerPrefs::SetInt("Hint1Counter", 2);
  ph::PlayerPrefs::SetInt("TotalStars", 10);
  fx.play(4);
  EXPECT_EQ(fx.text("Canvas/hint_panel/t_hint_star"), "1") << "level 4 has its own counter";
  fx.obj("HUD").get<level_hint>()->showHint();
  EXPECT_EQ(ph::PlayerPrefs::GetInt("M2Hint1Counter"), 1);
  EXPECT_EQ(ph::PlayerPrefs::GetInt("Hint1Counter"), 2);
  // Opens level 1 in the same fixture, so the stored counter of 2 selects element 2 of hint1_val,
  // which is 3.
  fx.play(1);
  EXPECT_EQ(fx.text("Canvas/hint_panel/t_hint_star"), "3");
  EXPECT_TRUE(fx.logged("Hint Counter :2"));
}

TEST(Hints, NotEnoughStarsIsIgnored) {
  LevelFixture fx;
  // One star short of level 3's first price of 3, the closest case that must be refused.
  ph::PlayerPrefs::SetInt("TotalStars", 2);
  fx.play(3);
  fx.obj("HUD").get<level_hint>()->showHint();
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalStars"), 2);
  EXPECT_EQ(ph::PlayerPrefs::GetInt("Hint3Counter"), 0);
  EXPECT_FALSE(fx.shown("hints/hint3"));
}

TEST(Hints, NothingInLevelsElevenToTwentyEight) {
  // Each level gets a new fixture and 50 stars, more than any listed price, so a refusal can't
  // come from a lack of stars.
  for (int level : {11, 12, 13, 21, 28}) {
    LevelFixture fx;
    ph::PlayerPrefs::SetInt("TotalStars", 50);
    fx.play(level, level >= 21 ? -1 : 1);
    fx.obj("HUD").get<level_hint>()->showHint();
    EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalStars"), 50) << level;
    for (int k = 1; k <= 12; ++k) EXPECT_FALSE(fx.shown("hints/hint" + std::to_string(k))) << level;
    // 11 and 12 show level 10's price; the rest leave the text alone.
    EXPECT_EQ(fx.text("Canvas/hint_panel/t_hint_star"), level <= 12 ? "4" : "") << level;
  }
}

TEST(Hints, VideoPaysOneStarThroughTheRouting) {
  LevelFixture fx;
  ph::PlayerPrefs::SetInt("TotalStars", 7);
  fx.play(2);
  fx.obj("HUD").get<level_hint>()->ShowAd();
  EXPECT_EQ(ph::PlayerPrefs::GetString("RewardType"), "TtStart");
  // Calls the grant directly in place of a finished video, using the key that ShowAd has just
  // stored. It returns true and raises the balance from 7 to 8.
  EXPECT_TRUE(Corvane::RewardRouting::grant("TtStart"));
  EXPECT_EQ(ph::PlayerPrefs::GetInt("TotalStars"), 8);
  EXPECT_EQ(fx.text("Canvas/hint_panel/t_total_stars"), "8");
  EXPECT_EQ(fx.text("Canvas/canvas_/t_totStarMain"), "8") << "the HUD shows the star at once";
}

TEST(Hints, PanelOpensAndCloses) {
  LevelFixture fx;
  fx.play(2);
  auto& h = *fx.obj("HUD").get<level_hint>();
  // The fixture creates this panel inactive, so its being shown is the work of this call.
  h.showHintPanel();
  EXPECT_TRUE(fx.shown("Canvas/hint_panel"));
  h.hideHintPanel();
  EXPECT_FALSE(fx.shown("Canvas/hint_panel"));
}

}  // namespace
