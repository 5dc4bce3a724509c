// The drive form `expect sound`: whether a source plays in the mixer now, and how it is heard.
//   {"do": "expect", "sound": "LevelController/detectMusic", "playing": true}
//   {"do": "expect", "sound": "keyBoardtype", "playing": true, "volume": 0.6}
//   {"do": "expect", "sound": "yawn_sound", "playing": true, "volume": 0.3, "within": 0.1, "pan": -0.5}
// "volume" is what the listener hears (the source's volume, distance, master volume and "Sound"),
// "pan" -1 left to 1 right; both are compared within "within" (default 0.01). A failure lists
// every channel playing.
#include <cmath>
#include <cstdio>

#include "app/drive_verbs.h"
#include "engine/engine.h"
#include "engine/mixer.h"
#include "platform/audio.h"

namespace {

using nlohmann::json;

std::string describe(const ph::mixer::Channel& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " volume %.2f pan %.2f", static_cast<double>(c.volume), static_cast<double>(c.pan));
  return c.source + " (" + c.clip + ")" + buf;
}

void expect_sound(ph::Driver& d, const json& j) {
  bool want = j["playing"];
  if (!want && (j.contains("volume") || j.contains("pan")))
    d.fail("expect sound: \"volume\" and \"pan\" go with \"playing\": true");
  ph::GameObject& o = d.resolve(j["sound"]);
  if (!o.get<ph::AudioSource>()) d.fail("\"" + o.path() + "\" has no audio source");
  std::vector<ph::mixer::Channel> now = ph::mixer::channels();
  const ph::mixer::Channel* mine = nullptr;
  std::string all;
  for (auto& c : now) {
    if (c.source == o.path()) mine = &c;
    all += (all.empty() ? "" : "; ") + describe(c);
  }
  if (all.empty()) all = "nothing";
  if (want != (mine != nullptr))
    d.fail("expected \"" + o.path() + "\" " + (want ? "playing" : "not playing") + "; playing now: " + all);
  double within = j.value("within", 0.01);
  for (const char* k : {"volume", "pan"}) {
    if (!j.contains(k)) continue;
    double have = std::string_view(k) == "volume" ? mine->volume : mine->pan;
    if (std::abs(have - j[k].get<double>()) > within)
      d.fail("expected \"" + o.path() + "\" at " + k + " " + j[k].dump() + ", found " + describe(*mine));
  }
}

}  // namespace

void ph::add_audio_verbs(DriveVerbs& t) {
  using namespace drive_type;
  t.expectation("sound", string(), "an audio source plays in the mixer now (or not), heard at that volume and pan", expect_sound)
      .required("playing", boolean())
      .optional("volume", number(0, 1))
      .optional("pan", number(-1, 1))
      .optional("within", number(0, 1));
}
