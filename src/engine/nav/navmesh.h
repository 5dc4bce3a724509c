// Navigation mesh: triangle soup in, walkable points and paths out (Recast/Detour underneath).
// Knows nothing of game objects. Heights are those of the input floors: flat floors and ramps come
// out exact, stairs as flat treads. Queries may come from several threads (an internal lock
// serialises them); a non-finite query point throws NavError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#ifndef GLM_FORCE_SILENT_WARNINGS
#define GLM_FORCE_SILENT_WARNINGS
#endif
#include <glm/glm.hpp>

class dtNavMesh;

namespace ph::nav {

struct NavError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct BuildInput {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;  // triangles; CCW seen from above = walkable up-facing
    float agent_radius = 0.3f;
    float agent_height = 1.8f;
    float max_climb = 0.4f;         // highest step an agent walks up
    float max_slope_deg = 45.f;
    float cell_size = 0.1f;         // horizontal voxel size
    float cell_height = 0.05f;      // vertical voxel size
};

// Appends an oriented box: 8 corners, 12 triangles facing outward (so its top is walkable).
void add_box(BuildInput& in, const glm::mat4& transform, glm::vec3 half_extents);
std::uint64_t content_hash(const BuildInput& in);  // FNV-1a of geometry and parameters: the cache key

class NavMesh {
public:
    // Throws NavError saying what is wrong. With cache_dir, a build slower than cache_min_build_ms is
    // saved to cache_dir/navmesh-<hash>.bin and later builds of the same input load it; an unreadable,
    // corrupt or mismatching file is ignored and rebuilt.
    static std::unique_ptr<NavMesh> build(const BuildInput& in, const std::filesystem::path& cache_dir = {},
                                          double cache_min_build_ms = 50.0);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    std::uint64_t content_hash() const;
    bool loaded_from_cache() const;
    double build_ms() const;                 // wall time build() took, cache load included
    int polygon_count() const;

    // Ends of paths snap to the mesh within a half box of {1, 2, 1}, as nearest_point does by default.
    std::optional<glm::vec3> nearest_point(glm::vec3 p, glm::vec3 extents = {1, 2, 1}) const;  // extents: half box
    std::vector<glm::vec3> find_path(glm::vec3 from, glm::vec3 to) const;  // corners from..to; empty when no path
    bool has_path(glm::vec3 from, glm::vec3 to) const;
    std::optional<float> floor_height(glm::vec3 p) const;  // floor at p's x,z nearest p, within 2 m up or down

    const dtNavMesh& detour() const;         // for the crowd and debug drawing
    float agent_radius() const;
    float agent_height() const;
    float max_climb() const;

private:
    struct Impl;
    explicit NavMesh(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ph::nav
