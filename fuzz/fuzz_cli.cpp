// A command line: one argument per line of the input, run headless against a one-scene game in
// a folder of its own. Options that write files or open a window are left out, and runs longer
// than a few frames are skipped, so each input costs milliseconds.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("ph-fuzz-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(d / "scenes");
    std::ofstream(d / "scenes" / "build.json") << R"({"scenes": ["s"]})";
    std::ofstream(d / "scenes" / "s.json") << R"({"objects": [{"name": "a", "shape": {"kind": "box"}}]})";
    std::ofstream(d / "script.jsonl") << R"({"do": "start"})" << "\n" << R"({"do": "wait", "frames": 2})" << "\n";
    return d;
  }();
  static const std::set<std::string> left_out = {"--scenes", "--data-dir", "--log", "--screenshot", "--record", "--replay"};
  std::vector<std::string> args = {"prankhouse", "--headless", "--scenes", (dir / "scenes").string(),
                                   "--data-dir", (dir / "data").string()};
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string arg;
  bool skip_value = false;
  while (std::getline(in, arg)) {
    if (skip_value) {
      skip_value = false;
      continue;
    }
    if (left_out.count(arg.substr(0, arg.find('='))) || arg.starts_with("--headless")) {
      skip_value = arg.find('=') == std::string::npos;
      continue;
    }
    if (arg == "--drive") {
      args.push_back(arg);
      args.push_back((dir / "script.jsonl").string());
      skip_value = true;
      continue;
    }
    args.push_back(arg);
  }
  // Only short runs: a long one is valid, just slow.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--frames" || args[i] == "--seconds") {
      try {
        if (std::stod(args[i + 1]) > (args[i] == "--frames" ? 10 : 0.2)) return 0;
      } catch (...) {
      }
    }
  for (auto& a : args)
    if (a.starts_with("--frames=") || a.starts_with("--seconds=")) return 0;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  (void)ph::run_cli(static_cast<int>(argv.size() - 1), argv.data());
  return 0;
}
