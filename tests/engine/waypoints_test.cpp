// Route points are checked against the floor when the scene loads.
#include <gtest/gtest.h>

#include "support/test_engine.h"

using namespace ph;

class Route : public Behaviour<Route> {
 public:
  static constexpr const char* kTypeName = "Route";
  std::vector<Ref<GameObject>> path;
  // The name given here is the one the warnings print, with the index in the list, as in
  // Route.path[1].
  static void describe(ClassBuilder<Route>& c) { c.waypoints("path", &Route::path); }
};
PH_REGISTER(Route)

TEST(Waypoints, ThoseOffTheFloorAreReportedWhenTheSceneLoads) {
  // The floor's top is at -0.1 + 0.2 / 2 = 0, so a point's y is its height above it: 0.02 passes
  // and 0.5 is reported. The floor ends at x = 10, which leaves x = 40 outside.
  test::SceneFixture f({{"s", R"({"settings": {"navigation": true}, "objects": [
    {"name": "floor", "position": [0, -0.1, 0], "shape": {"kind": "box", "size": [20, 0.2, 20]}},
    {"name": "on", "position": [1, 0.02, 1]},
    {"name": "above", "position": [2, 0.5, 2]},
    {"name": "outside", "position": [40, 0, 0]},
    {"name": "walker", "components": [{"type": "Route", "path": ["on", "above", "outside"]}]}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  std::vector<std::string> warnings;
  for (auto& l : f.engine->log_lines())
    if (l.starts_with("warning:")) warnings.push_back(l);
  // Every warning is counted, not just those about waypoints, so an unrelated one fails the test
  // as well. It must stop here on a mismatch, since the lines below index the list.
  ASSERT_EQ(warnings.size(), 2u) << ::testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("walker: Route.path[1]: waypoint \"above\" is 0.50 m off the floor"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("walker: Route.path[2]: waypoint \"outside\" is off the walkable area of the navigation mesh"), std::string::npos)
      << warnings[1];
}

// Every route of the gameplay scene (in-play walkers and the cut scenes alike) stands on the floor.
TEST(Waypoints, NoneOfTheGameplaySceneIsReportedOffTheFloor) {
  test::TempDir d;
  EngineOptions o;
  o.scenes_dir = PH_SOURCE_SCENES;
  o.data_dir = d.path() / "data";
  o.log_to_stderr = false;
  // The registry is one shared instance that outlives an engine, so its shared state is reset
  // before this engine is built.
  Registry::instance().reset_shared();
  Engine engine(o);
  engine.load_scene_now("sample scene");
  engine.frame();
  // Guards the empty list below: without a mesh there would be no floor to measure the waypoints
  // against.
  ASSERT_NE(engine.navmesh(), nullptr);
  std::vector<std::string> warnings;
  // Only waypoint warnings count here; other warnings from the full scene do not fail this test.
  for (auto& l : engine.log_lines())
    if (l.starts_with("warning:") && l.find("waypoint") != std::string::npos) warnings.push_back(l);
  EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
}
