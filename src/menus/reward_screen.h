// Coins outside the levels: the reward screen (coin and star totals, a rewarded video worth 100
// coins) and the daily bonus pop-up.
//
// Daily bonus rule: one claim per calendar day of the application clock (UTC). The pop-up opens
// when the menu starts and a claim is due; a claim pays the next amount of `coins` in order
// (wrapping after the last) through the reward screen, and records the day number under
// `play_pref`. A second claim on the same day pays nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/reflect.h"
#include "platform/ui.h"

class RewardedVideo : public ph::Behaviour<RewardedVideo> {
 public:
  static constexpr const char* kTypeName = "RewardedVideo";
  static constexpr int kVideoCoins = 100;

  ph::Ref<ph::Text> t_total_coins;
  ph::Ref<ph::Text> t_total_stars;
  int i_cash = 0;                                 // the last total computed and saved
  static inline ph::Ref<RewardedVideo> Instance;  // the current reward screen

  void Awake() override;
  void OnDestroy() override;

  void ShowAd();                // "RewardType" = "Cashe", rewarded sequence 0
  void GiveReward3();           // 100 coins
  void show_coin_text(int val); // "TotalCash" += val, shown

  static void describe(ph::ClassBuilder<RewardedVideo>& c);

  PH_OPERATIONS(RewardedVideo, ShowAd, GiveReward3, show_coin_text)
};

class daily_bonus : public ph::Behaviour<daily_bonus> {
 public:
  static constexpr const char* kTypeName = "daily_bonus";
  static constexpr const char* kRewardScreen = "reward_screen";  // object carrying RewardedVideo
  static constexpr const char* kDayKey = "DailyBonusDay";        // UTC day number of the last claim
  static constexpr const char* kClaimsKey = "DailyBonusClaims";  // claims so far: the next amount
  static constexpr std::array<int, 20> kCoins = {35, 15, 40, 70, 10, 7, 34, 43, 33, 28,
                                                 75, 120, 500, 40, 3, 28, 35, 23, 78, 85};

  ph::Ref<ph::GameObject> dailyBonus;   // the daily bonus screen; not used by the code
  ph::Ref<ph::GameObject> pop_up;       // the claim pop-up
  ph::Ref<ph::GameObject> pop_up_text;  // shows the amount due, when it carries a Text
  ph::Ref<ph::GameObject> next_day;     // shown after claiming

  static int64_t utc_day(int64_t utc_seconds);  // days since 1970-01-01
  bool claim_due() const;                       // today is later than the last claimed day
  int amount_due() const;                       // the next amount of the table

  void Start() override;
  void press_ok();           // claim
  void show_daily_bonus();   // the pop-up when a claim is due, else the next-day panel
  void hide_daily_bonus();
  void getDailyBonus();      // get_coin := the amount a claim pays now (0 when none is due)

  static void describe(ph::ClassBuilder<daily_bonus>& c);

 private:
  std::string play_pref = kDayKey;
  int get_coin = 0;
  std::array<int, 20> coins = kCoins;

  PH_OPERATIONS(daily_bonus, press_ok, show_daily_bonus, hide_daily_bonus, getDailyBonus)
};
