// The simulated networks: seeded outcomes, the worker-thread delivery, the settings asset's
// errors, secrets kept out of the log, and the drive-script verbs.
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "ads_fixture.h"
#include "app/drive_verbs.h"
#include "engine/scene_loader.h"
#include "platform/prefs.h"

using namespace ads_test;
using ph::ads::Network;
using ph::ads::ScreenKind;

namespace {

// A screen paid by the "dubleCoins" route; records the thread it is paid on.
class threaded_result_screen : public ph::Behaviour<threaded_result_screen> {
 public:
  static constexpr const char* kTypeName = "threaded_result_screen";
  static inline ph::Ref<threaded_result_screen> Instance;
  // Shared by every instance and not reset by the tests, so a check compares it with a value taken
  // just before the reward, not with zero.
  static inline int granted = 0;
  static inline std::thread::id granted_on;
  void Awake() override { Instance = this; }
  void OnDestroy() override { Corvane::release_instance(Instance, this); }
  // Counts the payment and notes the paying thread, so a test can ask both whether the reward came
  // and whether it came on the frame loop's thread.
  void GiveReward2() {
    ++granted;
    granted_on = std::this_thread::get_id();
  }
  static void describe(ph::ClassBuilder<threaded_result_screen>& c) { c.shared_reset(&threaded_result_screen::Instance); }
  PH_OPERATIONS(threaded_result_screen, GiveReward2)
};
PH_REGISTER(threaded_result_screen)
const Corvane::RewardTarget<threaded_result_screen> threaded_route("dubleCoins", threaded_result_screen::Instance);

// Plays one fixed session on a fresh engine and returns its log. Only the seed differs between
// calls, so any difference between two logs comes from the seed.
std::vector<std::string> session_log(uint64_t seed) {
  ph::test::SceneFixture f({{"start", start_scene()}}, true);
  ph::ads::SimulationProfile p;
  p.seed = seed;
  // A fill strictly between 0 and 1 leaves both outcomes open. At 0 or 1 the seed would have
  // little to decide and two seeds could give the same log.
  for (auto& n : p.networks) n.fill = 0.5;
  // Set before the scene loads, so that requests made while it starts already follow this seed.
  sim().set_profile(p);
  f.engine->load_scene(0);
  f.engine->frame();
  // Four rounds with ten seconds after each, 40 in all, give loads and videos time to end and the
  // two seeds several chances to part.
  for (int i = 0; i < 4; ++i) {
    manager().ExecuteSequence_Interstitial(0);
    manager().ExecuteSequence_Rewarded(0);
    manager().ShowBanner();
    f.seconds(10);
  }
  return f.engine->log_lines();
}

}  // namespace

TEST(Simulator, SameSeedSameRunAnotherSeedAnotherRun) {
  auto a = session_log(11), b = session_log(11), c = session_log(12);
  // Compared line for line, order included, so one outcome drawn out of turn is enough to fail.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(Simulator, WorkerThreadCallbacksReachGameCodeOnlyOnTheFrameLoop) {
  // The second argument puts the result screen into the scene. Its Awake sets Instance, which the
  // "dubleCoins" route needs to have somebody to pay.
  ph::test::SceneFixture f({{"start", start_scene({}, R"({"name": "result", "components": [{"type": "threaded_result_screen"}]})")}},
                           true);
  // Delays of 2 ms and videos of 20 ms keep the test short, since with the worker running they
  // pass in real time.
  for (Network n : {Network::Admob, Network::Unity, Network::Chartboost}) {
    auto& p = sim().profile(n);
    p.latency = 0.002;
    p.init_latency = 0.002;
    p.video_length = 0.02;
  }
  // Started only after the profiles are written, so the worker never runs while they are being
  // changed here.
  sim().start_worker();
  ASSERT_TRUE(sim().worker_running());
  const auto main_thread = std::this_thread::get_id();
  f.engine->load_scene(0);
  f.engine->frame();
  // Runs frames until the condition holds or 20 real seconds have passed. The sleep gives the
  // worker time to produce callbacks and the frame delivers them, so both are needed in each turn.
  // The condition is asked once more at the end, so success on the last frame still counts.
  auto frames_until = [&](const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      f.engine->frame();
    }
    return done();
  };
  ASSERT_TRUE(frames_until([] { return manager().admobHandler->IsRewardedReady() && manager().admobHandler->IsBannerLoaded(); }));
  manager().ShowBanner();
  EXPECT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Banner));
  // Several rewarded videos and interstitials in a row, every network's reward path.
  for (auto listed : {Corvane::ADNetWork::ADMOB, Corvane::ADNetWork::UNITY, Corvane::ADNetWork::CHARTBOOST}) {
    manager().unityAdsHandler->LoadRewarded();
    // Chartboost's video is only waited for, while Unity's is requested above. ASSERT ends the
    // test here, as a turn without a ready video could not pay.
    ASSERT_TRUE(frames_until([] { return ph::ads::chartboost::HasRewardedVideo(Corvane::ChartboostManager::kLocation); }));
    f.engine->run_frames(20);
    // One sequence holding one network: with no other to fall back on, the reward has to come
    // through the network of this turn.
    manager().rewardedAdSequences = {{{listed}}};
    int before = threaded_result_screen::granted;
    // The reward type names the route that pays, so it is set before the video starts.
    ph::PlayerPrefs::SetString("RewardType", "dubleCoins");
    manager().ExecuteSequence_Rewarded(0);
    manager().ExecuteSequence_Interstitial(0);
    // Waits for exactly one more payment. Two payments in the same frame would step over before +
    // 1, and the wait would run out and fail.
    EXPECT_TRUE(frames_until([&] { return threaded_result_screen::granted == before + 1; })) << Corvane::to_string(listed);
    // The worker produces the callback, but GiveReward2 must have run inside frame(), which this
    // thread calls.
    EXPECT_EQ(threaded_result_screen::granted_on, main_thread);
  }
  sim().stop_worker();
  EXPECT_FALSE(sim().worker_running());
  // Back on the engine's clock, the networks still answer.
  f.engine->run_frames(5);
  // The log already holds lines from the turns above, so only the growth by one is checked.
  int shown = f.logged_count("ADMOB Interstitial_HighECPM shown");
  manager().ExecuteSequence_Interstitial(0);
  f.engine->run_frames(2);
  EXPECT_EQ(f.logged_count("ADMOB Interstitial_HighECPM shown"), shown + 1);
}

TEST(Simulator, EngineGoingAwayWhileTheWorkerRunsIsSafe) {
  {
    ph::test::SceneFixture f({{"start", start_scene()}}, true);
    sim().profile(Network::Admob).latency = 0.001;
    sim().start_worker();
    f.engine->load_scene(0);
    // At least 30 times 300 microseconds, 9 ms in all, against a latency of 1 ms: callbacks can
    // come due during the frames and while the fixture is being destroyed.
    for (int i = 0; i < 30; ++i) {
      f.engine->frame();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  // No stop_worker call was made; the end of the fixture's scope must have stopped the thread.
  EXPECT_FALSE(sim().worker_running());
  // A second fixture must start with an empty screen and no event left over from the first.
  ph::test::SceneFixture g({{"start", start_scene()}}, true);
  EXPECT_TRUE(sim().shown().empty());
  EXPECT_EQ(sim().pending_events(), 0u);
}

// --- secrets

TEST(AdSecrets, NoSettingsValueEverReachesTheLog) {
  ph::test::SceneFixture f({{"start", start_scene()}, {"other", R"({"objects": []})"}}, true);
  f.engine->load_scene(0);
  f.engine->frame();
  f.seconds(2);
  // Banners, a rectangle, an interstitial, a rewarded video, metadata and a change of app state
  // all add their lines, so the search below covers many paths.
  manager().ShowBanner();
  manager().ShowBanner02();
  manager().ShowBannerRectAdmob(true);
  manager().ExecuteSequence_Interstitial(0);
  ph::PlayerPrefs::SetString("RewardType", "Cashe");
  manager().ExecuteSequence_Rewarded(0);
  ph::ads::unity::SetMetaData("gdpr", "consent", "true");
  sim().set_app_state(ph::ads::admob::AppState::Foreground);
  f.seconds(12);
  // Leaving the scene puts whatever is logged on the way out under the same search.
  f.engine->load_scene("other");
  f.seconds(1);
  // A nearly empty log would pass the search below without proving anything.
  ASSERT_GT(f.engine->log_lines().size(), 20u);
  EXPECT_EQ(f.logged_count("UNITY metadata gdpr.consent = true"), 1);
  for (auto& line : f.engine->log_lines()) EXPECT_EQ(line.find("secret-"), std::string::npos) << line;
}

TEST(AdSecrets, ChartboostWithoutSignatureSaysSoWithoutValues) {
  ph::test::SceneFixture f({{"start", start_scene()}}, true);
  f.engine->load_scene(0);
  f.engine->frame();
  manager().settings.cbSignatureAndroid.clear();
  // The scene starts with its signature in place. This second call, with the signature emptied,
  // must report the failure and leave the network uninitialized; the second that follows gives the
  // answer time to arrive.
  manager().chartboostManager->Initialize(manager().settings);
  f.seconds(1);
  EXPECT_EQ(f.logged_count("CHARTBOOST could not start: check the app id and app signature"), 1);
  EXPECT_FALSE(ph::ads::chartboost::isInitialized());
  for (auto& line : f.engine->log_lines()) EXPECT_EQ(line.find("secret-"), std::string::npos) << line;
}

// --- the settings asset

namespace {
// Loads a one-object start.json with ads.json beside it and returns the problems found. The field
// is spliced in as raw JSON, so a caller can also give a wrong type, such as "settings": 3.
std::vector<std::string> problems_of(const std::string& asset_text, const std::string& field = R"("settings": "ads.json")") {
  ph::test::SceneFixture f({});
  return f.problems_of(R"({"objects": [{"name": "AdManager", "components": [{"type": "AdManager", )" + field + "}]}]}",
                       "start.json", {{"ads.json", asset_text}});
}
using ph::test::mentions;
}  // namespace

TEST(AdSettingsAsset, ShippedAssetAndStartSceneLoadClean) {
  ph::EngineOptions o;
  o.scenes_dir = PH_SOURCE_SCENES;
  o.log_to_stderr = false;
  ph::Engine e(o);
  std::vector<std::string> problems;
  ph::LoadedScene s;
  // The loader throws with its whole list of problems. Keeping the list lets the check below print
  // the first one.
  try {
    s = ph::load_scene_file(o.scenes_dir / "start.json", o.scenes_dir);
  } catch (const ph::SceneError& err) {
    problems = err.problems();
  }
  EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
  // The list is known to be empty by now, so anything found in it afterwards comes from the asset.
  auto asset = ph::ads::read_ads_asset("ads.json", problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_TRUE(asset.is_object());
  Corvane::AdSettings settings;
  Corvane::read_ad_settings(asset["settings"], settings, problems);
  EXPECT_TRUE(problems.empty());
  // A value left out might raise no problem, so two of them are checked for being filled in.
  EXPECT_FALSE(settings.cbSignatureAndroid.empty());
  EXPECT_FALSE(settings.rewarded().allECPMFloorID.empty());
}

TEST(AdSettingsAsset, ProblemsNameTheirPlaceAndNeverQuoteAValue) {
  struct Case {
    std::string asset;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"settings": {"cbSignatureAndroid": 5}})", "settings.cbSignatureAndroid: expected a string"},
      {R"({"settings": {"cbSignatureAndroid": "TOPSECRET-1" "cbAppIDAndroid": "x"}})", "ads.json:1: not valid JSON"},
      {"{\"settings\": {\n\"cbSignatureIOS\": \"TOPSECRET-2\",\n}}", "ads.json:3: not valid JSON"},
      {R"({"settings": {"bannerRectPosition": "Middle"}})", "settings.bannerRectPosition: expected one of Bottom, Top"},
      {R"({"settings": {"cbTargetPlatform": "Amazon"}})", "settings.cbTargetPlatform: expected one of GooglePlay, IOS, AMAZON"},
      {R"({"settings": {"rewardedIOS": {"highECPMFloorID": "TOPSECRET-3", "lowECPMFloorID": "a"}}})",
       "settings.rewardedIOS: unknown key \"lowECPMFloorID\""},
      {R"({"settings": {"cbSignatureAmazn": "TOPSECRET-4"}})", "settings: unknown field \"cbSignatureAmazn\""},
      {R"({"settings": {}, "interstitialAdSequences": [{"adNetworks": ["ADMOB", "FACEBOOK"]}]})",
       "interstitialAdSequences[0].adNetworks[1]: expected UNITY, ADMOB or CHARTBOOST"},
      {R"({"settings": {}, "rewardedAdSequences": {"adNetworks": []}})", "rewardedAdSequences: expected an array"},
      {R"({"settings": {}, "simulation": {"ADMOB": {"fill": 1.5}}})", "simulation.ADMOB.fill: expected a number from 0 to 1"},
      {R"({"settings": {}, "simulation": {"units": {"TOPSECRET-5": {"fill": "all"}}}})", "simulation.units[0].fill: expected a number"},
      {R"({"settings": {}, "simulation": {"FACEBOOK": {}}})", "simulation: unknown key \"FACEBOOK\""},
      {R"({"setings": {}})", "the asset has no \"settings\" object"},
  };
  for (const Case& c : cases) {
    auto problems = problems_of(c.asset);
    SCOPED_TRACE(c.asset);
    // ASSERT, because the messages below call front(), which needs a non-empty list.
    ASSERT_FALSE(problems.empty());
    EXPECT_TRUE(mentions(problems, c.expected)) << problems.front();
    // Besides the place in the asset, the scene, object and field that named the asset must be
    // given.
    EXPECT_TRUE(mentions(problems, "start.json: AdManager: AdManager.settings")) << problems.front();
    EXPECT_FALSE(mentions(problems, "TOPSECRET"));
  }
  // These three fail on the file name itself: one leaves the folder, one does not exist and one is
  // not a string.
  EXPECT_TRUE(mentions(problems_of("{}", R"("settings": "../ads.json")"), "a file name inside the scenes folder"));
  EXPECT_TRUE(mentions(problems_of("{}", R"("settings": "nothere.json")"), "nothere.json: cannot read the file"));
  EXPECT_TRUE(mentions(problems_of("{}", R"("settings": 3)"), "expected the settings asset's file name"));
  // The accepted spelling, against "Amazon" in the table above, which is refused.
  EXPECT_TRUE(problems_of(R"({"settings": {"cbTargetPlatform": "AMAZON"}})").empty());
}

TEST(AdSettingsAsset, SequencesGivenInTheSceneWinOverTheAssets) {
  ph::test::SceneFixture f({{"start", R"({"objects": [{"name": "AdManager", "components": [{"type": "AdManager",
      "interstitialAdSequences": [{"adNetworks": ["UNITY"]}], "settings": "ads.json"}]}]})"}});
  // The scene's single UNITY sequence must replace the asset's ADMOB pair, not join it. The scene
  // gives no rewarded list, so both of the asset's are taken, the empty one included.
  f.dir.write("scenes/ads.json", R"({"settings": {}, "interstitialAdSequences": [{"adNetworks": ["ADMOB", "ADMOB"]}],
      "rewardedAdSequences": [{"adNetworks": ["CHARTBOOST"]}, {"adNetworks": []}]})");
  f.engine->load_scene(0);
  f.engine->frame();
  auto& m = f.get<Corvane::AdManager>("AdManager");
  ASSERT_EQ(m.interstitialAdSequences.size(), 1u);
  EXPECT_EQ(m.interstitialAdSequences[0].adNetworks, std::vector<Corvane::ADNetWork>{Corvane::ADNetWork::UNITY});
  EXPECT_EQ(m.rewardedAdSequences.size(), 2u) << "a list the scene does not give comes from the asset";
}

TEST(AdSettingsAsset, TheSimulationProfileIsReadFromTheScenesAsset) {
  ph::test::SceneFixture f({{"start", start_scene()}}, true);
  f.dir.write("scenes/ads.json", R"({"settings": {}, "simulation": {"seed": 3, "CHARTBOOST": {"fill": 0, "video_length": 9},
      "units": {"bannerSimpleAndroid-high": {"latency": 4}}}})");
  // Checked before load_scene: the asset's simulation values are in force without the scene having
  // been loaded.
  EXPECT_EQ(sim().profile(Network::Chartboost).fill, 0.0);
  EXPECT_EQ(sim().profile(Network::Chartboost).video_length, 9.0);
  // The asset does not mention ADMOB, so it keeps its default.
  EXPECT_EQ(sim().profile(Network::Admob).fill, 1.0);
  f.engine->load_scene(0);
  f.engine->frame();
  f.seconds(2);
  // This unit's latency is 4 seconds: after about 2 the banner is still missing, after about 5 it
  // is there.
  EXPECT_FALSE(f.get<Corvane::AdmobBanner>("AdManager/AdmobHandler/Banner_HighECPM").isBannerLoaded);
  f.seconds(3);
  EXPECT_TRUE(f.get<Corvane::AdmobBanner>("AdManager/AdmobHandler/Banner_HighECPM").isBannerLoaded);
}

// --- drive verbs

namespace {
// Parses the whole script, then runs it, and returns the exit code. err receives all the driver's
// output, on success too. A malformed script throws from parse and is not caught here.
int drive(ph::Engine& e, const std::string& script, std::string& err) {
  std::istringstream in(script);
  auto lines = ph::Driver::parse(in, ph::drive_verbs());
  std::ostringstream out;
  int rc = ph::Driver(e, ph::drive_verbs()).run(lines, out);
  err = out.str();
  return rc;
}
}  // namespace

TEST(AdsDriveVerbs, AdsChangesTheProfileAndAdShownChecksTheScreen) {
  ph::test::SceneFixture f({{"start", start_scene()}}, true);
  std::string err;
  EXPECT_EQ(drive(*f.engine, R"({"do": "ads", "network": "CHARTBOOST", "fill": 0, "latency": 2.5, "finish": false, "video_length": 3}
{"do": "ads", "network": "any", "latency": 0.25}
{"do": "start"}
{"do": "wait", "seconds": 1.5}
{"do": "call", "component": "AdManager", "method": "ShowBannerRectAdmob", "args": [true]}
{"do": "expect", "ad_shown": "ADMOB", "kind": "rect", "is": true}
{"do": "expect", "ad_shown": "any", "kind": "banner", "is": false}
{"do": "expect", "ad_shown": "UNITY", "kind": "rect", "is": false})",
                  err),
            0)
      << err;
  EXPECT_EQ(sim().profile(Network::Chartboost).fill, 0.0);
  // The line for "any" came second, so its 0.25 replaced Chartboost's 2.5. The fields that line
  // leaves out kept the values of the first.
  EXPECT_EQ(sim().profile(Network::Chartboost).latency, 0.25);
  EXPECT_FALSE(sim().profile(Network::Chartboost).finish);
  EXPECT_EQ(sim().profile(Network::Chartboost).video_length, 3.0);
  EXPECT_TRUE(sim().profile(Network::Admob).finish);

  // Runs on the same engine, where the rectangle of the first script is still up, so the message
  // can list what is on screen instead.
  EXPECT_EQ(drive(*f.engine, R"({"do": "expect", "ad_shown": "ADMOB", "kind": "banner", "is": true})", err), 1);
  EXPECT_NE(err.find("expected ADMOB banner on screen; on screen: ADMOB rect"), std::string::npos) << err;
  // Names are matched by case: ADMOB is known, admob is not.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"do": "ads", "network": "FACEBOOK"})", "unknown network \"FACEBOOK\""},
      {R"({"do": "ads", "network": "ADMOB", "fill": 2})", "\"fill\" must be a number from 0 to 1"},
      {R"({"do": "ads", "network": "ADMOB", "finish": "yes"})", "\"finish\" must be true or false"},
      {R"({"do": "expect", "ad_shown": "ADMOB", "kind": "video", "is": true})", "unknown kind \"video\""},
      {R"({"do": "expect", "ad_shown": "admob", "kind": "banner", "is": true})", "unknown network \"admob\""},
  };
  // Refused with the script, before anything runs.
  for (auto [line, why] : bad) {
    std::istringstream in(line);
    try {
      ph::Driver::parse(in, ph::drive_verbs());
      // Reached only when parse returns without throwing, which means a bad line was accepted.
      ADD_FAILURE() << "accepted: " << line;
    } catch (const ph::DriveFailure& f) {
      EXPECT_NE(f.message.find(why), std::string::npos) << f.message;
    }
  }
  // A missing network, a misspelt key and a missing kind. Only the refusal is checked, not its
  // wording.
  for (const char* malformed : {R"({"do": "ads", "fill": 1})", R"({"do": "ads", "network": "ADMOB", "fil": 1})",
                                R"({"do": "expect", "ad_shown": "ADMOB", "is": true})"}) {
    std::istringstream in(malformed);
    EXPECT_THROW(ph::Driver::parse(in, ph::drive_verbs()), ph::DriveFailure) << malformed;
  }
}
