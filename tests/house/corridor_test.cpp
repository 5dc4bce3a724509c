// Our corridor search against Detour's own findPath over thousands of point pairs, on the real
// house and on the small two-storey mesh with its sealed room: the same corridors, polygon for
// polygon, the same verdict on which goals can be reached, and the same corners out of find_path.
#include <gtest/gtest.h>

#include <DetourNavMeshQuery.h>
#include <DetourNode.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/nav/corridor_search.h"
#include "house/house_fixture.h"
#include "nav/fixture.h"

namespace ph::test {
namespace {

std::mt19937 rng;  // findRandomPoint takes a plain function
float frand() { return std::uniform_real_distribution<float>(0.f, 1.f)(rng); }

struct Query {
    dtPolyRef ref;
    glm::vec3 p;
};

// Points all over the mesh; every fourth on a polygon corner, where portal midpoints and costs tie.
Query random_point(const dtNavMesh& nav, const dtNavMeshQuery& q, const dtQueryFilter& filter) {
    Query out{};
    EXPECT_TRUE(dtStatusSucceed(q.findRandomPoint(&filter, frand, &out.ref, &out.p.x)));
    if (rng() % 4 == 0) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        nav.getTileAndPolyByRefUnsafe(out.ref, &tile, &poly);
        const float* v = &tile->verts[poly->verts[rng() % poly->vertCount] * 3];
        out.p = {v[0], v[1], v[2]};
    }
    return out;
}

struct Tally {
    int reached = 0, unreached = 0;
};

// Every polygon the search touched, with the position, cost, total, parent and open/closed state
// Detour's node pool holds: a different heuristic, cost or tie would show here first.
void expect_same_search_state(const dtNavMesh& nav, const dtNavMeshQuery& query, const nav::CorridorSearch& ours,
                              int pair) {
    const dtMeshTile* tile = nav.getTile(0);
    const dtPolyRef base = nav.getPolyRefBase(tile);
    const dtNodePool& pool = *query.getNodePool();
    for (int p = 0; p < tile->header->polyCount; ++p) {
        const dtPolyRef ref = base | dtPolyRef(p);
        const dtNode* theirs = const_cast<dtNodePool&>(pool).findNode(ref, 0);
        const auto mine = ours.visit(ref);
        ASSERT_EQ(mine.has_value(), theirs != nullptr) << "pair " << pair << ", polygon " << p;
        if (!theirs) continue;
        const dtNode* parent = pool.getNodeAtIdx(theirs->pidx);
        EXPECT_EQ(mine->parent, parent ? parent->id : 0) << "pair " << pair << ", polygon " << p;
        EXPECT_EQ(glm::vec3(mine->pos[0], mine->pos[1], mine->pos[2]), glm::vec3(theirs->pos[0], theirs->pos[1], theirs->pos[2]))
            << "pair " << pair << ", polygon " << p;
        EXPECT_EQ(mine->cost, theirs->cost) << "pair " << pair << ", polygon " << p;
        EXPECT_EQ(mine->total, theirs->total) << "pair " << pair << ", polygon " << p;
        EXPECT_EQ(mine->open, (theirs->flags & DT_NODE_OPEN) != 0) << "pair " << pair << ", polygon " << p;
        ASSERT_EQ(mine->closed, (theirs->flags & DT_NODE_CLOSED) != 0) << "pair " << pair << ", polygon " << p;
    }
}

// What find_path answers when Detour alone does every step: snap both ends, search, pull the string.
std::vector<glm::vec3> detour_path(const dtNavMeshQuery& q, const dtQueryFilter& filter, glm::vec3 from, glm::vec3 to,
                                   int polys) {
    const glm::vec3 ext{1.f, 2.f, 1.f};
    dtPolyRef ra = 0, rb = 0;
    glm::vec3 a, b;
    q.findNearestPoly(&from.x, &ext.x, &filter, &ra, &a.x);
    q.findNearestPoly(&to.x, &ext.x, &filter, &rb, &b.x);
    if (!ra || !rb) return {};
    std::vector<dtPolyRef> corridor(static_cast<size_t>(polys));
    int n = 0;
    q.findPath(ra, rb, &a.x, &b.x, &filter, corridor.data(), &n, polys);
    if (n == 0 || corridor[size_t(n) - 1] != rb) return {};
    std::vector<glm::vec3> corners(size_t(n) + 2);
    int m = 0;
    q.findStraightPath(&a.x, &b.x, corridor.data(), n, &corners[0].x, nullptr, nullptr, &m, int(corners.size()));
    corners.resize(size_t(m));
    return corners;
}

void compare_searches(const nav::NavMesh& mesh, int pairs, Tally& t) {
    const dtNavMesh& nav = mesh.detour();
    rng.seed(17);
    const dtQueryFilter filter;
    std::unique_ptr<dtNavMeshQuery, decltype(&dtFreeNavMeshQuery)> query(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
    const int polys = nav.getTile(0)->header->polyCount;
    EXPECT_TRUE(dtStatusSucceed(query->init(&nav, polys + 1)));
    auto ours = nav::CorridorSearch::make(nav, filter);
    EXPECT_NE(ours, nullptr) << "a one-tile mesh of our builder's is searched by our own code";
    if (!ours) return;

    std::vector<dtPolyRef> theirs(static_cast<size_t>(polys)), mine;
    for (int i = 0; i < pairs; ++i) {
        const Query a = random_point(nav, *query, filter);
        // Now and then both ends on one polygon.
        const Query b = i % 50 == 0 ? a : random_point(nav, *query, filter);
        int n = 0;
        const dtStatus s = query->findPath(a.ref, b.ref, &a.p.x, &b.p.x, &filter, theirs.data(), &n, polys);
        const bool full = dtStatusSucceed(s) && n > 0 && theirs[size_t(n) - 1] == b.ref;
        const bool found = ours->find(a.ref, &a.p.x, b.ref, &b.p.x, mine);
        ASSERT_EQ(found, full) << "pair " << i;
        EXPECT_EQ(ours->reaches(a.ref, b.ref), full) << "pair " << i;
        if (full) {
            ASSERT_EQ(mine, std::vector<dtPolyRef>(theirs.begin(), theirs.begin() + n)) << "pair " << i;
            if (a.ref != b.ref) expect_same_search_state(nav, *query, *ours, i);
            ++t.reached;
        } else {
            EXPECT_TRUE(mine.empty());
            ++t.unreached;
        }
        // And the corners the mesh gives, our funnel over our corridor, against Detour's all the way
        // (after the state check: this search overwrites Detour's node pool).
        ASSERT_EQ(mesh.find_path(a.p, b.p), detour_path(*query, filter, a.p, b.p, polys)) << "pair " << i;
    }
}

TEST(CorridorSearch, HouseCorridorsAreDetours) {
    HouseFixture h;
    ASSERT_NE(h.engine().navmesh(), nullptr);
    Tally t;
    compare_searches(*h.engine().navmesh(), 5000, t);
    // The house has islands (bed tops, shelves): both kinds of answer are compared.
    EXPECT_GT(t.reached, 2000);
    EXPECT_GT(t.unreached, 10);
}

TEST(CorridorSearch, TwoStoreyCorridorsAreDetours) {
    auto mesh = nav::NavMesh::build(nav::test::two_storey());
    Tally t;
    compare_searches(*mesh, 3000, t);
    EXPECT_GT(t.reached, 1000);
    EXPECT_GT(t.unreached, 50) << "the sealed room";
}

}  // namespace
}  // namespace ph::test
