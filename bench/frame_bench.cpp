// A gameplay frame of the real game: level N set up the way a player starts it (objective read,
// cut scene skipped), the teacher walking her round and the player standing still. Also the
// same frame with extra walking teachers (each with her sight ray), and the centre ray of the
// player's camera against a brute-force slab test over every solid box of the scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "gameplay.h"
#include "engine/engine.h"
#include "engine/nav/navmesh.h"
#include "platform/figure.h"
#include "platform/physics.h"
#include "platform/player.h"

namespace {

namespace fs = std::filesystem;
using ph::bench::bench_dir;
using ph::bench::Gameplay;

void BM_GameplayFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Gameplay g(level, "sample scene");
  for (auto _ : state) g.engine->frame();
  if (!g.still_playing("sample scene")) state.SkipWithError("the level ended during the measure");
}
BENCHMARK(BM_GameplayFrame)->ArgName("level")->Arg(2)->Arg(4)->Arg(11)->Arg(21)->Unit(benchmark::kMicrosecond);

// Level 2 with 0, 1, 2 or 4 more walking teachers: the slope is the cost of one more. Every
// count plays the same 50 s from the same start, so each repetition does the same work; the
// bench script fits the slope to each count's least CPU time of the thread over the repetitions,
// which a busy machine can only make larger.
constexpr int kExtraTeacherFrames = 3000;
void BM_GameplayFrameExtraTeachers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string scene = n == 0 ? "sample scene" : "bench gameplay " + std::to_string(n);
  Gameplay g(2, scene);
  for (auto _ : state) g.engine->frame();
  if (!g.still_playing(scene)) state.SkipWithError("the level ended during the measure");
}
BENCHMARK(BM_GameplayFrameExtraTeachers)
    ->ArgName("extra")->Arg(0)->Arg(1)->Arg(2)->Arg(4)
    ->Iterations(kExtraTeacherFrames)->Repetitions(7)->Unit(benchmark::kMicrosecond);

// The walking teacher's figure in level 2: her pose for one frame (parts 0), and the pose with
// her parts built in world space as the view draws them (parts 1).
void BM_TeacherFigure(benchmark::State& state) {
  const bool parts = state.range(0) != 0;
  Gameplay g(2, "sample scene");
  for (int i = 0; i < 120; ++i) g.engine->frame();  // under way
  ph::Figure* figure = nullptr;
  g.engine->for_each_object(
      [&](ph::GameObject& o) {
        if (auto* f = o.get<ph::Figure>(); f && !figure && f->is_active_and_enabled()) figure = f;
      },
      false);
  if (!figure) return state.SkipWithError("no teacher's figure in play");
  std::vector<ph::FigurePart> drawn;
  for (auto _ : state) {
    figure->LateUpdate();
    if (parts) {
      drawn.clear();
      figure->world_parts(drawn);
    }
    benchmark::DoNotOptimize(drawn.data());
  }
}
BENCHMARK(BM_TeacherFigure)->ArgName("parts")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Rays from the player's eye all round (level, up, down), as the centre ray sees the house.
struct Rays {
  ph::Vec3 origin;
  std::vector<ph::Vec3> dirs;
  Rays() {
    ph::GameObject* player = ph::GameObject::Find("player");
    auto* cc = player->get<ph::CharacterController>();
    origin = cc->camera->transform().position();
    for (int pitch : {-60, -20, 0, 20, 60})
      for (int yaw = 0; yaw < 360; yaw += 5) {
        const float p = glm::radians(static_cast<float>(pitch)), y = glm::radians(static_cast<float>(yaw));
        dirs.push_back({std::cos(p) * std::sin(y), std::sin(p), -std::cos(p) * std::cos(y)});
      }
  }
};

void BM_CentreRay(benchmark::State& state) {
  Gameplay g(2, "sample scene");
  Rays rays;
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    auto hit = ph::Physics::Raycast(rays.origin, rays.dirs[i++ % rays.dirs.size()], 10000.f);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_CentreRay);

// The reference: an exact ray-box slab test against every enabled solid box of the scene, no
// acceleration structure at all.
struct SlabBox {
  ph::Vec3 centre, half;
  ph::Quat inverse_rotation;
};

void BM_SlabBruteForce(benchmark::State& state) {
  Gameplay g(2, "sample scene");
  Rays rays;
  std::vector<SlabBox> boxes;
  g.engine->for_each_object(
      [&](ph::GameObject& o) {
        for (auto* c : o.get_all<ph::Collider>()) {
          if (c->is_trigger || !c->is_active_and_enabled() || c->shape != ph::ColliderShape::Box) continue;
          const ph::Transform& t = o.transform();
          boxes.push_back({t.position() + t.rotation() * (t.lossy_scale() * c->center), glm::abs(c->size * t.lossy_scale()) * 0.5f,
                           glm::inverse(t.rotation())});
        }
      },
      false);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const ph::Vec3 dir = rays.dirs[i++ % rays.dirs.size()];
    float best = 1e4f;
    for (const SlabBox& b : boxes) {
      const ph::Vec3 o = b.inverse_rotation * (rays.origin - b.centre), d = b.inverse_rotation * dir;
      float t0 = 0.f, t1 = best;
      for (int a = 0; a < 3; ++a) {
        const float inv = 1.f / d[a];
        float n = (-b.half[a] - o[a]) * inv, f = (b.half[a] - o[a]) * inv;
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
      }
      if (t0 <= t1 && t0 > 0.f) best = t0;
    }
    hits += best < 1e4f ? 1 : 0;
    benchmark::DoNotOptimize(best);
  }
  state.counters["boxes"] = static_cast<double>(boxes.size());
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_SlabBruteForce);

// The gameplay scene from its file: objects, colliders, navigation (from the cache when warm).
void BM_SampleSceneLoad(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  ph::EngineOptions o;
  o.scenes_dir = bench_dir() / "scenes";
  o.data_dir = bench_dir() / (cached ? "data-cached" : "data-cold");
  o.log_to_stderr = false;
  // Cold is the first load after launch: a new engine (no document kept) and no mesh on disk.
  std::optional<ph::Engine> engine(std::in_place, o);
  if (cached) engine->load_scene_now("sample scene");
  for (auto _ : state) {
    if (!cached) {
      state.PauseTiming();
      engine.reset();
      fs::remove_all(o.data_dir / "navcache");
      engine.emplace(o);
      state.ResumeTiming();
    }
    engine->load_scene_now("sample scene");
    benchmark::DoNotOptimize(engine->navmesh());
  }
  state.counters["mesh from cache"] = engine->navmesh() && engine->navmesh()->loaded_from_cache() ? 1 : 0;
}
BENCHMARK(BM_SampleSceneLoad)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
