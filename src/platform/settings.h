// The player's own settings, kept in the preference store under keys of ours (the game's keys have
// no dots). An absent key reads its default; look speed and volume out of range are clamped, a
// field of view or head bob out of range reads its default with a warning. The perception assist
// is one too: Feedback::kPerceptionAssistKey (platform/feedback.h).
#pragma once

namespace ph::Settings {

inline constexpr const char* kLookSensitivity = "prankhouse.look_sensitivity";    // percent of the base turn speed
inline constexpr const char* kInvertY = "prankhouse.invert_y";                    // 1: the mouse moved up looks down
inline constexpr const char* kVolume = "prankhouse.volume";                       // percent: the speakers' share of the master volume
inline constexpr const char* kFullscreen = "prankhouse.fullscreen";               // 1: the window fills the screen
inline constexpr const char* kHeadBob = "prankhouse.head_bob";                    // 1: the view bobs gently as the player walks, 0: still
inline constexpr const char* kFieldOfView = "prankhouse.field_of_view";           // degrees, vertical, of the player's own view
inline constexpr const char* kQuality = "prankhouse.quality";                     // 0 low, 1 medium, 2 high; -1 or absent: the machine's

inline constexpr int kMinSensitivity = 10, kMaxSensitivity = 400, kDefaultSensitivity = 100;
inline constexpr int kDefaultVolume = 100;
inline constexpr int kMinFieldOfView = 45, kMaxFieldOfView = 90, kDefaultFieldOfView = 60;

struct Values {
  int look_sensitivity = kDefaultSensitivity;  // kMinSensitivity..kMaxSensitivity
  bool invert_y = false;
  int volume = kDefaultVolume;  // 0..100
  bool fullscreen = false;
  bool head_bob = true;
  int field_of_view = kDefaultFieldOfView;  // kMinFieldOfView..kMaxFieldOfView
  int quality = -1;  // -1: as the machine suits, else 0..2
};

const Values& current();  // read from the store again only after a preference changed

}  // namespace ph::Settings
