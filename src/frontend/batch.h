// Turns a frame's items into one world-space vertex batch (internal to the renderer). On llvmpipe
// one large plain draw is several times faster than instancing, whose cost grows per instance.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <vector>

#include "frontend/mesh.h"
#include "frontend/occlusion.h"
#include "frontend/renderer.h"

namespace ph::render {

struct SceneVertex {
  float pos[3];
  float normal[3];  // not normalised; the fragment shader does it
  uint8_t colour[4];
  // The point lights that reach the vertex's item, so a fragment loops over those alone: indices into
  // the frame's shaded lights, 4 bits each, the first eight in [0] and the rest in [1]; [2] counts.
  uint32_t lights[3];
  float uv[2];     // texture coordinates: the face's scaled coordinates over the material's metres
  uint32_t layer;  // the texture's layer; 0 is plain white
};
static_assert(sizeof(SceneVertex) == 52);

// The lights the scene is shaded with: directional ones first, then the point lights nearest the
// camera, at most kMaxLights.
std::vector<const Light*> shaded_lights(const Frame& f);

// What a stretch of the batch is shaded with. A software rasteriser runs both sides of every
// branch, so each mix of these is its own shader and pays for what it uses alone.
namespace shade {
inline constexpr uint32_t kTexture = 1;       // a material's texture (else the plain colour)
inline constexpr uint32_t kSun = 2;           // the shadowed sun
inline constexpr uint32_t kPointLights = 8;   // a lamp reaches it
inline constexpr uint32_t kBlend = 16;        // translucent
inline constexpr uint32_t kMoreLamps = 32;    // and more than one lamp
inline constexpr uint32_t kCount = 64;
}  // namespace shade

// Where the sun's shadow maps lie, for the items that look them up.
struct ShadowLookup {
  glm::mat4 to_map{1.f};     // world -> the maps' texture coordinates
  glm::vec3 toward_sun{0.f};  // unit; a box's faces turned away from it look nothing up
};

struct SceneBatch {
  std::vector<SceneVertex> vertices;
  std::vector<uint32_t> indices;  // every triangle counter-clockwise as seen from outside
  size_t opaque_indices = 0;      // opaque ones first, then the blended (far to near)
  // The stretches of indices by how they are shaded, in drawing order. The opaque items come a
  // shading at a time, each near to far, the shading with the nearest item first; the blended
  // items are one stretch with every feature any of them needs.
  struct Run {
    uint32_t features = 0;
    size_t first = 0, count = 0;  // in indices
  };
  std::vector<Run> runs;
};

// A material as the batch lays it: its texture's layer and the metres one copy covers.
struct MaterialLayout {
  uint32_t layer = 0;
  float metres = 1.f;
};

class SceneBuilder {
 public:
  static constexpr size_t kDetailLevels = 4;
  SceneBuilder();
  void set_materials(std::vector<MaterialLayout> materials) { materials_ = std::move(materials); }
  // Throws RenderError naming the item that is unusable.
  void check(const Frame& f) const;
  // Checks, then batches the items inside view_proj's frustum; `shadow` (null: no sun shadows)
  // says where each looks its shadow up.
  void build(const Frame& f, const glm::mat4& view_proj, const std::vector<const Light*>& lights, SceneBatch& out,
             const ShadowLookup* shadow = nullptr);
  // The opaque items split by whether each stood still since the last call (its shape and
  // placement were there then too) or moved or is new; `still_key` changes whenever the still set does.
  struct Casters {
    std::vector<size_t> still, moving;
    uint64_t still_key = 0;
    glm::vec3 still_min{0.f}, still_max{0.f};    // bounds of the still ones
    glm::vec3 moving_min{0.f}, moving_max{0.f};  // and of the others
  };
  void split_casters(const Frame& f, Casters& out);
  // Those of `items` inside a light's frustum, for its shadow map: planes turned toward the light
  // (`toward_light`, unit), nothing sorted. Call after check().
  void build_casters(const Frame& f, const std::vector<size_t>& items, const glm::mat4& light_view_proj,
                     glm::vec3 toward_light, SceneBatch& out);

 private:
  // Each primitive's mesh at each level of detail, coarsest first (batch.cpp says which level an item takes).
  std::array<std::array<MeshData, 5>, kDetailLevels> detailed_;
  std::vector<MaterialLayout> materials_;
  struct Placed {
    float dist2;
    size_t item;
    uint32_t features;
    std::array<uint32_t, 3> lights;
    uint32_t faces = kAllFaces;  // a box's faces drawn with these features, bits in its mesh's order
    uint32_t face_lights = kNoFaceLights;  // where in face_lists_ its faces' lamps are, if worked out
  };
  static constexpr uint32_t kAllFaces = 63, kNoFaceLights = ~0u;
  std::array<MeshData, 6> box_faces_;  // the box mesh's faces, each its own mesh
  std::vector<std::array<std::array<uint32_t, 3>, 6>> face_lists_;  // per lit box, its faces' lamps (-X +X -Y +Y -Z +Z)
  std::vector<Placed> opaque_, blended_;
  OcclusionMap occlusion_;
  std::vector<uint64_t> seen_, seen_before_;  // caster hashes of this and the last split, sorted
};

}  // namespace ph::render
