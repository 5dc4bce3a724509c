// Presses at a point of the screen, as a finger or a click lands: pop-ups catch what falls on
// them, a locked button refuses and says so, and the hit test follows the layout on any window.
#include <gtest/gtest.h>

#include "engine/input_state.h"
#include "menu_fixture.h"
#include "support/test_engine.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace {

using menus_test::GameScenes;

glm::vec2 centre_of(const ph::Widget& w, glm::vec2 screen) {
  const glm::vec4 r = ph::screen_rect(w, screen);
  return {r.x + r.z / 2, r.y + r.w / 2};
}

// A press as the window and `tap` make it: the hit test, then the player's press.
ph::Button* press_at(glm::vec2 point, glm::vec2 screen = ph::kUiReferenceScreen) {
  ph::Button* b = ph::button_at(point, screen);
  if (b) ph::press_as_player(*b);
  return b;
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
  EXPECT_EQ(press_at(under), nullptr);
  EXPECT_FALSE(g.shown("Canvas/mode_Selection"));
  EXPECT_TRUE(g.shown("Canvas/main_menu_panel"));
  // The panel's own button, drawn over it, takes the press.
  auto& close = g.get<ph::Button>("Canvas/setting_panel/settings_close_btn");
  EXPECT_EQ(press_at(centre_of(close, ph::kUiReferenceScreen)), &close);
  EXPECT_FALSE(g.shown("Canvas/setting_panel"));
  // With the pop-up gone the same point reaches Play.
  EXPECT_EQ(press_at(under), &play);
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
  EXPECT_EQ(press_at(centre_of(overlay, ph::kUiReferenceScreen)), &locked);
  EXPECT_GT(locked.refused_at, locked.pressed_at);
  EXPECT_EQ(ph::PlayerPrefs::GetInt("SelectLevel"), 0);  // nothing ran
}

TEST(UiPress, HitsFollowTheLayoutOnEveryScreen) {
  for (glm::vec2 screen : {glm::vec2(720, 1280), glm::vec2(2560, 1440), glm::vec2(1000, 1000)}) {
    GameScenes g;
    g.open("main_menu");
    g.obj("Canvas/daily_bonus").SetActive(false);
    auto& settings = g.get<ph::Button>("Canvas/main_menu_panel/settings_btn");
    EXPECT_EQ(press_at(centre_of(settings, screen), screen), &settings) << screen.x << "x" << screen.y;
    EXPECT_TRUE(g.shown("Canvas/setting_panel"));
  }
}

}  // namespace

namespace {

// Where widgets land on a portrait phone (scale 0.5625, 720x1280) by where they sit in their parent.
struct Placement {
  const char* widget;
  glm::vec4 on_phone;
};

TEST(UiAnchors, WidgetsHoldToTheirThirdOrTheirDeclaredAnchor) {
  ph::test::SceneFixture f({{"s", R"({"objects": [
      {"name": "back", "ui": {"kind": "panel", "rect": [0, 0, 1280, 720]}, "children": [
        {"name": "top_left", "ui": {"kind": "button", "rect": [40, 20, 200, 80]}},
        {"name": "middle", "ui": {"kind": "button", "rect": [540, 320, 200, 80]}},
        {"name": "bottom_right", "ui": {"kind": "button", "rect": [1040, 620, 200, 80]}},
        {"name": "held_middle", "ui": {"kind": "button", "rect": [540, 520, 200, 80], "anchor_y": "middle"}},
        {"name": "bar", "ui": {"kind": "panel", "rect": [20, 600, 1240, 100]}},
        {"name": "popup", "ui": {"kind": "panel", "rect": [340, 200, 600, 320]}, "children": [
          {"name": "inner", "ui": {"kind": "button", "rect": [360, 220, 100, 40]}}]}]}]})"}});
  f.engine->load_scene_now("s");
  const glm::vec2 phone(720, 1280);
  const float s = 0.5625f, spare = 1280 - 720 * s;  // the height the reference leaves over
  for (const Placement& p : std::initializer_list<Placement>{
           {"back", {0, 0, 720, 1280}},
           {"back/top_left", {40 * s, 20 * s, 200 * s, 80 * s}},
           {"back/middle", {540 * s, 320 * s + spare / 2, 200 * s, 80 * s}},
           {"back/bottom_right", {1040 * s, 620 * s + spare, 200 * s, 80 * s}},
           {"back/held_middle", {540 * s, 520 * s + spare / 2, 200 * s, 80 * s}},
           {"back/bar", {20 * s, 600 * s + spare, 1240 * s, 100 * s}},
           // a child moves with its pop-up
           {"back/popup/inner", {360 * s, 220 * s + spare / 2, 100 * s, 40 * s}},
       }) {
    const glm::vec4 r = ph::screen_rect(f.get<ph::Widget>(p.widget), phone);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i], p.on_phone[i], 0.01f) << p.widget << " [" << i << "]";
    // The reference screen itself is left as authored.
    const ph::Widget& w = f.get<ph::Widget>(p.widget);
    const glm::vec4 same = ph::screen_rect(w, ph::kUiReferenceScreen);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(same[i], w.rect[i]) << p.widget;
  }
}

}  // namespace
