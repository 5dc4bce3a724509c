// When the window captures the mouse for looking: in play only; the objective panel, the pause
// menu, the hint pop-up and the menus have a free cursor. On the real gameplay and menu scenes.
#include <gtest/gtest.h>

#include "engine/input_state.h"
#include "engine/prefs/preference_store.h"
#include "frontend/window.h"
#include "platform/reflect.h"
#include "support/test_engine.h"
#include "support/world.h"

namespace {

struct RealGame : ph::test::World {
  ph::test::TempDir dir;
  std::unique_ptr<ph::Engine> engine;
  RealGame() {
    ph::EngineOptions o;
    o.scenes_dir = ph::test::source_scenes();
    o.data_dir = dir.path() / "data";
    o.log_to_stderr = false;
    ph::Registry::instance().reset_shared();
    engine = std::make_unique<ph::Engine>(o);
    attach(*engine);
  }
};

TEST(MouseLook, CapturedInPlayOnlyFreeInPanelsPauseAndMenus) {
  RealGame g;
  for (auto [key, value] : {std::pair{"GDPRPenal", 1}, {"SelectMode", 1}, {"SelectLevel", 2}, {"Level2Skp", 1}})
    g.engine->prefs()->set_int(key, value);
  ph::launch_scene(*g.engine, "sample scene");
  g.seconds(4);
  EXPECT_FALSE(ph::mouse_look_wanted(*g.engine)) << "the objective panel wants the cursor";
  ASSERT_TRUE(g.press("LevelCanvas/instructional_panel/ok_btn"));
  g.seconds(0.05);
  ASSERT_TRUE(g.press("LevelCanvas/skipCanvas_/skip_btn"));
  g.seconds(0.05);
  EXPECT_TRUE(ph::mouse_look_wanted(*g.engine)) << "in play";
  g.get<ph::Button>("LevelCanvas/canvas_/pause_btn").press();
  g.seconds(0.05);
  EXPECT_FALSE(ph::mouse_look_wanted(*g.engine)) << "paused";
  g.get<ph::Button>("LevelCanvas/pause_panel/resume_btn").press();
  g.seconds(0.05);
  EXPECT_TRUE(ph::mouse_look_wanted(*g.engine)) << "resumed";
  g.obj("LevelCanvas/hint_panel").SetActive(true);
  EXPECT_FALSE(ph::mouse_look_wanted(*g.engine)) << "a pop-up is up";
  g.obj("LevelCanvas/hint_panel").SetActive(false);
  ph::launch_scene(*g.engine, "main_menu");
  g.seconds(0.05);
  EXPECT_FALSE(ph::mouse_look_wanted(*g.engine)) << "the main menu";
}

}  // namespace
