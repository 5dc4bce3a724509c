// The navigation mesh of the real house (scenes/sample/house.json): building it from the scene's
// static box colliders without the cache, a path from the lawn to the top floor, and loading the
// house scene with its mesh the way the engine does when the gameplay scene starts.
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include <DetourNavMeshQuery.h>

#include "engine/engine.h"
#include "engine/materials.h"
#include "engine/nav/navmesh.h"
#include "engine/scene_loader.h"
#include "platform/physics.h"

namespace {

namespace fs = std::filesystem;

// A scene of the house alone, next to the real scene files.
fs::path house_scene_dir() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "prankhouse-house-bench";
    fs::remove_all(d);
    fs::create_directories(d);
    fs::copy(PH_SOURCE_SCENES, d / "scenes", fs::copy_options::recursive);
    std::ofstream(d / "scenes" / "house_bench.json")
        << R"({"settings": {"navigation": true}, "template_files": ["templates/house.json"],
              "includes": ["sample/house.json"], "objects": []})";
    std::ofstream(d / "scenes" / "build.json") << R"({"scenes": ["house_bench"]})";
    return d;
  }();
  return dir;
}

// The same selection as the engine's: static solid boxes of active objects.
ph::nav::BuildInput house_input() {
  ph::register_builtin_components();
  ph::materials::load(fs::path(PH_SOURCE_ASSETS) / "textures");  // the house's shapes name theirs
  fs::path scenes = house_scene_dir() / "scenes";
  ph::LoadedScene s = ph::load_scene_file(scenes / "house_bench.json", scenes);
  ph::nav::BuildInput in;
  std::function<void(ph::GameObject&)> walk = [&](ph::GameObject& o) {
    if (!o.active_self()) return;
    for (auto* c : o.get_all<ph::Collider>()) {
      if (c->is_trigger || c->kinematic || !c->enabled() || c->shape != ph::ColliderShape::Box) continue;
      ph::nav::add_box(in, o.transform().local_to_world() * glm::translate(glm::mat4(1.f), c->center), c->size * 0.5f);
    }
    for (auto& ch : o.children()) walk(*ch);
  };
  for (auto& r : s.roots) walk(*r);
  return in;
}

void BM_HouseNavMeshBuild(benchmark::State& state) {
  const ph::nav::BuildInput in = house_input();
  int polys = 0;
  for (auto _ : state) {
    auto mesh = ph::nav::NavMesh::build(in);  // no cache folder: a full build every time
    polys = mesh->polygon_count();
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["triangles"] = static_cast<double>(in.indices.size() / 3);
  state.counters["polygons"] = polys;
}
BENCHMARK(BM_HouseNavMeshBuild)->Unit(benchmark::kMillisecond);

void BM_HousePathLawnToTopFloor(benchmark::State& state) {
  auto mesh = ph::nav::NavMesh::build(house_input());
  const glm::vec3 lawn{0.f, 0.f, 15.f}, study{-6.f, 6.15f, -2.f};
  size_t corners = 0;
  for (auto _ : state) {
    auto path = mesh->find_path(lawn, study);
    corners = path.size();
    benchmark::DoNotOptimize(path);
  }
  state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_HousePathLawnToTopFloor)->Unit(benchmark::kMicrosecond);

// Fresh searches as the bot makes them: 4,096 pairs of points all over the house, more than the
// mesh remembers, so every find_path and has_path searches.
std::vector<std::pair<glm::vec3, glm::vec3>> house_pairs(const ph::nav::NavMesh& mesh) {
  static std::mt19937 rng(1);
  auto frand = [] { return std::uniform_real_distribution<float>(0.f, 1.f)(rng); };
  dtNavMeshQuery* q = dtAllocNavMeshQuery();
  q->init(&mesh.detour(), 64);
  const dtQueryFilter filter;
  std::vector<std::pair<glm::vec3, glm::vec3>> pairs(4096);
  for (auto& [a, b] : pairs)
    for (glm::vec3* p : {&a, &b}) {
      dtPolyRef ref = 0;
      q->findRandomPoint(&filter, +frand, &ref, &p->x);
    }
  dtFreeNavMeshQuery(q);
  return pairs;
}

void BM_HousePathsFresh(benchmark::State& state) {
  auto mesh = ph::nav::NavMesh::build(house_input());
  const auto pairs = house_pairs(*mesh);
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ % pairs.size()];
    auto path = mesh->find_path(a, b);
    found += !path.empty();
    benchmark::DoNotOptimize(path);
  }
  state.counters["found"] = benchmark::Counter(double(found) / double(i));
}
BENCHMARK(BM_HousePathsFresh)->Unit(benchmark::kMicrosecond);

void BM_HouseHasPathFresh(benchmark::State& state) {
  auto mesh = ph::nav::NavMesh::build(house_input());
  const auto pairs = house_pairs(*mesh);
  size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(mesh->has_path(a, b));
  }
}
BENCHMARK(BM_HouseHasPathFresh)->Unit(benchmark::kMicrosecond);

// The whole scene start of the house: file, objects, colliders, mesh (cached after the first).
void BM_HouseSceneLoad(benchmark::State& state) {
  ph::EngineOptions o;
  o.scenes_dir = house_scene_dir() / "scenes";
  o.data_dir = house_scene_dir() / ("data" + std::to_string(state.range(0)));
  o.log_to_stderr = false;
  if (state.range(0) == 0) fs::remove_all(o.data_dir / "navcache");
  ph::Engine engine(o);
  for (auto _ : state) {
    if (state.range(0) == 0) {
      state.PauseTiming();
      fs::remove_all(o.data_dir / "navcache");
      state.ResumeTiming();
    }
    engine.load_scene_now("house_bench");
    benchmark::DoNotOptimize(engine.navmesh());
  }
}
BENCHMARK(BM_HouseSceneLoad)->Arg(0)->Arg(1)->ArgName("cached")->Unit(benchmark::kMillisecond);

}  // namespace
