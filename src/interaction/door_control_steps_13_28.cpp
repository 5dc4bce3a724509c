// Item steps of levels 13 to 28, tested after those of levels 1 to 12, and their handlers.
// Every press here darkens the button; handlers run 1 s after the press unless a row says else.
#include "interaction/camera_raycast.h"
#include "interaction/door_control_tables.h"
#include "level/player.h"

using namespace door_rows;
using CR = camera_raycast;
using DC = DoorControl;

// Each row ties an object of levels 13 to 28 to what a press does at once and what follows after a
// delay. In most levels the first step has no condition and its handler sets a class-wide progress
// flag; the second step's `needs` tests that flag, and its handler sets the level's flag on
// Player, directly or through one more scheduled handler. Handlers are named by string, so a name
// must be spelled alike in the step row, the `H` list, the `HANDLER` line and a `schedule` call
// that uses it. When several detection flags are raised, the earlier ready row wins.
std::span<const DC::Step> DoorTables::steps_13_28() {
  // Level 13 has a single step, so the exit already appears at the press, while
  // Player::is_PursePicked is set 1 s later by the handler.
  static constexpr A p13_1[] = {SHOW(ExitPoint), ANIMATE(l13_PurseonTable), darken()};
  // The usual pick press: it only animates the object where it lies. The handler hides it and
  // shows the copy in the hand 1 s later; hiding it here would cut the animation off.
  static constexpr A p14_1[] = {ANIMATE(l14_UsbOnTable), darken()};
  // The usual placing press: the copy in the hand goes and the placed object shows at once. The
  // result (pchacked), the new objective and the Player flag wait for the handler, so the exit is
  // visible for 1 s before the level's flag is set.
  static constexpr A p14_2[] = {HIDE(usbplace), SHOW(ExitPoint), SHOW(l14_usbPlacement), HIDE(l14_UsbinHand), darken()};
  static constexpr A p15_1[] = {ANIMATE(makeupontable), darken()};
  static constexpr A p15_2[] = {HIDE(makeupplace), SHOW(ExitPoint), SHOW(makeupinbathtub), HIDE(makeupinhand),
                                darken()};
  static constexpr A p16_1[] = {ANIMATE(remoteontable), darken()};
  static constexpr A p16_2[] = {HIDE(remoteplace), SHOW(ExitPoint), SHOW(poweroff), darken()};  // remote kept in hand
  static constexpr A p17_1[] = {ANIMATE(ketchupontable), darken()};
  // ketchuponscenery is a passing stage: it shows for the 1 s until L17ketchupPlaceAnim replaces
  // it with ketchpmarks.
  static constexpr A p17_2[] = {HIDE(ketchupplace), SHOW(ExitPoint), SHOW(ketchuponscenery), darken()};
  static constexpr A p18_1[] = {ANIMATE(sawontable), darken()};
  // sawonchair shows only until the handler runs 1 s later, hides it and animates sawplace
  // instead.
  static constexpr A p18_2[] = {HIDE(sawinhand), HIDE(chairparticles), SHOW(ExitPoint), SHOW(sawonchair), darken()};
  static constexpr A p19_1[] = {SHOW(ExitPoint), ANIMATE(l19_necklaceonTable), darken()};
  static constexpr A p20_1[] = {ANIMATE(bagontable), darken()};
  // bagnearbed is likewise temporary; L20bagPlaceAnim swaps it for bagonbed after 1 s.
  static constexpr A p20_2[] = {HIDE(baginhand), SHOW(ExitPoint), SHOW(bagnearbed), darken()};
  static constexpr A p21_1[] = {ANIMATE(drillontable), darken()};
  // From level 21 on the presses no longer show ExitPoint. Here drillneartrap and the trap stay in
  // view for 1 s, until the handler hides both.
  static constexpr A p21_2[] = {HIDE(drillinhand), SHOW(drillneartrap), darken()};
  static constexpr A p22_1[] = {ANIMATE(keyontable), darken()};
  static constexpr A p22_2[] = {HIDE(keyinhand), SHOW(keyneardoor), darken()};
  // No handler follows this step, so the press itself must set the level's flag on Player.
  static constexpr A p23_1[] = {darken(), set(&Player::is_ComputerFound)};
  static constexpr A p24_1[] = {ANIMATE(screwdriverontable), darken()};
  static constexpr A p24_2[] = {HIDE(screwdriverinhand), SHOW(screwdrivernearbox), darken()};
  static constexpr A p25_1[] = {ANIMATE(tapeonontable), darken()};
  static constexpr A p25_2[] = {HIDE(tapeinhand), SHOW(tapenearbox), darken()};
  // With no handler to follow, the press also does the work a handler does elsewhere: sound,
  // lowering the detection flag and typing the objective. Setting is_L26_code_found closes this
  // row through its `needs_not` and opens 26.2, so the code cannot be collected twice.
  static constexpr A p26_1[] = {HIDE(codeincomputer), darken(), HIDE(pcscreen), SHOW(codescreen),
                                set(&DC::is_L26_code_found), PLAY(itemPick), lower(&CR::is_L26codeDetect),
                                type("Now Enter this 4 digit Code in digital lock at main door")};
  // This step also ends within the press, so it lowers its own detection flag. It brings up
  // lvl26pannel and sets no flag on Player.
  static constexpr A p26_2[] = {PLAY(itemPick), darken(), SHOW(lvl26pannel), lower(&CR::is_L26codePlaceDetect),
                                HIDE(codeplace)};
  static constexpr A p27_1[] = {ANIMATE(crowbarontable), darken()};
  // crowbarplace was shown by L27crowbarPickAnim and goes as soon as the crowbar is used;
  // crowbarneardoor stands in its place until the handler hides it.
  static constexpr A p27_2[] = {HIDE(crowbarinhand), SHOW(crowbarneardoor), HIDE(crowbarplace), darken()};
  static constexpr A p28_1[] = {ANIMATE(bucketontable), darken()};
  static constexpr A p28_2[] = {HIDE(bucketinhand), SHOW(bucketneardoor), darken()};

  // Columns: step id, detection flag, condition (`{}` for none), press actions, delay in seconds,
  // handler. Rows 23.1, 26.1 and 26.2 stop after the press actions and schedule nothing. Example:
  // a press on the USB stick runs p14_1; 1 s later L14UsbPickAnim sets is_L14usb_pick, and only
  // from then on can 14.2 run.
  static const DC::Step steps[] = {
      {"13.1", &CR::is_L13PurseDetect, {}, p13_1, 1.0f, handler("L13PursePickAnim")},
      {"14.1", &CR::is_L14UsbDetect, {}, p14_1, 1.0f, handler("L14UsbPickAnim")},
      {"14.2", &CR::is_L14UsbPlacementDetect, needs(&DC::is_L14usb_pick), p14_2, 1.0f, handler("L14USBPlaceAnim")},
      {"15.1", &CR::is_L15MakeUpDetect, {}, p15_1, 1.0f, handler("L15makeupPickAnim")},
      {"15.2", &CR::is_L15makeupPlacementDetect, needs(&DC::is_L15_makeup_pick), p15_2, 1.0f,
       handler("L15makeupPlaceAnim")},
      {"16.1", &CR::is_L16remoteDetect, {}, p16_1, 1.0f, handler("L16remotePickAnim")},
      {"16.2", &CR::is_L16remotePlacementDetect, needs(&DC::is_L16_remote_pick), p16_2, 1.0f,
       handler("L16remotePlaceAnim")},
      {"17.1", &CR::is_L17ketchupDetect, {}, p17_1, 1.0f, handler("L17ketchupPickAnim")},
      {"17.2", &CR::is_L17ketchupPlacementDetect, needs(&DC::is_L17_ketchup_pick), p17_2, 1.0f,
       handler("L17ketchupPlaceAnim")},
      {"18.1", &CR::is_L18sawDetect, {}, p18_1, 1.0f, handler("L18sawPickAnim")},
      {"18.2", &CR::is_L18sawPlacementDetect, needs(&DC::is_L18_saw_pick), p18_2, 1.0f, handler("L18sawPlaceAnim")},
      {"19.1", &CR::is_L19NacklaceDetect, {}, p19_1, 1.0f, handler("L19necklacePickAnim")},
      {"20.1", &CR::is_L20bagDetect, {}, p20_1, 1.0f, handler("L20bagPickAnim")},
      {"20.2", &CR::is_L20bagPlacementDetect, needs(&DC::is_L20_bag_pick), p20_2, 1.0f, handler("L20bagPlaceAnim")},
      {"21.1", &CR::is_L21drillDetect, {}, p21_1, 1.0f, handler("L21drillPickAnim")},
      {"21.2", &CR::is_L21trapDetct, needs(&DC::is_L21_drill_pick), p21_2, 1.0f, handler("L21drillPlaceAnim")},
      {"22.1", &CR::is_L22keyDetect, {}, p22_1, 1.0f, handler("L22keyPickAnim")},
      {"22.2", &CR::is_L22lockDetect, needs(&DC::is_L22_key_pick), p22_2, 1.0f, handler("L22keyPlaceAnim")},
      {"23.1", &CR::is_L23computerDetect, {}, p23_1},
      {"24.1", &CR::is_L24ScrewDriverDetect, {}, p24_1, 1.0f, handler("L24screwdriverPickAnim")},
      {"24.2", &CR::is_L24FuseBoxDetect, needs(&DC::is_L24_screwdriver_pick), p24_2, 1.0f,
       handler("L24screwdriverPlaceAnim")},
      {"25.1", &CR::is_L25TapeDetect, {}, p25_1, 1.0f, handler("L25tapePickAnim")},
      {"25.2", &CR::is_L25TapePlaceDetect, needs(&DC::is_L25_tape_pick), p25_2, 1.0f, handler("L25tapePlaceAnim")},
      {"26.1", &CR::is_L26codeDetect, needs_not(&DC::is_L26_code_found), p26_1},
      {"26.2", &CR::is_L26codePlaceDetect, needs(&DC::is_L26_code_found), p26_2},
      {"27.1", &CR::is_L27crowbarDetect, {}, p27_1, 1.0f, handler("L27crowbarPickAnim")},
      {"27.2", &CR::is_L27crowbarPlaceDetect, needs(&DC::is_L27_crowbar_pick), p27_2, 1.0f,
       handler("L27crowbarPlaceAnim")},
      {"28.1", &CR::is_L28Water, {}, p28_1, 1.0f, handler("L28bucketPickAnim")},
      {"28.2", &CR::is_L28Fire, needs(&DC::is_L28_bucket_pick), p28_2, 1.0f, handler("L28bucketPlaceAnim")},
  };
  // The span refers to a static array, so it stays valid after the return; a plain local array
  // would leave it dangling.
  return steps;
}

// The delayed half of the steps, one action list per handler. A handler started by a step lowers
// that step's detection flag, since a flag left raised would let the next press run the step
// again. Pick handlers finish by setting the DoorControl flag that the second step needs; the
// closing ones set a Player flag or schedule an "end" handler that does.
std::span<const DC::Handler> DoorTables::handlers_13_28() {
  static constexpr A L13PursePickAnim[] = {
      lower(&CR::is_L13PurseDetect), HIDE(l13_PurseonTable), SHOW(l13_PurseinHand),
      type("Run Away Toewrds Main Door Befor Teacher Finds You"), PLAY(itemPick), set(&Player::is_PursePicked)};
  static constexpr A L14UsbPickAnim[] = {
      lower(&CR::is_L14UsbDetect), HIDE(l14_UsbOnTable), SHOW(l14_UsbinHand),
      type("Now Go to 1st floor Bedroom and copy Virus in Teacher's Computer"), PLAY(itemPick),
      set(&DC::is_L14usb_pick)};
  static constexpr A L14USBPlaceAnim[] = {
      lower(&CR::is_L14UsbPlacementDetect), SHOW(pchacked), type("Now Hurry Get Out of the House"), PLAY(itemPick),
      set(&Player::is_USBPicked)};
  static constexpr A L15makeupPickAnim[] = {
      lower(&CR::is_L15MakeUpDetect), HIDE(makeupontable), SHOW(makeupinhand),
      type("Now Go to 1st floor and Throw Make-up in Bath Tub"), PLAY(itemPick), set(&DC::is_L15_makeup_pick)};
  static constexpr A L15makeupPlaceAnim[] = {
      lower(&CR::is_L15makeupPlacementDetect), type("Now Hurry Get Out of the House"), PLAY(itemPick),
      set(&Player::is_makeupPicked)};
  // Showing remoteplace here gives step 16.2 its target once the remote is in hand; the press of
  // 16.2 hides it again. Levels 17 and 27 do the same with ketchupplace and crowbarplace.
  static constexpr A L16remotePickAnim[] = {
      SHOW(remoteplace), lower(&CR::is_L16remoteDetect), HIDE(remoteontable), SHOW(remoteinhand),
      type("Now Turn off the AC"), PLAY(itemPick), set(&DC::is_L16_remote_pick)};
  static constexpr A L16remotePlaceAnim[] = {
      lower(&CR::is_L16remotePlacementDetect), type("Keep Remote and Get Out of the House"), PLAY(itemPick),
      set(&Player::is_remotePicked)};
  static constexpr A L17ketchupPickAnim[] = {
      SHOW(ketchupplace), lower(&CR::is_L17ketchupDetect), HIDE(ketchupontable), SHOW(ketchupinhand),
      type("Now Go to 1st Floor and Put Ketchup on her Favourite Painting"), PLAY(itemPick),
      set(&DC::is_L17_ketchup_pick)};
  static constexpr A L17ketchupPlaceAnim[] = {
      HIDE(ketchuponscenery), SHOW(ketchpmarks), lower(&CR::is_L17ketchupPlacementDetect),
      type("Hurry Run out of the House"), PLAY(itemPick), set(&Player::is_ketchuppicked)};
  static constexpr A L18sawPickAnim[] = {
      lower(&CR::is_L18sawDetect), HIDE(sawontable), SHOW(sawinhand),
      type("Now Go to Ground Floor and Cut her chair with saw"), PLAY(itemPick), set(&DC::is_L18_saw_pick)};
  static constexpr A L18sawPlaceAnim[] = {
      HIDE(sawonchair), ANIMATE(sawplace), lower(&CR::is_L18sawPlacementDetect),
      type("Now get out of the House As Soon As possible"), PLAY(itemPick), set(&Player::is_sawpicked)};
  static constexpr A L19necklacePickAnim[] = {
      lower(&CR::is_L19NacklaceDetect), HIDE(l19_necklaceonTable), SHOW(l19_necklaceinHand),
      type("Run Away Toewrds Main Door Befor Teacher Catches You"), PLAY(itemPick), set(&Player::is_necklacepicked)};
  static constexpr A L20bagPickAnim[] = {
      lower(&CR::is_L20bagDetect), HIDE(bagontable), SHOW(baginhand),
      type("Now Go to Ground Floor Bedroom and Throw Garbage on her bed"), PLAY(itemPick), set(&DC::is_L20_bag_pick)};
  static constexpr A L20bagPlaceAnim[] = {
      HIDE(bagplace), HIDE(bagnearbed), SHOW(bagonbed), lower(&CR::is_L20bagPlacementDetect),
      type("Now get out of the House As Soon As possible"), PLAY(itemPick), set(&Player::is_bagpicked)};
  static constexpr A L21drillPickAnim[] = {
      lower(&CR::is_L21drillDetect), HIDE(drillontable), SHOW(drillinhand),
      type("Now Disarm the Trap Be Careful Trap is dangerous"), PLAY(itemPick), set(&DC::is_L21_drill_pick)};
  // The trap vanishes here, but the level's flag waits for lvl21end. Timed from the press: this
  // handler at 1.0 s, the flag at 2.0 s.
  static constexpr A L21drillPlaceAnim[] = {
      HIDE(drillneartrap), HIDE(trap), lower(&CR::is_L21trapDetct), PLAY(itemPick), schedule("lvl21end", 1.0f)};
  // A handler of its own because an action list sets its flags when it runs; the extra delay has
  // to come from `schedule`.
  static constexpr A lvl21end[] = {set(&Player::is_trapremoved)};
  static constexpr A L22keyPickAnim[] = {
      lower(&CR::is_L22keyDetect), HIDE(keyontable), SHOW(keyinhand), type("Now Unlock the lock of main door"),
      PLAY(itemPick), set(&DC::is_L22_key_pick)};
  // The lock gets 1.5 s to animate before lvl22end sets the flag, which is 2.5 s after the press.
  static constexpr A L22keyPlaceAnim[] = {
      HIDE(keyneardoor), ANIMATE(l22lock), lower(&CR::is_L22lockDetect), PLAY(itemPick), schedule("lvl22end", 1.5f)};
  static constexpr A lvl22end[] = {set(&Player::is_keypicked)};
  static constexpr A L24screwdriverPickAnim[] = {
      lower(&CR::is_L24ScrewDriverDetect), HIDE(screwdriverontable), SHOW(screwdriverinhand),
      type("Now Go and see whats the Problem with fuse box in Top Floor"), PLAY(itemPick),
      set(&DC::is_L24_screwdriver_pick)};
  // Nothing is left to animate here, so the Player flag is set in the same handler, 1 s after the
  // press, with no end stage.
  static constexpr A L24screwdriverPlaceAnim[] = {
      HIDE(screwdrivernearbox), lower(&CR::is_L24FuseBoxDetect), PLAY(itemPick), set(&Player::is_screwdriverpicked)};
  static constexpr A L25tapePickAnim[] = {
      lower(&CR::is_L25TapeDetect), HIDE(tapeonontable), SHOW(tapeinhand), type("Now Go and Fix the Fuse Box"),
      PLAY(itemPick), set(&DC::is_L25_tape_pick)};
  static constexpr A L25tapePlaceAnim[] = {
      HIDE(tapenearbox), lower(&CR::is_L25TapePlaceDetect), PLAY(itemPick), set(&Player::is_tapepicked)};
  static constexpr A L27crowbarPickAnim[] = {
      lower(&CR::is_L27crowbarDetect), HIDE(crowbarontable), SHOW(crowbarinhand), SHOW(crowbarplace),
      type("Now Go and use the CrowBar to remove wood Planks present at main door"), PLAY(itemPick),
      set(&DC::is_L27_crowbar_pick)};
  // As with the lock of level 22, the planks animate for 1.5 s before lvl27end sets the flag, 2.5
  // s after the press.
  static constexpr A L27crowbarPlaceAnim[] = {
      HIDE(crowbarneardoor), ANIMATE(planks), lower(&CR::is_L27crowbarPlaceDetect), PLAY(itemPick),
      schedule("lvl27end", 1.5f)};
  static constexpr A lvl27end[] = {set(&Player::is_crowbarpicked)};
  static constexpr A L28bucketPickAnim[] = {
      lower(&CR::is_L28Water), HIDE(bucketontable), SHOW(bucketinhand),
      type("Now Go and use this Water to remove fire at main door"), PLAY(itemPick), set(&DC::is_L28_bucket_pick)};
  static constexpr A L28bucketPlaceAnim[] = {
      HIDE(bucketneardoor), HIDE(Fire), HIDE(FirePlace), lower(&CR::is_L28Fire), PLAY(itemPick),
      set(&Player::is_bucketpicked)};

// Builds the row's name and its action list from one token, so the two cannot differ. The arrays
// above must therefore carry the exact handler names.
#define H(n) DC::Handler{#n, n}
  // A handler reached only through `schedule`, such as lvl21end, needs its row here too, because
  // it is also run by name.
  static constexpr DC::Handler handlers[] = {
      H(L13PursePickAnim),   H(L14UsbPickAnim),      H(L14USBPlaceAnim),        H(L15makeupPickAnim),
      H(L15makeupPlaceAnim), H(L16remotePickAnim),   H(L16remotePlaceAnim),     H(L17ketchupPickAnim),
      H(L17ketchupPlaceAnim), H(L18sawPickAnim),     H(L18sawPlaceAnim),        H(L19necklacePickAnim),
      H(L20bagPickAnim),     H(L20bagPlaceAnim),     H(L21drillPickAnim),       H(L21drillPlaceAnim),
      H(lvl21end),           H(L22keyPickAnim),      H(L22keyPlaceAnim),        H(lvl22end),
      H(L24screwdriverPickAnim), H(L24screwdriverPlaceAnim), H(L25tapePickAnim), H(L25tapePlaceAnim),
      H(L27crowbarPickAnim), H(L27crowbarPlaceAnim), H(lvl27end),               H(L28bucketPickAnim),
      H(L28bucketPlaceAnim),
  };
#undef H
  return handlers;
}

// Defines the DoorControl member for a handler; its body only passes its own name to run_handler,
// which runs the matching row. The members must exist because the class lists them as operations
// in PH_OP_MAP.
#define HANDLER(n) \
  void DoorControl::n() { run_handler(#n); }
// A new handler needs a line here, an action list and `H` row above, and a declaration and
// PH_OP_MAP entry in the class.
HANDLER(L13PursePickAnim)
HANDLER(L14UsbPickAnim)
HANDLER(L14USBPlaceAnim)
HANDLER(L15makeupPickAnim)
HANDLER(L15makeupPlaceAnim)
HANDLER(L16remotePickAnim)
HANDLER(L16remotePlaceAnim)
HANDLER(L17ketchupPickAnim)
HANDLER(L17ketchupPlaceAnim)
HANDLER(L18sawPickAnim)
HANDLER(L18sawPlaceAnim)
HANDLER(L19necklacePickAnim)
HANDLER(L20bagPickAnim)
HANDLER(L20bagPlaceAnim)
HANDLER(L21drillPickAnim)
HANDLER(L21drillPlaceAnim)
HANDLER(lvl21end)
HANDLER(L22keyPickAnim)
HANDLER(L22keyPlaceAnim)
HANDLER(lvl22end)
HANDLER(L24screwdriverPickAnim)
HANDLER(L24screwdriverPlaceAnim)
HANDLER(L25tapePickAnim)
HANDLER(L25tapePlaceAnim)
HANDLER(L27crowbarPickAnim)
HANDLER(L27crowbarPlaceAnim)
HANDLER(lvl27end)
HANDLER(L28bucketPickAnim)
HANDLER(L28bucketPlaceAnim)
#undef HANDLER
