/*
 * Loads the named materials from materials.json into one table and lets a Shape find its material
 * there by name. load() collects the problems of all entries before it throws, and replaces the
 * table only when there are none, so a failed load leaves the previous one in place. A Shape keeps
 * an index into the table, so load() has to run before shapes are read, and an index holds only
 * for the table it was looked up in.
 */
#include "engine/materials.h"

#include <cmath>
#include <fstream>

#include "engine/engine.h"
#include "platform/json_file.h"
#include "platform/render.h"

namespace ph {

using nlohmann::json;

namespace materials {
namespace {

std::vector<Material>& table() {
  static std::vector<Material> t;
  return t;
}

// PNG stores the highest byte first: 00 00 02 00 is 512. The cast keeps a first byte of 128 or
// more from overflowing a signed int when shifted by 24.
uint32_t be32(const unsigned char* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The size of a PNG from its header; "" or what is wrong.
std::string png_size(const std::filesystem::path& file, int& width, int& height) {
  std::ifstream in(file, std::ios::binary);
  // Covers the 8-byte signature, the length and type of the IHDR chunk, then the width at offset
  // 16 and the height at 20.
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return "cannot read it, or it is too short for a PNG";
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(signature, signature + 8, head) || std::string_view(reinterpret_cast<char*>(head) + 12, 4) != "IHDR")
    return "not a PNG file";
  const uint32_t w = be32(head + 16), h = be32(head + 20);
  // w & (w - 1) is zero for a power of two: 512 & 511 is 0, while 768 & 767 is 512. The height
  // needs no test of its own once it equals the width.
  if (w != h || w < 16 || w > 4096 || (w & (w - 1)))
    return "is " + std::to_string(w) + "x" + std::to_string(h) + "; a texture is square, a power of two from 16 to 4096";
  width = height = static_cast<int>(w);
  return "";
}

}  // namespace

void load(const std::filesystem::path& dir) {
  const auto file = dir / "materials.json";
  std::string error;
  auto doc = read_json_file(file, error);
  if (!doc) throw SceneError({error});
  if (!doc->is_object() || !doc->contains("materials") || !(*doc)["materials"].is_object())
    throw SceneError({file.string() + ": expected {\"materials\": {name: {\"texture\": file, \"metres\": number}}}"});
  std::vector<Material> found;
  std::vector<std::string> problems;
  int size = 0;
  std::string first;
  // items() goes through the names in sorted order, so indices follow the alphabet and not the
  // file: brick comes before wood even when it is written after it.
  for (auto& [name, m] : (*doc)["materials"].items()) {
    const std::string where = file.string() + ": material \"" + name + "\"";
    if (!m.is_object() || !m.contains("texture") || !m["texture"].is_string() || !m.contains("metres") ||
        !m["metres"].is_number()) {
      problems.push_back(where + ": expected {\"texture\": file, \"metres\": number}");
      continue;
    }
    const double metres = m["metres"].get<double>();
    if (!(metres > 0.01 && metres < 1000)) {
      problems.push_back(where + ": metres " + m["metres"].dump() + " must lie between 0.01 and 1000");
      continue;
    }
    auto texture = file_inside(dir, m["texture"].get<std::string>(), error);
    if (!texture) {
      problems.push_back(where + ": texture " + error);
      continue;
    }
    int w = 0, h = 0;
    if (std::string bad = png_size(*texture, w, h); !bad.empty()) {
      problems.push_back(texture->string() + ": " + bad);
      continue;
    }
    // The first texture to pass all checks sets the size for the rest. If it is 512, a later one
    // of 1024 is reported; entries rejected earlier have no say.
    if (size && w != size) {
      problems.push_back(texture->string() + ": is " + std::to_string(w) + "x" + std::to_string(h) + ", but " + first +
                         " is " + std::to_string(size) + "x" + std::to_string(size) + "; every texture has one size");
      continue;
    }
    if (!size) size = w, first = texture->filename().string();
    found.push_back({name, *texture, static_cast<float>(metres)});
  }
  if (!problems.empty()) throw SceneError(problems);
  table() = std::move(found);
}

const std::vector<Material>& all() { return table(); }

// Compares names exactly; the result is a position in all(), or -1 when there is no such material.
int index_of(std::string_view name) {
  for (size_t i = 0; i < table().size(); ++i)
    if (table()[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace materials

void Shape::describe(ClassBuilder<Shape>& c) {
  c.choice("kind", &Shape::kind,
           {{"box", ShapeKind::Box}, {"capsule", ShapeKind::Capsule}, {"cylinder", ShapeKind::Cylinder},
            {"sphere", ShapeKind::Sphere}, {"plane", ShapeKind::Plane}});
  c.field("size", &Shape::size).field("colour", &Shape::colour);
  c.custom("material", "the name of a material in assets/textures/materials.json",
           [](Shape& s, const json& j, FieldContext& ctx) {
             bind::value(s.material, j, ctx);
             // Without a string there is no name to look up, and material_index keeps its value.
             if (!j.is_string()) return;
             s.material_index = materials::index_of(s.material);
             // On a miss the index stays -1 and the error lists the loaded names, for example
             // "brick, wood".
             if (s.material_index >= 0) return;
             std::string names;
             for (const materials::Material& m : materials::all()) names += (names.empty() ? "" : ", ") + m.name;
             ctx.error("no material \"" + s.material + "\"; the materials are: " + names);
           });
}

}  // namespace ph
