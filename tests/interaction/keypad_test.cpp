// The level-26 keypad: four digits compared numerically with the code, a win or the losing scene.
#include <gtest/gtest.h>

#include "interaction/lvl26btns.h"
#include "level/level_handeling.h"
#include "level/player.h"
#include "support/test_engine.h"

using namespace ph;

namespace {

// The code is spliced in as a bare JSON number, so 42 carries no leading zeros. The losing scene
// starts inactive, which lets a test tell from its active flag that it was started.
std::string keypad_scene(int code) {
  return R"({"objects": [
    {"name": "keypad", "components": [{"type": "lvl26btns", "lvl26pannel": "panel", "originalcode": )" +
         std::to_string(code) + R"(,
      "player": "player", "l26charwalk": "teacher", "loosecutscene": "lose"}]},
    {"name": "panel", "ui": {"kind": "panel"}},
    {"name": "player"}, {"name": "teacher"},
    {"name": "lose", "active": false, "cutscene": {"duration": 2.5}}
  ]})";
}

struct Keypad {
  test::SceneFixture f;
  // The second scene is empty but must exist, because a wrong code ends by loading it.
  explicit Keypad(int code) : f({{"game", keypad_scene(code)}, {"level_end", R"({"objects": []})"}}) {
    f.engine->load_scene(0);
    f.engine->frame();
  }
  lvl26btns& k() { return f.get<lvl26btns>("keypad"); }
  // All digits go in before the single frame runs, so that frame already counts towards any delay
  // a test measures afterwards.
  void type(const std::vector<int>& digits) {
    for (int d : digits) k().onbtnclk(d);
    f.engine->frame();
  }
};

}  // namespace

// Digits build up a number, so 0, 0, 4, 2 gives 42 and matches a code stored as 42.
TEST(Keypad, TheRightCodeWinsAndLeadingZerosCompareNumerically) {
  const std::vector<std::pair<int, std::vector<int>>> cases = {{4071, {4, 0, 7, 1}}, {42, {0, 0, 4, 2}}};
  for (const auto& [code, digits] : cases) {
    Keypad p(code);
    p.type(digits);
    EXPECT_TRUE(Player::is_codepicked);
    EXPECT_FALSE(p.f.obj("panel").active_self());
    EXPECT_TRUE(p.f.obj("player").active_self());
    EXPECT_EQ(p.f.engine->log_lines().back(), "win level 26");
  }
}

TEST(Keypad, AWrongCodePlaysTheLosingSceneThenLoadsTheResultAsLost) {
  Keypad p(4071);
  // Raised beforehand so that the last check proves the loss lowered it.
  level_handeling::is_complete = true;
  p.type({4, 0, 7, 2});
  EXPECT_FALSE(Player::is_codepicked);
  EXPECT_TRUE(p.f.obj("lose").active_self());
  EXPECT_FALSE(p.f.obj("player").active_self());
  EXPECT_FALSE(p.f.obj("teacher").active_self());
  // With the frame inside type() this makes 149 of the 150 frames in 2.5 s at 60 a second; three
  // more pass the end.
  p.f.engine->run_frames(148);  // 2.5 s less a frame
  EXPECT_EQ(p.f.engine->scene_name(), "game");
  p.f.engine->run_frames(3);
  EXPECT_EQ(p.f.engine->scene_name(), "level_end");
  EXPECT_FALSE(level_handeling::is_complete);
}

TEST(Keypad, ThreeDigitsWaitAndNonDigitsAreRefused) {
  Keypad p(1234);
  p.type({1, 2, 3});
  p.f.engine->run_frames(10);
  EXPECT_TRUE(p.f.obj("panel").active_self());
  EXPECT_EQ(p.k().digits_typed(), 3);
  p.type({12, -1});
  EXPECT_EQ(p.k().digits_typed(), 3);
  EXPECT_EQ(p.k().enteredcode, 123);
  EXPECT_NE(p.f.engine->log_lines().back().find("not a digit"), std::string::npos);
  // The refused presses left 123 in place, so this digit completes 1234.
  p.type({4});
  EXPECT_TRUE(Player::is_codepicked);
}

TEST(Keypad, ACodeOutsideFourDigitsIsASceneError) {
  EXPECT_THROW(Keypad p(10000), SceneError);
}
