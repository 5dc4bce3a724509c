// Audio: sources with a clip, volume and loop; the master volume. The clips are the files in
// assets/sounds/ (made by tools/sfx/make_sounds.py); a scene naming any other clip does not load.
// Every play and stop is recorded for tests; what plays now, and how loud, is the mixer's
// (engine/mixer.h), which the window's audio output follows.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"

namespace ph {

class AudioSource : public Component {
 public:
  static constexpr const char* kTypeName = "AudioSource";
  const ClassInfo& class_info() const override { return class_info_of<AudioSource>(); }
  static void describe(ClassBuilder<AudioSource>& c);

  std::string clip;          // a clip name: "click", "door", "alarm", "music", ...
  float volume = 1.f;
  bool loop = false;
  bool play_on_awake = false;
  bool spatial = false;      // in the house: heard from where it stands (pan, distance to the view)

  void Play();               // from the start, also when it is playing
  void Stop();
  bool isPlaying() const;
  void OnEnable() override;
  void OnDisable() override;
  uint64_t play_serial() const { return serial_; }  // a new number for every Play

 private:
  double started_ = -1;  // real time it started, -1 when stopped
  uint64_t serial_ = 0;
};

// Plays or stops a referenced source; a missing one is skipped.
inline void play(const Ref<AudioSource>& source) {
  if (source) source->Play();
}
inline void stop(const Ref<AudioSource>& source) {
  if (source) source->Stop();
}

struct AudioEvent {
  uint64_t frame;
  std::string source;  // object path
  std::string clip;
  bool play;           // false: stop
};

namespace Audio {
float master_volume();
void set_master_volume(float v);  // 0..1; 0 mutes everything
float output_volume();            // what the speakers get: the master volume times the player's volume setting
const std::vector<AudioEvent>& recorded();
void clear_recorded();  // tests
float clip_length(std::string_view clip);  // seconds; 0 for a clip that is not in assets/sounds
}  // namespace Audio

// A particle effect: plays on the object's position until stopped (or for its duration).
class ParticleSystem : public Component {
 public:
  static constexpr const char* kTypeName = "ParticleSystem";
  const ClassInfo& class_info() const override { return class_info_of<ParticleSystem>(); }
  static void describe(ClassBuilder<ParticleSystem>& c);

  Vec4 colour{1.f, 0.8f, 0.2f, 1.f};
  float duration = 0;  // 0: until stopped
  bool play_on_awake = true;
  void Play();
  void Stop();
  bool isPlaying() const;
  void OnEnable() override;
  float elapsed() const;

 private:
  double started_ = -1;
};

}  // namespace ph
