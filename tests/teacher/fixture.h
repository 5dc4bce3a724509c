// Small scenes for the teacher's tests: a floor slab with navigation, a few walls, waypoints,
// sounds, a player capsule, and an empty "level_end" to lose or win into.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "support/test_engine.h"

namespace teacher_test {

using json = nlohmann::json;

inline json v3(float x, float y, float z) { return json::array({x, y, z}); }

inline json floor_slab(float half = 30.f) {
  return {{"name", "floor"}, {"position", v3(0, -0.1f, 0)}, {"shape", {{"kind", "box"}, {"size", v3(2 * half, 0.2f, 2 * half)}}}};
}
inline json wall(const std::string& name, json position, json size) {
  return {{"name", name}, {"position", position}, {"shape", {{"kind", "box"}, {"size", size}}}};
}
inline json point(const std::string& name, json position) { return {{"name", name}, {"position", position}}; }
inline json sound(const std::string& name, const std::string& clip = "alarm") {
  return {{"name", name}, {"audio", {{"clip", clip}}}};
}
inline json thing(const std::string& name, bool active = true) { return {{"name", name}, {"active", active}}; }
// The player as rays and distances see it: a capsule standing on the floor, tagged "Player".
inline json player(json position) {
  return {{"name", "player"},
          {"tag", "Player"},
          {"position", position},
          {"collider", {{"shape", "capsule"}, {"size", v3(0.6f, 1.8f, 0.6f)}, {"center", v3(0, 0.9f, 0)}, {"kinematic", true}}}};
}
inline json animator(std::initializer_list<const char*> params) {
  json p = json::object();
  for (auto* n : params) p[n] = false;
  return {{"parameters", p}};
}
inline json scene(json objects) { return {{"settings", {{"navigation", true}}}, {"objects", objects}}; }

// A scene (first in the build list) and an empty "level_end".
struct World : ph::test::World {
  ph::test::SceneFixture f;
  explicit World(const json& s) : f({{"room", s.dump()}, {"level_end", R"({"objects": []})"}}, true) {
    attach(*f.engine);
    ph::Audio::clear_recorded();
    f.engine->load_scene(0);
    f.engine->frame();
  }
  ph::Engine& e() { return *f.engine; }
  double now() const { return f.engine->game_time(); }
  // Frames until `done` holds; the game time then, or -1 after `limit` seconds.
  template <class F> double run_until(F done, double limit) {
    double end = now() + limit;
    while (now() < end) {
      f.engine->frame();
      if (done()) return now();
    }
    return -1;
  }
  bool param(std::string_view path, const char* name) { return obj(path).get<ph::Animator>()->GetBool(name); }
  bool playing(std::string_view path) { return obj(path).get<ph::AudioSource>()->isPlaying(); }
};

}  // namespace teacher_test
