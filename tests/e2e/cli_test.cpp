// The command line: bad arguments, bad data at every entry point, progress that outlives the
// process, a console that carries warnings only (the debug lines go to the log files), and sound
// in the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "support/process.h"
#include "support/test_engine.h"

namespace {

using ph::test::run_process;
using ph::test::TempDir;

// Reads the file byte for byte, so stores can be compared before and after a run. A file that
// cannot be opened gives an empty string.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(CommandLine, BadArgumentsSayWhatAndExitTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each case pairs arguments with a fragment of the expected message. Some values are wrong in
  // themselves, like the backwards range 5-3; others are wrong only in company, like --frames
  // together with --seconds, or --frames without --headless.
  const Case cases[] = {
      {{"--bogus"}, "bogus"},
      {{"--headless", "--frames", "x"}, "--frames"},
      {{"--headless", "--seconds", "-1"}, "--seconds"},
      {{"--headless"}, "needs --seconds, --frames, --drive or --autoplay"},
      {{"--headless", "--autoplay", "29"}, "--autoplay: expected all, a level N or a range N-M"},
      {{"--headless", "--autoplay", "5-3"}, "--autoplay"},
      {{"--autoplay", "all"}, "add --headless"},
      {{"--headless", "--frames", "1", "--seconds", "1"}, "excludes"},
      {{"--headless", "--drive", "/nonexistent/script.jsonl"}, "--drive"},
      {{"--headless", "--frames", "1", "--clock", "yesterday"}, "--clock"},
      {{"--frames", "1"}, "add --headless"},
  };
  for (auto& c : cases) {
    std::vector<std::string> args = {PH_PRANKHOUSE_EXE};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run_process(args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // Exactly one newline: the message stands alone, with no usage text after it.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
  }
  // Asking for help is not an error, so it exits with 0, unlike the cases above.
  auto help = run_process({PH_PRANKHOUSE_EXE, "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
}

TEST(CommandLine, MalformedScriptExitsTwoBeforeAnythingRuns) {
  TempDir dir;
  auto script = dir.write("s.jsonl", "{\"do\": \"pref_set\", \"key\": \"A\", \"int\": 1}\n{\"do\": \"jump\"}\n");
  auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", script.string(), "--data-dir", (dir.path() / "d").string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("s.jsonl:2: unknown verb \"jump\""), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "d" / "prefs.sqlite3"));  // nothing ran
}

TEST(CommandLine, FailedExpectationNamesTheLineAndExitsOne) {
  TempDir dir;
  auto script = dir.write("s.jsonl", "{\"do\": \"pref_set\", \"key\": \"A\", \"int\": 1}\n\n{\"do\": \"expect\", \"pref\": \"A\", \"int\": 2}\n");
  auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", script.string(), "--data-dir", dir.path().string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("drive line 3: expected pref \"A\" = 2, found 1"), std::string::npos) << r.out;
}

TEST(CommandLine, PreferencesSurviveARestart) {
  TempDir dir;
  // One integer and one string, as each is stored by its own kind of setting.
  auto set = dir.write("set.jsonl", "{\"do\": \"pref_set\", \"key\": \"TotalCash\", \"int\": 450}\n"
                                    "{\"do\": \"pref_set\", \"key\": \"GameMode\", \"str\": \"DreadTutor\"}\n");
  auto check = dir.write("check.jsonl", "{\"do\": \"expect\", \"pref\": \"TotalCash\", \"int\": 450}\n"
                                        "{\"do\": \"expect\", \"pref\": \"GameMode\", \"str\": \"DreadTutor\"}\n");
  // Both processes get the same folder, and nothing else passes between them, so the second can
  // only find the values in the store.
  std::string data = (dir.path() / "data").string();
  EXPECT_EQ(run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", set.string(), "--data-dir", data}).exit_code, 0);
  auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", check.string(), "--data-dir", data});
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

// Launching checks a scene when it is loaded; --check-scenes checks every one of the build.
TEST(CommandLine, CheckScenesValidatesEverySceneLaunchOnlyTheOnesItLoads) {
  auto shipped = run_process({PH_PRANKHOUSE_EXE, "--check-scenes"});
  EXPECT_EQ(shipped.exit_code, 0) << shipped.out;
  EXPECT_NE(shipped.out.find("are valid"), std::string::npos) << shipped.out;

  TempDir dir;
  // The broken scene comes second in the list. A launch loads the first one, so only
  // --check-scenes or an explicit load can come upon it.
  dir.write("scenes/build.json", R"({"scenes": ["start", "later"]})");
  dir.write("scenes/start.json", R"({"objects": [{"name": "a"}]})");
  dir.write("scenes/later.json", R"({"objects": [{"name": "b", "components": [{"type": "Nonesuch"}]}]})");
  const std::string scenes = (dir.path() / "scenes").string(), data = (dir.path() / "data").string();
  auto check = run_process({PH_PRANKHOUSE_EXE, "--check-scenes", "--scenes", scenes});
  EXPECT_EQ(check.exit_code, 2);
  EXPECT_NE(check.out.find("later.json: b: unknown component \"Nonesuch\""), std::string::npos) << check.out;

  // Three frames in "start" succeed although "later" is broken.
  auto launch = run_process({PH_PRANKHOUSE_EXE, "--headless", "--frames", "3", "--scenes", scenes, "--data-dir", data});
  EXPECT_EQ(launch.exit_code, 0) << launch.out;
  // The wait keeps the script running for a frame after the load is asked for.
  auto load = dir.write("load.jsonl", "{\"do\": \"load\", \"scene\": \"later\"}\n{\"do\": \"wait\", \"frames\": 1}\n");
  auto loading = run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", load.string(), "--scenes", scenes, "--data-dir", data});
  // Bad scene data ends with 2 even in the middle of a script; 1 is for a script whose steps fail.
  EXPECT_EQ(loading.exit_code, 2);
  EXPECT_NE(loading.out.find("later.json: b: unknown component \"Nonesuch\""), std::string::npos) << loading.out;
}

TEST(CommandLine, CorruptStoreIsReportedWithItsPathAndLeftAlone) {
  TempDir dir;
  // The text has 54 characters with its newline; the length of 55 also takes in the closing zero
  // byte.
  auto store = dir.write("data/prefs.sqlite3", std::string("this is not a database, but it is somebody's progress\n", 55));
  std::string before = slurp(store);
  auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--frames", "1", "--data-dir", (dir.path() / "data").string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find(store.string()), std::string::npos) << r.out;
  // Byte for byte the same: the program may neither repair the store nor start a new one in its
  // place.
  EXPECT_EQ(slurp(store), before);
}

// --- Bad input at every entry point: each case ends in exit code 2 and a message that names the
// file or option and the reason, never in a signal, and leaves the player's data alone.

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One case. run_game uses only the files, and expect_row only the other three fields, so a test
// may run the game with one row and judge the result by another.
struct Row {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // under the scenes folder; replace the defaults
  int exit_code;
  std::string says;
};

// A one-scene game, with the row's files written over it, run headless for a few frames.
ph::test::ProcessResult run_game(const Row& row, const std::vector<std::string>& run = {"--frames", "3"}) {
  // Each call has its own folder, so no scene or preference carries over from one row to the next.
  TempDir dir;
  dir.write("scenes/build.json", R"({"scenes": ["s"]})");
  dir.write("scenes/s.json", R"({"objects": [{"name": "a"}]})");
  // A valid scene just outside the scenes folder. An include of "../outside.json" must therefore
  // be refused for where it points, not because the file is missing.
  dir.write("outside.json", R"({"objects": []})");
  // Written after the defaults, so a row's file with the same name replaces the default one.
  for (auto& [name, text] : row.files) dir.write("scenes/" + name, text);
  std::vector<std::string> args = {PH_PRANKHOUSE_EXE, "--headless", "--scenes", (dir.path() / "scenes").string(),
                                   "--data-dir", (dir.path() / "data").string()};
  // The caller's options come last and decide how the game runs, by frames, by script or with
  // --check-scenes.
  args.insert(args.end(), run.begin(), run.end());
  return run_process(args);
}

// Checks the exit code and looks for the expected fragment anywhere in the output, printing the
// whole output when it is missing.
void expect_row(const Row& row, const ph::test::ProcessResult& r) {
  SCOPED_TRACE(row.name);
  EXPECT_EQ(r.exit_code, row.exit_code) << r.out;
  EXPECT_NE(r.out.find(row.says), std::string::npos) << "wanted \"" << row.says << "\" in:\n" << r.out;
}

TEST(HostileInput, SceneFilesAreReportedWithFileAndReason) {
  // A floor 10 units wide to walk on. With a second solid at x = -1e30, a navigation grid spanning
  // both would need an impossible number of cells, so the size has to be checked before the grid
  // is built.
  const std::string floor = R"({"name": "floor", "position": [0, -0.05, 0], "shape": {"kind": "box", "size": [10, 0.1, 10]}})";
  // The number cases sit just past different limits. 1e400 does not fit a double; 1e39 does, but
  // not a float, which ends near 3.4e38, so it gets a message naming the field. 4294967300 is 2^32
  // + 4 and would turn into 4 if cut to 32 bits; 18446744073709551615 is 2^64 - 1 and would turn
  // into -1.
  const Row rows[] = {
      {"number beyond a double", {{"s.json", R"({"objects": [{"name": "a", "position": [1e400, 0, 0]}]})"}}, 2,
       "s.json: a number out of range"},
      {"position beyond a float", {{"s.json", R"({"objects": [{"name": "a", "position": [1e39, 0, 0]}]})"}}, 2,
       "s.json: a: position: expected [x, y, z] of numbers in float range"},
      {"colour beyond a float", {{"s.json", R"({"settings": {"ambient": [1e39, 0, 0]}, "objects": []})"}}, 2,
       "settings.ambient: expected [r, g, b]"},
      {"scene name not a string", {{"build.json", R"({"scenes": [5]})"}}, 2, "build.json: scenes: expected scene names"},
      {"solid far away", {{"s.json", R"({"settings": {"navigation": true}, "objects": [)" + floor +
                                           R"(, {"name": "far", "position": [-1e30, 0, 0], "shape": {"kind": "box", "size": [1, 1, 1]}}]})"}},
       2, "cells is too large"},
      {"arrays nested deep", {{"s.json", R"({"objects": )" + repeat("[", 100000) + repeat("]", 100000) + "}"}}, 2,
       "s.json:1: nested more than 100 levels deep"},
      {"children nested deep",
       {{"s.json", R"({"objects": [)" + repeat(R"({"name": "n", "children": [)", 200) + repeat("]}", 200) + "]}"}}, 2,
       "nested more than 100 levels deep"},
      {"include by absolute path", {{"s.json", R"({"includes": ["/dev/zero"], "objects": []})"}}, 2,
       "includes: \"/dev/zero\" must be a path inside"},
      {"include leaving the folder", {{"s.json", R"({"includes": ["../outside.json"], "objects": []})"}}, 2,
       "includes: \"../outside.json\" must be a path inside"},
      {"template file by absolute path", {{"s.json", R"({"template_files": ["/etc/passwd"], "objects": []})"}}, 2,
       "template_files: \"/etc/passwd\" must be a path inside"},
      {"include names a folder", {{"s.json", R"({"includes": ["sub"], "objects": []})"}, {"sub/x.json", "{}"}}, 2,
       "sub: not a regular file"},
      {"file too large", {{"s.json", R"({"objects": [], "comment": ")" + std::string(9u << 20, ' ') + "\"}"}}, 2,
       "s.json: larger than 8 MiB"},
      {"call argument beyond 32 bits",
       {{"s.json", R"({"objects": [{"name": "a", "components": [{"type": "ModeSelection"}], "ui": {"kind": "button", "on_click": [{"object": "a", "component": "ModeSelection", "method": "selectMode", "arg": 4294967300}]}}]})"}},
       2, "arg is out of 32-bit range: 4294967300"},
      {"call argument beyond 64 bits",
       {{"s.json", R"({"objects": [{"name": "a", "components": [{"type": "ModeSelection"}], "ui": {"kind": "button", "on_click": [{"object": "a", "component": "ModeSelection", "method": "selectMode", "arg": 18446744073709551615}]}}]})"}},
       2, "arg is out of 32-bit range: 18446744073709551615"},
  };
  // The size cases work the same way: 100000 open brackets could exhaust the stack of a recursive
  // parser, 200 nested children pass the limit of 100 levels, and 9u << 20 spaces make 9 MiB
  // against a limit of 8.
  for (const Row& row : rows) expect_row(row, run_game(row));
  // Names in the build list are checked with the scenes (a launch loads only the first).
  const Row build_list[] = {
      {"over-long scene name", {{"build.json", R"({"scenes": [")" + std::string(5000, 'x') + R"("]})"}}, 2,
       "of the build list has no file"},
      {"scene name leaving the folder", {{"build.json", R"({"scenes": ["s", "../outside"]})"}}, 2,
       "of the build list has no file"},
  };
  // Here --check-scenes takes the place of the default --frames 3.
  for (const Row& row : build_list) expect_row(row, run_game(row, {"--check-scenes"}));
}

TEST(HostileInput, SettingsFileProblemsNameTheFileAndNeverQuoteASecret) {
  // The menu reads the link settings at start; the ads asset holds signatures.
  auto menu = std::string(R"({"includes": [], "objects": [{"name": "menu", "components": [{"type": "main_UI"}]}]})");
  // The TOPSECRET text appears as a value, as a key and next to an unrelated error. Where the key
  // itself is the secret, the message gives its position, "key 1 of the object", instead of its
  // name.
  const Row rows[] = {
      {"number beyond a double in the settings", {{"s.json", menu}, {"settings.json", R"({"application_identifier": 1e400})"}}, 2,
       "settings.json: a number out of range"},
      {"settings nested deep", {{"s.json", menu}, {"settings.json", repeat("[", 5000) + repeat("]", 5000)}}, 2,
       "settings.json:1: nested more than 100 levels deep"},
      {"signature in an enum field",
       {{"s.json", R"({"objects": [{"name": "ads", "components": [{"type": "AdManager", "settings": "ads.json"}]}]})"},
        {"ads.json", R"({"settings": {"bannerRectPosition": "TOPSECRET-sig-1"}})"}},
       2, "settings.bannerRectPosition: expected one of Bottom"},
      {"signature as a key",
       {{"s.json", R"({"objects": [{"name": "ads", "components": [{"type": "AdManager", "settings": "ads.json"}]}]})"},
        {"ads.json", R"({"settings": {"TOPSECRET0123456789abcdef0123456789": "x"}})"}},
       2, "settings: unknown field (key 1 of the object"},
      {"number beyond a double in the ads asset",
       {{"s.json", R"({"objects": [{"name": "ads", "components": [{"type": "AdManager", "settings": "ads.json"}]}]})"},
        {"ads.json", R"({"settings": {"cbSignatureIOS": "TOPSECRET-sig-2"}, "simulation": {"seed": 1e999}})"}},
       2, "ads.json: a number out of range"},
  };
  for (const Row& row : rows) {
    auto r = run_game(row);
    expect_row(row, r);
    // Searches the whole output, so a secret in a second line after the expected message would be
    // found too.
    EXPECT_EQ(r.out.find("TOPSECRET"), std::string::npos) << r.out;
  }
}

TEST(HostileInput, DriveScriptsThatCannotBeParsedExitTwoBeforeAnythingRuns) {
  // The two rows end differently. The first cannot be parsed and exits with 2. The second is well
  // formed and fails only when the load is carried out, hence 1. Their files field holds the
  // script, not a scene.
  const Row rows[] = {
      {"nested deep", {{"d.jsonl", R"({"do": "wait", "seconds": )" + repeat("[", 1000) + repeat("]", 1000) + "}"}}, 2,
       "d.jsonl:1: nested more than 100 levels deep"},
      {"load leaving the folder", {{"d.jsonl", R"({"do": "load", "scene": "../outside"})"}}, 1,
       "there is no scene \"../outside\""},
  };
  for (const Row& row : rows) {
    TempDir dir;
    auto script = dir.write("d.jsonl", row.files[0].second);
    // An empty row gives the default one-scene game; its exit code and text are not used, since
    // expect_row below judges by the real row.
    auto r = run_game({row.name, {}, 0, ""}, {"--drive", script.string()});
    expect_row(row, r);
  }
  TempDir dir;
  // /dev/zero never ends, so the program has to look at the kind of file before reading it.
  auto r = run_game({"", {}, 0, ""}, {"--drive", "/dev/zero"});
  expect_row({"a device as the script", {}, 2, "--drive: /dev/zero is not a regular file"}, r);
}

TEST(HostileInput, CommandLineValuesAreChecked) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  // Values that a plain conversion or range test could let through. NaN compares false with any
  // bound, so testing for too small or too large does not catch it. 30 February and 24:00:00 have
  // the right shape but are no valid time. /dev/full opens normally and fails only when written
  // to, so that case reaches the error after a successful open.
  const Case cases[] = {
      {{"--headless", "--seconds", "nan"}, "--seconds: expected 0 to"},
      {{"--headless", "--seconds", "1e308"}, "--seconds: expected 0 to"},
      {{"--headless", "--frames", "99999999999999"}, "--frames"},
      {{"--headless", "--frames", "1", "--seed", "-1"}, "--seed"},
      {{"--headless", "--frames", "1", "--seed", "1e5"}, "--seed"},
      {{"--headless", "--frames", "1", "--clock", "2025-02-30T00:00:00Z"}, "--clock"},
      {{"--headless", "--frames", "1", "--clock", "2025-01-01T24:00:00Z"}, "--clock"},
      {{"--screenshot", (dir.path() / "x.png").string(), "--width", "1e3"}, "--width"},
      {{"--screenshot", (dir.path() / "x.png").string(), "--height", "0"}, "--height"},
      {{"--screenshot", ""}, "--screenshot: an empty file name"},
      {{"--screenshot", (dir.path() / "x.png").string(), "--frames", "1", "--camera", "nan,1,1,0,0"}, "--camera: camera \"nan,1,1,0,0\": each number must be finite"},
      {{"--screenshot", (dir.path() / "x.png").string(), "--frames", "1", "--camera", "0,1e30,1,0,0"}, "--camera: camera \"0,1e30,1,0,0\": each number must be finite"},
      {{"--headless", "--frames", "1", "--data-dir", ""}, "--data-dir: an empty folder name"},
      {{"--headless", "--frames", "1", "--log", (dir.path() / "no" / "such" / "x.log").string()}, "cannot open it for writing: No such file"},
      {{"--headless", "--frames", "1", "--log", dir.path().string()}, "cannot open it for writing: Is a directory"},
      {{"--headless", "--frames", "600", "--log", "/dev/full"}, "cannot write to it: No space left on device"},
      {{"--screenshot", (dir.path() / "x.png").string(), "--scene", "../scenes/start"}, "--scene: there is no scene"},
      {{"--screenshot", (dir.path() / "x.png").string(), "--scene", "/etc/passwd"}, "--scene: there is no scene"},
  };
  for (auto& c : cases) {
    std::vector<std::string> args = {PH_PRANKHOUSE_EXE};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // A case that sets --data-dir itself keeps its own value. The others get the temporary folder,
    // so that no run falls back on the default one.
    bool has_data_dir = std::find(c.args.begin(), c.args.end(), "--data-dir") != c.args.end();
    if (!has_data_dir) args.insert(args.end(), {"--data-dir", data});
    auto r = run_process(args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // Several cases name x.png, and none of them may have got as far as writing it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

TEST(HostileInput, DamagedStoresAreRefusedWithTheirPathAndLeftAlone) {
  // A real store to cut down.
  TempDir made;
  // The program makes the store itself, so the cuts below are made in a file of the real format.
  auto set = made.write("set.jsonl", R"({"do": "pref_set", "key": "TotalCash", "int": 450})"
                                     "\n");
  ASSERT_EQ(run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", set.string(), "--data-dir", made.path().string()}).exit_code, 0);
  const std::string whole = slurp(made.path() / "prefs.sqlite3");
  // The last case takes 4096 bytes off the size, and an unsigned size smaller than that would wrap
  // round to a huge number.
  ASSERT_GE(whole.size(), 4096u);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  // An SQLite header is 100 bytes long, so 60 bytes cut it short and the file is not recognised.
  // Taking only 100 bytes off the end leaves the header whole, and the damage shows as a file
  // shorter than it should be.
  const Case cases[] = {
      {"one byte", "x", "is not a database"},
      {"half a header", whole.substr(0, 60), "is not a database"},
      {"last bytes missing", whole.substr(0, whole.size() - 100), "cut off"},
      {"last page missing", whole.substr(0, whole.size() - 4096), "cut off"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto store = dir.write("data/prefs.sqlite3", c.bytes);
    // Writes the bytes again in binary mode with their exact length, as a store contains zero
    // bytes. The stream is a temporary, so the file is complete and closed before the program
    // starts.
    std::ofstream(store, std::ios::binary | std::ios::trunc).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--frames", "1", "--data-dir", (dir.path() / "data").string()});
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find(store.string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // The damaged file may still be of use to its owner, so a refused start must leave each byte
    // as it was.
    EXPECT_EQ(slurp(store), c.bytes);
  }
}

TEST(HostileInput, ScreenshotWritesThatFailSaySoAndMakeNoFolders) {
  TempDir dir;
  struct Case {
    std::string file;
    const char* says;
  };
  // The first target exists but is a device; the second lies two missing folders deep.
  const Case cases[] = {
      {"/dev/full", "not a regular file"},
      {(dir.path() / "no" / "such" / "x.png").string(), "there is no folder"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    // One frame of 64 by 64 pixels is enough, since only the writing of the file is in question.
    auto r = run_process({PH_PRANKHOUSE_EXE, "--screenshot", c.file, "--frames", "1", "--width", "64", "--height", "64"});
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // Looks for the outermost missing folder, so a partly created path fails as well.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

TEST(Console, DebugLinesGoToTheLogsAndToStderrOnlyWithVerbose) {
  TempDir dir;
  // The start scene and the menu: the simulated ad networks talk, the consent dialog is skipped.
  auto script = dir.write("s.jsonl",
                          "{\"do\": \"pref_set\", \"key\": \"GDPRPenal\", \"int\": 1}\n"
                          "{\"do\": \"start\"}\n"
                          "{\"do\": \"wait_until\", \"scene\": \"main_menu\", \"timeout\": 11}\n"
                          "{\"do\": \"expect\", \"log\": \"CHARTBOOST initialized\"}\n");
  // The same script runs twice, each time with its own data folder and extra log, so the quiet run
  // cannot be judged by lines of the other.
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "quiet");
    auto data = dir.path() / (verbose ? "v" : "q");
    auto extra = dir.path() / (verbose ? "v.log" : "q.log");
    std::vector<std::string> args = {PH_PRANKHOUSE_EXE, "--headless", "--drive", script.string(), "--data-dir",
                                     data.string(), "--log", extra.string()};
    if (verbose) args.push_back("--verbose");
    auto r = run_process(args);
    // The script itself expects the log line, so exit code 0 proves that it was logged. What
    // remains to be checked is where it went.
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // Compares the finding with the flag: the line must be in the output with --verbose and must
    // be absent without it.
    EXPECT_EQ(r.out.find("CHARTBOOST initialized") != std::string::npos, verbose) << r.out;
    // Both files must have the line in both runs; --verbose adds the console and takes nothing
    // from the logs.
    for (auto& file : {data / ph::kLogFileName, extra})
      EXPECT_NE(ph::test::read_text(file).find("CHARTBOOST initialized"), std::string::npos) << file;
  }
}

TEST(Sound, TheWindowOpensAnAudioDeviceAndMixesIntoIt) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
  TempDir dir;
  auto device = dir.path() / "device.raw";
  // SDL's disk driver writes the mixed sound to the file named in SDL_DISKAUDIOFILE in place of a
  // sound card. The variables are set in this process because the child inherits its environment.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", device.c_str(), 1);
  // The window runs until it is closed; SIGINT closes it as the window's close button would.
  auto r = run_process({"/usr/bin/timeout", "--preserve-status", "-s", "INT", "-k", "10", "4", PH_PRANKHOUSE_EXE,
                        "--data-dir", (dir.path() / "data").string()});
  // Removed again, so that programs started by later tests do not inherit them.
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  // --preserve-status makes timeout return the program's own status, not its usual 124, so 0 means
  // that the window closed in good order after SIGINT. A program still running 10 seconds later
  // would be killed and give another status.
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::string log = ph::test::read_text(dir.path() / "data" / ph::kLogFileName);
  // The rate and channel count in this line are what the size below rests on: 44100 samples of 2
  // channels at 2 bytes make 176400 bytes a second.
  EXPECT_NE(log.find("sound: SDL audio driver \"disk\", 44100 Hz, 2 channels"), std::string::npos) << log;
  // A quarter second of 16-bit stereo at 44100 Hz is 44100 bytes. The run lasts four, but a
  // sanitizer build on a busy machine may spend three of them opening the window.
  EXPECT_GT(std::filesystem::file_size(device), 44100u);
}

}  // namespace

// The bot's hint file is part of the scenes: a bad one stops the run before any level, naming the
// file and the entry.
TEST(CommandLine, BadAutoplayHintsSayWhereAndExitTwo) {
  TempDir dir;
  // A full copy of the shipped scenes, so that the hint file is the only thing wrong.
  std::filesystem::copy(PH_SOURCE_SCENES, dir.path() / "scenes", std::filesystem::copy_options::recursive);
  struct Case {
    const char* hints;
    const char* says;
  };
  // One fault a case: a level number out of range, a missing reason, a wait of two numbers where
  // four are needed, a string and a number in place of true or false, and text that ends in the
  // middle of an array.
  for (const Case& c : {Case{"{\"levels\": [{\"level\": 40, \"why\": \"x\"}]}", "levels[0]: \"level\" must be"},
                        Case{"{\"levels\": [{\"level\": 3}]}", "levels[0]: \"why\""},
                        Case{"{\"levels\": [{\"level\": 3, \"why\": \"x\", \"waits\": [[1, 2]]}]}", "[x, y, z, seconds]"},
                        Case{"{\"levels\": [{\"level\": 3, \"why\": \"x\", \"trips\": \"yes\"}]}",
                             "levels[0]: \"trips\" must be true or false, found \"yes\""},
                        Case{"{\"levels\": [{\"level\": 3, \"why\": \"x\", \"u_turns\": 1}]}",
                             "levels[0]: \"u_turns\" must be true or false, found 1"},
                        Case{"[1, 2", "not JSON"}}) {
    // Each turn overwrites the file of the one before. The temporary stream closes at the end of
    // the statement, so the program reads the finished text.
    std::ofstream(dir.path() / "scenes" / "autoplay_hints.json") << c.hints;
    auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--autoplay", "1", "--scenes", (dir.path() / "scenes").string()});
    SCOPED_TRACE(c.hints);
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find("autoplay_hints.json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("level  result"), std::string::npos) << "no level was played: " << r.out;
  }
}

// A wait the bot cannot stand on is reported with its level and place and left out, rather than
// holding the bot beside it until the level runs out of time.
TEST(CommandLine, AnAutoplayWaitOffTheFloorIsReportedAndSkipped) {
  TempDir dir;
  std::filesystem::copy(PH_SOURCE_SCENES, dir.path() / "scenes", std::filesystem::copy_options::recursive);
  // Replaces the shipped hints with a single wait for level 13: x 60, y 0.15, z -11, for 1 second.
  // The entry is well formed, so it passes the checks of the test above and only its place is
  // wrong.
  std::ofstream(dir.path() / "scenes" / "autoplay_hints.json")
      << R"({"levels": [{"level": 13, "why": "x", "waits": [[60, 0.15, -11, 1]]}]})";
  auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--autoplay", "13", "--scenes", (dir.path() / "scenes").string(),
                        "--data-dir", (dir.path() / "data").string()});
  // A wait in a bad place is a warning, not bad data, so the run goes on and does not exit with 2.
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("autoplay_hints.json: level 13: the wait at (60, 0.15, -11) is not on the walkable area"), std::string::npos)
      << r.out;
  // The level must still be played to a win without the wait.
  EXPECT_NE(r.out.find("autoplay: 1 won, 0 lost"), std::string::npos) << r.out;
}

// The drive verb `autoplay` passes only on a win: anything else fails the script (exit 1) with
// the line and what happened. The bot's seed is the line's, else the run's.
TEST(CommandLine, TheAutoplayVerbFailsTheScriptUnlessTheBotWins) {
  const std::string level13 = R"({"do": "pref_set", "key": "SelectMode", "int": 1}
{"do": "pref_set", "key": "SelectLevel", "int": 13}
{"do": "load", "scene": "sample scene"}
{"do": "wait", "frames": 1}
)";
  struct Case {
    std::string script;
    const char* says;
  };
  for (const Case& c : {
           Case{"{\"do\": \"load\", \"scene\": \"main_menu\"}\n{\"do\": \"autoplay\"}\n",
                "drive line 2: autoplay: no level is loaded (scene \"main_menu\")"},
           Case{level13 + "{\"do\": \"autoplay\", \"seed\": 2, \"timeout\": 3}\n",
                "drive line 5: autoplay: the bot did not win level 13 (seed 2): neither won nor lost after 3.0 s"},
           Case{level13 + "{\"do\": \"call\", \"component\": \"failtrigger\", \"object\": \"pond_zone\", \"method\": \"levelfail\"}\n"
                          "{\"do\": \"autoplay\"}\n",
                "drive line 6: autoplay: the bot did not win level 13 (seed 5): lost, scene \"level_end\""},
       }) {
    TempDir dir;
    auto script = dir.write("s.jsonl", c.script);
    auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", script.string(), "--seed", "5", "--data-dir",
                          (dir.path() / "d").string()});
    SCOPED_TRACE(c.script);
    // The scripts parse and fail while running, so the code is 1 and not 2.
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}
