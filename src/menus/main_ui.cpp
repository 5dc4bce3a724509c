/*
 * Runs the main menu: it picks the opening panel, then each button handler switches panels, stores
 * a preference, opens a link or asks for an ad. Start chooses the panel from two static flags that
 * outlive the scene, one here and one in NewMode, so a player returning from a level lands back in
 * the matching list. The sound and theme choices are kept in the preferences, and the handlers
 * read them from there instead of from fields.
 */
#include "menus/main_ui.h"

#include "menus/game_settings.h"
#include "menus/menu_ads.h"
#include "menus/mode_selection.h"
#include "platform/app.h"
#include "platform/prefs.h"
#include "platform/time.h"

using namespace ph;


void main_UI::describe(ClassBuilder<main_UI>& c) {
  c.field("click", &main_UI::click)
      .field("loading_panel", &main_UI::loading_panel)
      .field("main_menu_panel", &main_UI::main_menu_panel)
      .field("exit_panel", &main_UI::exit_panel)
      .field("sound_on", &main_UI::sound_on)
      .field("soundOff", &main_UI::soundOff)
      .field("setting_panel", &main_UI::setting_panel)
      .field("level_Selection", &main_UI::level_Selection)
      .field("mode_Selection", &main_UI::mode_Selection)
      .field("watch_video_panel", &main_UI::watch_video_panel)
      .field("chap1", &main_UI::chap1)
      .field("chap2", &main_UI::chap2)
      .field("tutor_theme_btn", &main_UI::tutor_theme_btn)
      .field("phantom_theme_btn", &main_UI::phantom_theme_btn)
      .field("i_cash", &main_UI::i_cash);
  c.shared("isFromNext", &main_UI::isFromNext).shared("is_music", &main_UI::is_music);
  c.check([](const main_UI& m, std::vector<std::string>& problems) {
    struct Need {
      const char* name;
      const Ref<GameObject>& ref;
    };
    // These are the panels the menu cannot do without. The click sound and the theme buttons are
    // left out because the code tests them before each use.
    for (const Need& n : {Need{"main_menu_panel", m.main_menu_panel}, Need{"exit_panel", m.exit_panel},
                          Need{"sound_on", m.sound_on}, Need{"soundOff", m.soundOff},
                          Need{"setting_panel", m.setting_panel}, Need{"level_Selection", m.level_Selection},
                          Need{"mode_Selection", m.mode_Selection}, Need{"chap1", m.chap1}, Need{"chap2", m.chap2}})
      if (!n.ref) problems.push_back(std::string(n.name) + " must name the menu's object");
    // The outside links live in the settings file; a broken file shows at start-up, not at a press.
    menus::read_link_settings(problems);
  });
}

void main_UI::Start() {
  Time::set_timeScale(1);  // a level left while paused
  show_theme();
  i_cash = PlayerPrefs::GetInt("TotalCash");
  // The new-mode flag is tested first and wins if both are set. NewMode::Start opens its list only
  // when isFromNext is false, so with both set the main panel would show without that list.
  if (NewMode::isfromnewmodenext) {
    show(main_menu_panel, true);
    show(level_Selection, false);  // the new-mode list opens itself
  } else if (isFromNext) {
    Debug::Log("isfromnext");
    show(main_menu_panel, false);
    show(level_Selection, true);
    // Level 6 still opens chap1 and level 7 is the first to open chap2. Only the chosen page is
    // switched on; the other keeps its state.
    show(PlayerPrefs::GetInt("SelectLevel") > 6 ? chap2 : chap1, true);
  } else {
    show(main_menu_panel, true);
  }
  // The rectangle banner belongs to the quit confirmation: exit turns it on and no turns it off
  // again.
  menus::ads::ShowBannerRectAdmob(false);
  menus::ads::ShowBannerSimpleAdmob(true);
}

void main_UI::play() {
  click_sound();
  show(main_menu_panel, false);
  show(mode_Selection, true);
}

void main_UI::click_sound() {
  if (PlayerPrefs::GetInt("Sound") == 1 && click) click->Play();
}

void main_UI::rate_us() {
  click_sound();
  std::string prefix = menus::read_link_settings().store_page_prefix;
  // Without this test an empty prefix would leave the bare application identifier, a non-empty
  // text that open_link could not tell from a missing link. Passing "" gets the problem logged
  // instead.
  if (prefix.empty()) return menus::open_link("", "the store page");
  menus::open_link(prefix + Application::identifier(), "the store page");
}

void main_UI::more_game() { menus::open_link(menus::read_link_settings().developer_page, "the developer page"); }

void main_UI::privacy_policy() { menus::open_link(menus::read_link_settings().privacy_page, "the privacy page"); }

// The confirmation is shown before any ad is requested, so it appears even when the run has no ad
// manager.
void main_UI::exit() {
  show(exit_panel, true);
  click_sound();
  menus::ads::ShowBannerRectAdmob(true);
  menus::ads::ExecuteSequence_Interstitial(0);
}

void main_UI::yes() { Application::Quit(); }

void main_UI::no() {
  show(exit_panel, false);
  click_sound();
  menus::ads::ShowBannerRectAdmob(false);
}

// The preference is written first because show_theme reads it back to decide which button is
// marked.
void main_UI::S_T() {
  PlayerPrefs::SetString("GameMode", "DreadTutor");
  show_theme();
}
void main_UI::S_H() {
  PlayerPrefs::SetString("GameMode", "DreadPhantom");
  show_theme();
}

// Exact comparison with the two names: any other stored value leaves both buttons unmarked.
void main_UI::show_theme() {
  const std::string theme = PlayerPrefs::GetString("GameMode");
  if (tutor_theme_btn) tutor_theme_btn->selected = theme == "DreadTutor";
  if (phantom_theme_btn) phantom_theme_btn->selected = theme == "DreadPhantom";
}

// Changes only the volume and does not stop the source. When the object or its audio source is
// missing, the icons and "Sound" still change in the callers.
void main_UI::set_music_volume(float volume) {
  GameObject* music = GameObject::Find(kMusicObject);
  if (!music) return;
  if (auto* source = music->get<AudioSource>()) source->volume = volume;
}

// Turns the sound off, despite the name: the sound_on icon gives way to soundOff, and the stored 0
// also silences click_sound.
void main_UI::sound_on_func() {
  set_music_volume(0);
  show(soundOff, true);
  show(sound_on, false);
  PlayerPrefs::SetInt("Sound", 0);
}

void main_UI::sound_off_func() {
  set_music_volume(1);
  show(soundOff, false);
  show(sound_on, true);
  PlayerPrefs::SetInt("Sound", 1);
}

void main_UI::show_setting() {
  show(setting_panel, true);
  show(exit_panel, false);
}

void main_UI::hide_setting() {
  show(setting_panel, false);
  show(exit_panel, false);
}

void main_UI::show_watch_video_popUp() { show(watch_video_panel, true); }
void main_UI::hide_watch_video() { show(watch_video_panel, false); }
void main_UI::ShowBanner002() { menus::ads::ShowBanner02(); }
void main_UI::HideBanner002() { menus::ads::HideBanner02(); }

PH_REGISTER(main_UI)
