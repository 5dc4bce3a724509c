// The in-level HUD of the gameplay scene: the objective panel whose OK button starts the level,
// the pause menu (`playUI`), and the hint panel (`level_hint`) where stars buy a level's hint.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/ui.h"

class playUI : public ph::Behaviour<playUI> {
 public:
  static constexpr const char* kTypeName = "playUI";
  static constexpr float kPausedTimeScale = 0.000001f;  // practically stopped, never 0

  ph::Ref<ph::GameObject> pause_panel;
  ph::Ref<ph::GameObject> instructional_panel;  // the objective panel with ok_btn
  ph::Ref<ph::AudioSource> click;
  ph::Ref<ph::AudioSource> keyBoardtype;       // the typing sound, started with the scene

  void Start() override;
  void Update() override;  // the pause key or button toggles the pause menu
  void OnApplicationPause(bool paused) override;  // leaving the game pauses it (nothing plays over live play)

  void pause();
  void resume();
  void retry();        // the same level again, at once
  void menu();
  void press_ok();     // the objective panel's OK: the level starts
  void click_sound();  // only while "Sound" is 1

  static void describe(ph::ClassBuilder<playUI>& c);
  PH_OPERATIONS(playUI, pause, resume, retry, menu, press_ok, click_sound)
};

class level_hint : public ph::Behaviour<level_hint> {
 public:
  static constexpr const char* kTypeName = "level_hint";
  static constexpr int kMaxCounter = 4;  // a level's counter stops here

  ph::Ref<ph::GameObject> hint_panel;
  ph::Ref<ph::Text> t_total_stars, t_totStarMain, t_hint_star;
  std::vector<int> hint1_val, hint2_val, hint3_val, hint4_val;  // prices by counter (5 or more each)
  ph::Ref<ph::GameObject> hint1, hint2, hint3, hint4, hint5, hint6, hint7, hint8, hint9, hint10, hint11, hint12;

  static inline ph::Ref<level_hint> Instance;  // the hint panel of the current scene

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void showHintPanel();
  void hideHintPanel();
  void showHint();     // buys the level's hint (levels 1 to 10)
  void ShowAd();       // a rewarded video that pays one star
  void GiveReward1();  // the video was watched: +1 star

  int level() const { return i_level; }
  const std::vector<int>* price_list(int level) const;  // levels 1..12 (11, 12 read level 10's)
  ph::Ref<ph::GameObject> hint_object(int level) const;  // levels 1..10

  static void describe(ph::ClassBuilder<level_hint>& c);

 private:
  void show_stars(int balance);  // both star texts: the hint panel's and the HUD's

  int i_totStar = 0;
  int i_level = 0;
  int i_mode = 0;

  PH_OPERATIONS(level_hint, showHintPanel, hideHintPanel, showHint, ShowAd, GiveReward1)
};
