/*
 * Settles the consent question before the menu goes on, and fills and opens the links to two other
 * games. Both consent buttons end in one routine that hands the answer to the ad network, stores
 * it and then calls the same Continue that Awake uses when an earlier answer is on record. The
 * link component completes its empty links from the settings file in Awake, so Start and the
 * button handlers work with the finished values.
 */
#include "menus/gdpr.h"

#include "menus/game_settings.h"
#include "menus/menu_ads.h"
#include "platform/app.h"
#include "platform/prefs.h"

using namespace ph;

// --- GDPRScript

void GDPRScript::describe(ClassBuilder<GDPRScript>& c) {
  c.field("PrivacyPanel", &GDPRScript::PrivacyPanel)
      .field("LoadingPanel", &GDPRScript::LoadingPanel)
      .field("Velmora", &GDPRScript::Velmora)
      .field("DeletePrefs", &GDPRScript::DeletePrefs);
  c.check([](const GDPRScript& g, std::vector<std::string>& problems) {
    if (!g.PrivacyPanel) problems.push_back("PrivacyPanel must name the consent dialog");
    if (!g.LoadingPanel) problems.push_back("LoadingPanel must name the panel shown once consent is settled");
    if (!g.Velmora) problems.push_back("Velmora must name the object shown with the loading panel");
  });
}

// Runs when the object is created, so a settled dialog never shows for a frame.
void GDPRScript::Awake() {
  // The wipe comes before the read below, so with the switch on no stored answer is found and the
  // dialog stays up.
  if (DeletePrefs) PlayerPrefs::DeleteAll();
  if (PlayerPrefs::GetInt("GDPRPenal") == 1) Continue();
}

void GDPRScript::answer(bool accepted) {
  menus::ads::unity_consent(accepted);
  PlayerPrefs::SetInt("AdmobGdpr", accepted ? 1 : 0);
  // Has to be set before Continue, which returns without touching a panel unless this value reads
  // 1.
  PlayerPrefs::SetInt("GDPRPenal", 1);
  PlayerPrefs::Save();
  Continue();
}

void GDPRScript::AcceptGdprButton() { answer(true); }
void GDPRScript::RejectGdprButton() { answer(false); }

void GDPRScript::Continue() {
  if (PlayerPrefs::GetInt("GDPRPenal") != 1) return;
  if (PrivacyPanel) PrivacyPanel->SetActive(false);
  if (LoadingPanel) LoadingPanel->SetActive(true);
  if (Velmora) Velmora->SetActive(true);
}

void GDPRScript::PrivacyPolicyLink() {}

// --- OpenURL

void OpenURL::describe(ClassBuilder<OpenURL>& c) {
  c.field("Game1Link", &OpenURL::Game1Link)
      .field("Game2Link", &OpenURL::Game2Link)
      .field("RateLinkGame1Android", &OpenURL::RateLinkGame1Android)
      .field("RateLinkGame2Android", &OpenURL::RateLinkGame2Android)
      .field("RateLinkGame1IOS", &OpenURL::RateLinkGame1IOS)
      .field("RateLinkGame2IOS", &OpenURL::RateLinkGame2IOS);
  c.check([](const OpenURL& o, std::vector<std::string>& problems) {
    // One empty link out of the four is enough to need the file; a scene that fills all four is
    // not checked against it.
    bool from_settings = o.RateLinkGame1Android.empty() || o.RateLinkGame2Android.empty() ||
                         o.RateLinkGame1IOS.empty() || o.RateLinkGame2IOS.empty();
    if (from_settings) menus::read_link_settings(problems);
  });
}

void OpenURL::Awake() {
  bool from_settings = RateLinkGame1Android.empty() || RateLinkGame2Android.empty() || RateLinkGame1IOS.empty() ||
                       RateLinkGame2IOS.empty();
  if (!from_settings) return;
  menus::LinkSettings s = menus::read_link_settings();
  // The pairs hold pointers, so the assignment reaches the component's own field; a link the scene
  // has set is kept even when the file names another.
  for (auto [field, value] : {std::pair{&RateLinkGame1Android, &s.game1_android}, std::pair{&RateLinkGame2Android, &s.game2_android},
                              std::pair{&RateLinkGame1IOS, &s.game1_ios}, std::pair{&RateLinkGame2IOS, &s.game2_ios}})
    if (field->empty()) *field = *value;
}

void OpenURL::Start() {
  Game1Link = RateLinkGame1Android;
  Game2Link = RateLinkGame2Android;
}

void OpenURL::UrlGame1() { menus::open_link(RateLinkGame1Android, "the first cross-promotion game"); }
void OpenURL::UrlGame2() { menus::open_link(RateLinkGame2Android, "the second cross-promotion game"); }

PH_REGISTER(GDPRScript)
PH_REGISTER(OpenURL)
