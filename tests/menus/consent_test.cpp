// The first-run consent dialog of the start scene.
#include "menus/gdpr.h"

#include "menu_fixture.h"

using namespace menus_test;
using ph::PlayerPrefs::GetInt;
using ph::PlayerPrefs::SetInt;

namespace {

TEST(Consent, FreshInstallWaitsForAnAnswer) {
  GameScenes g;
  g.open("start");
  // Fifteen seconds of game time pass without a press, so a dialog that timed out or moved on by
  // itself would show up here.
  g.seconds(15);
  EXPECT_EQ(g.engine->scene_name(), "start");
  EXPECT_TRUE(g.shown("Canvas/PrivacyPanel"));
  EXPECT_FALSE(g.shown("Canvas/LoadingPanel"));
  g.get<GDPRScript>("GDPR").Continue();  // before an answer: nothing
  EXPECT_TRUE(g.shown("Canvas/PrivacyPanel"));
  EXPECT_EQ(GetInt("GDPRPenal"), 0);
}

// One row per button: the object to press, the number that must be stored under AdmobGdpr, and the
// text that must reach the ad SDK's metadata.
struct Answer {
  const char* button;
  int admob;
  const char* consent;
};

class ConsentAnswer : public ::testing::TestWithParam<Answer> {};

TEST_P(ConsentAnswer, IsStoredPassedOnAndLeadsToLoading) {
  GameScenes g;
  g.open("start");
  ASSERT_TRUE(g.press(std::string("Canvas/PrivacyPanel/") + GetParam().button));
  EXPECT_EQ(GetInt("GDPRPenal"), 1);
  EXPECT_EQ(GetInt("AdmobGdpr"), GetParam().admob);
  g.engine->frame();  // the SDK's log line comes through the frame loop
  EXPECT_TRUE(g.logged(std::string("UNITY metadata gdpr.consent = ") + GetParam().consent));
  EXPECT_FALSE(g.shown("Canvas/PrivacyPanel"));
  EXPECT_TRUE(g.shown("Canvas/LoadingPanel"));
  EXPECT_TRUE(g.shown("Canvas/Velmora"));
}

// The button name doubles as the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, ConsentAnswer,
                         ::testing::Values(Answer{"accept_btn", 1, "true"}, Answer{"reject_btn", 0, "false"}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST(Consent, LaterStartsSkipTheDialogBeforeTheFirstFrame) {
  GameScenes g;
  SetInt("GDPRPenal", 1);
  // open() would also run a frame. Loading alone lets the checks below prove that the panels are
  // already switched when the first frame begins.
  g.engine->load_scene_now("start");  // objects created, no frame yet
  EXPECT_FALSE(g.obj("Canvas/PrivacyPanel").active_self());
  EXPECT_TRUE(g.obj("Canvas/LoadingPanel").active_self());
  EXPECT_TRUE(g.obj("Canvas/Velmora").active_self());
  g.engine->frame();
  // The SDK's line arrives through the frame loop, so this check means something only after the
  // frame above.
  EXPECT_FALSE(g.logged("UNITY metadata gdpr.consent"));  // sent only when answered
}

TEST(Consent, DeletePrefsMakesEveryStartAFirstStart) {
  // The scene starts with PrivacyPanel up and LoadingPanel hidden. A stored GDPRPenal of 1 would
  // swap them, so they stay as they are only if the preferences are cleared before the answer is
  // looked at.
  ph::test::SceneFixture f({{"start", R"({"objects": [
    {"name": "PrivacyPanel", "ui": {"kind": "panel"}},
    {"name": "LoadingPanel", "active": false, "ui": {"kind": "panel"}},
    {"name": "Velmora", "active": false},
    {"name": "GDPR", "components": [{"type": "GDPRScript", "PrivacyPanel": "PrivacyPanel", "LoadingPanel": "LoadingPanel",
                                      "Velmora": "Velmora", "DeletePrefs": true}]}]})"}},
                           true);
  SetInt("GDPRPenal", 1);
  // This key has nothing to do with consent; its return to 0 shows that the clearing reaches
  // beyond the dialog's own key.
  SetInt("HighestLevel", 7);
  f.engine->load_scene_now("start");
  EXPECT_EQ(GetInt("GDPRPenal"), 0);
  EXPECT_EQ(GetInt("HighestLevel"), 0);
  EXPECT_TRUE(f.obj("PrivacyPanel").active_self());
  EXPECT_FALSE(f.obj("LoadingPanel").active_self());
}

TEST(OpenURLLinks, SceneValuesWinOverTheSettings) {
  ph::test::SceneFixture f({{"menu", R"({"objects": [{"name": "links", "components": [{"type": "OpenURL",
    "RateLinkGame1Android": "https://example.org/one", "RateLinkGame2Android": "https://example.org/two",
    "RateLinkGame1IOS": "https://example.org/i1", "RateLinkGame2IOS": "https://example.org/i2"}]}]})"}},
                           true);  // no settings file is needed when the scene gives all four
  std::vector<std::string> opened;
  f.engine->open_url_hook = [&](std::string_view u) {
    opened.emplace_back(u);
    return true;
  };
  f.engine->load_scene(0);
  f.engine->frame();
  auto& o = f.get<OpenURL>("links");
  // The Android address is the one taken here; the iOS pair in the scene stays unused.
  EXPECT_EQ(o.Game1Link, "https://example.org/one");
  EXPECT_EQ(o.Game2Link, "https://example.org/two");
  // Calling 2 before 1 makes the recorded order tell the two links apart.
  o.UrlGame2();
  o.UrlGame1();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/two", "https://example.org/one"}));
}

}  // namespace
