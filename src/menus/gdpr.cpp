#include "menus/gdpr.h"

#include "platform/app.h"
#include "platform/prefs.h"

using namespace ph;

void GDPRScript::describe(ClassBuilder<GDPRScript>& c) {
  c.field("PrivacyPanel", &GDPRScript::PrivacyPanel)
      .field("LoadingPanel", &GDPRScript::LoadingPanel)
      .field("Velmora", &GDPRScript::Velmora)
      .field("DeletePrefs", &GDPRScript::DeletePrefs);
}

// Runs when the object is created, so a settled dialog never shows for a frame.
void GDPRScript::Awake() {
  if (DeletePrefs) PlayerPrefs::DeleteAll();
  if (PlayerPrefs::GetInt("GDPRPenal") == 1) Continue();
}

void GDPRScript::answer(bool accepted) {
  // The consent goes to the UNITY network as its "gdpr"/"consent" metadata.
  Debug::Log(std::string("UNITY metadata gdpr.consent = ") + (accepted ? "true" : "false"));
  PlayerPrefs::SetInt("AdmobGdpr", accepted ? 1 : 0);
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

PH_REGISTER(GDPRScript)
