#include "frontend/batch.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ph::render {
namespace {

constexpr int kPrimitiveCount = 5;

// Plain float arithmetic: this loop runs for every vertex of every item, in Debug builds too.
struct Placement {
  float a[9];       // columns: model * shape scale
  float t[3];       // translation
  float o[3];       // capsule: how far a cap vertex moves, times its +-1
  float n[9];       // normal matrix columns
  bool flip = false;  // reverse the winding (mirrored, or a plane seen from behind)
};

uint8_t unorm(float v) { return static_cast<uint8_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f) * 255)); }

float nonzero(float v) { return std::abs(v) < 1e-6f ? (v < 0 ? -1e-6f : 1e-6f) : v; }

Placement place(const DrawItem& it, const glm::vec3& eye) {
  const glm::mat3 m(it.model);
  glm::vec3 s = it.size;
  float cap_shift = 0;
  if (it.primitive == Primitive::Capsule) {
    // The caps stay spheres of the smaller horizontal radius; the straight part takes the rest.
    const float r = std::max(0.f, std::min(0.5f * std::min(s.x, s.z), 0.5f * s.y));
    cap_shift = 0.5f * s.y - r;
    s.y = 2 * r;
  }
  const glm::mat3 nm = glm::transpose(glm::inverse(m));
  Placement p;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      p.a[c * 3 + r] = m[c][r] * s[c];
      p.n[c * 3 + r] = nm[c][r] / nonzero(s[c]);
    }
  for (int r = 0; r < 3; ++r) {
    p.t[r] = it.model[3][r];
    p.o[r] = m[1][r] * cap_shift;
  }
  p.flip = glm::determinant(m) * s.x * s.y * s.z < 0;
  if (it.primitive == Primitive::Plane) {
    // One-sided mesh, two-sided surface: turn it to face the eye.
    const glm::vec3 up = nm * glm::vec3(0, 1 / nonzero(s.y), 0);
    if (glm::dot(up, eye - glm::vec3(it.model[3])) < 0) {
      for (float& v : p.n) v = -v;
      p.flip = !p.flip;
    }
  }
  return p;
}

// Bounding sphere against the frustum planes (rows of view_proj, Gribb & Hartmann).
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& vp) {
    const glm::mat4 t = glm::transpose(vp);
    for (int i = 0; i < 3; ++i) {
      planes[2 * i] = t[3] + t[i];
      planes[2 * i + 1] = t[3] - t[i];
    }
    for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
  }
  bool sees(const DrawItem& it) const {
    const glm::mat3 m(it.model);
    const glm::vec3 c(it.model[3]);
    // Every unit shape fits in the unit cube, so half the summed scaled axes bounds it.
    const float radius = 0.5f * (glm::length(m[0] * it.size.x) + glm::length(m[1] * it.size.y) +
                                 glm::length(m[2] * it.size.z));
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
    return true;
  }
};

void append(const MeshData& mesh, const Placement& p, const glm::vec4& colour, SceneBatch& out) {
  const uint32_t base = static_cast<uint32_t>(out.vertices.size());
  const uint8_t rgba[4] = {unorm(colour.r), unorm(colour.g), unorm(colour.b), unorm(colour.a)};
  const float* v = mesh.vertices.data();
  const size_t count = mesh.vertices.size() / 7;
  const size_t first = out.vertices.size();
  out.vertices.resize(first + count);
  SceneVertex* dst = out.vertices.data() + first;
  for (size_t i = 0; i < count; ++i, v += 7, ++dst) {
    for (int r = 0; r < 3; ++r) {
      dst->pos[r] = p.t[r] + p.a[r] * v[0] + p.a[3 + r] * v[1] + p.a[6 + r] * v[2] + p.o[r] * v[3];
      dst->normal[r] = p.n[r] * v[4] + p.n[3 + r] * v[5] + p.n[6 + r] * v[6];
    }
    std::copy_n(rgba, 4, dst->colour);
  }
  const size_t at = out.indices.size();
  out.indices.resize(at + mesh.indices.size());
  uint32_t* idx = out.indices.data() + at;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    idx[i] = base + mesh.indices[i];
    idx[i + 1] = base + mesh.indices[p.flip ? i + 2 : i + 1];
    idx[i + 2] = base + mesh.indices[p.flip ? i + 1 : i + 2];
  }
}

}  // namespace

SceneBuilder::SceneBuilder() {
  for (int p = 0; p < kPrimitiveCount; ++p) meshes_[p] = make_mesh(static_cast<Primitive>(p));
}

void SceneBuilder::build(const Frame& f, const glm::mat4& view_proj, SceneBatch& out) {
  // Check everything first, so a bad item leaves no half-built batch behind.
  for (size_t i = 0; i < f.items.size(); ++i) {
    const int p = static_cast<int>(f.items[i].primitive);
    if (p < 0 || p >= kPrimitiveCount)
      throw RenderError("items[" + std::to_string(i) + "] has unknown primitive " + std::to_string(p));
  }
  out.vertices.clear();
  out.indices.clear();
  opaque_.clear();
  blended_.clear();
  const glm::vec3 eye = f.camera.position;
  const Frustum frustum(view_proj);
  for (size_t i = 0; i < f.items.size(); ++i) {
    const DrawItem& it = f.items[i];
    if (!(it.colour.a > 0) || !frustum.sees(it)) continue;
    const glm::vec3 d = glm::vec3(it.model[3]) - eye;
    (it.colour.a < 1 ? blended_ : opaque_).emplace_back(glm::dot(d, d), i);
  }
  // Near to far lets the depth test skip hidden fragments; blending needs far to near.
  std::sort(opaque_.begin(), opaque_.end());
  std::stable_sort(blended_.begin(), blended_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [dist, i] : opaque_) {
    const DrawItem& it = f.items[i];
    append(meshes_[static_cast<int>(it.primitive)], place(it, eye), it.colour, out);
  }
  out.opaque_indices = out.indices.size();
  for (const auto& [dist, i] : blended_) {
    const DrawItem& it = f.items[i];
    append(meshes_[static_cast<int>(it.primitive)], place(it, eye), it.colour, out);
  }
}

}  // namespace ph::render
