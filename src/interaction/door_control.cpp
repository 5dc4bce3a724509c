// DoorControl: the button, the door zones, the door part of the press, the two hammer locks and
// the machinery that runs step and handler rows. The steps themselves live in
// door_control_steps_1_12.cpp and door_control_steps_13_28.cpp.
#include "interaction/door_control.h"

#include <algorithm>
#include <string>
#include <vector>

#include "interaction/camera_raycast.h"
#include "interaction/door_control_tables.h"
#include "level/level_handeling.h"
#include "level/player.h"
#include "platform/animator.h"
#include "platform/app.h"
#include "platform/feedback.h"
#include "platform/input.h"
#include "platform/prefs.h"

using namespace door_rows;
using CR = camera_raycast;
using DC = DoorControl;
using Door = DoorControl::Door;

// ---------------------------------------------------------------------------------------------
// Doors, in the order of the press (zone doors), and the two cupboard doors looked at.

#define ZONE_DOOR(obj, tag, open, enter, ...) \
  Door { #obj, tag, &DC::open, &DC::enter, &DC::obj, __VA_ARGS__ }

// The position in this table matters twice: entry i belongs to zone_collider_[i], and a press
// takes the first entered door in this order. The first macro argument becomes the door's name and
// its scene field, while the tag names its zone. They can differ: the gate is "main_gate" as a
// door but "main_gait" as a zone.
std::span<const Door> DoorTables::zone_doors() {
  using enum door_swing::Style;
  static const Door doors[DC::kZoneCount] = {
      ZONE_DOOR(main_gate, "main_gait", is_main_gate_open, is_main_gate_enter, Gate, "Main Gate open"),
      ZONE_DOOR(main_door, "main_door", is_main_door_open, is_main_door_enter, IsDoorBools, "", true),
      ZONE_DOOR(door1, "door1", is_door1_open, is_door1_enter, IsDoorBools, "Door 1 open"),
      ZONE_DOOR(door2, "door2", is_door2_open, is_door2_enter, States, "", true),
      ZONE_DOOR(door3, "door3", is_door3_open, is_door3_enter, States, "Door 3 open"),
      ZONE_DOOR(door4, "door4", is_door4_open, is_door4_enter, States),
      ZONE_DOOR(door5, "door5", is_door5_open, is_door5_enter, OpenCloseBools),
      ZONE_DOOR(door6, "door6", is_door6_open, is_door6_enter, States),
      ZONE_DOOR(door7, "door7", is_door7_open, is_door7_enter, States),
      ZONE_DOOR(door8, "door8", is_door8_open, is_door8_enter, States),
      ZONE_DOOR(door9, "door9", is_door9_open, is_door9_enter, States),
      ZONE_DOOR(door10, "door10", is_door10_open, is_door10_enter, States),
      ZONE_DOOR(door11, "door11", is_door11_open, is_door11_enter, States),
      ZONE_DOOR(top_door1, "top_door1", is_top_door1_open, is_top_door1_enter, IsDoorBools),
      ZONE_DOOR(top_door2, "top_door2", is_top_door2_open, is_top_door2_enter, IsDoorBools),
      ZONE_DOOR(top_door3, "top_door3", is_top_door3_open, is_top_door3_enter, IsDoorBools),
      ZONE_DOOR(top_door4, "top_door4", is_top_door4_open, is_top_door4_enter, IsDoorBools),
      ZONE_DOOR(top_door5, "top_door5", is_top_door5_open, is_top_door5_enter, IsDoorBools),
      ZONE_DOOR(top_door6, "top_door6", is_top_door6_open, is_top_door6_enter, IsDoorBools),
  };
  return doors;
}
#undef ZONE_DOOR

// A cupboard has no zone, so its enter pointer is null. It must stay out of zone_doors, whose
// users follow that pointer without a test.
const Door& DoorTables::left_cupboard() {
  static const Door d{"l_almari_door", "", &DC::is_l_almaridoor_open, nullptr, &DC::l_almari_door,
                      door_swing::Style::IsDoorBools, "Almari open left"};
  return d;
}

// Built like the left one and swung by the same code, but chosen by its own detection flag from
// camera_raycast.
const Door& DoorTables::right_cupboard() {
  static const Door d{"r_almari_door", "", &DC::is_r_almaridoor_open, nullptr, &DC::r_almari_door,
                      door_swing::Style::IsDoorBools, "Almari open right"};
  return d;
}

// ---------------------------------------------------------------------------------------------
// The two hammer locks: the level-4 main door (struck from the door part of the press) and the
// level-8 cupboard (step 8.2; its handlers are here with the other lock).

std::span<const DC::Action> DoorTables::level4_strike() {
  // The lock counts as broken from the moment of the blow, so level4_locked is false for the next
  // press. The visible part follows by name: M2LockBreak after 0.5, then HideDoorLock 1.0 later,
  // 1.5 after the blow in all.
  static constexpr DC::Action a[] = {set(&DC::is_lockBreak), attack(true), schedule("M2LockBreak", 0.5f), darken()};
  return a;
}

// Each lock takes two handlers, the first scheduling the second by name. The string in schedule
// and the name in the table h must therefore be spelled alike. The arrays are static because the
// returned rows refer to them after the function has ended.
std::span<const DC::Handler> DoorTables::lock_handlers() {
  static constexpr DC::Action m2_lock_break[] = {
      attack(false), ANIMATE(doorLock), HIDE(hammer_in_hand), type("Now Find the dress from ground floor Sofa."),
      schedule("HideDoorLock", 1.0f)};
  static constexpr DC::Action hide_door_lock[] = {light(), HIDE(doorLock)};
  // Also lowers the detection flag itself, which would otherwise stay up until the player looks at
  // something without a row.
  static constexpr DC::Action m3_lock_break[] = {
      attack(false), ANIMATE(m3l2lock), HIDE(hammer_in_hand), PLAY(itemPick), schedule("m3l2HideDoorLock", 1.0f),
      lower(&CR::is_M3l2LockDetect)};
  // Runs 1.0 after the lock breaks and opens both leaves through the same animator flag, so they
  // move together.
  static constexpr DC::Action m3_hide_door_lock[] = {
      HIDE(m3l2lock), ANIM_BOOL(m3l2leftDoor, "is_door_open", true), ANIM_BOOL(m3l2rightDoor, "is_door_open", true),
      PLAY(itemPick), type("Now Pic This Cat Before Teacher Come")};
  static constexpr DC::Handler h[] = {
      {"M2LockBreak", m2_lock_break},
      {"HideDoorLock", hide_door_lock},
      {"M3l3LockBreak", m3_lock_break},
      {"m3l2HideDoorLock", m3_hide_door_lock},
  };
  return h;
}

// This method and the three after it hold no logic of their own. They run the row of the same
// name, so a change of behaviour belongs in the table.
void DoorControl::M2LockBreak() { run_handler("M2LockBreak"); }
void DoorControl::HideDoorLock() { run_handler("HideDoorLock"); }
void DoorControl::M3l3LockBreak() { run_handler("M3l3LockBreak"); }
void DoorControl::m3l2HideDoorLock() { run_handler("m3l2HideDoorLock"); }

// ---------------------------------------------------------------------------------------------
// Lifecycle

void DoorControl::Start() {
  // From here on camera_raycast can reach this component to light the button.
  Instance = this;
  show_btn_img(false);
  // Every door is taken as shut, whatever its animator shows, so the first press on each one opens
  // it.
  for (const Door& d : DoorTables::zone_doors()) {
    this->*d.open = false;
    this->*d.enter = false;
  }
  for (auto& z : zone_collider_) z.reset();
  is_r_almaridoor_open = is_l_almaridoor_open = false;
  // These and the item flags below are class-wide and survive a reload, so any left out here would
  // let a level start with its item already in hand.
  is_lockBreak = is_M2hammer_pick = is_M3l2hammer_pick = false;
  // item progress
  is_mouse_trap_pick = is_salt_trash_pick = is_hammer_pick = false;
  is_M2chilli_pick = is_M2oilBottle_pick = is_M3l3sparkle_pick = false;
  is_m3l4Gloves_pick = is_m3l4Spider_pick = is_m3l4Spider_place = is_L12chalk_pick = false;
  is_break = false;
  is_L14usb_pick = is_L15_makeup_pick = is_L16_remote_pick = is_L17_ketchup_pick = is_L18_saw_pick = false;
  is_L20_bag_pick = is_L21_drill_pick = is_L22_key_pick = is_L24_screwdriver_pick = is_L25_tape_pick = false;
  is_L26_code_found = is_L27_crowbar_pick = is_L28_bucket_pick = false;
  if (auto* exit = ExitPoint.get()) exit->SetActive(false);
}

// The action input presses the on-screen button instead of calling the door code directly, so key
// and click share whatever is bound to that button.
void DoorControl::Update() {
  if (ph::Input::action_pressed())
    if (ph::Button* b = b_door.get()) b->press();
}

// A newer DoorControl may already have put itself into Instance in its Start; clearing without the
// test would cut that one off.
void DoorControl::OnDestroy() {
  if (Instance == this) Instance.reset();
}

// The one place that keeps button and centre image in step: red while a press can act, white
// otherwise. Either reference may be empty and is then skipped.
void DoorControl::show_btn_img(bool flag) {
  if (auto* b = b_door.get()) b->interactable = flag;
  if (auto* img = img_centre.get()) img->set_colour(flag ? ph::Vec4{1, 0, 0, 1} : ph::Vec4{1, 1, 1, 1});
  if (!flag) ph::Feedback::focus(nullptr);  // a dark button acts on nothing
}

bool DoorControl::button_lit() const {
  auto* b = b_door.get();
  return b && b->interactable;
}

// Copies the choice out of the store. level4_locked judges by these copies, so they must be read
// before it is asked.
void DoorControl::read_selection() {
  i_mode = ph::PlayerPrefs::GetInt("SelectMode");
  i_level = ph::PlayerPrefs::GetInt("SelectLevel");
}

// True only in mode 1, level 4, until the blow sets is_lockBreak; in any other level the two
// lockable doors swing like the rest.
bool DoorControl::level4_locked() const { return i_mode == 1 && i_level == 4 && !is_lockBreak; }

// ---------------------------------------------------------------------------------------------
// Zones

void DoorControl::OnTriggerEnter(ph::Collider& other) {
  // Read afresh on each entry, because the level-4 test in the loop uses the mode and level.
  read_selection();
  const std::string& tag = other.game_object().tag();
  auto doors = DoorTables::zone_doors();
  for (size_t i = 0; i < doors.size(); ++i) {
    const Door& d = doors[i];
    if (d.zone != tag) continue;
    // Level 4: the main door and door 2 stay dead until the hammer is in hand.
    if (d.level4_lock && i_mode == 1 && i_level == 4 && !is_M2hammer_pick) return;
    this->*d.enter = true;
    // Remembered so that OnTriggerExit can recognise this zone even if its tag has changed by
    // then.
    zone_collider_[i] = &other;
    show_btn_img(true);
    return;
  }
}

// Only the zone left is cleared (zones overlap at doorways); the button goes dark once no zone
// holds it. The zone is known by its collider, so a zone untagged meanwhile is still let go.
void DoorControl::OnTriggerExit(ph::Collider& other) {
  auto doors = DoorTables::zone_doors();
  int left = -1;
  // First choice: the door whose remembered collider is the one being left.
  for (size_t i = 0; i < doors.size() && left < 0; ++i)
    if (this->*doors[i].enter && zone_collider_[i] == &other) left = static_cast<int>(i);
  // Fallback by tag, for a door marked as entered with no collider on record. A door that does
  // have one is not matched here, so another collider with the same tag cannot end its zone.
  for (size_t i = 0; i < doors.size() && left < 0; ++i)
    if (this->*doors[i].enter && doors[i].zone == other.game_object().tag() && !zone_collider_[i]) left = static_cast<int>(i);
  // Covers triggers that are no door zone, and the level-4 doors that were refused on entry and so
  // have nothing to clear.
  if (left < 0) return;
  this->*doors[static_cast<size_t>(left)].enter = false;
  zone_collider_[left].reset();
  // With door1 and door2 both entered, leaving door1 keeps the button lit for door2. If the ray
  // still rests on an item when the last zone goes, camera_raycast lights the button again at its
  // next look.
  if (!in_door_zone()) show_btn_img(false);
}

// camera_raycast asks this too before it darkens the button, so looking away from an item does not
// take the button from a door.
bool DoorControl::in_door_zone() const {
  for (const Door& d : DoorTables::zone_doors())
    if (this->*d.enter) return true;
  return false;
}

// Takes the zone's tag, not the door's name. An unknown tag gives false just like a zone not
// entered; knows_zone tells the two apart.
bool DoorControl::zone_entered(std::string_view tag) const {
  for (const Door& d : DoorTables::zone_doors())
    if (d.zone == tag) return this->*d.enter;
  return false;
}

bool DoorControl::knows_zone(std::string_view tag) {
  for (const Door& d : DoorTables::zone_doors())
    if (d.zone == tag) return true;
  return false;
}

// Takes the door's name, so the gate is "main_gate" here. The cupboards are covered as well, and
// an unknown name reads as closed.
bool DoorControl::door_open(std::string_view door) const {
  for (const Door& d : DoorTables::zone_doors())
    if (d.name == door) return this->*d.open;
  if (door == DoorTables::left_cupboard().name) return is_l_almaridoor_open;
  if (door == DoorTables::right_cupboard().name) return is_r_almaridoor_open;
  return false;
}

// ---------------------------------------------------------------------------------------------
// The press

void DoorControl::door_open_close() {
  // Doors come first: inside a door zone a press works the door even while the ray rests on an
  // item, and the item steps are not tried.
  if (door_press()) return;
  item_steps();
}

// Handles at most one door per press and returns whether it did. Where zones overlap, the earlier
// door in the table wins.
bool DoorControl::door_press() {
  auto* sound = doorClose.get();
  for (const Door& d : DoorTables::zone_doors()) {
    if (!(this->*d.enter)) continue;
    if (d.level4_lock && level4_locked()) {
      if (d.name == "door2" && sound) sound->Play();  // door 2 sounds even when it only gets struck
      // OnTriggerEnter lets these two zones in on level 4 only once the hammer has been picked up,
      // so it is not tested again. This press only breaks the lock; a later one swings the door.
      strike_level4_lock();
      return true;
    }
    if (!d.log.empty()) ph::Debug::Log(d.log);
    if (sound) sound->Play();
    swing(d);
    return true;
  }
  // Reached only when no zone is entered. The cupboards go by what the ray has flagged, the left
  // one before the right if both flags are up.
  for (const Door* d : {&DoorTables::left_cupboard(), &DoorTables::right_cupboard()}) {
    bool looked = d == &DoorTables::left_cupboard() ? CR::is_leftAlmaridoor : CR::is_righAlmaridoor;
    if (!looked) continue;
    ph::Debug::Log(d->log);
    if (sound) sound->Play();
    swing(*d);
    return true;
  }
  return false;
}

void DoorControl::strike_level4_lock() {
  staging::run(*this, DoorTables::level4_strike());
}

// Flips the stored state and drives the animator to match: closed becomes open on the first press
// and closed again on the second. The state changes before the animator is looked up, so door_open
// reports the flip even for a door that cannot move.
void DoorControl::swing(const Door& d) {
  bool now_open = !(this->*d.open);
  this->*d.open = now_open;
  ph::Animator* anim = staging::animator_of((this->*d.object).get());
  if (!anim) {
    ph::Debug::Log("DoorControl: door \"" + std::string(d.name) + "\" has no animator to swing");
    return;
  }
  door_swing::swing(*anim, d.style, now_open);
}

// ---------------------------------------------------------------------------------------------
// Step machinery

namespace {

// Searches the three tables in this order and returns the first row with the name, or null if none
// has it.
const DC::Handler* find_handler(std::string_view name) {
  for (auto table : {DoorTables::lock_handlers(), DoorTables::handlers_1_12(), DoorTables::handlers_13_28()})
    if (const DC::Handler* h = staging::find(table, name)) return h;
  return nullptr;
}

}  // namespace

// A step may run when its detection flag is up (`detected`), its condition holds and
// its handler is not pending: a handler still pending, or one it schedules, keeps its step from
// starting again.
bool DoorControl::step_ready(const Step& s, bool detected) const {
  if (!detected) return false;
  // The parts of a condition are optional and must all hold: a flag with its wanted value, a
  // member that must not be set, and an object that must exist and be active in the scene.
  const StepCondition& c = s.condition;
  if (c.flag && *c.flag != c.want) return false;
  if (c.unless && this->*c.unless) return false;
  if (c.present) {
    ph::GameObject* o = (this->*c.present).get();
    if (!o || !o->active_in_hierarchy()) return false;
  }
  std::string_view name = s.handler;
  // Follows the chain of handlers by name. For a step whose handler is M3l3LockBreak, the first
  // round tests that name and the second m3l2HideDoorLock, which schedules nothing, so the walk
  // ends. The limit of four rounds also stops rows that schedule each other in a circle. If one
  // handler schedules several, the last one is followed.
  for (int depth = 0; depth < 4 && !name.empty(); ++depth) {
    if (Component::IsInvoking(name)) return false;
    const Handler* h = find_handler(name);
    name = {};
    if (h)
      for (const Action& a : h->actions)
        if (a.kind == Action::Kind::Schedule) name = a.text;
  }
  return true;
}

// One press runs one step: the first ready one, with the rows for 1 to 12 ahead of those for 13 to
// 28. Row order therefore decides when several detection flags are up.
bool DoorControl::item_steps() {
  for (auto table : {DoorTables::steps_1_12(), DoorTables::steps_13_28()}) {
    for (const Step& s : table) {
      if (!step_ready(s, *s.detect)) continue;
      staging::run(*this, s.press);
      // The press actions have already run by now; the handler adds the delayed part. A step with
      // an empty handler is finished at once.
      if (!s.handler.empty()) invoke_by_name(s.handler, s.delay);
      return true;
    }
  }
  return false;
}

// Passes true for the detection, so it answers which things would react if the player looked at
// them now. The pointers are the detection flags themselves, and one appears twice if two ready
// steps share it.
std::vector<const bool*> DoorControl::ready_detections() const {
  std::vector<const bool*> out;
  for (auto table : {DoorTables::steps_1_12(), DoorTables::steps_13_28()})
    for (const Step& s : table)
      if (step_ready(s, true)) out.push_back(s.detect);
  return out;
}

// A name without a row is logged and otherwise ignored, so a misspelled handler shows up in the
// log only.
void DoorControl::run_handler(std::string_view name) {
  const Handler* h = find_handler(name);
  if (!h) {
    ph::Debug::Log("DoorControl: no handler row for \"" + std::string(name) + "\"");
    return;
  }
  staging::run(*this, h->actions);
}

// ---------------------------------------------------------------------------------------------
// Scene fields and class-wide values

void DoorControl::describe(ph::ClassBuilder<DoorControl>& c) {
  c.field("b_door", &DC::b_door).field("img_centre", &DC::img_centre);
  // The door's name in the table doubles as its field name in the scene, so renaming an entry
  // there breaks scenes that set the old one.
  for (const Door& d : DoorTables::zone_doors()) c.field(std::string(d.name), d.object);
  c.field("r_almari_door", &DC::r_almari_door).field("l_almari_door", &DC::l_almari_door);
  c.field("doorClose", &DC::doorClose).field("itemPick", &DC::itemPick);
  c.field("mirroBreak", &DC::mirroBreak).field("doorLockAud", &DC::doorLockAud);
  c.field("anim_hand", &DC::anim_hand).field("hammer_in_hand", &DC::hammer_in_hand);
  c.field("doorLock", &DC::doorLock).field("m3l2lock", &DC::m3l2lock);
  c.field("m3l2leftDoor", &DC::m3l2leftDoor).field("m3l2rightDoor", &DC::m3l2rightDoor);
  // Every object an item step shows, hides or animates is a field of the same name.
  std::vector<std::pair<std::string_view, GO DC::*>> seen;
  // Gathers objects from the press actions first and the handlers after, with repeats; the loop
  // further down sorts those out.
  for (auto table : {DoorTables::steps_1_12(), DoorTables::steps_13_28()})
    for (const Step& s : table)
      for (const Action& a : s.press)
        if (a.object) seen.emplace_back(a.name, a.object);
  for (auto table : {DoorTables::lock_handlers(), DoorTables::handlers_1_12(), DoorTables::handlers_13_28()})
    for (const Handler& h : table)
      for (const Action& a : h.actions)
        if (a.object) seen.emplace_back(a.name, a.object);
  // Starts with the names registered by hand above that rows also use. Another such field has to
  // be added here too, or it would be registered twice.
  std::vector<std::string_view> done = {"anim_hand",   "hammer_in_hand", "doorLock",
                                        "m3l2lock",    "m3l2leftDoor",   "m3l2rightDoor"};
  for (auto& [name, member] : seen) {
    // The same object can occur in many rows, as hammer_in_hand does in both lock handlers, but
    // becomes a field once.
    if (std::find(done.begin(), done.end(), name) != done.end()) continue;
    done.push_back(name);
    c.field(std::string(name), member);
  }
  // Fields no row names (shown by the level controller, or kept for the scene's sake).
  for (auto [name, member] : {std::pair<const char*, GO DC::*>{"ExitPoint", &DC::ExitPoint},
                              {"M2l3_particle", &DC::M2l3_particle}, {"dress", &DC::dress},
                              {"pcscreen", &DC::pcscreen}, {"lvl26pannel", &DC::lvl26pannel}}) {
    // Skips a name that some row has already brought in, so these can gain rows later without a
    // clash.
    if (std::find(done.begin(), done.end(), std::string_view(name)) != done.end()) continue;
    done.push_back(name);
    c.field(name, member);
  }

  // No table lists the progress flags, so they are registered one by one. A new one needs its line
  // here and its reset in Start.
  c.shared("is_lockBreak", &DC::is_lockBreak);
  c.shared("is_M2hammer_pick", &DC::is_M2hammer_pick);
  c.shared("is_M3l2hammer_pick", &DC::is_M3l2hammer_pick);
  c.shared("is_mouse_trap_pick", &DC::is_mouse_trap_pick);
  c.shared("is_salt_trash_pick", &DC::is_salt_trash_pick);
  c.shared("is_hammer_pick", &DC::is_hammer_pick);
  c.shared("is_M2chilli_pick", &DC::is_M2chilli_pick);
  c.shared("is_M2oilBottle_pick", &DC::is_M2oilBottle_pick);
  c.shared("is_M3l3sparkle_pick", &DC::is_M3l3sparkle_pick);
  c.shared("is_m3l4Gloves_pick", &DC::is_m3l4Gloves_pick);
  c.shared("is_m3l4Spider_pick", &DC::is_m3l4Spider_pick);
  c.shared("is_m3l4Spider_place", &DC::is_m3l4Spider_place);
  c.shared("is_L12chalk_pick", &DC::is_L12chalk_pick);
  c.shared("is_L14usb_pick", &DC::is_L14usb_pick);
  c.shared("is_L15_makeup_pick", &DC::is_L15_makeup_pick);
  c.shared("is_L16_remote_pick", &DC::is_L16_remote_pick);
  c.shared("is_L17_ketchup_pick", &DC::is_L17_ketchup_pick);
  c.shared("is_L18_saw_pick", &DC::is_L18_saw_pick);
  c.shared("is_L20_bag_pick", &DC::is_L20_bag_pick);
  c.shared("is_L21_drill_pick", &DC::is_L21_drill_pick);
  c.shared("is_L22_key_pick", &DC::is_L22_key_pick);
  c.shared("is_L24_screwdriver_pick", &DC::is_L24_screwdriver_pick);
  c.shared("is_L25_tape_pick", &DC::is_L25_tape_pick);
  c.shared("is_L26_code_found", &DC::is_L26_code_found);
  c.shared("is_L27_crowbar_pick", &DC::is_L27_crowbar_pick);
  c.shared("is_L28_bucket_pick", &DC::is_L28_bucket_pick);
  c.shared_reset(&DC::Instance);
  // Reported at this point because show_btn_img passes over an empty button or image in silence,
  // and the player would simply see nothing light up.
  c.check([](const DoorControl& dc, std::vector<std::string>& out) {
    if (!dc.b_door) out.push_back("b_door (the action button) must be set");
    if (!dc.img_centre) out.push_back("img_centre (the centre image) must be set");
  });
}

PH_REGISTER(DoorControl)
