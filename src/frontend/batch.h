// Turns a frame's items into one world-space vertex batch (internal to the renderer). On llvmpipe
// one large plain draw is several times faster than instancing, whose cost grows per instance.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <vector>

#include "frontend/mesh.h"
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

struct SceneBatch {
  std::vector<SceneVertex> vertices;
  std::vector<uint32_t> indices;  // every triangle counter-clockwise as seen from outside
  size_t opaque_indices = 0;      // opaque ones first (near to far), then the blended (far to near)
};

// A material as the batch lays it: its texture's layer and the metres one copy covers.
struct MaterialLayout {
  uint32_t layer = 0;
  float metres = 1.f;
};

class SceneBuilder {
 public:
  SceneBuilder();
  void set_materials(std::vector<MaterialLayout> materials) { materials_ = std::move(materials); }
  // Throws RenderError naming the item that is unusable. Items outside view_proj's frustum are left out.
  void build(const Frame& f, const glm::mat4& view_proj, const std::vector<const Light*>& lights, SceneBatch& out);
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
  // (`toward_light`, unit), nothing sorted. Call after build(), which checks the items.
  void build_casters(const Frame& f, const std::vector<size_t>& items, const glm::mat4& light_view_proj,
                     glm::vec3 toward_light, SceneBatch& out);

 private:
  std::array<MeshData, 5> meshes_, coarse_;  // coarse: for round items small in the view, and for shadows
  std::vector<MaterialLayout> materials_;
  std::vector<std::pair<float, size_t>> opaque_, blended_;
  std::vector<uint64_t> seen_, seen_before_;  // caster hashes of this and the last split, sorted
};

}  // namespace ph::render
