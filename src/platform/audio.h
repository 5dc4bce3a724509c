// Audio: sources with a clip, volume and loop; the master volume. Headless, every play and stop
// is recorded for tests; in the window, clips are synthesised tones and noises.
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

  void Play();
  void Stop();
  bool isPlaying() const;
  void OnEnable() override;
  void OnDisable() override;

 private:
  double started_ = -1;  // real time it started, -1 when stopped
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
float clip_length(std::string_view clip);  // seconds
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
