// A small stand-in for the gameplay scene: the player with DoorControl, one object for every
// object field of DoorControl (items with their animators switched off, doors with theirs on),
// the action button and centre image, the sounds, a level controller that only types, and a
// result scene to go to.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "interaction/camera_raycast.h"
#include "interaction/door_control.h"
#include "level/level_handeling.h"
#include "level/player.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "support/test_engine.h"

namespace ph::test {

inline bool is_door_field(const std::string& name) {
  return name == "main_gate" || name == "main_door" || name.starts_with("door") || name.starts_with("top_door") ||
         name == "r_almari_door" || name == "l_almari_door" || name == "m3l2leftDoor" || name == "m3l2rightDoor" ||
         name == "anim_hand";
}

inline nlohmann::json animator(bool enabled) {
  using nlohmann::json;
  json states = json::array();
  for (const char* s : {"open", "close", "lhsopen", "lhsclose"}) states.push_back({{"name", s}, {"layer", 0}});
  for (const char* s : {"rhsopen", "rhsclose"}) states.push_back({{"name", s}, {"layer", 1}});
  return {{"enabled", enabled},
          {"parameters",
           {{"is_door_open", false}, {"is_door_close", false}, {"open", false}, {"close", false}, {"is_attack", false}}},
          {"states", states}};
}

// The scene as JSON; `extra` objects are appended (zones, walls, a camera with camera_raycast).
inline std::string interaction_scene(const nlohmann::json& extra = nlohmann::json::array()) {
  using nlohmann::json;
  json items = json::array();
  json dc = {{"type", "DoorControl"}, {"b_door", "hud/b_door"}, {"img_centre", "hud/img_centre"}};
  for (const FieldInfo& f : class_info_of<DoorControl>().fields) {
    if (f.type == "object reference") {
      items.push_back({{"name", f.name}, {"animator", animator(is_door_field(f.name))}});
      dc[f.name] = "items/" + f.name;
    } else if (f.type == "reference to AudioSource") {
      dc[f.name] = "sounds/" + f.name;
    }
  }
  json sounds = json::array();
  for (const char* s : {"doorClose", "itemPick", "mirroBreak", "doorLockAud"})
    sounds.push_back({{"name", s}, {"audio", {{"clip", "click"}}}});
  json levels = json::array(), roots = json::array();
  for (int i = 1; i <= 28; ++i) {
    roots.push_back({{"name", "L" + std::to_string(i)}});
    levels.push_back("LevelController/L" + std::to_string(i));
  }
  json objects = {
      {{"name", "player"}, {"tag", "Player"}, {"position", {0, 1, 0}},
       {"collider", {{"kinematic", true}, {"size", {0.5, 1.8, 0.5}}}},
       {"components", {dc}}},
      {{"name", "items"}, {"children", items}},
      {{"name", "sounds"}, {"children", sounds}},
      {{"name", "hud"},
       {"children",
        {{{"name", "b_door"},
          {"ui", {{"kind", "button"},
                  {"on_click", {{{"object", "player"}, {"component", "DoorControl"}, {"method", "door_open_close"}}}}}}},
         {{"name", "img_centre"}, {"ui", {{"kind", "image"}}}}}}},
      // Types only: disabled, so it runs no level of its own; tests publish it as Instance.
      {{"name", "LevelController"},
       {"components", {{{"type", "level_handeling"}, {"enabled", false}, {"level", levels}}}},
       {"children", roots}},
  };
  for (auto& e : extra) objects.push_back(e);
  return json{{"objects", objects}}.dump();
}

// The fixture started: one frame run, the typing controller published.
struct InteractionScene : World {
  SceneFixture f;
  explicit InteractionScene(const nlohmann::json& extra = nlohmann::json::array())
      : f({{"game", interaction_scene(extra)}, {"level_end", R"({"objects": []})"}}, true) {
    attach(*f.engine);
    f.engine->load_scene(0);
    f.engine->frame();
    level_handeling::Instance = &get<level_handeling>("LevelController");
    Audio::clear_recorded();
  }
  DoorControl& dc() { return get<DoorControl>("player"); }
  // Items by name: the fixture keeps them all under "items".
  GameObject& item(const std::string& name) { return obj("items/" + name); }
  bool item_shown(const std::string& name) { return item(name).active_self(); }
  bool animating(const std::string& name) { return item(name).get<Animator>()->enabled(); }
  std::string typed() { return get<level_handeling>("LevelController").inst_string; }
  using World::press;
  // The action button, as a player presses it.
  void press() { World::press("hud/b_door"); }
};

}  // namespace ph::test
