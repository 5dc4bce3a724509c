// The autoplay's pictures: one PNG of the player's view at every moment the run's log names (a
// press of the action button, a teacher's first sight of the player), and none besides.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "frontend/png.h"

#include "support/process.h"
#include "support/test_engine.h"

namespace {

using ph::test::run_process;
using ph::test::TempDir;

TEST(AutoplayView, APictureAtEveryMomentTheLogNamesAndNoOther) {
  TempDir dir;
  const auto view = dir.path() / "view", log = dir.path() / "run.log";
  // Level 23: a short level, won by a press at the computer.
  auto r = run_process({PH_PRANKHOUSE_EXE, "--headless", "--autoplay", "23", "--seed", "1", "--data-dir",
                        (dir.path() / "data").string(), "--log", log.string(), "--autoplay-view", view.string()});
  ASSERT_EQ(r.exit_code, 0) << r.out;

  std::set<std::string> named;
  std::ifstream in(log);
  const std::regex press(R"(autoplay: action button at (\d+) frames)"), seen(R"(autoplay: seen by the teacher at (\d+) frames)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    char frame[16];
    if (std::regex_search(line, m, press) || std::regex_search(line, m, seen)) {
      std::snprintf(frame, sizeof frame, "%06d", std::stoi(m[1]));
      named.insert("level23_" + std::string(frame) + (line.find("seen") != std::string::npos ? "_seen.png" : "_press.png"));
    }
  }
  ASSERT_FALSE(named.empty()) << "the level is won by a press of the computer";

  std::set<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(view)) {
    const std::string name = e.path().filename().string();
    written.insert(name);
    ph::render::RgbaImage picture = ph::render::read_png(e.path());  // throws when unreadable
    EXPECT_EQ(picture.width, 1280) << name;
    EXPECT_EQ(picture.height, 720) << name;
    // The view of a house, not a cleared screen: many colours.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4 * 97)
      colours.insert(uint32_t(picture.rgba[i]) << 16 | uint32_t(picture.rgba[i + 1]) << 8 | picture.rgba[i + 2]);
    EXPECT_GT(colours.size(), 50u) << name;
  }
  EXPECT_EQ(written, named);
}

}  // namespace
