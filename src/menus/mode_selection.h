// The mode panel of the main track (modes 1 and 2, the two pages of the level selection) and the
// new-mode level list (levels 21 to 28). Both record the choice in "SelectMode": 1, 2 or -1.
//
// The result screen's `next` button after a new-mode level:
//   NewMode::isfromnewmodenext = true;  main_UI::isFromNext = false;
// and the menu then reopens the new-mode list by itself.
#pragma once

#include <vector>

#include "platform/reflect.h"
#include "platform/ui.h"

class ModeSelection : public ph::Behaviour<ModeSelection> {
 public:
  static constexpr const char* kTypeName = "ModeSelection";

  ph::Ref<ph::GameObject> mainMenu;
  ph::Ref<ph::GameObject> modeSelection;       // this panel
  ph::Ref<ph::GameObject> levelSelection;
  ph::Ref<ph::GameObject> levelSelectionPop1;  // page of mode 1
  ph::Ref<ph::GameObject> levelSelectionPop2;  // page of mode 2
  ph::Ref<ph::GameObject> mode_popUp;          // "mode 2 is locked"
  std::vector<ph::Ref<ph::GameObject>> mode_lock;  // [0]: lock icon on the mode 2 button

  void Start() override;
  void selectMode(int val);        // 1 or 2; "SelectMode" is written first, even when mode 2 is locked
  void backFromModeSelection();
  void hidePopUp();

  static void describe(ph::ClassBuilder<ModeSelection>& c);

 private:
  void show_page(int mode);

  PH_OPERATIONS(ModeSelection, selectMode, backFromModeSelection, hidePopUp)
};

class NewMode : public ph::Behaviour<NewMode> {
 public:
  static constexpr const char* kTypeName = "NewMode";

  std::vector<ph::Ref<ph::Button>> Levels;          // [i]: new-mode level i+1 (level 21 + i)
  std::vector<ph::Ref<ph::GameObject>> locklevels;  // lock overlay of each
  ph::Ref<ph::GameObject> ModePannel;
  ph::Ref<ph::GameObject> newmode;                  // the new-mode level list
  ph::Ref<ph::GameObject> mainMenu;
  static inline bool isfromnewmodenext = false;     // back from a new-mode level through `next`
  int i_mode = 0;                                   // unused

  void Start() override;
  void openmodeselectionpannel();
  void opennewmode();             // opens the levels, "SelectMode" = -1, shows the list
  void LevelUnlockingSystem();    // opens levels 21 .. 21 + "NewModeHighestLevel"
  void backfromnewmode();
  void backfromModePannel();

  static void describe(ph::ClassBuilder<NewMode>& c);

  PH_OPERATIONS(NewMode, openmodeselectionpannel, opennewmode, LevelUnlockingSystem, backfromnewmode,
                backfromModePannel)
};
