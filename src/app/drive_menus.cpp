// Drive-script forms for the menus: `expect pressable` and the application clock.
//
//   {"do": "expect", "pressable": "level_3", "is": false}
//   {"do": "clock", "set": "2025-03-01T23:59:00Z"}
//   {"do": "clock", "advance": 86400}
#include <cmath>
#include <ctime>

#include "engine/driver.h"
#include "engine/engine.h"
#include "platform/ui.h"

namespace {

using nlohmann::json;

// "2025-01-01T00:00:00Z" (the Z may be left out) -> seconds since the epoch.
bool parse_utc(const std::string& s, int64_t& out) {
  std::tm tm{};
  const char* end = strptime(s.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
  if (!end || !(*end == '\0' || (*end == 'Z' && end[1] == '\0'))) return false;
  out = static_cast<int64_t>(timegm(&tm));
  return true;
}

// Pressable as a player finds it: shown, enabled and interactable, the same test as `press`.
void expect_pressable(ph::Driver& d, const json& j) {
  if (!j["pressable"].is_string()) d.fail("expect pressable: the object name must be a string");
  ph::GameObject& o = d.resolve(j["pressable"]);
  auto* b = o.get<ph::Button>();
  if (!b) d.fail("\"" + o.path() + "\" is not a button");
  bool want = j["is"], have = b->pressable();
  if (want == have) return;
  std::string why = have ? "pressable"
                         : !o.active_in_hierarchy() ? "not pressable (not shown)"
                         : !b->interactable        ? "not pressable (not interactable)"
                                                   : "not pressable (disabled)";
  d.fail("expected \"" + o.path() + "\" " + (want ? "pressable" : "not pressable") + ", found " + why);
}

void clock_verb(ph::Driver& d, const json& j) {
  if (j.contains("set") == j.contains("advance")) d.fail("clock needs exactly one of \"set\" or \"advance\"");
  ph::Engine& e = d.engine();
  if (j.contains("set")) {
    int64_t t = 0;
    if (!j["set"].is_string() || !parse_utc(j["set"].get<std::string>(), t))
      d.fail("clock set: expected a UTC time like 2025-01-01T00:00:00Z, found " + j["set"].dump());
    e.set_utc(t);
  } else {
    if (!j["advance"].is_number()) d.fail("clock advance: expected a number of seconds, found " + j["advance"].dump());
    e.set_utc(e.utc_now() + static_cast<int64_t>(std::llround(j["advance"].get<double>())));
  }
}

const ph::Driver::Extension menu_drive_forms([] {
  ph::Driver::expectations()["pressable"] = {{"is"}, {}, expect_pressable};
  ph::Driver::verbs()["clock"] = {{}, {"set", "advance"}, clock_verb};
});

}  // namespace
