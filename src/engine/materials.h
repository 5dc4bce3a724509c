// The surface materials: assets/textures/materials.json names each one's texture (a square PNG
// beside it) and the metres one copy of the texture covers on a surface. A Shape names its
// material; the renderer loads the textures.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ph::materials {

struct Material {
  std::string name;
  std::filesystem::path texture;
  float metres = 1.f;
};

// Reads `dir`/materials.json and the header of every texture it names; throws SceneError naming
// each problem (the table's file and entry, or the texture's file). Every texture has one size.
void load(const std::filesystem::path& dir);
const std::vector<Material>& all();
int index_of(std::string_view name);  // into all(); -1 when there is none by that name

}  // namespace ph::materials
