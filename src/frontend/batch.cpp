#include "frontend/batch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <span>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

namespace ph::render {
namespace {

constexpr int kPrimitiveCount = 5;
// A round item takes the mesh of the first level whose share (its bounding radius over its
// distance) it is under, else the finest: a mesh's edge then strays about a pixel at most from
// the true outline on a 720-line view. One under 0.05 (about 6 degrees across: a person's hand or head
// across a room) spans a few dozen pixels at most; a figure of twenty parts costs a tenth as much.
struct Detail {
  float share;
  int segments, rings;
};
constexpr Detail kDetails[] = {{0.02f, 8, 6}, {0.05f, 12, 8}, {0.15f, 20, 10}};
constexpr int kCoarse = 1;  // the level shadows are cast with
static_assert(std::size(kDetails) + 1 == SceneBuilder::kDetailLevels);
// The opaque items are drawn in bands of distance, each band's far end this many times its near
// end (at least a metre), and a shading at a time within a band.
constexpr float kShadeBand = 3.f;

// Plain float arithmetic: this loop runs for every vertex of every item, in Debug builds too.
struct Placement {
  float a[9];       // columns: model * shape scale
  float t[3];       // translation
  float o[3];       // capsule: how far a cap vertex moves, times its +-1
  float n[9];       // normal matrix columns
  float extent[3];  // metres along each of the shape's axes: size times the model's scale
  float cap_extent = 0;  // capsule: metres a cap vertex moves along the shape's Y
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
  for (int c = 0; c < 3; ++c) p.extent[c] = glm::length(m[c]) * std::abs(s[c]);
  p.cap_extent = glm::length(m[1]) * cap_shift;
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

// Every unit shape fits in the unit cube, so half the summed scaled axes bounds it.
float bounding_radius(const DrawItem& it) {
  const glm::mat3 m(it.model);
  return 0.5f * (glm::length(m[0] * it.size.x) + glm::length(m[1] * it.size.y) + glm::length(m[2] * it.size.z));
}

// An item's shape as the lamps see it, worked out once for all of them: its box where it is a
// box or a plane on square axes (floors and walls are long, so a sphere round them would reach
// every lamp), else its bounding sphere.
struct Reach {
  glm::vec3 centre{0.f};
  glm::vec3 axis[3];  // unit, or 0 along a flat side
  float half[3];      // metres from the centre along each axis
  bool square = false;
  float radius = 0;        // of the bounding sphere
  glm::vec3 extent{0.f};   // half the world-aligned bounding box
};

Reach reach_of(const DrawItem& it) {
  Reach r;
  r.centre = glm::vec3(it.model[3]);
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 a = glm::vec3(it.model[i]) * it.size[i];
    r.half[i] = 0.5f * glm::length(a);
    r.axis[i] = r.half[i] > 1e-9f ? a / (2.f * r.half[i]) : glm::vec3(0.f);
    r.extent += glm::abs(a) * 0.5f;
  }
  r.radius = bounding_radius(it);
  r.square = (it.primitive == Primitive::Box || it.primitive == Primitive::Plane) &&
             std::abs(glm::dot(r.axis[0], r.axis[1])) < 1e-4f && std::abs(glm::dot(r.axis[0], r.axis[2])) < 1e-4f &&
             std::abs(glm::dot(r.axis[1], r.axis[2])) < 1e-4f;
  return r;
}

// A box's face (axis, side 0 for -, 1 for +) as a flat box of its own.
Reach face_of(const Reach& box, int axis, int side) {
  Reach f = box;
  f.centre += box.axis[axis] * (side ? box.half[axis] : -box.half[axis]);
  f.extent -= glm::abs(box.axis[axis]) * box.half[axis];
  f.half[axis] = 0.f;
  f.radius -= box.half[axis];
  return f;
}

// How near a point comes to the shape; never more than the distance to any point of the item.
float distance_to(const Reach& r, glm::vec3 p) {
  if (!r.square) return std::max(0.f, glm::distance(p, r.centre) - r.radius);
  glm::vec3 nearest = r.centre;
  for (int i = 0; i < 3; ++i) nearest += r.axis[i] * std::clamp(glm::dot(p - r.centre, r.axis[i]), -r.half[i], r.half[i]);
  return glm::distance(p, nearest);
}

// Whether the shape's bounding box meets the light's room (the shader stops the light at its faces).
bool meets_room(const Reach& r, const Light& l) {
  return glm::all(glm::lessThanEqual(r.centre - r.extent, l.room_max)) && glm::all(glm::lessThanEqual(l.room_min, r.centre + r.extent));
}

// The shaded point lights whose light can fall on the shape. A point light adds nothing at its
// range or beyond, nor outside its room, so one the shape lies wholly outside of is left out; the
// sum over the rest is the sum over all of them.
std::array<uint32_t, 3> lights_reaching(const Reach& r, std::span<const Light* const> lights) {
  std::array<uint32_t, 3> out{0, 0, 0};
  for (size_t i = 0; i < lights.size(); ++i) {
    const Light& l = *lights[i];
    // Directional lights reach every item; the shader takes them apart.
    const bool reaches = l.kind == Light::Point && meets_room(r, l) &&
                         (!(l.range > 0.f) || distance_to(r, l.position) < l.range + 1e-3f);
    if (!reaches) continue;
    const uint32_t k = out[2]++;
    out[k / 8] |= static_cast<uint32_t>(i) << (4 * (k % 8));
  }
  return out;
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
    const glm::vec3 c(it.model[3]);
    const float radius = bounding_radius(it);
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
    return true;
  }
};

// A face takes the texture across the two shape axes it lies along (the one its normal points
// along most is left out), in metres; walls and sides keep the texture's top up.
void surface_uv(const float* v, const Placement& p, float per_metre, float* uv) {
  const float x = v[0] * p.extent[0], y = v[1] * p.extent[1] + v[3] * p.cap_extent, z = v[2] * p.extent[2];
  const float nx = std::abs(v[4]), ny = std::abs(v[5]), nz = std::abs(v[6]);
  if (ny >= nx && ny >= nz) {
    uv[0] = x * per_metre;
    uv[1] = z * per_metre;
  } else {
    uv[0] = (nx > nz ? z : x) * per_metre;
    uv[1] = -y * per_metre;
  }
}

using LightList = std::array<uint32_t, 3>;

// A box's faces, -X +X -Y +Y -Z +Z: the lights of each alone, so the outside face of a wall does
// not loop over the room's lamps behind it. Only the lamps that reach the box can reach a face.
std::array<LightList, 6> face_lights(const Reach& box, const LightList& reaching, const std::vector<const Light*>& lights) {
  std::array<const Light*, kMaxLights> some{};
  std::array<uint32_t, kMaxLights> index{};
  for (uint32_t k = 0; k < reaching[2]; ++k) {
    index[k] = (reaching[k / 8] >> (4 * (k % 8))) & 15u;
    some[k] = lights[index[k]];
  }
  std::array<LightList, 6> out;
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      const LightList local = lights_reaching(face_of(box, axis, side), std::span(some.data(), reaching[2]));
      LightList& list = out[static_cast<size_t>(axis * 2 + side)];
      list = {0, 0, local[2]};
      for (uint32_t k = 0; k < local[2]; ++k)
        list[k / 8] |= index[(local[k / 8] >> (4 * (k % 8))) & 15u] << (4 * (k % 8));
    }
  return out;
}

// The faces of a placed box (bits in its mesh's order, +X -X +Y -Y +Z -Z) whose front the eye may
// see. The rest would be culled as back faces after the rasteriser had shaded their vertices, on
// the thread that sends the frame; a face seen almost edge on is kept.
uint32_t faces_toward(const Placement& p, const glm::vec3& eye) {
  uint32_t faces = 0;
  for (uint32_t q = 0; q < 6; ++q) {
    const uint32_t axis = q / 2;
    const float side = q % 2 == 0 ? 1.f : -1.f;
    const float* n = p.n + axis * 3;
    const float* a = p.a + axis * 3;
    float toward = 0, length2 = 0;
    for (int r = 0; r < 3; ++r) {
      toward += n[r] * side * (eye[r] - (p.t[r] + a[r] * 0.5f * side));
      length2 += n[r] * n[r];
    }
    if (toward > -1e-4f * std::sqrt(length2)) faces |= 1u << q;
  }
  return faces;
}

// `faces`: a box's lights per face (face_lights), in place of `lights` for every vertex.
void append(const MeshData& mesh, const Placement& p, const glm::vec4& colour, const LightList& lights,
            const MaterialLayout& material, SceneBatch& out, const std::array<LightList, 6>* faces = nullptr) {
  const float per_metre = 1.f / material.metres;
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
    const LightList* reach = &lights;
    if (faces) {
      const int axis = std::abs(v[4]) > 0.5f ? 0 : std::abs(v[5]) > 0.5f ? 1 : 2;
      reach = &(*faces)[static_cast<size_t>(axis * 2 + (v[4 + axis] > 0 ? 1 : 0))];
    }
    std::copy_n(reach->data(), 3, dst->lights);
    surface_uv(v, p, per_metre, dst->uv);
    dst->layer = material.layer;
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
  for (int p = 0; p < kPrimitiveCount; ++p) {
    for (size_t d = 0; d < std::size(kDetails); ++d)
      detailed_[d][p] = make_mesh(static_cast<Primitive>(p), kDetails[d].segments, kDetails[d].rings);
    detailed_.back()[p] = make_mesh(static_cast<Primitive>(p));
  }
  const MeshData box = make_mesh(Primitive::Box);
  for (size_t q = 0; q < box_faces_.size(); ++q) {
    box_faces_[q].vertices.assign(box.vertices.begin() + static_cast<ptrdiff_t>(q * 4 * 7),
                                  box.vertices.begin() + static_cast<ptrdiff_t>((q + 1) * 4 * 7));
    for (size_t k = 0; k < 6; ++k) box_faces_[q].indices.push_back(box.indices[q * 6 + k] - static_cast<uint32_t>(q * 4));
  }
}

std::vector<const Light*> shaded_lights(const Frame& f) {
  std::vector<const Light*> lights;
  for (const Light& l : f.lights)
    if (l.kind == Light::Directional && glm::length(l.direction) > 1e-6f) lights.push_back(&l);
  std::vector<const Light*> points;
  for (const Light& l : f.lights)
    if (l.kind == Light::Point) points.push_back(&l);
  const glm::vec3 eye = f.camera.position;
  std::stable_sort(points.begin(), points.end(), [&](const Light* a, const Light* b) {
    return glm::distance(a->position, eye) < glm::distance(b->position, eye);
  });
  lights.insert(lights.end(), points.begin(), points.end());
  if (lights.size() > kMaxLights) lights.resize(kMaxLights);
  return lights;
}

namespace {
// FNV-1a over an item's shape and placement.
uint64_t placement_hash(const DrawItem& it) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&it.primitive, sizeof it.primitive);
  mix(&it.model, sizeof it.model);
  mix(&it.size, sizeof it.size);
  return h;
}
}  // namespace

void SceneBuilder::split_casters(const Frame& f, Casters& out) {
  out.still.clear();
  out.moving.clear();
  out.still_key = 0;
  out.still_min = out.moving_min = glm::vec3(std::numeric_limits<float>::max());
  out.still_max = out.moving_max = -out.still_min;
  seen_.clear();
  for (size_t i = 0; i < f.items.size(); ++i) {
    const DrawItem& it = f.items[i];
    if (!(it.colour.a >= 1)) continue;
    const uint64_t h = placement_hash(it);
    seen_.push_back(h);
    const glm::vec3 c(it.model[3]);
    const float r = bounding_radius(it);
    if (std::binary_search(seen_before_.begin(), seen_before_.end(), h)) {
      out.still.push_back(i);
      // A sum does not depend on the order; the +1 counts them.
      out.still_key += h * 0x9E3779B97F4A7C15ull + 1;
      out.still_min = glm::min(out.still_min, c - r);
      out.still_max = glm::max(out.still_max, c + r);
    } else {
      out.moving.push_back(i);
      out.moving_min = glm::min(out.moving_min, c - r);
      out.moving_max = glm::max(out.moving_max, c + r);
    }
  }
  std::sort(seen_.begin(), seen_.end());
  std::swap(seen_, seen_before_);
}

void SceneBuilder::build_casters(const Frame& f, const std::vector<size_t>& items, const glm::mat4& light_view_proj,
                                 glm::vec3 toward_light, SceneBatch& out) {
  out.vertices.clear();
  out.indices.clear();
  const Frustum frustum(light_view_proj);
  const std::array<uint32_t, 3> none{0, 0, 0};
  for (size_t i : items) {
    const DrawItem& it = f.items[i];
    if (!frustum.sees(it)) continue;
    static const MaterialLayout plain;  // a depth map needs no texture
    append(detailed_[kCoarse][static_cast<int>(it.primitive)], place(it, glm::vec3(it.model[3]) + toward_light * 1000.f), it.colour,
           none, plain, out);
  }
  out.opaque_indices = out.indices.size();
}

void SceneBuilder::check(const Frame& f) const {
  for (size_t i = 0; i < f.items.size(); ++i) {
    const int p = static_cast<int>(f.items[i].primitive);
    if (p < 0 || p >= kPrimitiveCount)
      throw RenderError("items[" + std::to_string(i) + "] has unknown primitive " + std::to_string(p));
    const int m = f.items[i].material;
    if (m < -1 || m >= static_cast<int>(materials_.size()))
      throw RenderError("items[" + std::to_string(i) + "] has material " + std::to_string(m) + ", but " +
                        std::to_string(materials_.size()) + " materials are set");
  }
}

namespace {
uint32_t lamp_features(uint32_t lamps) {
  return (lamps > 0 ? shade::kPointLights : 0) | (lamps > 1 ? shade::kMoreLamps : 0);
}
}  // namespace

void SceneBuilder::build(const Frame& f, const glm::mat4& view_proj, const std::vector<const Light*>& lights,
                         SceneBatch& out, const ShadowLookup* shadow) {
  // Check everything first, so a bad item leaves no half-built batch behind.
  check(f);
  out.vertices.clear();
  out.indices.clear();
  out.runs.clear();
  opaque_.clear();
  blended_.clear();
  face_lists_.clear();
  const glm::vec3 eye = f.camera.position;
  const Frustum frustum(view_proj);
  static const MaterialLayout plain;
  auto material_of = [&](const DrawItem& it) -> const MaterialLayout& {
    return it.material < 0 ? plain : materials_[static_cast<size_t>(it.material)];
  };
  occlusion_.build(f.items, view_proj, eye);
  for (size_t i = 0; i < f.items.size(); ++i) {
    const DrawItem& it = f.items[i];
    if (!(it.colour.a > 0) || !frustum.sees(it) || occlusion_.hides(it)) continue;
    const glm::vec3 d = glm::vec3(it.model[3]) - eye;
    const Reach reach = reach_of(it);
    Placed p{glm::dot(d, d), i, 0, lights_reaching(reach, lights)};
    const uint32_t textured = material_of(it).layer != 0 ? shade::kTexture : 0;
    const uint32_t sun = shadow ? shade::kSun : 0;
    p.features = textured | sun | lamp_features(p.lights[2]);
    if (it.colour.a < 1) {
      blended_.push_back(p);
    } else if (it.primitive == Primitive::Box && (shadow || p.lights[2] > 0)) {
      // Each face shaded with what reaches it: no sun on a face turned from it (its sun is
      // black), no lamp where none reaches. Faces that come out alike stay together.
      if (p.lights[2] > 0) {
        p.face_lights = static_cast<uint32_t>(face_lists_.size());
        face_lists_.push_back(face_lights(reach, p.lights, lights));
      }
      static const std::array<LightList, 6> none{};
      const std::array<LightList, 6>& per_face = p.lights[2] > 0 ? face_lists_.back() : none;
      const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(it.model)));
      const size_t first = opaque_.size();
      for (uint32_t q = 0; q < 6; ++q) {
        const int axis = static_cast<int>(q / 2);
        const bool positive = q % 2 == 0;  // the mesh's faces: +X -X +Y -Y +Z -Z
        const glm::vec3 normal = normals[axis] * (positive ? 1.f : -1.f) / nonzero(it.size[axis]);
        const bool lit = shadow && glm::dot(normal, shadow->toward_sun) > 0;
        const uint32_t features = textured | (lit ? sun : 0) | lamp_features(per_face[static_cast<size_t>(axis * 2 + (positive ? 1 : 0))][2]);
        auto same = std::find_if(opaque_.begin() + static_cast<ptrdiff_t>(first), opaque_.end(),
                                 [&](const Placed& o) { return o.features == features; });
        if (same != opaque_.end()) {
          same->faces |= 1u << q;
        } else {
          Placed face = p;
          face.features = features;
          face.faces = 1u << q;
          opaque_.push_back(face);
        }
      }
    } else {
      opaque_.push_back(p);
    }
  }
  // Near to far lets the depth test skip hidden fragments; blending needs far to near. The
  // opaque ones are drawn a shading at a time, in the order the shadings first come near to far.
  std::sort(opaque_.begin(), opaque_.end(), [](const Placed& a, const Placed& b) { return a.dist2 < b.dist2; });
  // A shading at a time within each band of distance, so what is near still hides what is far.
  std::array<uint32_t, shade::kCount> rank;
  for (size_t from = 0; from < opaque_.size();) {
    const float band = kShadeBand * std::max(std::sqrt(opaque_[from].dist2), 1.f);
    size_t to = from;
    while (to < opaque_.size() && opaque_[to].dist2 <= band * band) ++to;
    rank.fill(shade::kCount);
    uint32_t ranked = 0;
    for (size_t i = from; i < to; ++i)
      if (rank[opaque_[i].features] == shade::kCount) rank[opaque_[i].features] = ranked++;
    std::stable_sort(opaque_.begin() + static_cast<ptrdiff_t>(from), opaque_.begin() + static_cast<ptrdiff_t>(to),
                     [&](const Placed& a, const Placed& b) { return rank[a.features] < rank[b.features]; });
    from = to;
  }
  std::stable_sort(blended_.begin(), blended_.end(), [](const Placed& a, const Placed& b) { return a.dist2 > b.dist2; });
  auto add = [&](const Placed& p) {
    const DrawItem& it = f.items[p.item];
    const float r = bounding_radius(it);
    size_t level = 0;
    while (level < std::size(kDetails) && r * r >= kDetails[level].share * kDetails[level].share * p.dist2) ++level;
    const MeshData& mesh = detailed_[level][static_cast<int>(it.primitive)];
    std::array<LightList, 6> lit_faces;
    const std::array<LightList, 6>* faces = nullptr;
    if (p.face_lights != kNoFaceLights) {
      faces = &face_lists_[p.face_lights];
    } else if (it.primitive == Primitive::Box && p.lights[2] > 0) {
      lit_faces = face_lights(reach_of(it), p.lights, lights);
      faces = &lit_faces;
    }
    const Placement placement = place(it, eye);
    const uint32_t drawn = it.primitive == Primitive::Box ? p.faces & faces_toward(placement, eye) : p.faces;
    if (drawn == kAllFaces) {
      append(mesh, placement, it.colour, p.lights, material_of(it), out, faces);
      return;
    }
    for (size_t q = 0; q < box_faces_.size(); ++q)
      if (drawn & (1u << q)) append(box_faces_[q], placement, it.colour, p.lights, material_of(it), out, faces);
  };
  for (const Placed& p : opaque_) {
    if (out.runs.empty() || out.runs.back().features != p.features) out.runs.push_back({p.features, out.indices.size(), 0});
    add(p);
    out.runs.back().count = out.indices.size() - out.runs.back().first;
  }
  out.opaque_indices = out.indices.size();
  if (!blended_.empty()) {
    SceneBatch::Run run{shade::kBlend, out.indices.size(), 0};
    for (const Placed& p : blended_) {
      run.features |= p.features;
      add(p);
    }
    run.count = out.indices.size() - run.first;
    out.runs.push_back(run);
  }
}

}  // namespace ph::render
