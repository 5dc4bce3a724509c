// Navigation on a house-sized mesh: build (no cache), a cross-house path query, crowd updates.
#include "engine/nav/crowd.h"
#include "engine/nav/navmesh.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <filesystem>

namespace {

using ph::nav::BuildInput;

constexpr float kStorey = 3.2f;
constexpr float kHalf = 20.f;      // the house is 40 x 40 m
constexpr float kWall = 0.15f;     // wall thickness
constexpr float kDoor = 1.0f;      // door gap width
constexpr int kSteps = 16;         // 16 x 0.2 m rise per flight
constexpr float kTread = 0.28f;

void aabb(BuildInput& in, glm::vec3 lo, glm::vec3 hi) {
    ph::nav::add_box(in, glm::translate(glm::mat4(1.f), (lo + hi) * 0.5f), (hi - lo) * 0.5f);
}

// A wall from a to b along x or z at floor height y, with a door gap in the middle.
void wall_with_door(BuildInput& in, float y, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 mid = (a + b) * 0.5f, dir = glm::normalize(b - a), side(dir.y, dir.x);
    const glm::vec2 gap0 = mid - dir * (kDoor * 0.5f), gap1 = mid + dir * (kDoor * 0.5f);
    for (auto [p, q] : {std::pair{a, gap0}, std::pair{gap1, b}}) {
        const glm::vec2 lo = glm::min(p, q) - side * (kWall * 0.5f), hi = glm::max(p, q) + side * (kWall * 0.5f);
        aabb(in, {lo.x, y, lo.y}, {hi.x, y + kStorey - 0.2f, hi.y});
    }
}

struct Flight {
    float x0, x1;    // width
    float z_foot;    // where the bottom step starts
    float dir;       // +1 rises towards +z, -1 towards -z
    float base;      // floor height at the foot
    float z_head() const { return z_foot + dir * kSteps * kTread; }
};

// Three 40 x 40 storeys, 20 rooms each (a 5 x 4 grid of walls with a door in every wall),
// two flights of stairs with stairwells cut in the slab above each.
BuildInput house() {
    BuildInput in;
    const std::array<Flight, 2> flights{{{-kHalf + kWall, -kHalf + kWall + 1.2f, -18.f, 1.f, 0.f},
                                         {kHalf - kWall - 1.2f, kHalf - kWall, 18.f, -1.f, kStorey}}};
    for (int f = 0; f < 3; ++f) {
        const float y = f * kStorey;
        // Slab, with the stairwell of the flight arriving here cut out.
        if (f == 0) {
            aabb(in, {-kHalf, y - 0.2f, -kHalf}, {kHalf, y, kHalf});
        } else {
            const Flight& fl = flights[size_t(f - 1)];
            const float hz0 = std::min(fl.z_foot, fl.z_head()), hz1 = std::max(fl.z_foot, fl.z_head());
            aabb(in, {-kHalf, y - 0.2f, -kHalf}, {fl.x0, y, kHalf});
            aabb(in, {fl.x1, y - 0.2f, -kHalf}, {kHalf, y, kHalf});
            aabb(in, {fl.x0, y - 0.2f, -kHalf}, {fl.x1, y, hz0});
            aabb(in, {fl.x0, y - 0.2f, hz1}, {fl.x1, y, kHalf});
        }
        // Outer walls.
        const float top = y + kStorey - 0.2f;
        aabb(in, {-kHalf, y, -kHalf}, {kHalf, top, -kHalf + kWall});
        aabb(in, {-kHalf, y, kHalf - kWall}, {kHalf, top, kHalf});
        aabb(in, {-kHalf, y, -kHalf + kWall}, {-kHalf + kWall, top, kHalf - kWall});
        aabb(in, {kHalf - kWall, y, -kHalf + kWall}, {kHalf, top, kHalf - kWall});
        // Inner walls: x = -12, -4, 4, 12 and z = -10, 0, 10, one door per room side.
        for (float x : {-12.f, -4.f, 4.f, 12.f})
            for (float z : {-20.f, -10.f, 0.f, 10.f}) wall_with_door(in, y, {x, z}, {x, z + 10.f});
        for (float z : {-10.f, 0.f, 10.f})
            for (float x : {-20.f, -12.f, -4.f, 4.f, 12.f}) wall_with_door(in, y, {x, z}, {x + 8.f, z});
    }
    for (const Flight& fl : flights)
        for (int s = 0; s < kSteps; ++s) {
            const float za = fl.z_foot + fl.dir * s * kTread, zb = za + fl.dir * kTread;
            aabb(in, {fl.x0, fl.base, std::min(za, zb)}, {fl.x1, fl.base + 0.2f * float(s + 1), std::max(za, zb)});
        }
    return in;
}

const glm::vec3 kGroundCorner{-16.f, 0.f, 16.f};
const glm::vec3 kTopCorner{16.f, 2 * kStorey, -16.f};

const ph::nav::NavMesh& shared_mesh() {
    static const auto mesh = ph::nav::NavMesh::build(house());
    return *mesh;
}

void BM_BuildHouse(benchmark::State& state) {
    const BuildInput in = house();
    int polys = 0;
    for (auto _ : state) {
        auto mesh = ph::nav::NavMesh::build(in);
        polys = mesh->polygon_count();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polys"] = polys;
    state.counters["tris"] = double(in.indices.size() / 3);
}
BENCHMARK(BM_BuildHouse)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadHouseFromCache(benchmark::State& state) {
    const BuildInput in = house();
    const auto dir = std::filesystem::temp_directory_path() / "ph_nav_bench_cache";
    std::filesystem::remove_all(dir);
    ph::nav::NavMesh::build(in, dir, 0.0);
    bool cached = true;
    for (auto _ : state) {
        auto mesh = ph::nav::NavMesh::build(in, dir);
        cached = cached && mesh->loaded_from_cache();
        benchmark::DoNotOptimize(mesh);
    }
    std::filesystem::remove_all(dir);
    if (!cached) state.SkipWithError("the cache was not used");
}
BENCHMARK(BM_LoadHouseFromCache)->Unit(benchmark::kMillisecond);

void BM_PathAcrossHouse(benchmark::State& state) {
    const auto& mesh = shared_mesh();
    size_t corners = 0;
    for (auto _ : state) {
        auto path = mesh.find_path(kGroundCorner, kTopCorner);
        corners = path.size();
        benchmark::DoNotOptimize(path);
    }
    if (corners == 0) state.SkipWithError("no path from the ground floor to the top floor");
    state.counters["corners"] = double(corners);
}
BENCHMARK(BM_PathAcrossHouse)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate4(benchmark::State& state) {
    const auto& mesh = shared_mesh();
    ph::nav::Crowd crowd(mesh, 16);
    const std::array<glm::vec3, 6> spots{kGroundCorner, kTopCorner, glm::vec3{0, kStorey, 0}, glm::vec3{-16, 0, -4},
                                         glm::vec3{16, kStorey, 14}, glm::vec3{-8, 2 * kStorey, 5}};
    std::array<int, 4> ids{};
    std::array<size_t, 4> next{};
    for (size_t i = 0; i < ids.size(); ++i) {
        ids[i] = crowd.add(spots[i], {});
        next[i] = (i + 2) % spots.size();
        if (ids[i] < 0 || !crowd.set_destination(ids[i], spots[next[i]])) {
            state.SkipWithError("could not place the agents");
            return;
        }
    }
    for (auto _ : state) {
        crowd.update(1.f / 60.f);
        for (size_t i = 0; i < ids.size(); ++i)
            if (crowd.has_arrived(ids[i], 0.2f)) {
                next[i] = (next[i] + 1) % spots.size();
                crowd.set_destination(ids[i], spots[next[i]]);
            }
    }
}
BENCHMARK(BM_CrowdUpdate4)->Unit(benchmark::kMicrosecond);

}  // namespace
