/*
 * Ends a level and pays out for it. The trigger, the caught scene and the winning cut scene each
 * wait, then load "level_end"; the outcome travels in the static level_handeling::is_complete,
 * which must be right before the load. The result screen copies that flag, shows one of two panels
 * and, on a win, unlocks progress and stores the awards. It also leaves the awards in i_score and
 * i_stars, which double_coin reads, so level_comp has to run first.
 */
#include "level/level_outcome.h"

#include "interaction/camera_raycast.h"
#include "level/level_handeling.h"
#include "level/links.h"
#include "platform/app.h"
#include "platform/cutscene.h"
#include "platform/prefs.h"
#include "platform/scene.h"

PH_REGISTER(failtrigger)
PH_REGISTER(char_caught)
PH_REGISTER(level_win_cutscene)
PH_REGISTER(level_end)

namespace {
void write(const ph::Ref<ph::Text>& t, int value) {
  if (t) t->set_text(std::to_string(value));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Losing

void failtrigger::OnTriggerEnter(ph::Collider& other) {
  ph::GameObject& entering = other.game_object();
  if (entering.tag() != "Player") return;
  ph::Debug::Log("Kill Player Now");
  // The bindings run while the player is still active. The delayed call belongs to this trigger,
  // not to the player object being hidden.
  ph::run_bindings(OnEnterLosePoint);
  entering.SetActive(false);
  show(loosingPlayer, true);
  Invoke("levelfail", kFailDelay);
}

void failtrigger::levelfail() {
  // The flag is static, so the loss is written out and does not depend on an earlier value.
  level_handeling::is_complete = false;
  ph::SceneManager::LoadScene("level_end");
}

void failtrigger::describe(ph::ClassBuilder<failtrigger>& c) {
  c.field("OnEnterLosePoint", &failtrigger::OnEnterLosePoint).field("loosingPlayer", &failtrigger::loosingPlayer);
}

void char_caught::Start() {
  show(m2l3TeacherWalk, false);
  Invoke("load_next", delay);
}

// Does not write is_complete; the result is a loss as long as the flag is still false, as
// level_handeling::Start leaves it.
void char_caught::load_next() { ph::SceneManager::LoadScene("level_end"); }

void char_caught::describe(ph::ClassBuilder<char_caught>& c) {
  c.field("m2l3TeacherWalk", &char_caught::m2l3TeacherWalk).field("delay", &char_caught::delay);
  c.check([](const char_caught& cc, std::vector<std::string>& problems) {
    if (cc.delay < 0) problems.push_back("delay must be 0 or more seconds");
  });
}

// ---------------------------------------------------------------------------------------------
// Levels 11 and 12: the final cut scene ends the level

void level_win_cutscene::OnEnable() {
  auto* cut = get<ph::CutScene>();
  // Showing the object starts the countdown to the win. Without a CutScene the delay is 0.
  Invoke("load_next", cut ? static_cast<float>(cut->duration) : 0.f);
}

void level_win_cutscene::load_next() {
  level_handeling::is_complete = true;
  ph::SceneManager::LoadScene("level_end");
}

void level_win_cutscene::describe(ph::ClassBuilder<level_win_cutscene>& c) {
  c.check([](const level_win_cutscene& w, std::vector<std::string>& problems) {
    if (!w.get<ph::CutScene>()) problems.push_back("needs a cut scene (\"cutscene\") on the same object");
    // An object active from the start would get OnEnable at scene load and win the level by timer
    // alone.
    if (w.game_object().active_self()) problems.push_back("the final cut scene must start hidden (\"active\": false)");
  });
}

// ---------------------------------------------------------------------------------------------
// The result screen

void level_end::Awake() { Instance = this; }

void level_end::OnDestroy() {
  if (Instance == this) Instance.reset();
}

void level_end::Start() {
  // Shows the stored totals first; on a win level_comp replaces them with the raised ones.
  write(t_totalCoins, ph::PlayerPrefs::GetInt("TotalCash"));
  write(t_totalStars, ph::PlayerPrefs::GetInt("TotalStars"));
  level_comp();
}

void level_end::level_comp() {
  // Copied so that double_coin goes by the result this screen showed, even if the static flag
  // changes later.
  won_ = level_handeling::is_complete;
  if (won_) {
    show(level_complete, true);
    show(level_fail, false);
    unlock();
    level_handeling::i_score = kCoinAward;
    camera_raycast::i_stars = kStarAward;
    write(t_coin, kCoinAward);
    write(t_star, kStarAward);
    i_total = ph::PlayerPrefs::GetInt("TotalCash") + kCoinAward;
    write(t_totalCoins, i_total);
    ph::PlayerPrefs::SetInt("TotalCash", i_total);
    i_totalStar = ph::PlayerPrefs::GetInt("TotalStars") + kStarAward;
    write(t_totalStars, i_totalStar);
    ph::PlayerPrefs::SetInt("TotalStars", i_totalStar);
  } else {
    show(level_complete, false);
    show(level_fail, true);
  }
}

// Progress only moves forward: winning a level at or below the stored one changes nothing.
void level_end::unlock() {
  i_mode = ph::PlayerPrefs::GetInt("SelectMode");
  sl = ph::PlayerPrefs::GetInt("SelectLevel");
  ph::Debug::Log("Selected Level " + std::to_string(sl));
  ph::Debug::Log("Highest Level " + std::to_string(hl));
  if (i_mode == -1) {
    ph::Debug::Log("In New Mode");
    // This mode stores its progress less 20: a stored 3 gives an hl of 23, so winning level 24
    // stores 4. Level 28 is not stored.
    hl = ph::PlayerPrefs::GetInt("NewModeHighestLevel") + 20;
    if (sl > hl && sl != 28) ph::PlayerPrefs::SetInt("NewModeHighestLevel", sl - 20);
  } else if (i_mode == 1) {
    hl = ph::PlayerPrefs::GetInt("HighestLevel");
    // With HighestLevel at 4, winning level 5 stores 5, which also reaches the threshold that sets
    // Mode2_Open. Winning level 12 stores nothing.
    if (sl >= hl + 1 && sl != 12) {
      ph::PlayerPrefs::SetInt("HighestLevel", sl);
      if (ph::PlayerPrefs::GetInt("HighestLevel") >= 5) ph::PlayerPrefs::SetInt("Mode2_Open", 1);
    }
  }
}

void level_end::ShowAd() {
  ph::PlayerPrefs::SetString("RewardType", "dubleCoins");
  level_links::request_rewarded_video();
}

void level_end::GiveReward2() { double_coin(); }

void level_end::double_coin() {
  // Only a won level is doubled, and only once per screen (the button hides itself).
  if (!won_ || doubled_) {
    ph::Debug::Log("double coins ignored: " + std::string(won_ ? "already doubled" : "the level was lost"));
    return;
  }
  // Set before paying, so a repeated call, through GiveReward2 or directly, stops at the check
  // above.
  doubled_ = true;
  show(double_cash, false);
  double_score = 2 * level_handeling::i_score;
  write(t_coin, double_score);
  i_total = ph::PlayerPrefs::GetInt("TotalCash") + double_score;
  write(t_totalCoins, i_total);
  ph::PlayerPrefs::SetInt("TotalCash", i_total);
  i_totalStar = ph::PlayerPrefs::GetInt("TotalStars") + camera_raycast::i_stars;
  write(t_star, 2 * camera_raycast::i_stars);  // the stars of this screen in all: award + doubling
  write(t_totalStars, i_totalStar);
  ph::PlayerPrefs::SetInt("TotalStars", i_totalStar);
}

void level_end::next() {
  if (i_mode == -1) {
    ph::Debug::Log("mode 2");
    level_links::set_menu_return_flags(/*new_mode=*/true);
  } else {
    ph::Debug::Log("mode 1");
    level_links::set_menu_return_flags(/*new_mode=*/false);
  }
  ph::SceneManager::LoadScene("main_menu");
}

void level_end::retry() {
  // The loading panel goes up first and the load waits kRetryDelay, which leaves the panel on
  // screen meanwhile.
  show(loading, true);
  Invoke("loadRetry", kRetryDelay);
}

void level_end::menu() { ph::SceneManager::LoadScene("main_menu"); }
// SelectLevel is left unchanged, so the gameplay scene starts the same level again.
void level_end::loadRetry() { ph::SceneManager::LoadScene("sample scene"); }
void level_end::loadMenu() { ph::SceneManager::LoadScene("main_menu"); }
void level_end::click_sound() {}

void level_end::describe(ph::ClassBuilder<level_end>& c) {
  c.field("level_complete", &level_end::level_complete).field("level_fail", &level_end::level_fail);
  c.field("loading", &level_end::loading).field("double_cash", &level_end::double_cash);
  c.field("t_coin", &level_end::t_coin).field("t_totalCoins", &level_end::t_totalCoins);
  c.field("t_star", &level_end::t_star).field("t_totalStars", &level_end::t_totalStars);
  c.shared_reset(&level_end::Instance);
  // level_comp shows one panel and hides the other, so each result needs its own.
  c.check([](const level_end& e, std::vector<std::string>& problems) {
    if (!e.level_complete || !e.level_fail) problems.push_back("needs both result panels, level_complete and level_fail");
  });
}
