#include "frontend/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace ph::sound {

namespace {
// A sound to one side is still heard a little on the other, as with two speakers in a room.
constexpr float kFarSideLevel = 0.2f;

int to_byte(float level) { return static_cast<int>(std::lround(std::clamp(level, 0.f, 1.f) * 255.f)); }

// Starts SDL audio once and keeps it to the end of the process, as the renderer keeps video;
// an output opens and closes only its device.
void start_audio() {
  static bool started = false;
  if (started) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw AudioError(std::string("no audio: ") + SDL_GetError());
  started = true;
}
}  // namespace

AudioOutput::AudioOutput(const std::vector<mixer::Clip>& clips) : slots_(kChannels) {
  start_audio();
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) throw AudioError(std::string("no audio device: ") + Mix_GetError());
  open_ = true;
  Mix_AllocateChannels(kChannels);
  for (const mixer::Clip& c : clips) {
    Mix_Chunk* chunk = Mix_LoadWAV(c.file.c_str());
    if (!chunk) {
      std::string why = c.file.string() + ": " + Mix_GetError();
      close();
      throw AudioError(why);
    }
    chunks_.emplace_back(c.name, chunk);
  }
}

AudioOutput::~AudioOutput() { close(); }

void AudioOutput::close() {
  if (!open_) return;
  open_ = false;
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
  chunks_.clear();
  Mix_CloseAudio();
}

std::string AudioOutput::device() const {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::string("SDL audio driver \"") + (driver ? driver : "?") + "\", " + std::to_string(rate) + " Hz, " +
         std::to_string(channels) + " channels";
}

void AudioOutput::follow(const std::vector<mixer::Channel>& channels) {
  // Halt what has ended; a slot is ours alone, so halting one that finished by itself is harmless.
  for (int i = 0; i < kChannels; ++i) {
    Slot& s = slots_[static_cast<size_t>(i)];
    if (!s.serial) continue;
    bool still = std::any_of(channels.begin(), channels.end(), [&](const mixer::Channel& c) { return c.serial == s.serial; });
    if (!still) {
      Mix_HaltChannel(i);
      s = Slot{};
    }
  }
  for (const mixer::Channel& c : channels) {
    auto slot = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.serial == c.serial; });
    if (slot == slots_.end()) {
      auto chunk = std::find_if(chunks_.begin(), chunks_.end(), [&](auto& k) { return k.first == c.clip; });
      slot = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.serial == 0; });
      if (chunk == chunks_.end() || slot == slots_.end()) continue;
      int index = static_cast<int>(slot - slots_.begin());
      Mix_Volume(index, 0);  // set below, before the device mixes it
      if (Mix_PlayChannel(index, chunk->second, c.loop ? -1 : 0) < 0) continue;
      *slot = Slot{c.serial};
    }
    int index = static_cast<int>(slot - slots_.begin());
    int volume = static_cast<int>(std::lround(std::clamp(c.volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    if (volume != slot->volume) Mix_Volume(index, slot->volume = volume);
    int left = to_byte(c.pan > 0 ? 1.f - (1.f - kFarSideLevel) * c.pan : 1.f);
    int right = to_byte(c.pan < 0 ? 1.f + (1.f - kFarSideLevel) * c.pan : 1.f);
    if (left != slot->left || right != slot->right) {
      Mix_SetPanning(index, static_cast<Uint8>(left), static_cast<Uint8>(right));
      slot->left = left;
      slot->right = right;
    }
  }
}

// Mix_SetPostMix locks the device, so the tap never changes while the audio thread calls it.
void AudioOutput::set_tap(Tap tap) {
  Mix_SetPostMix(nullptr, nullptr);
  tap_ = std::move(tap);
  if (tap_) Mix_SetPostMix(&AudioOutput::post_mix, this);
}

void AudioOutput::post_mix(void* self, uint8_t* stream, int bytes) {
  auto* out = static_cast<AudioOutput*>(self);
  if (out->tap_)
    out->tap_(reinterpret_cast<const int16_t*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(int16_t)));
}

std::unique_ptr<AudioOutput> open_audio(Engine& engine) {
  try {
    auto out = std::make_unique<AudioOutput>(mixer::clips());
    engine.log("sound: " + out->device());
    return out;
  } catch (const AudioError& e) {
    engine.warn(std::string("the game plays without sound: ") + e.what());
    return nullptr;
  }
}

}  // namespace ph::sound
