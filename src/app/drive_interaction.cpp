// Drive verbs of the interaction:
//   {"do": "action"}                         presses the action button as a player would; nothing
//                                            happens while it is not pressable
//   {"do": "keypad", "digits": "0042"}       presses the keypad's digit buttons, one per digit
//   {"do": "set_active", "object": "teacher/L13_teacher_walk", "is": false}
//                                            shows or hides an object (tests only: keeps the
//                                            teacher out of the way of a script that plays a level)
//   {"do": "expect", "pressable": "b_door", "is": true}   a button's pressable flag (when the
//                                            driver core has no such form yet)
#include <nlohmann/json.hpp>

#include "engine/driver.h"
#include "engine/engine.h"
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

const ph::Driver::Extension interaction_verbs([] {
  ph::Driver::verbs()["action"] = {{}, {}, [](ph::Driver& d, const json&) {
    DoorControl* dc = DoorControl::Instance.get();
    if (!dc) d.fail("action: no DoorControl has started in scene \"" + d.engine().scene_name() + "\"");
    ph::Button* b = dc->b_door.get();
    if (!b) d.fail("action: DoorControl has no action button (b_door)");
    if (!b->press()) d.engine().log_quiet("drive: action button not pressable; nothing happens");
  }};

  ph::Driver::verbs()["keypad"] = {{"digits"}, {}, [](ph::Driver& d, const json& j) {
    if (!j["digits"].is_string()) d.fail("keypad: \"digits\" must be a string of digits such as \"0042\"");
    std::string digits = j["digits"];
    if (digits.empty()) d.fail("keypad: \"digits\" is empty");
    for (char ch : digits)
      if (ch < '0' || ch > '9') d.fail(std::string("keypad: \"") + ch + "\" is not a digit");
    for (char ch : digits) {
      ph::Button* b = digit_button(d, ch - '0');
      if (!b) d.fail(std::string("keypad: no shown button for digit ") + ch + " (is the keypad panel open?)");
      if (!b->press()) d.fail(std::string("keypad: the button for digit ") + ch + " is not pressable");
    }
  }};

  ph::Driver::verbs()["set_active"] = {{"object", "is"}, {}, [](ph::Driver& d, const json& j) {
    if (!j["object"].is_string() || !j["is"].is_boolean()) d.fail("set_active: \"object\" is a name, \"is\" true or false");
    d.resolve(j["object"]).SetActive(j["is"].get<bool>());
  }};

  if (!ph::Driver::expectations().count("pressable"))
    ph::Driver::expectations()["pressable"] = {{"is"}, {}, [](ph::Driver& d, const json& j) {
      ph::GameObject& o = d.resolve(j["pressable"]);
      auto* b = o.get<ph::Button>();
      if (!b) d.fail("\"" + o.path() + "\" is not a button");
      bool want = j["is"], have = b->pressable();
      if (want != have)
        d.fail("expected button \"" + o.path() + "\" " + (want ? "pressable" : "not pressable") + ", found " +
               (have ? "pressable" : "not pressable"));
    }};
});

}  // namespace
