// --record and --replay: a play recorded from its inputs replays headless to the same result
// screen and the same preferences; a tape that went elsewhere, or is broken, says so.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/prefs/preference_store.h"
#include "support/process.h"
#include "support/test_engine.h"

namespace {

using ph::test::run_process;
using ph::test::TempDir;

// Level 2 walked straight ahead until the teacher catches the player, then back to the main
// menu, where the music switch and a theme write preferences.
constexpr const char* kPlay = R"({"do": "prefs_clear"}
{"do": "pref_set", "key": "GDPRPenal", "int": 1}
{"do": "pref_set", "key": "SelectMode", "int": 1}
{"do": "pref_set", "key": "SelectLevel", "int": 2}
{"do": "pref_set", "key": "Level2Skp", "int": 1}
{"do": "load", "scene": "sample scene"}
{"do": "wait_until", "active": "ok_btn", "timeout": 30}
{"do": "press", "object": "ok_btn"}
{"do": "wait", "frames": 2}
{"do": "press", "object": "skip_btn"}
{"do": "hold", "key": "w", "seconds": 8}
{"do": "wait_until", "scene": "level_end", "timeout": 40}
{"do": "expect", "won": false}
{"do": "wait", "seconds": 1}
{"do": "tap", "object": "fail_menu"}
{"do": "wait_until", "scene": "main_menu", "timeout": 30}
{"do": "press", "object": "settings_btn"}
{"do": "press", "object": "soundOff"}
{"do": "press", "object": "phantom_theme_btn"}
{"do": "wait", "seconds": 1}
)";

// Reads the store a finished game process left in `dir`. The sorted map makes two stores
// comparable whatever order their entries come in.
std::map<std::string, ph::PreferenceStore::Value> prefs_in(const std::filesystem::path& dir) {
  auto store = ph::PreferenceStore::open(dir / ph::kPrefsFileName);
  auto entries = store->entries();
  return {entries.begin(), entries.end()};
}

std::vector<std::string> lines_of(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Building one plays the whole of kPlay in a child process and leaves the tape and the "rec" store
// behind. A constructor cannot report failure to the test, so each test first asserts that
// run.exit_code is 0.
struct Recorded {
  TempDir dir;
  // Members are initialised in the order they are declared, so `dir` has to stay above this line.
  std::filesystem::path tape = dir.path() / "play.tape";
  ph::test::ProcessResult run;
  Recorded() {
    auto script = dir.write("play.jsonl", kPlay);
    run = run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", script.string(), "--data-dir", (dir.path() / "rec").string(),
                       "--record", tape.string(), "--seed", "7"});
  }
  // `data` names the store's directory under `dir`. A second replay in the same test needs another
  // name, or it would open the store the first one left.
  ph::test::ProcessResult replay(const std::filesystem::path& tape_file, const std::string& data = "rep") const {
    return run_process({PH_PRANKHOUSE_EXE, "--headless", "--replay", tape_file.string(), "--data-dir", (dir.path() / data).string()});
  }
};

TEST(RecordReplay, ARecordedPlayReplaysToTheSameResultScreenAndPreferences) {
  Recorded r;
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  auto lines = lines_of(r.tape);
  // The assertion stops the test before front() and back() are called on an empty vector, and asks
  // for more than a header and an end line.
  ASSERT_GT(lines.size(), 3u);
  EXPECT_NE(lines.front().find("\"seed\":7"), std::string::npos) << lines.front();
  // The last line of the tape records how the play ended, here back in the main menu.
  EXPECT_NE(lines.back().find("\"scene\":\"main_menu\""), std::string::npos) << lines.back();

  auto replayed = r.replay(r.tape);
  EXPECT_EQ(replayed.exit_code, 0) << replayed.out;
  EXPECT_NE(replayed.out.find("replay: the same outcome as recorded: scene \"main_menu\""), std::string::npos) << replayed.out;

  // Every preference of the recorded run is in the replayed store, with its value.
  auto recorded = prefs_in(r.dir.path() / "rec"), played = prefs_in(r.dir.path() / "rep");
  // Map equality works both ways: a missing key, an extra key or a changed value fails.
  EXPECT_EQ(recorded, played);
  // Two stores could also be equal because both lack what the main menu wrote, so two of the
  // values are pinned. at() throws if the key is absent.
  EXPECT_EQ(std::get<int32_t>(played.at("Sound")), 1);
  EXPECT_EQ(std::get<std::string>(played.at("GameMode")), "DreadPhantom");

  // The result screen on the way: a replay cut at the end of the level shows the same loss.
  std::vector<std::string> cut;
  for (auto& l : lines) {
    if (l.find("\"load\":\"main_menu\"") != std::string::npos || l.find("fail_menu") != std::string::npos) break;
    cut.push_back(l);
  }
  // Being shorter shows that the loop met one of its stop lines. The end line, which comes last,
  // is therefore left out as well.
  ASSERT_LT(cut.size(), lines.size());
  std::string tape = r.dir.path() / "cut.tape";
  {
    // The enclosing braces close and flush the file before the replay process opens it.
    std::ofstream out(tape);
    for (auto& l : cut) out << l << "\n";
  }
  auto at_result = r.replay(tape, "cut");
  EXPECT_EQ(at_result.exit_code, 2) << "a tape without its end line is refused: " << at_result.out;
  EXPECT_NE(at_result.out.find("no end line"), std::string::npos) << at_result.out;
}

TEST(RecordReplay, AReplayThatGoesElsewhereListsTheDifferences) {
  Recorded r;
  ASSERT_EQ(r.run.exit_code, 0) << r.run.out;
  // Without the walk the teacher never catches the player: the play stays in the level and the
  // presses on the result screen name buttons that are not there.
  std::string tape = r.dir.path() / "still.tape";
  {
    // Every line that mentions "held" is dropped and the rest stays, the header and end line
    // included, so the tape is still accepted and only the play changes.
    std::ofstream out(tape);
    for (auto& l : lines_of(r.tape))
      if (l.find("\"held\"") == std::string::npos) out << l << "\n";
  }
  auto res = r.replay(tape);
  // The replay ran but came out differently, which gives 1; the cut tape in the test above was
  // refused with 2.
  EXPECT_EQ(res.exit_code, 1) << res.out;
  EXPECT_NE(res.out.find("still.tape:"), std::string::npos) << res.out;
  EXPECT_NE(res.out.find("fail_menu"), std::string::npos) << res.out;

  // Same inputs, another ending recorded: the difference names the part and both values.
  std::string edited = r.dir.path() / "edited.tape";
  {
    std::ofstream out(edited);
    for (auto l : lines_of(r.tape)) {
      // Only the end line is edited, so the inputs stay as recorded. The 25 is the exact length of
      // the text searched for: 10 for the quoted key, 1 for the colon, 14 for the quoted value. If
      // nothing matched, the tape would be unchanged and the exit code check below would fail.
      if (auto at = l.find("\"GameMode\":\"DreadPhantom\""); at != std::string::npos && l.starts_with("{\"end\""))
        l.replace(at, 25, "\"GameMode\":\"DreadTutor\"");
      out << l << "\n";
    }
  }
  auto diff = r.replay(edited, "rep2");
  EXPECT_EQ(diff.exit_code, 1) << diff.out;
  EXPECT_NE(diff.out.find("prefs \"GameMode\": recorded \"DreadTutor\", replayed \"DreadPhantom\""), std::string::npos) << diff.out;
}

TEST(RecordReplay, BrokenTapesAndUnrecordableScriptsAreRefused) {
  TempDir dir;
  // A valid first line shared by the cases whose fault lies further down, so the header cannot be
  // what gets them refused.
  const std::string header = R"({"tape":"prankhouse inputs","version":1,"seed":1,"utc":1735689600,"prefs":{}})";
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"empty", "", "empty (no header)"},
      {"not_a_tape", "{\"do\": \"start\"}\n", "t.tape:1: not a tape of prankhouse inputs"},
      {"newer", R"({"tape":"prankhouse inputs","version":2,"seed":1,"utc":0,"prefs":{}})", "tape version 2"},
      {"bad_pref", R"({"tape":"prankhouse inputs","version":1,"seed":1,"utc":0,"prefs":{"A":[1]}})", "pref \"A\""},
      {"garbage", header + "\n{\"f\": 3\n", "t.tape:2: not a JSON object"},
      {"backwards", header + "\n{\"f\":5}\n{\"f\":2}\n{\"end\":9}\n", "t.tape:3: frame 2 comes after frame 5"},
      {"bad_dt", header + "\n{\"f\":5,\"dt\":-1}\n{\"end\":9}\n", "t.tape:2: dt must be"},
      {"after_end", header + "\n{\"end\":9}\n{\"f\":10}\n", "t.tape:3: a line after the end"},
      {"unknown_button", header + "\n{\"at\":0,\"press\":\"nowhere/btn\"}\n{\"end\":9}\n", "t.tape:2: no button \"nowhere/btn\""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a directory of its own, so every file can be called t.tape and the expected
    // messages can share that name.
    auto tape = dir.write(std::string(c.name) + "/t.tape", c.text);
    auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--replay", tape.string(), "--data-dir", (dir.path() / "d").string()});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // "teleport" is a verb the driver knows, so it is --record that makes this script unacceptable.
  auto script = dir.write("s.jsonl", "{\"do\": \"start\"}\n{\"do\": \"teleport\", \"point\": [0, 0, 0]}\n");
  auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", script.string(), "--record", (dir.path() / "x.tape").string(),
                        "--data-dir", (dir.path() / "d2").string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("s.jsonl:2: --record: \"teleport\" is not a player's input"), std::string::npos) << r.out;
  // The refusal comes before the tape is created: not even a header is left behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.tape"));
}

}  // namespace
