// The menus' outside links, kept as configuration in scenes/settings.json (next to the scenes):
//
//   {"application_identifier": "com.prankhouse.game",
//    "store_page_prefix": "https://play.google.com/store/apps/details?id=",
//    "developer_page": "https://...", "privacy_page": "https://...",
//    "cross_promotion": {"game1_android": "https://...", "game2_android": "https://...",
//                        "game1_ios": "https://...", "game2_ios": "https://..."}}
//
// Every link must be an http or https address. Problems name the file and the key.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace menus {

struct LinkSettings {
  std::string store_page_prefix;  // followed by the application identifier: this game's store page
  std::string developer_page;     // the maker's page on the store
  std::string privacy_page;
  std::string game1_android, game2_android, game1_ios, game2_ios;  // cross-promotion
};

std::filesystem::path settings_file();                               // <scenes dir>/settings.json
LinkSettings read_link_settings(std::vector<std::string>& problems); // missing values read ""
LinkSettings read_link_settings();                                   // logs each problem
void open_link(const std::string& url, const char* what);           // logs when there is none

}  // namespace menus
