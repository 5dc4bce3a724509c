// The main menu: the panel it opens on, click sounds, music, themes, outside links, quitting.
#include "menus/main_ui.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "menu_fixture.h"
#include "menus/gdpr.h"
#include "menus/mode_selection.h"
#include "platform/app.h"
#include "platform/time.h"

using menus_test::GameScenes;

namespace {

// The two flags and select_level are the state a finished level leaves behind; the five booleans
// after them are what must be visible once the menu has opened.
struct Opening {
  const char* name;
  bool from_next, from_new_mode_next;
  int select_level;
  bool menu, levels, chap1, chap2, new_mode_list;
};

class MainMenuOpens : public ::testing::TestWithParam<Opening> {};

TEST_P(MainMenuOpens, OnThePanelTheReturnFlagsChoose) {
  const Opening& c = GetParam();
  GameScenes g;
  // Both flags are static members, so they outlive any scene object. They and SelectLevel must be
  // set before open(), because the menu picks its panel while opening.
  main_UI::isFromNext = c.from_next;
  NewMode::isfromnewmodenext = c.from_new_mode_next;
  ph::PlayerPrefs::SetInt("SelectLevel", c.select_level);
  g.open("main_menu");
  EXPECT_EQ(g.shown("Canvas/main_menu_panel"), c.menu);
  EXPECT_EQ(g.shown("Canvas/level_Selection"), c.levels);
  // active_self reads the object's own flag, so the chapter pages are checked even in the rows
  // where the level selection around them is hidden.
  EXPECT_EQ(g.obj("Canvas/level_Selection/chap1").active_self(), c.chap1);
  EXPECT_EQ(g.obj("Canvas/level_Selection/chap2").active_self(), c.chap2);
  EXPECT_EQ(g.shown("Canvas/newmode"), c.new_mode_list);
  // The line is logged only when isFromNext decides alone: next_level_7 logs it, both_flags does
  // not.
  EXPECT_EQ(g.logged("isfromnext"), c.from_next && !c.from_new_mode_next);
}

// Levels 6 and 7 sit on either side of the page break: 6 opens chap1 and 7 opens chap2. The
// new-mode flag alone shows its list along with the main panel, while both flags together cancel
// out and leave the plain main menu.
INSTANTIATE_TEST_SUITE_P(
    Flags, MainMenuOpens,
    ::testing::Values(Opening{"fresh", false, false, 0, true, false, false, false, false},
                      Opening{"next_level_7", true, false, 7, false, true, false, true, false},
                      Opening{"next_level_6", true, false, 6, false, true, true, false, false},
                      Opening{"new_mode_next", false, true, 23, true, false, false, false, true},
                      Opening{"both_flags", true, true, 8, true, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenu, StartsInNormalTimeAndKeepsTheCoinTotal) {
  GameScenes g;
  ph::PlayerPrefs::SetInt("TotalCash", 420);
  // The time scale is global and not part of the scene, so a nearly stopped clock would carry over
  // into the menu if opening it did not set the scale back to 1.
  ph::Time::set_timeScale(0.000001f);  // left a level while paused
  g.open("main_menu");
  EXPECT_FLOAT_EQ(ph::Time::timeScale(), 1.f);
  EXPECT_EQ(g.get<main_UI>("menu").i_cash, 420);
}

TEST(MainMenu, ButtonsClickOnlyWhileSoundIsOne) {
  GameScenes g;
  g.open("main_menu");
  ASSERT_TRUE(g.press("Canvas/main_menu_panel/play_btn"));  // fresh install: "Sound" reads 0
  EXPECT_EQ(g.clicks(), 0);
  EXPECT_TRUE(g.shown("Canvas/mode_Selection"));
  EXPECT_FALSE(g.shown("Canvas/main_menu_panel"));
  // The preference changes while the scene is running and the very next press clicks, so the value
  // is read at each press and not kept from the start.
  ph::PlayerPrefs::SetInt("Sound", 1);
  ASSERT_TRUE(g.press("Canvas/mode_Selection/mode_back_btn"));
  EXPECT_EQ(g.clicks(), 1);
  ph::PlayerPrefs::SetInt("Sound", 2);  // only exactly 1 is on
  ASSERT_TRUE(g.press("Canvas/main_menu_panel/play_btn"));
  EXPECT_EQ(g.clicks(), 1);
}

TEST(MainMenu, MusicButtonsSwitchTheMusicAndWriteSound) {
  GameScenes g;
  g.open("main_menu");
  auto& music = g.get<ph::AudioSource>("bg_music");
  ASSERT_TRUE(g.press("Canvas/main_menu_panel/settings_btn"));
  ASSERT_TRUE(g.shown("Canvas/setting_panel"));
  EXPECT_FALSE(g.shown("Canvas/setting_panel/sound_on"));  // the scene starts with the music off
  // The button named soundOff is the one on show while the music is off, and pressing it turns the
  // music on: Sound becomes 1, the volume 1, and sound_on takes its place. Pressing sound_on does
  // the reverse.
  ASSERT_TRUE(g.press("Canvas/setting_panel/soundOff"));
  EXPECT_EQ(ph::PlayerPrefs::GetInt("Sound"), 1);
  EXPECT_FLOAT_EQ(music.volume, 1.f);
  EXPECT_TRUE(g.shown("Canvas/setting_panel/sound_on"));
  EXPECT_FALSE(g.shown("Canvas/setting_panel/soundOff"));
  ASSERT_TRUE(g.press("Canvas/setting_panel/sound_on"));
  EXPECT_EQ(ph::PlayerPrefs::GetInt("Sound"), 0);
  EXPECT_FLOAT_EQ(music.volume, 0.f);
  EXPECT_TRUE(g.shown("Canvas/setting_panel/soundOff"));
  ASSERT_TRUE(g.press("Canvas/setting_panel/settings_close_btn"));
  EXPECT_FALSE(g.shown("Canvas/setting_panel"));
}

TEST(MainMenu, ThemeButtonsWriteGameModeAndShowTheChoice) {
  GameScenes g;
  // Looks the button up again at each call, so it gives the present state and not one remembered
  // from before a press.
  auto selected = [&](const char* b) { return g.get<ph::Button>(std::string("Canvas/setting_panel/") + b).selected; };
  // Stored before open(), so the first pair of checks covers the choice being restored, and the
  // presses further down cover it being changed.
  ph::PlayerPrefs::SetString("GameMode", "DreadPhantom");  // chosen in an earlier run
  g.open("main_menu");
  EXPECT_TRUE(selected("phantom_theme_btn"));
  EXPECT_FALSE(selected("tutor_theme_btn"));
  g.press("Canvas/main_menu_panel/settings_btn");
  g.press("Canvas/setting_panel/tutor_theme_btn");
  EXPECT_EQ(ph::PlayerPrefs::GetString("GameMode"), "DreadTutor");
  EXPECT_TRUE(selected("tutor_theme_btn"));
  EXPECT_FALSE(selected("phantom_theme_btn"));
  g.press("Canvas/setting_panel/phantom_theme_btn");
  EXPECT_EQ(ph::PlayerPrefs::GetString("GameMode"), "DreadPhantom");
  EXPECT_TRUE(selected("phantom_theme_btn"));
  EXPECT_FALSE(selected("tutor_theme_btn"));
}

TEST(MainMenu, QuitAsksFirst) {
  GameScenes g;
  g.open("main_menu");
  ASSERT_TRUE(g.press("Canvas/main_menu_panel/exit_btn"));
  EXPECT_TRUE(g.shown("Canvas/exit_panel"));
  ASSERT_TRUE(g.press("Canvas/exit_panel/no_btn"));
  EXPECT_FALSE(g.shown("Canvas/exit_panel"));
  // A frame passes before the check, so a quit request that came late from the exit or no button
  // would be caught too.
  g.engine->frame();
  EXPECT_FALSE(g.engine->quit_requested());
  g.press("Canvas/main_menu_panel/exit_btn");
  ASSERT_TRUE(g.press("Canvas/exit_panel/yes_btn"));
  EXPECT_TRUE(g.engine->quit_requested());
}

TEST(MainMenu, OutsideLinksComeFromTheSettingsFile) {
  GameScenes g;
  g.open("main_menu");
  // Clicks are counted only while Sound is 1; without this line the count below would be 0
  // whatever the buttons did.
  ph::PlayerPrefs::SetInt("Sound", 1);
  for (const char* b : {"rate_btn", "more_games_btn", "privacy_btn", "game1_btn", "game2_btn"})
    ASSERT_TRUE(g.press(std::string("Canvas/main_menu_panel/") + b)) << b;
  // The order follows the list of buttons pressed above, which is why index 3 further down is the
  // address opened by game1_btn.
  EXPECT_EQ(g.links, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.prankhouse.game",
                                               "https://play.google.com/store/apps/dev?id=corvane.games",
                                               "https://corvane.games/prankhouse/privacy",
                                               "https://play.google.com/store/apps/details?id=com.corvane.schoolescape",
                                               "https://play.google.com/store/apps/details?id=com.corvane.neighbourprank"}));
  EXPECT_EQ(g.clicks(), 1);  // only rate_us clicks
  EXPECT_EQ(g.get<OpenURL>("menu").Game1Link, g.links[3]);
}

// A small menu over a settings file of the test's own.
const char* kSmallMenu = R"({"objects": [
  {"name": "menu_panel", "ui": {"kind": "panel"}},
  {"name": "on", "active": false, "ui": {"kind": "button"}},
  {"name": "off", "ui": {"kind": "button"}},
  {"name": "panel", "active": false, "ui": {"kind": "panel"}},
  {"name": "ui", "components": [{"type": "main_UI", "main_menu_panel": "menu_panel", "exit_panel": "panel", "sound_on": "on",
    "soundOff": "off", "setting_panel": "panel", "level_Selection": "panel", "mode_Selection": "panel", "chap1": "panel", "chap2": "panel"}]}
]})";

// Starts from the game's own settings and changes or adds a single key, so a problem reported
// later can come only from that key. The value is written as a JSON string.
std::string settings_with(const std::string& key, const std::string& value) {
  nlohmann::json j = nlohmann::json::parse(std::ifstream(ph::test::source_scenes() / "settings.json"));
  // The prefix is 16 characters long, so "cross_promotion.game2_android" sets game2_android inside
  // the nested cross_promotion object. Other keys go in at the top level.
  if (key.starts_with("cross_promotion.")) j["cross_promotion"][key.substr(16)] = value;
  else j[key] = value;
  return j.dump();
}

TEST(MainMenu, MusicButtonsWorkWithoutTheMusicObject) {
  ph::test::SceneFixture f({{"menu", kSmallMenu}}, true);
  // The settings must be in place before the scene loads, since a main_UI scene without a readable
  // file is refused. Changing only the comment leaves the values in use as they are.
  f.dir.write("scenes/settings.json", settings_with("comment", "-"));
  f.engine->load_scene(0);
  f.engine->frame();
  auto& m = f.get<main_UI>("ui");
  // Despite its name this turns the sound on, as the soundOff button does. kSmallMenu has no
  // bg_music object, so the preference and the two buttons must change without it.
  m.sound_off_func();
  EXPECT_EQ(ph::PlayerPrefs::GetInt("Sound"), 1);
  EXPECT_TRUE(f.obj("on").active_self());
  EXPECT_FALSE(f.obj("off").active_self());
}

TEST(MainMenu, IdentifierAndStorePageFollowTheSettings) {
  ph::test::SceneFixture f({{"menu", kSmallMenu}}, true);
  f.dir.write("scenes/settings.json", settings_with("application_identifier", "org.example.pranks"));
  std::vector<std::string> links;
  f.engine->open_url_hook = [&](std::string_view u) {
    links.emplace_back(u);
    return true;
  };
  f.engine->load_scene(0);
  f.engine->frame();
  EXPECT_EQ(ph::Application::identifier(), "org.example.pranks");
  f.get<main_UI>("ui").rate_us();
  // The store page is built from the identifier in the settings, so changing that one key moves
  // both the application's identifier and the link.
  EXPECT_EQ(links, std::vector<std::string>{"https://play.google.com/store/apps/details?id=org.example.pranks"});
}

// `name` becomes the test name, `key` and `value` are the one change made to the settings, and
// `problem` is text the report must contain. An empty key means that no settings file is written
// at all.
struct BadSettings {
  const char* name;
  std::string key, value, problem;
};

class MainMenuSettings : public ::testing::TestWithParam<BadSettings> {};

// A broken settings file stops the scene from loading, with the file and the key in the message.
TEST_P(MainMenuSettings, ProblemsNameTheKey) {
  const BadSettings& c = GetParam();
  ph::test::SceneFixture f({{"menu", kSmallMenu}}, true);
  if (!c.key.empty()) f.dir.write("scenes/settings.json", settings_with(c.key, c.value));
  auto problems = f.problems_of(kSmallMenu, "menu.json");
  ASSERT_FALSE(problems.empty()) << "the scene loaded";
  EXPECT_TRUE(ph::test::mentions(problems, "settings.json")) << ::testing::PrintToString(problems);
  EXPECT_TRUE(ph::test::mentions(problems, c.problem)) << ::testing::PrintToString(problems);
}

// An empty key and an empty value are different cases: missing_file writes no file, while no_id
// writes one whose identifier is "". The typo row adds a misspelt key beside the correct one, so
// it is refused for being unknown, not because a key is lacking.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainMenuSettings,
    ::testing::Values(BadSettings{"missing_file", "", "", "cannot read the settings file"},
                      BadSettings{"not_web", "privacy_page", "file:///etc/passwd", "privacy_page: expected an http or https address"},
                      BadSettings{"cross_promo", "cross_promotion.game2_android", "market://details?id=x",
                                  "cross_promotion.game2_android: expected an http or https address"},
                      BadSettings{"typo", "developer_pgae", "https://x", "developer_pgae: unknown key"},
                      BadSettings{"no_id", "application_identifier", "", "application_identifier: expected a non-empty string"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenURL, OpensOnlyWebAddresses) {
  GameScenes g;
  g.engine->open_url_hook = nullptr;  // the application's own check
  g.open("main_menu");
  auto& links = g.get<OpenURL>("menu");
  links.RateLinkGame1Android = "javascript:alert(1)";
  // The field was changed after the scene had started and the new address is the one refused, so
  // the call uses the field as it stands at that moment.
  links.UrlGame1();
  EXPECT_TRUE(g.logged("link refused (only http and https addresses open): javascript:alert(1)"));
  links.UrlGame2();
  EXPECT_TRUE(g.logged("open link https://play.google.com/store/apps/details?id=com.corvane.neighbourprank"));
  // A web address that would forge a log line or a terminal escape: refused for that reason,
  // and logged with its control characters spelled out.
  links.RateLinkGame1Android = "https://x.example/\n\x1b[2Jopen link https://evil";
  links.UrlGame1();
  // This address also holds spaces, yet the control character is the reason given, so that check
  // has the first say. The newline is logged as \x0a and the escape as \x1b, which keeps the entry
  // on one line.
  EXPECT_TRUE(g.logged("link refused (the address holds a control character): https://x.example/\\x0a\\x1b[2Jopen link"));
  // Goes through the whole log, not just the refusal, so a raw escape byte written by another
  // message would be found as well.
  for (auto& line : g.engine->log_lines()) EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  links.RateLinkGame1Android = "https://x.example/a b";
  links.UrlGame1();
  // With no control character left, the space alone is enough for a refusal, and the address is
  // logged unchanged.
  EXPECT_TRUE(g.logged("link refused (the address holds a space, quote or backslash): https://x.example/a b"));
}

}  // namespace
