/*
 * Tests a navigation mesh by building it from triangle input and comparing its answers with the
 * known shape of a two-storey house, stairs and other small scenes. Most path and height tests
 * share one lazily built house, so they also run against a mesh that has already answered earlier
 * queries. The build tests spoil or vary the input and look at the error text, the content hash or
 * the raw tile bytes. The cache tests use a directory of their own and build several times into
 * it, because what a later build does depends on the file an earlier one left there.
 */
#include "engine/nav/build.h"
#include "engine/nav/navmesh.h"
#include "nav/fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace ph::nav::test {
namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid
// in every test. Queries from one test can therefore meet answers remembered from another.
const NavMesh& house() {
    static const auto mesh = NavMesh::build(two_storey());
    return *mesh;
}

// The same house moved off the voxel grid, so that no edge falls on a cell boundary by luck.
const glm::vec3 kOffGrid{0.037f, 0.013f, 0.061f};
const NavMesh& shifted_house() {
    // The lambda is called on the spot, so the vertices can be moved before the static is
    // initialised, and that still happens just once.
    static const auto mesh = [] {
        BuildInput in = two_storey();
        for (auto& v : in.vertices) v += kOffGrid;
        return NavMesh::build(in);
    }();
    return *mesh;
}

// Where segment a-b crosses the plane x = x0, if it does.
std::optional<glm::vec3> cross_x(glm::vec3 a, glm::vec3 b, float x0) {
    // Passing this test means the ends lie on different sides, so b.x - a.x below cannot be zero.
    // With a.x = -5, b.x = -3 and x0 = -4 the factor is 1 / 2, the middle of the segment.
    if ((a.x < x0) == (b.x < x0)) return std::nullopt;  // a corner exactly on the plane counts once
    return a + (b - a) * ((x0 - a.x) / (b.x - a.x));
}

TEST(NavMeshPaths, GroundToUpperSlabGoesThroughTheDoorwayAndUpTheRamp) {
    const auto path = house().find_path(kStart, kUpstairs);
    // Two points would be a straight line, which cannot lead through the doorway and up the ramp.
    // The assert also stops the test before front() and back() touch an empty path.
    ASSERT_GE(path.size(), 3u);
    EXPECT_LT(glm::distance(path.front(), kStart), 0.02f);
    EXPECT_LT(glm::distance(path.back(), kUpstairs), 0.02f);
    int wall_crossings = 0, ramp_foot = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        // The wall stands at x = -4, and a crossing is allowed only strictly between the two sides
        // of the doorway.
        if (auto c = cross_x(path[i], path[i + 1], -4.f)) {
            ++wall_crossings;
            EXPECT_GT(c->z, kDoorZ0) << "crosses the wall at z " << c->z;
            EXPECT_LT(c->z, kDoorZ1) << "crosses the wall at z " << c->z;
        }
        // Half a metre past the foot of the ramp, whose open side is at z = -4. A crossing at a
        // larger z would mean the path gets into the ramp from the side instead of from its foot.
        if (auto c = cross_x(path[i], path[i + 1], kRampX0 + 0.5f)) {
            ++ramp_foot;
            EXPECT_LT(c->z, -4.f) << "reaches the ramp's x range off the ramp";
        }
    }
    // Exactly one crossing of each plane: none would mean another way up was found, more than one
    // that the path doubles back.
    EXPECT_EQ(wall_crossings, 1);
    EXPECT_EQ(ramp_foot, 1);
    // Only the corners of the path are compared with the floor; the points between them are not
    // sampled here.
    for (glm::vec3 p : path) EXPECT_LT(floor_error(p), 0.02f) << p.x << " " << p.y << " " << p.z;
    EXPECT_TRUE(house().has_path(kStart, kUpstairs));
}

TEST(NavMeshPaths, SealedRoomHasFloorButNoWayIn) {
    // The room must have a floor polygon, or the empty paths below would prove only that nothing
    // was found near the goal.
    const auto inside = house().nearest_point(kSealed);
    ASSERT_TRUE(inside.has_value());
    EXPECT_NEAR(inside->y, 0.f, 0.02f);
    EXPECT_TRUE(house().find_path(kStart, kSealed).empty());
    EXPECT_FALSE(house().has_path(kStart, kSealed));
    EXPECT_FALSE(house().has_path(kUpstairs, kSealed));
    // A short path within the room shows that its floor can be walked on and is merely cut off
    // from the rest.
    EXPECT_FALSE(house().find_path(kSealed, kSealed + glm::vec3(0.5f, 0, 0.5f)).empty());
}

TEST(NavMeshPaths, NothingNearbyMeansNoPointAndNoPath) {
    const glm::vec3 far{50, 0, 50};
    EXPECT_FALSE(house().nearest_point(far).has_value());
    EXPECT_TRUE(house().find_path(kStart, far).empty());
    EXPECT_TRUE(house().find_path(far, kStart).empty());
    EXPECT_FALSE(house().has_path(kStart, far));
    EXPECT_FALSE(house().floor_height(far).has_value());
    EXPECT_FALSE(house().floor_height({7, kUpper + 2.5f, 3}).has_value()) << "nearest floor is 2.5 m down";
    // The extents count from the centre: 45 either way from 50 spans 5 to 95 in x and z, which
    // just overlaps the house corner near (10, 6).
    EXPECT_TRUE(house().nearest_point(far, {45, 2, 45}).has_value()) << "a wide enough search reaches the house";
}

// The mesh remembers recent answers; each must be the one a mesh that never answered before gives,
// whatever was asked in between (other ends, other search boxes, more than it keeps).
TEST(NavMeshPaths, RememberedAnswersAreTheFreshOnes) {
    // A separate mesh supplies the expected answers and is asked for each pair once. house() would
    // not do, since other tests may already have queried it.
    const auto fresh = NavMesh::build(two_storey());
    const glm::vec3 far{50, 0, 50};
    const std::vector<std::pair<glm::vec3, glm::vec3>> ends = {
        {kStart, kUpstairs}, {kUpstairs, kStart}, {kStart, kSealed}, {kStart, far}, {kSealed, kSealed + glm::vec3(0.5f, 0, 0.5f)}};
    std::vector<std::vector<glm::vec3>> first;
    for (auto [a, b] : ends) first.push_back(fresh->find_path(a, b));
    const NavMesh& mesh = house();
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-9.f, 9.f);
    for (int round = 0; round < 3; ++round) {
        // Paths are compared exactly, without a tolerance: a remembered path must match the
        // computed one to the last bit. Later rounds ask again after the flood of other queries
        // below.
        for (size_t i = 0; i < ends.size(); ++i)
            EXPECT_EQ(mesh.find_path(ends[i].first, ends[i].second), first[i]) << "query " << i << ", round " << round;
        // The same point with a box too small to reach the floor, then with one that does.
        EXPECT_FALSE(mesh.nearest_point(far, {1, 2, 1}).has_value());
        EXPECT_TRUE(mesh.nearest_point(far, {45, 2, 45}).has_value());
        // Repeats the first query after the wide one has succeeded. If answers were remembered by
        // point alone, the hit from the wide box would come back here.
        EXPECT_FALSE(mesh.nearest_point(far, {1, 2, 1}).has_value());
        // The results are thrown away; the calls only push older answers out. The range is also
        // used for z, where the house ends near 6, so some goals lie beside it.
        for (int k = 0; k < 2500; ++k) mesh.find_path(kStart, {x(rng), 0.f, x(rng)});
    }
}

TEST(NavMeshPaths, NonFiniteQueriesAreRejected) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(house().nearest_point({nan, 0, 0}), NavError);
    EXPECT_THROW(house().find_path(kStart, {0, nan, 0}), NavError);
    // These numbers are finite, but a search box with no width is rejected in the same way.
    EXPECT_THROW(house().nearest_point(kStart, {0, 1, 1}), NavError);
}

TEST(NavMeshPaths, StairsOfBoxesClimbEitherWayWithTreadsAtTheirHeight) {
    for (float dir : {1.f, -1.f}) {
        SCOPED_TRACE(dir > 0 ? "rising towards +z" : "rising towards -z");
        const auto mesh = NavMesh::build(stairs(dir));
        // For dir = 1 the walk goes from z = -3 to z = 3, for dir = -1 the other way round, so
        // both tests climb.
        const glm::vec3 bottom{0, 0, -3 * dir}, landing{0, kSteps * kRise, 3 * dir};
        const auto path = mesh->find_path(bottom, landing);
        ASSERT_FALSE(path.empty());
        EXPECT_LT(glm::distance(path.back(), landing), 0.02f);
        for (int s = 0; s < kSteps; ++s) {
            const float tread = kRise * float(s + 1);
            // Samples the middle of each tread from 0.1 above it. Step 0 already lies one rise
            // above the ground, hence s + 1 in the height and s + 0.5 in the depth.
            const auto h = mesh->floor_height({0, tread + 0.1f, dir * (kStairFoot + (s + 0.5f) * kTread)});
            ASSERT_TRUE(h.has_value()) << "step " << s;
            EXPECT_NEAR(*h, tread, 0.02f) << "step " << s;
        }
    }
}

// Floors are split per plane for exact heights; a bumpy mesh of small facets must not be.
TEST(NavMeshPaths, BumpyGroundStaysFewLargePolygons) {
    BuildInput in;
    // 40 x 40 squares of 0.5 m make a 20 m field of 3200 triangles, centred on the origin.
    const int n = 40;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            in.vertices.push_back({x * 0.5f - 10, 0.15f * std::sin(x * 1.7f) * std::cos(z * 2.3f), z * 0.5f - 10});
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t x = 0; x < n; ++x) {
            // In the first square a = 0, b = 1, c = 41 and d = 42. The order a, c, b goes towards
            // +z first and then +x, which makes the normal point up; reversed, the ground would
            // not count as walkable.
            const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            in.indices.insert(in.indices.end(), {a, c, b, b, c, d});
        }
    const auto mesh = NavMesh::build(in);
    // One polygon per facet plane would give thousands, so this bound tells merged ground from
    // split ground.
    EXPECT_LT(mesh->polygon_count(), 50);
    EXPECT_EQ(mesh->find_path({-9, 0, -9}, {9, 0, 9}).size(), 2u) << "open ground is one straight line";
}

struct HeightCase {
    const char* where;
    glm::vec3 query;
    // Height in the unshifted house; the test adds the offset to the query and to the expected
    // result alike.
    float floor_y;
};

// The parameter picks the mesh: false is the house on the voxel grid, true the one moved by
// kOffGrid.
class NavMeshHeights : public ::testing::TestWithParam<bool> {};

TEST_P(NavMeshHeights, PointsSnapOntoTheFloorBelow) {
    const bool shifted = GetParam();
    const NavMesh& mesh = shifted ? shifted_house() : house();
    const glm::vec3 off = shifted ? kOffGrid : glm::vec3(0.f);
    // Rise per metre along x. The factors in the table are distances from the ramp's foot at x =
    // -2: x = 1 gives 3 and x = 3.6 gives 5.6.
    const float ramp = kUpper / (kRampX1 - kRampX0);
    const HeightCase cases[] = {
        {"ground", {-7, 0.8f, 4}, 0.f},
        {"ground under the upper slab", {7, 1.f, 3}, 0.f},
        {"upper slab", {7, kUpper + 0.7f, 3}, kUpper},
        {"ramp middle", {1, 2.5f, -5}, 3 * ramp},
        {"ramp near its foot", {-1.5f, 0.5f, -5}, 0.5f * ramp},
        {"ramp near its head", {3.6f, 3.4f, -5}, 5.6f * ramp},
        {"ramp by its side", {2, 2.f, -4.35f}, 4 * ramp},
        {"sealed room", {-8, 1.f, -4}, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const auto p = mesh.nearest_point(c.query + off);
        ASSERT_TRUE(p.has_value());
        // The points lie above floor that the agent can stand on, so the answer may move straight
        // down but hardly at all sideways.
        EXPECT_NEAR(p->x, c.query.x + off.x, 1e-3f);
        EXPECT_NEAR(p->z, c.query.z + off.z, 1e-3f);
        EXPECT_NEAR(p->y, c.floor_y + off.y, 0.02f);
        const auto h = mesh.floor_height(c.query + off);
        ASSERT_TRUE(h.has_value());
        EXPECT_NEAR(*h, c.floor_y + off.y, 0.02f);
    }
}

// Every floor of the house, sampled densely: heights are exact except within a voxel of a step edge
// (the low side of the ramp), which the mesh cannot place on either side.
TEST_P(NavMeshHeights, WholeFloorSurfaceIsExact) {
    const bool shifted = GetParam();
    const NavMesh& mesh = shifted ? shifted_house() : house();
    const glm::vec3 off = shifted ? kOffGrid : glm::vec3(0.f);
    int samples = 0, bad = 0;
    // About 282 by 168 columns, some 47000 in all, at a spacing that does not line up with the
    // voxels.
    for (float x = -9.8f; x < 9.9f; x += 0.07f)
        for (float z = -5.8f; z < 5.9f; z += 0.07f) {
            const bool by_ramp_side = x > kRampX0 && x < kRampX1 && std::abs(z + 4.f) < 0.12f;
            if (by_ramp_side) continue;
            // A column can have several floors, such as the ground and the upper slab over it.
            // Each is asked for from 0.1 above it, so that the query is closest to the one meant.
            for (float floor_y : floors_at(x, z)) {
                const auto h = mesh.floor_height(glm::vec3(x, floor_y + 0.1f, z) + off);
                if (!h) continue;  // eroded margins, under the ramp
                ++samples;
                // Takes the offset off again, because floor_error knows only the unshifted house.
                const glm::vec3 p(x, *h - off.y, z);
                // The count goes up for each bad sample, but only the first five are printed, so a
                // broken mesh does not flood the log.
                if (floor_error(p) > 0.02f && ++bad <= 5) ADD_FAILURE() << "floor at " << x << ", " << z << " is at " << p.y;
            }
        }
    EXPECT_EQ(bad, 0);
    // Columns without an answer are skipped above, so a mesh that returned nothing would have no
    // bad samples. This minimum keeps such a run from passing.
    EXPECT_GT(samples, 20000);
}

INSTANTIATE_TEST_SUITE_P(OnAndOffGrid, NavMeshHeights, ::testing::Bool());

// One way to spoil a good house, with a piece of text that the resulting error has to contain.
struct BadInput {
    const char* name;
    std::function<void(BuildInput&)> spoil;
    const char* message;
};

TEST(NavMeshBuild, BadInputIsRejectedWithAReason) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The messages name positions as well: index 4 belongs to triangle 1, because 4 / 3 = 1 in
    // whole numbers, and the vertex made NaN is number 3.
    const BadInput cases[] = {
        {"empty", [](BuildInput& in) { in = BuildInput{}; }, "no triangles"},
        {"ragged indices", [](BuildInput& in) { in.indices.push_back(0); }, "not a multiple of 3"},
        {"index out of range", [](BuildInput& in) { in.indices[4] = 9999; }, "triangle 1 refers to vertex 9999"},
        {"NaN vertex", [&](BuildInput& in) { in.vertices[3].y = nan; }, "vertex 3 is not finite"},
        {"zero cell size", [](BuildInput& in) { in.cell_size = 0; }, "cell_size"},
        {"negative agent height", [](BuildInput& in) { in.agent_height = -1; }, "agent_height"},
        {"slope of 95 degrees", [](BuildInput& in) { in.max_slope_deg = 95; }, "max_slope_deg"},
        {"floor facing down",
         [](BuildInput& in) {
             in = BuildInput{};
             in.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};  // clockwise seen from above
             in.indices = {0, 1, 2};
         },
         "no walkable triangle"},
        {"walls only",
         [](BuildInput& in) {
             in = BuildInput{};
             add_aabb(in, {0, 0, 0}, {0.2f, 3, 4});
             // Six indices are two triangles, one face of the box. The bottom face stays, but it
             // points down and so does not count as walkable either.
             in.indices.erase(in.indices.begin() + 18, in.indices.begin() + 24);  // its top face
         },
         "no walkable triangle"},
        {"floor smaller than the agent", [](BuildInput& in) { in = BuildInput{}; add_aabb(in, {0, -0.1f, 0}, {0.4f, 0, 0.4f}); },
         "no walkable area"},
        {"too large a grid", [](BuildInput& in) { add_aabb(in, {-5000, -1, -5000}, {5000, -0.9f, 5000}); }, "too large"},
        {"climb beyond the voxel range", [](BuildInput& in) { in.max_climb = 20; }, "max_climb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new intact house, so the change made by spoil is the only thing
        // wrong with it.
        BuildInput in = two_storey();
        c.spoil(in);
        try {
            NavMesh::build(in);
            // Reached only if build did not throw. An exception of another type passes the catch
            // below and fails the test as well.
            ADD_FAILURE() << "built anyway";
        } catch (const NavError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(NavMeshBuild, BoxFacesPointOutwardUnderAnyTransform) {
    const glm::mat4 transforms[] = {
        glm::mat4(1.f),
        glm::rotate(at({1, 2, 3}), 0.7f, glm::normalize(glm::vec3(1, 2, 0.5f))),
        glm::scale(at({-2, 0, 1}), {-1, 1, 1}),  // mirrored
    };
    // Mirroring turns the winding of a triangle round, so add_box has to undo that for the normals
    // still to point outward.
    for (const auto& m : transforms) {
        BuildInput in;
        // With one vertex already there, the box's indices must start at 1. An add_box that
        // counted from 0 would pass with an empty input and fail here.
        in.vertices.push_back({9, 9, 9});  // boxes append after what is there
        add_box(in, m, {1, 0.5f, 2});
        ASSERT_EQ(in.vertices.size(), 9u);
        ASSERT_EQ(in.indices.size(), 36u);
        const glm::vec3 centre(m * glm::vec4(0, 0, 0, 1));
        int up = 0;
        for (size_t t = 0; t < 36; t += 3) {
            const glm::vec3 a = in.vertices[in.indices[t]], b = in.vertices[in.indices[t + 1]];
            const glm::vec3 c = in.vertices[in.indices[t + 2]];
            EXPECT_GE(in.indices[t], 1u);
            const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
            // For a box, a face normal points outward if it agrees with the direction from the
            // centre to the triangle's middle. The normal comes from the winding, so a flipped
            // triangle gives a negative product.
            EXPECT_GT(glm::dot(n, (a + b + c) / 3.f - centre), 0.f);
            up += n.y > 0.999f;
        }
        if (m == glm::mat4(1.f)) {
            // Only the two triangles of the top face have a normal straight up.
            EXPECT_EQ(up, 2);
        }
    }
}

TEST(NavMeshBuild, ContentHashCoversGeometryAndEveryParameter) {
    const BuildInput base = two_storey();
    // Two separately made inputs with equal content must hash alike, otherwise a cache file would
    // not be found again in a later run.
    EXPECT_EQ(content_hash(base), content_hash(two_storey()));
    EXPECT_EQ(house().content_hash(), content_hash(base));
    // Each entry changes one thing only, so an index in the failure output points to the field the
    // hash leaves out. Swapping two indices keeps the same numbers and changes just their order.
    const std::function<void(BuildInput&)> changes[] = {
        [](BuildInput& in) { in.vertices[5].x += 0.001f; },
        [](BuildInput& in) { std::swap(in.indices[0], in.indices[1]); },
        [](BuildInput& in) { in.agent_radius = 0.31f; },
        [](BuildInput& in) { in.agent_height = 1.7f; },
        [](BuildInput& in) { in.max_climb = 0.3f; },
        [](BuildInput& in) { in.max_slope_deg = 40; },
        [](BuildInput& in) { in.cell_size = 0.12f; },
        [](BuildInput& in) { in.cell_height = 0.04f; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        BuildInput in = base;
        changes[i](in);
        EXPECT_NE(content_hash(in), content_hash(base)) << "change " << i;
    }
}

// A tumble of boxes over a floor: tilted slabs, stacked crates, steps and gaps, so that strips of a
// few rows cut through ledges, slopes and climbable rises.
BuildInput box_tumble() {
    BuildInput in;
    add_aabb(in, {-6, -0.2f, -6}, {6, 0, 6});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    for (int i = 0; i < 60; ++i) {
        const glm::vec3 c{-5.5f + 11 * u(rng), 1.5f * u(rng), -5.5f + 11 * u(rng)};
        const glm::vec3 half{0.2f + 1.2f * u(rng), 0.05f + 0.4f * u(rng), 0.2f + 1.2f * u(rng)};
        // Tilts by at most 0.3 radians, about 17 degrees, either way. The exact layout does not
        // matter, because the two builds compared get the same input.
        const glm::mat4 m = glm::rotate(at(c), 0.6f * (u(rng) - 0.5f), glm::normalize(glm::vec3(u(rng), 2 * u(rng), u(rng))));
        add_box(in, m, half);
    }
    return in;
}

TEST(NavMeshBuild, BuildingInStripsGivesTheSameDataAsOnePass) {
    struct Fixture {
        const char* name;
        BuildInput in;
    };
    BuildInput off_grid = two_storey();
    for (auto& v : off_grid.vertices) v += kOffGrid;
    const Fixture fixtures[] = {
        {"two storeys", two_storey()}, {"two storeys off the grid", off_grid}, {"stairs up +z", stairs(1)},
        {"stairs up -z", stairs(-1)},  {"box tumble", box_tumble()},
    };
    for (const auto& f : fixtures) {
        // A strip height no grid reaches puts all rows into one strip, which is the reference for
        // the others.
        const detail::DetourData whole = detail::build_detour_data(f.in, std::numeric_limits<int>::max());
        for (int rows : {1, 5, 32}) {
            SCOPED_TRACE(std::string(f.name) + ", strips of " + std::to_string(rows) + " rows");
            const detail::DetourData strips = detail::build_detour_data(f.in, rows);
            // Must hold before memcmp, which reads whole.size() bytes from both buffers.
            ASSERT_EQ(strips.size(), whole.size());
            EXPECT_EQ(std::memcmp(strips.data(), whole.data(), size_t(whole.size())), 0);
        }
    }
}

// --- cache ---

class NavMeshCache : public ::testing::Test {
protected:
    void SetUp() override {
        // A directory named after the test keeps the cache tests apart. It is cleared but not
        // created here, so build has to create it before it can write.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("nav_cache_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path cache_file(const BuildInput& in) const {
        char name[64];
        // Repeats the file name build uses: the hash as 16 hex digits, padded with zeros. If build
        // names its files differently, the existence checks and the corruptions below miss them.
        std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(content_hash(in)));
        return dir_ / name;
    }

    std::filesystem::path dir_;
};

TEST_F(NavMeshCache, SecondBuildLoadsTheSameMesh) {
    const BuildInput in = two_storey();
    // The last argument sets how slow a build must be for its result to be written; 0.0 makes
    // every build qualify.
    const auto first = NavMesh::build(in, dir_, 0.0);
    EXPECT_FALSE(first->loaded_from_cache());
    ASSERT_TRUE(std::filesystem::exists(cache_file(in)));

    const auto second = NavMesh::build(in, dir_, 0.0);
    EXPECT_TRUE(second->loaded_from_cache());
    EXPECT_EQ(second->content_hash(), first->content_hash());
    EXPECT_EQ(second->polygon_count(), first->polygon_count());
    const auto a = first->find_path(kStart, kUpstairs), b = second->find_path(kStart, kUpstairs);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(first->nearest_point({1, 2.5f, -5}), second->nearest_point({1, 2.5f, -5}));
}

TEST_F(NavMeshCache, FastBuildsAreNotWritten) {
    const BuildInput in = two_storey();
    // No build takes 1e9, so nothing may be written, and the second build finds nothing to load.
    NavMesh::build(in, dir_, 1e9);
    EXPECT_FALSE(std::filesystem::exists(cache_file(in)));
    EXPECT_FALSE(NavMesh::build(in, dir_, 1e9)->loaded_from_cache());
}

TEST_F(NavMeshCache, OtherInputDoesNotUseTheFile) {
    const BuildInput in = two_storey();
    NavMesh::build(in, dir_, 0.0);
    BuildInput other = in;
    // The radius is part of the hash, so this input looks for a file of another name and leaves
    // the first one alone.
    other.agent_radius = 0.4f;
    EXPECT_FALSE(NavMesh::build(other, dir_, 0.0)->loaded_from_cache());
    EXPECT_TRUE(std::filesystem::exists(cache_file(other)));
}

TEST_F(NavMeshCache, BadFilesAreRebuiltAndReplaced) {
    const BuildInput in = two_storey();
    BuildInput other = in;
    other.max_climb = 0.3f;
    const auto reference = house().find_path(kStart, kUpstairs);
    struct Corruption {
        const char* name;
        std::function<void(const std::filesystem::path&)> spoil;
    };
    auto edit = [](const std::filesystem::path& f, const std::function<void(std::string&)>& change) {
        std::string bytes;
        {
            // The inner scope closes the reader before the same file is opened again and
            // truncated.
            std::ifstream is(f, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(is), {});
        }
        change(bytes);
        std::ofstream(f, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    };
    // Sets one byte of the tile data (offset from the file's start; 0 leaves it) and writes a
    // checksum that matches again (FNV-1a over the data, after the 32-byte header).
    auto forge = [](std::string& b, size_t at, char value) {
        if (at) b[at] = value;
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (size_t i = 32; i < b.size(); ++i) h = (h ^ static_cast<unsigned char>(b[i])) * 0x100000001b3ull;
        // The checksum takes up bytes 24 to 31, the last eight of the header, in the machine's own
        // byte order.
        std::memcpy(b.data() + 24, &h, 8);
    };
    // Each entry gets the path of a good file and has to leave one that the next build turns down.
    // XOR with a nonzero value cannot leave a byte as it was, so the flipped byte really differs.
    const Corruption cases[] = {
        {"empty", [&](auto& f) { edit(f, [](std::string& b) { b.clear(); }); }},
        {"truncated", [&](auto& f) { edit(f, [](std::string& b) { b.resize(b.size() / 2); }); }},
        {"one byte flipped in the mesh", [&](auto& f) { edit(f, [](std::string& b) { b[b.size() / 2] ^= 0x5a; }); }},
        {"header of garbage", [&](auto& f) { edit(f, [](std::string& b) { b.replace(0, 32, 32, char(0xff)); }); }},
        {"sizes that lie", [&](auto& f) { edit(f, [](std::string& b) { b[16] = char(0x7f); b += "tail"; }); }},
        // The checksum is written again after each change, as anyone who forges a file can.
        {"forged: a polygon count past the data", [&](auto& f) { edit(f, [&](std::string& b) { forge(b, 32 + 24, 0x7f); }); }},
        {"forged: indices past the vertices",
         [&](auto& f) {
             edit(f, [&](std::string& b) {
                 // Keeps the first 32 + 100 + 96 = 228 bytes and fills the rest with 0xff. The
                 // forge call with offset 0 then only renews the checksum, so comparing checksums
                 // is not enough to reject this file.
                 for (size_t i = 32 + 100 + 12 * 8; i < b.size(); ++i) b[i] = char(0xff);
                 forge(b, 0, 0);
             });
         }},
        {"forged: a tree escape out of the tree",
         [&](auto& f) {
             edit(f, [&](std::string& b) {
                 b.replace(b.size() - 4, 4, "\x00\x00\x00\x80");  // the last node's index: INT_MIN
                 forge(b, 0, 0);
             });
         }},
        {"a file for other input",
         [&](auto& f) {
             // The copied file is whole and its checksum matches; only its name is wrong. To turn
             // it down, build must compare something inside the file with the input.
             NavMesh::build(other, dir_, 0.0);
             std::filesystem::copy_file(cache_file(other), f, std::filesystem::copy_options::overwrite_existing);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure a good file exists before it is spoiled. The next build must reject and
        // replace it, and the one after that must load the replacement.
        NavMesh::build(in, dir_, 0.0);
        c.spoil(cache_file(in));
        const auto rebuilt = NavMesh::build(in, dir_, 0.0);
        EXPECT_FALSE(rebuilt->loaded_from_cache());
        EXPECT_EQ(rebuilt->find_path(kStart, kUpstairs), reference);
        EXPECT_TRUE(NavMesh::build(in, dir_, 0.0)->loaded_from_cache()) << "the rebuild rewrote the file";
    }
}

TEST_F(NavMeshCache, UnwritableCacheDirOnlyCostsTheCache) {
    std::filesystem::create_directories(dir_);
    // An ordinary file where a directory is needed makes creating "sub" fail even for a user with
    // full rights, which removing write permission would not.
    const auto blocker = dir_ / "file";
    std::ofstream(blocker) << "x";
    const auto mesh = NavMesh::build(two_storey(), blocker / "sub", 0.0);
    EXPECT_FALSE(mesh->find_path(kStart, kUpstairs).empty());
}

}  // namespace
}  // namespace ph::nav::test
