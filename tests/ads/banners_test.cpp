// AdMob banner slots and the AdMob handler's banner tiers, UNITY fallback and request limit.
#include "ads_fixture.h"

using namespace ads_test;
using Corvane::AdmobBanner;
using Corvane::BannerType;
using ph::ads::Network;
using ph::ads::ScreenKind;
namespace admob = ph::ads::admob;

namespace {

// The extra "loose" object sits outside the manager and is not in the handler's lists. Tests can
// set it up and request it directly, without a tier order interfering.
struct Banners : ::testing::Test {
  ph::test::SceneFixture f{{{"start", start_scene({}, R"({"name": "loose", "components": [{"type": "AdmobBanner"}]})")}}, true};
  // The default is enough for one load per slot. Tests with failing tiers pass more, because each
  // failure starts the next tier's request only then.
  void start(double settle = 1.5) {
    f.engine->load_scene(0);
    f.engine->frame();
    f.seconds(settle);
  }
  AdmobBanner& banner(const char* name) { return f.get<AdmobBanner>(std::string("AdManager/AdmobHandler/") + name); }
  AdmobBanner& loose() { return f.get<AdmobBanner>("loose"); }
};

}  // namespace

TEST(BannerPosition, NumbersOneToSixPickTheSdkPositionOthersKeepThePrevious) {
  using P = admob::AdPosition;
  const std::pair<int, P> table[] = {{1, P::Bottom},  {2, P::Top},     {3, P::BottomLeft},
                                     {4, P::BottomRight}, {5, P::TopLeft}, {6, P::TopRight}};
  // Center is not in the table, so a number that fell through to the previous position would be
  // noticed.
  for (auto [n, p] : table) EXPECT_EQ(Corvane::banner_position(n, P::Center), p) << n;
  // The second argument comes back unchanged: 7 with TopLeft gives TopLeft.
  for (int n : {0, 7, -1, 100}) EXPECT_EQ(Corvane::banner_position(n, P::TopLeft), P::TopLeft) << n;
}

TEST_F(Banners, HandlerGivesEachTierItsUnitNameKindAndSize) {
  start();
  // Medium is not requested at start-up here, yet it already has its ids and names: the handler
  // sets up each tier before it is needed. Slot two takes its id from the "02" placement, with the
  // same tier suffix.
  AdmobBanner& simple = banner("Banner_MedECPM");
  EXPECT_EQ(simple.bannerName, "Banner_MedECPM");
  EXPECT_EQ(simple.bannerName02, "Banner_MedECPM02");
  EXPECT_EQ(simple.bannerAdID, "bannerSimpleAndroid-med");
  EXPECT_EQ(simple.bannerAdID02, "bannerSimpleAndroid02-med");
  EXPECT_EQ(simple.bannerPosition, 1);
  EXPECT_EQ(simple.bannerPosition02, 2);
  AdmobBanner& rect = banner("BannerRect_AllECPM");
  EXPECT_EQ(rect.bannerName, "BannerRect_AllECPM");
  EXPECT_EQ(rect.bannerType, BannerType::BannerRect);
  EXPECT_EQ(rect.bannerPosition, 6);
  // The high tiers were asked at start-up and loaded.
  AdmobBanner& high = banner("Banner_HighECPM");
  // Asserted rather than expected because both views are dereferenced below.
  ASSERT_TRUE(high.bannerView && high.bannerView02);
  EXPECT_TRUE(high.isBannerLoaded && high.isBannerLoaded02);
  EXPECT_EQ(high.bannerView->size(), admob::kBanner);
  EXPECT_EQ(high.bannerView->position(), admob::AdPosition::Bottom);
  EXPECT_EQ(high.bannerView02->position(), admob::AdPosition::Top);
  ASSERT_TRUE(banner("BannerRect_HighECPM").bannerView);
  EXPECT_EQ(banner("BannerRect_HighECPM").bannerView->size(), admob::kMediumRectangle);
  EXPECT_EQ(banner("BannerRect_HighECPM").bannerView->position(), admob::AdPosition::TopRight);
}

TEST_F(Banners, RectangleSlotOneIs300x250AndSlotTwoIsAlways320x50) {
  start();
  AdmobBanner& b = loose();
  b.SetupBanner("u1", "one", 1, BannerType::BannerRect);
  // The rectangle type is passed to slot two as well, but its view still comes out as 320x50; only
  // slot one takes its size from the type.
  b.SetupBanner02("u2", "two", 1, BannerType::BannerRect);
  b.RequestNewBanner();
  b.RequestNewBanner02();
  EXPECT_EQ(b.bannerView->size(), admob::kMediumRectangle);
  EXPECT_EQ(b.bannerView02->size(), admob::kBanner);
  b.SetupBanner("u1", "one", 1, BannerType::SimpleBanner);
  // A changed setup is followed by a new request, which creates the view with the size then in
  // force.
  b.RequestNewBanner();
  EXPECT_EQ(b.bannerView->size(), admob::kBanner);
}

TEST_F(Banners, PositionOutsideOneToSixKeepsTheSlotsPreviousPosition) {
  start();
  AdmobBanner& b = loose();
  // The order matters, since each step starts from the position the one before left: 0 gives Top,
  // 4 moves to BottomRight, 7 keeps BottomRight and 5 moves to TopLeft.
  const std::pair<int, admob::AdPosition> steps[] = {
      {0, admob::AdPosition::Top},  // nothing set yet: the SDK's top
      {4, admob::AdPosition::BottomRight},
      {7, admob::AdPosition::BottomRight},
      {5, admob::AdPosition::TopLeft}};
  for (auto [n, want] : steps) {
    // Both slots get the same numbers, so each must remember its own previous position.
    b.SetupBanner("u", "n", n, BannerType::SimpleBanner);
    b.SetupBanner02("u", "n", n, BannerType::SimpleBanner);
    b.RequestNewBanner();
    b.RequestNewBanner02();
    EXPECT_EQ(b.bannerView->position(), want) << n;
    EXPECT_EQ(b.bannerView02->position(), want) << n;
  }
}

TEST_F(Banners, ShowBeforeTheLoadFinishedShowsOnceLoaded) {
  start();
  AdmobBanner& b = loose();
  b.SetupBanner("loose-unit", "Loose", 1, BannerType::SimpleBanner);
  b.HideBanner();  // no view yet: nothing happens, nothing is logged
  // Without a view the wish to show is not remembered either: the flag stays false and a later
  // request has to be followed by a new ShowBanner.
  b.ShowBanner();
  EXPECT_FALSE(b.isBannerShowing);
  // The log is matched by part of a line, so this one text covers both "called for showing!" and
  // "called for hiding!".
  EXPECT_EQ(f.logged_count("ADMOB Loose called"), 0);
  b.RequestNewBanner();
  b.ShowBanner();
  // The flag records that showing was asked for, not that something is visible: it is true here
  // while the screen is still empty.
  EXPECT_TRUE(b.isBannerShowing);
  EXPECT_EQ(f.logged_count("ADMOB Loose called for showing!"), 1);
  EXPECT_FALSE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  f.seconds(1);
  EXPECT_TRUE(b.isBannerLoaded);
  EXPECT_EQ(f.logged_count("ADMOB Loose Loaded"), 1);
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  b.HideBanner();
  EXPECT_EQ(f.logged_count("ADMOB Loose called for hiding!"), 1);
  EXPECT_FALSE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  // Drops the view together with the loaded flag, so the slot cannot report a banner it no longer
  // holds.
  b.DestroyBannerAdObject();
  EXPECT_FALSE(b.bannerView);
  EXPECT_FALSE(b.isBannerLoaded);
}

TEST_F(Banners, ClosedBySdkClearsBothFlagsSoTheHandlerSeesNoBanner) {
  start();
  manager().ShowBanner();
  AdmobBanner& high = banner("Banner_HighECPM");
  EXPECT_TRUE(high.isBannerShowing);
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  // Plays the part of the SDK closing the banner by itself, without HideBanner. The frames after
  // it let the event arrive.
  sim().close_banners();
  f.engine->run_frames(3);
  EXPECT_FALSE(high.isBannerLoaded);
  EXPECT_FALSE(high.isBannerShowing);
  // The handler looks across its tiers. Medium and all were not requested, as high had loaded, so
  // losing the high banner leaves it with none.
  EXPECT_FALSE(manager().admobHandler->IsBannerLoaded());
  EXPECT_EQ(f.logged_count("ADMOB Banner_HighECPM Closed"), 1);
}

TEST_F(Banners, FailedTierAsksTheNextAndTheBestLoadedTierShows) {
  // Set before start() so that the start-up request fails. The longer settling time covers two
  // loads in a row, high and then medium.
  sim().set_unit("bannerSimpleAndroid-high", {.fill = 0.0, .latency = std::nullopt});
  start(3);
  EXPECT_EQ(f.logged_count("ADMOB Banner_HighECPM failed to load: No fill"), 1);
  EXPECT_TRUE(banner("Banner_MedECPM").isBannerLoaded);
  EXPECT_FALSE(banner("Banner_AllECPM").bannerView) << "the all tier is asked only when medium fails";
  manager().ShowBanner();
  EXPECT_TRUE(banner("Banner_MedECPM").isBannerShowing);
  // The failed tier is not marked as showing, so it would not appear beside the medium one if it
  // loaded later.
  EXPECT_FALSE(banner("Banner_HighECPM").isBannerShowing);
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  manager().HideBanner();
  // No network given means a banner of whichever network, so a UNITY fallback left visible would
  // fail this too.
  EXPECT_FALSE(sim().on_screen(std::nullopt, ScreenKind::Banner));
}

TEST_F(Banners, NoAdmobBannerShowsUnitysUntilAnAdmobBannerLoads) {
  // These are the units of slot one. Slot two uses the "bannerSimpleAndroid02-" ids and is not
  // affected.
  for (const char* t : {"high", "med", "all"}) sim().set_unit(std::string("bannerSimpleAndroid-") + t, {.fill = 0.0, .latency = {}});
  // Long enough for three failures in turn and then UNITY's own load.
  start(4);
  EXPECT_EQ(f.logged_count("ADMOB Banner_AllECPM failed to load"), 1);
  EXPECT_TRUE(manager().unityAdsHandler->IsBannerLoaded()) << "the last failed tier asks UNITY for its banner";
  // No AdMob tier is loaded, so the request to show falls through to UNITY's banner.
  manager().ShowBannerSimpleAdmob(true);
  EXPECT_TRUE(sim().on_screen(Network::Unity, ScreenKind::Banner));
  EXPECT_FALSE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  // An AdMob banner that loads takes over: UNITY's is hidden, AdMob's shown as asked.
  sim().set_unit("bannerSimpleAndroid-high", {.fill = 1.0, .latency = {}});
  // Requested on the tier itself, not by a new show. The swap below therefore comes from the load
  // event, with the earlier request to show still standing.
  banner("Banner_HighECPM").RequestNewBanner();
  f.seconds(1);
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  EXPECT_FALSE(sim().on_screen(Network::Unity, ScreenKind::Banner));
  // Hiding the simple banners hides UNITY's too.
  manager().ShowBannerUnity(true);
  EXPECT_TRUE(sim().on_screen(Network::Unity, ScreenKind::Banner));
  // Both networks' banners are up at this point, and one call has to take both down.
  manager().ShowBannerSimpleAdmob(false);
  EXPECT_TRUE(sim().shown().empty());
}

TEST_F(Banners, AShowStartsAFreshRequestAtMostOncePer150Seconds) {
  for (const char* t : {"high", "med", "all"}) sim().set_unit(std::string("bannerSimpleAndroid-") + t, {.fill = 0.0, .latency = {}});
  // UNITY is emptied as well, so no fallback banner stands in for the missing AdMob one.
  sim().profile(Network::Unity).fill = 0;
  start(4);
  const char* first_tier_failed = "ADMOB Banner_HighECPM failed to load";
  EXPECT_EQ(f.logged_count(first_tier_failed), 1);  // the start-up request
  // Only about 4 s after the start-up request, which counts for the limit too, so no new request
  // goes out.
  manager().ShowBanner();
  f.seconds(140);
  // At about 144 s, still inside the limit. This refused show does not restart the wait; otherwise
  // the show at about 151 s would be refused as well.
  manager().ShowBanner();
  f.seconds(2);
  EXPECT_EQ(f.logged_count(first_tier_failed), 1) << "a show within 150 s of the last request";
  f.seconds(5);
  manager().ShowBanner();
  // The second of two shows in a row finds the request just made, so the count rises by one and
  // not by two.
  manager().ShowBanner();
  f.seconds(2);
  EXPECT_EQ(f.logged_count(first_tier_failed), 2);
  // The fresh request that fills is shown, since the banner is still asked for.
  f.seconds(150);
  sim().set_unit("bannerSimpleAndroid-high", {.fill = 1.0, .latency = {}});
  manager().ShowBanner();
  f.seconds(1);
  EXPECT_TRUE(banner("Banner_HighECPM").isBannerShowing);
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Banner));
}

TEST_F(Banners, RectangleAndSecondBannerShowAndHide) {
  start();
  manager().ShowBannerRectAdmob(true);
  // Rectangles have a screen kind of their own, so a rectangle and a simple banner can be checked
  // independently.
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Rect));
  manager().ShowBanner02();
  EXPECT_TRUE(banner("Banner_HighECPM").isBannerShowing02);
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  // Slot one was not asked to show in this test, so hiding slot two leaves no simple banner on
  // screen.
  manager().HideBanner02();
  EXPECT_FALSE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  manager().ShowBannerRectAdmob(false);
  EXPECT_FALSE(sim().on_screen(Network::Admob, ScreenKind::Rect));
  // A second pair of calls for the rectangles, which must have the same effect as
  // ShowBannerRectAdmob with true and false.
  manager().ShowAdmobBannerRectangle();
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Rect));
  manager().HideAllBannerRects();
  EXPECT_TRUE(sim().shown().empty());
}
