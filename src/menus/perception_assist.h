// The settings' perception assist: a button that turns the drawing of the teacher's sight lines
// on and off (off by default), so a player can learn where she looks.
#pragma once

#include "platform/reflect.h"
#include "platform/ui.h"

class perception_assist : public ph::Behaviour<perception_assist> {
 public:
  static constexpr const char* kTypeName = "perception_assist";

  ph::Ref<ph::Button> button;  // its label tells the state

  void Start() override;
  void toggle();
  static bool on();

  static void describe(ph::ClassBuilder<perception_assist>& c);
  PH_OPERATIONS(perception_assist, toggle)

 private:
  void show_state();
};
