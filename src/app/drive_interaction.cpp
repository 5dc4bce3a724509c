// Drive verbs of the interaction:
//   {"do": "action"}                         presses the action button as a player would; nothing
//                                            happens while it is not pressable
//   {"do": "keypad", "digits": "0042"}       presses the keypad's digit buttons, one per digit
//   {"do": "set_active", "object": "teacher/L13_teacher_walk", "is": false}
//                                            shows or hides an object (tests only: keeps the
//                                            teacher out of the way of a script that plays a level)
#include <nlohmann/json.hpp>

#include "app/drive_verbs.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "interaction/door_control.h"
#include "platform/ui.h"

namespace {

using nlohmann::json;

ph::Button* digit_button(ph::Driver& d, int digit) {
  ph::Button* found = nullptr;
  d.engine().for_each_object(
      [&](ph::GameObject& o) {
        auto* b = o.get<ph::Button>();
        if (!b || found || !o.active_in_hierarchy()) return;
        for (const ph::Binding& bind : b->on_click) {
          const int* n = std::get_if<int>(&bind.arg);
          if (bind.component == "lvl26btns" && bind.operation == "onbtnclk" && n && *n == digit) found = b;
        }
      },
      false);
  return found;
}

}  // namespace

void ph::add_interaction_verbs(DriveVerbs& t) {
  t.verb("action", "presses the action button as a player would; nothing happens while it is not pressable",
         [](Driver& d, const json&) {
           DoorControl* dc = DoorControl::Instance.get();
           if (!dc) d.fail("action: no DoorControl has started in scene \"" + d.engine().scene_name() + "\"");
           Button* b = dc->b_door.get();
           if (!b) d.fail("action: DoorControl has no action button (b_door)");
           if (!press_as_player(*b)) d.engine().log_quiet("drive: action button not pressable; nothing happens");
         });
  t.verb("keypad", "presses the keypad's digit buttons, one per digit", [](Driver& d, const json& j) {
     for (char ch : j["digits"].get<std::string>()) {
       Button* b = digit_button(d, ch - '0');
       if (!b) d.fail(std::string("keypad: no shown button for digit ") + ch + " (is the keypad panel open?)");
       if (!press_as_player(*b)) d.fail(std::string("keypad: the button for digit ") + ch + " is not pressable");
     }
   }).required("digits", drive_type::digits());
  t.verb("set_active", "shows or hides an object (tests only)", [](Driver& d, const json& j) {
     d.resolve(j["object"]).SetActive(j["is"].get<bool>());
   }).required("object", drive_type::string()).required("is", drive_type::boolean());
}
