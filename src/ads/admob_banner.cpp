/*
 * Runs two banner views side by side in one component and turns their SDK events into calls on the
 * AdMob handler. A slot is set up first, then requested, which builds a view, subscribes to it and
 * starts its load. The result updates the slot's flags and goes to the handler, which decides what
 * to show or which tier to try next. Show and hide calls do nothing while the slot has no view.
 */
#include "ads/admob_banner.h"

#include "ads/network_handlers.h"
#include "platform/app.h"

using namespace ph;
namespace admob = ph::ads::admob;

namespace Corvane {

// The numbers are one above the BannersPosition values: BottomLeft is 2 there and 3 here. The
// component's default 0 falls through to `previous`, so an unset slot keeps Top.
admob::AdPosition banner_position(int number, admob::AdPosition previous) {
  switch (number) {
    case 1: return admob::AdPosition::Bottom;
    case 2: return admob::AdPosition::Top;
    case 3: return admob::AdPosition::BottomLeft;
    case 4: return admob::AdPosition::BottomRight;
    case 5: return admob::AdPosition::TopLeft;
    case 6: return admob::AdPosition::TopRight;
    default: return previous;
  }
}

void AdmobBanner::describe(ClassBuilder<AdmobBanner>&) {}

AdmobHandler* AdmobBanner::handler() {
  // Looked up on demand as well as in Start, so reporting a load result doesn't depend on Start
  // having run. The search goes from this object up through its parents and is repeated until it
  // succeeds.
  if (!admobHandler)
    for (GameObject* o = &game_object(); o && !admobHandler; o = o->parent()) admobHandler = o->get<AdmobHandler>();
  return admobHandler.get();
}

void AdmobBanner::Start() { handler(); }

void AdmobBanner::OnDestroy() {
  DestroyBannerAdObject();
  // Slot 2 has no destroy method of its own, so its view is released here.
  if (bannerView02) {
    bannerView02->unsubscribe();
    bannerView02->Destroy();
    bannerView02.reset();
  }
}

void AdmobBanner::SetupBanner(std::string adId, std::string name, int bannerPos, BannerType type) {
  bannerAdID = std::move(adId);
  bannerName = std::move(name);
  bannerPosition = bannerPos;
  bannerType = type;
}

void AdmobBanner::SetupBanner02(std::string adId, std::string name, int bannerPos, BannerType type) {
  bannerAdID02 = std::move(adId);
  bannerName02 = std::move(name);
  bannerPosition02 = bannerPos;
  bannerType02 = type;
}

// The view's events come off the frame loop; each only posts its action.
void AdmobBanner::subscribe(int slot) {
  Ref<AdmobBanner> self(this);
  // Each subscription takes the slot's next number. If a second request raises it from 1 to 2, an
  // action still queued for the first view fails the check; testing inside the queued action also
  // covers a replacement made between the event and the frame.
  uint64_t gen = ++view_generation_[slot];
  auto current = [self, slot, gen] { return self && self->view_generation_[slot] == gen; };
  admob::BannerView::Events ev;
  ev.loaded = [self, slot, current] {
    ads::ExecuteInUpdate([self, slot, current] {
      if (current()) self->loaded(slot);
    });
  };
  ev.load_failed = [self, slot, current](const ads::AdError* error) {
    bool has_error = error != nullptr;
    std::string message = error ? error->message : std::string();
    ads::ExecuteInUpdate([self, slot, current, has_error, message] {
      if (current()) self->load_failed(slot, has_error, message);
    });
  };
  ev.closed = [self, slot, current] {
    ads::ExecuteInUpdate([self, slot, current] {
      if (current()) self->closed(slot);
    });
  };
  (slot == 1 ? bannerView : bannerView02)->subscribe(std::move(ev));
}

void AdmobBanner::RequestNewBanner() {
  adpos = banner_position(bannerPosition, adpos);
  admob::AdSize size = bannerType == BannerType::BannerRect ? admob::kMediumRectangle : admob::kBanner;
  if (bannerView) bannerView->Destroy();  // a replaced view is released
  bannerView = std::make_unique<admob::BannerView>(bannerAdID, size, adpos);
  // Subscribed before LoadAd so that the result can't arrive unheard.
  subscribe(1);
  bannerView->LoadAd(admob::AdRequest{});
}

void AdmobBanner::RequestNewBanner02() {
  adpos02 = banner_position(bannerPosition02, adpos02);
  if (bannerView02) bannerView02->Destroy();
  bannerView02 = std::make_unique<admob::BannerView>(bannerAdID02, admob::kBanner, adpos02);  // always 320x50
  subscribe(2);
  bannerView02->LoadAd(admob::AdRequest{});
}

void AdmobBanner::ShowBanner() {
  if (!bannerView) return;
  isBannerShowing = true;
  Debug::Log("ADMOB " + bannerName + " called for showing!");
  bannerView->Show();
}

void AdmobBanner::ShowBanner02() {
  if (!bannerView02) return;
  isBannerShowing02 = true;
  Debug::Log("ADMOB " + bannerName02 + " called for showing!");
  bannerView02->Show();
}

void AdmobBanner::HideBanner() {
  if (!bannerView) return;
  isBannerShowing = false;
  bannerView->Hide();
  Debug::Log("ADMOB " + bannerName + " called for hiding!");
}

void AdmobBanner::HideBanner02() {
  if (!bannerView02) return;
  isBannerShowing02 = false;
  bannerView02->Hide();
  Debug::Log("ADMOB " + bannerName02 + " called for hiding!");
}

void AdmobBanner::DestroyBannerAdObject() {
  if (!bannerView) return;
  bannerView->unsubscribe();
  isBannerLoaded = false;
  isBannerShowing = false;
  bannerView->Destroy();
  bannerView.reset();
}

void AdmobBanner::loaded(int slot) {
  if (slot == 1) {
    Debug::Log("ADMOB " + bannerName + " Loaded");
    // Set before the handler is called, because its show_kind picks a tier by this flag.
    isBannerLoaded = true;
    if (AdmobHandler* h = handler()) h->OnBannerLoaded(*this, true, bannerType);
  } else {
    Debug::Log("ADMOB " + bannerName02 + " Loaded");
    isBannerLoaded02 = true;
    if (AdmobHandler* h = handler()) h->OnBanner02Loaded(*this);
  }
}

void AdmobBanner::load_failed(int slot, bool has_error, const std::string& message) {
  const std::string& name = slot == 1 ? bannerName : bannerName02;
  if (has_error) Debug::Log("ADMOB " + name + " failed to load: " + message);
  if (slot == 1) {
    isBannerLoaded = isBannerShowing = false;
    if (AdmobHandler* h = handler()) h->OnBannerLoaded(*this, false, bannerType);
  } else {
    // OnBanner02Loaded gets no result argument: the handler reads isBannerLoaded02, so it must be
    // cleared first.
    isBannerLoaded02 = isBannerShowing02 = false;
    if (AdmobHandler* h = handler()) h->OnBanner02Loaded(*this);
  }
}

// Only the flags change and the handler isn't told, so a close starts no new request by itself.
void AdmobBanner::closed(int slot) {
  if (slot == 1) {
    Debug::Log("ADMOB " + bannerName + " Closed");
    isBannerLoaded = isBannerShowing = false;
  } else {
    Debug::Log("ADMOB " + bannerName02 + " Closed");
    isBannerLoaded02 = isBannerShowing02 = false;
  }
}

}  // namespace Corvane

PH_REGISTER_NS(Corvane, AdmobBanner)
