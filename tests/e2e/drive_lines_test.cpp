// Malformed drive lines: each is refused before anything runs, with exit code 2 and
// "file:line: reason", never a crash or a wrapped number. And the README's verb table is the
// table the game prints with --help-drive.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/driver.h"
#include "support/process.h"
#include "support/test_engine.h"

namespace {

using ph::test::run_process;
using ph::test::TempDir;

// The test joins `says` directly to "s.jsonl:2: " and searches the output for the result, so
// `says` must be the start of the reason, with nothing skipped. It may stop early, as some rows do
// where only the first words matter.
struct BadLine {
  const char* line;
  const char* says;
};

// The raw strings end at the first )" they meet, so a row whose text contains that pair needs a
// delimiter of its own. Two sizes of number are tried on purpose: 1e400 does not fit a double at
// all, and its expected text names no verb, while 1e308 does fit and must be caught by the range
// of the field. The 32-bit rows guard against narrowing: 5000000000 cut to 32 bits would be
// 705032704, a plausible value that nobody asked for.
const BadLine kBadLines[] = {
    // wrong types
    {R"({"do": "press", "object": 5})", R"(press: "object" must be a string, found 5)"},
    {R"({"do": "expect", "won": "yes"})", R"(expect won: "won" must be true or false, found "yes")"},
    {R"({"do": "app", "state": "asleep"})", R"(app: unknown state "asleep" (background or foreground))"},
    {R"({"do": "finger", "id": 1, "phase": "tap", "x": 0, "y": 0})", R"(finger: unknown phase "tap" (down, move or up))"},
    {R"({"do": "keypad", "digits": "12a"})", R"(keypad: "digits": "a" is not one of 0123456789)"},
    {R"({"do": "clock", "set": "soon"})", R"(clock: "set" must be a UTC time like 2025-01-01T00:00:00Z)"},
    {R"({"do": "clock", "set": "2025-02-30T00:00:00Z"})", R"(clock: "set" must be a UTC time)"},
    // numbers out of range
    {R"({"do": "wait", "seconds": 1e400})", "a number out of range"},
    {R"({"do": "teleport", "point": [1e308, 0, 0]})", R"(teleport: "point" must be [x, y, z], each from -100000 to 100000)"},
    {R"({"do": "walk_to", "point": [0, "up", 0]})", R"(walk_to: "point" must be [x, y, z])"},
    {R"({"do": "turn", "yaw": 1e308})", R"(turn: "yaw" must be a number from -36000 to 36000)"},
    {R"({"do": "tap", "x": 1e308, "y": 0})", R"(tap: "x" must be a number)"},
    {R"({"do": "finger", "id": 1, "phase": "down", "x": 0, "y": 0, "height": 0})", R"(finger: "height" must be a whole number from 1 to 16384)"},
    {R"({"do": "screenshot", "file": "a.png", "width": 100000})", R"(screenshot: "width" must be a whole number from 16 to 8192)"},
    {R"({"do": "expect", "near": "bed", "within": -1})", R"(expect near: "within" must be a number from 0 to 100000)"},
    // durations and timeouts: not negative, not endless
    {R"({"do": "wait_until", "scene": "main_menu", "timeout": -1})", R"(wait_until: "timeout" must be a number from 0 to 86400)"},
    {R"({"do": "wait", "seconds": 1e308})", R"(wait: "seconds" must be a number from 0 to 86400)"},
    {R"({"do": "wait", "frames": -1})", R"(wait: "frames" must be a whole number from 0 to 5184000)"},
    {R"({"do": "wait", "frames": 1.5})", R"(wait: "frames" must be a whole number)"},
    {R"({"do": "wait_until_teacher", "within": 1, "timeout": 1e9})", R"(wait_until_teacher: "timeout" must be a number from 0)"},
    {R"({"do": "walk_to", "object": "bed", "timeout": 0})", R"(walk_to: "timeout" must be a number from 0.01)"},
    {R"({"do": "clock", "advance": 1e300})", R"(clock: "advance" must be a number from -3200000000 to 3200000000)"},
    // integers within 32 bits, refused rather than wrapped
    {R"({"do": "pref_set", "key": "A", "int": 5000000000})", R"(pref_set: "int" must be a whole number from -2147483648 to 2147483647)"},
    {R"({"do": "expect", "pref": "A", "int": -5000000000})", R"(expect pref: "int" must be a whole number)"},
    {R"({"do": "call", "component": "playUI", "method": "pause", "args": [5000000000]})", R"(call: "args" holds 5000000000)"},
    // fields: missing, unknown, or not exactly one of a choice
    {R"({"do": "look_at"})", R"(look_at needs "object")"},
    {R"({"do": "press", "object": "ok_btn", "twice": true})", R"(press: unknown field "twice")"},
    {R"({"do": "walk_to", "object": "bed", "point": [0, 0, 0]})", R"(walk_to needs exactly one of "object" or "point")"},
    {R"({"do": "tap", "x": 5})", R"(tap needs exactly one of "x" and "y" or "object")"},
    {R"({"do": "expect", "scene": "start", "active": "x", "is": true})", R"(expect takes one check per line: "scene" and "active" given)"},
    {R"({"do": "expect", "door": "door1"})", "expect needs one of: scene, active, pressable"},
};

// The fixture holds no state. Each row of the table becomes a test of its own, with its own
// directory and process, so one bad row does not hide the others.
class BadDriveLine : public ::testing::TestWithParam<BadLine> {};

// The good line comes first and the bad one second, which proves two things at once: the reported
// line number is really counted, and the whole script is checked before its first line takes
// effect.
TEST_P(BadDriveLine, ExitsTwoBeforeTheRunNamingFileLineAndReason) {
  TempDir dir;
  auto script = dir.write("s.jsonl", std::string("{\"do\": \"pref_set\", \"key\": \"A\", \"int\": 1}\n") + GetParam().line + "\n");
  auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", script.string(), "--data-dir", (dir.path() / "d").string()});
  EXPECT_EQ(r.exit_code, 2) << r.out;
  EXPECT_NE(r.out.find("s.jsonl:2: " + std::string(GetParam().says)), std::string::npos) << r.out;
  // Nothing in the test creates "d", and exists() is false for a missing directory too, so this
  // holds whether or not the game made the directory before refusing the script.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "d" / "prefs.sqlite3")) << "line 1 ran";
}

// With no name generator GoogleTest numbers the cases by their place in the table, so a row added
// in the middle shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Table, BadDriveLine, ::testing::ValuesIn(kBadLines));

// The README's table of verbs, from its header row to the first line that is not a row.
std::string readme_table() {
  // PH_TEST_DATA lies one level below tests/, so two steps up give the root of the project. If the
  // README cannot be opened the loop never runs and the result is empty.
  std::ifstream in(std::filesystem::path(PH_TEST_DATA).parent_path().parent_path() / "README.md");
  std::string line, table;
  bool inside = false;
  while (std::getline(in, line)) {
    // The flag is set before the two checks below, so the header row itself is kept, while tables
    // earlier in the README are passed over.
    if (line.starts_with("| verb | fields |")) inside = true;
    if (inside && !line.starts_with("|")) break;
    // getline drops the newline, and it is put back because the result is compared with the
    // program's output character for character.
    if (inside) table += line + "\n";
  }
  return table;
}

TEST(DriveVerbTable, AVerbOrFormIsDeclaredOnce) {
  ph::DriveVerbs t;
  auto nothing = [](ph::Driver&, const nlohmann::json&) {};
  t.verb("jump", "jumps", nothing);
  EXPECT_THROW(t.verb("jump", "jumps again", nothing), std::logic_error);
  t.expectation("height", ph::drive_type::metres(), "how high", nothing);
  // The second declaration has another type and another help text and is still refused: the name
  // alone decides.
  EXPECT_THROW(t.expectation("height", ph::drive_type::string(), "how high again", nothing), std::logic_error);
}

TEST(DriveVerbTable, ReadmeShowsTheVerbsTheGameDeclares) {
  auto r = run_process({PH_PRANKHOUSE_EXE, "--help-drive"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // A row known to exist is looked for first, since an empty output would equal an empty table
  // from an unread README and the comparison below would pass.
  EXPECT_NE(r.out.find("| `walk_to` |"), std::string::npos) << r.out;
  EXPECT_EQ(readme_table(), r.out) << "README.md's drive verb table differs from `prankhouse --help-drive`";
}

}  // namespace
