// The real game's scenes on a headless engine with a fresh store, and the way into a level's play.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/input_state.h"
#include "engine/prefs/preference_store.h"
#include "platform/reflect.h"
#include "support/test_engine.h"
#include "support/world.h"

namespace ph::test {

struct RealGame : World {
  TempDir dir;
  std::unique_ptr<Engine> engine;
  RealGame() {
    EngineOptions o;
    o.scenes_dir = source_scenes();
    o.data_dir = dir.path() / "data";
    o.log_to_stderr = false;
    Registry::instance().reset_shared();
    engine = std::make_unique<Engine>(o);
    attach(*engine);
  }
  // Level 2 up to its objective panel (seen before, so its cut scene can be skipped).
  void open_level() {
    for (auto [key, value] : {std::pair{"GDPRPenal", 1}, {"SelectMode", 1}, {"SelectLevel", 2}, {"Level2Skp", 1}})
      engine->prefs()->set_int(key, value);
    launch_scene(*engine, "sample scene");
    seconds(4);
  }
  // On past the objective panel and the opening cut scene: the player walks.
  void play() {
    ASSERT_TRUE(press("LevelCanvas/instructional_panel/ok_btn"));
    seconds(0.05);
    ASSERT_TRUE(press("LevelCanvas/skipCanvas_/skip_btn"));
    seconds(0.05);
  }
};

}  // namespace ph::test
