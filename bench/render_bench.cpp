// The game in its window at 1280x720 (run under Xvfb, drawn by Mesa): level 2 under way, the
// whole frame as the window loop runs it (engine steps, the 3D view and UI built and drawn with
// the surfaces' textures, the buffers swapped). Reports the p50 and p99 of the frames measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
  ph::bench::Gameplay g(2, "sample scene");
  ph::view::use_materials(*renderer);
  g.engine->render_hook = [&] {
    ph::view::ViewOptions vo;
    vo.width = renderer->width();
    vo.height = renderer->height();
    renderer->draw(ph::view::build_frame(*g.engine, vo));
    renderer->present();
  };
  std::vector<double> micros;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    g.engine->frame();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["p50_us"] = ph::FrameStats::percentile(micros, 0.5);
  state.counters["p99_us"] = ph::FrameStats::percentile(micros, 0.99);
  if (!g.still_playing("sample scene")) state.SkipWithError("the level ended during the measure");
}
BENCHMARK(BM_WindowedFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
