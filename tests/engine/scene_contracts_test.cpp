// What a game class demands of the scene that holds it: for each contract, a scene that breaks
// it and the problems the loader must report before the scene starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_engine.h"

namespace {

struct Contract {
  const char* cls;
  const char* objects;                // the scene's "objects"
  std::vector<const char*> problems;  // each reported, in any order
};

const Contract kContracts[] = {
    {"level_hint", R"([{"name": "h", "components": [{"type": "level_hint",
       "hint1_val": [1, 2, 3], "hint2_val": [1, 2, 3, 4, 5], "hint3_val": [1, 2, 3, 4, 5], "hint4_val": [1, 2, 3, 4, -5]}]}])",
     {"hint1_val needs at least 5 prices", "hint4_val: a price cannot be negative"}},
    {"level_win_cutscene", R"([
       {"name": "shown_cut", "cutscene": {"duration": 3}, "components": [{"type": "level_win_cutscene"}]},
       {"name": "no_cut", "active": false, "components": [{"type": "level_win_cutscene"}]}])",
     {"shown_cut: level_win_cutscene: the final cut scene must start hidden", "no_cut: level_win_cutscene: needs a cut scene"}},
    {"Star", R"([{"name": "set", "components": [{"type": "Star", "stars": ["set/a"]}], "children": [{"name": "a"}]}])",
     {"stars needs at least five star objects, found 1"}},
    {"GDPRScript", R"([{"name": "GDPR", "components": [{"type": "GDPRScript"}]}])",
     {"PrivacyPanel must name the consent dialog"}},
    {"LoadLevel", R"([{"name": "l", "components": [{"type": "LoadLevel", "LevelName": ["a"]}]}])",
     {"LevelName needs at least 3 entries"}},
};

class SceneContract : public ::testing::TestWithParam<Contract> {};

TEST_P(SceneContract, ABrokenSceneIsRefusedWithTheReason) {
  const Contract& c = GetParam();
  ph::test::SceneFixture f({}, /*with_prefs=*/true);
  auto problems = f.problems_of(std::string(R"({"objects": )") + c.objects + "}");
  ASSERT_FALSE(problems.empty()) << "the scene loaded";
  for (const char* p : c.problems) EXPECT_TRUE(ph::test::mentions(problems, p)) << p << "\n" << ::testing::PrintToString(problems);
}

INSTANTIATE_TEST_SUITE_P(Classes, SceneContract, ::testing::ValuesIn(kContracts),
                         [](const auto& info) { return std::string(info.param.cls); });

}  // namespace
