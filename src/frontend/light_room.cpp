#include "frontend/light_room.h"

#include <limits>

#include "frontend/renderer.h"

namespace ph::view {

LightRoom light_room(glm::vec3 at, float range, const std::vector<SolidBox>& solids) {
  const float reach = range > 0 ? range : std::numeric_limits<float>::infinity();
  LightRoom room{glm::vec3(-render::kUnbounded), glm::vec3(render::kUnbounded)};
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    float ahead = reach, behind = reach;  // nearest box along +axis and -axis
    for (const SolidBox& b : solids) {
      // The ray runs along `axis` through `at`: it meets the box only where `at` lies within its other extents.
      if (at[u] < b.min[u] || at[u] > b.max[u] || at[v] < b.min[v] || at[v] > b.max[v]) continue;
      if (b.min[axis] >= at[axis]) {
        ahead = std::min(ahead, b.min[axis] - at[axis]);
      } else if (b.max[axis] <= at[axis]) {
        const bool floor = axis != 1 || (b.max.x - b.min.x >= kFloorWidth && b.max.z - b.min.z >= kFloorWidth);
        if (floor) behind = std::min(behind, at[axis] - b.max[axis]);
      }  // else the light is inside the box: it bounds nothing
    }
    if (ahead < reach) room.max[axis] = at[axis] + ahead + kRoomMargin;
    if (behind < reach) room.min[axis] = at[axis] - behind - kRoomMargin;
  }
  return room;
}

}  // namespace ph::view
