// The whole autoplay: the bot plays all 28 levels against the live teacher, seed 1, headless.
// Wall time per run is the benchmark's time; the counters give the game time played, the
// frames and the levels won, so the ratio of game time to wall time reads off directly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/autoplay.h"
#include "engine/engine.h"

namespace {

void BM_AutoplayAllLevels(benchmark::State& state) {
  namespace fs = std::filesystem;
  // Per process: two benches at once must not wipe each other's store mid-run.
  fs::path data = fs::temp_directory_path() / ("prankhouse-autoplay-bench-" + std::to_string(::getpid()));
  double game = 0, frames = 0, won = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(data);
    ph::EngineOptions opts;
    opts.scenes_dir = PH_SOURCE_SCENES;
    opts.data_dir = data;
    opts.seed = 1;
    opts.headless = true;
    opts.log_to_stderr = false;
    ph::Engine engine(opts);
    ph::AutoplayHints hints = ph::AutoplayHints::load(opts.scenes_dir / "autoplay_hints.json");
    state.ResumeTiming();
    game = frames = won = 0;
    for (int level = 1; level <= 28; ++level) {
      ph::AutoplayResult r = ph::autoplay_level(engine, level, 1, hints);
      game += r.game_seconds;
      frames += static_cast<double>(r.frames);
      won += r.won ? 1 : 0;
    }
  }
  state.counters["game_s"] = game;
  state.counters["frames"] = frames;
  state.counters["won"] = won;
  fs::remove_all(data);
}
BENCHMARK(BM_AutoplayAllLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
