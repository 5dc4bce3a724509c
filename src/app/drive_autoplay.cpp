// The drive verb `autoplay`: the bot plays the level loaded now, from the objective's OK to the
// result screen, through the player's own inputs; the script fails when the bot does not win.
//   {"do": "autoplay", "seed": 1}                     (no seed: the run's --seed)
//   {"do": "autoplay", "seed": 2, "timeout": 300}     seconds of play before it gives up
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "app/autoplay.h"
#include "app/drive_verbs.h"
#include "engine/engine.h"
#include "level/level_handeling.h"

void ph::add_autoplay_verbs(DriveVerbs& t) {
  using namespace drive_type;
  t.verb("autoplay", "the bot plays the level loaded now (by default with the run's --seed) until it is won, or fails (lost or out of time)",
         [](Driver& d, const nlohmann::json& j) {
           Engine& e = d.engine();
           level_handeling* lh = level_handeling::Instance.get();
           if (e.scene_name() != "sample scene" || !lh)
             d.fail("autoplay: no level is loaded (scene \"" + e.scene_name() + "\")");
           AutoplayHints hints;
           try {
             hints = AutoplayHints::load(e.options().scenes_dir / "autoplay_hints.json");
           } catch (const std::runtime_error& ex) {
             d.fail(std::string("autoplay: ") + ex.what());
           }
           uint64_t seed = j.contains("seed") ? j["seed"].get<uint64_t>() : e.options().seed;
           double timeout = j.value("timeout", 600.0);
           AutoplayResult r = play_loaded_level(e, lh->i_level, seed, hints, {}, timeout);
           if (r.won) return;
           std::ostringstream m;
           m.precision(1);
           m << std::fixed << "autoplay: the bot did not win level " << r.level << " (seed " << seed << "): "
             << (r.why == "out of time" ? "neither won nor lost" : "lost, scene \"" + e.scene_name() + "\"")
             << " after " << r.game_seconds << " s, seen " << r.times_seen << " times";
           d.fail(m.str());
         })
      .optional("seed", integer(0))
      .optional("timeout", seconds());
}
