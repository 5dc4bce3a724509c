/*
 * Runs one level from scene load to the player's release. Awake and Start set the scene from the
 * saved mode and level, and Start begins typing the objective. Update waits for is_time, set by
 * the objective panel's OK, and starts the cut scene once; ShowPlayer later hands over to play and
 * types the instruction. What differs between levels comes from level_table rows, whose steps
 * staging::run carries out along the way. Both texts share str_l and str2, so stop_typing must run
 * before either starts.
 */
#include "level/level_handeling.h"

#include "level/level_table.h"
#include "level/links.h"
#include "platform/app.h"
#include "platform/cutscene.h"
#include "platform/prefs.h"
#include "platform/text.h"
#include "platform/time.h"

PH_REGISTER(level_handeling)

using GO = level_handeling::GO;
using level_table::Row;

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
  // These flags are static and outlive the scene. After a retry, an is_time still true would start
  // the cut scene before OK is pressed.
  isCutSceneSkip = false;
  Instance = this;
  is_complete = false;
  is_time = false;
  is_level_enable = false;

  show(ok_btn, false);
  show(M2_DoorLock, false);

  // Only -1 survives as a separate mode; a missing or other value is stored as 1, so i_mode is 1
  // or -1 from here on.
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
    const Row& row = level_table::row(i_level);
    str = row.objective;
    i_score = 100;
    // The skip button is offered only once the cut scene runs (after OK), so it is hidden until then.
    skip_offered_ = ph::PlayerPrefs::GetInt(row.skip_key) != 0;
    show(skipCanvas_, false);
    staging::run(*this, row.setup);
    // A release_after of 0 means the cut scene's own duration sets the release time. If no
    // CutScene is found, camlength stays at its initial 0 and ShowPlayer is invoked with no delay.
    if (row.release_after == 0) {
      const GO& scene = this->*row.cut_scene;
      auto* cut = scene ? scene->get<ph::CutScene>() : nullptr;
      if (cut) camlength = static_cast<float>(cut->duration);
      else ph::Debug::Log("no opening cut scene for level " + std::to_string(i_level));
    }
  }
  // Runs for an invalid level too, which then types the placeholder still in str.
  start_objective();
}

// Clears Instance only while it points here, so a controller that has already taken over stays
// registered.
void level_handeling::OnDestroy() { if (Instance == this) Instance.reset(); }

// ---------------------------------------------------------------------------------------------
// The typewriter: one channel for the objective and the instruction line.

void level_handeling::stop_typing() {
  // Read before the flag is cleared below: only an interrupted objective needs its text completed
  // and showOK scheduled.
  bool objective_cut = objective_typing_;
  // Both pending steps advance the same str_l, so one left over would disturb the count of the
  // next text.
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

// Each call adds one character and schedules the next; the call after the last one finishes up. A
// 50-character objective shows its first character at once and its last after 49 steps (2.94 s),
// ends at 3 s and gets its OK button at 4 s.
void level_handeling::showString() {
  // Length and prefix are both counted in UTF-16 units; str.size() counts bytes and would not
  // match them for non-ASCII text.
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

// A str_l of 0 marks the first step, which starts the typing sound and clears the previous text.
// The step after the last character stops the sound and returns str_l to 0. An empty instruction
// does both in one call and blanks the line.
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
  // Set before the checks below, so an invalid level is logged once and not on every frame.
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
  // Levels count from 1 and roots from 0, so level 28 uses level[27]. With too short a list the
  // cut scene still runs.
  if (static_cast<size_t>(n) <= level.size()) show(level[n - 1], true);
  else ph::Debug::Log("no root object for level " + std::to_string(n));

  const Row& row = level_table::row(n);
  staging::run(*this, row.cut_start);
  show(this->*row.cut_scene, true);
  Invoke("ShowPlayer", row.release_after > 0 ? row.release_after : camlength);
  if (skip_offered_) show(skipCanvas_, true);
  staging::run(*this, row.cut_started);
}

void level_handeling::ShowPlayer() {
  if (!is_level_enable) return;  // the skip button works only once the cut scene has started
  // The release timer is not cancelled by a skip, so its later call arrives here and must do
  // nothing.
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
  const Row& row = level_table::row(i_level);
  // The player's camera owns the view from now on, also where the cut scene stays shown (level 1).
  if (ph::GameObject* cut = (this->*row.cut_scene).get())
    if (auto* scene = cut->get<ph::CutScene>()) scene->release_view();
  staging::run(*this, row.release_first);
  // Without a walker in the row, the cut scene object stays shown after the release.
  if (row.walker) {
    show(this->*row.walker, true);
    show(this->*row.cut_scene, false);
  }
  staging::run(*this, row.release_before_text);
  show_inst_String(row.instruction);
  staging::run(*this, row.release_items);
  // Start reads this key long before it is written here, so a level's first play offers no skip
  // button and later plays do.
  if (ph::PlayerPrefs::GetInt(row.skip_key) == 0) {
    if (row.first_play_log) ph::Debug::Log(row.first_play_log);
    ph::PlayerPrefs::SetInt(row.skip_key, 1);
  }
  staging::run(*this, row.release_last);
}

// ---------------------------------------------------------------------------------------------
// Fields

void level_handeling::describe(ph::ClassBuilder<level_handeling>& c) {
// The scene key is the member's own name, so renaming a member also changes the key that scene
// data must use.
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
