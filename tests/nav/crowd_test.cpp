/*
 * Walks agents over the navigation mesh of the fixture house and checks their speed, route,
 * arrival and refusals. Adding an agent gives the id the other calls take; a destination sets its
 * plan, and fixed update steps carry it out. Refusals come in two kinds: a place off the mesh or a
 * full crowd gives false or -1, while an unknown id or bad parameters throw NavError. The tests
 * share one mesh, but each has its own crowd.
 */
#include "engine/nav/crowd.h"
#include "nav/fixture.h"

#include <gtest/gtest.h>

namespace ph::nav::test {
namespace {

constexpr float kDt = 1.f / 60.f;

// Built on first use and kept until the program ends, so it outlives the crowds made on it.
const NavMesh& house() {
    static const auto mesh = NavMesh::build(two_storey());
    return *mesh;
}

// A straight run on the ground under the upper slab, clear of walls.
const glm::vec3 kRunStart{-3.f, 0.f, 4.f}, kRunEnd{9.5f, 0.f, 4.f};

float path_length(const std::vector<glm::vec3>& path) {
    float d = 0;
    for (size_t i = 1; i < path.size(); ++i) d += glm::distance(path[i - 1], path[i]);
    return d;
}

void run(Crowd& crowd, float seconds) {
    for (int i = 0; i < int(seconds / kDt); ++i) crowd.update(kDt);
}

TEST(Crowd, AgentWalksUpstairsOnTheFloorAndArrives) {
    Crowd crowd(house());
    const int id = crowd.add(kStart, {});
    ASSERT_GE(id, 0);
    EXPECT_LT(glm::distance(crowd.position(id), kStart), 0.02f);
    ASSERT_TRUE(crowd.set_destination(id, kUpstairs));
    EXPECT_TRUE(crowd.has_destination(id));
    EXPECT_FALSE(crowd.has_arrived(id, 0.1f));

    const float path = path_length(house().find_path(kStart, kUpstairs));
    // One step covers at most 3.5 / 60, about 0.06 m, so the distance left still matches the full
    // path within 5 %.
    crowd.update(kDt);
    EXPECT_NEAR(crowd.remaining_distance(id), path, 0.05f * path);

    float worst_floor_error = 0, highest = 0;
    int frames = 0;
    for (; frames < 60 * 40 && !crowd.has_arrived(id, 0.1f); ++frames) {
        crowd.update(kDt);
        const glm::vec3 p = crowd.position(id);
        // Measured against heights the fixture works out by formula, not against the mesh, so a
        // mesh that strays from the floor fails here too.
        worst_floor_error = std::max(worst_floor_error, floor_error(p));
        highest = std::max(highest, p.y);
    }
    EXPECT_TRUE(crowd.has_arrived(id, 0.1f)) << "still " << crowd.remaining_distance(id) << " m to go";
    EXPECT_LT(glm::distance(crowd.position(id), kUpstairs), 0.1f);
    EXPECT_NEAR(crowd.position(id).y, kUpper, 0.02f);
    EXPECT_LT(worst_floor_error, 0.02f) << "the agent left the floor on the way";
    EXPECT_LT(crowd.remaining_distance(id), 0.1f);
    // It walked: at 3.5 m/s the path takes path/3.5 s, plus turns and the stop.
    EXPECT_GT(frames * kDt, path / 3.5f);
    // For a path of 28 m the walk must take between 8 and 12 s.
    EXPECT_LT(frames * kDt, path / 3.5f + 4.f);
}

TEST(Crowd, SpeedChangesTakeEffectAtOnce) {
    Crowd crowd(house());
    Crowd::AgentParams params;
    const int id = crowd.add(kRunStart, params);
    ASSERT_TRUE(crowd.set_destination(id, kRunEnd));
    run(crowd, 1.f);
    EXPECT_NEAR(glm::length(crowd.velocity(id)), 3.5f, 0.1f);

    params.max_speed = 1.f;
    crowd.set_params(id, params);
    // No step has run since set_params, so the cut from 3.5 to 1 m/s has to happen in that call,
    // not by braking.
    EXPECT_LE(glm::length(crowd.velocity(id)), 1.f + 1e-4f);
    const glm::vec3 before = crowd.position(id);
    run(crowd, 1.f);
    EXPECT_NEAR(glm::distance(crowd.position(id), before), 1.f, 0.05f);
    EXPECT_NEAR(glm::length(crowd.velocity(id)), 1.f, 0.02f);

    params.max_speed = 3.f;
    crowd.set_params(id, params);
    run(crowd, 0.5f);  // 8 m/s2 of acceleration gets there in a quarter second
    EXPECT_NEAR(glm::length(crowd.velocity(id)), 3.f, 0.05f);
}

TEST(Crowd, AgentsWalkingHeadOnPassEachOther) {
    Crowd crowd(house());
    const int a = crowd.add(kRunStart, {}), b = crowd.add(kRunEnd, {});
    ASSERT_TRUE(crowd.set_destination(a, kRunEnd));
    ASSERT_TRUE(crowd.set_destination(b, kRunStart));
    float closest = 1e9f;
    for (int i = 0; i < 60 * 15 && !(crowd.has_arrived(a, 0.1f) && crowd.has_arrived(b, 0.1f)); ++i) {
        crowd.update(kDt);
        // Closing at up to 7 m/s, they can come about 0.12 m nearer in a step, so the gap is
        // sampled after each one to catch the moment they pass.
        closest = std::min(closest, glm::distance(crowd.position(a), crowd.position(b)));
    }
    EXPECT_TRUE(crowd.has_arrived(a, 0.1f));
    EXPECT_TRUE(crowd.has_arrived(b, 0.1f));
    EXPECT_GT(closest, 0.5f) << "two 0.3 m agents overlapped";
}

TEST(Crowd, StopHaltsAtOnceAndDropsTheDestination) {
    Crowd crowd(house());
    const int id = crowd.add(kRunStart, {});
    ASSERT_TRUE(crowd.set_destination(id, kRunEnd));
    run(crowd, 0.5f);
    crowd.stop(id);
    EXPECT_EQ(crowd.velocity(id), glm::vec3(0.f));
    const glm::vec3 at = crowd.position(id);
    run(crowd, 0.5f);
    EXPECT_LT(glm::distance(crowd.position(id), at), 1e-3f);
    EXPECT_FALSE(crowd.has_destination(id));
    // Even a tolerance of 100 m gives no arrival: without a destination the remaining distance is
    // 0, which must not be read as being there.
    EXPECT_FALSE(crowd.has_arrived(id, 100.f));
    EXPECT_EQ(crowd.remaining_distance(id), 0.f);
}

TEST(Crowd, WarpMovesOntoTheFloorAndKeepsTheDestination) {
    Crowd crowd(house());
    const int id = crowd.add(kStart, {});
    ASSERT_TRUE(crowd.set_destination(id, kUpstairs));
    run(crowd, 0.5f);
    const glm::vec3 landing{7.f, kUpper + 0.5f, -2.f};
    ASSERT_TRUE(crowd.warp(id, landing));
    EXPECT_LT(glm::distance(crowd.position(id), {7.f, kUpper, -2.f}), 0.02f);
    // From (7, -2) to (8, 2) is about 4.1 m, so a value under 5 shows that the distance is now
    // counted from the landing.
    EXPECT_LT(crowd.remaining_distance(id), 5.f);
    const glm::vec3 here = crowd.position(id);
    EXPECT_FALSE(crowd.warp(id, {50, 0, 50}));
    EXPECT_EQ(crowd.position(id), here);
    run(crowd, 3.f);
    EXPECT_TRUE(crowd.has_arrived(id, 0.1f));
}

TEST(Crowd, OffMeshPlacesAndTargetsAreRefused) {
    Crowd crowd(house(), 2);
    // This refusal takes up no place: two agents still fit into the crowd of 2 afterwards.
    EXPECT_EQ(crowd.add({50, 0, 50}, {}), -1);
    const int id = crowd.add(kStart, {});
    ASSERT_GE(id, 0);
    EXPECT_FALSE(crowd.set_destination(id, {50, 0, 50}));
    EXPECT_FALSE(crowd.has_destination(id));
    ASSERT_TRUE(crowd.set_destination(id, kUpstairs));
    EXPECT_FALSE(crowd.set_destination(id, {50, 0, 50}));
    EXPECT_TRUE(crowd.has_destination(id)) << "a refused target keeps the old plan";
    EXPECT_GE(crowd.add(kUpstairs, {}), 0);
    EXPECT_EQ(crowd.add(kStart, {}), -1) << "the crowd is full";
    EXPECT_EQ(crowd.agent_count(), 2);
}

TEST(Crowd, UnknownIdsAndBadParamsThrow) {
    Crowd crowd(house());
    const int id = crowd.add(kStart, {});
    EXPECT_THROW(crowd.position(id + 1), NavError);
    EXPECT_THROW(crowd.set_destination(-1, kUpstairs), NavError);
    Crowd::AgentParams bad;
    bad.radius = 0;
    EXPECT_THROW(crowd.add(kStart, bad), NavError);
    EXPECT_THROW(crowd.set_params(id, bad), NavError);
    crowd.remove(id);
    EXPECT_THROW(crowd.velocity(id), NavError);
    EXPECT_THROW(crowd.remove(id), NavError);
    // The removed agent's id now names a new one, so whoever kept the old id no longer gets a
    // NavError.
    EXPECT_EQ(crowd.add(kStart, {}), id) << "ids are reused";
    EXPECT_THROW(Crowd(house(), 0), NavError);
}

}  // namespace
}  // namespace ph::nav::test
