#include "frontend/occlusion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ph::render {

namespace {

constexpr float kNone = 0.f;             // nearness where nothing is drawn: infinitely far
constexpr float kOccluderShare = 0.15f;  // a box hides things when its radius is this share of its distance
constexpr size_t kMaxOccluders = 48;     // the biggest ones on screen
constexpr float kMinW = 1e-3f;           // clip w in front of the eye
constexpr float kMargin = 1.0001f;       // what hides an item lies at least this share nearer than it

// The item's box corners in world space (every unit shape fits its box of `size`).
void box_corners(const DrawItem& it, glm::vec3 (&out)[8]) {
  for (int c = 0; c < 8; ++c) {
    const glm::vec3 local((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
    out[c] = glm::vec3(it.model * glm::vec4(local * it.size, 1.f));
  }
}

// Sample coordinates (0..kSamples-1 across the view) and nearness (1 / the eye's depth, which is
// affine over a flat face on screen) of a world point; false when it is not in front of the eye.
bool project(const glm::mat4& view_proj, glm::vec3 p, glm::vec3& out) {
  const glm::vec4 c = view_proj * glm::vec4(p, 1.f);
  if (c.w <= kMinW) return false;
  const glm::vec3 ndc = glm::vec3(c) / c.w;
  constexpr float span = static_cast<float>(OcclusionMap::kSamples - 1);
  out = {(ndc.x * 0.5f + 0.5f) * span, (ndc.y * 0.5f + 0.5f) * span, 1.f / c.w};
  return true;
}

}  // namespace

void OcclusionMap::draw_face(const glm::vec3 (&corners)[4], const glm::mat4& view_proj) {
  glm::vec3 s[4];
  for (int i = 0; i < 4; ++i)
    if (!project(view_proj, corners[i], s[i])) return;
  // Nearness over the face: z = a x + b y + c through three corners.
  const glm::vec3 e1 = s[1] - s[0], e2 = s[2] - s[0];
  const float det = e1.x * e2.y - e1.y * e2.x;
  if (std::abs(det) < 1e-6f) return;  // seen edge on
  const float a = (e1.z * e2.y - e2.z * e1.y) / det, b = (e2.z * e1.x - e1.z * e2.x) / det;
  const float c = s[0].z - a * s[0].x - b * s[0].y;
  const float turn = det > 0 ? 1.f : -1.f;  // the quad's winding on screen
  float x0 = s[0].x, x1 = s[0].x, y0 = s[0].y, y1 = s[0].y;
  for (const glm::vec3& p : s) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const int ix0 = std::max(0, static_cast<int>(std::ceil(x0))), ix1 = std::min(kSamples - 1, static_cast<int>(std::floor(x1)));
  const int iy0 = std::max(0, static_cast<int>(std::ceil(y0))), iy1 = std::min(kSamples - 1, static_cast<int>(std::floor(y1)));
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      const float px = static_cast<float>(x), py = static_cast<float>(y);
      bool inside = true;
      for (int i = 0; i < 4 && inside; ++i) {
        const glm::vec3& p = s[i];
        const glm::vec3& q = s[(i + 1) % 4];
        inside = turn * ((q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x)) >= 0.f;
      }
      if (!inside) continue;
      float& d = depth_[static_cast<size_t>(y) * kSamples + static_cast<size_t>(x)];
      d = std::max(d, a * px + b * py + c);
    }
}

void OcclusionMap::build(const std::vector<DrawItem>& items, const glm::mat4& view_proj, glm::vec3 eye) {
  any_ = false;
  view_proj_ = view_proj;
  std::vector<std::pair<float, size_t>> big;
  for (size_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    if (it.primitive != Primitive::Box || !(it.colour.a >= 1)) continue;
    const glm::mat3 m(it.model);
    const float radius = 0.5f * (glm::length(m[0] * it.size.x) + glm::length(m[1] * it.size.y) + glm::length(m[2] * it.size.z));
    const float share = radius / std::max(glm::distance(glm::vec3(it.model[3]), eye), 1e-3f);
    if (share >= kOccluderShare) big.emplace_back(share, i);
  }
  if (big.empty()) return;
  std::sort(big.begin(), big.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (big.size() > kMaxOccluders) big.resize(kMaxOccluders);
  depth_.assign(static_cast<size_t>(kSamples) * kSamples, kNone);
  // The faces of a box: the corner indices (bit 0 x, bit 1 y, bit 2 z), counter-clockwise from outside.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& [share, i] : big) {
    glm::vec3 corners[8];
    box_corners(items[i], corners);
    bool in_front = true;
    for (const glm::vec3& p : corners) in_front = in_front && (view_proj * glm::vec4(p, 1.f)).w > kMinW;
    if (!in_front) continue;
    const glm::vec3 centre(items[i].model[3]);
    for (const auto& face : kFaces) {
      const glm::vec3 quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
      const glm::vec3 mid = (quad[0] + quad[2]) * 0.5f;
      // A face turned toward the eye (its outward side faces it); the far faces lie behind.
      if (glm::dot(mid - centre, eye - mid) <= 0.f) continue;
      draw_face(quad, view_proj);
      any_ = true;
    }
  }
  cell_.assign(static_cast<size_t>(kCells) * kCells, kNone);
  for (int cy = 0; cy < kCells; ++cy)
    for (int cx = 0; cx < kCells; ++cx) {
      float far = std::numeric_limits<float>::max();
      for (int y = 2 * cy; y <= 2 * cy + 2; ++y)
        for (int x = 2 * cx; x <= 2 * cx + 2; ++x) far = std::min(far, depth_[static_cast<size_t>(y) * kSamples + static_cast<size_t>(x)]);
      cell_[static_cast<size_t>(cy) * kCells + static_cast<size_t>(cx)] = far;
    }
}

bool OcclusionMap::hides(const DrawItem& it) const {
  if (!any_) return false;
  glm::vec3 corners[8];
  box_corners(it, corners);
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const glm::vec3& p : corners) {
    glm::vec3 s;
    if (!project(view_proj_, p, s)) return false;  // reaches round the eye
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  constexpr float span = static_cast<float>(kSamples - 1);
  if (hi.x < 0 || hi.y < 0 || lo.x > span || lo.y > span) return false;  // the frustum's business
  auto cell = [](float v) { return std::clamp(static_cast<int>(std::floor(v * 0.5f)), 0, kCells - 1); };
  const int cx0 = cell(lo.x), cx1 = cell(hi.x), cy0 = cell(lo.y), cy1 = cell(hi.y);
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx)
      if (!(cell_[static_cast<size_t>(cy) * kCells + static_cast<size_t>(cx)] > hi.z * kMargin)) return false;
  return true;
}

}  // namespace ph::render
