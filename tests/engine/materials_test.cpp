// The material table: its entries, their texture files, and the shapes that name them.
#include <gtest/gtest.h>

#include "engine/materials.h"
#include "platform/render.h"
#include "support/test_engine.h"

namespace ph {
namespace {

// The first bytes of a PNG of that size: all the table's check reads.
std::string png_header(uint32_t w, uint32_t h) {
  // The eight signature bytes hold no zero byte, so a plain literal keeps them whole. The hex
  // escape ends at the P, which is no hex digit.
  std::string s = "\x89PNG\r\n\x1a\n";
  // The explicit length of 8 is needed because the literal begins with zero bytes; without it the
  // string would come out empty.
  s += std::string("\0\0\0\x0dIHDR", 8);
  // Width, then height, each with its high byte first, as PNG stores them: 64 becomes 00 00 00 40.
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  // Again a counted literal, for the zeros at its end. The result is 8 + 8 + 8 + 5 = 29 bytes,
  // with no checksum and no pixels.
  return s + std::string("\x08\x02\0\0\0", 5);
}

TEST(Materials, BadTablesAndTexturesAreNamed) {
  struct Case {
    const char* table;  // materials.json; null: none
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> expected;  // each in a problem of its own
  };
  const std::string ok = png_header(64, 64);
  const Case cases[] = {
      {nullptr, {}, {"materials.json"}},
      {R"({"materials": []})", {}, {"expected {\"materials\": {name:"}},
      {R"({"materials": {"a": {"texture": "a.png"}}})", {{"a.png", ok}}, {"material \"a\": expected {\"texture\""}},
      {R"({"materials": {"a": {"texture": "a.png", "metres": 0}}})", {{"a.png", ok}}, {"metres 0 must lie between"}},
      {R"({"materials": {"a": {"texture": "../a.png", "metres": 1}}})", {}, {"material \"a\": texture \"../a.png\" must be a path inside"}},
      {R"({"materials": {"a": {"texture": "gone.png", "metres": 1}, "b": {"texture": "b.png", "metres": 1}}})",
       {{"b.png", "GIF89a, not what it says it is"}},
       {"gone.png: no such file", "b.png: not a PNG file"}},
      {R"({"materials": {"a": {"texture": "a.png", "metres": 1}}})", {{"a.png", png_header(100, 100)}},
       {"a.png: is 100x100; a texture is square, a power of two"}},
      {R"({"materials": {"a": {"texture": "a.png", "metres": 1}, "b": {"texture": "b.png", "metres": 1}}})",
       {{"a.png", ok}, {"b.png", png_header(128, 128)}},
       {"b.png: is 128x128, but a.png is 64x64; every texture has one size"}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    // With a null table the file is left out, which is the first case: the report must name
    // materials.json itself.
    if (c.table) dir.write("textures/materials.json", c.table);
    for (auto& [name, bytes] : c.files) dir.write("textures/" + name, bytes);
    // Some cases write no file at all, so the folder is made here. What is missing is then the
    // table or the texture, not the folder.
    std::filesystem::create_directories(dir.path() / "textures");
    try {
      materials::load(dir.path() / "textures");
      ADD_FAILURE() << "loaded: " << (c.table ? c.table : "(no table)");
    } catch (const SceneError& e) {
      // The loop below indexes the problems by the expected list, so the counts must agree before
      // it runs. Order matters too: the problem at i must hold the text at i.
      ASSERT_EQ(e.problems().size(), c.expected.size()) << ::testing::PrintToString(e.problems());
      for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_NE(e.problems()[i].find(c.expected[i]), std::string::npos) << e.problems()[i];
        // Each problem must also hold the full path of this case's folder, so that a reader can
        // find the file.
        EXPECT_NE(e.problems()[i].find(dir.path().string()), std::string::npos) << e.problems()[i];
      }
    }
  }
  materials::load(std::filesystem::path(PH_SOURCE_ASSETS) / "textures");  // the real ones again
}

TEST(Materials, AShapeNamesAMaterialOfTheTable) {
  test::SceneFixture f({{"s", R"({"objects": [
    {"name": "wall", "shape": {"kind": "box", "material": "brick"}},
    {"name": "bare", "shape": {"kind": "box"}}]})"}});
  f.engine->load_scene_now("s");
  EXPECT_EQ(f.get<Shape>("wall").material_index, materials::index_of("brick"));
  // Line by line equality is not enough: if brick were unknown, both sides could be -1, the value
  // a shape without a material has.
  EXPECT_GE(f.get<Shape>("wall").material_index, 0);
  EXPECT_EQ(f.get<Shape>("bare").material_index, -1);

  auto problems = f.problems_of(R"({"objects": [{"name": "w", "shape": {"kind": "box", "material": "marble"}}]})");
  // The text stops at brick, so materials listed after it can change freely, while a new one
  // listed before it changes this message.
  EXPECT_TRUE(test::mentions(problems, "s.json: w: Shape.material: no material \"marble\"; the materials are: asphalt, bark, brick"))
      << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace ph
