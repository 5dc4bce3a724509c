#include "engine/nav/build.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

namespace ph::nav::detail {

DetourData::~DetourData() { dtFree(data_); }

namespace {

// Each walkable plane gets its own Recast area id so that no polygon straddles a crease (a ramp's
// foot, a stair nosing). Every polygon is then planar and its detail mesh exact once snapped.
// Flat planes are keyed by height: neighbours closer than kFlatAreas voxels always differ.
// Sloped planes of at least kPlaneMinArea get ids in turn; smaller facets (rough ground) share one.
constexpr int kFlatAreas = 40;       // ids 1..40
constexpr int kFirstSlopeArea = 41;  // ids 41..61 for sloped planes
constexpr int kSlopeAreas = 21;
constexpr unsigned char kRoughArea = 62;
constexpr float kPlaneMinArea = 1.f;  // m2

struct Plane {
    glm::vec3 n;
    float d;
};

std::vector<unsigned char> walkable_areas(const BuildInput& in) {
    const float cos_slope = std::cos(glm::radians(in.max_slope_deg));
    const size_t tri_count = in.indices.size() / 3;
    std::vector<unsigned char> areas(tri_count, RC_NULL_AREA);
    std::vector<int64_t> slope_key(tri_count, -1);
    std::unordered_map<int64_t, float> plane_area;
    for (size_t t = 0; t < tri_count; ++t) {
        const glm::vec3 a = in.vertices[in.indices[t * 3]];
        const glm::vec3 b = in.vertices[in.indices[t * 3 + 1]];
        const glm::vec3 c = in.vertices[in.indices[t * 3 + 2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        if (!(len > 1e-12f)) continue;
        n /= len;
        if (n.y <= cos_slope) continue;
        const float ymin = std::min({a.y, b.y, c.y}), ymax = std::max({a.y, b.y, c.y});
        if (ymax - ymin <= 1e-3f) {
            const long q = std::lround((a.y + b.y + c.y) / 3.f / in.cell_height);
            areas[t] = static_cast<unsigned char>(1 + ((q % kFlatAreas) + kFlatAreas) % kFlatAreas);
            continue;
        }
        // Quantised plane; rounding may split one plane in two, which only costs a region.
        auto q = [](float v, float step, int64_t mask) { return static_cast<int64_t>(std::lround(v / step)) & mask; };
        const int64_t key = (q(n.x, 1e-3f, 0xfff) << 48) | (q(n.y, 1e-3f, 0xfff) << 36) |
                            (q(n.z, 1e-3f, 0xfff) << 24) | q(glm::dot(n, a), in.cell_height * 0.5f, 0xffffff);
        slope_key[t] = key;
        plane_area[key] += 0.5f * len;
    }
    std::unordered_map<int64_t, unsigned char> plane_id;
    int next = 0;
    for (size_t t = 0; t < tri_count; ++t) {
        if (slope_key[t] < 0) continue;
        if (plane_area[slope_key[t]] < kPlaneMinArea) {
            areas[t] = kRoughArea;
            continue;
        }
        auto [it, added] = plane_id.try_emplace(slope_key[t], static_cast<unsigned char>(kFirstSlopeArea + next % kSlopeAreas));
        next += added;
        areas[t] = it->second;
    }
    return areas;
}

// Keeps Recast's error messages so a failed build can say why.
class Context : public rcContext {
public:
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(len));
    }
};

struct RcDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using RcPtr = std::unique_ptr<T, RcDeleter>;

[[noreturn]] void fail(const std::string& step, const Context& ctx) {
    throw NavError("nav build: " + step + " failed" + (ctx.errors.empty() ? "" : ": " + ctx.errors));
}

// Marks low obstacles, ledges and low ceilings unwalkable, in the order the rest of the build expects.
void filter_walkable(Context& ctx, const rcConfig& cfg, rcHeightfield& solid) {
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, solid);
}

struct Triangles {
    const float* verts;
    const int* tris;
    const unsigned char* areas;
    int count;
};

// The heightfield of the whole input holds a span for every wall, floor and ceiling over every cell
// (12 MB for the house), though only the compact heightfield of walkable spans goes on. So the
// solid heightfield is built a strip of rows at a time, each strip with one row more on either side
// for the ledge filter, which looks one cell over; the filters read nothing further. Rasterising
// into the whole grid keeps every span exactly as a single pass makes it, and spans a triangle
// leaves outside the strip go straight back to the free list. The connections are then found over
// the whole compact heightfield as Recast does, so the result is the same, byte for byte.
class StripCompactor {
public:
    StripCompactor(Context& ctx, const rcConfig& cfg, rcHeightfield& solid, rcCompactHeightfield& chf)
        : ctx_(ctx), cfg_(cfg), solid_(solid), chf_(chf) {}

    void build(const Triangles& in, int strip_rows) {
        const int w = cfg_.width, h = cfg_.height;
        // Cells and rows each triangle may touch, one more either way than Recast's own reckoning.
        std::vector<std::array<int, 4>> reach(size_t(in.count));
        const float ics = 1.f / cfg_.cs;
        for (int t = 0; t < in.count; ++t) {
            glm::vec2 lo(1e30f), hi(-1e30f);
            for (int k = 0; k < 3; ++k) {
                const float* v = &in.verts[in.tris[t * 3 + k] * 3];
                lo = glm::min(lo, glm::vec2(v[0], v[2]));
                hi = glm::max(hi, glm::vec2(v[0], v[2]));
            }
            auto cell = [&](float v, float o, int n, int pad) {
                return std::clamp(static_cast<int>((v - o) * ics) + pad, 0, n - 1);
            };
            reach[size_t(t)] = {cell(lo.x, cfg_.bmin[0], w, -1), cell(hi.x, cfg_.bmin[0], w, 1),
                                cell(lo.y, cfg_.bmin[2], h, -1), cell(hi.y, cfg_.bmin[2], h, 1)};
        }
        chf_.cells = static_cast<rcCompactCell*>(rcAlloc(sizeof(rcCompactCell) * size_t(w) * size_t(h), RC_ALLOC_PERM));
        if (!chf_.cells) fail("compact heightfield", ctx_);
        std::fill_n(chf_.cells, size_t(w) * size_t(h), rcCompactCell{0, 0});
        for (int first = 0; first < h; first += strip_rows) {
            const int last = std::min(h, first + strip_rows) - 1;
            const int lo = std::max(0, first - 1), hi = std::min(h - 1, last + 1);
            // Recast clamps a triangle's rows to the grid: a grid that ends at the strip's last row
            // stops each triangle there, and the rows before it are the same as in the whole grid.
            // Rows before the strip must still be rasterised, as each row is cut from what the rows
            // before it left of the triangle.
            solid_.height = hi + 1;
            for (int t = 0; t < in.count; ++t) {
                const auto [x0, x1, z0, z1] = reach[size_t(t)];
                if (z1 < lo || z0 > hi) continue;
                const float* v = in.verts;
                const int* tri = &in.tris[t * 3];
                if (!rcRasterizeTriangle(&ctx_, &v[tri[0] * 3], &v[tri[1] * 3], &v[tri[2] * 3], in.areas[t], solid_,
                                         cfg_.walkableClimb))
                    fail("rasterisation", ctx_);
                for (int z = z0; z < lo; ++z) release(x0, x1, z);
            }
            solid_.height = h;
            filter_rows(lo, hi);
            Strip& strip = strips_.emplace_back();
            const size_t walkable = walkable_spans(first, last);  // exact, so no vector grows twice its size
            strip.spans.reserve(walkable);
            strip.areas.reserve(walkable);
            for (int z = first; z <= last; ++z) compact_row(z, strip);
            spans_before_ += strip.spans.size();
            for (int z = lo; z <= hi; ++z) release(0, w - 1, z);
        }
    }

    // Moves the gathered spans into chf; the solid heightfield should be freed first.
    void finish() {
        const int w = cfg_.width, h = cfg_.height;
        chf_.width = w;
        chf_.height = h;
        size_t count = 0;
        for (const Strip& strip : strips_) count += strip.spans.size();
        chf_.spanCount = static_cast<int>(count);
        chf_.walkableHeight = cfg_.walkableHeight;
        chf_.walkableClimb = cfg_.walkableClimb;
        chf_.maxRegions = 0;
        rcVcopy(chf_.bmin, cfg_.bmin);
        rcVcopy(chf_.bmax, cfg_.bmax);
        chf_.bmax[1] += cfg_.walkableHeight * cfg_.ch;
        chf_.cs = cfg_.cs;
        chf_.ch = cfg_.ch;
        chf_.spans = static_cast<rcCompactSpan*>(rcAlloc(sizeof(rcCompactSpan) * std::max<size_t>(1, count), RC_ALLOC_PERM));
        chf_.areas = static_cast<unsigned char*>(rcAlloc(std::max<size_t>(1, count), RC_ALLOC_PERM));
        if (!chf_.spans || !chf_.areas) fail("compact heightfield", ctx_);
        // Strip by strip, each freed once copied, so the spans are not held twice over.
        size_t at = 0;
        for (Strip& strip : strips_) {
            std::copy(strip.spans.begin(), strip.spans.end(), chf_.spans + at);
            std::copy(strip.areas.begin(), strip.areas.end(), chf_.areas + at);
            at += strip.spans.size();
            strip = {};
        }
        strips_.clear();
        connect();
    }

private:
    void release(int x0, int x1, int z) {
        for (int x = x0; x <= x1; ++x) {
            rcSpan*& column = solid_.spans[x + z * cfg_.width];
            while (rcSpan* s = column) {
                column = s->next;
                s->next = solid_.freelist;
                solid_.freelist = s;
            }
        }
    }

    // The filters over rows lo..hi alone: a heightfield that borrows those rows of the solid one.
    void filter_rows(int lo, int hi) {
        struct View : rcHeightfield {
            ~View() { spans = nullptr; }  // borrowed
        } view;
        view.width = cfg_.width;
        view.height = hi - lo + 1;
        view.cs = cfg_.cs;
        view.ch = cfg_.ch;
        view.spans = solid_.spans + size_t(lo) * size_t(cfg_.width);
        filter_walkable(ctx_, cfg_, view);
    }

    size_t walkable_spans(int first, int last) const {
        size_t n = 0;
        for (int i = first * cfg_.width; i < (last + 1) * cfg_.width; ++i)
            for (const rcSpan* s = solid_.spans[i]; s; s = s->next) n += s->area != RC_NULL_AREA;
        return n;
    }

    struct Strip {
        std::vector<rcCompactSpan> spans;
        std::vector<unsigned char> areas;
    };

    // A column's walkable spans, each reaching up to the next span of the column.
    void compact_row(int z, Strip& strip) {
        for (int x = 0; x < cfg_.width; ++x) {
            const rcSpan* s = solid_.spans[x + z * cfg_.width];
            if (!s) continue;  // an empty column keeps index 0
            rcCompactCell& c = chf_.cells[x + z * cfg_.width];
            c.index = static_cast<unsigned>(spans_before_ + strip.spans.size());
            c.count = 0;
            for (; s; s = s->next) {
                if (s->area == RC_NULL_AREA) continue;
                const int bot = int(s->smax), top = s->next ? int(s->next->smin) : 0xffff;
                rcCompactSpan span{};
                span.y = static_cast<unsigned short>(std::clamp(bot, 0, 0xffff));
                span.h = static_cast<unsigned>(std::clamp(top - bot, 0, 0xff));
                strip.spans.push_back(span);
                strip.areas.push_back(static_cast<unsigned char>(s->area));
                c.count = c.count + 1;
            }
        }
    }

    // A span connects to the first span of each neighbouring column with headroom for the agent and
    // a step it can climb.
    void connect() {
        const int w = chf_.width, h = chf_.height;
        constexpr int kMaxLayers = RC_NOT_CONNECTED - 1;
        int too_high = 0;
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) {
                const rcCompactCell& c = chf_.cells[x + z * w];
                for (int i = int(c.index), end = int(c.index + c.count); i < end; ++i) {
                    rcCompactSpan& s = chf_.spans[i];
                    for (int dir = 0; dir < 4; ++dir) {
                        rcSetCon(s, dir, RC_NOT_CONNECTED);
                        const int nx = x + rcGetDirOffsetX(dir), nz = z + rcGetDirOffsetY(dir);
                        if (nx < 0 || nz < 0 || nx >= w || nz >= h) continue;
                        const rcCompactCell& nc = chf_.cells[nx + nz * w];
                        for (int k = int(nc.index), nend = int(nc.index + nc.count); k < nend; ++k) {
                            const rcCompactSpan& ns = chf_.spans[k];
                            const int bot = std::max(int(s.y), int(ns.y));
                            const int top = std::min(int(s.y) + int(s.h), int(ns.y) + int(ns.h));
                            if (top - bot < chf_.walkableHeight || std::abs(int(ns.y) - int(s.y)) > chf_.walkableClimb)
                                continue;
                            const int layer = k - int(nc.index);
                            if (layer > kMaxLayers) {
                                too_high = std::max(too_high, layer);
                                continue;
                            }
                            rcSetCon(s, dir, layer);
                            break;
                        }
                    }
                }
            }
        if (too_high > kMaxLayers)
            ctx_.log(RC_LOG_ERROR, "rcBuildCompactHeightfield: Heightfield has too many layers %d (max: %d)", too_high,
                     kMaxLayers);
    }

    Context& ctx_;
    const rcConfig& cfg_;
    rcHeightfield& solid_;
    rcCompactHeightfield& chf_;
    std::vector<Strip> strips_;
    size_t spans_before_ = 0;  // in the strips before the one being gathered
};

}  // namespace

DetourData build_detour_data(const BuildInput& in, int strip_rows) {
    Context ctx;
    const std::vector<unsigned char> areas = walkable_areas(in);
    if (std::none_of(areas.begin(), areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; }))
        throw NavError("nav build: no walkable triangle (floors must face up: counter-clockwise seen from above)");

    const float* verts = &in.vertices[0].x;
    const int nverts = static_cast<int>(in.vertices.size());
    std::vector<int> tris(in.indices.begin(), in.indices.end());
    const int ntris = static_cast<int>(tris.size() / 3);

    rcConfig cfg{};
    cfg.cs = in.cell_size;
    cfg.ch = in.cell_height;
    cfg.walkableSlopeAngle = in.max_slope_deg;
    cfg.walkableHeight = static_cast<int>(std::ceil(in.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(in.max_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(in.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = std::max(1, static_cast<int>(0.64f / (cfg.cs * cfg.cs)));  // islands under 0.64 m2 go
    cfg.mergeRegionArea = std::max(1, static_cast<int>(4.f / (cfg.cs * cfg.cs)));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);

    if (cfg.walkableHeight > 255 || cfg.walkableClimb > 255)
        throw NavError("nav build: agent_height and max_climb must stay under 255 cell heights (raise cell_height)");
    // In doubles, before Recast's int grid size can overflow on far-flung geometry.
    const double cols = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
    const double rows = std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    if (!(cols <= 30000 && rows <= 30000 && cols * rows <= 16e6))
        throw NavError("nav build: grid of " + std::to_string(cols) + " x " + std::to_string(rows) +
                       " cells is too large (raise cell_size or split the geometry)");
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if ((cfg.bmax[1] - cfg.bmin[1]) / cfg.ch >= RC_SPAN_MAX_HEIGHT)
        throw NavError("nav build: geometry is " + std::to_string(cfg.bmax[1] - cfg.bmin[1]) +
                       " m tall, too tall for cell_height " + std::to_string(cfg.ch));

    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        fail("heightfield allocation", ctx);
    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf) fail("compact heightfield", ctx);
    // Merging areas across a climbable rise keeps a riser that lands in a tread's cell walkable;
    // otherwise it cuts the stair in two.
    if (strip_rows < cfg.height) {
        StripCompactor strips(ctx, cfg, *solid, *chf);
        strips.build({verts, tris.data(), areas.data(), ntris}, strip_rows);
        solid.reset();
        strips.finish();
    } else {
        if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb))
            fail("rasterisation", ctx);
        filter_walkable(ctx, cfg, *solid);
        if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
            fail("compact heightfield", ctx);
        solid.reset();
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) fail("erosion", ctx);
    if (!rcBuildDistanceField(&ctx, *chf)) fail("distance field", ctx);
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) fail("regions", ctx);

    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        fail("contours", ctx);
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) fail("polygon mesh", ctx);
    if (pmesh->npolys == 0)
        throw NavError("nav build: no walkable area is left once agent_radius and agent_height are taken into account");
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        fail("detail mesh", ctx);

    // The default query filter rejects polygons whose flags are zero.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] != RC_NULL_AREA ? 1 : 0;

    // Polygons on either side of a step edge share corner vertices that cannot sit on both floors.
    // So each polygon's detail mesh gets private copies of its corners, which can then be put on that
    // polygon's own plane. Detour drops the first corner-count vertices of each detail submesh
    // (it expects the shared corners there), hence the placeholders.
    std::vector<unsigned int> dmeshes(size_t(pmesh->npolys) * 4);
    std::vector<float> dverts;
    dverts.reserve(size_t(dmesh->nverts) * 3 + size_t(pmesh->npolys) * 2 * size_t(pmesh->nvp) * 3);
    std::vector<unsigned char> dtris(dmesh->tris, dmesh->tris + size_t(dmesh->ntris) * 4);
    for (int i = 0; i < pmesh->npolys; ++i) {
        const unsigned int vb = dmesh->meshes[i * 4], ndv = dmesh->meshes[i * 4 + 1];
        const unsigned int tb = dmesh->meshes[i * 4 + 2], ntri = dmesh->meshes[i * 4 + 3];
        unsigned int nv = 0;
        while (nv < unsigned(pmesh->nvp) && pmesh->polys[size_t(i) * 2 * size_t(pmesh->nvp) + nv] != RC_MESH_NULL_IDX) ++nv;
        if (ndv + nv > 255)
            throw NavError("nav build: a detail mesh polygon has too many vertices (" + std::to_string(ndv) + ")");
        dmeshes[size_t(i) * 4] = static_cast<unsigned int>(dverts.size() / 3);
        dmeshes[size_t(i) * 4 + 1] = ndv + nv;
        dmeshes[size_t(i) * 4 + 2] = tb;
        dmeshes[size_t(i) * 4 + 3] = ntri;
        const float* src = dmesh->verts + size_t(vb) * 3;
        dverts.insert(dverts.end(), src, src + nv * 3);   // placeholders, dropped by Detour
        dverts.insert(dverts.end(), src, src + ndv * 3);  // private corners, then the inner vertices
        for (size_t t = tb; t < size_t(tb) + ntri; ++t)
            for (size_t k = 0; k < 3; ++k) dtris[t * 4 + k] = static_cast<unsigned char>(dtris[t * 4 + k] + nv);
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmeshes.data();
    params.detailVerts = dverts.data();
    params.detailVertsCount = static_cast<int>(dverts.size() / 3);
    params.detailTris = dtris.data();
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = in.agent_height;
    params.walkableRadius = in.agent_radius;
    params.walkableClimb = in.max_climb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        throw NavError("nav build: Detour rejected the mesh (" + std::to_string(pmesh->nverts) + " vertices, " +
                       std::to_string(pmesh->npolys) + " polygons; a single mesh holds at most 65534 vertices)");
    return DetourData(data, size);
}

namespace {

struct Surface {
    glm::vec2 a, b, c;  // x,z corners
    Plane plane;        // normal points up
    unsigned char area;
    float height_at(glm::vec2 p) const { return (plane.d - plane.n.x * p.x - plane.n.z * p.y) / plane.n.y; }
};

float cross2(glm::vec2 u, glm::vec2 v) { return u.x * v.y - u.y * v.x; }

float distance_to_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    const float t = l2 > 0.f ? std::clamp(glm::dot(p - a, ab) / l2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

// Horizontal distance from p to the triangle, zero inside (either winding).
float distance_to_triangle(glm::vec2 p, const Surface& s) {
    const float e0 = cross2(s.b - s.a, p - s.a), e1 = cross2(s.c - s.b, p - s.b), e2 = cross2(s.a - s.c, p - s.c);
    if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) return 0.f;
    return std::min(
        {distance_to_segment(p, s.a, s.b), distance_to_segment(p, s.b, s.c), distance_to_segment(p, s.c, s.a)});
}

// Walkable input triangles bucketed on a coarse x,z grid.
class SurfaceGrid {
public:
    SurfaceGrid(const BuildInput& in, const std::vector<unsigned char>& areas)
        : cell_(std::max(1.f, in.cell_size * 10.f)) {  // bounded by the voxel grid's size check
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (size_t t = 0; t < areas.size(); ++t) {
            if (areas[t] == RC_NULL_AREA) continue;
            const glm::vec3 a = in.vertices[in.indices[t * 3]];
            const glm::vec3 b = in.vertices[in.indices[t * 3 + 1]];
            const glm::vec3 c = in.vertices[in.indices[t * 3 + 2]];
            const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
            surfaces_.push_back({{a.x, a.z}, {b.x, b.z}, {c.x, c.z}, {n, glm::dot(n, a)}, areas[t]});
            lo = glm::min(lo, glm::min(glm::vec2(a.x, a.z), glm::min(glm::vec2(b.x, b.z), glm::vec2(c.x, c.z))));
            hi = glm::max(hi, glm::max(glm::vec2(a.x, a.z), glm::max(glm::vec2(b.x, b.z), glm::vec2(c.x, c.z))));
        }
        origin_ = lo;
        w_ = std::max(1, static_cast<int>((hi.x - lo.x) / cell_) + 1);
        h_ = std::max(1, static_cast<int>((hi.y - lo.y) / cell_) + 1);
        cells_.resize(size_t(w_) * size_t(h_));
        for (size_t i = 0; i < surfaces_.size(); ++i) {
            const Surface& s = surfaces_[i];
            const glm::vec2 smin = glm::min(s.a, glm::min(s.b, s.c)), smax = glm::max(s.a, glm::max(s.b, s.c));
            const Range r = cells_over(smin, smax);
            for (int z = r.z0; z <= r.z1; ++z)
                for (int x = r.x0; x <= r.x1; ++x)
                    cells_[size_t(z) * size_t(w_) + size_t(x)].push_back(static_cast<uint32_t>(i));
        }
    }

    // Height of the highest surface within [y - down, y + up] under (x,z); failing that, the plane of the
    // nearest surface within reach (a vertex just past a floor's edge belongs to that floor).
    // With an area, only surfaces of that area count.
    std::optional<float> snap(glm::vec3 p, float down, float up, float reach, int area = -1) const {
        const glm::vec2 q(p.x, p.z);
        std::optional<float> inside, near;
        float near_dist = reach;
        for_cells(q - reach, q + reach, [&](const std::vector<uint32_t>& cell) {
            for (uint32_t i : cell) {
                const Surface& s = surfaces_[i];
                if (area >= 0 && s.area != area) continue;
                const float h = s.height_at(q);
                if (!(h >= p.y - down && h <= p.y + up)) continue;
                const float dist = distance_to_triangle(q, s);
                if (dist <= 1e-4f) {
                    if (!inside || h > *inside) inside = h;
                } else if (dist <= near_dist) {
                    near_dist = dist;
                    near = h;
                }
            }
        });
        return inside ? inside : near;
    }

private:
    struct Range {
        int x0, x1, z0, z1;
    };
    Range cells_over(glm::vec2 lo, glm::vec2 hi) const {
        auto cell = [this](float v, float o, int n) {
            return std::clamp(static_cast<int>(std::floor((v - o) / cell_)), 0, n - 1);
        };
        return {cell(lo.x, origin_.x, w_), cell(hi.x, origin_.x, w_), cell(lo.y, origin_.y, h_), cell(hi.y, origin_.y, h_)};
    }
    template <class F> void for_cells(glm::vec2 lo, glm::vec2 hi, F&& f) const {
        const Range r = cells_over(lo, hi);
        for (int z = r.z0; z <= r.z1; ++z)
            for (int x = r.x0; x <= r.x1; ++x) f(cells_[size_t(z) * size_t(w_) + size_t(x)]);
    }

    float cell_;
    std::vector<Surface> surfaces_;
    std::vector<std::vector<uint32_t>> cells_;
    glm::vec2 origin_{0.f};
    int w_ = 1, h_ = 1;
};

}  // namespace

// Recast quantises heights to cell_height and rounds them up (by up to two voxels plus the rise of a
// slope across a cell), so the detail mesh floats above the floor. Putting every vertex back on the
// input surface makes flat floors and ramps exact.
void snap_to_surfaces(dtNavMesh& nav, const BuildInput& in) {
    const SurfaceGrid grid(in, walkable_areas(in));
    const float rise = in.cell_size * std::min(4.f, std::tan(glm::radians(in.max_slope_deg)));
    const float down = 2.f * in.cell_height + 2.f * rise + 0.02f;
    const float up = in.cell_height + rise + 0.01f;
    const float reach = 2.f * in.cell_size;
    const dtMeshTile* tile = std::as_const(nav).getTile(0);
    if (!tile || !tile->header) return;
    // Shared corners (portals, straight paths) go to the floor actually under them; a polygon's own
    // detail vertices go to its own plane, extended a little past that plane's edge if need be.
    for (int i = 0; i < tile->header->vertCount; ++i) {
        float* v = &tile->verts[i * 3];
        if (auto h = grid.snap({v[0], v[1], v[2]}, down, up, reach)) v[1] = *h;
    }
    for (int p = 0; p < tile->header->polyCount; ++p) {
        const dtPolyDetail& pd = tile->detailMeshes[p];
        const int area = tile->polys[p].getArea();
        for (unsigned int i = 0; i < pd.vertCount; ++i) {
            float* v = &tile->detailVerts[(pd.vertBase + i) * 3];
            // Spans merged across a climbable rise take the higher area id, so a vertex may stand up
            // to max_climb above its own plane.
            auto h = grid.snap({v[0], v[1], v[2]}, down + in.max_climb, up, reach, area);
            if (!h) h = grid.snap({v[0], v[1], v[2]}, down, up, reach);
            if (h) v[1] = *h;
        }
    }
    // Widen the bounding volumes by the distance moved so polygon queries still find every polygon.
    const int pad_lo = static_cast<int>(std::ceil(down / in.cell_size)) + 1;
    const int pad_hi = static_cast<int>(std::ceil(up / in.cell_size)) + 1;
    for (int i = 0; i < tile->header->bvNodeCount; ++i) {
        dtBVNode& n = tile->bvTree[i];
        n.bmin[1] = static_cast<unsigned short>(std::max(0, int(n.bmin[1]) - pad_lo));
        n.bmax[1] = static_cast<unsigned short>(std::min(0xffff, int(n.bmax[1]) + pad_hi));
    }
}

}  // namespace ph::nav::detail
