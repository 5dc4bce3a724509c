// The frame-time recorder: nearest-rank percentiles, and the file and summary at exit.
#include "engine/frame_stats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/process.h"
#include "support/test_engine.h"

namespace {

using ph::FrameStats;

TEST(FrameStats, PercentilesAreNearestRank) {
  std::vector<double> hundred;
  // Filled from 100 down to 1, so the right answers depend on percentile ordering the values
  // itself.
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  struct Case {
    std::vector<double> values;
    double q, expected;
  };
  // The answer is always one of the values, never a blend: for 3, 1, 2 at 0.5 the rank is 1.5
  // rounded up to 2, and the second smallest is 2. A q of 0 gives the smallest, and an empty list
  // gives 0.
  const Case cases[] = {
      {hundred, 0.5, 50}, {hundred, 0.99, 99}, {hundred, 1.0, 100}, {hundred, 0.0, 1},
      {{7}, 0.99, 7},     {{}, 0.5, 0},        {{3, 1, 2}, 0.5, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameStats::percentile(c.values, c.q), c.expected) << c.q;
}

TEST(FrameStats, HeadlessRunWritesEveryFrameAndPrintsP50AndP99) {
  ph::test::TempDir dir;
  const auto csv = dir.path() / "frames.csv";
  auto r = ph::test::run_process({PH_PRANKHOUSE_EXE, "--headless", "--frames", "30", "--frame-stats", csv.string(),
                                  "--data-dir", (dir.path() / "data").string()});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("30 frames: p50 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" us, p99 "), std::string::npos) << r.out;
  std::ifstream in(csv);
  std::string line;
  // Takes the header off first, so the loop below counts data rows only.
  std::getline(in, line);
  EXPECT_EQ(line, "frame,scene,frame_us,since_launch_ms");
  int rows = 0;
  double last_since_launch = 0;
  while (std::getline(in, line)) {
    ++rows;
    // Searching backwards from position 0 can match only at the start of the line, so this checks
    // that rows are numbered from 1 without gaps.
    EXPECT_EQ(line.rfind(std::to_string(rows) + ",\"start\",", 0), 0u) << line;
    // The last column is whatever follows the final comma. It must rise strictly from row to row,
    // and the first must be above 0.
    double since_launch = std::stod(line.substr(line.rfind(',') + 1));
    EXPECT_GT(since_launch, last_since_launch);
    last_since_launch = since_launch;
  }
  EXPECT_EQ(rows, 30);

  // The parent directories do not exist, so the file cannot be created; the run has to report that
  // and exit with 2.
  auto bad = ph::test::run_process({PH_PRANKHOUSE_EXE, "--headless", "--frames", "2", "--frame-stats",
                                    (dir.path() / "no" / "such" / "dir" / "f.csv").string(), "--data-dir",
                                    (dir.path() / "data").string()});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.out.find("cannot write the frame times to"), std::string::npos) << bad.out;
}

}  // namespace
