// The house's doors: a closed leaf blocks the way (its collider turns with it when the animator
// swings the door), and a door zone opens its door for a navigation agent and closes it after.
#include <gtest/gtest.h>

#include "interaction/auto_door.h"
#include "house/house_fixture.h"
#include "interaction/door_swing.h"
#include "platform/animator.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace ph::test {
namespace {

struct DoorCase {
  const char* door;   // path of the door object
  Vec3 eye, dir;      // a ray through the doorway
};

class HouseDoor : public ::testing::TestWithParam<DoorCase> {};

bool ray_hits(const DoorCase& c, GameObject& door) {
  auto hit = Physics::Raycast(c.eye, c.dir, 2.5f);
  for (GameObject* g = hit ? hit->game_object() : nullptr; g; g = g->parent())
    if (g == &door) return true;
  return false;
}

TEST_P(HouseDoor, ClosedBlocksTheDoorwayAndOpenLeavesItFree) {
  const DoorCase& c = GetParam();
  HouseFixture h;
  GameObject& door = h.obj(c.door);
  EXPECT_TRUE(ray_hits(c, door)) << c.door << " closed should fill its doorway";
  ASSERT_TRUE(door_swing::open(door));
  h.engine().run_frames(90);
  EXPECT_TRUE(door_swing::is_open(door));
  EXPECT_TRUE(door_swing::settled(door));
  EXPECT_FALSE(ray_hits(c, door)) << c.door << " open still stands in its doorway";
  ASSERT_TRUE(door_swing::close(door));
  h.engine().run_frames(90);
  EXPECT_FALSE(door_swing::is_open(door));
  EXPECT_TRUE(ray_hits(c, door)) << c.door << " closed again should fill its doorway";
}

// One door of each animator style the door controller drives.
INSTANTIATE_TEST_SUITE_P(
    Styles, HouseDoor,
    ::testing::Values(DoorCase{"house/ground/main_door", {0.f, 1.2f, 2.f}, {0, 0, -1}},          // bools is_door_*
                      DoorCase{"house/ground/door2", {8.5f, 1.2f, -3.f}, {1, 0, 0}},             // states
                      DoorCase{"house/ground/door5", {2.5f, 1.2f, -8.f}, {1, 0, 0}},             // bools open/close
                      DoorCase{"house/top/top_door3", {2.5f, 7.3f, -12.f}, {1, 0, 0}},           // bools, top floor
                      DoorCase{"house/main_gate", {0.7f, 1.0f, 21.5f}, {0, 0, -1}}),              // two leaves
    [](const auto& info) {
      std::string n = info.param.door;
      return n.substr(n.rfind('/') + 1);
    });

// The teacher's way from the lounge into the ground-floor bedroom goes through door4.
const char* kWalker = R"({"name": "walker", "position": [0, 0.15, -7], "agent": {"speed": 2, "acceleration": 8}})";
const Vec3 kBedroom{-7.f, 0.15f, -8.f};

TEST(AutoDoor, OpensForAnAgentAndClosesBehindIt) {
  HouseFixture h(kWalker);
  GameObject& door = h.obj("house/ground/door4");
  auto& walker = h.f.get<NavAgent>("walker");
  ASSERT_TRUE(walker.SetDestination(kBedroom));
  bool opened = false;
  for (int i = 0; i < 60 * 20 && glm::length(walker.transform().position() - kBedroom) > 0.3f; ++i) {
    h.engine().frame();
    opened = opened || door_swing::is_open(door);
  }
  ASSERT_LT(glm::length(walker.transform().position() - kBedroom), 0.3f);
  EXPECT_TRUE(opened) << "door4 never opened for the agent";
  h.engine().run_frames(120);
  EXPECT_FALSE(door_swing::is_open(door)) << "door4 stayed open after the agent had gone";
  EXPECT_FALSE(h.f.get<AutoDoor>("house/ground/door4_zone").holding());
}

TEST(AutoDoor, LeavesADoorOpenThatWasOpenAlready) {
  HouseFixture h(kWalker);
  GameObject& door = h.obj("house/ground/door4");
  door_swing::open(door);  // as the player's action button would
  auto& walker = h.f.get<NavAgent>("walker");
  ASSERT_TRUE(walker.SetDestination(kBedroom));
  h.engine().run_frames(60 * 12);
  EXPECT_TRUE(door_swing::is_open(door));
}

TEST(AutoDoor, DoorControlStyleBoolsStillWorkAfterItClosedTheDoor) {
  // The door controller sets "is_door_open"/"is_door_close" on its own; after the zone has
  // opened and closed a bools door for an agent the same bools still swing it.
  HouseFixture h(R"({"name": "walker", "position": [-2, 0.15, -3], "agent": {"speed": 2, "acceleration": 8}})");
  GameObject& door = h.obj("house/ground/door1");
  auto& walker = h.f.get<NavAgent>("walker");
  ASSERT_TRUE(walker.SetDestination({-7.f, 0.15f, -2.f}));
  h.engine().run_frames(60 * 12);
  ASSERT_FALSE(door_swing::is_open(door));
  auto* a = door.get<Animator>();
  a->SetBool("is_door_open", true);
  a->SetBool("is_door_close", false);
  h.engine().run_frames(60);
  EXPECT_EQ(a->current_state(), "open");
}

}  // namespace
}  // namespace ph::test
