// The level selection of the main track (levels 1 to 12): open and locked levels, the unlock offer
// for the one level after the highest open level (rewarded videos or a star threshold, alternating
// on every refresh), and the start of a chosen level 6 s after its button is pressed.
//
// Element i of `level_btn` and `btns` is level i+1; element j of the offer arrays is level j+2.
// New-mode buttons start their level through `level_select` with its number (21 to 28) too.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/routine.h"
#include "platform/ui.h"

class level_selection : public ph::Behaviour<level_selection> {
 public:
  static constexpr const char* kTypeName = "level_selection";
  static constexpr const char* kGameplayScene = "sample scene";
  static constexpr int kVideoOffers = 11;     // video counters exist for levels 2 to 12
  static constexpr int kStarVideo = 11;       // ShowAd with this earns one star instead
  static constexpr int kStartVideos[kVideoOffers] = {1, 1, 1, 2, 2, 2, 3, 4, 5, 6, 6};  // levels 2..12

  static inline ph::Ref<level_selection> Instance;  // the current screen, set when it is created

  std::vector<ph::Ref<ph::Button>> level_btn;
  std::vector<ph::Ref<ph::GameObject>> btns;        // lock overlays
  ph::Ref<ph::GameObject> loading;                  // shown while the level starts
  ph::Ref<ph::GameObject> mainUI_panel;
  ph::Ref<ph::GameObject> level_Selection_pannel;
  int hl = 0;                                       // "HighestLevel" at the last refresh
  int sm = 0;                                       // unused
  std::vector<ph::Ref<ph::GameObject>> video_btn;   // video offers
  std::vector<ph::Ref<ph::GameObject>> stars_btn;   // star offers
  std::vector<ph::Ref<ph::Text>> t_video;           // videos still needed
  std::vector<ph::Ref<ph::Text>> t_stars;           // stars needed
  int v_counter = 0;                                // unused
  ph::Ref<ph::Text> t_totStars;                     // star total, after a star video
  int btn_num = 0;                                  // the offer whose video is being watched
  int i_mode = 0;                                   // "SelectMode" copy; decides nothing
  std::vector<int> i_starsNo;                       // star price of each offer
  ph::Ref<ph::GameObject> watch_video_popUp;        // "not enough stars"

  static std::string video_key(int offer);          // "Item<offer+2>TotVideo"

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void set_btn();                  // refresh buttons and the offer
  void level_select(int level_no); // "SelectLevel", loading panel, "sample scene" 2 s + 4 s later
  void back_from_evel_Sel();
  void ShowAd(int val);            // video for offer val (0..10), or 11 for a star
  void show_video_counter();       // a watched video's reward
  void GiveReward();               // the same
  void CallRewardedAd();           // does nothing
  void buy_star(int val);          // open offer val's level when "TotalStars" reaches its price
  void show_pop_up();
  void hide_pop_up();

  static void describe(ph::ClassBuilder<level_selection>& c);

 private:
  ph::Routine show_add();

  PH_OPERATIONS(level_selection, set_btn, level_select, back_from_evel_Sel, ShowAd, show_video_counter,
                GiveReward, CallRewardedAd, buy_star, show_pop_up, hide_pop_up)
};
