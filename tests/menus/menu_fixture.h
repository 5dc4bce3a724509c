// The game's own menu scenes (scenes/), over a fresh preference store in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "support/test_engine.h"

namespace menus_test {


// A copy of the game's scenes in `dir` whose gameplay scene is an empty stand-in.
inline std::filesystem::path scenes_with_stub_gameplay(const ph::test::TempDir& dir) {
  auto to = dir.path() / "scenes";
  std::filesystem::copy(ph::test::source_scenes(), to, std::filesystem::copy_options::recursive);
  dir.write("scenes/sample scene.json", R"({"objects": [{"name": "stand_in"}]})");
  return to;
}

struct GameScenes : ph::test::World {
  ph::test::TempDir dir;
  std::unique_ptr<ph::Engine> engine;
  std::vector<std::string> links;  // outside links opened, in order

  explicit GameScenes(std::filesystem::path scenes = ph::test::source_scenes()) {
    ph::EngineOptions o;
    o.scenes_dir = std::move(scenes);
    o.data_dir = dir.path() / "data";
    o.log_to_stderr = false;
    ph::Registry::instance().reset_shared();
    engine = std::make_unique<ph::Engine>(o);
    attach(*engine);
    engine->open_url_hook = [this](std::string_view url) {
      links.emplace_back(url);
      return true;
    };
    ph::Audio::clear_recorded();
  }
  // Switches to the scene at once and runs its first frame (Awake, Start, one Update).
  void open(const std::string& scene) {
    engine->load_scene_now(scene);
    engine->frame();
  }
  int clicks() const {
    int n = 0;
    for (auto& e : ph::Audio::recorded()) n += e.play && e.clip == "click";
    return n;
  }
};

// Paths in scenes/main_menu.json.
inline const std::string kLevels = "Canvas/level_Selection";
inline std::string level_path(int n) { return kLevels + (n <= 6 ? "/chap1" : "/chap2") + "/level_" + std::to_string(n); }
inline std::string lock_path(int n) { return level_path(n) + "/lock_" + std::to_string(n); }
inline std::string video_offer(int n) { return level_path(n) + "/video_offer_" + std::to_string(n); }
inline std::string star_offer(int n) { return level_path(n) + "/star_offer_" + std::to_string(n); }
inline std::string video_count(int n) { return video_offer(n) + "/video_count_" + std::to_string(n); }
inline std::string star_price(int n) { return star_offer(n) + "/star_price_" + std::to_string(n); }

}  // namespace menus_test
