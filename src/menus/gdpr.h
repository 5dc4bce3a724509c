// The first-run consent dialog and the two cross-promotion links.
#pragma once

#include <string>

#include "platform/reflect.h"

class GDPRScript : public ph::Behaviour<GDPRScript> {
 public:
  static constexpr const char* kTypeName = "GDPRScript";
  ph::Ref<ph::GameObject> PrivacyPanel;
  ph::Ref<ph::GameObject> LoadingPanel;
  ph::Ref<ph::GameObject> Velmora;
  bool DeletePrefs = false;

  void Awake() override;
  void AcceptGdprButton();
  void RejectGdprButton();
  void Continue();
  void PrivacyPolicyLink();
  static void describe(ph::ClassBuilder<GDPRScript>& c);

 private:
  void answer(bool accepted);

  PH_OPERATIONS(GDPRScript, AcceptGdprButton, RejectGdprButton, Continue, PrivacyPolicyLink)
};
