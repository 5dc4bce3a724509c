// The digital lock keypad of level 26: the panel's ten digit buttons call onbtnclk with their
// digit; in the first frame after the fourth digit the number typed is compared with
// `originalcode` (numerically: 0, 0, 4, 2 is 42). A match sets Player::is_codepicked; a mismatch
// plays the losing cut scene and loads "level_end" as lost when it ends.
//
//   {"type": "lvl26btns", "lvl26pannel": "...", "originalcode": 4071, "player": "...", ...}
#pragma once

#include "platform/reflect.h"

class lvl26btns : public ph::Behaviour<lvl26btns> {
 public:
  static constexpr const char* kTypeName = "lvl26btns";
  using GO = ph::Ref<ph::GameObject>;

  GO lvl26pannel;        // the keypad panel; hidden after the fourth digit
  int originalcode = 0;  // the expected code, 0 to 9999
  int enteredcode = 0;   // the number typed so far
  GO player;             // hidden when the code is wrong
  GO l26charwalk;        // the level's walking teacher; hidden when the code is wrong
  GO loosecutscene;      // the losing cut scene (with a CutScene)

  void Update() override;   // the comparison, once four digits are in
  void onbtnclk(int n);     // a digit button; anything but 0..9 is refused (logged)
  void loadnext();          // after the losing cut scene: lost, "level_end"

  int digits_typed() const { return check; }

  static void describe(ph::ClassBuilder<lvl26btns>& c);

 private:
  int check = 0;          // digits typed since the last comparison
  float camlenght = 0;    // duration of the losing cut scene

  PH_OPERATIONS(lvl26btns, onbtnclk, loadnext)
};
