#include "engine/physics/physics_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ph::physics {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

BodyDef box(glm::vec3 pos, glm::vec3 half, Motion motion = Motion::Static, bool trigger = false) {
  BodyDef d;
  d.shape = Shape::box(half);
  d.motion = motion;
  d.trigger = trigger;
  d.position = pos;
  return d;
}

void move_to(World& w, BodyId id, glm::vec3 pos) { w.set_transform(id, pos, glm::quat(1, 0, 0, 0)); }

// --- Events -------------------------------------------------------------------------------------

struct PassCase {
  std::string name;
  Shape mover;
  bool mover_is_trigger;
};

class TriggerPass : public ::testing::TestWithParam<PassCase> {};

// The mover's extent along x is 0.25 for every shape, so it overlaps the zone [-1, 1] exactly for
// x in [-1.25, 1.25]. It starts so that the first overlapping and first clear positions are only
// 5 mm past those bounds: well inside Bullet's contact-breaking distance.
TEST_P(TriggerPass, EntersAndExitsOnTheExactSteps) {
  const PassCase& c = GetParam();
  World w;
  // A solid zone when the mover is the trigger: a sensor carried across a static block.
  const BodyId zone = w.add(box({0, 0, 0}, {1, 1, 1}, Motion::Static, !c.mover_is_trigger));
  BodyDef d;
  d.shape = c.mover;
  d.motion = Motion::Kinematic;
  d.trigger = c.mover_is_trigger;
  d.position = {-3.045f, 0, 0};
  const BodyId mover = w.add(d);

  std::vector<std::pair<int, Event>> seen;
  for (int k = 0; k <= 60; ++k) {
    move_to(w, mover, {-3.045f + 0.1f * static_cast<float>(k), 0, 0});
    w.step();
    for (const Event& e : w.events()) seen.emplace_back(k, e);
  }
  const BodyId trigger = c.mover_is_trigger ? mover : zone, other = c.mover_is_trigger ? zone : mover;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 18);  // x = -1.245
  EXPECT_EQ(seen[0].second, (Event{Event::TriggerEnter, trigger, other}));
  EXPECT_EQ(seen[1].first, 43);  // x = 1.255
  EXPECT_EQ(seen[1].second, (Event{Event::TriggerExit, trigger, other}));
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriggerPass,
                         ::testing::Values(PassCase{"KinematicBox", Shape::box({0.25f, 0.25f, 0.25f}), false},
                                           PassCase{"KinematicCapsule", Shape::capsule(0.25f, 1.5f), false},
                                           PassCase{"KinematicCylinder", Shape::cylinder(0.25f, 1.f), false},
                                           PassCase{"KinematicTriggerOverSolid", Shape::box({0.25f, 0.25f, 0.25f}), true}),
                         [](const auto& info) { return info.param.name; });

TEST(TriggerEvents, RotatedZoneExitsWhenTheMoverLeavesItsTrueShape) {
  // A zone turned 45 degrees: its bounding box is much larger than the shape itself.
  World w;
  BodyDef zone = box({0, 0, 0}, {1, 1, 1}, Motion::Static, true);
  zone.rotation = glm::angleAxis(glm::radians(45.f), glm::vec3(0, 1, 0));
  const BodyId z = w.add(zone);
  const BodyId m = w.add(box({0, 0, 0}, {0.1f, 0.1f, 0.1f}, Motion::Kinematic));
  w.step();
  ASSERT_THAT(w.events(), ElementsAre(Event{Event::TriggerEnter, z, m}));
  move_to(w, m, {1.3f, 0, 1.3f});  // inside the bounding box, outside the rotated square
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::TriggerExit, z, m}));
}

TEST(TriggerEvents, DisablingOrRemovingInsideSendsNoExitAndEnablingEntersNextStep) {
  World w;
  const BodyId zone = w.add(box({0, 0, 0}, {1, 1, 1}, Motion::Static, true));
  const BodyId a = w.add(box({0, 0, 0}, {0.2f, 0.2f, 0.2f}, Motion::Kinematic));
  w.step();
  ASSERT_THAT(w.events(), ElementsAre(Event{Event::TriggerEnter, zone, a}));

  w.set_enabled(a, false);
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());

  w.set_enabled(a, true);
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::TriggerEnter, zone, a}));
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());

  // Moved out while disabled: nothing on disable, nothing on re-enable outside.
  w.set_enabled(a, false);
  move_to(w, a, {5, 0, 0});
  w.step();
  w.set_enabled(a, true);
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());

  // Disabling the zone behaves the same from its side.
  move_to(w, a, {0, 0, 0});
  w.step();
  ASSERT_THAT(w.events(), ElementsAre(Event{Event::TriggerEnter, zone, a}));
  w.set_enabled(zone, false);
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());
  w.set_enabled(zone, true);
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::TriggerEnter, zone, a}));

  // Removal is silent; a body added already inside enters on the next step.
  w.remove(a);
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());
  const BodyId b = w.add(box({0.5f, 0, 0}, {0.2f, 0.2f, 0.2f}, Motion::Kinematic));
  EXPECT_THAT(w.events(), IsEmpty());
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::TriggerEnter, zone, b}));
}

TEST(TriggerEvents, StaticPairsNeverReport) {
  World w;
  const BodyId zone = w.add(box({0, 0, 0}, {1, 1, 1}, Motion::Static, true));
  w.add(box({0.5f, 0, 0}, {1, 1, 1}));
  w.add(box({-0.5f, 0, 0}, {1, 1, 1}, Motion::Static, true));
  const BodyId mover = w.add(box({5, 0, 0}, {0.5f, 0.5f, 0.5f}));
  for (int k = 0; k < 10; ++k) {
    move_to(w, mover, {5.f - static_cast<float>(k), 0, 0});  // a static body dragged through the zone
    w.step();
    EXPECT_THAT(w.events(), IsEmpty()) << "step " << k;
  }
  w.set_enabled(zone, false);
  w.set_enabled(zone, true);
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());
}

TEST(CollisionEvents, BeginOncePerContactStart) {
  World w;
  const BodyId wall = w.add(box({0, 0, 0}, {0.5f, 1, 1}));
  const BodyId door = w.add(box({3, 0, 0}, {0.5f, 1, 1}, Motion::Kinematic));
  const BodyId cart = w.add(box({-3, 0, 0}, {0.5f, 0.5f, 0.5f}, Motion::Kinematic));
  // Within reach of Bullet's contact threshold, but not touching.
  move_to(w, door, {1.01f, 0, 0});
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());

  move_to(w, door, {1.f, 0, 0});  // faces flush
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::CollisionBegin, wall, door}));
  for (float x : {0.95f, 0.9f, 1.f}) {  // still in contact, pressing in and out
    move_to(w, door, {x, 0, 0});
    w.step();
    EXPECT_THAT(w.events(), IsEmpty()) << x;
  }
  move_to(w, door, {1.005f, 0, 0});  // contact ends silently
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());
  move_to(w, door, {0.99f, 0, 0});
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::CollisionBegin, wall, door}));

  // Kinematic against kinematic reports too.
  move_to(w, cart, {1.99f, 0, 0});
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::CollisionBegin, door, cart}));
}

// A capsule and a box in every kind of pose, many of them within millimetres of touching: the
// world reports a contact exactly when their bounds meet and Bullet's own test says they touch.
TEST(CollisionEvents, CapsuleAndBoxTouchExactlyWhenBulletSaysSo) {
  std::mt19937 rng(11);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto turn = [&] { return glm::normalize(glm::quat(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1))); };
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld reference(&dispatcher, &broadphase, &config);
  struct Touch : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                             int, int) override {
      touching = touching || cp.getDistance() <= 1e-3f;
      return 0;
    }
  };
  int touching = 0, apart = 0;
  for (int i = 0; i < 3000; ++i) {
    const glm::vec3 half{uniform(0.05f, 1.5f), uniform(0.05f, 1.5f), uniform(0.05f, 1.5f)};
    const float radius = uniform(0.1f, 0.5f), height = 2.f * radius + uniform(0.f, 1.5f);
    const glm::quat box_turn = i % 3 == 0 ? glm::quat(1, 0, 0, 0) : turn();
    const glm::quat capsule_turn = i % 2 == 0 ? glm::quat(1, 0, 0, 0) : turn();
    // Standing on the box's top face (a teacher on the floor), just above or in it, or anywhere near.
    glm::vec3 at = i % 4 == 0 ? glm::vec3(uniform(-half.x, half.x), half.y + 0.5f * height + uniform(-2e-3f, 3e-3f),
                                          uniform(-half.z, half.z))
                              : glm::vec3(uniform(-2.5f, 2.5f), uniform(-2.5f, 2.5f), uniform(-2.5f, 2.5f));
    if (i % 4 == 0) at = box_turn * at;
    const glm::quat standing = i % 4 == 0 ? box_turn : capsule_turn;

    World w;
    BodyDef b = box({0, 0, 0}, half);
    b.rotation = box_turn;
    const BodyId solid = w.add(b);
    BodyDef c;
    c.shape = Shape::capsule(radius, height);
    c.motion = Motion::Kinematic;
    c.position = at;
    c.rotation = standing;
    const BodyId mover = w.add(c);
    w.step();
    const bool reported = w.events() == std::vector<Event>{Event{Event::CollisionBegin, solid, mover}};

    btBoxShape box_shape({half.x, half.y, half.z});
    box_shape.setMargin(std::min(0.01f, 0.1f * std::min({half.x, half.y, half.z})));
    btCapsuleShape capsule_shape(radius, height - 2.f * radius);
    btCollisionObject box_object, capsule_object;
    box_object.setCollisionShape(&box_shape);
    box_object.setWorldTransform(btTransform(btQuaternion(box_turn.x, box_turn.y, box_turn.z, box_turn.w)));
    capsule_object.setCollisionShape(&capsule_shape);
    capsule_object.setWorldTransform(
        btTransform(btQuaternion(standing.x, standing.y, standing.z, standing.w), btVector3(at.x, at.y, at.z)));
    // Bullet's test, for bodies whose exact bounds meet (the world's cheap first test).
    btVector3 box_lo, box_hi, capsule_lo, capsule_hi;
    box_shape.getAabb(box_object.getWorldTransform(), box_lo, box_hi);
    capsule_shape.getAabb(capsule_object.getWorldTransform(), capsule_lo, capsule_hi);
    Touch bullet;
    if (TestAabbAgainstAabb2(box_lo, box_hi, capsule_lo, capsule_hi))
      reference.contactPairTest(&box_object, &capsule_object, bullet);
    ASSERT_EQ(reported, bullet.touching) << "case " << i;
    (bullet.touching ? touching : apart) += 1;
  }
  EXPECT_GT(touching, 600);  // both answers well represented
  EXPECT_GT(apart, 600);
}

// --- Ray casts ----------------------------------------------------------------------------------

class Rays : public ::testing::Test {
 protected:
  // Boxes along +x whose near faces are at x = 2, 4, 6.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      BodyDef d = box({2.5f + 2.f * static_cast<float>(i), 0, 0}, {0.5f, 0.5f, 0.5f});
      d.user = 100u + static_cast<uint64_t>(i);
      wall[i] = w.add(d);
    }
  }
  World w;
  BodyId wall[3]{};
};

TEST_F(Rays, NearestHitWithinMaxLength) {
  auto hit = w.raycast({0, 0.1f, 0.2f}, {2, 0, 0}, 100.f);  // direction need not be unit length
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall[0]);
  EXPECT_EQ(hit->user, 100u);
  EXPECT_NEAR(hit->distance, 2.f, 1e-3f);
  EXPECT_NEAR(glm::distance(hit->point, glm::vec3(2, 0.1f, 0.2f)), 0.f, 1e-3f);
  EXPECT_NEAR(glm::dot(hit->normal, glm::vec3(-1, 0, 0)), 1.f, 1e-3f);

  EXPECT_FALSE(w.raycast({0, 0, 0}, {1, 0, 0}, 1.99f));
  EXPECT_TRUE(w.raycast({0, 0, 0}, {1, 0, 0}, 2.01f));
  EXPECT_FALSE(w.raycast({0, 0, 0}, {-1, 0, 0}, 100.f));
  EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 0}, 100.f));
  EXPECT_FALSE(w.raycast({0, 0, 0}, {1, 0, 0}, 0.f));
  EXPECT_EQ(w.raycast({0, 0, 0}, {1, 0, 0}, INFINITY)->body, wall[0]);

  const auto all = w.raycast_all({0, 0, 0}, {1, 0, 0}, 5.f);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].body, wall[0]);
  EXPECT_EQ(all[1].body, wall[1]);
  EXPECT_NEAR(all[1].distance, 4.f, 1e-3f);
}

TEST_F(Rays, SkipsTriggersDisabledIgnoredAndBodiesHoldingTheOrigin) {
  w.add(box({1, 0, 0}, {0.2f, 1, 1}, Motion::Static, true));  // trigger in front
  BodyDef player;
  player.shape = Shape::capsule(0.3f, 1.8f);
  player.motion = Motion::Kinematic;
  player.position = {0, -1.5f, 0};
  player.center = {0, 0.9f, 0};  // eye at y = 0 sits in the upper half
  const BodyId me = w.add(player);

  auto hit = w.raycast({0, 0, 0}, {1, 0, 0}, 100.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall[0]);
  // From anywhere inside, any way out (Bullet itself reports some of these at distance 0).
  for (glm::vec3 eye : {glm::vec3(0, 0, 0), glm::vec3(0.2f, -0.6f, 0.1f), glm::vec3(0.1f, -1.1f, -0.1f)})
    for (glm::vec3 dir : {glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(-1, -1, 0.3f), glm::vec3(0, 0, -1)}) {
      hit = w.raycast(eye, dir, 100.f);
      EXPECT_TRUE(!hit || hit->body != me) << "from " << eye.x << ", " << eye.y << ", " << eye.z;
    }

  w.set_enabled(wall[0], false);
  hit = w.raycast({0, 0, 0}, {1, 0, 0}, 100.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall[1]);
  EXPECT_EQ(w.raycast({0, 0, 0}, {1, 0, 0}, 100.f, wall[1])->body, wall[2]);

  // From outside, the capsule is an ordinary target.
  hit = w.raycast({-3, 0, 0}, {1, 0, 0}, 100.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, me);
  EXPECT_NEAR(hit->distance, 2.7f, 1e-3f);
  EXPECT_FALSE(w.raycast({-3, 0, 0}, {1, 0, 0}, 4.f, me));
}

TEST_F(Rays, SeeMovesBeforeAnyStep) {
  const BodyId mover = w.add(box({0, 5, 0}, {0.5f, 0.5f, 0.5f}, Motion::Kinematic));
  move_to(w, mover, {1, 0, 0});  // now in front of the walls
  auto hit = w.raycast({0, 0, 0}, {1, 0, 0}, 100.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, mover);
  EXPECT_NEAR(hit->distance, 0.5f, 1e-3f);

  move_to(w, wall[0], {2.5f, 3, 0});  // statics move too
  move_to(w, mover, {1, 5, 0});
  hit = w.raycast({0, 0, 0}, {1, 0, 0}, 100.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall[1]);
  EXPECT_EQ(w.raycast({2.5f, 0, 0}, {0, 1, 0}, 10.f)->body, wall[0]);
}

// Many rotated boxes, capsules and cylinders round an empty middle, some of them triggers or
// disabled; rays from the middle every way. Bullet's own closest-hit ray over the same solid,
// enabled shapes is the reference: the same body or a miss, at the same distance (the two differ
// only within the rounding Bullet gives box edges, so a near tie may name either body).
TEST(RaysAgainstBullet, SameBodyAndDistanceForEveryRayHitOrMiss) {
  std::mt19937 rng(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  World w;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld reference(&dispatcher, &broadphase, &config);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::map<const btCollisionObject*, BodyId> id_of;
  for (int i = 0; i < 300; ++i) {
    BodyDef d;
    const int kind = i % 5;
    d.shape = kind == 3 ? Shape::capsule(uniform(0.2f, 0.6f), uniform(1.4f, 2.f))
              : kind == 4 ? Shape::cylinder(uniform(0.2f, 0.8f), uniform(0.3f, 2.f))
                          : Shape::box({uniform(0.1f, 1.5f), uniform(0.1f, 1.5f), uniform(0.1f, 1.5f)});
    const glm::vec3 way = glm::normalize(glm::vec3(uniform(-1, 1), uniform(-0.4f, 0.6f), uniform(-1, 1)));
    d.position = glm::vec3(0, 1, 0) + way * uniform(6.f, 40.f);
    d.rotation = glm::angleAxis(uniform(0, 6.3f), glm::normalize(glm::vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)) + 0.01f));
    d.motion = i % 7 == 0 ? Motion::Kinematic : Motion::Static;
    d.trigger = i % 11 == 0;
    const BodyId id = w.add(d);
    if (i % 13 == 0) w.set_enabled(id, false);
    if (d.trigger || i % 13 == 0) continue;
    const Shape& s = d.shape;
    if (s.kind == ShapeKind::Box) {
      auto b = std::make_unique<btBoxShape>(btVector3(s.half_extents.x, s.half_extents.y, s.half_extents.z));
      b->setMargin(0.001f);  // all but sharp: Bullet misses some rays on a box with none
      shapes.push_back(std::move(b));
    } else if (s.kind == ShapeKind::Capsule) {
      shapes.push_back(std::make_unique<btCapsuleShape>(s.radius, s.height - 2 * s.radius));
    } else {
      auto c = std::make_unique<btCylinderShape>(btVector3(s.radius, 0.5f * s.height, s.radius));
      c->setMargin(std::min(0.01f, 0.1f * std::min(s.radius, 0.5f * s.height)));  // the world's own rounding
      shapes.push_back(std::move(c));
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    const glm::quat r = glm::normalize(d.rotation);
    o->setWorldTransform(btTransform(btQuaternion(r.x, r.y, r.z, r.w), btVector3(d.position.x, d.position.y, d.position.z)));
    reference.addCollisionObject(o.get());
    id_of[o.get()] = id;
    objects.push_back(std::move(o));
  }
  reference.updateAabbs();

  int hits = 0, misses = 0;
  for (int i = 0; i < 3000; ++i) {
    const glm::vec3 from = glm::vec3(uniform(-1, 1), uniform(0, 2), uniform(-1, 1));
    const glm::vec3 dir = glm::normalize(glm::vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
    const float length = 10000.f;
    const glm::vec3 to = from + dir * length;
    btCollisionWorld::ClosestRayResultCallback expected(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z));
    expected.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    reference.rayTest(expected.m_rayFromWorld, expected.m_rayToWorld, expected);
    const auto hit = w.raycast(from, dir, length);
    ASSERT_EQ(hit.has_value(), expected.hasHit()) << "ray " << i << " body " << (hit ? hit->body : 0) << " d " << (hit ? hit->distance : 0);
    if (!hit) {
      ++misses;
      continue;
    }
    ++hits;
    const float expected_distance = expected.m_closestHitFraction * length;
    EXPECT_NEAR(hit->distance, expected_distance, 2e-2f) << "ray " << i << " body " << hit->body << " expected " << id_of.at(expected.m_collisionObject);
    if (std::abs(hit->distance - expected_distance) > 1e-3f) continue;  // a near tie at an edge
    EXPECT_EQ(hit->body, id_of.at(expected.m_collisionObject)) << "ray " << i;
    EXPECT_NEAR(glm::length(hit->normal), 1.f, 1e-4f);
    EXPECT_LT(glm::dot(hit->normal, dir), 0.f);
  }
  EXPECT_GT(hits, 300);
  EXPECT_GT(misses, 300);
}

// Cut at the scene's bounds, an endless ray still reaches whatever is far off.
TEST(RaysAgainstBullet, FarBodiesAreHitAndTheSkyIsMissed) {
  World w;
  w.add(box({0, 0, 0}, {1, 1, 1}));
  const BodyId far = w.add(box({9000, 0, 0}, {1, 1, 1}));
  auto hit = w.raycast({5, 0, 0}, {1, 0, 0}, INFINITY);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, far);
  EXPECT_NEAR(hit->distance, 8994.f, 1e-2f);
  EXPECT_FALSE(w.raycast({5, 0, 0}, {0, 1, 0}, INFINITY));
  EXPECT_FALSE(w.raycast({5, 0, 0}, {1, 0, 0}, 8990.f));
  EXPECT_FALSE(World().raycast({0, 0, 0}, {1, 0, 0}, 10.f));  // an empty world
}

TEST(SolidChanges, SeenOnlyNearTheBoxAfterTheStampAndNeverForTriggersOrTheIgnoredBody) {
  World w;
  const BodyId near = w.add(box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Motion::Kinematic));
  const BodyId zone = w.add(box({0, 0, 0}, {2, 2, 2}, Motion::Static, true));
  const BodyId far = w.add(box({50, 0, 0}, {0.5f, 0.5f, 0.5f}, Motion::Kinematic));
  const glm::vec3 lo{-1, -1, -1}, hi{1, 1, 1};
  uint64_t stamp = w.solid_change_stamp();
  EXPECT_FALSE(w.solid_changed_near(lo, hi, stamp));

  move_to(w, far, {60, 0, 0});
  move_to(w, zone, {0.5f, 0, 0});
  EXPECT_FALSE(w.solid_changed_near(lo, hi, stamp));
  move_to(w, far, {1.2f, 0, 0});  // its new bounds reach into the box
  EXPECT_TRUE(w.solid_changed_near(lo, hi, stamp));
  stamp = w.solid_change_stamp();
  move_to(w, far, {60, 0, 0});  // and its old ones count when it leaves
  EXPECT_TRUE(w.solid_changed_near(lo, hi, stamp));

  stamp = w.solid_change_stamp();
  move_to(w, near, {0.1f, 0, 0});
  EXPECT_FALSE(w.solid_changed_near(lo, hi, stamp, near));
  EXPECT_TRUE(w.solid_changed_near(lo, hi, stamp));
  stamp = w.solid_change_stamp();
  w.set_enabled(near, false);
  EXPECT_TRUE(w.solid_changed_near(lo, hi, stamp));

  stamp = w.solid_change_stamp();
  for (int i = 0; i < 2000; ++i) move_to(w, far, {60.f + static_cast<float>(i % 2), 0, 0});
  EXPECT_TRUE(w.solid_changed_near(lo, hi, stamp)) << "too old to know: answered as changed";
}

// A door set again where it stands, every frame: each time is a change near it, the latest one
// alone as much as all of them, and a repeat of a change too old to keep still answers "changed".
TEST(SolidChanges, ABodySetAgainWhereItIsChangesEachTime) {
  World w;
  const BodyId door = w.add(box({0, 0, 0}, {0.5f, 1, 0.05f}, Motion::Kinematic));
  const BodyId far = w.add(box({50, 0, 0}, {0.5f, 0.5f, 0.5f}, Motion::Kinematic));
  const glm::vec3 lo{-1, -1, -1}, hi{1, 1, 1};
  std::vector<uint64_t> stamps;
  for (int i = 0; i < 4; ++i) {
    stamps.push_back(w.solid_change_stamp());
    move_to(w, door, {0, 0, 0});
    move_to(w, far, {50.f + static_cast<float>(i), 0, 0});
  }
  for (uint64_t since : stamps) {
    EXPECT_TRUE(w.solid_changed_near(lo, hi, since)) << "since " << since;
    EXPECT_TRUE(w.solid_changed_along({-2, 0, 0}, {2, 0, 0}, 0.f, since)) << "since " << since;
    EXPECT_FALSE(w.solid_changed_near(lo, hi, since, door)) << "since " << since;
  }
  const uint64_t before_the_last = w.solid_change_stamp();
  move_to(w, door, {0, 0, 0});
  EXPECT_TRUE(w.solid_changed_near(lo, hi, before_the_last));
  const uint64_t after_the_last = w.solid_change_stamp();
  for (int i = 0; i < 600; ++i) move_to(w, far, {60.f + static_cast<float>(i % 2), 0, 0});
  EXPECT_FALSE(w.solid_changed_near(lo, hi, w.solid_change_stamp() - 500));
  EXPECT_TRUE(w.solid_changed_near(lo, hi, after_the_last - 1)) << "too old to know: answered as changed";
}

// Along a diagonal segment, whose box is a whole square: only a change the segment meets counts.
TEST(SolidChanges, AlongASegmentOnlyWhatItMeets) {
  struct Case {
    const char* what;
    glm::vec3 to;  // where a small box moves, from 50 m along -z (the bounds of both ends count)
    bool seen;
  };
  const Case cases[] = {
      {"on the segment", {5, 0, 5}, true},
      {"in its box, off the segment", {8, 0, 2}, false},
      {"just past its end", {10.6f, 0, 10.6f}, false},
      {"within the pad of its end", {10.3f, 0, 10.3f}, true},
      {"over it, out of reach", {5, 3, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    const BodyId b = w.add(box(c.to - glm::vec3(0, 0, 50), {0.25f, 0.25f, 0.25f}, Motion::Kinematic));
    const uint64_t stamp = w.solid_change_stamp();
    move_to(w, b, c.to);
    EXPECT_EQ(w.solid_changed_along({0, 0, 0}, {10, 0, 10}, 0.1f, stamp), c.seen);
    EXPECT_FALSE(w.solid_changed_along({0, 0, 0}, {10, 0, 10}, 0.1f, stamp, b)) << "the ignored body";
    EXPECT_FALSE(w.solid_changed_along({0, 0, 0}, {10, 0, 10}, 0.1f, w.solid_change_stamp()));
  }
}

TEST(Transforms, ScaleRotationAndCenterPlaceTheShape) {
  World w;
  BodyDef d = box({10, 0, 0}, {0.5f, 0.5f, 0.5f});
  d.center = {1, 0, 0};
  d.rotation = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));  // local +x -> world -z
  d.scale = {2, 1, 1};
  const BodyId id = w.add(d);
  // Centre at (10, 0, -2); half extents 1 along world z, 0.5 along x.
  EXPECT_NEAR(w.raycast({10, 0, 5}, {0, 0, -1}, 20.f)->distance, 6.f, 1e-3f);
  EXPECT_NEAR(w.raycast({5, 0, -2}, {1, 0, 0}, 20.f)->distance, 4.5f, 1e-3f);

  w.set_transform(id, {10, 0, 0}, glm::quat(1, 0, 0, 0), {1, 3, 1});  // unrotated, 1.5 tall
  EXPECT_NEAR(w.raycast({11, 5, 0}, {0, -1, 0}, 20.f)->distance, 3.5f, 1e-3f);
  w.set_shape(id, Shape::cylinder(0.5f, 1.f));  // keeps the scale: 3 tall, centred on the body
  EXPECT_NEAR(w.raycast({10, 5, 0}, {0, -1, 0}, 20.f)->distance, 3.5f, 1e-3f);

  BodyDef cap;
  cap.shape = Shape::capsule(0.5f, 2.f);
  cap.position = {0, 10, 0};
  cap.scale = {2, 2, 2};  // radius 1, height 4
  w.add(cap);
  EXPECT_NEAR(w.raycast({0, 20, 0}, {0, -1, 0}, 20.f)->distance, 8.f, 1e-3f);
  EXPECT_NEAR(w.raycast({5, 10, 0}, {-1, 0, 0}, 20.f)->distance, 4.f, 1e-3f);
}

TEST(Queries, SweepStopsShortOfSolidsAndOverlapsReportDepth) {
  World w;
  const BodyId wall = w.add(box({2.5f, 0, 0}, {0.5f, 2, 2}));
  w.add(box({1, 0, 0}, {0.2f, 2, 2}, Motion::Static, true));
  const Shape ball = Shape::capsule(0.5f, 1.f);
  auto hit = w.sweep(ball, glm::quat(1, 0, 0, 0), {0, 0, 0}, {4, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, wall);
  EXPECT_NEAR(hit->fraction * 4.f, 1.5f, 3e-3f);
  EXPECT_NEAR(hit->normal.x, -1.f, 1e-3f);
  EXPECT_FALSE(w.sweep(ball, glm::quat(1, 0, 0, 0), {0, 0, 0}, {4, 0, 0}, wall));

  EXPECT_THAT(w.overlaps(ball, {1, 0, 0}, glm::quat(1, 0, 0, 0)), IsEmpty());  // inside the trigger only
  const auto contacts = w.overlaps(ball, {1.8f, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0].body, wall);
  EXPECT_NEAR(contacts[0].depth, 0.3f, 1e-3f);
  EXPECT_NEAR(contacts[0].normal.x, -1.f, 1e-3f);
}

// --- Sweeps and overlaps against Bullet ---------------------------------------------------------

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
// Made unit as the world makes a rotation it is given, so both start from the same bits.
btQuaternion bt_turn(glm::quat q) {
  q = q / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x, q.y, q.z, q.w};
}
std::unique_ptr<btConvexShape> bt_shape(const Shape& s) {
  if (s.kind == ShapeKind::Capsule) return std::make_unique<btCapsuleShape>(s.radius, s.height - 2.f * s.radius);
  if (s.kind == ShapeKind::Cylinder) {
    auto c = std::make_unique<btCylinderShape>(btVector3(s.radius, 0.5f * s.height, s.radius));
    c->setMargin(std::min(0.01f, 0.1f * std::min(s.radius, 0.5f * s.height)));
    return c;
  }
  auto b = std::make_unique<btBoxShape>(bt(s.half_extents));
  b->setMargin(std::min(0.01f, 0.1f * std::min({s.half_extents.x, s.half_extents.y, s.half_extents.z})));
  return b;
}

// One body at the origin and a shape swept from `from` to `to` and set down at `from`: the world's
// sweep and overlaps against Bullet's own over the same body, hit or miss, fraction and depth to
// the last bit.
class AgainstBullet : public ::testing::Test {
 protected:
  struct Answers {
    bool hit, touching;
  };
  Answers compare(const Shape& body_shape, glm::quat body_turn, const Shape& cast, glm::quat cast_turn, glm::vec3 from,
                  glm::vec3 to, const std::string& what) {
    World w;
    BodyDef d;
    d.shape = body_shape;
    const BodyId solid = w.add(d);
    // Moved into place, as a scene's bodies are: the broadphase then keeps its bounds a little
    // fattened, and bodies a millimetre or two apart are left to the narrow tests.
    w.set_transform(solid, {0, 0, 0}, body_turn);
    const auto body_bt = bt_shape(body_shape), cast_bt = bt_shape(cast);
    btCollisionObject object;
    object.setCollisionShape(body_bt.get());
    const glm::quat kept = w.rotation(solid);
    object.setWorldTransform(btTransform(btQuaternion(kept.x, kept.y, kept.z, kept.w)));
    reference.addCollisionObject(&object);
    reference.updateSingleAabb(&object);
    btCollisionWorld::ClosestConvexResultCallback expected(bt(from), bt(to));
    reference.convexSweepTest(cast_bt.get(), btTransform(bt_turn(cast_turn), bt(from)), btTransform(bt_turn(cast_turn), bt(to)),
                              expected);
    struct Deepest : btCollisionWorld::ContactResultCallback {
      float depth = -1.f;
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                               int, int) override {
        if (cp.getDistance() <= 1e-3f) depth = std::max(depth, std::max(0.f, -cp.getDistance()));
        return 0;
      }
    } deepest;
    btCollisionObject probe;
    probe.setCollisionShape(cast_bt.get());
    probe.setWorldTransform(btTransform(bt_turn(cast_turn), bt(from)));
    reference.contactTest(&probe, deepest);
    reference.removeCollisionObject(&object);

    const auto hit = w.sweep(cast, cast_turn, from, to);
    EXPECT_EQ(hit.has_value(), expected.hasHit()) << what;
    if (hit && expected.hasHit()) {
      EXPECT_EQ(hit->body, solid) << what;
      EXPECT_EQ(hit->fraction, expected.m_closestHitFraction) << what;
    }
    const auto contacts = w.overlaps(cast, from, cast_turn);
    EXPECT_EQ(contacts.size(), deepest.depth >= 0.f ? 1u : 0u) << what;
    if (!contacts.empty() && deepest.depth >= 0.f) {
      EXPECT_EQ(contacts[0].depth, deepest.depth) << what;
    }
    return {expected.hasHit(), deepest.depth >= 0.f};
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld reference{&dispatcher, &broadphase, &config};
};

// An upright capsule walking by a wall, straight or turned, ending just nearer or farther than the
// millimetre within which Bullet counts a touch, and a box dropped onto a tilted slab.
TEST_F(AgainstBullet, JustInsideAndOutsideTheTouchingDistance) {
  const Shape walker = Shape::capsule(0.3f, 1.8f), wall = Shape::box({1.f, 1.5f, 0.1f});
  for (float degrees : {0.f, 30.f, 45.f})
    for (float gap : {0.f, 0.5e-3f, 0.9e-3f, 1.1e-3f, 1.9e-3f, 2.1e-3f, 3e-3f, 1e-2f}) {
      const glm::quat turned = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
      const glm::vec3 end = turned * glm::vec3(0.2f, 0.1f, 0.1f + 0.3f + gap);
      const std::string what = "wall turned " + std::to_string(degrees) + ", gap " + std::to_string(gap);
      // In towards it at a slant, and along it at the gap.
      compare(wall, turned, walker, glm::quat(1, 0, 0, 0), end + turned * glm::vec3(-0.4f, 0, 0.05f), end, what + ", in");
      compare(wall, turned, walker, glm::quat(1, 0, 0, 0), end, end + turned * glm::vec3(0.3f, 0, 0), what + ", along");
      const glm::quat tilt = glm::angleAxis(glm::radians(degrees * 0.5f), glm::vec3(1, 0, 0));
      const glm::vec3 above = tilt * glm::vec3(0.3f, 0.1f + 0.2f + gap, 0.2f);
      compare(Shape::box({1.f, 0.1f, 1.f}), tilt, Shape::box({0.2f, 0.2f, 0.2f}), tilt, above + tilt * glm::vec3(0, 0.3f, 0),
              above, what + ", box down");
    }
}

// Shapes of every kind passing within millimetres of a turned box, a capsule or a cylinder.
TEST_F(AgainstBullet, SweepsAndOverlapsPassingCloseGiveBulletsAnswer) {
  std::mt19937 rng(5);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto turn = [&] { return glm::normalize(glm::quat(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1))); };
  auto random_shape = [&](int kind) {
    const float r = uniform(0.1f, 0.5f);
    return kind == 0 ? Shape::capsule(r, 2.f * r + uniform(0.f, 1.5f))
           : kind == 1 ? Shape::cylinder(r, uniform(0.2f, 1.5f))
                       : Shape::box({uniform(0.05f, 1.f), uniform(0.05f, 1.f), uniform(0.05f, 1.f)});
  };
  int hits = 0, misses = 0, touching = 0, apart = 0;
  for (int i = 0; i < 3000; ++i) {
    const Shape body_shape = random_shape(i % 5 > 1 ? 2 : i % 5);
    const glm::quat body_turn = i % 4 == 0 ? glm::quat(1, 0, 0, 0) : turn();
    const Shape cast = random_shape(i % 7 == 0 ? 2 : i % 7 == 1 ? 1 : 0);
    const glm::quat cast_turn = i % 3 == 0 ? glm::quat(1, 0, 0, 0) : turn();
    // Off a point of the body's surface, then along Bullet's closest-point normal to a few mm from it.
    glm::vec3 local{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
    const int axis = i % 3;
    local[axis] = local[axis] < 0.f ? -1.f : 1.f;
    glm::vec3 normal{0.f};
    normal[axis] = local[axis];
    auto half_of = [](const Shape& s) {
      return s.kind == ShapeKind::Box ? s.half_extents : glm::vec3(s.radius, 0.5f * s.height, s.radius);
    };
    glm::vec3 from = body_turn * (local * half_of(body_shape) + normal * (glm::length(half_of(cast)) + 0.02f));
    {
      const auto body_bt = bt_shape(body_shape), cast_bt = bt_shape(cast);
      btVoronoiSimplexSolver simplex;
      btGjkEpaPenetrationDepthSolver depth_solver;
      btGjkPairDetector gjk(cast_bt.get(), body_bt.get(), &simplex, &depth_solver);
      btGjkPairDetector::ClosestPointInput input;
      input.m_transformA = btTransform(bt_turn(cast_turn), bt(from));
      input.m_transformB = btTransform(bt_turn(body_turn));
      btPointCollector closest;
      gjk.getClosestPoints(input, closest, nullptr);
      if (closest.m_hasResult) {
        const btVector3& n = closest.m_normalOnBInWorld;
        from += glm::vec3(n.x(), n.y(), n.z()) * (uniform(-2e-3f, 4e-3f) - closest.m_distance);
      }
    }
    const glm::vec3 along = body_turn * (glm::vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)) - normal * uniform(0.f, 0.05f));
    const Answers a = compare(body_shape, body_turn, cast, cast_turn, from, from + along * uniform(0.01f, 0.3f),
                              "case " + std::to_string(i));
    if (HasFailure()) return;
    (a.hit ? hits : misses) += 1;
    (a.touching ? touching : apart) += 1;
  }
  EXPECT_GT(hits, 300);  // both answers well represented
  EXPECT_GT(misses, 300);
  EXPECT_GT(touching, 300);
  EXPECT_GT(apart, 300);
}

// Doors at rest are set again every frame where they already are, or left alone: no pair is asked
// again and none is lost, yet every real move, even one undone before the next step, still counts.
TEST(Transforms, SetAgainWhereItIsKeepsItsPairsAndAMoveStillCounts) {
  World w;
  const BodyId zone = w.add(box({0, 0, 0}, {1, 1, 1}, Motion::Static, true));
  const BodyId door = w.add(box({0.5f, 0, 0}, {0.25f, 0.5f, 0.5f}, Motion::Kinematic));
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::TriggerEnter, zone, door}));
  // Set again, then left alone long enough for the broadphase to file it with the resting bodies.
  for (int i = 0; i < 30; ++i) {
    if (i < 3) move_to(w, door, {0.5f, 0, 0});
    w.step();
    EXPECT_THAT(w.events(), IsEmpty()) << "step " << i;
  }
  move_to(w, door, {3, 0, 0});
  move_to(w, door, {3, 0, 0});
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::TriggerExit, zone, door}));
  move_to(w, door, {0.5f, 0, 0});  // in and out again before the step: no event either way
  move_to(w, door, {3, 0, 0});
  w.step();
  EXPECT_THAT(w.events(), IsEmpty());
  move_to(w, door, {1.2f, 0, 0});  // set twice, the second time where the first put it
  move_to(w, door, {1.2f, 0, 0});
  w.step();
  EXPECT_THAT(w.events(), ElementsAre(Event{Event::TriggerEnter, zone, door}));
}

TEST(BadInput, ClearErrors) {
  World w;
  const auto message = [&](auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_THAT(message([&] { w.add(box({0, 0, 0}, {1, 0, 1})); }), ::testing::HasSubstr("half extents"));
  BodyDef cap;
  cap.shape = Shape::capsule(0.5f, 0.8f);
  EXPECT_THAT(message([&] { w.add(cap); }), ::testing::HasSubstr("less than its diameter"));
  EXPECT_THROW(w.add(box({NAN, 0, 0}, {1, 1, 1})), std::invalid_argument);
  const BodyId id = w.add(box({0, 0, 0}, {1, 1, 1}));
  EXPECT_THROW(w.set_transform(id, {0, 0, 0}, glm::quat(0, 0, 0, 0), {1, 1, 1}), std::invalid_argument);
  EXPECT_THROW(w.set_transform(id, {0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 0, 1}), std::invalid_argument);
  EXPECT_THROW(w.raycast({0, 0, 0}, {INFINITY, 0, 0}, 1.f), std::invalid_argument);
  EXPECT_THROW(w.raycast({0, 0, 0}, {1, 0, 0}, NAN), std::invalid_argument);
  w.remove(id);
  EXPECT_FALSE(w.contains(id));
  EXPECT_THAT(message([&] { w.user(id); }), ::testing::HasSubstr("no body with id " + std::to_string(id)));
  EXPECT_THROW(w.set_enabled(kNoBody, true), std::out_of_range);
  EXPECT_EQ(w.body_count(), 0u);
}

}  // namespace
}  // namespace ph::physics
