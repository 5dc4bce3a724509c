// The main menu scene's own component: which panel the menu opens on, the click sound, the music
// switch, the house theme, the outside links and the quit confirmation. Every operation is a
// button handler.
//
// The result screen's `next` button sets one return flag and clears the other before it loads
// "main_menu":  main_UI::isFromNext = true;  NewMode::isfromnewmodenext = false;  (main track)
// The flags keep their value for the whole run; nothing here clears them.
#pragma once

#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/ui.h"

class main_UI : public ph::Behaviour<main_UI> {
 public:
  static constexpr const char* kTypeName = "main_UI";
  static constexpr const char* kMusicObject = "bg_music";  // the menu music's audio source

  ph::Ref<ph::AudioSource> click;         // button click sound
  ph::Ref<ph::GameObject> loading_panel;  // kept for the scene; the code does not use it
  ph::Ref<ph::GameObject> main_menu_panel;
  ph::Ref<ph::GameObject> exit_panel;     // quit confirmation
  ph::Ref<ph::GameObject> sound_on;       // shown while the music is on
  ph::Ref<ph::GameObject> soundOff;       // shown while the music is off
  ph::Ref<ph::GameObject> setting_panel;
  ph::Ref<ph::GameObject> level_Selection;
  ph::Ref<ph::GameObject> mode_Selection;
  ph::Ref<ph::GameObject> watch_video_panel;
  ph::Ref<ph::GameObject> chap1, chap2;   // level selection pages; chap2 holds levels 7 to 12
  ph::Ref<ph::Button> tutor_theme_btn, phantom_theme_btn;  // the house choices; the chosen one shows selected
  int i_cash = 0;                         // "TotalCash" when the menu started
  static inline bool isFromNext = false;  // back from a main-track level through `next`
  static inline bool is_music = false;    // unused

  void Start() override;

  void play();                  // to the mode panel
  void click_sound();           // only while "Sound" is 1
  void rate_us();               // this game's store page
  void more_game();             // the maker's store page
  void privacy_policy();
  void exit();                  // quit confirmation, rectangle banner and an interstitial
  void yes();                   // quits
  void no();
  void S_T();                   // "GameMode" = "DreadTutor"
  void S_H();                   // "GameMode" = "DreadPhantom"
  void sound_on_func();         // music off, "Sound" = 0
  void sound_off_func();        // music on, "Sound" = 1
  void show_setting();
  void hide_setting();
  void show_watch_video_popUp();
  void hide_watch_video();
  void ShowBanner002();
  void HideBanner002();

  static void describe(ph::ClassBuilder<main_UI>& c);

 private:
  void set_music_volume(float volume);
  void show_theme();  // marks the button of the stored "GameMode" selected

  PH_OPERATIONS(main_UI, play, click_sound, rate_us, more_game, privacy_policy, exit, yes, no, S_T, S_H,
                sound_on_func, sound_off_func, show_setting, hide_setting, show_watch_video_popUp,
                hide_watch_video, ShowBanner002, HideBanner002)
};
