// The menus' drive-script forms: `expect pressable` and the `clock` verb.
#include <sstream>

#include "app/drive_verbs.h"
#include "menu_fixture.h"
#include "platform/app.h"

using namespace menus_test;

namespace {

struct DriveRun {
  int code;
  std::string err;
};

// A bad script throws DriveFailure from parse and never reaches the returned code; a line that
// fails while running comes back as a non-zero code with its message. Each call makes a new Driver
// over the same engine, so the scene and the clock carry over from one call to the next.
DriveRun drive(GameScenes& g, const std::string& script) {
  std::istringstream in(script);
  auto lines = ph::Driver::parse(in, ph::drive_verbs());
  std::ostringstream err;
  ph::Driver d(*g.engine, ph::drive_verbs());
  int code = d.run(lines, err);
  return {code, err.str()};
}

struct PressableCase {
  const char* line;
  int code;
  const char* message;
};

class ExpectPressable : public ::testing::TestWithParam<PressableCase> {};

// The two presses lead to the level selection and the frame runs its start. With fresh preferences
// level 1 is open and level 2 is locked, and the main menu panel with play_btn is hidden.
TEST_P(ExpectPressable, ChecksWhatAPlayerCouldPress) {
  GameScenes g;
  g.open("main_menu");
  g.press("Canvas/main_menu_panel/play_btn");
  g.press("Canvas/mode_Selection/mode1_btn");
  g.engine->frame();
  DriveRun r = drive(g, GetParam().line);
  EXPECT_EQ(r.code, GetParam().code) << r.err;
  // Passing rows have an empty message, which find() matches at position 0, so this line checks
  // text only for the failing rows.
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ExpectPressable,
    ::testing::Values(PressableCase{R"({"do": "expect", "pressable": "level_1", "is": true})", 0, ""},
                      PressableCase{R"({"do": "expect", "pressable": "level_2", "is": false})", 0, ""},
                      PressableCase{R"({"do": "expect", "pressable": "level_2", "is": true})", 1,
                                    "found not pressable (not interactable)"},
                      PressableCase{R"({"do": "expect", "pressable": "play_btn", "is": true})", 1,
                                    "found not pressable (not shown)"},
                      PressableCase{R"({"do": "expect", "pressable": "level_1", "is": false})", 1,
                                    "expected \"Canvas/level_Selection/chap1/level_1\" not pressable, found pressable"},
                      PressableCase{R"({"do": "expect", "pressable": "t_totStars", "is": true})", 1, "is not a button"}));

// The number 1 does not stand in for true, and leaving `is` out does not default to true. Both are
// refused while parsing, so no engine is needed.
TEST(ExpectPressableForm, IsMustBeABoolean) {
  std::istringstream in(R"({"do": "expect", "pressable": "level_1", "is": 1})");
  EXPECT_THROW(ph::Driver::parse(in, ph::drive_verbs()), ph::DriveFailure);
  std::istringstream missing(R"({"do": "expect", "pressable": "level_1"})");
  EXPECT_THROW(ph::Driver::parse(missing, ph::drive_verbs()), ph::DriveFailure);
}

TEST(ClockVerb, SetsAndAdvancesTheApplicationClock) {
  GameScenes g;
  g.open("main_menu");
  DriveRun r = drive(g, R"({"do": "clock", "set": "2025-03-01T23:59:00Z"})");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ph::Application::utc_now_seconds(), 1740873540);
  EXPECT_EQ(ph::Application::utc_now_iso8601(), "2025-03-01T23:59:00Z");
  // 86400 seconds is exactly one day, so the date moves from March 1 to March 2 and the time of
  // day stays 23:59:00.
  r = drive(g, R"({"do": "clock", "advance": 86400})");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ph::Application::utc_now_iso8601(), "2025-03-02T23:59:00Z");
  g.seconds(1);  // and keeps running with the game
  EXPECT_EQ(ph::Application::utc_now_iso8601(), "2025-03-02T23:59:01Z");
}

TEST(ClockVerb, AdvanceStopsAtTheYearsItCanShowRatherThanWrapping) {
  GameScenes g;
  g.open("main_menu");
  ASSERT_EQ(drive(g, R"({"do": "clock", "set": "9999-12-31T00:00:00Z"})").code, 0);
  // One day after 9999-12-31T00:00:00Z is the first second of the year 10000. The line parses,
  // fails when run, and leaves the clock where it was.
  DriveRun r = drive(g, R"({"do": "clock", "advance": 86400})");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("clock advance: the clock would leave the years 1970 to 9999"), std::string::npos) << r.err;
  EXPECT_EQ(ph::Application::utc_now_iso8601(), "9999-12-31T00:00:00Z");
}

// A line the clock cannot read is refused with the script, before anything runs.
TEST(ClockVerb, RefusesWhatItCannotRead) {
  // In turn: no date at all, a zone offset instead of Z, text instead of a number of seconds,
  // neither key, and both keys at once.
  for (const char* line : {R"({"do": "clock", "set": "tomorrow"})", R"({"do": "clock", "set": "2025-03-01T10:00:00+02:00"})",
                           R"({"do": "clock", "advance": "1 day"})", R"({"do": "clock"})",
                           R"({"do": "clock", "set": "2025-03-01T10:00:00Z", "advance": 5})"}) {
    std::istringstream in(line);
    try {
      ph::Driver::parse(in, ph::drive_verbs());
      // Reached only if parse did not throw. ADD_FAILURE does not end the test, so the remaining
      // lines are still tried.
      ADD_FAILURE() << "accepted: " << line;
    } catch (const ph::DriveFailure& f) {
      EXPECT_NE(f.message.find("clock"), std::string::npos) << f.message;
    }
  }
  std::istringstream unknown(R"({"do": "clock", "to": "2025-01-01T00:00:00Z"})");
  EXPECT_THROW(ph::Driver::parse(unknown, ph::drive_verbs()), ph::DriveFailure);
}

}  // namespace
