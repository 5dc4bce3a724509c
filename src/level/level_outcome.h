// How a level is lost, and the result screen of the scene "level_end".
//
// Losing: a losing trigger zone (`failtrigger`) or a caught sequence (`char_caught`) loads
// "level_end" with `level_handeling::is_complete` still false. Winning paths set it true first.
// The result screen awards, unlocks, offers double coins and leads back to the menu or the level.
#pragma once

#include <vector>

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/ui.h"

// On a losing trigger zone: the player entering it loses the level 5 s later.
class failtrigger : public ph::Behaviour<failtrigger> {
 public:
  static constexpr const char* kTypeName = "failtrigger";
  static constexpr float kFailDelay = 5.0f;

  std::vector<ph::Binding> OnEnterLosePoint;  // raised when the player enters
  ph::Ref<ph::GameObject> loosingPlayer;      // shown in place of the player

  void OnTriggerEnter(ph::Collider& other) override;
  void levelfail();  // is_complete false, "level_end"
  static void describe(ph::ClassBuilder<failtrigger>& c);

  PH_OPERATIONS(failtrigger, levelfail)
};

// On a caught sequence object: when it starts, the level is lost `delay` seconds later.
class char_caught : public ph::Behaviour<char_caught> {
 public:
  static constexpr const char* kTypeName = "char_caught";

  ph::Ref<ph::GameObject> m2l3TeacherWalk;  // hidden when the sequence starts
  float delay = 0;                          // seconds until "level_end"

  void Start() override;
  void load_next();  // "level_end"; the outcome stays a loss
  static void describe(ph::ClassBuilder<char_caught>& c);

  PH_OPERATIONS(char_caught, load_next)
};

// On the final cut scenes of levels 11 and 12, which end their level themselves: once the cut
// scene (a CutScene on the same object) has run its duration, the level is won.
class level_win_cutscene : public ph::Behaviour<level_win_cutscene> {
 public:
  static constexpr const char* kTypeName = "level_win_cutscene";

  void OnEnable() override;  // the cut scene starts: the win is scheduled after its duration
  void load_next();          // is_complete true, "level_end"
  static void describe(ph::ClassBuilder<level_win_cutscene>& c);

  PH_OPERATIONS(level_win_cutscene, load_next)
};

// The result screen.
class level_end : public ph::Behaviour<level_end> {
 public:
  static constexpr const char* kTypeName = "level_end";
  static constexpr int kCoinAward = 100;
  static constexpr int kStarAward = 1;
  static constexpr float kRetryDelay = 5.0f;

  ph::Ref<ph::GameObject> level_complete, level_fail, loading, double_cash;
  ph::Ref<ph::Text> t_coin, t_totalCoins, t_star, t_totalStars;

  int sl = 0;            // the level just played
  int hl = 0;            // the highest level before the award
  int i_mode = 0;        // read when a win is awarded; 0 after a loss
  int i_total = 0;       // new coin balance
  int i_totalStar = 0;   // new star balance
  int double_score = 0;  // the doubled coin award

  static inline ph::Ref<level_end> Instance;  // the result screen of the current scene

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // --- buttons and steps
  void next();         // back to the menu's level list the player came from
  void retry();        // loading panel, the level again 5 s later
  void menu();         // "main_menu"
  void ShowAd();       // a rewarded video for double coins
  void GiveReward2();  // the video was watched: double coins
  void double_coin();  // +2 x award coins, + award stars; once per screen, only after a win
  void unlock();       // opens the next level by the progress rules
  void loadRetry();
  void loadMenu();
  void click_sound();  // no effect

  bool won() const { return won_; }         // the outcome this screen shows
  bool doubled() const { return doubled_; }

  static void describe(ph::ClassBuilder<level_end>& c);

 private:
  void level_comp();  // the award
  bool won_ = false;
  bool doubled_ = false;

  PH_OPERATIONS(level_end, next, retry, menu, ShowAd, GiveReward2, double_coin, unlock, loadRetry, loadMenu,
                click_sound)
};
