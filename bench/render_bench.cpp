// The game in its window at 1280x720 (run under Xvfb, drawn by Mesa): level 2 under way, the
// whole frame as the window loop runs it (engine steps, the 3D view and UI built and drawn with
// the surfaces' textures, the buffers swapped), at each render quality (0 low, 1 medium, 2 high),
// from where the level starts on the lawn (view 0) and from inside the lounge (view 1), where
// the facade hides nothing. Reports the p50 and p99 of the frames measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/frame_stats.h"
#include "frontend/renderer.h"
#include "frontend/scene_view.h"
#include "gameplay.h"

namespace {

void BM_WindowedFrame(benchmark::State& state) {
  std::unique_ptr<ph::render::Renderer> renderer;
  try {
    renderer = ph::render::Renderer::create_window("prankhouse bench", 1280, 720);
  } catch (const ph::render::RenderError& e) {
    state.SkipWithError(e.what());
    return;
  }
  // The lounge's corner by the front door, looking down the room to the stairs.
  const char* lounge = R"({"do": "teleport", "point": [2.8, 0.15, -1.0], "yaw": -30, "pitch": -8})" "\n";
  ph::bench::Gameplay g(2, "sample scene", state.range(1) ? lounge : "");
  ph::view::use_materials(*renderer);
  renderer->set_quality(static_cast<ph::render::Quality>(state.range(0)));
  g.engine->render_hook = [&] {
    ph::view::ViewOptions vo;
    vo.width = renderer->width();
    vo.height = renderer->height();
    renderer->draw(ph::view::build_frame(*g.engine, vo));
    renderer->present();
  };
  std::vector<double> micros;
  // All threads' CPU, the renderer's own included: on a shared machine it tells changes apart
  // where the wall time drowns in other work.
  auto cpu_us = [](clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
  };
  // The first second uploads the textures, compiles the shaders and draws the still shadow map
  // once: the level's own frames are what follows.
  for (int i = 0; i < 60; ++i) g.engine->frame();
  const double cpu_start = cpu_us(CLOCK_PROCESS_CPUTIME_ID), main_start = cpu_us(CLOCK_THREAD_CPUTIME_ID);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    g.engine->frame();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["p50_us"] = ph::FrameStats::percentile(micros, 0.5);
  state.counters["p99_us"] = ph::FrameStats::percentile(micros, 0.99);
  const double frames = static_cast<double>(std::max<size_t>(micros.size(), 1));
  state.counters["cpu_us"] = (cpu_us(CLOCK_PROCESS_CPUTIME_ID) - cpu_start) / frames;
  // The game's own thread alone: what the rasteriser's threads cannot take off it.
  state.counters["main_us"] = (cpu_us(CLOCK_THREAD_CPUTIME_ID) - main_start) / frames;
  if (!g.still_playing("sample scene")) state.SkipWithError("the level ended during the measure");
}
BENCHMARK(BM_WindowedFrame)->ArgNames({"quality", "view"})->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
