// Audio sources, the master volume, the clip catalogue and the mixer's channels.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/mixer.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/settings.h"

namespace ph {

using nlohmann::json;

namespace {
struct AudioState {
  float master = 1.f;
  // Plays and stops in call order, growing until clear_recorded().
  std::vector<AudioEvent> events;
  // Sorted by name and replaced as a whole by load_clips(), which ends the life of pointers handed
  // out by find_clip().
  std::vector<mixer::Clip> clips;
  std::vector<Ref<AudioSource>> started;  // played and maybe still playing; pruned by channels()
  // Raised by every Play(), so a replayed source gets a new, higher number.
  uint64_t serial = 0;
};
AudioState& audio() {
  static AudioState s;
  return s;
}

// Little-endian: the bytes 10 B1 02 00 give 176400. The top byte is widened to unsigned before the
// shift, as a value of 0x80 or more would not fit a signed int.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Seconds of sound in a PCM WAV file, from its fmt and data chunks; "" or what is wrong.
std::string wav_seconds(const std::filesystem::path& file, float& seconds) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return "cannot read it";
  if (std::string_view(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    return "not a WAV file";
  uint32_t bytes_per_second = 0;
  unsigned char chunk[8];
  // Walks the chunks, each an id and a size, until the data chunk. Other chunks may stand before
  // or between the two that matter.
  while (in.read(reinterpret_cast<char*>(chunk), 8)) {
    std::string_view id(reinterpret_cast<char*>(chunk), 4);
    uint32_t size = le32(chunk + 4);
    if (id == "fmt ") {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return "its format chunk is short";
      if (le16(fmt) != 1) return "not plain PCM";
      bytes_per_second = le32(fmt + 8);
      if (bytes_per_second == 0) return "it plays 0 bytes a second";
      // Skips what the format chunk holds beyond the 16 bytes read, plus the pad byte that follows
      // a chunk of odd size. A size of 18 skips 2.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (id == "data") {
      if (!bytes_per_second) return "its data comes before its format";
      // The length comes from the chunk sizes alone, without reading samples: 352800 bytes at
      // 176400 a second are 2 s.
      seconds = static_cast<float>(size) / static_cast<float>(bytes_per_second);
      return "";
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return "it has no sound data";
}

// How loud a spatial source at `at` is for the listener, and where: full up to the near distance,
// then falling as near/d, faded out linearly from the fade to the far distance.
void place(Vec3 at, const Transform& listener, float& gain, float& pan) {
  Vec3 to = at - listener.position();
  float d = glm::length(to);
  // At twice the near distance the gain is 0.5. The near branch also avoids dividing by zero when
  // the source sits on the listener.
  gain = d <= mixer::kNearDistance ? 1.f : mixer::kNearDistance / d;
  if (d > mixer::kFadeDistance)
    gain *= std::max(0.f, (mixer::kFarDistance - d) / (mixer::kFarDistance - mixer::kFadeDistance));
  // Height counts for the distance but not for the pan. A source straight above or below has no
  // flat direction and stays in the centre.
  Vec3 flat{to.x, 0.f, to.z};
  float len = glm::length(flat);
  pan = len > 1e-4f ? std::clamp(glm::dot(flat / len, listener.right()), -1.f, 1.f) : 0.f;
}
}  // namespace

namespace Audio {
float master_volume() { return audio().master; }
void set_master_volume(float v) { audio().master = std::clamp(v, 0.f, 1.f); }
// The user's setting is a percentage: a master of 0.5 and a setting of 80 give 0.4.
float output_volume() { return audio().master * static_cast<float>(Settings::current().volume) / 100.f; }
const std::vector<AudioEvent>& recorded() { return audio().events; }
float clip_length(std::string_view clip) {
  const mixer::Clip* c = mixer::find_clip(clip);
  // An unknown clip lasts 0 s, so isPlaying() is false at once for a source that plays it without
  // looping.
  return c ? c->seconds : 0.f;
}
void clear_recorded() { audio().events.clear(); }
}  // namespace Audio

namespace mixer {

// Gathers the problems of all files before throwing, so one run names every bad clip. The old
// catalogue stays in place unless the whole folder reads well; a folder without clips is an error
// too.
void load_clips(const std::filesystem::path& dir) {
  std::vector<Clip> found;
  std::vector<std::string> problems;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() != ".wav") continue;
    Clip c{e.path().stem().string(), e.path(), 0.f};
    std::string bad = wav_seconds(c.file, c.seconds);
    if (!bad.empty()) problems.push_back(c.file.string() + ": " + bad);
    else found.push_back(std::move(c));
  }
  if (ec) problems.push_back(dir.string() + ": cannot read the sound clips: " + ec.message());
  else if (found.empty() && problems.empty()) problems.push_back(dir.string() + ": no sound clips (*.wav) there");
  if (!problems.empty()) throw SceneError(problems);
  // Directory order is unspecified; sorting gives a stable list, also for the error text in
  // AudioSource::describe().
  std::sort(found.begin(), found.end(), [](const Clip& a, const Clip& b) { return a.name < b.name; });
  audio().clips = std::move(found);
}

const std::vector<Clip>& clips() { return audio().clips; }

const Clip* find_clip(std::string_view name) {
  for (const Clip& c : audio().clips)
    if (c.name == name) return &c;
  return nullptr;
}

std::vector<Channel> channels() {
  auto& started = audio().started;
  // Stop(), OnDisable() and a clip running out leave the source in the list; it is dropped here.
  // Afterwards every reference is live, which the loops below rely on.
  std::erase_if(started, [](const Ref<AudioSource>& s) { return !s || !s->isPlaying(); });
  std::vector<Channel> out;
  if (started.empty()) return out;
  // The scene is searched for the listener only while a spatial source plays.
  bool any_spatial = std::any_of(started.begin(), started.end(), [](const Ref<AudioSource>& s) { return s->spatial; });
  // Without a main camera, spatial sources play at full gain in the centre.
  const Camera* listener = any_spatial ? Camera::main() : nullptr;
  // "Sound" is the menus' switch for clicks and menu music, which its own code applies; the house
  // is heard on a fresh install too.
  float level = Audio::output_volume();
  for (const Ref<AudioSource>& ref : started) {
    const AudioSource& s = *ref;
    float gain = 1.f, pan = 0.f;
    if (s.spatial && listener) place(s.transform().position(), listener->transform(), gain, pan);
    // The volume is clamped again because code can set the field without passing the scene check.
    // A volume of 0.5, a gain of 0.5 and a level of 0.4 give 0.1.
    out.push_back({s.game_object().path(), s.clip, s.play_serial(), s.loop, std::clamp(s.volume, 0.f, 1.f) * gain * level, pan});
  }
  // The list is in order of first play; the serial puts a replayed source after those started
  // before its replay.
  std::sort(out.begin(), out.end(), [](const Channel& a, const Channel& b) { return a.serial < b.serial; });
  return out;
}

}  // namespace mixer

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
  c.custom("clip", "the name of a clip in assets/sounds", [](AudioSource& s, const json& j, FieldContext& ctx) {
    bind::value(s.clip, j, ctx);
    // The catalogue has to be loaded before sources are read, or every name fails here.
    if (!j.is_string() || mixer::find_clip(s.clip)) return;
    std::string names;
    for (const mixer::Clip& k : mixer::clips()) names += (names.empty() ? "" : ", ") + k.name;
    ctx.error("no sound clip \"" + s.clip + "\"; the clips are: " + names);
  });
  c.custom("volume", "number 0 to 1", [](AudioSource& s, const json& j, FieldContext& ctx) {
    bind::value(s.volume, j, ctx);
    if (j.is_number() && !(s.volume >= 0.f && s.volume <= 1.f)) ctx.error("a volume is from 0 to 1");
  });
  c.field("loop", &AudioSource::loop).field("play_on_awake", &AudioSource::play_on_awake);
  c.field("spatial", &AudioSource::spatial);
}

void AudioSource::Play() {
  started_ = Engine::get().real_time();
  serial_ = ++audio().serial;
  auto& started = audio().started;
  // A replay restarts the time but must not list the source twice, or it would give two channels.
  if (std::find(started.begin(), started.end(), this) == started.end()) started.emplace_back(this);
  audio().events.push_back({Engine::get().frame_count(), game_object().path(), clip, true});
}

void AudioSource::Stop() {
  // A negative start time means not started, so a repeated Stop() records nothing. A clip that ran
  // out by itself still counts as started, and stopping it is recorded.
  if (started_ < 0) return;
  started_ = -1;
  audio().events.push_back({Engine::get().frame_count(), game_object().path(), clip, false});
}

bool AudioSource::isPlaying() const {
  if (started_ < 0 || !is_active_and_enabled()) return false;
  // A clip of 2 s started at 10 s plays until just before 12 s. A looping source plays until it is
  // stopped or disabled.
  return loop || Engine::get().real_time() - started_ < Audio::clip_length(clip);
}

void AudioSource::OnEnable() {
  // Runs at every enable, not just the first, so switching the object off and on starts the clip
  // again.
  if (play_on_awake) Play();
}

// Unlike Stop(), this records no event. Enabling the source again stays silent unless
// play_on_awake is set.
void AudioSource::OnDisable() { started_ = -1; }

}  // namespace ph
