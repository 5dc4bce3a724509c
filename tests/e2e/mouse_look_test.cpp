// When the window captures the mouse for looking: in play only; the objective panel, the pause
// menu, the hint pop-up and the menus have a free cursor. On the real gameplay and menu scenes.
#include "e2e/real_game.h"
#include "engine/touch_controls.h"

namespace {

using ph::test::RealGame;

TEST(MouseLook, CapturedInPlayOnlyFreeInPanelsPauseAndMenus) {
  RealGame g;
  g.open_level();
  EXPECT_FALSE(ph::live_play(*g.engine)) << "the objective panel wants the cursor";
  g.play();
  EXPECT_TRUE(ph::live_play(*g.engine)) << "in play";
  g.get<ph::Button>("LevelCanvas/canvas_/pause_btn").press();
  g.seconds(0.05);
  EXPECT_FALSE(ph::live_play(*g.engine)) << "paused";
  g.get<ph::Button>("LevelCanvas/pause_panel/resume_btn").press();
  g.seconds(0.05);
  EXPECT_TRUE(ph::live_play(*g.engine)) << "resumed";
  g.obj("LevelCanvas/hint_panel").SetActive(true);
  EXPECT_FALSE(ph::live_play(*g.engine)) << "a pop-up is up";
  g.obj("LevelCanvas/hint_panel").SetActive(false);
  ph::launch_scene(*g.engine, "main_menu");
  g.seconds(0.05);
  EXPECT_FALSE(ph::live_play(*g.engine)) << "the main menu";
}

}  // namespace
