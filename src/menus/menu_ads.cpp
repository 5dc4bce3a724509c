#include "menus/menu_ads.h"

#include "ads/ad_manager.h"
#include "platform/ads.h"

namespace menus::ads {

namespace {
Corvane::AdManager* manager() { return Corvane::AdManager::Instance(); }
}  // namespace

void ShowBannerSimpleAdmob(bool show) {
  if (auto* m = manager()) m->ShowBannerSimpleAdmob(show);
}
void ShowBannerRectAdmob(bool show) {
  if (auto* m = manager()) m->ShowBannerRectAdmob(show);
}
void ShowBanner02() {
  if (auto* m = manager()) m->ShowBanner02();
}
void HideBanner02() {
  if (auto* m = manager()) m->HideBanner02();
}
void ExecuteSequence_Interstitial(int sequenceNo) {
  if (auto* m = manager()) m->ExecuteSequence_Interstitial(sequenceNo);
}
void ExecuteSequence_Rewarded(int sequenceNo) {
  if (auto* m = manager()) m->ExecuteSequence_Rewarded(sequenceNo);
}

// Goes to the UNITY SDK whether or not an ad manager runs: consent belongs to the answer.
void unity_consent(bool accepted) { ph::ads::unity::SetMetaData("gdpr", "consent", accepted ? "true" : "false"); }

}  // namespace menus::ads
