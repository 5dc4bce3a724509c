// The drive verb `expect won`: the outcome the result screen shows.
//   {"do": "expect", "won": true}
#include <nlohmann/json.hpp>

#include "app/drive_verbs.h"
#include "engine/engine.h"
#include "level/level_outcome.h"

// Registers "won", which judges the outcome by the panels on display, not by stored level state.
void ph::add_level_verbs(DriveVerbs& t) {
  t.expectation("won", drive_type::boolean(), "the result screen shows a win (or a loss)", [](Driver& d, const nlohmann::json& j) {
    level_end* screen = level_end::Instance.get();
    if (!screen) d.fail("expect won: no result screen in scene \"" + d.engine().scene_name() + "\"");
    // A missing panel, or one under a hidden parent, counts as not shown.
    bool complete = screen->level_complete && screen->level_complete->active_in_hierarchy();
    bool failed = screen->level_fail && screen->level_fail->active_in_hierarchy();
    // Exactly one panel must be up. Past this point `complete` alone decides, since not complete
    // then means failed.
    if (complete == failed)
      d.fail(std::string("expect won: the result screen shows ") + (complete ? "both panels" : "neither panel"));
    bool want = j["won"].get<bool>();
    if (complete != want)
      d.fail(std::string("expected the result screen to show a ") + (want ? "win" : "loss") + ", it shows a " +
             (complete ? "win" : "loss"));
  });
}
