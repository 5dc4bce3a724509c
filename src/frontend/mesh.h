// Unit meshes for the primitives (internal to the renderer).
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/renderer.h"

namespace ph::render {

// Seven floats a vertex: x, y, z, cap, nx, ny, nz. `cap` is +1/-1 on a capsule's upper/lower half
// (the vertex shader moves it by the straight part's half length) and 0 elsewhere.
struct MeshData {
  std::vector<float> vertices;
  std::vector<uint32_t> indices;  // counter-clockwise seen from outside
};

// Round shapes have `segments` around Y and `rings` (even) pole to pole.
MeshData make_mesh(Primitive p, int segments = 32, int rings = 16);

}  // namespace ph::render
