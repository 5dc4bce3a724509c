/*
 * Builds triangle meshes of unit size centred on the origin. make_mesh picks a builder by
 * primitive, and each starts from an empty MeshData, appends vertices, then adds indices that
 * refer to them by number. Flat box and plane faces go through quad, while round surfaces are laid
 * as rows from top to bottom and stitched by join_rows. No state outlives a call.
 */
#include "frontend/mesh.h"

#include <cmath>
#include <numbers>

namespace ph::render {
namespace {


void vertex(MeshData& m, glm::vec3 p, float cap, glm::vec3 n) {
  m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, cap, n.x, n.y, n.z});
}

// The divisor must match the seven floats vertex() appends. Read before a part is added, this is
// the index of its first vertex.
uint32_t vertex_count(const MeshData& m) { return static_cast<uint32_t>(m.vertices.size() / 7); }

// A square face of side 1 at `centre`; u x v == n keeps it counter-clockwise from outside.
void quad(MeshData& m, glm::vec3 centre, glm::vec3 n, glm::vec3 u) {
  const glm::vec3 v = glm::cross(n, u);
  const uint32_t base = vertex_count(m);
  vertex(m, centre - 0.5f * u - 0.5f * v, 0, n);
  vertex(m, centre + 0.5f * u - 0.5f * v, 0, n);
  vertex(m, centre + 0.5f * u + 0.5f * v, 0, n);
  vertex(m, centre - 0.5f * u + 0.5f * v, 0, n);
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Rows of segments + 1 vertices (the seam is doubled), listed top to bottom; joins each row to the next.
void join_rows(MeshData& m, uint32_t first, int rows, int segments) {
  const uint32_t stride = static_cast<uint32_t>(segments) + 1;
  for (int r = 0; r + 1 < rows; ++r)
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
      // b lies straight below a: with 32 segments the stride is 33, so row 1, column 0 gives first
      // + 33 and first + 66. The doubled seam lets a + 1 and b + 1 stay in their rows without
      // wrapping.
      const uint32_t a = first + r * stride + j, b = a + stride;
      m.indices.insert(m.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
}

glm::vec3 around(float lon) { return {std::sin(lon), 0.f, std::cos(lon)}; }
float lon_of(int j, int segments) { return 2.f * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(segments); }

// UV sphere of diameter 1; for a capsule the equator row is doubled, once for each half.
MeshData sphere(bool capsule, int segments, int rings) {
  MeshData m;
  const uint32_t first = vertex_count(m);
  int rows = 0;
  for (int i = 0; i <= rings; ++i) {
    const float lat = std::numbers::pi_v<float> * (0.5f - static_cast<float>(i) / static_cast<float>(rings));
    // With 16 rings, row 8 has latitude 0 and is laid twice, with cap +1 then -1. The band between
    // the copies has no height until the halves move apart, then forms the straight side.
    const int copies = (capsule && i == rings / 2) ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
      float cap = 0;
      if (capsule) cap = (i < rings / 2 || (i == rings / 2 && c == 0)) ? 1.f : -1.f;
      for (int j = 0; j <= segments; ++j) {
        const glm::vec3 n = std::cos(lat) * around(lon_of(j, segments)) + glm::vec3(0, std::sin(lat), 0);
        vertex(m, 0.5f * n, cap, n);
      }
      ++rows;
    }
  }
  join_rows(m, first, rows, segments);
  return m;
}

MeshData cylinder(int segments) {
  MeshData m;
  for (float y : {0.5f, -0.5f})
    for (int j = 0; j <= segments; ++j)
      vertex(m, 0.5f * around(lon_of(j, segments)) + glm::vec3(0, y, 0), 0, around(lon_of(j, segments)));
  join_rows(m, 0, 2, segments);
  for (float y : {0.5f, -0.5f}) {
    const glm::vec3 n(0, y * 2, 0);
    // The caps get their own rim vertices because their normals point along Y, not outward like
    // the side's.
    const uint32_t centre = vertex_count(m);
    vertex(m, {0, y, 0}, 0, n);
    for (int j = 0; j <= segments; ++j) vertex(m, 0.5f * around(lon_of(j, segments)) + glm::vec3(0, y, 0), 0, n);
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
      const uint32_t a = centre + 1 + j;
      // Longitude runs from +Z toward +X, counter-clockwise seen from above, so the bottom cap
      // swaps its rim vertices.
      if (y > 0) m.indices.insert(m.indices.end(), {centre, a, a + 1});
      else m.indices.insert(m.indices.end(), {centre, a + 1, a});
    }
  }
  return m;
}

}  // namespace

MeshData make_mesh(Primitive p, int segments, int rings) {
  switch (p) {
    case Primitive::Box: {
      MeshData m;
      const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
      // Face order matters: Placed::faces in batch.h assigns its bits in this order.
      quad(m, 0.5f * x, x, y);
      quad(m, -0.5f * x, -x, z);
      quad(m, 0.5f * y, y, z);
      quad(m, -0.5f * y, -y, x);
      quad(m, 0.5f * z, z, x);
      quad(m, -0.5f * z, -z, y);
      return m;
    }
    case Primitive::Plane: {
      MeshData m;
      quad(m, {0, 0, 0}, {0, 1, 0}, {0, 0, 1});
      return m;
    }
    case Primitive::Sphere: return sphere(false, segments, rings);
    case Primitive::Capsule: return sphere(true, segments, rings);
    case Primitive::Cylinder: return cylinder(segments);
  }
  return {};
}

}  // namespace ph::render
