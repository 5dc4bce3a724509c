// The mixer: the clips in assets/sounds and what plays now, one channel per playing source, at
// the volume and pan a listener at the view's camera hears. The window's audio output follows
// the channels frame by frame; headless they are the record tests and drive scripts read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ph::mixer {

struct Clip {
  std::string name;            // the file's stem: "door" for door.wav
  std::filesystem::path file;
  float seconds = 0;
};

// Reads the headers of every WAV file in `dir`; throws SceneError naming each bad file.
void load_clips(const std::filesystem::path& dir);
const std::vector<Clip>& clips();
const Clip* find_clip(std::string_view name);

struct Channel {
  std::string source;  // the source's object path
  std::string clip;
  uint64_t serial;     // the source's play_serial: a new number is a new start
  bool loop;
  float volume;        // heard, 0..1: the source's volume x distance x master volume x "Sound"
  float pan;           // -1 left ... 1 right; 0 for a source that is not spatial
};

// Spatial sources are heard at full volume up to kNearDistance, fainter further off, and not at
// all from kFarDistance on.
inline constexpr float kNearDistance = 2.f;
inline constexpr float kFadeDistance = 20.f;
inline constexpr float kFarDistance = 30.f;

// What the running engine plays now, in the order the sources started.
std::vector<Channel> channels();

}  // namespace ph::mixer
