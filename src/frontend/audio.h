// The window's audio output: an SDL audio device through SDL_mixer that plays what the engine's
// mixer holds (engine/mixer.h). Each frame, `follow` starts the channels that are new, sets every
// channel's volume and pan, and halts the ones that have ended. SDL_AUDIODRIVER picks the driver
// (dummy or disk under CI).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/mixer.h"

struct Mix_Chunk;

namespace ph {
class Engine;
}

namespace ph::sound {

class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioOutput {
 public:
  static constexpr int kRate = 44100;   // stereo, 16-bit
  static constexpr int kChannels = 32;  // sounds at once; a start beyond them is dropped

  // Opens the default device and loads every clip; throws AudioError saying what failed.
  explicit AudioOutput(const std::vector<mixer::Clip>& clips);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  void follow(const std::vector<mixer::Channel>& channels);
  std::string device() const;  // "SDL audio driver \"pulseaudio\", 44100 Hz, 2 channels"

  // Tests: each block of the mixed output (interleaved stereo frames), on the audio thread.
  using Tap = std::function<void(const int16_t* samples, size_t frames)>;
  void set_tap(Tap tap);

 private:
  struct Slot {
    uint64_t serial = 0;  // 0: free
    int volume = -1;
    int left = -1, right = -1;
  };
  static void post_mix(void* self, uint8_t* stream, int bytes);
  void close();
  bool open_ = false;
  std::vector<std::pair<std::string, Mix_Chunk*>> chunks_;
  std::vector<Slot> slots_;
  Tap tap_;
};

// The window's sound: the output and a log line naming the device, or null and a warning saying
// why the game stays silent.
std::unique_ptr<AudioOutput> open_audio(Engine& engine);

}  // namespace ph::sound
