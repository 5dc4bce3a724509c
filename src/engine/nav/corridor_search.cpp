/*
 * Finds polygon corridors with A* over a single-tile Detour mesh and pulls a straight corner path
 * through them. make flattens the tile's links into per-polygon runs of steps, copies the filter's
 * costs and numbers the connected regions. find asks reaches first, then searches those arrays,
 * while straight_path looks up the same steps for the portals between neighbours. The nodes and
 * heap are shared state that a search overwrites and visit reads afterwards. Filter flags and
 * costs are captured in make, so later changes to the filter or to polygon flags need a new
 * object.
 */
#include "engine/nav/corridor_search.h"

#include <DetourCommon.h>

#include <algorithm>
#include <utility>

namespace ph::nav {

namespace {

// findPath's own heuristic scale: a different one would order the open list differently.
constexpr float kHeuristicScale = 0.999f;
// Bits of Node::flags. Neither bit set means the current search has not reached the node yet,
// which is how find knows to place it.
constexpr std::uint8_t kOpen = 1, kClosed = 2;

}  // namespace

// The mesh must outlive the result, which keeps a pointer to it for decoding references. The
// filter is read only during this call.
std::unique_ptr<CorridorSearch> CorridorSearch::make(const dtNavMesh& nav, const dtQueryFilter& filter) {
    const dtMeshTile* tile = nav.getTile(0);
    if (nav.getMaxTiles() != 1 || !tile || !tile->header || tile->header->offMeshConCount != 0) return nullptr;
    std::unique_ptr<CorridorSearch> s(new CorridorSearch());
    s->nav_ = &nav;
    // The reference of polygon 0: it carries the tile and salt bits, so OR-ing in a polygon index
    // gives that polygon's full reference.
    s->base_ = nav.getPolyRefBase(tile);
    const int count = tile->header->polyCount;
    s->poly_count_ = count;
    // The query filter's own test (its body is not exported by the library).
    auto passes = [&](int i) {
        // Exclusion wins over inclusion: flags 0x03 with include 0x01 and exclude 0x02 are
        // refused. A polygon with no flags is refused whatever the masks.
        const unsigned short flags = tile->polys[i].flags;
        return (flags & filter.getIncludeFlags()) != 0 && (flags & filter.getExcludeFlags()) == 0;
    };

    // One offset more than there are polygons, so the last one has an end too. Step counts 2, 0
    // and 3 give offsets 0, 2, 2, 5, and polygon 1's run is empty.
    s->first_step_.reserve(size_t(count) + 1);
    s->area_cost_.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const dtPoly& p = tile->polys[i];
        if (p.getType() != DT_POLYTYPE_GROUND) return nullptr;
        s->area_cost_[size_t(i)] = filter.getAreaCost(p.getArea());
        s->first_step_.push_back(int(s->steps_.size()));
        for (unsigned l = p.firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
            const dtLink& link = tile->links[l];
            if (!link.ref) continue;
            const int to = s->index(link.ref);
            // A portal on a tile's edge is clamped to the neighbour's overlap: not mirrored here.
            if (to < 0 || link.side != 0xff) return nullptr;
            // Refused neighbours get no step into them, but a refused polygon keeps its own steps
            // out, which lets a search start on one.
            if (!passes(to)) continue;
            // The portal Detour finds is that of the first link to this neighbour.
            unsigned edge_link = p.firstLink;
            while (tile->links[edge_link].ref != link.ref) edge_link = tile->links[edge_link].next;
            const int edge = tile->links[edge_link].edge;
            const float* v0 = &tile->verts[p.verts[edge] * 3];
            // The modulo closes the polygon: on one with 5 vertices, edge 4 runs from vertex 4
            // back to vertex 0.
            const float* v1 = &tile->verts[p.verts[(edge + 1) % int(p.vertCount)] * 3];
            Step step{to, {}, {}, {}};
            dtVcopy(step.left, v0);
            dtVcopy(step.right, v1);
            for (int k = 0; k < 3; ++k) step.mid[k] = (v0[k] + v1[k]) * 0.5f;
            s->steps_.push_back(step);
        }
    }
    s->first_step_.push_back(int(s->steps_.size()));

    // Flood fill that gives connected passable polygons one number. It follows steps in their
    // stored direction, so equal numbers mean reach both ways only because neighbours in a tile
    // link to each other.
    s->region_.assign(size_t(count), -1);
    std::vector<int> open;
    for (int first = 0, next = 0; first < count; ++first) {
        if (s->region_[size_t(first)] >= 0 || !passes(first)) continue;
        // Numbered when pushed rather than when popped, so a polygon enters the stack at most
        // once.
        s->region_[size_t(first)] = next;
        open.push_back(first);
        while (!open.empty()) {
            const int i = open.back();
            open.pop_back();
            for (int k = s->first_step_[size_t(i)]; k < s->first_step_[size_t(i) + 1]; ++k) {
                const int to = s->steps_[size_t(k)].to;
                if (s->region_[size_t(to)] >= 0) continue;
                s->region_[size_t(to)] = next;
                open.push_back(to);
            }
        }
        ++next;
    }

    s->nodes_.assign(size_t(count), Node{});
    // The open flag keeps a node from being pushed twice, so the heap holds at most one entry per
    // polygon and never needs to grow during a search.
    s->heap_.assign(size_t(count) + 1, Entry{});
    return s;
}

int CorridorSearch::index(dtPolyRef ref) const {
    // Rebuilding the reference exposes a foreign tile or stale salt, and the range test catches
    // indices past the end: with 10 polygons, index 12 gives -1.
    const unsigned i = nav_->decodePolyIdPoly(ref);
    return (base_ | dtPolyRef(i)) == ref && i < unsigned(poly_count_) ? int(i) : -1;
}

bool CorridorSearch::reaches(dtPolyRef from, dtPolyRef to) const {
    const int i = index(from), j = index(to);
    if (i < 0 || j < 0) return false;
    // True even for a polygon the filter refuses, matching find, which returns a one-polygon
    // corridor without searching.
    if (i == j) return true;
    const int goal_region = region_[size_t(j)];
    if (goal_region < 0) return false;  // the search never steps onto a polygon the filter refuses
    if (region_[size_t(i)] >= 0) return region_[size_t(i)] == goal_region;
    // A start the filter refuses is still searched from: it reaches what its neighbours reach.
    for (int k = first_step_[size_t(i)]; k < first_step_[size_t(i) + 1]; ++k)
        if (region_[size_t(steps_[size_t(k)].to)] == goal_region) return true;
    return false;
}

int CorridorSearch::straight_path(const float* start, const float* end, const std::vector<dtPolyRef>& path, float* out,
                                  int max) const {
    int count = 0;
    // Appends a corner, or moves the last one when it is the same point; false once out is full.
    auto append = [&](const float* p) {
        if (count > 0 && dtVequal(&out[(count - 1) * 3], p)) return true;
        dtVcopy(&out[count * 3], p);
        // The point is stored before the limit is tested: with max 3 the third corner is kept and
        // false tells the caller to stop. It also means append must not be called on a full
        // buffer.
        return ++count < max;
    };
    const int n = int(path.size());
    if (n == 0 || max <= 0 || !append(start)) return count;
    if (n > 1) {
        float apex[3], left_end[3], right_end[3];
        dtVcopy(apex, start);
        dtVcopy(left_end, apex);
        dtVcopy(right_end, apex);
        // The portal each funnel side came from. When a side becomes a corner, the scan restarts
        // just after its portal.
        int apex_at = 0, left_at = 0, right_at = 0;
        for (int i = 0; i < n; ++i) {
            const float *left, *right;
            // n polygons have n - 1 portals; the last round treats the end point as a portal of
            // zero width, which forces any remaining corner out.
            if (i + 1 < n) {
                const int from = index(path[size_t(i)]), to = index(path[size_t(i) + 1]);
                if (from < 0 || to < 0) return -1;
                const Step* portal = nullptr;
                for (int k = first_step_[size_t(from)]; k < first_step_[size_t(from) + 1] && !portal; ++k)
                    if (steps_[size_t(k)].to == to) portal = &steps_[size_t(k)];
                if (!portal) return -1;
                left = portal->left;
                right = portal->right;
                // Starting really close to the first portal: it is passed already.
                float t;
                if (i == 0 && dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f)) continue;
            } else {
                left = right = end;
            }
            // The funnel's right side, then its left; a side crossing the other makes a corner.
            if (dtTriArea2D(apex, right_end, right) <= 0.0f) {
                // Example in x, z with apex (0,0), left_end (-1,2), right_end (1,2). A new right
                // of (0.5,2) gives areas -1 and 3, so the funnel narrows. A right of (-2,2) gives
                // -6 and -2: it has crossed the left side, and (-1,2) becomes a corner. A side
                // still at the apex accepts any point.
                if (dtVequal(apex, right_end) || dtTriArea2D(apex, left_end, right) > 0.0f) {
                    dtVcopy(right_end, right);
                    right_at = i;
                } else {
                    dtVcopy(apex, left_end);
                    apex_at = left_at;
                    if (!append(apex) || apex_at == n - 1) return count;  // the end itself is a corner
                    dtVcopy(left_end, apex);
                    dtVcopy(right_end, apex);
                    left_at = right_at = apex_at;
                    // The loop's increment moves on to the portal after the corner's, so portals
                    // already seen beyond it are scanned again with the collapsed funnel.
                    i = apex_at;
                    continue;
                }
            }
            if (dtTriArea2D(apex, left_end, left) >= 0.0f) {
                if (dtVequal(apex, left_end) || dtTriArea2D(apex, right_end, left) < 0.0f) {
                    dtVcopy(left_end, left);
                    left_at = i;
                } else {
                    // Mirror case: the left side crossed the right one, so the corner is the right
                    // end.
                    dtVcopy(apex, right_end);
                    apex_at = right_at;
                    if (!append(apex) || apex_at == n - 1) return count;
                    dtVcopy(left_end, apex);
                    dtVcopy(right_end, apex);
                    left_at = right_at = apex_at;
                    i = apex_at;
                    continue;
                }
            }
        }
    }
    // There is still a free slot, since an append that fills the buffer returns from the function
    // above.
    append(end);
    return count;
}

std::optional<CorridorSearch::Visit> CorridorSearch::visit(dtPolyRef ref) const {
    const int i = index(ref);
    // Fresh nodes carry stamp 0, so before the first search the stamp comparison alone would let
    // them pass as visited.
    if (i < 0 || search_stamp_ == 0 || nodes_[size_t(i)].stamp != search_stamp_) return std::nullopt;
    const Node& n = nodes_[size_t(i)];
    Visit v{{n.pos[0], n.pos[1], n.pos[2]}, n.cost, n.total, n.parent < 0 ? 0 : base_ | dtPolyRef(n.parent),
            (n.flags & kOpen) != 0, (n.flags & kClosed) != 0};
    return v;
}

// The heap moves exactly as dtNodeQueue's does, so equal totals leave it in the same order.
void CorridorSearch::bubble_up(int i, Entry e) {
    int parent = (i - 1) / 2;
    // Entries shift down into the gap and e is written once at the end. With totals 1, 4, 3 and a
    // new 2 at index 3, the 4 moves to index 3 and the 2 lands at index 1. Equal totals do not
    // swap.
    while (i > 0 && heap_[size_t(parent)].total > e.total) {
        heap_[size_t(i)] = heap_[size_t(parent)];
        nodes_[size_t(heap_[size_t(i)].node)].heap_at = i;
        i = parent;
        parent = (i - 1) / 2;
    }
    heap_[size_t(i)] = e;
    nodes_[size_t(e.node)].heap_at = i;
}

void CorridorSearch::trickle_down(int i, Entry e) {
    // The gap sinks to a leaf along the smaller children, the left one on a tie, without comparing
    // against e; bubble_up then lifts e to its place.
    int child = i * 2 + 1;
    while (child < heap_size_) {
        if (child + 1 < heap_size_ && heap_[size_t(child)].total > heap_[size_t(child) + 1].total) ++child;
        heap_[size_t(i)] = heap_[size_t(child)];
        nodes_[size_t(heap_[size_t(i)].node)].heap_at = i;
        i = child;
        child = i * 2 + 1;
    }
    bubble_up(i, e);
}

bool CorridorSearch::find(dtPolyRef from, const float* a, dtPolyRef to, const float* b, std::vector<dtPolyRef>& path) {
    path.clear();
    // A refusal here leaves the stamp and nodes alone, so visit still describes the earlier
    // search.
    if (!reaches(from, to)) return false;
    const int start = index(from), goal = index(to);
    if (start == goal) {
        path.push_back(from);
        return true;
    }

    if (++search_stamp_ == 0) {  // wrapped: no stale stamp may pass for this search's
        for (Node& n : nodes_) n.stamp = 0;
        search_stamp_ = 1;
    }
    // Resets a node on its first use in this search. pos, to_goal and heap_at stay stale until the
    // caller sets them.
    auto touch = [&](int i) -> Node& {
        Node& n = nodes_[size_t(i)];
        if (n.stamp != search_stamp_) {
            n.stamp = search_stamp_;
            n.parent = -1;
            n.cost = 0;
            n.total = 0;
            n.flags = 0;
        }
        return n;
    };
    // Copies the node's total into the heap entry, so total must be set before the push.
    auto push = [&](int i) {
        ++heap_size_;
        bubble_up(heap_size_ - 1, {nodes_[size_t(i)].total, i});
    };

    heap_size_ = 0;
    Node& s = touch(start);
    dtVcopy(s.pos, a);
    s.to_goal = dtVdist(a, b);
    s.total = s.to_goal * kHeuristicScale;
    s.flags = kOpen;
    push(start);

    bool reached = false;
    while (heap_size_ > 0) {
        const int best = heap_[0].node;
        --heap_size_;
        trickle_down(0, heap_[size_t(heap_size_)]);
        Node& bn = nodes_[size_t(best)];
        bn.flags = std::uint8_t((bn.flags & ~kOpen) | kClosed);
        // The search ends when the goal is popped, not when first reached, so a cheaper route
        // found meanwhile can still replace its parent.
        if (best == goal) {
            reached = true;
            break;
        }
        const float step_cost = area_cost_[size_t(best)];
        for (int k = first_step_[size_t(best)]; k < first_step_[size_t(best) + 1]; ++k) {
            const Step& step = steps_[size_t(k)];
            const int n = step.to;
            if (n == bn.parent) continue;
            Node& nn = touch(n);
            // The position is fixed by the first portal used to reach the node. A cheaper route
            // later changes parent and cost but not the point distances are measured from.
            if (nn.flags == 0) {
                dtVcopy(nn.pos, step.mid);
                nn.to_goal = dtVdist(nn.pos, b);
            }

            // The same float operations in the same order as findPath, so ties fall alike.
            float cost, heuristic;
            const float cur_cost = dtVdist(bn.pos, nn.pos) * step_cost;
            // The goal also pays for the stretch from its entry point to b. With bn.cost 5, 4
            // units at area cost 1 and a last 3 units at area cost 2, the cost is 5 + 4 + 6 = 15.
            if (n == goal) {
                const float end_cost = nn.to_goal * area_cost_[size_t(n)];
                cost = bn.cost + cur_cost + end_cost;
                heuristic = 0;
            } else {
                cost = bn.cost + cur_cost;
                heuristic = nn.to_goal * kHeuristicScale;
            }
            const float total = cost + heuristic;
            // An equal total does not replace the earlier route, so the first one found wins ties.
            if ((nn.flags & (kOpen | kClosed)) && total >= nn.total) continue;

            nn.parent = best;
            // A closed node can be reopened, because a cheaper way to its fixed position may turn
            // up after it was expanded.
            nn.flags = std::uint8_t(nn.flags & ~kClosed);
            nn.cost = cost;
            nn.total = total;
            if (nn.flags & kOpen) {
                // The total has just dropped, so the entry can only need to move up. The heap
                // holds its own copy of the total, hence the new entry.
                bubble_up(nn.heap_at, {total, n});
            } else {
                nn.flags |= kOpen;
                push(n);
            }
        }
    }
    if (!reached) return false;
    // Parents lead from the goal back to the start, whose parent is -1, so the list is built
    // backwards and then reversed.
    for (int i = goal; i >= 0; i = nodes_[size_t(i)].parent) path.push_back(base_ | dtPolyRef(i));
    std::reverse(path.begin(), path.end());
    return true;
}

}  // namespace ph::nav
