/*
 * Drives the pause menu and the objective panel, and sells hints for stars. Pressing OK only sets
 * level_handeling::is_time; the controller's Update takes it from there. Pausing works through the
 * global time scale and master volume, not object by object. For hints, PlayerPrefs holds the true
 * star total and counters: the total is read again before each change and written back, while the
 * fields and texts merely mirror it.
 */
#include "level/level_hud.h"

#include "level/level_handeling.h"
#include "level/level_table.h"
#include "level/links.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/time.h"

PH_REGISTER(playUI)
PH_REGISTER(level_hint)

namespace {
void write(const ph::Ref<ph::Text>& t, int value) {
  if (t) t->set_text(std::to_string(value));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Pause menu and objective panel

void playUI::Start() {
  if (keyBoardtype) keyBoardtype->Play();
  show(pause_panel, false);
  show(instructional_panel, true);
}

void playUI::Update() {
  if (!ph::Input::pause_pressed()) return;
  if (pause_panel && pause_panel->active_self()) resume();
  else pause();
}

void playUI::click_sound() {
  if (ph::PlayerPrefs::GetInt("Sound") == 1 && click) click->Play();
}

void playUI::press_ok() {
  show(instructional_panel, false);
  level_handeling::is_time = true;
  click_sound();
  // Brings the sound back after a retry from the pause menu, which resets the time scale but not
  // the volume.
  ph::Audio::set_master_volume(1.f);
}

void playUI::pause() {
  click_sound();
  ph::Audio::set_master_volume(0.f);
  show(pause_panel, true);
  ph::Time::set_timeScale(kPausedTimeScale);
}

void playUI::OnApplicationPause(bool paused) {
  // An open pause menu is left as it is, so pause does not run and click a second time. Coming
  // back to the game does not resume it.
  if (paused && !(pause_panel && pause_panel->active_self())) pause();
}

void playUI::resume() {
  click_sound();
  show(pause_panel, false);
  ph::Time::set_timeScale(1.f);
  ph::Audio::set_master_volume(1.f);
}

void playUI::retry() {
  click_sound();
  ph::SceneManager::LoadScene("sample scene");
  // The pause menu has slowed time to almost nothing; left so, the reloaded level would barely
  // advance.
  ph::Time::set_timeScale(1.f);
}

void playUI::menu() {
  click_sound();
  ph::SceneManager::LoadScene("main_menu");
  ph::Time::set_timeScale(1.f);
}

void playUI::describe(ph::ClassBuilder<playUI>& c) {
  c.field("pause_panel", &playUI::pause_panel).field("instructional_panel", &playUI::instructional_panel);
  c.field("click", &playUI::click).field("keyBoardtype", &playUI::keyBoardtype);
}

// ---------------------------------------------------------------------------------------------
// Hints

void level_hint::Awake() { Instance = this; }

void level_hint::OnDestroy() {
  // Another panel's Awake may already have set Instance, and that reference must survive this
  // object.
  if (Instance == this) Instance.reset();
}

// Levels 11 and 12 take level 10's list. A nullptr means the level has no list, and callers must
// test for it.
const std::vector<int>* level_hint::price_list(int level) const {
  int list = level_table::hint_price_list(level == 11 || level == 12 ? 10 : level);
  switch (list) {
    case 1: return &hint1_val;
    case 2: return &hint2_val;
    case 3: return &hint3_val;
    case 4: return &hint4_val;
    default: return nullptr;
  }
}

ph::Ref<ph::GameObject> level_hint::hint_object(int level) const {
  const ph::Ref<ph::GameObject>* objects[] = {&hint1, &hint2, &hint3, &hint4, &hint5,
                                              &hint6, &hint7, &hint8, &hint9, &hint10};
  // Level 1 maps to objects[0]; outside 1 to 10 the result is an empty reference and the array is
  // not read.
  return level >= 1 && level <= 10 ? *objects[level - 1] : nullptr;
}

void level_hint::Start() {
  i_mode = ph::PlayerPrefs::GetInt("SelectMode");
  i_level = ph::PlayerPrefs::GetInt("SelectLevel");
  i_totStar = ph::PlayerPrefs::GetInt("TotalStars");
  show_stars(i_totStar);
  ph::Debug::Log("Hint Counter :" + std::to_string(ph::PlayerPrefs::GetInt("Hint1Counter")));
  if (i_level >= 1 && i_level <= 12) {
    // Levels 11 and 12 also share level 10's counter, to match the list price_list gives them.
    int counter = ph::PlayerPrefs::GetInt(level_table::hint_counter_key(i_level <= 10 ? i_level : 10));
    const std::vector<int>* prices = price_list(i_level);
    if (prices && counter >= 0 && static_cast<size_t>(counter) < prices->size()) write(t_hint_star, (*prices)[counter]);
    else ph::Debug::Log("no hint price for level " + std::to_string(i_level) + " at counter " + std::to_string(counter));
  }
}

// The hint panel's balance and the HUD's show every change at once, never a stale count.
void level_hint::show_stars(int balance) {
  write(t_total_stars, balance);
  write(t_totStarMain, balance);
}

void level_hint::showHintPanel() { show(hint_panel, true); }
void level_hint::hideHintPanel() { show(hint_panel, false); }

// The counter picks the price: with prices 1, 2, 3, 4, 5, a counter of 2 and 5 stars, the hint
// costs 3, the counter becomes 3 and 2 stars remain. Nothing is stored unless every check passes.
void level_hint::showHint() {
  i_totStar = ph::PlayerPrefs::GetInt("TotalStars");
  if (i_level < 1 || i_level > 10) return;
  const std::string key = level_table::hint_counter_key(i_level);
  const int counter = ph::PlayerPrefs::GetInt(key);
  const std::vector<int>* prices = price_list(i_level);
  if (!prices || counter < 0 || static_cast<size_t>(counter) >= prices->size()) {
    ph::Debug::Log("no hint price for level " + std::to_string(i_level) + " at counter " + std::to_string(counter));
    return;
  }
  const int price = (*prices)[counter];
  if (i_totStar < price) return;  // not enough stars: the video button is the way
  // The counter stops at 4, so the fifth price is charged again for later purchases.
  if (counter <= 3) ph::PlayerPrefs::SetInt(key, counter + 1);
  const int balance = ph::PlayerPrefs::GetInt("TotalStars") - price;
  ph::PlayerPrefs::SetInt("TotalStars", balance);
  show_stars(balance);
  show(hint_object(i_level), true);
  if (i_level <= 4) ph::Debug::Log("Hint Counter :" + std::to_string(ph::PlayerPrefs::GetInt(key)));
}

void level_hint::ShowAd() {
  // Stored before the request, so the type is in place whenever the video ends.
  ph::PlayerPrefs::SetString("RewardType", "TtStart");
  level_links::request_rewarded_video();
}

void level_hint::GiveReward1() {
  // Adds to the stored total because i_totStar can be out of date: showHint does not lower it
  // after a purchase.
  i_totStar = ph::PlayerPrefs::GetInt("TotalStars") + 1;
  show_stars(i_totStar);
  ph::PlayerPrefs::SetInt("TotalStars", i_totStar);
}

void level_hint::describe(ph::ClassBuilder<level_hint>& c) {
#define F(name) c.field(#name, &level_hint::name);
  F(hint_panel) F(t_total_stars) F(t_totStarMain) F(t_hint_star) F(hint1_val) F(hint2_val) F(hint3_val)
  F(hint4_val) F(hint1) F(hint2) F(hint3) F(hint4) F(hint5) F(hint6) F(hint7) F(hint8) F(hint9) F(hint10)
  F(hint11) F(hint12)
#undef F
  c.shared_reset(&level_hint::Instance);
  c.check([](const level_hint& h, std::vector<std::string>& problems) {
    const std::vector<int>* lists[] = {&h.hint1_val, &h.hint2_val, &h.hint3_val, &h.hint4_val};
    for (int i = 0; i < 4; ++i) {
      // The counter can reach 4, and showHint refuses to sell when the list has no price at that
      // index.
      if (lists[i]->size() < kMaxCounter + 1)
        problems.push_back("hint" + std::to_string(i + 1) + "_val needs at least 5 prices (one per counter 0 to 4), found " +
                           std::to_string(lists[i]->size()));
      for (int p : *lists[i])
        if (p < 0) problems.push_back("hint" + std::to_string(i + 1) + "_val: a price cannot be negative");
    }
  });
}
