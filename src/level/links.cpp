#include "level/links.h"

#include "ads/ad_manager.h"
#include "ads/reward_routing.h"
#include "level/level_hud.h"
#include "level/level_outcome.h"
#include "menus/main_ui.h"
#include "menus/mode_selection.h"
#include "platform/app.h"

// Watched videos pay the screen that asked: the hint panel one star, the result screen double coins.
static const Corvane::RewardTarget<level_hint> level_hint_reward("TtStart", level_hint::Instance);
static const Corvane::RewardTarget<level_end> level_end_reward("dubleCoins", level_end::Instance);

namespace level_links {

void request_rewarded_video() {
  if (auto* ads = Corvane::AdManager::Instance()) ads->ExecuteSequence_Rewarded(0);
  else ph::Debug::Log("no ad manager: no rewarded video");
}

void hide_loading_rect_banner() {
  if (auto* ads = Corvane::AdManager::Instance()) ads->ShowBannerRectAdmob(false);
}

void set_menu_return_flags(bool new_mode) {
  NewMode::isfromnewmodenext = new_mode;
  main_UI::isFromNext = !new_mode;
}

}  // namespace level_links
