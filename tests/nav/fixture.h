// A small two-storey house for the nav tests (top view, x right, z down):
//
//   x: -10      -6.5 -4   -2         4          10
//      +---------+----+----+---------+----------+   z=-6
//      | sealed  |    |    |  ramp (z -6..-4)   |
//      |  room   |    |    |  0 -> 3.2          |
//      +---------+    |    +---------+  upper   |
//      |  start       W         ground   slab   |
//      |              door z 1..2.2      y 3.2  |
//      +--------------+--------------+----------+   z=6
//
// Ground top y=0 over x -10..10; the upper slab tops out at 3.2 over x 4..10 with headroom under it.
#pragma once

#include "engine/nav/navmesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ph::nav::test {

inline constexpr float kUpper = 3.2f;
inline constexpr float kRampX0 = -2.f, kRampX1 = 4.f;  // foot and head of the ramp
inline constexpr float kDoorZ0 = 1.f, kDoorZ1 = 2.2f;  // doorway in the wall at x = -4
inline const glm::vec3 kStart{-8.f, 0.f, 2.f};
inline const glm::vec3 kUpstairs{8.f, kUpper, 2.f};
inline const glm::vec3 kSealed{-8.f, 0.f, -4.f};  // inside the sealed room

inline glm::mat4 at(glm::vec3 p) { return glm::translate(glm::mat4(1.f), p); }

// Box spanning [lo, hi].
inline void add_aabb(BuildInput& in, glm::vec3 lo, glm::vec3 hi) { add_box(in, at((lo + hi) * 0.5f), (hi - lo) * 0.5f); }

inline BuildInput two_storey() {
    BuildInput in;
    add_aabb(in, {-10, -0.2f, -6}, {10, 0, 6});                // ground
    add_aabb(in, {4, kUpper - 0.2f, -6}, {10, kUpper, 6});     // upper slab
    // Ramp: a box tilted about z whose top face runs from (kRampX0, 0) to (kRampX1, kUpper).
    const float run = kRampX1 - kRampX0, len = std::sqrt(run * run + kUpper * kUpper);
    const float angle = std::atan2(kUpper, run);
    const glm::vec3 top_mid{(kRampX0 + kRampX1) * 0.5f, kUpper * 0.5f, -5.f};
    const glm::vec3 normal{-std::sin(angle), std::cos(angle), 0.f};
    add_box(in, glm::rotate(at(top_mid - normal * 0.1f), angle, glm::vec3(0, 0, 1)), {len * 0.5f, 0.1f, 1.f});
    // Wall at x = -4 with a doorway.
    add_aabb(in, {-4.1f, 0, -6}, {-3.9f, 3, kDoorZ0});
    add_aabb(in, {-4.1f, 0, kDoorZ1}, {-3.9f, 3, 6});
    // Sealed room, x -9.5..-6.5, z -5.5..-2.5.
    add_aabb(in, {-9.5f, 0, -5.5f}, {-6.5f, 2.5f, -5.3f});
    add_aabb(in, {-9.5f, 0, -2.7f}, {-6.5f, 2.5f, -2.5f});
    add_aabb(in, {-9.5f, 0, -5.3f}, {-9.3f, 2.5f, -2.7f});
    add_aabb(in, {-6.7f, 0, -5.3f}, {-6.5f, 2.5f, -2.7f});
    return in;
}

// A flight of 8 box steps (0.2 rise, 0.28 tread) from the ground up to a landing at 1.6, rising
// towards +z (dir 1) or -z (dir -1). Step s spans z in dir * [kStairFoot + s*kTread, ... + kTread].
inline constexpr int kSteps = 8;
inline constexpr float kRise = 0.2f, kTread = 0.28f, kStairFoot = -1.12f;
inline BuildInput stairs(float dir) {
    BuildInput in;
    add_aabb(in, {-3, -0.2f, -4}, {3, 0, 4});
    for (int s = 0; s < kSteps; ++s) {
        const float za = dir * (kStairFoot + s * kTread), zb = dir * (kStairFoot + (s + 1) * kTread);
        add_aabb(in, {-0.6f, 0, std::min(za, zb)}, {0.6f, kRise * float(s + 1), std::max(za, zb)});
    }
    const float zl = dir * (kStairFoot + kSteps * kTread);
    add_aabb(in, {-3, kSteps * kRise - 0.2f, std::min(zl, dir * 4.f)}, {3, kSteps * kRise, std::max(zl, dir * 4.f)});
    return in;
}

// Heights of every floor of the fixture at (x, z): the ground, the ramp, the upper slab.
inline std::vector<float> floors_at(float x, float z) {
    std::vector<float> h;
    if (x >= -10 && x <= 10 && z >= -6 && z <= 6) h.push_back(0.f);
    if (x >= kRampX0 && x <= kRampX1 && z >= -6 && z <= -4) h.push_back((x - kRampX0) / (kRampX1 - kRampX0) * kUpper);
    if (x >= 4 && x <= 10 && z >= -6 && z <= 6) h.push_back(kUpper);
    return h;
}

// How far p lies above or below the nearest floor of the fixture.
inline float floor_error(glm::vec3 p) {
    float best = 1e9f;
    for (float h : floors_at(p.x, p.z)) best = std::min(best, std::abs(p.y - h));
    return best;
}

// Near the ramp's foot and head the mesh may cut the corner between the two planes.
inline bool near_crease(glm::vec3 p) {
    return p.z < -3.5f && (std::abs(p.x - kRampX0) < 0.4f || std::abs(p.x - kRampX1) < 0.4f);
}

}  // namespace ph::nav::test
