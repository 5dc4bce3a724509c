// Loading screens over the real start scene: timings, the progress bar and its percentage.
#include <gtest/gtest.h>

#include "platform/prefs.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "shell/loading.h"
#include "support/test_engine.h"

using namespace ph;

namespace {

// Drives loading screens frame by frame and checks when they finish in game time. RealScenes
// starts an engine on the game's own scenes with a chosen seed, and the first test reads the
// percentage label after each frame until the scene changes. The second test uses two small scenes
// to time an overlay that is shown twice and a panel that loads a level. The temporary folder is
// declared before the engine, so it is destroyed after it.
struct RealScenes {
  test::TempDir data;
  std::unique_ptr<Engine> engine;
  explicit RealScenes(uint64_t seed) {
    EngineOptions o;
    o.scenes_dir = PH_SOURCE_SCENES;
    o.data_dir = data.path();
    o.seed = seed;
    o.log_to_stderr = false;
    Registry::instance().reset_shared();
    engine = std::make_unique<Engine>(o);
  }
};

// The number parse stops at the percent sign, so "42%" gives 42.
int percent_of(const std::string& text) {
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '%') << text;
  return std::stoi(text);
}

}  // namespace

TEST(LoadingScreens, MenuLoadsAfterSevenToTenSecondsAndTheBarStaysAtOrBelowHundred) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    RealScenes s(seed);
    PlayerPrefs::SetInt("GDPRPenal", 1);
    s.engine->load_scene(0);
    s.engine->frame();
    GameObject* percent = s.engine->find_by_path("Canvas/LoadingPanel/bar_back/Loadingpercent");
    ASSERT_NE(percent, nullptr);
    // Starts below zero so that a first reading of 0% passes.
    int last = -1;
    double switched_at = -1;
    while (s.engine->game_time() < 12.0) {
      s.engine->frame();
      // The label was found in the start scene, so the loop must leave before reading it once the
      // scene has changed.
      if (s.engine->scene_name() == "main_menu") {
        switched_at = s.engine->game_time();
        break;
      }
      int p = percent_of(percent->get<Text>()->text());
      EXPECT_GE(p, last);
      EXPECT_LE(p, 100);
      last = p;
    }
    // Still -1 if 12 s pass without a switch.
    ASSERT_GT(switched_at, 0);
    EXPECT_GE(switched_at, 7.0 + 0.5);  // 3 s + at least 4 s, then the background load
    EXPECT_LE(switched_at, 9.0 + 0.5 + 2.0 / 60);
  }
}

TEST(LoadingScreens, LevelLoadingAndOverlayTimings) {
  test::SceneFixture f({{"menu", R"({"objects": [
      {"name": "level_loading", "active": false, "components": [
        {"type": "LoadLevel", "loadingBar": "./bar", "Loadingpercent": "./pct", "LevelName": ["", "", "game"]}],
       "children": [{"name": "bar", "ui": {"kind": "image"}}, {"name": "pct", "ui": {"kind": "text"}}]},
      {"name": "overlay", "active": false, "components": [
        {"type": "LoadingAd", "loadingBar": "./bar", "Loadingpercent": "./pct"}],
       "children": [{"name": "bar", "ui": {"kind": "image"}}, {"name": "pct", "ui": {"kind": "text"}}]}]})"},
                        {"game", R"({"objects": []})"}});
  f.engine->load_scene(0);
  f.engine->frame();

  // The overlay hides itself 4 s after each showing and starts afresh when shown again.
  auto& overlay = f.obj("overlay");
  overlay.SetActive(true);
  f.engine->run_frames(120);
  overlay.SetActive(false);
  overlay.SetActive(true);
  // 120 + 239 frames is almost 6 s in all, so a countdown kept from the first showing would have
  // hidden the overlay by now.
  f.engine->run_frames(239);
  EXPECT_TRUE(overlay.active_self());
  f.engine->run_frames(2);
  EXPECT_FALSE(overlay.active_self());

  // A level starts loading 2 s + 4 s after its loading panel starts.
  f.obj("level_loading").SetActive(true);
  double shown = f.engine->game_time();
  while (f.engine->scene_name() != "game" && f.engine->game_time() < shown + 10) f.engine->frame();
  EXPECT_EQ(f.engine->scene_name(), "game");
  // The 2 s + 4 s wait, then 0.5 s for the background load.
  EXPECT_NEAR(f.engine->game_time() - shown, 6.5, 0.05);
}

