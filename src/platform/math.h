// Math types and the world's conventions: Y is up, units are metres, forward is local -Z,
// a positive yaw turns right and a positive pitch looks up.
#pragma once

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace ph {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kForward{0.f, 0.f, -1.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};

Quat quat_from_euler_deg(Vec3 degrees);     // x pitch, y yaw, z roll (yaw about +Y, right-positive)
Vec3 euler_deg_from_quat(Quat q);
Quat quat_from_yaw_pitch(float yaw_deg, float pitch_deg);
float distance(Vec3 a, Vec3 b);

}  // namespace ph
