// The player's own settings, kept in the preference store under keys of ours (the game's keys have
// no dots). An absent key reads its default; values out of range are clamped. The perception
// assist is one too: Feedback::kPerceptionAssistKey (platform/feedback.h).
#pragma once

namespace ph::Settings {

inline constexpr const char* kLookSensitivity = "prankhouse.look_sensitivity";    // percent of the base turn speed
inline constexpr const char* kInvertY = "prankhouse.invert_y";                    // 1: the mouse moved up looks down
inline constexpr const char* kVolume = "prankhouse.volume";                       // percent: the speakers' share of the master volume
inline constexpr const char* kFullscreen = "prankhouse.fullscreen";               // 1: the window fills the screen
inline constexpr const char* kQuality = "prankhouse.quality";                     // 0 low, 1 medium, 2 high; -1 or absent: the machine's

inline constexpr int kMinSensitivity = 10, kMaxSensitivity = 400, kDefaultSensitivity = 100;
inline constexpr int kDefaultVolume = 100;

struct Values {
  int look_sensitivity = kDefaultSensitivity;  // kMinSensitivity..kMaxSensitivity
  bool invert_y = false;
  int volume = kDefaultVolume;  // 0..100
  bool fullscreen = false;
  int quality = -1;  // -1: as the machine suits, else 0..2
};

const Values& current();  // read from the store again only after a preference changed

}  // namespace ph::Settings
