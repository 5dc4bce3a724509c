/*
 * Turns button presses into stored preferences and redraws the panel from the current settings.
 * Each handler reads the present value from S::current(), writes the changed one under its key,
 * and then calls show_values. The write has to come first, because the redraw reads the settings
 * again. The class keeps no values of its own, only references to the widgets.
 */
#include "menus/player_settings.h"

#include <algorithm>

#include "platform/prefs.h"
#include "platform/settings.h"

PH_REGISTER(player_settings)

namespace {
namespace S = ph::Settings;

void toggle(const char* key, bool now) { ph::PlayerPrefs::SetInt(key, now ? 0 : 1); }

// A setting one press further, kept inside its range.
void nudge(const char* key, int now, int by, int lo, int hi) { ph::PlayerPrefs::SetInt(key, std::clamp(now + by, lo, hi)); }

// An unset button is skipped, so a panel may leave out a control.
void label(const ph::Ref<ph::Button>& b, const char* what, bool on) {
  if (b) b->label = std::string(what) + (on ? ": on" : ": off");
}
}  // namespace

void player_settings::Start() { show_values(); }

// Redraws every control whichever one changed, so a handler needs no knowledge of which widget
// belongs to its setting.
void player_settings::show_values() {
  const S::Values& v = S::current();
  if (t_look_speed) t_look_speed->set_text(std::to_string(v.look_sensitivity) + "%");
  if (t_volume) t_volume->set_text(std::to_string(v.volume) + "%");
  label(invert_btn, "Invert look", v.invert_y);
  label(fullscreen_btn, "Fullscreen", v.fullscreen);
  label(head_bob_btn, "Head bob", v.head_bob);
  if (t_field_of_view) t_field_of_view->set_text(std::to_string(v.field_of_view) + "\u00b0");
  static constexpr const char* kQualities[] = {"auto", "low", "medium", "high"};
  // Quality runs from -1 to 2 and the table starts at 0, hence the shift: -1 picks "auto" and 2
  // picks "high". A new level needs an entry here and a higher limit in next_quality.
  if (quality_btn) quality_btn->label = std::string("Quality: ") + kQualities[v.quality + 1];
}

void player_settings::look_slower() {
  nudge(S::kLookSensitivity, S::current().look_sensitivity, -kLookStep, S::kMinSensitivity, S::kMaxSensitivity);
  show_values();
}

void player_settings::look_faster() {
  nudge(S::kLookSensitivity, S::current().look_sensitivity, kLookStep, S::kMinSensitivity, S::kMaxSensitivity);
  show_values();
}

void player_settings::volume_down() {
  nudge(S::kVolume, S::current().volume, -kVolumeStep, 0, 100);
  show_values();
}

void player_settings::volume_up() {
  // The limits apply after the step: 95 plus 10 is clamped to 100, and the next press down then
  // gives 90, not 95.
  nudge(S::kVolume, S::current().volume, kVolumeStep, 0, 100);
  show_values();
}

void player_settings::fov_narrower() {
  nudge(S::kFieldOfView, S::current().field_of_view, -kFieldOfViewStep, S::kMinFieldOfView, S::kMaxFieldOfView);
  show_values();
}

void player_settings::fov_wider() {
  nudge(S::kFieldOfView, S::current().field_of_view, kFieldOfViewStep, S::kMinFieldOfView, S::kMaxFieldOfView);
  show_values();
}

void player_settings::toggle_invert_y() {
  toggle(S::kInvertY, S::current().invert_y);
  show_values();
}

void player_settings::toggle_fullscreen() {
  toggle(S::kFullscreen, S::current().fullscreen);
  show_values();
}

void player_settings::next_quality() {
  const int now = S::current().quality;  // -1 auto, 0..2, then auto again
  // The test is "2 or more", so a stored value above the range would also return to auto instead
  // of climbing further.
  ph::PlayerPrefs::SetInt(S::kQuality, now >= 2 ? -1 : now + 1);
  show_values();
}

void player_settings::toggle_head_bob() {
  toggle(S::kHeadBob, S::current().head_bob);
  show_values();
}

void player_settings::describe(ph::ClassBuilder<player_settings>& c) {
  c.field("t_look_speed", &player_settings::t_look_speed).field("t_volume", &player_settings::t_volume);
  c.field("invert_btn", &player_settings::invert_btn).field("fullscreen_btn", &player_settings::fullscreen_btn);
  c.field("head_bob_btn", &player_settings::head_bob_btn).field("t_field_of_view", &player_settings::t_field_of_view);
  c.field("quality_btn", &player_settings::quality_btn);
}
