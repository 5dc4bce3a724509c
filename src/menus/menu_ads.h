// The ad manager's operations the menus ask for. Each does nothing when the run has no ad manager
// (the menus still change their panels).
#pragma once

namespace menus::ads {

void ShowBannerSimpleAdmob(bool show);
void ShowBannerRectAdmob(bool show);
void ShowBanner02();
void HideBanner02();
void ExecuteSequence_Interstitial(int sequenceNo);
void ExecuteSequence_Rewarded(int sequenceNo);
void unity_consent(bool accepted);  // the UNITY network's "gdpr"/"consent" metadata

}  // namespace menus::ads
