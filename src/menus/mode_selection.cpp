/*
 * Leads the player from the main menu to a level list, by way of the mode panel or the separate
 * new-mode list. ModeSelection stores the mode, has the level selection refresh itself and then
 * shows one of its two pages. NewMode unlocks its own buttons from "NewModeHighestLevel" and can
 * open by itself after a new-mode level. Both share "SelectMode", whose value decides whether
 * ModeSelection shows a page when it starts.
 */
#include "menus/mode_selection.h"

#include "menus/level_selection.h"
#include "menus/main_ui.h"
#include "platform/app.h"
#include "platform/prefs.h"

using namespace ph;

namespace {
// There may be no level selection screen yet; nothing is lost then, since its own Start calls
// set_btn. Each refresh can also swap the offer shown there, so avoid needless calls.
void refresh_level_selection() {
  if (level_selection::Instance) level_selection::Instance->set_btn();
}
}  // namespace

// --- ModeSelection

void ModeSelection::describe(ClassBuilder<ModeSelection>& c) {
  c.field("mainMenu", &ModeSelection::mainMenu)
      .field("modeSelection", &ModeSelection::modeSelection)
      .field("levelSelection", &ModeSelection::levelSelection)
      .field("levelSelectionPop1", &ModeSelection::levelSelectionPop1)
      .field("levelSelectionPop2", &ModeSelection::levelSelectionPop2)
      .field("mode_popUp", &ModeSelection::mode_popUp)
      .field("mode_lock", &ModeSelection::mode_lock);
  c.check([](const ModeSelection& m, std::vector<std::string>& problems) {
    // The emptiness test must come first, as it guards the access to element 0.
    if (m.mode_lock.empty() || !m.mode_lock[0]) problems.push_back("mode_lock needs element 0, the lock icon of mode 2");
    if (!m.mode_popUp) problems.push_back("mode_popUp must name the pop-up telling that mode 2 is locked");
    if (!m.levelSelectionPop1 || !m.levelSelectionPop2) problems.push_back("levelSelectionPop1 and levelSelectionPop2 must name the two pages");
  });
}

// Shows one page and hides the other. A mode other than 1 or 2 would hide both, so the callers let
// only those two through.
void ModeSelection::show_page(int mode) {
  show(levelSelectionPop1, mode == 1);
  show(levelSelectionPop2, mode == 2);
}

void ModeSelection::Start() {
  show(mode_popUp, false);
  if (!mode_lock.empty()) show(mode_lock[0], PlayerPrefs::GetInt("Mode2_Open") == 0);
  int mode = PlayerPrefs::GetInt("SelectMode");
  if (mode == 1) refresh_level_selection();
  if (mode == 1 || mode == 2) show_page(mode);
}

// A locked mode 2 ends at the pop-up and leaves the panels as they are. Values other than 1 and 2
// are stored but change no panel.
void ModeSelection::selectMode(int val) {
  PlayerPrefs::SetInt("SelectMode", val);
  if (val == 2 && PlayerPrefs::GetInt("Mode2_Open") == 0) {
    show(mode_popUp, true);
    return;
  }
  if (val != 1 && val != 2) return;
  refresh_level_selection();
  show(levelSelection, true);
  show(modeSelection, false);
  show_page(val);
}

void ModeSelection::backFromModeSelection() {
  show(mode_popUp, false);
  show(mainMenu, true);
  show(modeSelection, false);
}

void ModeSelection::hidePopUp() { show(mode_popUp, false); }

// --- NewMode

void NewMode::describe(ClassBuilder<NewMode>& c) {
  c.field("Levels", &NewMode::Levels)
      .field("locklevels", &NewMode::locklevels)
      .field("ModePannel", &NewMode::ModePannel)
      .field("newmode", &NewMode::newmode)
      .field("mainMenu", &NewMode::mainMenu)
      .field("i_mode", &NewMode::i_mode);
  c.shared("isfromnewmodenext", &NewMode::isfromnewmodenext);
  c.check([](const NewMode& m, std::vector<std::string>& problems) {
    if (m.Levels.size() != m.locklevels.size())
      problems.push_back("Levels and locklevels must have one element per new-mode level (" +
                         std::to_string(m.Levels.size()) + " and " + std::to_string(m.locklevels.size()) + ")");
    if (!m.newmode) problems.push_back("newmode must name the new-mode level list");
  });
}

void NewMode::Start() {
  // Both flags are tested because they keep their values between scenes; the list opens only if
  // the latest return was from a new-mode level.
  if (isfromnewmodenext && !main_UI::isFromNext) opennewmode();
}

void NewMode::openmodeselectionpannel() {
  show(mainMenu, false);
  show(ModePannel, true);
}

void NewMode::opennewmode() {
  // Unlocking comes before the list is shown, so it appears with the right buttons open. The -1
  // keeps ModeSelection::Start from choosing a page of the main track.
  LevelUnlockingSystem();
  PlayerPrefs::SetInt("SelectMode", -1);
  show(ModePannel, false);
  show(newmode, true);
}

// The highest value is an index, not a count: 0 opens level 21 alone, and 2 opens levels 21 to 23.
// Values past the end stop at the last button. Nothing here locks a level again, so the scene has
// to start with them locked.
void NewMode::LevelUnlockingSystem() {
  int highest = PlayerPrefs::GetInt("NewModeHighestLevel");
  Debug::Log("new Mode highest level : " + std::to_string(highest));
  for (int i = 0; i <= highest && i < static_cast<int>(Levels.size()); ++i) {
    // Checked apart from the loop's own limit, because the overlay array can be shorter than
    // Levels.
    if (i < static_cast<int>(locklevels.size())) show(locklevels[static_cast<size_t>(i)], false);
    if (Button* b = Levels[static_cast<size_t>(i)].get()) b->interactable = true;
  }
}

void NewMode::backfromnewmode() {
  show(newmode, false);
  show(ModePannel, true);
}

void NewMode::backfromModePannel() {
  show(ModePannel, false);
  show(mainMenu, true);
}

PH_REGISTER(ModeSelection)
PH_REGISTER(NewMode)
