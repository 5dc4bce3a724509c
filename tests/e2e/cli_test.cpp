// The command line: bad arguments, bad data, and progress that outlives the process.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/process.h"
#include "support/test_engine.h"

namespace {

using ph::test::run_process;
using ph::test::TempDir;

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
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
  }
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
  auto set = dir.write("set.jsonl", "{\"do\": \"pref_set\", \"key\": \"TotalCash\", \"int\": 450}\n"
                                    "{\"do\": \"pref_set\", \"key\": \"GameMode\", \"str\": \"DreadTutor\"}\n");
  auto check = dir.write("check.jsonl", "{\"do\": \"expect\", \"pref\": \"TotalCash\", \"int\": 450}\n"
                                        "{\"do\": \"expect\", \"pref\": \"GameMode\", \"str\": \"DreadTutor\"}\n");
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
  dir.write("scenes/build.json", R"({"scenes": ["start", "later"]})");
  dir.write("scenes/start.json", R"({"objects": [{"name": "a"}]})");
  dir.write("scenes/later.json", R"({"objects": [{"name": "b", "components": [{"type": "Nonesuch"}]}]})");
  const std::string scenes = (dir.path() / "scenes").string(), data = (dir.path() / "data").string();
  auto check = run_process({PH_PRANKHOUSE_EXE, "--check-scenes", "--scenes", scenes});
  EXPECT_EQ(check.exit_code, 2);
  EXPECT_NE(check.out.find("later.json: b: unknown component \"Nonesuch\""), std::string::npos) << check.out;

  auto launch = run_process({PH_PRANKHOUSE_EXE, "--headless", "--frames", "3", "--scenes", scenes, "--data-dir", data});
  EXPECT_EQ(launch.exit_code, 0) << launch.out;
  auto load = dir.write("load.jsonl", "{\"do\": \"load\", \"scene\": \"later\"}\n{\"do\": \"wait\", \"frames\": 1}\n");
  auto loading = run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", load.string(), "--scenes", scenes, "--data-dir", data});
  EXPECT_EQ(loading.exit_code, 2);
  EXPECT_NE(loading.out.find("later.json: b: unknown component \"Nonesuch\""), std::string::npos) << loading.out;
}

TEST(CommandLine, CorruptStoreIsReportedWithItsPathAndLeftAlone) {
  TempDir dir;
  auto store = dir.write("data/prefs.sqlite3", std::string("this is not a database, but it is somebody's progress\n", 55));
  std::string before = slurp(store);
  auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--frames", "1", "--data-dir", (dir.path() / "data").string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find(store.string()), std::string::npos) << r.out;
  EXPECT_EQ(slurp(store), before);
}

}  // namespace

// The bot's hint file is part of the scenes: a bad one stops the run before any level, naming the
// file and the entry.
TEST(CommandLine, BadAutoplayHintsSayWhereAndExitTwo) {
  TempDir dir;
  std::filesystem::copy(PH_SOURCE_SCENES, dir.path() / "scenes", std::filesystem::copy_options::recursive);
  struct Case {
    const char* hints;
    const char* says;
  };
  for (const Case& c : {Case{"{\"levels\": [{\"level\": 40, \"why\": \"x\"}]}", "levels[0]: \"level\" must be"},
                        Case{"{\"levels\": [{\"level\": 3}]}", "levels[0]: \"why\""},
                        Case{"{\"levels\": [{\"level\": 3, \"why\": \"x\", \"waits\": [[1, 2]]}]}", "[x, y, z, seconds]"},
                        Case{"[1, 2", "not JSON"}}) {
    std::ofstream(dir.path() / "scenes" / "autoplay_hints.json") << c.hints;
    auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--autoplay", "1", "--scenes", (dir.path() / "scenes").string()});
    SCOPED_TRACE(c.hints);
    EXPECT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find("autoplay_hints.json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("level  result"), std::string::npos) << "no level was played: " << r.out;
  }
}
