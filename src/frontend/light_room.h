// The room a point light fills, so the light stops at walls. From the light, the nearest static
// solid box along each axis bounds the room: across and up any box (a wall, the lintel over a
// door, the ceiling), down only a box as wide as a floor, so a table under the lamp does not cut
// the room short. A side with nothing within the light's range stays open.
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace ph::view {

struct SolidBox {
  glm::vec3 min{0.f}, max{0.f};
  bool operator==(const SolidBox&) const = default;
};

inline constexpr float kFloorWidth = 2.5f;   // a box at least this wide along X and Z can be a floor
inline constexpr float kRoomMargin = 0.05f;  // the room reaches this far into its walls, so their faces are lit

struct LightRoom {
  glm::vec3 min, max;
};

// `range` <= 0: the light has no range, each side reaches to the nearest box however far.
LightRoom light_room(glm::vec3 at, float range, const std::vector<SolidBox>& solids);

}  // namespace ph::view
