// The real house (scenes/sample/house.json with its templates) in a scene of its own, with
// navigation and whatever extra objects a test adds.
#pragma once

#include <string>

#include "support/test_engine.h"

namespace ph::test {

// extra_objects: JSON array elements (without brackets) placed after the house.
inline std::string house_scene(const std::string& extra_objects = "") {
  return R"({"settings": {"navigation": true}, "template_files": ["templates/house.json"],
             "includes": ["sample/house.json"], "objects": [)" +
         extra_objects + "]}";
}

struct HouseFixture : World {
  SceneFixture f;
  explicit HouseFixture(const std::string& extra_objects = "")
      : f({{"house_test", house_scene(extra_objects)},
           {"sample/house", read_text(source_scenes() / "sample" / "house.json")},
           {"templates/house", read_text(source_scenes() / "templates" / "house.json")}}) {
    attach(*f.engine);
    f.engine->load_scene_now("house_test");
    f.engine->frame();
  }
  Engine& engine() { return *f.engine; }
};

}  // namespace ph::test
