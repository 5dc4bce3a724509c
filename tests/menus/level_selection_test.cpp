// The level selection: open and locked levels, the alternating unlock offer, video and star
// unlocks, and starting a level.
#include "menus/level_selection.h"

#include "menu_fixture.h"
#include "menus/mode_selection.h"

using namespace menus_test;
using ph::PlayerPrefs::GetInt;
using ph::PlayerPrefs::SetInt;

namespace {

// The menu scene, opened on the level selection's first page as a player gets there.
struct LevelSelection : GameScenes {
  using GameScenes::GameScenes;
  level_selection& open_levels() {
    open("main_menu");
    EXPECT_TRUE(press("Canvas/main_menu_panel/play_btn"));
    EXPECT_TRUE(press("Canvas/mode_Selection/mode1_btn"));
    engine->frame();  // the screen's start
    return get<level_selection>(kLevels);
  }
  // Which offers (by level) are up, videos or stars, on either page.
  std::vector<int> offers(bool video) {
    std::vector<int> out;
    for (int n = 2; n <= 12; ++n)
      if (obj(video ? video_offer(n) : star_offer(n)).active_self()) out.push_back(n);
    return out;
  }
  std::vector<int> open_levels_now() {
    std::vector<int> out;
    for (int n = 1; n <= 12; ++n)
      if (get<ph::Button>(level_path(n)).interactable) out.push_back(n);
    return out;
  }
};

TEST(LevelSelectionTest, FreshInstallOffersLevel2ByVideoThenLevel3ByStars) {
  LevelSelection g;
  level_selection& ls = g.open_levels();
  EXPECT_EQ(ls.Instance.get(), &ls);
  EXPECT_EQ(GetInt("counter"), 1);
  EXPECT_EQ(GetInt("Item2TotVideo"), 1);
  EXPECT_EQ(GetInt("Item12TotVideo"), 6);
  EXPECT_EQ(g.open_levels_now(), std::vector<int>{1});
  EXPECT_EQ(g.offers(true), std::vector<int>{2});
  EXPECT_TRUE(g.offers(false).empty());
  EXPECT_EQ(g.text(video_count(2)), "1");
  EXPECT_EQ(GetInt("chkVal"), 1);
  EXPECT_TRUE(g.shown(level_path(2)));
  EXPECT_FALSE(g.pressable(level_path(2)));
  EXPECT_FALSE(g.shown(lock_path(2)));  // the offered level shows its offer, not its lock
  EXPECT_TRUE(g.shown(lock_path(3)));

  ASSERT_TRUE(g.press(video_offer(2)));
  EXPECT_EQ(ph::PlayerPrefs::GetString("RewardType"), "BtnNumber");
  EXPECT_EQ(ls.btn_num, 0);
  ls.show_video_counter();  // the ad manager's reward for that video
  EXPECT_EQ(GetInt("Item2TotVideo"), 0);
  EXPECT_EQ(g.text(video_count(2)), "0");
  EXPECT_EQ(GetInt("HighestLevel"), 1);
  EXPECT_EQ(g.open_levels_now(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(g.offers(true).empty());
  EXPECT_EQ(g.offers(false), std::vector<int>{3});
  EXPECT_EQ(g.text(star_price(3)), std::to_string(ls.i_starsNo[1]));
}

TEST(LevelSelectionTest, OfferAlternatesOnEveryRefreshWithoutTouchingCounters) {
  LevelSelection g;
  g.open_levels();
  SetInt("Item2TotVideo", 1);
  std::vector<std::vector<int>> videos, stars;
  for (int i = 0; i < 3; ++i) {  // back to the main menu and in again through mode 1
    ASSERT_TRUE(g.press(kLevels + "/level_back_btn"));
    ASSERT_TRUE(g.press("Canvas/main_menu_panel/play_btn"));
    ASSERT_TRUE(g.press("Canvas/mode_Selection/mode1_btn"));
    videos.push_back(g.offers(true));
    stars.push_back(g.offers(false));
  }
  g.open_levels();  // loading the menu again flips it too
  videos.push_back(g.offers(true));
  stars.push_back(g.offers(false));
  EXPECT_EQ(videos, (std::vector<std::vector<int>>{{}, {2}, {}, {2}}));
  EXPECT_EQ(stars, (std::vector<std::vector<int>>{{2}, {}, {2}, {}}));
  EXPECT_EQ(GetInt("Item2TotVideo"), 1);
  EXPECT_EQ(GetInt("HighestLevel"), 0);
}

TEST(LevelSelectionTest, StarsAreAThresholdNotAPrice) {
  LevelSelection g;
  SetInt("HighestLevel", 1);
  level_selection& ls = g.open_levels();
  int price = ls.i_starsNo[1];  // level 3
  SetInt("TotalStars", price - 1);
  ls.buy_star(1);
  EXPECT_TRUE(g.shown(kLevels + "/watch_video_popUp"));
  EXPECT_EQ(GetInt("HighestLevel"), 1);
  ASSERT_TRUE(g.press(kLevels + "/watch_video_popUp/star_video_close"));
  SetInt("TotalStars", price);
  ls.buy_star(1);
  EXPECT_EQ(GetInt("HighestLevel"), 2);
  EXPECT_EQ(GetInt("TotalStars"), price);
  EXPECT_EQ(g.open_levels_now(), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(g.shown(kLevels + "/watch_video_popUp"));
}

TEST(LevelSelectionTest, AStarVideoAddsOneStar) {
  LevelSelection g;
  SetInt("TotalStars", 4);
  level_selection& ls = g.open_levels();
  ls.show_pop_up();
  ASSERT_TRUE(g.press(kLevels + "/watch_video_popUp/star_video_btn"));
  EXPECT_EQ(ls.btn_num, level_selection::kStarVideo);
  EXPECT_FALSE(g.shown(kLevels + "/watch_video_popUp"));
  ls.show_video_counter();
  EXPECT_EQ(GetInt("TotalStars"), 5);
  EXPECT_EQ(g.text(kLevels + "/t_totStars"), "5");
  EXPECT_EQ(GetInt("HighestLevel"), 0);
}

TEST(LevelSelectionTest, VideoCountsDownAndOpensOnlyAtZero) {
  LevelSelection g;
  SetInt("HighestLevel", 4);  // level 6 is offered, two videos
  level_selection& ls = g.open_levels();
  ASSERT_EQ(g.offers(true), std::vector<int>{6});
  EXPECT_EQ(g.text(video_count(6)), "2");
  ls.ShowAd(4);
  ls.show_video_counter();
  EXPECT_EQ(GetInt("Item6TotVideo"), 1);
  EXPECT_EQ(GetInt("HighestLevel"), 4);
  EXPECT_EQ(g.offers(true), std::vector<int>{6});
  ls.show_video_counter();
  EXPECT_EQ(GetInt("HighestLevel"), 5);
  // A counter already spent goes on down and opens nothing.
  ls.show_video_counter();
  EXPECT_EQ(GetInt("Item6TotVideo"), -1);
  EXPECT_EQ(GetInt("HighestLevel"), 5);
  ls.btn_num = 12;  // neither an offer nor the star video
  ls.show_video_counter();
  EXPECT_EQ(GetInt("HighestLevel"), 5);
}

// Levels 11 and 12 have offers too: they are labelled, and hidden when they are not the offer.
TEST(LevelSelectionTest, LastLevelsOffersAreLabelledAndNeverLeftShown) {
  LevelSelection g;
  SetInt("HighestLevel", 9);
  level_selection& ls = g.open_levels();
  for (int n = 2; n <= 12; ++n) {
    EXPECT_EQ(g.text(video_count(n)), std::to_string(level_selection::kStartVideos[n - 2])) << n;
    EXPECT_EQ(g.text(star_price(n)), std::to_string(ls.i_starsNo[static_cast<size_t>(n - 2)])) << n;
  }
  EXPECT_EQ(g.offers(true), std::vector<int>{11});
  SetInt("TotalStars", 100);
  ls.set_btn();  // the star offer of level 11 now
  EXPECT_EQ(g.offers(false), std::vector<int>{11});
  ls.buy_star(9);
  EXPECT_EQ(GetInt("HighestLevel"), 10);
  EXPECT_EQ(g.offers(true), std::vector<int>{12});
  EXPECT_TRUE(g.offers(false).empty());
  SetInt("HighestLevel", 11);
  ls.set_btn();
  EXPECT_TRUE(g.offers(true).empty());
  EXPECT_TRUE(g.offers(false).empty());
  EXPECT_EQ(g.open_levels_now().size(), 12u);
  for (int n = 1; n <= 12; ++n) EXPECT_FALSE(g.shown(lock_path(n))) << n;
}

TEST(LevelSelectionTest, AChosenLevelLoadsSixSecondsAfterThePress) {
  ph::test::TempDir scenes;
  LevelSelection g(scenes_with_stub_gameplay(scenes));
  SetInt("HighestLevel", 3);
  g.open_levels();
  ASSERT_TRUE(g.press(level_path(4)));
  EXPECT_EQ(GetInt("SelectLevel"), 4);
  EXPECT_TRUE(g.shown("Canvas/loading"));
  g.engine->run_frames(359);  // 5.98 s
  EXPECT_EQ(g.engine->scene_name(), "main_menu");
  g.engine->run_frames(2);
  EXPECT_EQ(g.engine->scene_name(), "sample scene");
}

TEST(LevelSelectionTest, ALockedLevelCannotBePressed) {
  LevelSelection g;
  g.open_levels();
  EXPECT_FALSE(g.press(level_path(2)));
  EXPECT_FALSE(g.press(level_path(12)));
  EXPECT_EQ(GetInt("SelectLevel"), 0);
  EXPECT_FALSE(g.shown("Canvas/loading"));
}

}  // namespace
