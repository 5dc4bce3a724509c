// The bench's gameplay: the real scene files (plus the gameplay scene with extra walking teachers)
// in a temporary folder, and an engine with a level under way the way a player starts it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/drive_verbs.h"
#include "engine/driver.h"
#include "engine/engine.h"

namespace ph::bench {

namespace fs = std::filesystem;

// The real scene files plus "bench gameplay N": the gameplay scene with N extra walking teachers
// on the level-2 round (each an ordinary teacher object, sight ray included).
inline fs::path bench_dir() {
  struct Dir {
    fs::path path;
    ~Dir() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static Dir dir{[] {
    fs::path d = fs::temp_directory_path() / ("prankhouse-bench-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    fs::copy(PH_SOURCE_SCENES, d / "scenes", fs::copy_options::recursive);
    for (int n : {1, 2, 4}) {
      std::string objects;
      for (int i = 0; i < n; ++i) {
        std::string route;
        for (int p = 0; p < 5; ++p)
          route += std::string(p ? ", " : "") + "\"teacher/routes/l2_teacher_walk_route/p" + std::to_string((p + i) % 5) + "\"";
        objects += std::string(i ? ",\n" : "") + R"({"template": "teacher", "name": "extra_teacher_)" + std::to_string(i) +
                   R"(", "position": [2, 0.15, -3], "components": [{"type": "l2_charWalk", "teacher": ".", "player": "player",
                   "level_endPlayer": "levels/level2/caught_l2", "canvas": "LevelCanvas/canvas_", "path": [)" + route +
                   R"(]}], "children": [{"name": "eye", "position": [0, 1.6, 0], "components": [{"type": "madam_raycast", "distance": 10}]}]})";
      }
      std::ofstream(d / "scenes" / ("bench gameplay " + std::to_string(n) + ".json"))
          << R"({"settings": {"navigation": true}, "includes": ["sample/house.json", "sample/level.json", "sample/items.json",
              "sample/teacher.json"], "objects": [)" << objects << "]}";
    }
    return d;
  }()};
  return dir.path;
}

// An engine with level `level` of `scene` under way: the objective pressed away, the cut scene
// skipped, three seconds played so the teacher walks; then `then` (drive lines), if any.
struct Gameplay {
  std::unique_ptr<ph::Engine> engine;

  Gameplay(int level, const std::string& scene, const std::string& then = "") {
    ph::EngineOptions o;
    o.scenes_dir = bench_dir() / "scenes";
    o.data_dir = bench_dir() / "data";
    o.log_to_stderr = false;
    engine = std::make_unique<ph::Engine>(o);
    const std::string l = std::to_string(level);
    std::istringstream script(
        R"({"do": "prefs_clear"}
{"do": "pref_set", "key": "SelectMode", "int": )" + std::string(level >= 21 ? "-1" : "1") + R"(}
{"do": "pref_set", "key": "SelectLevel", "int": )" + l + R"(}
{"do": "pref_set", "key": "Level)" + l + R"(Skp", "int": 1}
{"do": "load", "scene": ")" + scene + R"("}
{"do": "wait_until", "active": "ok_btn", "timeout": 30}
{"do": "press", "object": "ok_btn"}
{"do": "wait", "frames": 2}
{"do": "press", "object": "skip_btn"}
{"do": "wait", "seconds": 3}
{"do": "expect", "active": "player", "is": true}
)" + then);
    ph::Driver driver(*engine, ph::drive_verbs());
    std::ostringstream err;
    if (driver.run(ph::Driver::parse(script, ph::drive_verbs()), err) != 0) throw std::runtime_error("level set-up failed: " + err.str());
  }

  // Still the same level with the player free: a catch or a scene change spoils the figure.
  bool still_playing(const std::string& scene) const {
    ph::GameObject* player = ph::GameObject::Find("player");
    return engine->scene_name() == scene && player && player->active_in_hierarchy();
  }
};

}  // namespace ph::bench
