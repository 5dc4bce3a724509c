// A compact gameplay scene for the level play tests: the level controller with all 28 level
// roots and opening cut scenes, the HUD panels, the hint panel, a stand-in player and the final
// cut scenes; plus the real result scene and an empty main menu.
#pragma once

#include <nlohmann/json.hpp>

#include "level/level_handeling.h"
#include "level/level_hud.h"
#include "level/level_outcome.h"
#include "level/player.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "support/test_engine.h"

namespace level_test {

using nlohmann::json;

// Opening cut scene field and, for 13 to 28, its duration in the fixture.
struct LevelRow {
  // Serves both as the name of the cut scene object and as the field of level_handeling that
  // refers to it, so the two must match exactly.
  const char* cut_scene;
  float release;  // the release time the controller must use
  const char* skip_key;
  const char* instruction;
};

// The position gives the level: gameplay_scene() pairs row i with root level i + 1, so the order
// must not change. The fixed size would let a shorter list compile, but the missing rows would
// hold null strings.
inline const LevelRow kRows[28] = {
    {"l1_cut_scene", 16.f, "Level1Skp", "Pick the mouse trap from the cupboard located at ground floor."},
    {"l2_cut_scene", 27.f, "Level2Skp", "Pick salt from upper floor."},
    {"l3_cut_scene", 20.f, "Level3Skp", "Find hammer from Lawn."},
    {"M2l1_cut_scene", 12.f, "Level4Skp", "Teacher has placed a lock on the Main Gate to restrict your Entrance. Pick hammer from lawn and break main gate lock"},
    {"M2l2_cut_scene", 19.f, "Level5Skp", "Find the Red Chilli Bottle from ground floor."},
    {"M2l3_cut_scene", 27.f, "M2Level3Skp", "Find oil from first floor"},
    {"M3l1_cut_scene", 18.f, "M3Level1Skp", "Fin Pin From Ground Floar"},
    {"M3l2_cut_scene", 16.f, "M3Level2Skp", "You Have To Find Hammer From Sport Room On Ground Floar"},
    {"M3l3_cut_scene", 15.f, "M3Level3Skp", "You Have To Find Spark From Ground Floar"},
    {"M3l4_cut_scene", 16.5f, "M3Level4Skp", "You Have To Find Gloves From Ground Floor"},
    {"L11_cut_scene", 7.f, "Level11Skp", "You Have To Find Teacher Mobile From Ground Floar Sofa Room"},
    {"L12_cut_scene", 13.f, "Level12Skp", "You Have To Find Teacher Chalk From First Floar BedRoom"},
    {"L13_cut_scene", 9.5f, "Level13Skp", "You Have To Find Teacher Purse From Lounge in Ground Floor"},
    {"L14_cut_scene", 4.25f, "Level14Skp", "You Have To Find usb From Ground Floor"},
    {"L15_cut_scene", 6.f, "Level15Skp", "You Have To Find make-up From Ground Floor's Bedroom"},
    {"L16_cut_scene", 7.5f, "Level16Skp", "You Have To Find A.C remote From Ground Floor's Bedroom"},
    {"L17_cut_scene", 8.f, "Level17Skp", "You Have To Find Ketchup from Ground Floor"},
    {"L18_cut_scene", 5.f, "Level18Skp", "You Have To Find Saw from Top Floor"},
    {"L19_cut_scene", 6.5f, "Level19Skp", "You Have To Find Nacklace from Ground Floor's Bedroom"},
    {"L20_cut_scene", 7.f, "Level20Skp", "You Have To Find Garbage Bag from Lawn"},
    {"L21_cut_scene", 10.f, "Level21Skp", "You Have To Find Drill Machine from 1st Floor"},
    {"L22_cut_scene", 8.5f, "Level22Skp", "You Have To Find Key from Ground Floor"},
    {"L23_cut_scene", 9.f, "Level23Skp", "Find Code in Computer Present in 1st Floor"},
    {"L24_cut_scene", 5.5f, "Level24Skp", "Find Screw Driver From Ground Floor"},
    {"L25_cut_scene", 6.f, "Level25Skp", "Find Tape From Ground Floor"},
    {"L26_cut_scene", 7.f, "Level26Skp", "Find Code in Computer and Memorize it"},
    {"L27_cut_scene", 11.f, "Level27Skp", "Find CrowBar in Ground Floor"},
    {"L28_cut_scene", 12.f, "Level28Skp", "Find Water Bucket From Ground Floor's WashRoom"},
};

// Builds a button whose click calls one method on a component of the named object. The explicit
// json::array matters: nlohmann turns a braced list of string-keyed pairs into an object, while
// on_click has to be a list of listeners.
inline json button(const char* name, const char* object, const char* component, const char* method, bool active = true) {
  return {{"name", name}, {"active", active},
          {"ui", {{"kind", "button"}, {"on_click", json::array({{{"object", object}, {"component", component}, {"method", method}}})}}}};
}
inline json text(const char* name) { return {{"name", name}, {"ui", {{"kind", "text"}}}}; }
// These sounds share one clip, so tests tell them apart by the path of the source object, not by
// what is played.
inline json audio(const char* name) { return {{"name", name}, {"audio", {{"clip", "click"}}}}; }

// Final cut scene fields of Player with their fixture durations (level, field, duration).
struct FinalRow {
  // The level is stored in the row because lookups go by this number. Both names double as Player
  // fields and as objects under finals. A null final_scene means that the level has no closing cut
  // scene, and its duration is then 0.
  int level;
  const char* final_scene;
  const char* walker;
  float duration;
};
// The durations feed the cut scenes in the gameplay scene as well as the expected win times in the
// ending tests. A changed value for levels 3 to 5 or 7 to 10 also needs its literal changed there.
inline const FinalRow kFinals[] = {
    {1, "cut_scene_on", "l1_char_Walk", 10.f}, {2, "l2_finalCutScene", "l2_char_Walk", 10.f},
    {3, "l3_finalCutScene", "l3_char_Walk", 12.f}, {4, "M2_l1_finalCutScene", "M2_l1_char_Walk", 22.f},
    {5, "M2_l2_finalCutScene", "M2_l2_char_Walk", 25.f}, {6, "M2_l3_finalCutScene", "M2_l3_char_Walk", 10.f},
    {7, "M3_l1_finalCutScene", "M3_l1_char_Walk", 20.f}, {8, "M3_l2_finalCutScene", "M3_l2_char_Walk", 15.f},
    {9, "M3_l3_finalCutScene", "M3_l3_char_Walk", 19.f}, {10, "M3_l4_finalCutScene", "M3_l4_char_Walk", 20.f},
    {11, "L11_finalCutScene", "L11_char_Walk", 8.f}, {12, "L12_finalCutScene", "L12_char_Walk", 9.f},
    {13, "L13_finalCutScene", "L13_char_Walk", 6.5f}, {14, "L14_finalCutScene", "L14_char_Walk", 7.f},
    {15, "L15_finalCutScene", "L15_char_Walk", 7.f}, {16, "L16_finalCutScene", "L16_char_Walk", 7.f},
    {17, "L17_finalCutScene", "L17_char_Walk", 7.f}, {18, "L18_finalCutScene", "L18_char_Walk", 7.f},
    {19, "L19_finalCutScene", "L19_char_Walk", 7.f}, {20, "L20_finalCutScene", "L20_char_Walk", 3.f},
    {21, nullptr, "L21_char_Walk", 0.f},          {22, nullptr, "L22_char_Walk", 0.f},
    {23, "L23_finalCutScene", "L23_char_Walk", 5.f}, {24, "L24_finalCutScene", "L24_char_Walk", 5.f},
    {25, "L25_finalCutScene", "L25_char_Walk", 5.f}, {26, "L26_finalCutScene", "L26_char_Walk", 4.5f},
    {27, nullptr, "L27_char_Walk", 0.f},          {28, "L28_finalCutScene", "L28_char_Walk", 6.f},
};

// The gameplay scene. `wired` false leaves every optional reference out (a half-wired scene).
inline std::string gameplay_scene(bool wired = true) {
  // Objects and the controller's references to them are built side by side: each object goes into
  // a JSON array, and its path goes into lh under the name of the field. A path must match the
  // final tree, so renaming a parent means changing its prefix here too.
  json levels = json::array();
  json lh = {{"type", "level_handeling"}, {"level", json::array()}};
  for (int i = 0; i < 28; ++i) {
    const LevelRow& r = kRows[i];
    std::string root = "level" + std::to_string(i + 1);
    // Created inactive, so a test that sees it active knows that the running level switched it on.
    // The row's release time becomes its duration.
    json cut = {{"name", r.cut_scene}, {"active", false}, {"cutscene", {{"duration", r.release}}}};
    json children = json::array({cut});
    // Level 1 is left out because its teacher is a prop with parts, added further down. A
    // half-wired scene has neither the walkers nor the fields for them.
    if (wired && i > 0) {  // level 1's teacher is lvl1teacher
      std::string walker = r.cut_scene;
      // Keeps the part before "cut_scene" and adds the new ending: "l2_cut_scene" becomes
      // "l2_teacher_walk" and "M2l1_cut_scene" becomes "M2l1_teacher_walk". The result is both the
      // object's name and the controller's field.
      walker = walker.substr(0, walker.find("cut_scene")) + "teacher_walk";
      children.push_back({{"name", walker}, {"active", false}});
      lh[walker] = "levels/" + root + "/" + walker;
    }
    levels.push_back({{"name", root}, {"active", false}, {"children", children}});
    lh["level"].push_back("levels/" + root);
    lh[r.cut_scene] = "levels/" + root + "/" + r.cut_scene;
  }
  // These references are set even in a half-wired scene; the objects they point to are created in
  // the scene tree at the end.
  lh["t_inst"] = "Canvas/canvas_/t_inst";
  lh["player"] = "player";
  lh["canvas_"] = "Canvas/canvas_";
  lh["skipCanvas_"] = "Canvas/skipCanvas_";
  lh["ok_btn"] = "Canvas/instructional_panel/ok_btn";
  lh["keyBoardtype"] = "LevelController/keyBoardtype";
  lh["cutsceneMusic"] = "LevelController/cutsceneMusic";
  json props = json::array();
  // With wired false the props array stays empty and the fields below are missing from the
  // component, which is how the half-wired scene leaves out its optional references.
  if (wired) {
    for (const char* name : {"map", "mode2", "l1Arrow", "l1Star", "M2_DoorLock", "originalketchup", "digitallock", "planks",
                             "DreadTutor", "DreadPhantom", "l2_BowlonTable", "pizza_on_shelf", "pizza_on_table",
                             "M2l3_particle", "cake_onTable", "L11_mobile_on_table", "L12_chalk_on_table", "L13_purse",
                             "L14_usb", "L14_usbplace", "L15_makeup", "L16_remote", "L17_ketchup", "L18_saw", "L19_nacklace",
                             "L20_bag", "L21_trap", "L22_key", "L24_screwdriver", "L26_code", "DirectionalLight",
                             "playerlight", "manuallock", "pcscreen"}) {
      // The six props named here start active and the rest of this list inactive. A name must also
      // be in the list above to have an effect, and a prop's starting state decides whether a test
      // can notice it being shown or hidden.
      bool on = std::string(name) == "DirectionalLight" || std::string(name) == "pcscreen" ||
                std::string(name) == "digitallock" || std::string(name) == "planks" || std::string(name) == "originalketchup" ||
                std::string(name) == "pizza_on_shelf";
      props.push_back({{"name", name}, {"active", on}});
      lh[name] = std::string("props/") + name;
    }
    // The one prop that no controller field refers to; it carries a tag instead.
    props.push_back({{"name", "door2_obj"}, {"tag", "door2"}});
    // Two states are enough to tell a closed door from an open one, and the entry state makes it
    // start closed.
    props.push_back({{"name", "Door_2"}, {"animator", {{"states", json::array({{{"name", "closed"}}, {{"name", "open"}}})},
                                                      {"entry", json::array({"closed"})}}}});
    lh["Door_2"] = "props/Door_2";
    for (int l = 23; l <= 28; ++l) {
      // Each position has the level number as x, such as (23, 0, 1) for L23PlayerPos, so a player
      // put in the wrong place reveals which level's position was used.
      std::string n = "L" + std::to_string(l) + "PlayerPos";
      props.push_back({{"name", n}, {"position", {l, 0, 1}}});
      lh[n] = "props/" + n;
    }
    // Levels 21 and 22 give plain coordinates, not a path to an object as levels 23 to 28 do.
    // Their z of 5 sets them apart from the objects at z 1.
    lh["l21PlayerPos"] = {21, 0, 5};
    lh["l22PlayerPos"] = {22, 0, 5};
    json teacher = {{"name", "lvl1teacher"}, {"children", json::array()}};
    // Six named children, part0 to part5, give this teacher a body of separate parts.
    for (int k = 0; k < 6; ++k) teacher["children"].push_back({{"name", "part" + std::to_string(k)}});
    props.push_back(teacher);
    lh["lvl1teacher"] = "props/lvl1teacher";
  }
  // The component sits on the player object and also refers to it through its own player field.
  // The final cut scenes and walkers are added to it in the loop below.
  json player_comp = {{"type", "Player"}, {"player", "player"}, {"canvas_", "Canvas/canvas_"},
                      {"completeSound", "LevelController/completeSound"}, {"cutsceneMusic", "LevelController/cutsceneMusic"},
                      {"detectMusic", "LevelController/detectMusic"}};
  json finals = json::array();
  for (const FinalRow& f : kFinals) {
    // Levels with a null final_scene get neither an object nor a field, so Player has nothing to
    // show for them.
    if (f.final_scene) {
      json o = {{"name", f.final_scene}, {"active", false}, {"cutscene", {{"duration", f.duration}}}};
      // In levels 11 and 12 the win comes from the cut scene itself, so these two objects carry
      // the component for it. Without it the ending tests for both levels would wait for a win
      // that doesn't come.
      if (f.level == 11 || f.level == 12) o["components"] = json::array({{{"type", "level_win_cutscene"}}});
      finals.push_back(o);
      player_comp[f.final_scene] = std::string("finals/") + f.final_scene;
    }
    // Walkers start active so that an ending can be seen to hide them. They count as optional: a
    // half-wired scene keeps the final cut scenes but drops these.
    if (f.walker && wired) {
      finals.push_back({{"name", f.walker}});
      player_comp[f.walker] = std::string("finals/") + f.walker;
    }
  }
  // The lists start at 1, 2, 3 and 4, so the first price shown tells which one was read. The
  // fourth holds a sixth value, 9, which the counter never reaches because it stops at 4.
  json hint = {{"type", "level_hint"}, {"hint_panel", "Canvas/hint_panel"}, {"t_total_stars", "Canvas/hint_panel/t_total_stars"},
               {"t_totStarMain", "Canvas/canvas_/t_totStarMain"}, {"t_hint_star", "Canvas/hint_panel/t_hint_star"},
               {"hint1_val", {1, 2, 3, 4, 5}}, {"hint2_val", {2, 3, 4, 5, 6}}, {"hint3_val", {3, 4, 5, 6, 7}},
               {"hint4_val", {4, 5, 6, 7, 8, 9}}};
  json hints = json::array();
  // Twelve hint objects exist although only levels 1 to 10 sell hints. The tests for later levels
  // check that all twelve stay hidden.
  for (int k = 1; k <= 12; ++k) {
    std::string n = "hint" + std::to_string(k);
    hints.push_back({{"name", n}, {"active", false}});
    hint[n] = "hints/" + n;
  }
  // Object names and nesting here are what the paths above, the button targets and the tests rely
  // on. The player, the OK button and the hint panel start inactive, while the other panels start
  // active and are left to the scripts. The level_hint component shares the HUD object with
  // playUI, so buttons reach both through "HUD".
  json scene = {{"objects", json::array({
      {{"name", "LevelController"}, {"components", json::array({lh})},
       {"children", json::array({audio("keyBoardtype"), audio("cutsceneMusic"), audio("completeSound"), audio("detectMusic"), audio("click")})}},
      {{"name", "HUD"}, {"components", json::array({{{"type", "playUI"}, {"pause_panel", "Canvas/pause_panel"},
                                                    {"instructional_panel", "Canvas/instructional_panel"},
                                                    {"click", "LevelController/click"}, {"keyBoardtype", "LevelController/keyBoardtype"}},
                                                   hint})}},
      {{"name", "levels"}, {"children", levels}},
      {{"name", "props"}, {"children", props}},
      {{"name", "hints"}, {"children", hints}},
      {{"name", "finals"}, {"children", finals}},
      {{"name", "player"}, {"tag", "Player"}, {"active", false}, {"components", json::array({player_comp})}},
      {{"name", "exit_zone"}, {"tag", "exit_point"}, {"collider", {{"trigger", true}}}},
      {{"name", "Canvas"}, {"ui", {{"kind", "panel"}}}, {"children", json::array({
          {{"name", "instructional_panel"}, {"ui", {{"kind", "panel"}}},
           {"children", json::array({text("instruction_text"), button("ok_btn", "HUD", "playUI", "press_ok", false)})}},
          {{"name", "skipCanvas_"}, {"ui", {{"kind", "panel"}}},
           {"children", json::array({button("skip_btn", "LevelController", "level_handeling", "ShowPlayer")})}},
          {{"name", "canvas_"}, {"ui", {{"kind", "panel"}}},
           {"children", json::array({text("t_inst"), text("t_totStarMain"), button("pause_btn", "HUD", "playUI", "pause")})}},
          {{"name", "pause_panel"}, {"ui", {{"kind", "panel"}}},
           {"children", json::array({button("resume_btn", "HUD", "playUI", "resume"), button("retry_btn", "HUD", "playUI", "retry"),
                                     button("menu_btn", "HUD", "playUI", "menu")})}},
          {{"name", "hint_panel"}, {"active", false}, {"ui", {{"kind", "panel"}}},
           {"children", json::array({text("t_total_stars"), text("t_hint_star"), button("buy_hint", "HUD", "level_hint", "showHint")})}},
      })}},
  })}};
  return scene.dump();
}

// The gameplay scene, the real result scene and a stand-in main menu, in build order.
struct LevelFixture : ph::test::World {
  // Owns the engine and the files it reads, so both last as long as the fixture.
  ph::test::SceneFixture f;
  explicit LevelFixture(bool wired = true)
      : f({{"sample scene", gameplay_scene(wired)},
           {"level_end", ph::test::read_text(ph::test::source_scenes() / "level_end.json")},
           {"main_menu", R"({"objects": [{"name": "menu_stub"}]})"}},
          /*with_prefs=*/true) {
    // Written before any scene is loaded, beside the copied scene files, because the result scene
    // is the real one and not a cut-down copy.
    f.dir.write("scenes/templates/ui.json", ph::test::read_text(ph::test::source_scenes() / "templates" / "ui.json"));
    // Time scale and master volume are global, so a test that paused or muted the game would
    // otherwise pass its setting on to the next one.
    ph::Time::set_timeScale(1.f);
    ph::Audio::set_master_volume(1.f);
    // The World base is constructed before the member f, so it can't be given the engine earlier.
    // Lookups such as obj() and shown() depend on this call.
    attach(*f.engine);
  }
  ph::Engine& e() { return *f.engine; }
  // Selects a level as the level list does and opens the gameplay scene (its first frame runs).
  void play(int level, int mode = 1) {
    // Both choices must be stored before the scene opens, since its first frame already runs
    // inside this call. Calling play() again with another level keeps the other preferences, which
    // lets a test carry counters and stars over.
    ph::PlayerPrefs::SetInt("SelectMode", mode);
    ph::PlayerPrefs::SetInt("SelectLevel", level);
    open("sample scene");
  }
  // Loading alone isn't enough for a test to look at the scene: the frame lets the components
  // start.
  void open(const std::string& scene) {
    e().load_scene(scene);
    e().frame();
  }
  // Looks the controller up on each call, so it follows a scene that has been opened again.
  level_handeling& lh() { return get<level_handeling>("LevelController"); }
  // Runs frames until the condition holds; returns the frames it took, or -1 after `limit`.
  template <class F> int frames_until(F cond, int limit = 10000) {
    // The condition is tested before each frame, so one that already holds returns 0 and runs
    // nothing. With a limit of 3 it is tested after 0, 1 and 2 frames, and the return below tests
    // it once more after the third.
    for (int i = 0; i < limit; ++i) {
      if (cond()) return i;
      e().frame();
    }
    return cond() ? limit : -1;
  }
  // From the objective panel to the opening cut scene: waits for OK and presses it.
  void press_ok_when_shown() {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on
    // with the button unpressed. The bound of 10000 frames keeps a button that never appears from
    // hanging the test.
    ASSERT_GE(frames_until([&] { return shown("Canvas/instructional_panel/ok_btn"); }), 0);
    ASSERT_TRUE(press("Canvas/instructional_panel/ok_btn"));
    e().frame();  // the controller sees is_time in this frame's Update
  }
};

}  // namespace level_test
