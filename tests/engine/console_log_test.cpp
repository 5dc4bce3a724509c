// Where log lines go: every line to the test sink, the data directory's log and --log; stderr
// carries warnings (each once) and the debug lines only when asked to (--verbose).
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/test_engine.h"

namespace ph {
namespace {

struct EngineRun {
  std::string err;
  std::vector<std::string> lines;
};

// The inner block destroys the engine before the captured stderr is collected and before a caller
// reads the log files, so whatever it still writes while closing is counted. The lines are copied
// out while the engine exists.
EngineRun run_engine(const test::TempDir& dir, bool verbose) {
  EngineOptions o;
  o.data_dir = dir.path() / "data";
  o.log_file = dir.path() / "extra.log";
  o.log_to_stderr = verbose;
  ::testing::internal::CaptureStderr();
  EngineRun r;
  {
    Engine e(o);
    e.log("StringFind 3");
    e.warn("a scene has a problem");
    // The repeat tells the outputs apart: stderr shows a given warning once, while the kept lines
    // and both files get it twice.
    e.warn("a scene has a problem");
    r.lines = e.log_lines();
  }
  r.err = ::testing::internal::GetCapturedStderr();
  return r;
}

TEST(ConsoleLog, DebugLinesReachStderrOnlyWhenVerboseWarningsAlwaysAndOnce) {
  test::TempDir dir;
  const std::string all = "StringFind 3\nwarning: a scene has a problem\nwarning: a scene has a problem\n";
  EngineRun quiet = run_engine(dir, false);
  EXPECT_EQ(quiet.err, "warning: a scene has a problem\n");
  EXPECT_EQ(quiet.lines, (std::vector<std::string>{"StringFind 3", "warning: a scene has a problem", "warning: a scene has a problem"}));
  EXPECT_EQ(test::read_text(dir.path() / "data" / kLogFileName), all);
  EXPECT_EQ(test::read_text(dir.path() / "extra.log"), all);

  // A second run in the same directory: the data directory's log starts anew and the first run's
  // moves to the previous-log name, while extra.log grows, so it holds the text of both runs.
  EngineRun verbose = run_engine(dir, true);
  EXPECT_EQ(verbose.err, "StringFind 3\nwarning: a scene has a problem\n");
  EXPECT_EQ(test::read_text(dir.path() / "data" / kLogFileName), all) << "this run's log";
  EXPECT_EQ(test::read_text(dir.path() / "data" / kPreviousLogFileName), all) << "the run before";
  EXPECT_EQ(test::read_text(dir.path() / "extra.log"), all + all) << "--log adds to the file it is given";
}

TEST(ConsoleLog, LogGivenAsTheDataDirectorysOwnFileGetsEachLineOnce) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "data");
  EngineOptions o;
  o.data_dir = dir.path() / "data";
  // Both outputs now name one file; if each wrote on its own, the line would be there twice.
  o.log_file = dir.path() / "data" / kLogFileName;
  {
    Engine e(o);
    e.log("lenghht 5");
  }
  EXPECT_EQ(test::read_text(o.log_file), "lenghht 5\n");
}

}  // namespace
}  // namespace ph
