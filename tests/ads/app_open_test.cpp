// The app-open ad: tiers, the 4-hour rule in UTC, the foreground cue and the ad's events.
#include "ads_fixture.h"
#include "platform/app.h"

using namespace ads_test;
using Corvane::AdmobAppOpenAd;
using ph::ads::Network;
using ph::ads::ScreenKind;
using ph::ads::admob::AppState;

namespace {

// Constructing the fixture does not load the scene. A test can therefore change the simulator's
// units first and have the start-up requests meet them.
struct AppOpen : ::testing::Test {
  ph::test::SceneFixture f{{{"start", start_scene()}}, true};
  // The frame gets the scene running and the 1.5 s let the high tier's request finish. When tiers
  // fail one after another, more time is needed.
  void start() {
    f.engine->load_scene(0);
    f.engine->frame();
    f.seconds(1.5);
  }
  AdmobAppOpenAd& tier(const char* name) { return f.get<AdmobAppOpenAd>(std::string("AdManager/AdmobHandler/") + name); }
  // Goes through Background first, so each call also adds one Background line to the log. The
  // frames give the cue time to reach the handler.
  void foreground() {
    sim().set_app_state(AppState::Background);
    sim().set_app_state(AppState::Foreground);
    f.engine->run_frames(3);
  }
  // With the default fill of 0 the next requests of these tiers get no ad; passing 1 makes them
  // fill again. An ad already loaded is not touched.
  void fail_units(std::initializer_list<const char*> tiers, double fill = 0) {
    for (const char* t : tiers) sim().set_unit(std::string("appOpenAndroid-") + t, {.fill = fill, .latency = {}});
  }
};

}  // namespace

TEST(AppOpenAge, ShownOnReturnToForegroundUntilFourHoursAfterItsLoad) {
  // The limit itself is already too old: 3 h 59 min (14340 s) still shows, while exactly 4 h
  // (14400 s) does not.
  const std::pair<int64_t, bool> cases[] = {{3 * 3600 + 59 * 60, true}, {4 * 3600, false}, {4 * 3600 + 1, false}, {0, true}};
  for (auto [age, shown] : cases) {
    SCOPED_TRACE(age);
    // A new engine for each age, so neither the moved clock nor an ad already shown carries over
    // into the next case.
    ph::test::SceneFixture g{{{"start", start_scene()}}, true};
    g.engine->load_scene(0);
    g.engine->frame();
    g.seconds(1.5);
    auto& high = g.get<AdmobAppOpenAd>("AdManager/AdmobHandler/AppOpen_HighECPM");
    ASSERT_TRUE(high.IsLoaded());
    // The age is set relative to the recorded load time, which is why the clock moves only after
    // the load. No four hours have to be simulated.
    g.engine->set_utc(high.loadTime + age);
    EXPECT_EQ(high.IsAdAvailable(), shown);
    sim().set_app_state(AppState::Foreground);
    g.engine->run_frames(3);
    EXPECT_EQ(g.logged_count("ADMOB App state is: Foreground"), 1);
    EXPECT_EQ(sim().on_screen(Network::Admob, ScreenKind::AppOpen), shown);
  }
}

TEST_F(AppOpen, TiersGetTheirIdsAndNamesAndTheEventsRunTheirCourse) {
  start();
  AdmobAppOpenAd& high = tier("AppOpen_HighECPM");
  EXPECT_EQ(high.appopenAdID, "appOpenAndroid-high");
  EXPECT_EQ(tier("AppOpen_AllECPM").appopenAdName, "AppOpen_AllECPM");
  EXPECT_EQ(f.logged_count("ADMOB AppOpen_HighECPM loaded"), 1);
  EXPECT_FALSE(tier("AppOpen_MedECPM").appOpenAd) << "a lower tier loads only when the one above fails";
  foreground();
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::AppOpen));
  EXPECT_TRUE(high.isShowingAd);
  // IsLoaded turns false as soon as the ad is paid, while it is still on screen, so a second cue
  // would not find it loaded.
  EXPECT_FALSE(high.IsLoaded()) << "paid";
  for (const char* line : {"ADMOB AppOpen_HighECPM OnAdDidPresentFullScreenContent", "ADMOB AppOpen_HighECPM OnAdDidRecordImpression",
                           "ADMOB AppOpen_HighECPM OnPaidEvent"})
    EXPECT_EQ(f.logged_count(line), 1) << line;
  f.seconds(6);  // dismissed: a new ad is asked for, from the high tier
  EXPECT_FALSE(sim().on_screen(Network::Admob, ScreenKind::AppOpen));
  EXPECT_EQ(f.logged_count("ADMOB AppOpen_HighECPM OnAdDidDismissFullScreenContent"), 1);
  EXPECT_FALSE(high.isShowingAd);
  EXPECT_TRUE(high.IsLoaded());
  EXPECT_GE(f.logged_count("ADMOB AppOpen_HighECPM loaded"), 2);
}

TEST_F(AppOpen, FailedReloadSkipsTheTierEvenWhileItsEarlierAdIsYoung) {
  start();
  AdmobAppOpenAd& high = tier("AppOpen_HighECPM");
  ASSERT_TRUE(high.IsLoaded());
  // Affects only requests made from now on; the ad loaded by start() stays in place.
  fail_units({"high"});
  manager().admobHandler->RequestNewAppOpenAd();
  f.seconds(1.5);
  EXPECT_EQ(f.logged_count("Failed to load the ad. (reason: No fill)"), 1);
  // The two checks answer different questions: IsLoaded follows the latest request, IsAdAvailable
  // the held ad and its age. The handler goes by the former, so the medium tier is the one shown
  // below.
  EXPECT_FALSE(high.IsLoaded());
  EXPECT_TRUE(high.IsAdAvailable()) << "the earlier ad stays held";
  EXPECT_TRUE(tier("AppOpen_MedECPM").IsLoaded());
  manager().admobHandler->ShowAppOpenAd();  // as the menu loading screen asks
  f.engine->run_frames(2);
  EXPECT_EQ(f.logged_count("ADMOB AppOpen_MedECPM OnAdDidPresentFullScreenContent"), 1);
  EXPECT_EQ(f.logged_count("ADMOB AppOpen_HighECPM OnAdDidPresentFullScreenContent"), 0);
}

TEST_F(AppOpen, ForegroundWithNothingLoadedShowsNothingAndLoadsFromTheHighTier) {
  // Must come before start(), since the first requests go out there.
  fail_units({"high", "med", "all"});
  start();
  f.seconds(1);  // the three tiers one after the other
  EXPECT_EQ(f.logged_count("Failed to load the ad."), 3);
  // Only the high tier can fill again. Had the new round begun at a lower tier, another failure
  // would be logged and the count below would rise above 3.
  fail_units({"high"}, 1);
  foreground();
  EXPECT_FALSE(sim().on_screen(Network::Admob, ScreenKind::AppOpen));
  f.seconds(1);
  EXPECT_TRUE(tier("AppOpen_HighECPM").IsLoaded());
  EXPECT_EQ(f.logged_count("Failed to load the ad."), 3);
  // Background alone shows nothing.
  sim().set_app_state(AppState::Background);
  f.engine->run_frames(3);
  // One line comes from foreground() and one from the call just above.
  EXPECT_EQ(f.logged_count("ADMOB App state is: Background"), 2);
  EXPECT_FALSE(sim().on_screen(Network::Admob, ScreenKind::AppOpen));
}

TEST_F(AppOpen, DestroyedAdIsNoLongerAvailable) {
  start();
  AdmobAppOpenAd& high = tier("AppOpen_HighECPM");
  ASSERT_TRUE(high.IsAdAvailable());
  high.DestroyAppOpenAdObject();
  EXPECT_FALSE(high.IsAdAvailable());
  // Called on the ad itself, past the handler's choice of tier, so it is the ad's own check that
  // stops the show.
  high.ShowAdIfAvailable();
  f.engine->run_frames(2);
  EXPECT_TRUE(sim().shown().empty());
}
