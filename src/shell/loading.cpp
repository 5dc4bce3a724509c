/*
 * Runs three loading panels on coroutines. Each panel starts progress_bar for the visible bar and,
 * beside it, a routine of its own that waits, calls the ad manager if there is an instance, and
 * then loads a scene or hides the panel. The bar keeps its own clock: the two routines meet in
 * nothing but the bar image, which the scene loads also fill with their real progress.
 */
#include "shell/loading.h"

#include "ads/ad_manager.h"
#include "platform/app.h"
#include "platform/time.h"

using namespace ph;

Routine progress_bar(Ref<Image> bar, Ref<Text> percent, float maxLoadingTime) {
  float elapsed = 0;
  // A time of 0 or less skips the loop, so the division never meets a zero.
  while (elapsed < maxLoadingTime) {
    elapsed += Time::deltaTime();
    if (bar) bar->set_fill_amount(elapsed / maxLoadingTime);
    if (percent && bar) percent->set_text(std::to_string(static_cast<int>(bar->fill_amount() * 100.f)) + "%");
    co_await WaitForEndOfFrame{};
  }
}

// --- loadmenu

void loadmenu::describe(ClassBuilder<loadmenu>& c) {
  c.field("loadingBar", &loadmenu::loadingBar).field("Loadingpercent", &loadmenu::Loadingpercent);
}

void loadmenu::Start() {
  StartCoroutine(Loading());
  StartCoroutine(progress_bar(loadingBar, Loadingpercent, Random::Range(6.f, 8.f)));
}

// The load begins 3 s plus 4 to 6 s after Start, so after 7 to 9 s, while the bar takes 6 to 8 s.
// With 7 and 8, both routines write the bar during the last second.
Routine loadmenu::Loading() {
  float maxLoadingTime = Random::Range(4.f, 6.f);
  co_await WaitForSeconds{3};
  if (auto* ads = Corvane::AdManager::Instance()) {
    ads->ShowBanner();
    if (ads->admobHandler) ads->admobHandler->ShowAppOpenAd();
  }
  co_await WaitForSeconds{maxLoadingTime};
  async = SceneManager::LoadSceneAsync(1);
  while (!async->done()) {
    if (loadingBar) loadingBar->set_fill_amount(async->progress());
    co_await NextFrame{};
  }
}

// --- LoadLevel

void LoadLevel::describe(ClassBuilder<LoadLevel>& c) {
  c.field("loadingBar", &LoadLevel::loadingBar)
      .field("Loadingpercent", &LoadLevel::Loadingpercent)
      .field("LevelName", &LoadLevel::LevelName);
  c.check([](const LoadLevel& l, std::vector<std::string>& problems) {
    if (l.LevelName.size() < 3) problems.push_back("LevelName needs at least 3 entries; entry 2 is the scene it loads");
  });
}

void LoadLevel::Start() {
  StartCoroutine(Loading());
  StartCoroutine(progress_bar(loadingBar, Loadingpercent, 4.f));
}

Routine LoadLevel::Loading() {
  co_await WaitForSeconds{2};
  if (auto* ads = Corvane::AdManager::Instance()) {
    ads->ShowBannerRectAdmob(true);
    ads->ExecuteSequence_Interstitial(0);
  }
  co_await WaitForSeconds{4};
  // Reached 2 + 4 = 6 s after Start, 2 s after the 4 s bar has ended. at(2) throws on a shorter
  // list, which is the case the check in describe reports.
  async = SceneManager::LoadSceneAsync(LevelName.at(2));
  while (!async->done()) {
    if (loadingBar) loadingBar->set_fill_amount(async->progress());
    co_await NextFrame{};
  }
}

// --- LoadingAd

void LoadingAd::describe(ClassBuilder<LoadingAd>& c) {
  c.field("loadingBar", &LoadingAd::loadingBar).field("Loadingpercent", &LoadingAd::Loadingpercent);
}

void LoadingAd::OnEnable() {
  StartCoroutine(progress_bar(loadingBar, Loadingpercent, 4.f));
  StartCoroutine(HideAfterWait());
  if (auto* ads = Corvane::AdManager::Instance()) {
    ads->ShowBannerRectAdmob(true);
    ads->ExecuteSequence_Interstitial(0);
  }
}

Routine LoadingAd::HideAfterWait() {
  co_await WaitForSeconds{4};
  if (auto* ads = Corvane::AdManager::Instance()) ads->ShowBannerRectAdmob(false);
  game_object().SetActive(false);
}

PH_REGISTER(loadmenu)
PH_REGISTER(LoadLevel)
PH_REGISTER(LoadingAd)
