// The ad manager: start-up, the interstitial and rewarded routines frame by frame, banner
// position numbers, the Amazon build.
#include "ads_fixture.h"
#include "platform/time.h"

using namespace ads_test;
using ph::ads::Network;
using ph::ads::ScreenKind;
using Corvane::AdManager;

namespace {

// Counts how often its object is shown and hidden (the loading panel).
class visibility_probe : public ph::Behaviour<visibility_probe> {
 public:
  static constexpr const char* kTypeName = "visibility_probe";
  // Static, so the counts are shared by all probes and outlive a scene; a test zeroes them just
  // before the step it measures.
  static inline int shown = 0, hidden = 0;
  void OnEnable() override { ++shown; }
  void OnDisable() override { ++hidden; }
  static void describe(ph::ClassBuilder<visibility_probe>& c) {
    c.shared("shown", &visibility_probe::shown).shared("hidden", &visibility_probe::hidden);
  }
};
PH_REGISTER(visibility_probe)

struct Started {
  ph::test::SceneFixture f;
  explicit Started(const ManagerOptions& o = {}, const std::string& second_scene = R"({"objects": []})")
      : f({{"start", start_scene(o)}, {"other", second_scene}}, true) {}
  // Loads the first scene and runs one frame before letting time pass. A test that changes a
  // network's fill does so before this call, so that the first loads already see it.
  void start(double settle_seconds = 1.5) {
    f.engine->load_scene(0);
    f.engine->frame();
    f.seconds(settle_seconds);  // SDKs started, first loads done
  }
  ph::GameObject& canvas() { return f.obj("AdManager/adLoadingCanvas"); }
  ph::GameObject& close() { return f.obj("AdManager/adLoadingCanvas/closeButton"); }
};

// The rewarded routine's waiting time, as the frames add it up: the first check adds one frame's
// unscaled time at once, then one per end of frame.
int checks_until(float limit, bool strictly_above) {
  // Adds in float, as the routine does, instead of dividing. In exact arithmetic 420 steps make 7
  // s and a strict limit needs step 421, but rounding can move the count by one, and the
  // frame-exact checks below would then miss.
  float waiting = 0;
  int checks = 0;
  const float dt = static_cast<float>(1.0 / 60.0);
  while (strictly_above ? !(waiting > limit) : waiting < limit) {
    waiting += dt;
    ++checks;
  }
  return checks;
}

}  // namespace

// The second scene has no manager of its own, so the same pointer after the load, together with a
// single survivor, shows that the object was carried over and not created again.
TEST(AdManager, StartsTheNetworksSurvivesLoadsAndIsTheSingleInstance) {
  Started s;
  s.start();
  AdManager* m = AdManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->admobHandler && m->unityAdsHandler && m->chartboostManager);
  EXPECT_TRUE(m->admobHandler->IsInitialized());
  EXPECT_TRUE(m->admobHandler->IsRewardedReady());
  EXPECT_TRUE(m->unityAdsHandler->IsInitialized());
  EXPECT_FALSE(s.canvas().active_self());
  s.f.engine->load_scene("other");
  s.f.engine->run_frames(2);
  EXPECT_EQ(AdManager::Instance(), m);  // the same object, kept across the load
  EXPECT_EQ(s.f.engine->survivors().size(), 1u);
}

// Leaving out one handler keeps the others from being initialised too. The 9 s run outlasts the 8
// s rewarded wait, so a late ad would still be caught.
TEST(AdManager, MissingHandlerLogsAndInitialisesNothing) {
  ManagerOptions o;
  o.with_unity = false;
  Started s(o);
  s.start();
  EXPECT_EQ(s.f.logged_count("one of the three ad handlers"), 1);
  EXPECT_FALSE(manager().admobHandler->IsInitialized());
  EXPECT_FALSE(ph::ads::chartboost::isInitialized());
  manager().ShowBanner();  // every operation stays safe
  manager().ExecuteSequence_Interstitial(0);
  manager().ExecuteSequence_Rewarded(0);
  s.f.seconds(9);
  EXPECT_TRUE(sim().shown().empty());
}

TEST(AdManager, InstanceIsNullWithoutAManager) {
  ph::test::SceneFixture f({{"empty", R"({"objects": []})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  EXPECT_EQ(AdManager::Instance(), nullptr);
}

// --- rewarded routine

TEST(RewardedRoutine, ReadyAtOnceShowsAndHidesThePanelInTheSameStepThenAsksAfterOneEndOfFrame) {
  Started s;
  s.start();
  // The panel is inactive here. The counters are zeroed after the probe is added, so they hold
  // only what the call below does: one show and one hide before any frame runs.
  s.canvas().add<visibility_probe>();
  visibility_probe::shown = visibility_probe::hidden = 0;
  manager().ExecuteSequence_Rewarded(0);
  EXPECT_EQ(visibility_probe::shown, 1);
  EXPECT_EQ(visibility_probe::hidden, 1);
  EXPECT_FALSE(s.canvas().active_self());
  EXPECT_FALSE(sim().on_screen(std::nullopt, ScreenKind::Rewarded));
  s.f.engine->frame();
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Rewarded));
}

// Only ADMOB is left without ads, yet the panel stays for the full wait; UNITY can still show its
// video once the sequence is tried.
TEST(RewardedRoutine, NothingReadyClosesAfterEightSecondsAndTriesTheSequenceAnyway) {
  ManagerOptions o;
  o.rewarded = R"([{"adNetworks": ["ADMOB", "UNITY"]}])";
  Started s(o);
  sim().profile(Network::Admob).fill = 0;
  s.start();
  ASSERT_FALSE(manager().admobHandler->IsRewardedReady());
  ph::Time::set_timeScale(0.000001f);  // paused: the wait counts real time
  manager().ExecuteSequence_Rewarded(0);
  EXPECT_TRUE(s.canvas().active_self());
  EXPECT_FALSE(s.close().active_self());

  // Check k happens at the end of frame k-1 (check 1 is at the call).
  int close_check = checks_until(AdManager::kCloseButtonAfterSeconds, true);
  // The extra check is the one that finds the limit already reached: the wait tests its limit
  // before adding, so 480 additions would end at check 481.
  int end_check = checks_until(AdManager::kRewardedWaitSeconds, false) + 1;
  // Stops one frame short of the button. If close_check were 421, 419 frames would bring the
  // routine to check 420, and the next frame would make check 421.
  s.f.engine->run_frames(static_cast<uint64_t>(close_check - 2));
  EXPECT_FALSE(s.close().active_self()) << "shown before 7 s";
  s.f.engine->frame();
  EXPECT_TRUE(s.close().active_self()) << "not shown in the first frame past 7 s";
  // close_check - 1 frames have run by now, so this brings the total to end_check - 2. With 421
  // and 481 that is 420 + 59 = 479 frames, and frame 480 makes the closing check.
  s.f.engine->run_frames(static_cast<uint64_t>(end_check - close_check - 1));
  EXPECT_TRUE(s.canvas().active_self()) << "closed before 8 s";
  s.f.engine->frame();
  EXPECT_FALSE(s.canvas().active_self());
  EXPECT_FALSE(s.close().active_self());
  // ADMOB is asked one end of frame later and refuses; UNITY, one more later, shows its video.
  s.f.engine->frame();
  EXPECT_FALSE(sim().on_screen(std::nullopt, ScreenKind::Rewarded));
  s.f.engine->frame();
  EXPECT_TRUE(sim().on_screen(Network::Unity, ScreenKind::Rewarded));
  // The scale is set through a static call and does not belong to this scene, so it is put back
  // before the test ends.
  ph::Time::set_timeScale(1);
}

// The notice comes at the end of the first frame, not inside the call, and the further 6 s show
// that it is not repeated.
TEST(RewardedRoutine, EmptySequenceOnlyWaitsAndTellsNotAvailable) {
  ManagerOptions o;
  o.rewarded = R"([{"adNetworks": []}])";
  Started s(o);
  s.start();
  int not_available = 0;
  AdManager::OnRewardedAdNotAvailable = [&] { ++not_available; };
  manager().ExecuteSequence_Rewarded(0);
  EXPECT_EQ(not_available, 0);
  s.f.engine->frame();
  EXPECT_EQ(not_available, 1);
  s.f.seconds(6);
  EXPECT_EQ(not_available, 1);
  EXPECT_TRUE(sim().shown().empty());
  // The static callback captures a local by reference, so it must be cleared before that local
  // goes out of scope.
  AdManager::OnRewardedAdNotAvailable = nullptr;
}

// Unlike an empty sequence, a number with no sequence behind it gives no notice at all; the panel
// is still hidden at the end.
TEST(RewardedRoutine, SequenceNumberOutsideTheListEndsAfterTheWaitWithoutNotice) {
  Started s;
  s.start();
  int not_available = 0;
  AdManager::OnRewardedAdNotAvailable = [&] { ++not_available; };
  manager().ExecuteSequence_Rewarded(3);
  s.f.seconds(1);
  EXPECT_FALSE(s.canvas().active_self());
  EXPECT_EQ(not_available, 0);
  EXPECT_TRUE(sim().shown().empty());
  AdManager::OnRewardedAdNotAvailable = nullptr;
}

// CHARTBOOST gets no fill before the start, so its turn uses up the first frame and ADMOB is asked
// in the second.
TEST(RewardedRoutine, RefusingFirstNetworkAsksTheNextOneFrameLater) {
  ManagerOptions o;
  o.rewarded = R"([{"adNetworks": ["CHARTBOOST", "ADMOB"]}])";
  Started s(o);
  sim().profile(Network::Chartboost).fill = 0;
  s.start();
  manager().ExecuteSequence_Rewarded(0);
  s.f.engine->frame();  // CHARTBOOST asked, refuses
  EXPECT_FALSE(sim().on_screen(std::nullopt, ScreenKind::Rewarded));
  s.f.engine->frame();
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Rewarded));
}

// --- interstitial routine

TEST(InterstitialRoutine, ChartboostEmptyThenAdmobTwoFramesLater) {
  // The interstitial routine leaves a longer gap than the rewarded one: CHARTBOOST is asked in
  // frame 1, frame 2 shows nothing, and ADMOB appears in frame 3.
  ManagerOptions o;
  o.interstitial = R"([{"adNetworks": ["CHARTBOOST", "ADMOB"]}])";
  Started s(o);
  sim().profile(Network::Chartboost).fill = 0;
  s.start();
  manager().ExecuteSequence_Interstitial(0);
  s.f.engine->frame();  // CHARTBOOST asked
  s.f.engine->frame();
  EXPECT_FALSE(sim().on_screen(std::nullopt, ScreenKind::Interstitial));
  s.f.engine->frame();
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Interstitial));
}

// All three networks keep their normal fill, so the ten frames would give ADMOB and UNITY time to
// show as well if the sequence went on after CHARTBOOST.
TEST(InterstitialRoutine, FirstNetworkThatShowsEndsTheSequence) {
  ManagerOptions o;
  o.interstitial = R"([{"adNetworks": ["CHARTBOOST", "ADMOB", "UNITY"]}])";
  Started s(o);
  s.start();
  manager().ExecuteSequence_Interstitial(0);
  s.f.engine->run_frames(10);
  auto shown = sim().shown();
  // Must hold before shown[0] is read, hence ASSERT and not EXPECT.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].network, Network::Chartboost);
  EXPECT_EQ(shown[0].kind, ScreenKind::Interstitial);
  s.f.seconds(6);  // closed again; a fresh one is cached
  EXPECT_FALSE(sim().on_screen(std::nullopt, ScreenKind::Interstitial));
  EXPECT_TRUE(ph::ads::chartboost::HasInterstitial(Corvane::ChartboostManager::kLocation));
}

// Covers both ways to end with nothing: a sequence whose networks are all empty, and the number 7,
// which has no sequence.
TEST(InterstitialRoutine, NothingLoadedShowsNothing) {
  Started s;
  sim().profile(Network::Admob).fill = 0;
  sim().profile(Network::Chartboost).fill = 0;
  sim().profile(Network::Unity).fill = 0;
  s.start();
  manager().ExecuteSequence_Interstitial(0);
  manager().ExecuteSequence_Interstitial(7);
  s.f.engine->run_frames(10);
  EXPECT_TRUE(sim().shown().empty());
}

// --- banner position numbers

TEST(AdManager, BannerPositionNumbersAreTheValuePlusOneAndOutOfRangeKeepsTheLast) {
  Started s;
  s.start();
  AdManager& m = manager();
  using P = Corvane::BannersPosition;
  const std::pair<P, int> table[] = {{P::Bottom, 1}, {P::Top, 2}, {P::BottomLeft, 3}, {P::BottomRight, 4},
                                     {P::TopLeft, 5}, {P::TopRight, 6}};
  // Both simple banner fields go through the whole table, which leaves 6 (TopRight) as the last
  // number stored for each.
  for (auto [p, n] : table) {
    m.settings.bannerSimplePosition = p;
    m.settings.bannerSimplePosition02 = p;
    EXPECT_EQ(m.PositionBannerSimpleInteger(), n);
    EXPECT_EQ(m.PositionBannerSimpleInteger02(), n);
  }
  // These valid calls store known numbers for the out-of-range part below: 2 in the second field,
  // then 4 from the rectangle in the first. The calls themselves do the storing, so their order
  // matters.
  m.settings.bannerSimplePosition02 = P::Top;
  EXPECT_EQ(m.PositionBannerSimpleInteger02(), 2);
  m.settings.bannerRectPosition = P::BottomRight;
  EXPECT_EQ(m.PositionBannerRectInteger(), 4);
  // Outside the enumeration: the number stored last in that field (the rectangle shares the first).
  m.settings.bannerSimplePosition = static_cast<P>(9);
  m.settings.bannerRectPosition = static_cast<P>(-1);
  m.settings.bannerSimplePosition02 = static_cast<P>(6);
  // Gets 4, not the 6 its own last valid call stored, because the rectangle wrote to the shared
  // field after it.
  EXPECT_EQ(m.PositionBannerSimpleInteger(), 4);
  EXPECT_EQ(m.PositionBannerRectInteger(), 4);
  EXPECT_EQ(m.PositionBannerSimpleInteger02(), 2);
  EXPECT_EQ(m.caseSwitchInteger, 4);
  EXPECT_EQ(m.caseSwitchInteger02, 2);
}

// --- Amazon build

TEST(AdManager, AmazonBuildUsesChartboostOnlyYetWalksTheRewardedList) {
  // CHARTBOOST stands last in the list, so the frames spent on the two networks before it can be
  // counted.
  ManagerOptions o;
  o.target = "AMAZON";
  o.rewarded = R"([{"adNetworks": ["ADMOB", "UNITY", "CHARTBOOST"]}])";
  Started s(o);
  s.start(2);
  AdManager& m = manager();
  EXPECT_FALSE(m.admobHandler->IsInitialized());
  EXPECT_FALSE(m.unityAdsHandler->IsInitialized());
  m.ShowBanner();
  m.ShowBannerRectAdmob(true);
  m.ShowBannerSimpleAdmob(true);
  s.f.engine->run_frames(5);
  EXPECT_TRUE(sim().shown().empty());
  // The interstitial goes straight to Chartboost, without the list or a frame's wait.
  m.ExecuteSequence_Interstitial(0);
  EXPECT_TRUE(sim().on_screen(Network::Chartboost, ScreenKind::Interstitial));
  // Lets the interstitial close before the rewarded part looks at the screen.
  s.f.seconds(6);
  // Rewarded: the wait looks at Chartboost; ADMOB and UNITY refuse, one frame each.
  m.ExecuteSequence_Rewarded(0);
  EXPECT_FALSE(s.canvas().active_self());
  // Frame 1 goes to ADMOB and frame 2 to UNITY, so CHARTBOOST can show in frame 3 at the earliest.
  s.f.engine->run_frames(2);
  EXPECT_FALSE(sim().on_screen(std::nullopt, ScreenKind::Rewarded));
  s.f.engine->frame();
  EXPECT_TRUE(sim().on_screen(Network::Chartboost, ScreenKind::Rewarded));
}

// The banner is first seen on screen, so the empty list afterwards comes from the destruction. A
// frame is run before the result is checked, and Instance() must then be null, not a stale
// pointer.
TEST(AdManager, DestroyingTheManagerReleasesTheAdmobAds) {
  Started s;
  s.start();
  manager().ShowBanner();
  s.f.engine->frame();
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  ph::Destroy(&s.f.obj("AdManager"));
  s.f.engine->frame();
  EXPECT_TRUE(sim().shown().empty());
  EXPECT_EQ(AdManager::Instance(), nullptr);
}
