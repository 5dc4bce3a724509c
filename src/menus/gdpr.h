// The first-run consent dialog and the two cross-promotion links.
#pragma once

#include <string>

#include "platform/reflect.h"

// Asks once: the answer is stored ("GDPRPenal", "AdmobGdpr"), saved at once and handed to the
// UNITY network; later starts skip the dialog while the object is created, before any frame.
class GDPRScript : public ph::Behaviour<GDPRScript> {
 public:
  static constexpr const char* kTypeName = "GDPRScript";
  ph::Ref<ph::GameObject> PrivacyPanel;  // the dialog
  ph::Ref<ph::GameObject> LoadingPanel;  // shown once consent is settled
  ph::Ref<ph::GameObject> Velmora;       // shown with the loading panel
  bool DeletePrefs = false;              // development switch: every start wipes all preferences

  void Awake() override;
  void AcceptGdprButton();
  void RejectGdprButton();
  void Continue();           // leaves the dialog once "GDPRPenal" is 1
  void PrivacyPolicyLink();  // does nothing
  static void describe(ph::ClassBuilder<GDPRScript>& c);

 private:
  void answer(bool accepted);

  PH_OPERATIONS(GDPRScript, AcceptGdprButton, RejectGdprButton, Continue, PrivacyPolicyLink)
};

// Two store links to the maker's other games. A link the scene leaves empty is taken from
// scenes/settings.json ("cross_promotion") when the object is created.
class OpenURL : public ph::Behaviour<OpenURL> {
 public:
  static constexpr const char* kTypeName = "OpenURL";
  std::string Game1Link, Game2Link;  // copies of the Android links made at start; unused
  std::string RateLinkGame1Android, RateLinkGame2Android;
  std::string RateLinkGame1IOS, RateLinkGame2IOS;  // unused

  void Awake() override;
  void Start() override;
  void UrlGame1();
  void UrlGame2();
  static void describe(ph::ClassBuilder<OpenURL>& c);

  PH_OPERATIONS(OpenURL, UrlGame1, UrlGame2)
};
