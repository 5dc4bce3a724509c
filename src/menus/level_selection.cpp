/*
 * Shows which levels are open, offers the next one for videos or stars, and starts the chosen
 * level. Progress lives in the preferences: set_btn rebuilds the buttons from "HighestLevel", and
 * both ways of unlocking raise that value and call set_btn again. A rewarded video takes a longer
 * path: ShowAd tags the request and notes the offer, and the reward target registered at the end
 * brings the result back to show_video_counter on the current Instance.
 */
#include "menus/level_selection.h"

#include <algorithm>

#include "ads/reward_routing.h"
#include "menus/menu_ads.h"
#include "platform/app.h"
#include "platform/prefs.h"
#include "platform/scene.h"

using namespace ph;

namespace {
// Null stands for an index outside the array, negative ones included, so the helpers below skip
// elements that a short array lacks. The size is cast to int to keep the comparison signed.
template <class T> T* at(const std::vector<Ref<T>>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)].get() : nullptr;
}
void show_at(const std::vector<Ref<GameObject>>& v, int i, bool on) {
  if (GameObject* o = at(v, i)) o->SetActive(on);
}
void pressable_at(const std::vector<Ref<Button>>& v, int i, bool on) {
  if (Button* b = at(v, i)) b->interactable = on;
}
}  // namespace

// Offer 0 gives "Item2TotVideo" and offer 10 gives "Item12TotVideo". Stored counters are found by
// these names, so changing the format would lose the progress already saved.
std::string level_selection::video_key(int offer) { return "Item" + std::to_string(offer + 2) + "TotVideo"; }

void level_selection::describe(ClassBuilder<level_selection>& c) {
  c.field("level_btn", &level_selection::level_btn)
      .field("btns", &level_selection::btns)
      .field("loading", &level_selection::loading)
      .field("mainUI_panel", &level_selection::mainUI_panel)
      .field("level_Selection_pannel", &level_selection::level_Selection_pannel)
      .field("hl", &level_selection::hl)
      .field("sm", &level_selection::sm)
      .field("video_btn", &level_selection::video_btn)
      .field("stars_btn", &level_selection::stars_btn)
      .field("t_video", &level_selection::t_video)
      .field("t_stars", &level_selection::t_stars)
      .field("v_counter", &level_selection::v_counter)
      .field("t_totStars", &level_selection::t_totStars)
      .field("btn_num", &level_selection::btn_num)
      .field("i_mode", &level_selection::i_mode)
      .field("i_starsNo", &level_selection::i_starsNo)
      .field("watch_video_popUp", &level_selection::watch_video_popUp);
  c.shared_reset(&level_selection::Instance);
  c.check([](const level_selection& l, std::vector<std::string>& problems) {
    if (l.level_btn.size() != l.btns.size())
      problems.push_back("level_btn and btns need one element per level (" + std::to_string(l.level_btn.size()) +
                         " and " + std::to_string(l.btns.size()) + ")");
    if (l.level_btn.empty()) problems.push_back("level_btn is empty: level 1 must have a button");
    size_t offers = l.video_btn.size();
    if (offers > kVideoOffers) problems.push_back("video_btn has " + std::to_string(offers) + " offers; levels 2 to 12 make at most 11");
    // One offer index is used across all these arrays, so a length that differs from video_btn
    // would leave an offer without its label, price or star button.
    for (auto [name, size] : {std::pair{"stars_btn", l.stars_btn.size()}, std::pair{"t_video", l.t_video.size()},
                              std::pair{"t_stars", l.t_stars.size()}, std::pair{"i_starsNo", l.i_starsNo.size()}})
      if (size != offers)
        problems.push_back(std::string(name) + " has " + std::to_string(size) + " elements; video_btn has " +
                           std::to_string(offers) + " (one per offered level)");
    if (!l.loading) problems.push_back("loading must name the panel shown while a level starts");
    if (!l.watch_video_popUp) problems.push_back("watch_video_popUp must name the pop-up shown when stars are short");
  });
}

// The reward target and the mode panel both reach this screen through Instance.
void level_selection::Awake() { Instance = this; }

void level_selection::OnDestroy() { Corvane::release_instance(Instance, this); }

void level_selection::Start() {
  i_mode = 0;
  show(watch_video_popUp, false);
  btn_num = 0;
  // While "counter" is 0 the video counters get their starting values; afterwards they keep what
  // is left to watch. This must precede the labelling below, which reads them.
  if (PlayerPrefs::GetInt("counter") == 0) {
    for (int j = 0; j < kVideoOffers; ++j) PlayerPrefs::SetInt(video_key(j), kStartVideos[j]);
    PlayerPrefs::SetInt("counter", 1);
  }
  // Every offer the scene holds is labelled, up to level 12, so none shows a stale text.
  for (int j = 0; j < static_cast<int>(std::min(t_stars.size(), i_starsNo.size())); ++j)
    if (Text* t = at(t_stars, j)) t->set_text(std::to_string(i_starsNo[static_cast<size_t>(j)]));
  for (int j = 0; j < std::min(static_cast<int>(t_video.size()), kVideoOffers); ++j)
    if (Text* t = at(t_video, j)) t->set_text(std::to_string(PlayerPrefs::GetInt(video_key(j))));
  set_btn();
}

// Locks every level first, then opens from the bottom up. With "HighestLevel" at 3, indexes 0 to 3
// (levels 1 to 4) open, and index 4 (level 5) gets offer 3, because offer j belongs to level j+2.
// A call that shows an offer also flips "chkVal", so one extra refresh swaps the video offer for
// the star offer or back.
void level_selection::set_btn() {
  i_mode = PlayerPrefs::GetInt("SelectMode");
  for (int i = 0; i < static_cast<int>(level_btn.size()); ++i) {
    show_at(btns, i, true);
    pressable_at(level_btn, i, false);
  }
  // Every offer is hidden, also those of levels 11 and 12.
  for (auto& o : video_btn) show(o, false);
  for (auto& o : stars_btn) show(o, false);
  show_at(btns, 0, false);
  pressable_at(level_btn, 0, true);
  hl = PlayerPrefs::GetInt("HighestLevel");
  for (int i = 1; i <= hl && i < static_cast<int>(level_btn.size()); ++i) {
    show_at(btns, i, false);
    pressable_at(level_btn, i, true);
  }
  // At 11 the last level, 12, is already open, so there is no next level to offer.
  if (hl > 10) return;
  show_at(btns, hl + 1, false);
  // This only makes the button's object active; it stays unpressable from the first loop until the
  // offer is met.
  if (Button* b = at(level_btn, hl + 1)) b->game_object().SetActive(true);
  int chk = PlayerPrefs::GetInt("chkVal");
  if (chk == 0) {
    show_at(video_btn, hl, true);
    show_at(stars_btn, hl, false);
    PlayerPrefs::SetInt("chkVal", 1);
  } else if (chk == 1) {
    show_at(video_btn, hl, false);
    show_at(stars_btn, hl, true);
    PlayerPrefs::SetInt("chkVal", 0);
  }
}

// The same scene is loaded for every level, so "SelectLevel" is what carries the choice over.
void level_selection::level_select(int level_no) {
  PlayerPrefs::SetInt("SelectLevel", level_no);
  show(loading, true);
  StartCoroutine(show_add());
}

Routine level_selection::show_add() {
  co_await WaitForSeconds{2};
  co_await WaitForSeconds{4};
  SceneManager::LoadScene(kGameplayScene);
}

void level_selection::back_from_evel_Sel() {
  show(mainUI_panel, true);
  show(level_Selection_pannel, false);
}

void level_selection::ShowAd(int val) {
  // The tag must equal the name the reward target at the end is registered with, or the reward
  // will not find its way back here.
  PlayerPrefs::SetString("RewardType", "BtnNumber");
  menus::ads::ExecuteSequence_Rewarded(0);
  btn_num = val;
}

// Takes one video off the noted offer. Offer 3 (level 5) starts at 2: the first video stores and
// shows 1, the second reaches 0, raises "HighestLevel" and refreshes. Only the step that lands
// exactly on 0 unlocks.
void level_selection::show_video_counter() {
  if (btn_num >= 0 && btn_num < kVideoOffers) {
    std::string key = video_key(btn_num);
    int count = PlayerPrefs::GetInt(key) - 1;
    if (Text* t = at(t_video, btn_num)) t->set_text(std::to_string(count));
    PlayerPrefs::SetInt(key, count);
    if (count == 0) {
      pressable_at(level_btn, hl + 1, true);
      show_at(video_btn, btn_num, false);
      PlayerPrefs::SetInt("HighestLevel", PlayerPrefs::GetInt("HighestLevel") + 1);
      set_btn();
    }
  } else if (btn_num == kStarVideo) {
    // kStarVideo equals kVideoOffers, the first number past the offers, so the two branches cannot
    // overlap; adding offers means moving it.
    int stars = PlayerPrefs::GetInt("TotalStars") + 1;
    PlayerPrefs::SetInt("TotalStars", stars);
    if (t_totStars) t_totStars->set_text(std::to_string(stars));
  }
}

void level_selection::GiveReward() { show_video_counter(); }

void level_selection::CallRewardedAd() {}

void level_selection::buy_star(int val) {
  i_mode = PlayerPrefs::GetInt("SelectMode");
  if (val < 0 || val >= static_cast<int>(i_starsNo.size())) {
    Debug::Log("buy_star: no star price for offer " + std::to_string(val));
    return;
  }
  // The price is a threshold and "TotalStars" is not reduced. With a price of 20, a total of 19
  // opens the pop-up and 20 unlocks.
  if (PlayerPrefs::GetInt("TotalStars") < i_starsNo[static_cast<size_t>(val)]) {
    show(watch_video_popUp, true);
    return;
  }
  PlayerPrefs::SetInt("HighestLevel", PlayerPrefs::GetInt("HighestLevel") + 1);
  set_btn();
}

void level_selection::show_pop_up() { show(watch_video_popUp, true); }
void level_selection::hide_pop_up() { show(watch_video_popUp, false); }

// A watched "BtnNumber" video reaches the current screen's show_video_counter.
static const Corvane::RewardTarget<level_selection> level_selection_reward("BtnNumber", level_selection::Instance);

PH_REGISTER(level_selection)
