#include "platform/math.h"

namespace ph {

// Yaw is applied about +Y with a right-positive sign, so it is a rotation by -yaw in GLM's
// right-handed sense; pitch about +X (positive looks up); roll about -Z.
Quat quat_from_euler_deg(Vec3 d) {
  Quat yaw = glm::angleAxis(glm::radians(-d.y), kUp);
  Quat pitch = glm::angleAxis(glm::radians(d.x), kRight);
  Quat roll = glm::angleAxis(glm::radians(d.z), Vec3(0, 0, -1));
  return glm::normalize(yaw * pitch * roll);
}

Vec3 euler_deg_from_quat(Quat q) {
  Vec3 f = q * kForward;
  float yaw = glm::degrees(std::atan2(f.x, -f.z));
  float pitch = glm::degrees(std::asin(glm::clamp(f.y, -1.f, 1.f)));
  Quat rest = glm::inverse(quat_from_euler_deg({pitch, yaw, 0.f})) * q;
  Vec3 r = rest * kRight;
  float roll = glm::degrees(std::atan2(-r.y, r.x));
  return {pitch, yaw, roll};
}

Quat quat_from_yaw_pitch(float yaw_deg, float pitch_deg) { return quat_from_euler_deg({pitch_deg, yaw_deg, 0.f}); }

float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }

}  // namespace ph
