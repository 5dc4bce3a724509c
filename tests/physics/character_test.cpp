/*
 * Drives a capsule-shaped character through small scenes of boxes, frame by frame at 60 Hz, and
 * checks where its feet end up. The fixture owns the world and a floor; each test adds its
 * obstacles, makes a controller in that world and calls move once per frame with the wanted
 * velocity. Gravity, stepping up, sliding along walls and being pushed out of solids all happen
 * inside move. Changes to bodies are expected to count from the next move on, without a world
 * step, which is needed only for trigger events.
 */
#include "engine/physics/character_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace ph::physics {
namespace {

constexpr float kDt = 1.f / 60.f;
constexpr float kRadius = 0.3f, kHeight = 1.8f, kStep = 0.35f, kSlope = 50.f;
constexpr float kRest = 0.02f;  // how far above a floor the feet may hover (the skin)

// half holds half the box's edge lengths, so a box spans center - half to center + half on each
// axis.
BodyId add_box(World& w, glm::vec3 center, glm::vec3 half, Motion motion = Motion::Static,
               glm::quat rot = glm::quat(1, 0, 0, 0)) {
  BodyDef d;
  d.shape = Shape::box(half);
  d.motion = motion;
  d.position = center;
  d.rotation = rot;
  return w.add(d);
}

// A 40 x 40 floor whose top is y = 0.
class Character : public ::testing::Test {
 protected:
  Character() { floor = add_box(w, {0, -0.5f, 0}, {20, 0.5f, 20}); }

  // The controller puts its own body into w. Tests keep it as a local variable, so it is destroyed
  // before the fixture's world.
  CharacterController make(glm::vec3 feet = {0, 0, 0}) {
    return CharacterController(w, kRadius, kHeight, kStep, kSlope, feet);
  }
  static void run(CharacterController& c, glm::vec3 velocity, float seconds) {
    // Rounds to whole frames, so 0.5 s gives 30. Cutting off instead could lose a frame whenever
    // the division lands just below a whole number.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) c.move(velocity, kDt);
  }

  World w;
  BodyId floor{};
};

TEST_F(Character, WalksOnAFloorAndStaysOnIt) {
  auto c = make();
  run(c, {3, 0, 0}, 1.f);
  EXPECT_NEAR(c.feet().x, 3.f, 0.02f);
  EXPECT_NEAR(c.feet().z, 0.f, 1e-4f);
  EXPECT_GE(c.feet().y, 0.f);
  EXPECT_LE(c.feet().y, kRest);
  EXPECT_TRUE(c.grounded());
  EXPECT_NEAR(c.velocity().x, 3.f, 0.01f);

  run(c, {0, 0, 0}, 2.f);  // standing still neither sinks nor creeps
  EXPECT_NEAR(c.feet().x, 3.f, 0.02f);
  EXPECT_GE(c.feet().y, 0.f);
  EXPECT_LE(c.feet().y, kRest);
}

TEST_F(Character, FallsWithGravityOntoTheFloor) {
  auto c = make({0, 5, 0});
  // The exact fall in 30 frames is 1.226 m. Frame-wise steps add about 0.5 * 9.81 * 0.5 / 60 =
  // 0.041 m, which fits the tolerance of 0.06 below.
  run(c, {0, 0, 0}, 0.5f);
  EXPECT_FALSE(c.grounded());
  // Explicit Euler drops a little more than the exact 0.5 g t^2.
  EXPECT_NEAR(c.feet().y, 5.f - 0.5f * 9.81f * 0.25f, 0.06f);
  EXPECT_NEAR(c.vertical_speed(), -9.81f * 0.5f, 1e-3f);
  // Falling 5 m takes about 1.01 s, so after 1.5 s in all it has landed.
  run(c, {0, 0, 0}, 1.f);
  EXPECT_TRUE(c.grounded());
  EXPECT_GE(c.feet().y, 0.f);
  EXPECT_LE(c.feet().y, kRest);
  // Exactly zero, not just small: landing has to clear the speed gathered in the fall.
  EXPECT_EQ(c.vertical_speed(), 0.f);

  // Off a ledge at full terminal speed into a thin floor far below: it holds.
  add_box(w, {30, -200.1f, 0}, {5, 0.1f, 5});
  // x = 30 is past the floor's edge at 20. Above 12 m/s one frame covers more than the slab's 0.2
  // m, so testing only the end position of a frame could miss it.
  c.teleport({30, 0, 0});
  run(c, {0, 0, 0}, 8.f);
  EXPECT_TRUE(c.grounded());
  EXPECT_NEAR(c.feet().y, -200.f, kRest);
}

// The angle is measured from the wall's normal: 0 walks straight into it, 80 almost along it.
struct WallCase {
  float thickness, speed, angle_deg;
};

class WallBlocks : public Character, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WallBlocks, NeverPassesAndSlidesAlong) {
  const WallCase p = GetParam();
  // Wall face at x = 2, 3 m tall.
  add_box(w, {2.f + 0.5f * p.thickness, 1.5f, 0}, {0.5f * p.thickness, 1.5f, 20});
  auto c = make();
  const float a = glm::radians(p.angle_deg);
  const glm::vec3 v = p.speed * glm::vec3(std::cos(a), 0, std::sin(a));
  for (int i = 0; i < 120; ++i) {
    c.move(v, kDt);
    // The feet are at the capsule's axis, so they must stop one radius before the wall, at 1.7.
    // The check runs on every frame because the fastest case moves 0.67 m per frame, over six
    // times the wall's thickness.
    ASSERT_LE(c.feet().x, 2.f - kRadius + 1e-3f) << "frame " << i;
  }
  // It must also get to the wall, or standing still would pass.
  EXPECT_GT(c.feet().x, 2.f - kRadius - 0.05f);
  EXPECT_LE(c.feet().y, kRest);
  if (p.angle_deg > 0.f) {
    // 120 frames are 2 s. At 6 m/s and 30 degrees the part along the wall is 3 m/s, so it must
    // have slid at least 0.9 * 6 = 5.4 m.
    EXPECT_GT(c.feet().z, 0.9f * 2.f * p.speed * std::sin(a));  // slid along the wall
  }
}

INSTANTIATE_TEST_SUITE_P(ThinWalls, WallBlocks,
                         ::testing::Values(WallCase{0.1f, 1.5f, 0}, WallCase{0.1f, 6.f, 0}, WallCase{0.2f, 6.f, 0},
                                           WallCase{0.1f, 6.f, 30}, WallCase{0.1f, 6.f, 80},
                                           WallCase{0.1f, 40.f, 10}));

struct WedgeCase {
  float angle_deg, speed;
};

class Wedge : public Character, public ::testing::WithParamInterface<WedgeCase> {};

// Along a wall into a gap that closes in: the sweeps start in contact with both sides, where
// sideways motion can slip past them. It must stop where the gap gets too narrow.
TEST_P(Wedge, NarrowingGapNeverSwallowsIt) {
  add_box(w, {0, 1.5f, -0.5f}, {10, 1.5f, 0.5f});  // wall face at z = 0
  // The negative angle turns the box's -x end towards the wall. Its centre is then set back from
  // the near edge of the face, so that this edge stays at x = 0, z = 0.7 for every angle.
  const glm::quat turn = glm::angleAxis(-glm::radians(GetParam().angle_deg), glm::vec3(0, 1, 0));
  // Its face passes through z = 0.7 at x = 0 and closes in towards -x.
  add_box(w, glm::vec3(0, 1, 0.7f) + turn * glm::vec3(-3, 0, 0.5f), {3, 1, 0.5f}, Motion::Static, turn);
  auto c = make({2, 0, 0.35f});
  // The gap is 0.7 + x * tan(angle) wide and equals the diameter of 0.6 at x = -0.1 / tan(angle):
  // about -1.14 for 5 degrees and -2.86 for 2 degrees.
  const float narrow_at = -0.1f / std::tan(glm::radians(GetParam().angle_deg));  // gap = diameter
  for (int i = 0; i < 240; ++i) {
    // The small speed towards -z keeps it pressed against the straight wall while it walks into
    // the gap.
    c.move({-GetParam().speed, 0, -0.3f}, kDt);
    // Asks the world directly how deep a capsule in the same place sits in other solids. The
    // centre is half a height above the feet, and its own body is left out, since it would overlap
    // itself.
    for (const Contact& k : w.overlaps(Shape::capsule(kRadius, kHeight), c.feet() + glm::vec3(0, 0.5f * kHeight, 0),
                                       glm::quat(1, 0, 0, 0), c.body()))
      ASSERT_LT(k.depth, 1e-3f) << "frame " << i;
  }
  EXPECT_GT(c.feet().x, narrow_at - 0.05f);
  EXPECT_GE(c.feet().y, 0.f);
}

INSTANTIATE_TEST_SUITE_P(Angles, Wedge,
                         ::testing::Values(WedgeCase{2, 4}, WedgeCase{3, 8}, WedgeCase{5, 1}, WedgeCase{5, 4}));

TEST_F(Character, KinematicDoorBlocksUntilMovedAway) {
  // A wall at x = 2 with a 1.2 m gap at z in [-0.6, 0.6], closed by a 0.1 thick kinematic door.
  add_box(w, {2.05f, 1.5f, -5.6f}, {0.05f, 1.5f, 5});
  add_box(w, {2.05f, 1.5f, 5.6f}, {0.05f, 1.5f, 5});
  const BodyId door = add_box(w, {2.05f, 1.1f, 0}, {0.05f, 1.1f, 0.6f}, Motion::Kinematic);
  auto c = make();
  // Without the door it would walk 6 m, far past the wall.
  run(c, {4, 0, 0}, 1.5f);
  EXPECT_LE(c.feet().x, 2.f - kRadius + 1e-3f);
  EXPECT_THAT(c.touched(), ::testing::Contains(door));

  // The door now covers z from 0.6 to 1.8, which leaves the whole 1.2 m gap open for a capsule 0.6
  // wide.
  w.set_transform(door, {2.05f, 1.1f, 1.2f}, glm::quat(1, 0, 0, 0));  // slid open, no step needed
  run(c, {4, 0, 0}, 1.f);
  EXPECT_GT(c.feet().x, 4.f);
  EXPECT_LE(c.feet().y, kRest);
}

TEST_F(Character, DoorClosingIntoItPushesItOut) {
  auto c = make({1.9f, 0, 0});
  run(c, {0, 0, 0}, 0.2f);
  add_box(w, {2.05f, 1.1f, 0}, {0.05f, 1.1f, 0.6f}, Motion::Kinematic);  // overlaps it by 0.2
  // One move without any wanted velocity has to undo the whole overlap. The feet are in front of
  // the door's near face, so the way out is towards -x.
  c.move({0, 0, 0}, kDt);
  EXPECT_LE(c.feet().x, 2.f - kRadius + 1e-3f);
  EXPECT_LE(c.feet().y, kRest);
  run(c, {2, 0, 0}, 0.5f);
  EXPECT_LE(c.feet().x, 2.f - kRadius + 1e-3f);
}

// Standing still it skips its sweeps, yet every change of a solid near it still reaches it.
struct Disturbance {
  const char* name;
  // Plain function pointers are enough, because the lambdas in the table capture nothing and get
  // the bodies as arguments.
  void (*apply)(World&, BodyId floor, BodyId box);
  bool (*holds)(const CharacterController&);
};

class RestingCharacter : public Character, public ::testing::WithParamInterface<Disturbance> {};

TEST_P(RestingCharacter, FeelsEveryChangeOfASolidNearIt) {
  // The near face starts at x = 2.45, a quarter metre from the capsule's side at 2.2, so the box
  // does not touch it until a disturbance moves or enlarges it.
  const BodyId box = add_box(w, {2.5f, 1.1f, 0}, {0.05f, 1.1f, 0.6f}, Motion::Kinematic);
  auto c = make({1.9f, 0, 0});
  run(c, {0, 0, 0}, 0.5f);  // at rest
  const glm::vec3 rested = c.feet();
  run(c, {0, 0, 0}, 0.5f);
  // Confirms that it really is at rest; only then does the change below test whether a resting
  // character notices.
  EXPECT_LT(glm::length(c.feet() - rested), 1e-5f);
  GetParam().apply(w, floor, box);
  run(c, {0, 0, 0}, 0.5f);
  EXPECT_TRUE(GetParam().holds(c)) << "feet at " << c.feet().x << ", " << c.feet().y << ", " << c.feet().z;
}

// The bounds follow from the new positions. The lowered floor has its top at -0.8 + 0.5 = -0.3,
// the moved and the enlarged door both have their near face at x = 2, and the new box has its face
// at z = 0.35 - 0.1 = 0.25.
INSTANTIATE_TEST_SUITE_P(
    Changes, RestingCharacter,
    ::testing::Values(
        Disturbance{"floor_disabled", [](World& w, BodyId f, BodyId) { w.set_enabled(f, false); },
                    [](const CharacterController& c) { return c.feet().y < -0.5f && !c.grounded(); }},
        Disturbance{"floor_lowered", [](World& w, BodyId f, BodyId) { w.set_transform(f, {0, -0.8f, 0}, glm::quat(1, 0, 0, 0)); },
                    [](const CharacterController& c) { return c.feet().y < -0.25f && c.feet().y > -0.31f && c.grounded(); }},
        Disturbance{"floor_removed", [](World& w, BodyId f, BodyId) { w.remove(f); },
                    [](const CharacterController& c) { return c.feet().y < -0.5f; }},
        Disturbance{"door_slides_into_it", [](World& w, BodyId, BodyId b) { w.set_transform(b, {2.05f, 1.1f, 0}, glm::quat(1, 0, 0, 0)); },
                    [](const CharacterController& c) { return c.feet().x <= 2.f - kRadius + 1e-3f; }},
        Disturbance{"door_grows_into_it", [](World& w, BodyId, BodyId b) { w.set_shape(b, Shape::box({0.5f, 1.1f, 0.6f})); },
                    [](const CharacterController& c) { return c.feet().x <= 2.f - kRadius + 1e-3f; }},
        Disturbance{"box_appears_in_it", [](World& w, BodyId, BodyId) { add_box(w, {1.9f, 1.f, 0.35f}, {0.5f, 1.f, 0.1f}); },
                    [](const CharacterController& c) { return c.feet().z <= 0.25f - kRadius + 1e-3f; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Five 0.2 high, 0.3 deep steps from x = 1, then an upper slab at y = 1 from x = 2.5.
void build_stairs(World& w) {
  // Each step is a solid block down to the ground. The first spans x from 1.0 to 1.3 with its top
  // at 0.2, the fifth 2.2 to 2.5 with its top at 1, level with the slab. Each rise of 0.2 is below
  // kStep.
  for (int i = 0; i < 5; ++i) {
    const float top = 0.2f * static_cast<float>(i + 1);
    add_box(w, {1.15f + 0.3f * static_cast<float>(i), 0.5f * top, 0}, {0.15f, 0.5f * top, 1});
  }
  add_box(w, {5.f, 0.5f, 0}, {2.5f, 0.5f, 1});
}

class Stairs : public Character, public ::testing::WithParamInterface<float> {};

TEST_P(Stairs, ClimbsToTheUpperSlabAndWalksBackDown) {
  build_stairs(w);
  auto c = make();
  // Dividing by the speed makes every case walk 5 m, so slow and fast runs end at the same place
  // on the slab.
  run(c, {GetParam(), 0, 0}, 5.f / GetParam());
  EXPECT_GT(c.feet().x, 4.f);
  EXPECT_NEAR(c.feet().y, 1.f, kRest);
  EXPECT_TRUE(c.grounded());

  // Down again: grounded on every frame, never a fall off each step.
  int airborne = 0;
  for (int i = 0; i < static_cast<int>(6.f / GetParam() / kDt); ++i) {
    c.move({-GetParam(), 0, 0}, kDt);
    // Counts frames rather than looking at the end only, since a short hop off a step would be
    // over by then.
    airborne += c.grounded() ? 0 : 1;
  }
  EXPECT_LT(c.feet().x, 0.5f);
  EXPECT_LE(c.feet().y, kRest);
  EXPECT_EQ(airborne, 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, Stairs, ::testing::Values(0.5f, 1.5f, 4.f, 6.f));

struct StepCase {
  float height, speed;
  bool climbs;
};

class Steps : public Character, public ::testing::WithParamInterface<StepCase> {};

// Running makes the rounded bottom meet an edge higher up, where its contact still looks flat.
TEST_P(Steps, ClimbsOnlyUpToTheStepHeight) {
  // 0.34 and 0.37 lie just either side of kStep = 0.35, so a small error in the limit shows up.
  const StepCase p = GetParam();
  // The box reaches 5 m to either side, so the only way past x = 3 is over it.
  add_box(w, {2.5f, 0.5f * p.height, 0}, {0.5f, 0.5f * p.height, 5});
  auto c = make();
  run(c, {p.speed, 0, 0}, 2.f);
  if (p.climbs) {
    EXPECT_GT(c.feet().x, 3.5f);
  } else {
    EXPECT_LE(c.feet().x, 2.f - kRadius + 1e-3f);
    EXPECT_LE(c.feet().y, kRest);
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, Steps,
                         ::testing::Values(StepCase{0.34f, 2, true}, StepCase{0.34f, 9, true},
                                           StepCase{0.37f, 2, false}, StepCase{0.37f, 6, false},
                                           StepCase{0.45f, 6, false}, StepCase{0.45f, 9, false}));

// A ramp rising along +x from the floor at x = 1 to y = 1, then a slab.
float build_ramp(World& w, float angle_deg) {
  const float a = glm::radians(angle_deg);
  // For 30 degrees the ramp covers 1.732 m along x and its face is 2 m long.
  const float run_length = 1.f / std::tan(a), length = 1.f / std::sin(a), thick = 0.1f;
  const glm::quat rot = glm::angleAxis(a, glm::vec3(0, 0, 1));
  // The box's top face runs from (1, 0) to (1 + run, 1).
  const glm::vec3 top_mid{1.f + 0.5f * run_length, 0.5f, 0};
  // The box's centre lies one half thickness below the face, measured along the tilted normal, so
  // the face itself passes through top_mid.
  add_box(w, top_mid - rot * glm::vec3(0, thick, 0), {0.5f * length, thick, 1}, Motion::Static, rot);
  add_box(w, {1.f + run_length + 2.5f, 0.5f, 0}, {2.5f, 0.5f, 1});
  return run_length;
}

TEST_F(Character, WalksUpARampToTheUpperSlab) {
  const float run_length = build_ramp(w, 30.f);
  auto c = make();
  run(c, {2, 0, 0}, 3.f);
  EXPECT_GT(c.feet().x, 1.f + run_length + 0.5f);
  EXPECT_NEAR(c.feet().y, 1.f, kRest);
  EXPECT_TRUE(c.grounded());

  // The face is at y = 0.5 here, so it starts 0.1 above the ramp. The half second that follows
  // lets it settle before the resting place is noted.
  c.teleport({1.f + 0.5f * run_length, 0.6f, 0});  // stood mid-ramp: no sliding down
  run(c, {0, 0, 0}, 0.5f);
  const glm::vec3 rest = c.feet();
  run(c, {0, 0, 0}, 2.f);
  EXPECT_TRUE(c.grounded());
  EXPECT_NEAR(glm::distance(c.feet(), rest), 0.f, 1e-3f);
}

struct SteepCase {
  float angle_deg, speed;
};

class SteepRamp : public Character, public ::testing::WithParamInterface<SteepCase> {};

TEST_P(SteepRamp, IsAWall) {
  // The smallest angle used is 52 degrees, just over the limit of 50 given to the controller.
  build_ramp(w, GetParam().angle_deg);
  auto c = make();
  float highest = 0.f;
  for (int i = 0; i < 180; ++i) {
    c.move({GetParam().speed, 0, 0}, kDt);
    // Keeps the highest point of the whole run, so climbing a little and sliding back is caught
    // too.
    highest = std::max(highest, c.feet().y);
  }
  EXPECT_LE(highest, kRest);
  EXPECT_LT(c.feet().x, 1.f);
  EXPECT_TRUE(c.grounded());
}

INSTANTIATE_TEST_SUITE_P(Angles, SteepRamp,
                         ::testing::Values(SteepCase{52, 2}, SteepCase{52, 6}, SteepCase{70, 0.5f}, SteepCase{70, 6}));

TEST_F(Character, TriggersSeeItAndRaysFromItsEyeSkipIt) {
  BodyDef zone;
  zone.shape = Shape::box({0.5f, 1, 2});
  zone.trigger = true;
  zone.position = {3, 1, 0};
  const BodyId z = w.add(zone);
  const BodyId wall = add_box(w, {8, 1.5f, 0}, {0.1f, 1.5f, 5});
  auto c = make();
  int enters = 0, exits = 0;
  // 90 frames at 4 m/s take it 6 m, right through the zone from x = 2.5 to 3.5 and short of the
  // wall at 7.9.
  for (int i = 0; i < 90; ++i) {
    c.move({4, 0, 0}, kDt);
    w.step();
    // Events are read after each step, as the totals of one enter and one exit cover the whole
    // walk.
    for (const Event& e : w.events()) {
      ASSERT_EQ(e.a, z);
      ASSERT_EQ(e.b, c.body());
      enters += e.kind == Event::TriggerEnter;
      exits += e.kind == Event::TriggerExit;
    }
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  // Starts 1.6 above the feet, inside the capsule, and must still report the wall and not the
  // character.
  const auto hit = w.raycast(c.feet() + glm::vec3(0, 1.6f, 0), {1, 0, 0}, 50.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall);
  // From 2 m behind, a 3 m ray runs from about x = 4 to 7: it passes through the character and
  // ends before the wall. With the body left out it hits nothing; without that, the next line
  // expects the character.
  EXPECT_FALSE(w.raycast(c.feet() + glm::vec3(-2, 1, 0), {1, 0, 0}, 3.f, c.body()));
  EXPECT_EQ(w.raycast(c.feet() + glm::vec3(-2, 1, 0), {1, 0, 0}, 3.f)->body, c.body());
}

TEST_F(Character, JumpsAndLands) {
  auto c = make();
  run(c, {0, 0, 0}, 0.1f);
  ASSERT_TRUE(c.grounded());
  c.jump(4.f);
  float peak = 0.f;
  for (int i = 0; i < 120; ++i) {
    c.move({0, 0, 0}, kDt);
    peak = std::max(peak, c.feet().y);
  }
  // The peak is v * v / (2 g) = 16 / 19.62 = 0.82 m. Up and down takes about 0.82 s, so the 2 s
  // loop also covers the landing.
  EXPECT_NEAR(peak, 16.f / (2.f * 9.81f), 0.05f);
  EXPECT_TRUE(c.grounded());
  EXPECT_LE(c.feet().y, kRest);
}

TEST(CharacterSetup, RejectsBadDimensionsAndOwnsItsBody) {
  World w;
  EXPECT_THROW(CharacterController(w, 0.f, 1.8f, 0.35f, 50.f, {}), std::invalid_argument);
  // Two round ends of radius 0.5 need a height of 1.0, more than the 0.8 given.
  EXPECT_THROW(CharacterController(w, 0.5f, 0.8f, 0.35f, 50.f, {}), std::invalid_argument);
  EXPECT_THROW(CharacterController(w, 0.3f, 1.8f, 0.35f, 95.f, {}), std::invalid_argument);
  EXPECT_THROW(CharacterController(w, 0.3f, 1.8f, 0.35f, 50.f, {NAN, 0, 0}), std::invalid_argument);
  {
    CharacterController c(w, 0.3f, 1.8f, 0.35f, 50.f, {1, 0, 2}, 77);
    EXPECT_EQ(w.user(c.body()), 77u);
    // Exactly one body also shows that the constructors that threw above left nothing behind in
    // the world.
    EXPECT_EQ(w.body_count(), 1u);
    EXPECT_THROW(c.move({NAN, 0, 0}, kDt), std::invalid_argument);
  }
  // The controller's scope has ended, so its destructor must have taken the body out.
  EXPECT_EQ(w.body_count(), 0u);
}

TEST_F(Character, WalksThroughADoorwayWhoseLintelIsBelowHeadPlusStep) {
  // A wall at x = 2 with a 1 m wide, 2.0 m high doorway: head (1.8) + step (0.35) is above it.
  add_box(w, {2.05f, 1.5f, -5.5f}, {0.05f, 1.5f, 5});
  add_box(w, {2.05f, 1.5f, 5.5f}, {0.05f, 1.5f, 5});
  // Raising the capsule by the full step of 0.35 puts its head at 2.15, into the lintel at 2.0.
  // Walking through therefore works only if a step that is not needed does not block the way.
  add_box(w, {2.05f, 2.5f, 0}, {0.05f, 0.5f, 0.5f});  // the lintel, from 2.0 up
  auto c = make();
  run(c, {3, 0, 0}, 2.f);
  EXPECT_GT(c.feet().x, 3.f);
  EXPECT_LE(c.feet().y, kRest);
}

}  // namespace
}  // namespace ph::physics
