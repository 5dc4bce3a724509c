// The player's own settings in the main menu's settings panel: look speed, invert look, volume,
// fullscreen, head bob, field of view and the render quality (auto, low, medium, high in turn;
// auto leaves it to the machine). Each button writes its preference (ph::Settings keys) and
// the panel shows the value at once; the window and the audio read them from there.
#pragma once

#include "platform/reflect.h"
#include "platform/ui.h"

class player_settings : public ph::Behaviour<player_settings> {
 public:
  static constexpr const char* kTypeName = "player_settings";
  static constexpr int kLookStep = 10;    // percent per press
  static constexpr int kVolumeStep = 10;  // percent per press
  static constexpr int kFieldOfViewStep = 5;  // degrees per press

  ph::Ref<ph::Text> t_look_speed;  // "100%"
  ph::Ref<ph::Text> t_volume;      // "100%"
  ph::Ref<ph::Text> t_field_of_view;  // "60°"
  ph::Ref<ph::Button> invert_btn, fullscreen_btn, head_bob_btn, quality_btn;  // labels say the state: "Invert look: off"

  void Start() override;

  void look_slower();
  void look_faster();
  void volume_down();
  void volume_up();
  void toggle_invert_y();
  void toggle_fullscreen();
  void toggle_head_bob();
  void fov_narrower();
  void fov_wider();
  void next_quality();

  static void describe(ph::ClassBuilder<player_settings>& c);

 private:
  void show_values();

  PH_OPERATIONS(player_settings, look_slower, look_faster, volume_down, volume_up, toggle_invert_y, toggle_fullscreen,
                toggle_head_bob, fov_narrower, fov_wider, next_quality)
};
