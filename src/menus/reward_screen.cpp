/*
 * Pays coins into the stored "TotalCash" along two paths that meet in
 * RewardedVideo::show_coin_text. A watched video arrives through the reward routing and
 * GiveReward3, while a daily claim arrives from press_ok, which looks up the reward screen by
 * object name. The daily bonus keeps its last claimed day and its number of claims in preferences,
 * and works out from them whether a claim is due and what it pays.
 */
#include "menus/reward_screen.h"

#include "ads/reward_routing.h"
#include "menus/menu_ads.h"
#include "platform/app.h"
#include "platform/prefs.h"

using namespace ph;


// --- RewardedVideo

void RewardedVideo::describe(ClassBuilder<RewardedVideo>& c) {
  c.field("t_total_coins", &RewardedVideo::t_total_coins)
      .field("t_total_stars", &RewardedVideo::t_total_stars)
      .field("i_cash", &RewardedVideo::i_cash);
  c.shared_reset(&RewardedVideo::Instance);
  c.check([](const RewardedVideo& r, std::vector<std::string>& problems) {
    if (!r.t_total_coins || !r.t_total_stars) problems.push_back("t_total_coins and t_total_stars must name the two total texts");
  });
}

void RewardedVideo::Awake() {
  Instance = this;
  // Stays 0 until the first payment, even though the text below already shows the stored total.
  i_cash = 0;
  if (t_total_coins) t_total_coins->set_text(std::to_string(PlayerPrefs::GetInt("TotalCash")));
  if (t_total_stars) t_total_stars->set_text(std::to_string(PlayerPrefs::GetInt("TotalStars")));
}

void RewardedVideo::OnDestroy() { Corvane::release_instance(Instance, this); }

void RewardedVideo::ShowAd() {
  // This string must match the one given to the RewardTarget at the end, which ties the video to
  // GiveReward3. It is stored before the sequence starts.
  PlayerPrefs::SetString("RewardType", "Cashe");
  menus::ads::ExecuteSequence_Rewarded(0);
}

void RewardedVideo::GiveReward3() { show_coin_text(kVideoCoins); }

void RewardedVideo::show_coin_text(int val) {
  // Adds to the stored total, not to i_cash, which starts at 0: with 250 stored, a video gives
  // 350. The sum is saved even when there is no text to show it.
  i_cash = PlayerPrefs::GetInt("TotalCash") + val;
  if (t_total_coins) t_total_coins->set_text(std::to_string(i_cash));
  PlayerPrefs::SetInt("TotalCash", i_cash);
}

// --- daily_bonus

void daily_bonus::describe(ClassBuilder<daily_bonus>& c) {
  c.field("dailyBonus", &daily_bonus::dailyBonus)
      .field("pop_up", &daily_bonus::pop_up)
      .field("pop_up_text", &daily_bonus::pop_up_text)
      .field("next_day", &daily_bonus::next_day);
  c.check([](const daily_bonus& d, std::vector<std::string>& problems) {
    if (!d.pop_up || !d.next_day) problems.push_back("pop_up and next_day must name the claim pop-up and the next-day panel");
  });
}

int64_t daily_bonus::utc_day(int64_t utc_seconds) {
  // Integer division rounds toward zero, so second -1 gives day 0 with remainder -1, and the next
  // line corrects it to day -1.
  int64_t day = utc_seconds / 86400;
  return utc_seconds % 86400 < 0 ? day - 1 : day;  // floor, also before 1970
}

// Strictly later than the last claimed day: setting the clock back earns nothing.
bool daily_bonus::claim_due() const { return utc_day(Application::utc_now_seconds()) > PlayerPrefs::GetInt(play_pref); }

int daily_bonus::amount_due() const {
  int claims = PlayerPrefs::GetInt(kClaimsKey);
  // A negative count would become a huge number in the cast to size_t and select an unrelated
  // entry.
  if (claims < 0) claims = 0;
  return coins[static_cast<size_t>(claims) % coins.size()];
}

void daily_bonus::getDailyBonus() {
  get_coin = claim_due() ? amount_due() : 0;
  if (Text* t = pop_up_text ? pop_up_text->get<Text>() : nullptr) t->set_text("+" + std::to_string(get_coin));
}

void daily_bonus::Start() {
  getDailyBonus();
  if (claim_due()) show(pop_up, true);
}

void daily_bonus::show_daily_bonus() {
  getDailyBonus();
  bool due = claim_due();
  show(pop_up, due);
  show(next_day, !due);
}

void daily_bonus::hide_daily_bonus() {
  show(pop_up, false);
  show(next_day, false);
}

// Works out the amount afresh, since the day may have changed while the pop-up was open.
void daily_bonus::press_ok() {
  getDailyBonus();
  if (claim_due()) {
    GameObject* screen = GameObject::Find(kRewardScreen);
    RewardedVideo* reward = screen ? screen->get<RewardedVideo>() : nullptr;
    if (reward) {
      reward->show_coin_text(get_coin);
      // The day counts as claimed only once it has paid.
      PlayerPrefs::SetInt(play_pref, static_cast<int32_t>(utc_day(Application::utc_now_seconds())));
      // Moves amount_due on to the next entry, so it must follow the payment.
      PlayerPrefs::SetInt(kClaimsKey, PlayerPrefs::GetInt(kClaimsKey) + 1);
    } else {
      // The day and the count stay untouched here, so the claim remains due.
      Debug::Log(std::string("daily bonus: no ") + RewardedVideo::kTypeName + " on an object named \"" + kRewardScreen +
                 "\"; nothing paid");
    }
  }
  show(pop_up, false);
  show(next_day, true);
}

// A watched "Cashe" video reaches the current reward screen's GiveReward3.
static const Corvane::RewardTarget<RewardedVideo> rewarded_video_reward("Cashe", RewardedVideo::Instance);

PH_REGISTER(RewardedVideo)
PH_REGISTER(daily_bonus)
