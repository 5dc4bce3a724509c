/*
 * Turns a triangle soup into a Detour navigation mesh and answers point, path and height queries
 * on it. A build validates the input, hashes it and tries the cache file named by that hash; only
 * if that yields no mesh does it run the builder, and a slow enough build is written back. Cached
 * bytes must pass a header check, a checksum and a structural check before Detour sees them. Path
 * queries snap both ends to the mesh, find a polygon corridor between them and pull it into corner
 * points. The queries share one dtNavMeshQuery and several small caches, so they hold one mutex
 * while they work.
 */
#include "engine/nav/navmesh.h"

#include "engine/nav/build.h"
#include "engine/nav/corridor_search.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ph::nav {

namespace {

// Bump when the build pipeline changes what it produces, so old cache files stop matching.
constexpr std::uint32_t kPipelineVersion = 1;
constexpr char kCacheMagic[4] = {'P', 'H', 'N', 'M'};
// Version of the file layout, stored in the header. kPipelineVersion goes into the content hash
// instead, and so into the file name.
constexpr std::uint32_t kCacheFormat = 1;

// Incremental 64-bit FNV-1a. The result depends on the order of the calls, so a given input must
// always be fed in the same sequence.
class Fnv1a {
public:
    void byte(unsigned char b) { h_ = (h_ ^ b) * 0x100000001b3ull; }
    // Lowest byte first by shifting, so the hash does not depend on the machine's byte order:
    // 0x01020304 goes in as 04, 03, 02, 01.
    void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) byte(static_cast<unsigned char>(v >> (8 * i))); }
    void u64(std::uint64_t v) { for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(v >> (8 * i))); }
    // Hashes the bit pattern, not the number: 0.0 and -0.0 compare equal but hash differently,
    // which only gives two such inputs separate cache files.
    void f32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void bytes(const unsigned char* p, size_t n) { for (size_t i = 0; i < n; ++i) byte(p[i]); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// A float printed with %g takes at most 12 characters (-1.17549e-38), so three of them with
// punctuation fit the buffer easily.
std::string vec_str(glm::vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    return buf;
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Throws NavError naming the offending value, so that hashing and building start from finite
// vertices, in-range indices and usable parameters. Vertices that no triangle uses must be finite
// too.
void validate(const BuildInput& in) {
    auto positive = [](const char* name, float v, bool zero_ok) {
        // The isfinite test is needed because NaN makes both comparisons false and would pass as a
        // good value.
        if (!std::isfinite(v) || v < 0.f || (!zero_ok && v == 0.f))
            throw NavError(std::string("nav build: ") + name + " must be " + (zero_ok ? "zero or more" : "positive") +
                           ", got " + std::to_string(v));
    };
    positive("agent_radius", in.agent_radius, true);
    positive("agent_height", in.agent_height, false);
    positive("max_climb", in.max_climb, true);
    positive("cell_size", in.cell_size, false);
    positive("cell_height", in.cell_height, false);
    // Written as a negated range so that NaN is refused as well. Both ends are excluded: exactly 0
    // or 90 throws.
    if (!(in.max_slope_deg > 0.f && in.max_slope_deg < 90.f))
        throw NavError("nav build: max_slope_deg must lie between 0 and 90, got " + std::to_string(in.max_slope_deg));
    if (in.indices.empty()) throw NavError("nav build: no triangles given");
    if (in.indices.size() % 3 != 0)
        throw NavError("nav build: index count " + std::to_string(in.indices.size()) + " is not a multiple of 3");
    // Keeps three coordinates per vertex, and the number of indices, countable in an int.
    if (in.vertices.size() > size_t(INT_MAX / 3) || in.indices.size() > size_t(INT_MAX))
        throw NavError("nav build: too many vertices or indices for one mesh");
    for (size_t i = 0; i < in.vertices.size(); ++i)
        if (!finite(in.vertices[i]))
            throw NavError("nav build: vertex " + std::to_string(i) + " is not finite " + vec_str(in.vertices[i]));
    for (size_t i = 0; i < in.indices.size(); ++i)
        if (in.indices[i] >= in.vertices.size())
            throw NavError("nav build: triangle " + std::to_string(i / 3) + " refers to vertex " +
                           std::to_string(in.indices[i]) + " but there are only " + std::to_string(in.vertices.size()));
}

void check_point(const char* what, glm::vec3 p) {
    if (!finite(p)) throw NavError(std::string(what) + ": point " + vec_str(p) + " is not finite");
}

// Always sixteen digits plus the terminator: 0xab becomes 00000000000000ab.
std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Cache file: header, then the Detour tile data exactly as dtNavMesh::init takes it.
struct CacheHeader {
    char magic[4];
    std::uint32_t format;
    // Repeats the hash from the file name, so a file copied or renamed to another hash still fails
    // to match.
    std::uint64_t content_hash;
    // Bytes that follow the header; load_cache wants the file to be exactly 32 bytes longer than
    // this.
    std::uint32_t data_size;
    std::uint32_t detour_version;
    std::uint64_t data_checksum;
};
// The struct is written and read as raw bytes, so its size is part of the file format. The fields
// add up to 4 + 4 + 8 + 4 + 4 + 8 = 32, which leaves no room for padding.
static_assert(sizeof(CacheHeader) == 32);

std::uint64_t checksum(const unsigned char* p, size_t n) {
    Fnv1a h;
    h.bytes(p, n);
    return h.value();
}

template <class T>
bool finite_all(const T* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Points inside the tile's bounds (with a margin for the detail mesh's heights): Detour squares
// distances in floats, and a far-off vertex overflows them into a null pointer it follows.
bool inside(const float* v, size_t n, const dtMeshHeader& h) {
    constexpr float kMargin = 2.f;
    for (size_t i = 0; i < n; ++i) {
        const float x = v[i];
        // The floats come as x, y, z triples, so float 7 is compared with the bounds of axis 1, y.
        const int a = int(i % 3);
        // Negated so that a NaN coordinate, for which both comparisons are false, counts as
        // outside.
        if (!(x >= h.bmin[a] - kMargin && x <= h.bmax[a] + kMargin)) return false;
    }
    return true;
}

}  // namespace

// Decides whether a block of tile data may go to Detour, which follows the counts and indices in
// it without checking them. The steps build on each other: the header's counts are bounded first,
// then the section sizes are compared with the block's size, then the sections are copied out, and
// last the references between them are followed. Each step indexes only with what an earlier one
// has bounded, so the order must stay.
bool detail::tile_data_valid(const unsigned char* data, size_t size) {
    if (!data || size < sizeof(dtMeshHeader)) return false;
    const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
    if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION || h->x != 0 || h->y != 0 || h->layer != 0)
        return false;
    // Only what our builder makes: one tile of ground polygons, each with its detail mesh.
    for (int n : {h->vertCount, h->maxLinkCount, h->detailVertCount, h->detailTriCount, h->bvNodeCount})
        if (n < 0 || n > (1 << 24)) return false;
    // Polygons name vertices and neighbours with 16-bit numbers, hence the 0xffff limits. Without
    // off-mesh connections, the index where those would begin equals the polygon count.
    if (h->polyCount < 1 || h->polyCount > 0xffff || h->vertCount > 0xffff || h->offMeshConCount != 0 ||
        h->offMeshBase != h->polyCount || h->detailMeshCount != h->polyCount)
        return false;
    if (!finite_all(h->bmin, 3) || !finite_all(h->bmax, 3) || !std::isfinite(h->bvQuantFactor) || h->bvQuantFactor <= 0 ||
        !std::isfinite(h->walkableHeight) || !std::isfinite(h->walkableRadius) || !std::isfinite(h->walkableClimb))
        return false;
    constexpr float kMaxExtent = 1e5f;  // metres from the origin; a house is a few dozen
    for (int a = 0; a < 3; ++a)
        if (!(h->bmin[a] <= h->bmax[a]) || std::fabs(h->bmin[a]) > kMaxExtent || std::fabs(h->bmax[a]) > kMaxExtent)
            return false;
    // Rounds up to a multiple of four, as Detour pads its sections: 13 becomes 16 and 16 stays 16.
    // The sums are done in 64 bits, so counts up to 1 << 24 cannot overflow them.
    const auto align4 = [](int64_t x) { return (x + 3) & ~int64_t{3}; };
    // The sizes follow the order of the sections in the data; the pointer at walks them in the
    // same order below.
    const int64_t header = align4(sizeof(dtMeshHeader));
    const int64_t verts = align4(int64_t{12} * h->vertCount);
    const int64_t polys = align4(int64_t(sizeof(dtPoly)) * h->polyCount);
    const int64_t links = align4(int64_t(sizeof(dtLink)) * h->maxLinkCount);
    const int64_t dmeshes = align4(int64_t(sizeof(dtPolyDetail)) * h->detailMeshCount);
    const int64_t dverts = align4(int64_t{12} * h->detailVertCount);
    const int64_t dtris = align4(int64_t{4} * h->detailTriCount);
    const int64_t bv = align4(int64_t(sizeof(dtBVNode)) * h->bvNodeCount);
    // Bytes left over at the end are accepted, missing ones are not. From here on the copies below
    // stay within the block.
    if (header + verts + polys + links + dmeshes + dverts + dtris + bv > int64_t(size)) return false;

    // Copies, so the data's alignment does not matter.
    const unsigned char* at = data + header;
    std::vector<float> vert(size_t(h->vertCount) * 3);
    std::memcpy(vert.data(), at, vert.size() * sizeof(float));
    at += verts;
    if (!inside(vert.data(), vert.size(), *h)) return false;
    std::vector<dtPoly> poly(size_t(h->polyCount));
    std::memcpy(static_cast<void*>(poly.data()), at, poly.size() * sizeof(dtPoly));
    // The links are stepped over unread, since Detour fills that section itself when the tile is
    // added.
    at += polys + links;
    std::vector<dtPolyDetail> dmesh(size_t(h->detailMeshCount));
    std::memcpy(static_cast<void*>(dmesh.data()), at, dmesh.size() * sizeof(dtPolyDetail));
    at += dmeshes;
    std::vector<float> dvert(size_t(h->detailVertCount) * 3);
    std::memcpy(dvert.data(), at, dvert.size() * sizeof(float));
    at += dverts;
    if (!inside(dvert.data(), dvert.size(), *h)) return false;
    const unsigned char* dtri = at;
    at += dtris;
    std::vector<dtBVNode> node(size_t(h->bvNodeCount));
    std::memcpy(static_cast<void*>(node.data()), at, node.size() * sizeof(dtBVNode));

    for (size_t i = 0; i < poly.size(); ++i) {
        const dtPoly& p = poly[i];
        // Bounds vertCount before the loop below uses it to index verts and neis, which hold
        // DT_VERTS_PER_POLYGON entries each.
        if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return false;
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h->vertCount) return false;
            // Neighbour numbers are one-based and 0 means no neighbour: with five polygons, 5
            // names polygon 4 and passes, while 6 fails. With DT_EXT_LINK set, the value is a tile
            // border marker and not an index.
            const unsigned short nei = p.neis[k];
            if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 >= h->polyCount) return false;
        }
        const dtPolyDetail& d = dmesh[i];
        // Added in 64 bits because triBase is a 32-bit value from the file: 0xffffffff plus 2
        // would wrap to 1 and pass.
        if (uint64_t(d.triBase) + d.triCount > uint64_t(h->detailTriCount) || d.triCount == 0) return false;
        // Detour finds the closest point outside a polygon on its boundary edges and follows
        // the one it found: there must be one.
        bool has_boundary = false;
        for (unsigned t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = dtri + (size_t(d.triBase) + t) * 4;
            for (int k = 0; k < 3; ++k) {
                // A corner number below vertCount is one of the polygon's own vertices; higher
                // ones count on from vertBase. With vertCount 4 and vertBase 10, corner 6 is
                // detail vertex 12.
                if (tri[k] >= p.vertCount && uint64_t(d.vertBase) + (tri[k] - p.vertCount) >= uint64_t(h->detailVertCount))
                    return false;
                if (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) has_boundary = true;
            }
        }
        if (!has_boundary) return false;
    }
    // A leaf names a polygon; an inner node's escape index stays inside the tree.
    for (size_t i = 0; i < node.size(); ++i) {
        // A negative value is the number of nodes to skip. At node 6 of 10, -4 lands just past the
        // end, which finishes the walk and passes; -5 would run beyond it and fails.
        const int v = node[i].i;
        if (v >= 0 ? v >= h->polyCount : (v == INT_MIN || size_t(-int64_t(v)) > node.size() - i)) return false;
    }
    return true;
}

namespace {

// Anything wrong with the file means "no cache": the caller rebuilds.
std::optional<detail::DetourData> load_cache(const std::filesystem::path& file, std::uint64_t hash) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing file, as on a first start, is simply no
    // cache.
    const auto file_size = std::filesystem::file_size(file, ec);
    if (ec || file_size < sizeof(CacheHeader)) return std::nullopt;
    std::ifstream f(file, std::ios::binary);
    CacheHeader h{};
    if (!f.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
    // The exact size comparison also comes before dtAlloc for a reason: a header cannot make it
    // reserve more than the file really holds.
    if (std::memcmp(h.magic, kCacheMagic, 4) != 0 || h.format != kCacheFormat || h.content_hash != hash ||
        h.detour_version != DT_NAVMESH_VERSION || h.data_size == 0 || file_size != sizeof h + h.data_size)
        return std::nullopt;
    // Has to come from dtAlloc, because make_navmesh hands the buffer to Detour, which releases it
    // with dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(h.data_size, DT_ALLOC_PERM));
    if (!data) return std::nullopt;
    detail::DetourData owned(data, static_cast<int>(h.data_size));
    if (!f.read(reinterpret_cast<char*>(data), h.data_size) || checksum(data, h.data_size) != h.data_checksum)
        return std::nullopt;
    // A checksum proves no tampering: anyone can write one. Detour trusts its input.
    if (!detail::tile_data_valid(data, h.data_size)) return std::nullopt;
    return owned;
}

// Best effort: a cache that cannot be written only costs the next start its build time.
void save_cache(const std::filesystem::path& file, std::uint64_t hash, const unsigned char* data, int size) {
    // Errors land in ec and are not looked at here: if the folder could not be made, the stream
    // below fails to open and the function gives up there.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, 4);
    h.format = kCacheFormat;
    h.content_hash = hash;
    h.data_size = static_cast<std::uint32_t>(size);
    h.detour_version = DT_NAVMESH_VERSION;
    h.data_checksum = checksum(data, size_t(size));
    // Write beside, then rename: a reader never sees half a file.
    auto tmp = file;
    // The random suffix keeps two processes that save the same mesh from writing into one
    // temporary file.
    tmp += ".tmp" + std::to_string(std::random_device{}());
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(&h), sizeof h);
        f.write(reinterpret_cast<const char*>(data), size);
        // A stream that failed to open or to write stays failed, so this one test covers the calls
        // above as well. It is closed before the removal because Windows does not delete a file
        // that is held open.
        if (!f.flush()) {
            f.close();
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    // The inner block has closed the stream by now. The rename replaces a file that already has
    // this name.
    std::filesystem::rename(tmp, file, ec);
    if (ec) std::filesystem::remove(tmp, ec);
}

// Detour objects come from Detour's own allocator, so each must go back through its matching free
// function and not through delete.
struct NavFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

// Takes ownership of data whether or not it succeeds.
std::unique_ptr<dtNavMesh, NavFree> make_navmesh(detail::DetourData data) {
    // Allocated before data gives up its buffer, so on failure the buffer still has its owner.
    std::unique_ptr<dtNavMesh, NavFree> nav(dtAllocNavMesh());
    if (!nav) return nullptr;
    const int size = data.size();
    unsigned char* raw = data.release();
    // On success, DT_TILE_FREE_DATA makes the mesh free the buffer together with the tile.
    if (dtStatusFailed(nav->init(raw, size, DT_TILE_FREE_DATA))) {
        dtFree(raw);  // init leaves the data with us when it fails
        return nullptr;
    }
    return nav;
}

// Half box for snapping the ends of paths. It equals the default of nearest_point, as the header
// promises, so the two must change together.
constexpr glm::vec3 kEndpointExtents{1.f, 2.f, 1.f};

}  // namespace

void add_box(BuildInput& in, const glm::mat4& transform, glm::vec3 half_extents) {
    // Index of the first new corner, which lets boxes be appended to a mesh that already has
    // vertices.
    const auto base = static_cast<uint32_t>(in.vertices.size());
    // The bits of i choose the sign on each axis: 5 is binary 101 and gives +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local((i & 1) ? half_extents.x : -half_extents.x, (i & 2) ? half_extents.y : -half_extents.y,
                              (i & 4) ? half_extents.z : -half_extents.z);
        in.vertices.push_back(glm::vec3(transform * glm::vec4(local, 1.f)));
    }
    const glm::vec3 centre(transform * glm::vec4(0, 0, 0, 1));
    // Quads of corner bits (x=1, y=2, z=4); each triangle is turned to face away from the centre,
    // which also holds for mirroring transforms.
    static constexpr std::array<std::array<uint32_t, 4>, 6> kFaces{{
        {0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}}};
    for (const auto& q : kFaces) {
        using Tri = std::array<uint32_t, 3>;
        for (const Tri t : {Tri{q[0], q[1], q[2]}, Tri{q[0], q[2], q[3]}}) {
            const uint32_t i0 = base + t[0], i1 = base + t[1], i2 = base + t[2];
            const glm::vec3 a = in.vertices[i0], b = in.vertices[i1], c = in.vertices[i2];
            // The normal is compared with the direction from the box's centre to the triangle's.
            // For an untransformed box with half extents of 1, corners 2, 3, 7 give the normal (0,
            // -4, 0) while the triangle lies at y = 1; the product is -4, so the last two indices
            // swap and the top faces up.
            const bool outward = glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.f - centre) >= 0.f;
            in.indices.insert(in.indices.end(), {i0, outward ? i1 : i2, outward ? i2 : i1});
        }
    }
}

// Everything that shapes the built mesh has to go in here: a parameter left out would let a file
// built with another value of it be loaded. Changing the order or adding a field alters the
// hashes, so existing files stop matching. The counts go in ahead of their lists to mark where
// each one ends.
std::uint64_t content_hash(const BuildInput& in) {
    Fnv1a h;
    h.u32(kPipelineVersion);
    h.u32(DT_NAVMESH_VERSION);
    h.u64(in.vertices.size());
    for (const glm::vec3& v : in.vertices) {
        h.f32(v.x);
        h.f32(v.y);
        h.f32(v.z);
    }
    h.u64(in.indices.size());
    for (uint32_t i : in.indices) h.u32(i);
    for (float f : {in.agent_radius, in.agent_height, in.max_climb, in.max_slope_deg, in.cell_size, in.cell_height})
        h.f32(f);
    return h.value();
}

// State behind NavMesh. Members are destroyed in reverse order, so nav must stay declared ahead of
// query and search, which are set up on it. The mutable members change inside const queries and
// are touched only under the mutex.
struct NavMesh::Impl {
    std::unique_ptr<dtNavMesh, NavFree> nav;
    std::unique_ptr<dtNavMeshQuery, NavFree> query;
    dtQueryFilter filter;
    mutable std::mutex mutex;  // both searches keep state
    std::uint64_t hash = 0;
    bool from_cache = false;
    double ms = 0;
    int polys = 0;
    float radius = 0, height = 0, climb = 0;

    // Paths asked for again (a bot standing still asks the same ways each time it decides): the
    // mesh never changes, so a path found once is the answer. Cleared when full. Caller holds the lock.
    struct Ends {
        std::array<std::uint32_t, 6> bits;
        // Compares bits like EndsHash does, so equal keys always have equal hashes, as the map
        // requires. Points that differ only in the sign of a zero are separate keys, which costs
        // one more search.
        bool operator==(const Ends&) const = default;
    };
    struct EndsHash {
        size_t operator()(const Ends& e) const {
            Fnv1a h;
            for (std::uint32_t b : e.bits) h.u32(b);
            return static_cast<size_t>(h.value());
        }
    };
    static constexpr size_t kKeptPaths = 2048;
    mutable std::unordered_map<Ends, std::vector<glm::vec3>, EndsHash> paths;
    // Relies on glm::vec3 being three packed floats: words 0 to 2 hold a, words 3 to 5 hold b.
    // Path lookups pass the two ends, nearest() passes a point and its extents.
    static Ends ends(glm::vec3 a, glm::vec3 b) {
        Ends e;
        std::memcpy(e.bits.data(), &a.x, 12);
        std::memcpy(e.bits.data() + 3, &b.x, 12);
        return e;
    }

    // Caller holds the lock. The last few answers are kept: paths from one spot to many share
    // their start, and paths to one goal their end.
    std::optional<std::pair<dtPolyRef, glm::vec3>> nearest(glm::vec3 p, glm::vec3 ext) const {
        const Ends key = ends(p, ext);
        for (const Snap& k : snaps)
            if (k.key == key) return k.found;
        dtPolyRef ref = 0;
        glm::vec3 out;
        std::optional<std::pair<dtPolyRef, glm::vec3>> found;
        // Detour reports success with a ref of 0 when the box touches no polygon, so both are
        // tested. A miss is stored as well and is not searched for again while it stays in the
        // ring.
        if (!dtStatusFailed(query->findNearestPoly(&p.x, &ext.x, &filter, &ref, &out.x)) && ref) found = std::pair{ref, out};
        // Overwrites the slots in turn: the ninth different question replaces the first.
        snaps[next_snap] = {key, found};
        next_snap = (next_snap + 1) % snaps.size();
        return found;
    }
    struct Snap {
        Ends key{};  // point and extents; all-zero bits match no query (extents are positive)
        std::optional<std::pair<dtPolyRef, glm::vec3>> found;
    };
    mutable std::array<Snap, 8> snaps{};
    mutable size_t next_snap = 0;
    std::vector<glm::vec3> path(glm::vec3 from, glm::vec3 to) const;  // find_path unremembered

    // Our own search where it gives Detour's answers (one tile, as we build); Detour's otherwise.
    std::unique_ptr<CorridorSearch> search;

    // Polygon corridor between two snapped points; empty when the goal cannot be reached. The
    // vector is reused by the next search. Caller holds the lock.
    const std::vector<dtPolyRef>& corridor(dtPolyRef from, glm::vec3 a, dtPolyRef to, glm::vec3 b) const {
        std::vector<dtPolyRef>& path = corridor_room;
        if (search) {
            search->find(from, &a.x, to, &b.x, path);
            return path;
        }
        // Room for every polygon, made once: a fresh one per search was a good part of its cost.
        path.resize(size_t(std::max(polys, 1)));
        int n = 0;
        // Detour also reports success for a path that stops at the polygon closest to an
        // unreachable goal, so the last polygon is what tells whether the goal was reached.
        const dtStatus s = query->findPath(from, to, &a.x, &b.x, &filter, path.data(), &n, static_cast<int>(path.size()));
        if (dtStatusFailed(s) || n == 0 || path[size_t(n) - 1] != to) n = 0;  // a partial path is no path
        // Shrinking keeps the vector's capacity, so growing it again for the next search allocates
        // nothing.
        path.resize(size_t(n));
        return path;
    }
    bool reaches(dtPolyRef from, glm::vec3 a, dtPolyRef to, glm::vec3 b) const {
        // Our own search answers this without producing a corridor; the fallback overwrites
        // corridor_room.
        return search ? search->reaches(from, to) : !corridor(from, a, to, b).empty();
    }
    mutable std::vector<dtPolyRef> corridor_room;
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::build(const BuildInput& in, const std::filesystem::path& cache_dir,
                                        double cache_min_build_ms) {
    // Taken before validation, so the measured time, which also decides about saving, covers
    // hashing and the cache lookup.
    const auto t0 = std::chrono::steady_clock::now();
    validate(in);
    auto impl = std::make_unique<Impl>();
    impl->hash = nav::content_hash(in);
    impl->radius = in.agent_radius;
    impl->height = in.agent_height;
    impl->climb = in.max_climb;

    // An empty path switches off both loading and saving.
    const std::filesystem::path cache_file =
        cache_dir.empty() ? std::filesystem::path{} : cache_dir / ("navmesh-" + hex(impl->hash) + ".bin");
    if (!cache_file.empty()) {
        if (auto data = load_cache(cache_file, impl->hash)) {
            // Detour may still refuse the loaded data. Then nav stays null, from_cache stays
            // false, and the build below runs as if there had been no file.
            impl->nav = make_navmesh(std::move(*data));
            impl->from_cache = impl->nav != nullptr;
        }
    }
    if (!impl->nav) {
        impl->nav = make_navmesh(detail::build_detour_data(in));
        if (!impl->nav) throw NavError("nav build: Detour could not load the mesh it built");
        // Needed only after a fresh build: save_cache is given the tile's data after this step, so
        // a cached mesh already contains its result.
        detail::snap_to_surfaces(*impl->nav, in);
    }

    // as_const picks the public const overload of getTile; the non-const one is private.
    const dtMeshTile* tile = std::as_const(*impl->nav).getTile(0);
    impl->polys = tile && tile->header ? tile->header->polyCount : 0;
    // The node count passed to init is held between 64 and 65535: 10 polygons get 64 nodes, 500
    // get 501.
    impl->query.reset(dtAllocNavMeshQuery());
    // One search node per polygon: A* never runs out of nodes on this mesh.
    if (!impl->query || dtStatusFailed(impl->query->init(impl->nav.get(), std::clamp(impl->polys + 1, 64, 65535))))
        throw NavError("nav build: could not create the path query (out of memory?)");
    // May come back empty; corridor, reaches and path test for that and use Detour's search
    // instead.
    impl->search = CorridorSearch::make(*impl->nav, impl->filter);

    impl->ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!cache_file.empty() && !impl->from_cache && impl->ms > cache_min_build_ms)
        save_cache(cache_file, impl->hash, tile->data, tile->dataSize);
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

// These accessors read values that stay fixed once build() has returned, so they take no lock.
std::uint64_t NavMesh::content_hash() const { return impl_->hash; }
bool NavMesh::loaded_from_cache() const { return impl_->from_cache; }
double NavMesh::build_ms() const { return impl_->ms; }
int NavMesh::polygon_count() const { return impl_->polys; }
const dtNavMesh& NavMesh::detour() const { return *impl_->nav; }
float NavMesh::agent_radius() const { return impl_->radius; }
float NavMesh::agent_height() const { return impl_->height; }
float NavMesh::max_climb() const { return impl_->climb; }

std::optional<glm::vec3> NavMesh::nearest_point(glm::vec3 p, glm::vec3 extents) const {
    check_point("nearest_point", p);
    if (!(finite(extents) && extents.x > 0 && extents.y > 0 && extents.z > 0))
        throw NavError("nearest_point: extents " + vec_str(extents) + " must be positive");
    std::lock_guard lock(impl_->mutex);
    if (auto hit = impl_->nearest(p, extents)) return hit->second;
    return std::nullopt;
}

std::vector<glm::vec3> NavMesh::find_path(glm::vec3 from, glm::vec3 to) const {
    check_point("find_path", from);
    check_point("find_path", to);
    std::lock_guard lock(impl_->mutex);
    const Impl::Ends key = Impl::ends(from, to);
    // Handed out as a copy, because another thread may clear the map as soon as the lock is
    // released.
    if (auto it = impl_->paths.find(key); it != impl_->paths.end()) return it->second;
    std::vector<glm::vec3> corners = impl_->path(from, to);
    // Tested before the insertion, so the map never holds more than kKeptPaths entries. Empty
    // results are kept too, so asking again for an unreachable goal is cheap.
    if (impl_->paths.size() >= Impl::kKeptPaths) impl_->paths.clear();
    impl_->paths.emplace(key, corners);
    return corners;
}

// Works from the snapped points, so the corners start and end on the mesh and not necessarily at
// from and to. An end that does not snap, a missing corridor or a failed Detour call gives an
// empty path.
std::vector<glm::vec3> NavMesh::Impl::path(glm::vec3 from, glm::vec3 to) const {
    const auto a = nearest(from, kEndpointExtents), b = nearest(to, kEndpointExtents);
    if (!a || !b) return {};
    const std::vector<dtPolyRef>& polys = corridor(a->first, a->second, b->first, b->second);
    if (polys.empty()) return {};
    // Three polygons have two portals, which with both ends makes at most four corners in a buffer
    // of five.
    std::vector<glm::vec3> corners(polys.size() + 2);  // a straight path has at most one corner per portal
    // Negative means no answer yet. It stays so without our own search, and straight_path can
    // return it as well; either way Detour's findStraightPath takes over below.
    int n = -1;
    if (search) {
        // Detour's clamps of the ends, then the funnel over the portals the search keeps.
        glm::vec3 start, end;
        if (dtStatusFailed(query->closestPointOnPolyBoundary(polys.front(), &a->second.x, &start.x)) ||
            dtStatusFailed(query->closestPointOnPolyBoundary(polys.back(), &b->second.x, &end.x)))
            return {};
        n = search->straight_path(&start.x, &end.x, polys, &corners[0].x, int(corners.size()));
    }
    if (n < 0 && dtStatusFailed(query->findStraightPath(&a->second.x, &b->second.x, polys.data(), int(polys.size()),
                                               &corners[0].x, nullptr, nullptr, &n, int(corners.size()))))
        return {};
    corners.resize(size_t(n));
    return corners;
}

bool NavMesh::has_path(glm::vec3 from, glm::vec3 to) const {
    check_point("has_path", from);
    check_point("has_path", to);
    std::lock_guard lock(impl_->mutex);
    const auto a = impl_->nearest(from, kEndpointExtents), b = impl_->nearest(to, kEndpointExtents);
    // The refs are read only once both ends have snapped. This neither consults nor fills the
    // remembered paths.
    return a && b && impl_->reaches(a->first, a->second, b->first, b->second);
}

std::optional<float> NavMesh::floor_height(glm::vec3 p) const {
    check_point("floor_height", p);
    std::lock_guard lock(impl_->mutex);
    // A thin column around p: one centimetre sideways, two metres up and down.
    const glm::vec3 ext{0.01f, 2.f, 0.01f};
    std::array<dtPolyRef, 32> refs{};
    int n = 0;
    // If the query fails, n stays 0 and the result is empty. At most 32 polygons are considered.
    impl_->query->queryPolygons(&p.x, &ext.x, &impl_->filter, refs.data(), &n, int(refs.size()));
    std::optional<float> best;
    for (int i = 0; i < n; ++i) {
        float h = 0;
        // queryPolygons matches bounding boxes only, so getPolyHeight has to confirm that p lies
        // over the polygon, and its height may still be more than 2 m away. With floors at 0 and 3
        // and p.y at 1.2, the distances are 1.2 and 1.8, so 0 wins; on a tie the first one found
        // stays.
        if (dtStatusSucceed(impl_->query->getPolyHeight(refs[size_t(i)], &p.x, &h)) && std::abs(h - p.y) <= 2.f &&
            (!best || std::abs(h - p.y) < std::abs(*best - p.y)))
            best = h;
    }
    return best;
}

}  // namespace ph::nav
