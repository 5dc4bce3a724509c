// Presses at a point of the screen, as a finger or a click lands: pop-ups catch what falls on
// them, a locked button refuses and says so, and the hit test follows the layout on any window.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace {

using menus_test::GameScenes;

glm::vec2 centre_of(const ph::Widget& w, glm::vec2 screen) {
  const glm::vec4 r = ph::screen_rect(w, screen);
  return {r.x + r.z / 2, r.y + r.w / 2};
}

TEST(UiPress, APopUpCatchesPressesMeantForTheButtonsBeneath) {
  GameScenes g;
  g.open("main_menu");
  g.obj("Canvas/daily_bonus").SetActive(false);  // a first start opens the daily bonus over the menu
  ASSERT_TRUE(g.press("Canvas/main_menu_panel/settings_btn"));
  ASSERT_TRUE(g.shown("Canvas/setting_panel"));
  // The Play button lies under the settings panel, away from the panel's own buttons.
  auto& play = g.get<ph::Button>("Canvas/main_menu_panel/play_btn");
  ASSERT_TRUE(play.pressable());
  const glm::vec2 under = {play.rect.x + 5, play.rect.y + 5};
  EXPECT_EQ(ph::press_at(under), nullptr);
  EXPECT_FALSE(g.shown("Canvas/mode_Selection"));
  EXPECT_TRUE(g.shown("Canvas/main_menu_panel"));
  // The panel's own button, drawn over it, takes the press.
  auto& close = g.get<ph::Button>("Canvas/setting_panel/settings_close_btn");
  EXPECT_EQ(ph::press_at(centre_of(close, ph::kUiReferenceScreen)), &close);
  EXPECT_FALSE(g.shown("Canvas/setting_panel"));
  // With the pop-up gone the same point reaches Play.
  EXPECT_EQ(ph::press_at(under), &play);
  EXPECT_TRUE(g.shown("Canvas/mode_Selection"));
}

TEST(UiPress, ALockedLevelRefusesAndSaysWhy) {
  GameScenes g;
  g.open("main_menu");
  g.obj("Canvas/daily_bonus").SetActive(false);
  g.obj("Canvas/main_menu_panel").SetActive(false);
  g.obj("Canvas/newmode").SetActive(true);
  auto& locked = g.get<ph::Button>("Canvas/newmode/new_level_24");
  ASSERT_FALSE(locked.pressable());
  EXPECT_FALSE(locked.locked_message.empty());
  // A tap on the lock overlay is a tap on its button.
  auto& overlay = g.get<ph::Widget>("Canvas/newmode/new_level_24/new_lock_24");
  EXPECT_EQ(ph::press_at(centre_of(overlay, ph::kUiReferenceScreen)), &locked);
  EXPECT_GT(locked.refused_at, locked.pressed_at);
  EXPECT_EQ(ph::PlayerPrefs::GetInt("SelectLevel"), 0);  // nothing ran
}

TEST(UiPress, HitsFollowTheLayoutOnEveryScreen) {
  for (glm::vec2 screen : {glm::vec2(720, 1280), glm::vec2(2560, 1440), glm::vec2(1000, 1000)}) {
    GameScenes g;
    g.open("main_menu");
    g.obj("Canvas/daily_bonus").SetActive(false);
    auto& settings = g.get<ph::Button>("Canvas/main_menu_panel/settings_btn");
    EXPECT_EQ(ph::press_at(centre_of(settings, screen), screen), &settings) << screen.x << "x" << screen.y;
    EXPECT_TRUE(g.shown("Canvas/setting_panel"));
  }
}

}  // namespace
