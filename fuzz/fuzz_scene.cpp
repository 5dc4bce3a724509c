// A scene file as the loader and its checks read it: every input is loaded or refused with
// problems, never a crash, a hang or an exception of another kind.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine.h"
#include "engine/scene_loader.h"

namespace {
std::filesystem::path scenes() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("ph-fuzz-scene-" + std::to_string(getpid()));
    std::filesystem::create_directories(d / "sub");
    std::ofstream(d / "build.json") << R"({"scenes": ["s"]})";
    std::ofstream(d / "sub" / "part.json") << R"({"objects": [{"name": "part"}]})";
    std::ofstream(d / "templates.json") << R"({"templates": {"box": {"shape": {"kind": "box"}}}})";
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ph::Engine* engine = [] {
    ph::EngineOptions o;
    o.scenes_dir = scenes();
    o.log_to_stderr = false;
    return new ph::Engine(o);
  }();
  (void)engine;
  auto file = scenes() / "s.json";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  try {
    ph::check_scene_file(file, scenes());
  } catch (const ph::SceneError&) {
  }
  return 0;
}
