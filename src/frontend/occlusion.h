// What the big boxes in front hide (internal to the renderer): the house's rooms seen from the
// lawn, the next room through a wall. The boxes that fill much of the view are drawn, depth only,
// into a coarse grid over the screen; an item all of whose grid cells lie behind them is left out
// of the frame. A cell counts only where the boxes cover all of its sample points, so an item is
// left out only behind solid box faces (a gap narrower than half a cell may be missed).
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "frontend/renderer.h"

namespace ph::render {

class OcclusionMap {
 public:
  static constexpr int kCells = 64;  // across and down the view, whatever its shape
  static constexpr int kSamples = 2 * kCells + 1;

  // From the opaque boxes among `items` that look big from `eye` and lie wholly in front of it.
  void build(const std::vector<DrawItem>& items, const glm::mat4& view_proj, glm::vec3 eye);
  // Whether the item's box lies wholly behind the boxes drawn.
  bool hides(const DrawItem& it) const;

 private:
  void draw_face(const glm::vec3 (&corners)[4], const glm::mat4& view_proj);
  std::vector<float> depth_;  // per sample point, the nearness (1 / depth) of the nearest face drawn; 0: none
  std::vector<float> cell_;   // per cell, the least nearness over its 3x3 sample points; 0: not all covered
  glm::mat4 view_proj_{1.f};
  bool any_ = false;
};

}  // namespace ph::render
