// Polygon corridors over a one-tile mesh: the very corridors dtNavMeshQuery::findPath returns for
// the same filter (same costs, heuristic, open-list order and ties), on flat arrays made once per
// mesh, so a search pays no per-call setup, hashing or link walks. Also knows which polygons
// reach which, so a search for a goal out of reach fails at once. Not thread-safe: one search at a time.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ph::nav {

class CorridorSearch {
public:
    // Null for a mesh it cannot mirror exactly: several tiles, off-mesh links or tile-edge portals.
    static std::unique_ptr<CorridorSearch> make(const dtNavMesh& nav, const dtQueryFilter& filter);

    // Whether find(from, .., to, ..) succeeds, without searching.
    bool reaches(dtPolyRef from, dtPolyRef to) const;
    // Fills `path` with the corridor from..to and returns true; false (path empty) when `to`
    // cannot be reached, where findPath would give a partial path. a and b: points on from and to.
    bool find(dtPolyRef from, const float* a, dtPolyRef to, const float* b, std::vector<dtPolyRef>& path);

    // The corners of the straight path along a corridor, as findStraightPath without options
    // writes them for the same ends (already clamped onto the first and last polygons' boundaries):
    // 3 floats each into out, at most max of them. -1 when two neighbours in path share no portal.
    int straight_path(const float* start, const float* end, const std::vector<dtPolyRef>& path, float* out,
                      int max) const;

    // What the last search that ran (two different polygons, goal reachable) knew of a polygon, as
    // findPath's node pool would hold it; nullopt for one it never reached.
    struct Visit {
        float pos[3];
        float cost, total;
        dtPolyRef parent;  // 0 for the start
        bool open, closed;
    };
    std::optional<Visit> visit(dtPolyRef ref) const;

private:
    CorridorSearch() = default;
    int index(dtPolyRef ref) const;  // -1 for a reference not on this tile

    // Every step of the search out of a polygon, in its link order, to neighbours that pass the
    // filter, with the point findPath places a polygon first reached that way.
    struct Step {
        int to;
        float mid[3];
        float left[3], right[3];  // the portal's ends, in findPath's order
    };
    std::vector<int> first_step_;   // polygon i's steps: [first_step_[i], first_step_[i + 1])
    std::vector<Step> steps_;
    std::vector<float> area_cost_;  // the filter's cost of walking across each polygon
    std::vector<int> region_;       // -1 for a polygon the filter refuses
    const dtNavMesh* nav_ = nullptr;
    dtPolyRef base_ = 0;
    int poly_count_ = 0;

    // Search state by polygon, valid where stamp == search_stamp_, so no search clears it.
    struct Node {
        float pos[3];
        float to_goal;  // straight distance from pos to the goal: fixed once pos is
        float cost;
        float total;
        int parent;
        int heap_at;
        std::uint32_t stamp;
        std::uint8_t flags;
    };
    std::vector<Node> nodes_;
    // The open list: a binary heap on total, shaped as Detour's is. Each entry carries its node's
    // total so comparisons stay in the heap's own memory.
    struct Entry {
        float total;
        int node;
    };
    std::vector<Entry> heap_;
    int heap_size_ = 0;
    std::uint32_t search_stamp_ = 0;

    void bubble_up(int i, Entry e);
    void trickle_down(int i, Entry e);
};

}  // namespace ph::nav
