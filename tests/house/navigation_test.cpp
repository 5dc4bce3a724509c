// The house's navigation mesh: every room of every floor can be reached from the lawn, and a
// crowd agent sent to another floor arrives there.
#include <gtest/gtest.h>

#include "engine/nav/navmesh.h"
#include "house/house_fixture.h"
#include "platform/navigation.h"

namespace ph::test {
namespace {

// Common starting point of the reachability checks, outside the house at ground level.
const Vec3 kLawn{0.f, 0.f, 15.f};

TEST(HouseNavigation, EveryRoomIsReachableFromTheLawn) {
  HouseFixture h;
  const nav::NavMesh* mesh = h.engine().navmesh();
  ASSERT_NE(mesh, nullptr);
  const char* rooms[] = {"house/ground/lounge",      "house/ground/sofa_room", "house/ground/ground_bedroom",
                         "house/ground/kitchen",     "house/ground/sport_room", "house/ground/washroom",
                         "house/first/first_hall",   "house/first/dressing_room", "house/first/bedroom",
                         "house/first/tv_room",      "house/first/guest_room", "house/first/bathroom",
                         "house/top/top_hall",       "house/top/study",        "house/top/store_room",
                         "house/top/top_toilet",     "house/top/spare_room",   "house/top/utility_room",
                         "house/garden"};
  for (const char* room : rooms) {
    // The room object's own y is taken as its floor height, so moving a room's origin off its
    // floor breaks this test.
    Vec3 c = h.obj(room).transform().position();
    // Somewhere on the room's own floor near its middle (furniture may stand on the very centre).
    auto p = mesh->nearest_point(c, {2.0f, 0.3f, 2.0f});
    // Stops the test before p is dereferenced. The search is kept low because the storeys lie
    // about 3 m apart, and a tall box could answer with another floor.
    ASSERT_TRUE(p) << room << ": no walkable floor near " << c.x << ", " << c.y << ", " << c.z;
    // Tighter than the 0.3 of the search, so a low surface above the floor does not pass for the
    // floor itself.
    EXPECT_NEAR(p->y, c.y, 0.1f) << room;
    EXPECT_TRUE(mesh->has_path(kLawn, *p)) << room << " cannot be reached from the lawn";
  }
}

TEST(HouseNavigation, BedTopsAreIslandsNobodyReaches) {
  HouseFixture h;
  const nav::NavMesh* mesh = h.engine().navmesh();
  ASSERT_NE(mesh, nullptr);
  // Why walking to an object looks for the floor beside it, not for the nearest mesh point.
  Vec3 bed = h.obj("house/first/bedroom/bed").transform().position() + Vec3(0.f, 0.65f, 0.f);
  // The box is only 0.1 in height around a point 0.65 above the bed's origin, so floor at the
  // level of that origin cannot be the answer.
  auto top = mesh->nearest_point(bed, {0.3f, 0.1f, 0.3f});
  ASSERT_TRUE(top) << "no mesh on the bed";
  EXPECT_FALSE(mesh->has_path(kLawn, *top));
}

// The name becomes the test's suffix, where GoogleTest accepts only letters, digits and
// underscores.
struct Trip {
  const char* name;
  Vec3 from, to;
};

class HouseAgent : public ::testing::TestWithParam<Trip> {};

TEST_P(HouseAgent, ArrivesOnAnotherFloor) {
  const Trip& t = GetParam();
  // The start is written into the scene's JSON, so the agent is already in place when the scene
  // loads. std::to_string gives plain decimals, such as -6.000000, which JSON accepts.
  std::string agent = R"({"name": "walker", "position": [)" + std::to_string(t.from.x) + ", " + std::to_string(t.from.y) +
                      ", " + std::to_string(t.from.z) + R"(], "agent": {"speed": 2.5, "acceleration": 8}})";
  HouseFixture h(agent);
  auto& walker = h.f.get<NavAgent>("walker");
  // A negative id means the agent has no place in the crowd; failing here tells that apart from a
  // trip that stopped short.
  ASSERT_GE(walker.crowd_id, 0) << "the agent did not join the crowd";
  ASSERT_TRUE(walker.SetDestination(t.to));
  // Ends on arrival within 0.3 or after 5400 frames, which is 90 seconds at 60 frames a second.
  // Running out is not an error in itself, so the distance is checked again below.
  for (int i = 0; i < 60 * 90 && glm::length(walker.transform().position() - t.to) > 0.3f; ++i) h.engine().frame();
  Vec3 p = walker.transform().position();
  EXPECT_LT(glm::length(p - t.to), 0.3f) << t.name << ": the agent stopped at " << p.x << ", " << p.y << ", " << p.z;
}

// The trips cover both directions: the first two climb from the lawn, the last two come down, for
// example from y = 6.15 to 0.15.
INSTANTIATE_TEST_SUITE_P(
    Floors, HouseAgent,
    ::testing::Values(Trip{"lawn_to_first_floor_bedroom", {0, 0, 14}, {-7.f, 3.15f, -12.f}},
                      Trip{"lawn_to_top_floor_study", {0, 0, 14}, {-6.f, 6.15f, -2.f}},
                      Trip{"top_floor_store_room_to_kitchen", {-6.f, 6.15f, -9.f}, {5.2f, 0.15f, -2.f}},
                      Trip{"bathroom_to_garden", {6.f, 3.15f, -11.f}, {17.f, 0.f, -5.f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ph::test
