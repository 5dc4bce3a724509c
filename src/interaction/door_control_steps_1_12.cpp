// Item steps of levels 1 to 12, in the order the press tests them, and their handlers.
// Levels 1 to 8 leave the button lit at the press; from level 9 on every press darkens it.
#include "interaction/camera_raycast.h"
#include "interaction/door_control_tables.h"
#include "level/player.h"

using namespace door_rows;
using CR = camera_raycast;
using DC = DoorControl;

// Builds the step rows of levels 1 to 12. The p arrays are the actions done at the moment of the
// press; what must wait for the delay sits in the arrays of handlers_1_12, tied to the step by the
// handler's name. The arrays are static because a row holds only a span over its array, and that
// span must stay valid after the function returns.
std::span<const DC::Step> DoorTables::steps_1_12() {
  // Level 1, mouse trap
  static constexpr A p1_1[] = {ANIMATE(mouse_trap)};
  static constexpr A p1_2[] = {HIDE(mouse_trap_in_hand), ANIMATE(news_paper)};
  // Level 2, salt in the food bowl
  static constexpr A p2_1[] = {ANIMATE(saltTrah)};
  // salt_drop_in_bowl is shown only for the 3 seconds of the step's delay: StopAnimSalt2 hides it
  // again. Steps 5.2 and 6.2 work the same way with M2_mixchiliBottle and M2_dropoilbottle.
  static constexpr A p2_2[] = {SHOW(salt_drop_in_bowl), HIDE(salt_trap_in_hand)};
  // Level 3, hammer and television
  static constexpr A p3_1[] = {log("Hammer Pick"), ANIMATE(hammer_on_ground)};
  // is_break goes up at the press, not in the handler, and 3.2 is refused while it is true: a
  // second press within the 0.5 second delay cannot start another strike.
  static constexpr A p3_2[] = {log("Tele Detect"),
                               SET(is_break, true),
                               HIDE(simple_screen), SHOW(break_screen), attack(true)};
  // Level 4, the dress behind the locked main door
  static constexpr A p4_1[] = {log("Hammer Pick"), ANIMATE(M2hammer_on_ground)};
  static constexpr A p4_2[] = {log("Hammer Pick"), ANIMATE(dress_anim)};
  // Level 5, chilli on the pizza
  static constexpr A p5_1[] = {ANIMATE(M2Chillibottle)};
  static constexpr A p5_2[] = {HIDE(chili_in_hand), SHOW(M2_mixchiliBottle)};
  // Level 6, oil before the teacher's door
  static constexpr A p6_1[] = {ANIMATE(M2oilbottle)};
  static constexpr A p6_2[] = {SHOW(M2_dropoilbottle), HIDE(oilbottle_in_hand)};
  // Level 7, pin under the pillow
  static constexpr A p7_1[] = {ANIMATE(pin_on_sofa)};
  // Level 7 has no progress flags between its steps. Its handlers pass the turn on through shown
  // objects instead: M3StopAnimPin shows pinPlacedDetect, M3StopAnimPinDetect shows
  // pillo_on_ground and M3StopAnimPillow shows pillowPlacedDetect. Presses 7.2 and 7.4 hide the
  // Detect object they have used.
  static constexpr A p7_2[] = {HIDE(pininhand), SHOW(pinPlaced), HIDE(pinPlacedDetect)};
  static constexpr A p7_3[] = {ANIMATE(pillo_on_ground)};
  static constexpr A p7_4[] = {HIDE(pilloinHand), SHOW(pilloPlaced), HIDE(pillowPlacedDetect)};
  // Level 8, the cat in the locked cupboard (8.2 is the cupboard lock)
  static constexpr A p8_1[] = {ANIMATE(m3l2Hammer_onGround)};
  // The only press before level 9 that darkens the button. It hides nothing itself: it starts the
  // hand's strike and leaves the rest to M3l3LockBreak, which has no row in handlers_1_12.
  static constexpr A p8_2[] = {attack(true), darken()};
  static constexpr A p8_3[] = {ANIMATE(cat_in_cupBoard)};
  // Level 9, sparkler on the cake
  static constexpr A p9_1[] = {ANIMATE(m3l3SparkleOnSofa), darken()};
  // Unlike the salt, chilli and oil of levels 2, 5 and 6, the sparkler stays in view:
  // M3l3SparkleOnCakeAnim does not hide m3l3SparkleOnCake.
  static constexpr A p9_2[] = {HIDE(m3l3SparkleOnHand), SHOW(m3l3SparkleOnCake), darken()};
  // Level 10, spider under the book
  static constexpr A p10_1[] = {ANIMATE(m3l4GlovesonTable), darken()};
  static constexpr A p10_2[] = {ANIMATE(m3l4SpiderOnFloar), darken()};
  // M3l4SpiderPickAnim shows m3l4BookPlace together with the spider in the hand, so both have to
  // go at this press.
  static constexpr A p10_3[] = {SHOW(m3l4SpiderOnTable), HIDE(m3l4SpiderInHand), HIDE(m3l4BookPlace), darken()};
  static constexpr A p10_4[] = {ANIMATE(m3l4BookonTable), darken()};
  // Level 11, the teacher's mobile
  static constexpr A p11_1[] = {ANIMATE(l11_mobileonTable), darken()};
  // Level 12, chalk into the shelf
  static constexpr A p12_1[] = {ANIMATE(l12_chalkonTable), darken()};
  static constexpr A p12_2[] = {SHOW(l12_chalk_in_almirah), HIDE(l12_chalkHand), darken()};

  // The order of the rows matters: a press tests them from the top, and an earlier row can take it
  // from a later one. An empty condition leaves the detection flag as the only test; needs() also
  // asks for progress. Level 1 as an example: a press with is_mousetrap_detect up runs p1_1, one
  // second later StopAnim sets is_mouse_trap_pick, and only from then on can 1.2 answer a press on
  // the newspaper. handler() turns a misspelt name into a compile error.
  static const DC::Step steps[] = {
      {"1.1", &CR::is_mousetrap_detect, {}, p1_1, 1.0f, handler("StopAnim")},
      {"1.2", &CR::is_newspaper_detect, needs(&DC::is_mouse_trap_pick), p1_2, 1.0f, handler("StopAnimNewsPaper")},
      {"2.1", &CR::is_saltShaker_detect, {}, p2_1, 1.0f, handler("StopAnimSalt")},
      {"2.2", &CR::is_bowl_detect, needs(&DC::is_salt_trash_pick), p2_2, 3.0f, handler("StopAnimSalt2")},
      {"3.1", &CR::is_hammer_detect, {}, p3_1, 1.0f, handler("StopAnimHammer")},
      {"3.2", &CR::is_tele_detect, {.flag = &DC::is_hammer_pick, .unless = &DC::is_break}, p3_2, 0.5f,
       handler("StopAnimTV")},
      {"4.1", &CR::is_M2hammer_detect, {}, p4_1, 1.0f, handler("M2StopAnimHammer")},
      {"4.2", &CR::is_M2dress_detect, needs(&DC::is_M2hammer_pick), p4_2, 1.0f, handler("M2StopDressAnim")},
      {"5.1", &CR::is_M2chilli_detect, {}, p5_1, 1.0f, handler("M2StopAnimchilli")},
      {"5.2", &CR::is_M2pizza_detect, needs(&DC::is_M2chilli_pick), p5_2, 3.0f, handler("M2StopAnimchilli2")},
      {"6.1", &CR::is_M2oilBottle_detect, {}, p6_1, 1.0f, handler("M2StopAnimoilBottle")},
      {"6.2", &CR::is_M2oilPlace_detect, needs(&DC::is_M2oilBottle_pick), p6_2, 3.0f, handler("M2StopAnimoilBottle2")},
      {"7.1", &CR::is_M3Pin_detect, {}, p7_1, 1.0f, handler("M3StopAnimPin")},
      {"7.2", &CR::is_M3Pinplaced_detect, {}, p7_2, 1.0f, handler("M3StopAnimPinDetect")},
      {"7.3", &CR::is_M3Pillow_detect, {}, p7_3, 1.0f, handler("M3StopAnimPillow")},
      {"7.4", &CR::is_M3PillowPlaced_detect, {}, p7_4, 1.0f, handler("M3StopAnimPillowDetect")},
      {"8.1", &CR::is_M3hammerDetect, {}, p8_1, 1.0f, handler("M3StopAnimHammerPick")},
      // Only while the lock is there: the ray that saw the falling lock keeps its flag up when it
      // moves on to the cat, and a press would strike the gone lock instead of taking the cat.
      {"8.2", &CR::is_M3l2LockDetect, {.flag = &DC::is_M3l2hammer_pick, .present = &DC::m3l2lock}, p8_2, 0.5f,
       handler("M3l3LockBreak")},
      {"8.3", &CR::is_M3l2CatDetect, {}, p8_3, 1.0f, handler("M3l2CatPickAnim")},
      {"9.1", &CR::is_M3sparkDetect, {}, p9_1, 0.5f, handler("M3l3SparkleAnim")},
      {"9.2", &CR::is_M3cakeDetect, needs(&DC::is_M3l3sparkle_pick), p9_2, 0.5f, handler("M3l3SparkleOnCakeAnim")},
      {"10.1", &CR::is_M3glovesDetect, {}, p10_1, 1.0f, handler("M3l4GlovesPickAnim")},
      {"10.2", &CR::is_M3spiderDetect, needs(&DC::is_m3l4Gloves_pick), p10_2, 1.0f, handler("M3l4SpiderPickAnim")},
      {"10.3", &CR::is_M3bookPlaceDetect, needs(&DC::is_m3l4Spider_pick), p10_3, 1.0f,
       handler("M3l4SpiderPlaceAnim")},
      {"10.4", &CR::is_M3bookDetect, needs(&DC::is_m3l4Spider_place), p10_4, 1.0f, handler("M3l4BookPlaceAnim")},
      {"11.1", &CR::is_L11MobileDetect, {}, p11_1, 1.0f, handler("L11MobilePickAnim")},
      {"12.1", &CR::is_L12ChalkDetect, {}, p12_1, 1.0f, handler("L12ChalkPickAnim")},
      {"12.2", &CR::is_L12ChalkPlacementDetect, needs(&DC::is_L12chalk_pick), p12_2, 1.0f,
       handler("L12ChalkPlaceAlmirahAnim")},
  };
  return steps;
}

// The second half of a step, run when its delay is over. A typical pick-up hides the lying object
// only here, because hiding it at the press would cut off its animation; it then shows the one in
// the hand and lowers the detection flag. Level 7 aside, the earlier handlers of a level set a
// DoorControl flag that a later step asks for. The last handler of each level sets a Player flag
// instead, for example is_saltMixed in level 2.
std::span<const DC::Handler> DoorTables::handlers_1_12() {
  // lower() is needed because 1.1 has no condition: a flag left up after the trap is hidden would
  // let the next press match 1.1 again, ahead of 1.2. Showing l1_Star2 depends on the preference
  // Level1Skp, while StopAnimNewsPaper hides it in either case.
  static constexpr A StopAnim[] = {
      HIDE(mouse_trap), set(&DC::is_mouse_trap_pick), lower(&CR::is_mousetrap_detect), SHOW(mouse_trap_in_hand),
      type("Place the mouse trap on the table in the room at ground floor"), HIDE(l1_Star1),
      SHOW_IF_PREF(l1_Star2, "Level1Skp", 1), PLAY(itemPick)};
  static constexpr A StopAnimNewsPaper[] = {
      lower(&CR::is_newspaper_detect), set(&Player::is_ratTrap_placed), type("Now run out of the house"),
      HIDE(l1_Star2), PLAY(itemPick)};
  static constexpr A StopAnimSalt[] = {
      HIDE(saltTrah), set(&DC::is_salt_trash_pick), lower(&CR::is_saltShaker_detect), SHOW(salt_trap_in_hand),
      type("Mix the salt in Teachers Food Bowl placed on the ground floor table"), PLAY(itemPick)};
  static constexpr A StopAnimSalt2[] = {
      HIDE(salt_drop_in_bowl), set(&Player::is_saltMixed),
      type("Run Run Run… Don’t let angry Teacher to catch you"), PLAY(itemPick)};
  // Levels 3, 4 and 8 share hammer_in_hand but keep separate flags, is_hammer_pick,
  // is_M2hammer_pick and is_M3l2hammer_pick, so a hammer taken in one level does not meet the
  // condition of a step in another.
  static constexpr A StopAnimHammer[] = {
      HIDE(hammer_on_ground), SHOW(hammer_in_hand), set(&DC::is_hammer_pick), lower(&CR::is_hammer_detect),
      type("Its time to find TV in First floor.Let’s break the TV with a powerful strike."), PLAY(itemPick)};
  // Ends the strike begun at the press: without attack(false) here, is_attack would stay true on
  // the hand's animator after the television is broken.
  static constexpr A StopAnimTV[] = {
      set(&Player::is_tvBreak), attack(false), HIDE(hammer_in_hand),
      type("You have done a huge loss. Don’t wait and out of house."), PLAY(mirroBreak)};
  static constexpr A M2StopAnimHammer[] = {
      PLAY(doorLockAud), HIDE(M2hammer_on_ground), SHOW(hammer_in_hand), set(&DC::is_M2hammer_pick),
      lower(&CR::is_M2hammer_detect), type("Break Lock of Main Door  And Find Mam Dress"), PLAY(itemPick)};
  static constexpr A M2StopDressAnim[] = {
      HIDE(dress), set(&Player::is_dressPicked),
      type("God Job! Now Pick the dress and ruin her plans. and run away out of home"), PLAY(itemPick)};
  static constexpr A M2StopAnimchilli[] = {
      HIDE(M2Chillibottle), SHOW(chili_in_hand), set(&DC::is_M2chilli_pick), lower(&CR::is_M2chilli_detect),
      type("You have to find Pizza on the First floor and put the Red chilli on the Teachers Pizza."),
      PLAY(itemPick)};
  static constexpr A M2StopAnimchilli2[] = {
      HIDE(M2_mixchiliBottle), set(&Player::is_chilliMixed), type("Go Go Go….!!!! Teacher is Behind you."),
      PLAY(itemPick)};
  static constexpr A M2StopAnimoilBottle[] = {
      HIDE(M2oilbottle), SHOW(oilbottle_in_hand), set(&DC::is_M2oilBottle_pick), lower(&CR::is_M2oilBottle_detect),
      type("Drop oil in front of teachers Room Door."), PLAY(itemPick)};
  static constexpr A M2StopAnimoilBottle2[] = {
      HIDE(M2l3_particle), HIDE(M2_dropoilbottle), set(&Player::is_oilDroped),
      type("Don’t wait to see Teacher falling. Just run of here."), PLAY(itemPick)};
  static constexpr A M3StopAnimPin[] = {
      HIDE(pin_on_sofa), SHOW(pininhand), SHOW(pinPlacedDetect), lower(&CR::is_M3Pin_detect),
      type("Place This Pin On The First Floar Bed"), PLAY(itemPick)};
  static constexpr A M3StopAnimPinDetect[] = {
      lower(&CR::is_M3Pinplaced_detect), type("Find Pillo From The First Floar Room"), PLAY(itemPick),
      HIDE(pinPlacedDetect), SHOW(pillo_on_ground)};
  static constexpr A M3StopAnimPillow[] = {
      HIDE(pillo_on_ground), SHOW(pilloinHand), SHOW(pillowPlacedDetect), lower(&CR::is_M3Pillow_detect),
      type("Place This Pillow On The Pin As Soon As Poosible"), PLAY(itemPick)};
  static constexpr A M3StopAnimPillowDetect[] = {
      set(&Player::is_pilloPlaced), type("Run Away From Here As Soon As Possible"), PLAY(itemPick)};
  static constexpr A M3StopAnimHammerPick[] = {
      HIDE(m3l2Hammer_onGround), SHOW(hammer_in_hand), set(&DC::is_M3l2hammer_pick), lower(&CR::is_M3hammerDetect),
      type("Find Lock Cupboard To unlock Lock From Top"), PLAY(itemPick)};
  static constexpr A M3l2CatPickAnim[] = {
      HIDE(cat_in_cupBoard), SHOW(cat_in_hand), type("Run Away Toeards Main Door As Soon As Possible"),
      PLAY(itemPick), set(&Player::is_catPicked)};
  // is_M3l3sparkle_pick is what lets 9.2 pass, so the cake does not answer a press until this has
  // run, half a second after the sparkler was pressed.
  static constexpr A M3l3SparkleAnim[] = {
      SHOW(m3l3SparkleOnHand), HIDE(m3l3SparkleOnSofa), lower(&CR::is_M3sparkDetect),
      type("Find Cake On Ground Floar And Replace Candle With Sparkle"), PLAY(itemPick),
      set(&DC::is_M3l3sparkle_pick)};
  static constexpr A M3l3SparkleOnCakeAnim[] = {
      type("Run Away Toeards Main Door As Soon As Possible"), PLAY(itemPick), set(&Player::is_SparklePlaced)};
  static constexpr A M3l4GlovesPickAnim[] = {
      lower(&CR::is_M3glovesDetect), SHOW(m3l4GlovesinHand), set(&DC::is_m3l4Gloves_pick), HIDE(m3l4GlovesonTable),
      type("Find Spider From Top Floar And Pick It With Gloves"), PLAY(itemPick)};
  static constexpr A M3l4SpiderPickAnim[] = {
      lower(&CR::is_M3spiderDetect), SHOW(m3l4SpiderInHand), set(&DC::is_m3l4Spider_pick), HIDE(m3l4SpiderOnFloar),
      type("Go To Ground Floor Lounge And Place Spider On Table"), PLAY(itemPick), SHOW(m3l4BookPlace)};
  // No row here clears is_m3l4Spider_pick, so lowering is_M3bookPlaceDetect is what retires row
  // 10.3; left up, it would take the next press before 10.4 is reached.
  static constexpr A M3l4SpiderPlaceAnim[] = {
      lower(&CR::is_M3bookPlaceDetect), set(&DC::is_m3l4Spider_place), type("Place Book On The Spdier"),
      PLAY(itemPick)};
  static constexpr A M3l4BookPlaceAnim[] = {
      type("Run Away Toeards Main Door As Soon As Possible"), PLAY(itemPick), set(&Player::is_bookPlaced)};
  // Level 11 has a single step, so the pick-up itself sets the Player flag and no DoorControl flag
  // is needed.
  static constexpr A L11MobilePickAnim[] = {
      lower(&CR::is_L11MobileDetect), HIDE(l11_mobileonTable), SHOW(l11_mobileinHand),
      type("Run Away Toewrds Main Door Befor Teacher Reached In Room"), PLAY(itemPick),
      set(&Player::is_MobilePicked)};
  static constexpr A L12ChalkPickAnim[] = {
      lower(&CR::is_L12ChalkDetect), HIDE(l12_chalkonTable), SHOW(l12_chalkHand),
      type("Place Chalk In The Shelve On Top Floar"), PLAY(itemPick), set(&DC::is_L12chalk_pick)};
  static constexpr A L12ChalkPlaceAlmirahAnim[] = {
      log("In L12ChalkPlaceAlmirahAnim"), HIDE(l12_chalkPlacement), lower(&CR::is_L12ChalkPlacementDetect),
      type("Run Away From House Now"), PLAY(itemPick), set(&Player::is_ChalkPlace)};

// Makes the row's name from the array's own identifier, so that the two cannot drift apart;
// HANDLER below passes run_handler the same spelling.
#define H(n) DC::Handler{#n, n}
  static constexpr DC::Handler handlers[] = {
      H(StopAnim),          H(StopAnimNewsPaper),     H(StopAnimSalt),          H(StopAnimSalt2),
      H(StopAnimHammer),    H(StopAnimTV),            H(M2StopAnimHammer),      H(M2StopDressAnim),
      H(M2StopAnimchilli),  H(M2StopAnimchilli2),     H(M2StopAnimoilBottle),   H(M2StopAnimoilBottle2),
      H(M3StopAnimPin),     H(M3StopAnimPinDetect),   H(M3StopAnimPillow),      H(M3StopAnimPillowDetect),
      H(M3StopAnimHammerPick), H(M3l2CatPickAnim),    H(M3l3SparkleAnim),       H(M3l3SparkleOnCakeAnim),
      H(M3l4GlovesPickAnim), H(M3l4SpiderPickAnim),   H(M3l4SpiderPlaceAnim),   H(M3l4BookPlaceAnim),
      H(L11MobilePickAnim), H(L12ChalkPickAnim),      H(L12ChalkPlaceAlmirahAnim),
  };
#undef H
  return handlers;
}

// Each handler is an operation of its own name (delayed calls, scripts), run from its row.
#define HANDLER(n) \
  void DoorControl::n() { run_handler(#n); }
// A new handler needs its action array, an H row, a line here and a declaration in DoorControl,
// all under one name, plus the step that names it. The arrays can share the names of these methods
// because they are local to handlers_1_12.
HANDLER(StopAnim)
HANDLER(StopAnimNewsPaper)
HANDLER(StopAnimSalt)
HANDLER(StopAnimSalt2)
HANDLER(StopAnimHammer)
HANDLER(StopAnimTV)
HANDLER(M2StopAnimHammer)
HANDLER(M2StopDressAnim)
HANDLER(M2StopAnimchilli)
HANDLER(M2StopAnimchilli2)
HANDLER(M2StopAnimoilBottle)
HANDLER(M2StopAnimoilBottle2)
HANDLER(M3StopAnimPin)
HANDLER(M3StopAnimPinDetect)
HANDLER(M3StopAnimPillow)
HANDLER(M3StopAnimPillowDetect)
HANDLER(M3StopAnimHammerPick)
HANDLER(M3l2CatPickAnim)
HANDLER(M3l3SparkleAnim)
HANDLER(M3l3SparkleOnCakeAnim)
HANDLER(M3l4GlovesPickAnim)
HANDLER(M3l4SpiderPickAnim)
HANDLER(M3l4SpiderPlaceAnim)
HANDLER(M3l4BookPlaceAnim)
HANDLER(L11MobilePickAnim)
HANDLER(L12ChalkPickAnim)
HANDLER(L12ChalkPlaceAlmirahAnim)
#undef HANDLER
