// The few places where level play reaches other parts of the game: the ad manager's rewarded
// videos and rectangle banner, and the menu's return flags.
#pragma once

namespace level_links {
void request_rewarded_video();               // sequence 0; nothing happens without an ad manager
void set_menu_return_flags(bool new_mode);   // which level list the main menu reopens on
void hide_loading_rect_banner();             // the level loading screen's rectangle banner goes
}  // namespace level_links
