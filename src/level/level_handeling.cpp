#include "level/level_handeling.h"

#include <array>

#include "level/level_table.h"
#include "level/links.h"
#include "platform/animator.h"
#include "platform/app.h"
#include "platform/cutscene.h"
#include "platform/lighting.h"
#include "platform/prefs.h"
#include "platform/text.h"
#include "platform/time.h"

PH_REGISTER(level_handeling)

using GO = level_handeling::GO;

namespace {

const ph::Vec4 kBlack{0.f, 0.f, 0.f, 1.f};


// The door the new-mode levels leave alone once their cut scene has started.
void untag_door2() {
  if (ph::GameObject* d = ph::GameObject::FindWithTag("door2")) d->set_tag("Untagged");
  else ph::Debug::Log("no object tagged door2 to untag");
}

// Per level: the opening cut scene, its release time (0: the cut scene's own duration), the
// walker shown at the release and the instruction typed then.
struct RunRow {
  GO level_handeling::*cut_scene;
  float release_after;
  GO level_handeling::*walker;
  const char* instruction;
};

using L = level_handeling;
const std::array<RunRow, 28> kRun = {{
    {&L::l1_cut_scene, 16.f, nullptr, "Pick the mouse trap from the cupboard located at ground floor."},
    {&L::l2_cut_scene, 27.f, &L::l2_teacher_walk, "Pick salt from upper floor."},
    {&L::l3_cut_scene, 20.f, &L::l3_teacher_walk, "Find hammer from Lawn."},
    {&L::M2l1_cut_scene, 12.f, &L::M2l1_teacher_walk,
     "Teacher has placed a lock on the Main Gate to restrict your Entrance. Pick hammer from lawn and break main gate lock"},
    {&L::M2l2_cut_scene, 19.f, &L::M2l2_teacher_walk, "Find the Red Chilli Bottle from ground floor."},
    {&L::M2l3_cut_scene, 27.f, &L::M2l3_teacher_walk, "Find oil from first floor"},
    {&L::M3l1_cut_scene, 18.f, &L::M3l1_teacher_walk, "Fin Pin From Ground Floar"},
    {&L::M3l2_cut_scene, 16.f, &L::M3l2_teacher_walk, "You Have To Find Hammer From Sport Room On Ground Floar"},
    {&L::M3l3_cut_scene, 15.f, &L::M3l3_teacher_walk, "You Have To Find Spark From Ground Floar"},
    {&L::M3l4_cut_scene, 16.5f, &L::M3l4_teacher_walk, "You Have To Find Gloves From Ground Floor"},
    {&L::L11_cut_scene, 7.f, &L::L11_teacher_walk, "You Have To Find Teacher Mobile From Ground Floar Sofa Room"},
    {&L::L12_cut_scene, 13.f, &L::L12_teacher_walk, "You Have To Find Teacher Chalk From First Floar BedRoom"},
    {&L::L13_cut_scene, 0, &L::L13_teacher_walk, "You Have To Find Teacher Purse From Lounge in Ground Floor"},
    {&L::L14_cut_scene, 0, &L::L14_teacher_walk, "You Have To Find usb From Ground Floor"},
    {&L::L15_cut_scene, 0, &L::L15_teacher_walk, "You Have To Find make-up From Ground Floor's Bedroom"},
    {&L::L16_cut_scene, 0, &L::L16_teacher_walk, "You Have To Find A.C remote From Ground Floor's Bedroom"},
    {&L::L17_cut_scene, 0, &L::L17_teacher_walk, "You Have To Find Ketchup from Ground Floor"},
    {&L::L18_cut_scene, 0, &L::L18_teacher_walk, "You Have To Find Saw from Top Floor"},
    {&L::L19_cut_scene, 0, &L::L19_teacher_walk, "You Have To Find Nacklace from Ground Floor's Bedroom"},
    {&L::L20_cut_scene, 0, &L::L20_teacher_walk, "You Have To Find Garbage Bag from Lawn"},
    {&L::L21_cut_scene, 0, &L::L21_teacher_walk, "You Have To Find Drill Machine from 1st Floor"},
    {&L::L22_cut_scene, 0, &L::L22_teacher_walk, "You Have To Find Key from Ground Floor"},
    {&L::L23_cut_scene, 0, &L::L23_teacher_walk, "Find Code in Computer Present in 1st Floor"},
    {&L::L24_cut_scene, 0, &L::L24_teacher_walk, "Find Screw Driver From Ground Floor"},
    {&L::L25_cut_scene, 0, &L::L25_teacher_walk, "Find Tape From Ground Floor"},
    {&L::L26_cut_scene, 0, &L::L26_teacher_walk, "Find Code in Computer and Memorize it"},
    {&L::L27_cut_scene, 0, &L::L27_teacher_walk, "Find CrowBar in Ground Floor"},
    {&L::L28_cut_scene, 0, &L::L28_teacher_walk, "Find Water Bucket From Ground Floor's WashRoom"},
}};

// The items shown when the player is released (levels 5's swap is handled on its own).
std::vector<GO L::*> release_items(int level) {
  switch (level) {
    case 2: return {&L::l2_BowlonTable};
    case 6: return {&L::M2l3_particle};
    case 9:
    case 10: return {&L::M2l3_particle, &L::cake_onTable};
    case 11: return {&L::L11_mobile_on_table};
    case 12: return {&L::L12_chalk_on_table};
    case 13: return {&L::L13_purse};
    case 14: return {&L::L14_usb};
    case 15: return {&L::L15_makeup};
    case 16: return {&L::L16_remote};
    case 17: return {&L::L17_ketchup};
    case 18: return {&L::L18_saw};
    case 19: return {&L::L19_nacklace};
    case 20: return {&L::L20_bag};
    case 21: return {&L::L21_trap};
    case 22: return {&L::L22_key};
    default: return {};
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

void level_handeling::Awake() {
  show(map, true);
  std::string theme = ph::PlayerPrefs::GetString("GameMode");
  show(DreadTutor, theme == "DreadTutor");
  show(DreadPhantom, theme == "DreadPhantom");
}

void level_handeling::Start() {
  // The loading screen showed the rectangle banner and never hides it; play is no place for it.
  level_links::hide_loading_rect_banner();
  isCutSceneSkip = false;
  Instance = this;
  is_complete = false;
  is_time = false;
  is_level_enable = false;

  show(ok_btn, false);
  show(M2_DoorLock, false);

  if (ph::PlayerPrefs::GetInt("SelectMode") == -1) {
    ph::Debug::Log("mode is -1");
  } else {
    ph::Debug::Log("making mode 1");
    ph::PlayerPrefs::SetInt("SelectMode", 1);
  }
  i_mode = ph::PlayerPrefs::GetInt("SelectMode");
  i_level = ph::PlayerPrefs::GetInt("SelectLevel");
  if (i_mode == -1) show(mode2, true);
  ph::Debug::Log("Level : " + std::to_string(i_level));

  show(l1_cut_scene, false);
  show(canvas_, false);
  for (auto& root : level) show(root, false);

  ph::Time::set_timeScale(1.f);

  if ((i_mode == 1 || i_mode == -1) && level_table::valid(i_level)) {
    if (i_level == 13) ph::Debug::Log("In lvl 13");
    str = level_table::objective(i_level);
    i_score = 100;
    // The skip button is offered only once the cut scene runs (after OK), so it is hidden until then.
    skip_offered_ = ph::PlayerPrefs::GetInt(level_table::skip_key(i_level)) != 0;
    show(skipCanvas_, false);
    auto move_player = [this](ph::Vec3 to) {
      if (player) player->transform().set_position(to);
    };
    auto move_player_to = [&](const GO& spot) {
      if (spot) move_player(spot->transform().position());
      else ph::Debug::Log("no start position for level " + std::to_string(i_level));
    };
    switch (i_level) {
      case 1:
        show(l1Arrow, !skip_offered_);
        show(l1Star, !skip_offered_);
        break;
      case 4: show(M2_DoorLock, true); break;
      case 17: show(originalketchup, false); break;
      case 21: move_player(l21PlayerPos); break;
      case 22:
        ph::RenderSettings::set_ambientLight(kBlack);
        move_player(l22PlayerPos);
        break;
      case 23: ph::RenderSettings::set_ambientLight(kBlack); move_player_to(L23PlayerPos); break;
      case 24: ph::RenderSettings::set_ambientLight(kBlack); move_player_to(L24PlayerPos); break;
      case 25: ph::RenderSettings::set_ambientLight(kBlack); move_player_to(L25PlayerPos); break;
      case 26: move_player_to(L26PlayerPos); break;
      case 27:
        show(digitallock, false);
        move_player_to(L27PlayerPos);
        break;
      case 28:
        show(digitallock, false);
        show(planks, false);
        untag_door2();
        if (Door_2) {
          if (auto* anim = Door_2->get<ph::Animator>()) anim->Play("open");
        }
        move_player_to(L28PlayerPos);
        break;
      default: break;
    }
    if (i_level >= 13) {
      const GO& scene = this->*kRun[i_level - 1].cut_scene;
      auto* cut = scene ? scene->get<ph::CutScene>() : nullptr;
      if (cut) camlength = static_cast<float>(cut->duration);
      else ph::Debug::Log("no opening cut scene for level " + std::to_string(i_level));
    }
  }
  start_objective();
}

void level_handeling::OnDestroy() { if (Instance == this) Instance.reset(); }

// ---------------------------------------------------------------------------------------------
// The typewriter: one channel for the objective and the instruction line.

void level_handeling::stop_typing() {
  bool objective_cut = objective_typing_;
  CancelInvoke("showString");
  CancelInvoke("show_inst_text");
  objective_typing_ = false;
  str_l = 0;
  if (objective_cut) {
    // The objective is left whole on its panel and the OK button still comes, so the level can start.
    if (ph::GameObject* o = ph::GameObject::Find("instruction_text"))
      if (auto* t = o->get<ph::Text>()) t->set_text(str);
    Invoke("showOK", kOkDelay);
  }
}

void level_handeling::start_objective() {
  stop_typing();
  objective_typing_ = true;
  showString();
}

void level_handeling::showString() {
  if (static_cast<size_t>(str_l) < ph::utf16_length(str)) {
    ++str_l;
    str2 = ph::utf16_prefix(str, static_cast<size_t>(str_l));
    Invoke("showString", kTypeStep);
  } else {
    if (keyBoardtype) keyBoardtype->Stop();
    Invoke("showOK", kOkDelay);
    str_l = 0;
    objective_typing_ = false;
  }
  if (ph::GameObject* o = ph::GameObject::Find("instruction_text"))
    if (auto* t = o->get<ph::Text>()) t->set_text(str2);
}

void level_handeling::showOK() { show(ok_btn, true); }

void level_handeling::show_inst_String(std::string text) {
  stop_typing();  // a new text replaces the one being typed
  inst_string = std::move(text);
  show_inst_text();
}

void level_handeling::show_inst_text() {
  ph::Debug::Log("lenghht" + std::to_string(str_l));
  ph::Debug::Log("String" + str2);
  if (str_l == 0) {
    if (keyBoardtype) keyBoardtype->Play();
    str2.clear();
  }
  if (static_cast<size_t>(str_l) < ph::utf16_length(inst_string)) {
    ++str_l;
    str2 = ph::utf16_prefix(inst_string, static_cast<size_t>(str_l));
    Invoke("show_inst_text", kTypeStep);
  } else {
    if (keyBoardtype) keyBoardtype->Stop();
    str_l = 0;
  }
  if (t_inst) t_inst->set_text(str2);
}

void level_handeling::ShowAd(int) {}

// ---------------------------------------------------------------------------------------------
// Run phase

void level_handeling::Update() {
  if (!is_time || is_level_enable) return;
  is_level_enable = true;
  if (cutsceneMusic) cutsceneMusic->Play();
  if (i_mode != 1 && i_mode != -1) return;
  if (!level_table::valid(i_level)) {
    ph::Debug::Log("no level " + std::to_string(i_level) + " to start");
    return;
  }
  start_cut_scene();
}

void level_handeling::start_cut_scene() {
  const int n = i_level;
  if (static_cast<size_t>(n) <= level.size()) show(level[n - 1], true);
  else ph::Debug::Log("no root object for level " + std::to_string(n));

  const RunRow& row = kRun[n - 1];
  if (n == 13) ph::Debug::Log("Playing CutScene lvl 13");
  if (n == 21 && cutsceneMusic) cutsceneMusic->Stop();
  if (n == 25) show(DirectionalLight, false);
  show(this->*row.cut_scene, true);
  Invoke("ShowPlayer", row.release_after > 0 ? row.release_after : camlength);
  if (skip_offered_) show(skipCanvas_, true);

  if (n >= 21 && n <= 27) untag_door2();
  if (n == 21 || n == 22) show(manuallock, true);
  if (n >= 21 && n <= 25) show(pcscreen, false);
}

void level_handeling::ShowPlayer() {
  if (!is_level_enable) return;  // the skip button works only once the cut scene has started
  if (isCutSceneSkip) return;
  isCutSceneSkip = true;

  show(skipCanvas_, false);
  show(player, true);
  show(canvas_, true);
  if (cutsceneMusic) cutsceneMusic->Stop();

  if ((i_mode != 1 && i_mode != -1) || !level_table::valid(i_level)) return;
  release_level();
}

void level_handeling::release_level() {
  const int n = i_level;
  const RunRow& row = kRun[n - 1];

  // The player's camera owns the view from now on, also where the cut scene stays shown (level 1).
  if (ph::GameObject* cut = (this->*row.cut_scene).get())
    if (auto* scene = cut->get<ph::CutScene>()) scene->release_view();

  // Lights
  if (n >= 21 && n <= 25) {
    show(DirectionalLight, false);
    if (n == 21) ph::RenderSettings::set_ambientLight(kBlack);
    show(playerlight, true);
  }
  // Walker shown, cut scene hidden (level 1 keeps its cut scene and hides a child of its teacher)
  if (n == 1) {
    ph::GameObject* fifth = lvl1teacher ? lvl1teacher->child(4) : nullptr;
    if (fifth) fifth->SetActive(false);
    else ph::Debug::Log("lvl1teacher has no fifth child to hide");
  } else {
    if (n == 14) show(L14_usbplace, true);
    show(this->*row.walker, true);
    show(this->*row.cut_scene, false);
  }
  if (n == 24) show(L24_screwdriver, true);
  if (n == 26) show(L26_code, true);
  show_inst_String(row.instruction);
  for (auto item : release_items(n)) show(this->*item, true);

  const std::string key = level_table::skip_key(n);
  if (ph::PlayerPrefs::GetInt(key) == 0) {
    if (n == 13) ph::Debug::Log("Lvl 13 skp change from 0 to 1");
    ph::PlayerPrefs::SetInt(key, 1);
  }
  if (n == 5) {
    show(pizza_on_table, true);
    show(pizza_on_shelf, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Fields

void level_handeling::describe(ph::ClassBuilder<level_handeling>& c) {
#define F(name) c.field(#name, &level_handeling::name);
  F(level) F(t_inst) F(map) F(mode2) F(player) F(canvas_) F(skipCanvas_) F(ok_btn) F(l1Arrow) F(l1Star)
  F(M2_DoorLock) F(originalketchup) F(digitallock) F(planks) F(Door_2) F(l21PlayerPos) F(l22PlayerPos)
  F(L23PlayerPos) F(L24PlayerPos) F(L25PlayerPos) F(L26PlayerPos) F(L27PlayerPos) F(L28PlayerPos)
  F(DreadTutor) F(DreadPhantom) F(keyBoardtype) F(cutsceneMusic)
  F(l1_cut_scene) F(l2_cut_scene) F(l3_cut_scene) F(M2l1_cut_scene) F(M2l2_cut_scene) F(M2l3_cut_scene)
  F(M3l1_cut_scene) F(M3l2_cut_scene) F(M3l3_cut_scene) F(M3l4_cut_scene)
  F(L11_cut_scene) F(L12_cut_scene) F(L13_cut_scene) F(L14_cut_scene) F(L15_cut_scene) F(L16_cut_scene)
  F(L17_cut_scene) F(L18_cut_scene) F(L19_cut_scene) F(L20_cut_scene) F(L21_cut_scene) F(L22_cut_scene)
  F(L23_cut_scene) F(L24_cut_scene) F(L25_cut_scene) F(L26_cut_scene) F(L27_cut_scene) F(L28_cut_scene)
  F(lvl1teacher) F(l2_teacher_walk) F(l3_teacher_walk) F(M2l1_teacher_walk) F(M2l2_teacher_walk)
  F(M2l3_teacher_walk) F(M3l1_teacher_walk) F(M3l2_teacher_walk) F(M3l3_teacher_walk) F(M3l4_teacher_walk)
  F(L11_teacher_walk) F(L12_teacher_walk) F(L13_teacher_walk) F(L14_teacher_walk) F(L15_teacher_walk)
  F(L16_teacher_walk) F(L17_teacher_walk) F(L18_teacher_walk) F(L19_teacher_walk) F(L20_teacher_walk)
  F(L21_teacher_walk) F(L22_teacher_walk) F(L23_teacher_walk) F(L24_teacher_walk) F(L25_teacher_walk)
  F(L26_teacher_walk) F(L27_teacher_walk) F(L28_teacher_walk)
  F(l2_BowlonTable) F(pizza_on_shelf) F(pizza_on_table) F(M2l3_particle) F(cake_onTable)
  F(L11_mobile_on_table) F(L12_chalk_on_table) F(L13_purse) F(L14_usb) F(L14_usbplace) F(L15_makeup)
  F(L16_remote) F(L17_ketchup) F(L18_saw) F(L19_nacklace) F(L20_bag) F(L21_trap) F(L22_key)
  F(L24_screwdriver) F(L26_code)
  F(DirectionalLight) F(playerlight) F(manuallock) F(pcscreen)
  F(str)  // the placeholder objective shown for a level outside 1..28
#undef F
  c.shared("is_complete", &level_handeling::is_complete);
  c.shared("is_time", &level_handeling::is_time);
  c.shared("isCutSceneSkip", &level_handeling::isCutSceneSkip);
  c.shared("i_score", &level_handeling::i_score);
  c.shared_reset(&level_handeling::Instance);
  c.check([](const level_handeling& lh, std::vector<std::string>& problems) {
    if (lh.level.size() != 28)
      problems.push_back("level needs 28 root objects (one per level), found " + std::to_string(lh.level.size()));
    for (size_t i = 0; i < lh.level.size(); ++i)
      if (!lh.level[i]) problems.push_back("level[" + std::to_string(i) + "] is missing");
  });
}
