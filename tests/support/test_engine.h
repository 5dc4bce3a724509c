// Test support: an engine over scene files written to a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/reflect.h"
#include "support/world.h"

namespace ph::test {

// The game's own scene folder in the source tree.
inline std::filesystem::path source_scenes() { return std::filesystem::path(PH_SOURCE_SCENES); }

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A fresh temporary folder, removed when the test ends.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("prankhouse-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& text) const {
    auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p;
  }

 private:
  std::filesystem::path path_;
};

// Writes the scenes (name -> JSON text) and a build list in that order, and starts an engine.
struct SceneFixture : World {
  TempDir dir;
  std::unique_ptr<Engine> engine;

  SceneFixture(const SceneFixture&) = delete;
  explicit SceneFixture(std::initializer_list<std::pair<std::string, std::string>> list, bool with_prefs = false) {
    std::vector<std::pair<std::string, std::string>> scenes(list);
    std::string build = "{\"scenes\": [";
    for (size_t i = 0; i < scenes.size(); ++i) {
      dir.write("scenes/" + scenes[i].first + ".json", scenes[i].second);
      build += (i ? ", \"" : "\"") + scenes[i].first + "\"";
    }
    dir.write("scenes/build.json", build + "]}");
    EngineOptions o;
    o.scenes_dir = dir.path() / "scenes";
    if (with_prefs) o.data_dir = dir.path() / "data";
    o.log_to_stderr = false;
    Registry::instance().reset_shared();
    engine = std::make_unique<Engine>(o);
    attach(*engine);
  }
  // Every problem the loader finds in a scene file written to this fixture's scenes folder as
  // `file`, with `more` files (name -> text) beside it; none when it loads.
  std::vector<std::string> problems_of(const std::string& scene_json, const std::string& file = "s.json",
                                       const std::vector<std::pair<std::string, std::string>>& more = {}) const {
    for (auto& [name, text] : more) dir.write("scenes/" + name, text);
    try {
      check_scene_file(dir.write("scenes/" + file, scene_json), dir.path() / "scenes");
    } catch (const SceneError& e) {
      return e.problems();
    }
    return {};
  }
  // The first names of obj() and get<T>(), kept while tests move over.
  GameObject& object(std::string_view path) const { return obj(path); }
  template <class T> T& component(std::string_view path) const { return get<T>(path); }
};

// Whether one of the problems (or log lines) holds `a`, and `b` too when given.
inline bool mentions(const std::vector<std::string>& lines, std::string_view a, std::string_view b = "") {
  for (const std::string& l : lines)
    if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
  return false;
}

}  // namespace ph::test
