// Reward routing end to end over the simulated networks, with stand-ins for the four screens that
// ask for rewarded videos (result screen, hint panel, level selection, reward screen).
#include "ads_fixture.h"
#include "platform/prefs.h"
#include "platform/time.h"

using namespace ads_test;
using ph::ads::Network;
using ph::ads::ScreenKind;

namespace {

// A screen as the real ones hook in: current instance set when created, cleared when destroyed.
#define REWARD_SCREEN(cls, op, value)                                                     \
  class cls : public ph::Behaviour<cls> {                                                 \
   public:                                                                                \
    static constexpr const char* kTypeName = #cls;                                        \
    static inline ph::Ref<cls> Instance;                                                  \
    static inline int granted = 0;                                                        \
    static inline uint64_t granted_frame = 0;                                             \
    void Awake() override { Instance = this; }                                            \
    void OnDestroy() override { Corvane::release_instance(Instance, this); }              \
    void ShowAd() {                                                                       \
      ph::PlayerPrefs::SetString("RewardType", value);                                    \
      if (auto* ads = Corvane::AdManager::Instance()) ads->ExecuteSequence_Rewarded(0);   \
    }                                                                                     \
    void op() {                                                                           \
      ++granted;                                                                          \
      granted_frame = ph::Time::frameCount();                                             \
    }                                                                                     \
    static void describe(ph::ClassBuilder<cls>& c) {                                      \
      c.shared("granted", &cls::granted);                                                 \
      c.shared_reset(&cls::Instance);                                                     \
    }                                                                                     \
    PH_OPERATIONS(cls, ShowAd, op)                                                        \
  };                                                                                      \
  PH_REGISTER(cls)                                                                        \
  const Corvane::RewardTarget<cls> cls##_route(value, cls::Instance);

// Each line makes a screen class, registers it under its own name for the scene JSON, and ties a
// reward value to its current Instance. ShowAd stores that same value, so the pair must stay in
// step. The counters are static and can be read after the screen is gone.
REWARD_SCREEN(fake_level_selection, show_video_counter, "BtnNumber")
REWARD_SCREEN(fake_level_hint, GiveReward1, "TtStart")
REWARD_SCREEN(fake_level_end, GiveReward2, "dubleCoins")
REWARD_SCREEN(fake_RewardedVideo, GiveReward3, "Cashe")

const char* kScreens = R"({"objects": [
  {"name": "selection", "components": [{"type": "fake_level_selection"}]},
  {"name": "hint", "components": [{"type": "fake_level_hint"}]},
  {"name": "result", "components": [{"type": "fake_level_end"}]},
  {"name": "reward", "components": [{"type": "fake_RewardedVideo"}]}
]})";

// Summed over the four screens, so a reward sent to the wrong one is noticed even when the
// expected counter is right.
int total_granted() {
  return fake_level_selection::granted + fake_level_hint::granted + fake_level_end::granted + fake_RewardedVideo::granted;
}

// "screens" replaces "start" as the loaded scene, yet the tests go on using the manager, which
// outlives the change. "elsewhere" holds no objects, so no screen is current there.
struct Routed : ::testing::Test {
  ph::test::SceneFixture f{{{"start", start_scene()}, {"screens", kScreens}, {"elsewhere", R"({"objects": []})"}}, true};
  // The start scene comes first because it creates the manager, and the 1.5 s let the first
  // rewarded ads load before a screen asks for one.
  void SetUp() override {
    f.engine->load_scene(0);
    f.engine->frame();
    f.seconds(1.5);
    f.engine->load_scene("screens");
    f.engine->run_frames(2);
  }
  // The screen's video button.
  void press(const char* object) {
    // Takes the object's first component, so the screen must be listed first. ShowAd is called
    // through its registered operation, by name, as a button in a scene would do it.
    ph::Component& c = *f.obj(object).components().front();
    c.class_info().operation("ShowAd")->call(c, ph::Arg{});
  }
};

}  // namespace

// The network's report (RewardUser) is granted 0.1 s of real time later: 6 frames at 1/60 s.
TEST_F(Routed, GrantsOnceATenthOfASecondOfRealTimeAfterTheReportAlsoWhenPaused) {
  struct Case {
    const char* reward_type;
    int* granted;
    // Values at or near 0 stand for a paused game. The delay must run on real time, or the grant
    // would not come while paused.
    float time_scale;
  };
  const Case cases[] = {{"dubleCoins", &fake_level_end::granted, 1.f},
                        {"TtStart", &fake_level_hint::granted, 0.000001f},
                        {"BtnNumber", &fake_level_selection::granted, 0.000001f},
                        {"Cashe", &fake_RewardedVideo::granted, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reward_type);
    ph::Time::set_timeScale(c.time_scale);
    ph::PlayerPrefs::SetString("RewardType", c.reward_type);
    int before = *c.granted, all_before = total_granted();
    // Stands in for a network's report, so no video is needed. The reward type must already be
    // stored.
    manager().RewardUser();
    // Five frames are 5/60 s, about 0.083 s and short of the delay; the sixth reaches 0.1 s.
    f.engine->run_frames(5);
    EXPECT_EQ(*c.granted, before);
    f.engine->frame();
    EXPECT_EQ(*c.granted, before + 1);
    // Another half second shows that the grant is not repeated, and the total that no other screen
    // was granted along with it.
    f.engine->run_frames(30);
    EXPECT_EQ(total_granted(), all_before + 1);
  }
  // The time scale is not part of the scene, so it is put back by hand.
  ph::Time::set_timeScale(1.f);
}

TEST_F(Routed, EachNetworksWatchedVideoGrantsTheAskingScreenOnce) {
  using Corvane::ADNetWork;
  const std::pair<ADNetWork, Network> networks[] = {
      {ADNetWork::ADMOB, Network::Admob}, {ADNetWork::UNITY, Network::Unity}, {ADNetWork::CHARTBOOST, Network::Chartboost}};
  manager().unityAdsHandler->LoadRewarded();  // the wait looks at AdMob only: have UNITY's ready too
  f.seconds(1);
  for (auto [listed, net] : networks) {
    SCOPED_TRACE(Corvane::to_string(listed));
    // One sequence with one network: the request for sequence 0 has no other network to turn to.
    manager().rewardedAdSequences = {{{listed}}};
    // The counter keeps growing over the three networks, so each round compares with its own
    // starting value.
    int before = fake_level_end::granted;
    press("result");
    EXPECT_EQ(ph::PlayerPrefs::GetString("RewardType"), "dubleCoins");
    f.engine->run_frames(3);
    EXPECT_TRUE(sim().on_screen(net, ScreenKind::Rewarded));
    EXPECT_EQ(fake_level_end::granted, before) << "granted before the video ended";
    f.seconds(6);  // the video (5 s), the report, 0.1 s
    EXPECT_FALSE(sim().on_screen(std::nullopt, ScreenKind::Rewarded));
    EXPECT_EQ(fake_level_end::granted, before + 1);
    f.seconds(3);  // the handler reloads; nothing more is granted
    EXPECT_EQ(fake_level_end::granted, before + 1);
  }
}

TEST_F(Routed, ViewerWhoDoesNotFinishGetsNothing) {
  // Set for all three networks because the default sequence lists them all and any may serve the
  // request.
  for (Network n : {Network::Admob, Network::Unity, Network::Chartboost}) sim().profile(n).finish = false;
  press("hint");
  // Longer than the 5 s video and the 0.1 s delay together, so a wrong grant would have arrived by
  // now.
  f.seconds(10);
  EXPECT_EQ(total_granted(), 0);
}

// There is a single stored reward type, and it is read when a reward is granted, not when the
// video is asked for. The second press overwrites "dubleCoins" with "Cashe" before either reward
// comes, so both land on the last screen.
TEST_F(Routed, TwoRequestsBeforeTheFirstRewardBothGoToTheLastAsker) {
  sim().profile(Network::Admob).latency = 0.3;
  manager().rewardedAdSequences = {{{Corvane::ADNetWork::ADMOB}}};
  press("result");      // "dubleCoins", its video starts
  f.engine->run_frames(2);
  press("reward");  // "Cashe", before the first reward
  // Room for two 5 s videos one after the other, with the 0.3 s load between them.
  f.seconds(15);
  EXPECT_EQ(fake_level_end::granted, 0);
  EXPECT_EQ(fake_RewardedVideo::granted, 2);
}

TEST_F(Routed, RewardAfterTheScreensSceneWasLeftGrantsNothing) {
  press("hint");
  f.engine->run_frames(3);
  // Makes sure the video is running before the scene is left; otherwise the zero at the end would
  // prove nothing.
  ASSERT_TRUE(sim().on_screen(Network::Admob, ScreenKind::Rewarded));
  // Destroys the hint screen, whose OnDestroy clears Instance. The video plays on, and its report
  // then finds no current screen to grant.
  f.engine->load_scene("elsewhere");
  f.engine->run_frames(2);
  EXPECT_FALSE(fake_level_hint::Instance);
  f.seconds(6);
  EXPECT_FALSE(sim().on_screen(std::nullopt, ScreenKind::Rewarded));
  EXPECT_EQ(total_granted(), 0);
  // The next screen of that kind is granted again.
  f.engine->load_scene("screens");
  f.engine->run_frames(2);
  // "TtStart" is still stored from the press above, so this report goes to the new hint screen
  // without another press. A count of exactly 1 also shows that the earlier reward was dropped,
  // not kept for later.
  manager().RewardUser();
  f.engine->run_frames(6);
  EXPECT_EQ(fake_level_hint::granted, 1);
}

TEST_F(Routed, AnUnknownRewardTypeGrantsNothing) {
  // Values must match exactly: "dublecoins" differs from "dubleCoins" in one capital, and "TtStart
  // " has a trailing space.
  for (const char* value : {"", "dublecoins", "Coins", "TtStart "}) {
    ph::PlayerPrefs::SetString("RewardType", value);
    manager().RewardUser();
    // Eight frames go past the sixth, in which a grant would come.
    f.engine->run_frames(8);
  }
  EXPECT_EQ(total_granted(), 0);
  // The direct call reports a value without a route by returning false.
  EXPECT_FALSE(Corvane::RewardRouting::grant("nonsense"));
}

TEST_F(Routed, AnOlderScreenGoingLeavesTheNewerOneCurrent) {
  // Awake runs for the added component and moves Instance from the result screen's component to
  // this one.
  auto* newer = f.obj("hint").add<fake_level_end>();  // created later: the current one now
  EXPECT_EQ(fake_level_end::Instance.get(), newer);
  ph::Destroy(&f.obj("result"));
  // Lets the destruction take effect. The older screen's OnDestroy calls release_instance, which
  // must clear Instance only if it still points to that screen; clearing it regardless would lose
  // the reward below.
  f.engine->frame();
  EXPECT_EQ(fake_level_end::Instance.get(), newer);
  ph::PlayerPrefs::SetString("RewardType", "dubleCoins");
  manager().RewardUser();
  f.engine->run_frames(6);
  EXPECT_EQ(fake_level_end::granted, 1);
}
