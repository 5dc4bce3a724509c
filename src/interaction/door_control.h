// The action button, the doors and every item step of levels 1 to 28. One DoorControl sits on the
// player object (tagged "Player") and publishes itself in `Instance` when it starts.
//
//   if (auto* dc = DoorControl::Instance.get()) dc->show_btn_img(true);   // light the button
//   if (DoorControl::is_M2hammer_pick) ...                                // item progress
//
// A press of `b_door` runs `door_open_close`: the door whose zone the player stands in swings (or
// the cupboard door looked at); otherwise the first item step whose detection flag
// (camera_raycast) is raised and whose condition holds runs its press actions and schedules its
// handler by name. Handlers type the next objective through level_handeling::show_inst_String and
// the last one sets the level's flag on Player. Steps are rows of tables (door_control_steps*.cpp)
// walked by one loop; a step whose handler is still pending does not start again.
//
// Zones: entering a zone tagged "main_gait", "main_door", "door1".."door11", "top_door1".."top_door6"
// marks it entered and lights the button; leaving a zone clears that zone only, and the button
// goes dark once no zone is left (and the ray does not light it again).
#pragma once

#include <string_view>
#include <vector>

#include "level/staging.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/ui.h"

class DoorControl : public ph::Behaviour<DoorControl> {
 public:
  static constexpr const char* kTypeName = "DoorControl";
  using GO = ph::Ref<ph::GameObject>;
  static constexpr int kZoneCount = 19;  // zone doors: main gate, main door, 1..11, top 1..6

  // --- class-wide
  static inline ph::Ref<DoorControl> Instance;  // the controller of the current gameplay scene

  // door and lock progress
  static inline bool is_lockBreak = false;        // the level-4 lock has been struck
  static inline bool is_M2hammer_pick = false;    // level 4: hammer picked (4.1)
  static inline bool is_M3l2hammer_pick = false;  // level 8: hammer picked (8.1)
  // item progress, levels 1 to 12
  static inline bool is_mouse_trap_pick = false;    // 1.1
  static inline bool is_salt_trash_pick = false;    // 2.1
  static inline bool is_hammer_pick = false;        // 3.1
  static inline bool is_M2chilli_pick = false;      // 5.1
  static inline bool is_M2oilBottle_pick = false;   // 6.1
  static inline bool is_M3l3sparkle_pick = false;   // 9.1
  static inline bool is_m3l4Gloves_pick = false;    // 10.1
  static inline bool is_m3l4Spider_pick = false;    // 10.2
  static inline bool is_m3l4Spider_place = false;   // 10.3
  static inline bool is_L12chalk_pick = false;      // 12.1
  // item progress, levels 13 to 28
  static inline bool is_L14usb_pick = false;           // 14.1
  static inline bool is_L15_makeup_pick = false;       // 15.1
  static inline bool is_L16_remote_pick = false;       // 16.1
  static inline bool is_L17_ketchup_pick = false;      // 17.1
  static inline bool is_L18_saw_pick = false;          // 18.1
  static inline bool is_L20_bag_pick = false;          // 20.1
  static inline bool is_L21_drill_pick = false;        // 21.1
  static inline bool is_L22_key_pick = false;          // 22.1
  static inline bool is_L24_screwdriver_pick = false;  // 24.1
  static inline bool is_L25_tape_pick = false;         // 25.1
  static inline bool is_L26_code_found = false;        // 26.1 (press)
  static inline bool is_L27_crowbar_pick = false;      // 27.1
  static inline bool is_L28_bucket_pick = false;       // 28.1

  // --- the button and the centre image
  ph::Ref<ph::Button> b_door;    // the action button; its press calls door_open_close
  ph::Ref<ph::Image> img_centre; // red while the button is pressable, white otherwise

  // --- doors: open flag, entered flag (zone doors), door object (with its animator)
 private:
  bool is_main_gate_open = false, is_main_gate_enter = false;
  bool is_main_door_open = false, is_main_door_enter = false;
  bool is_door1_open = false, is_door1_enter = false;
  bool is_door2_open = false, is_door2_enter = false;
  bool is_door3_open = false, is_door3_enter = false;
  bool is_door4_open = false, is_door4_enter = false;
  bool is_door5_open = false, is_door5_enter = false;
  bool is_door6_open = false, is_door6_enter = false;
  bool is_door7_open = false, is_door7_enter = false;
  bool is_door8_open = false, is_door8_enter = false;
  bool is_door9_open = false, is_door9_enter = false;
  bool is_door10_open = false, is_door10_enter = false;
  bool is_door11_open = false, is_door11_enter = false;
  bool is_top_door1_open = false, is_top_door1_enter = false;
  bool is_top_door2_open = false, is_top_door2_enter = false;
  bool is_top_door3_open = false, is_top_door3_enter = false;
  bool is_top_door4_open = false, is_top_door4_enter = false;
  bool is_top_door5_open = false, is_top_door5_enter = false;
  bool is_top_door6_open = false, is_top_door6_enter = false;
  bool is_r_almaridoor_open = false;
  bool is_l_almaridoor_open = false;

 public:
  GO main_gate, main_door, door1, door2, door3, door4, door5, door6, door7, door8, door9, door10, door11;
  GO top_door1, top_door2, top_door3, top_door4, top_door5, top_door6;
  GO r_almari_door, l_almari_door;

  // --- sounds
  ph::Ref<ph::AudioSource> doorClose;    // every swing
  ph::Ref<ph::AudioSource> itemPick;     // nearly every step handler, the locks
  ph::Ref<ph::AudioSource> mirroBreak;   // the level-3 television breaking
  ph::Ref<ph::AudioSource> doorLockAud;  // the level-4 hammer picked

  // --- the hand, the hammer and the two locks
  GO anim_hand;        // animator with the bool "is_attack"
  GO hammer_in_hand;   // levels 3, 4 and 8
  GO doorLock;         // level 4: the lock on the main door (animator off until it breaks)
  GO m3l2lock;         // level 8: the cupboard lock (animator off until it breaks)
  GO m3l2leftDoor, m3l2rightDoor;  // level 8: the cupboard's doors (bool "is_door_open")

  // --- item objects, levels 1 to 12
  GO mouse_trap, mouse_trap_in_hand, news_paper, l1_Star1, l1_Star2;                  // 1
  GO saltTrah, salt_trap_in_hand, salt_drop_in_bowl;                                   // 2
  GO hammer_on_ground, simple_screen, break_screen;                                    // 3
  GO M2hammer_on_ground, dress, dress_anim;                                            // 4
  GO M2Chillibottle, chili_in_hand, M2_mixchiliBottle;                                 // 5
  GO M2oilbottle, oilbottle_in_hand, M2_dropoilbottle, M2l3_particle;                  // 6
  GO pin_on_sofa, pininhand, pinPlaced, pinPlacedDetect;                               // 7
  GO pillo_on_ground, pilloinHand, pilloPlaced, pillowPlacedDetect;                    // 7
  GO m3l2Hammer_onGround, cat_in_cupBoard, cat_in_hand;                                // 8
  GO m3l3SparkleOnSofa, m3l3SparkleOnHand, m3l3SparkleOnCake;                          // 9
  GO m3l4GlovesonTable, m3l4GlovesinHand, m3l4SpiderOnFloar, m3l4SpiderInHand;         // 10
  GO m3l4SpiderOnTable, m3l4BookPlace, m3l4BookonTable;                                // 10
  GO l11_mobileonTable, l11_mobileinHand;                                              // 11
  GO l12_chalkonTable, l12_chalkHand, l12_chalk_in_almirah, l12_chalkPlacement;        // 12

  // --- item objects, levels 13 to 28
  GO ExitPoint;  // hidden at start; shown by the presses of 13.1, 14.2, 15.2, 16.2, 17.2, 18.2, 19.1, 20.2
  GO l13_PurseonTable, l13_PurseinHand;                                                // 13
  GO l14_UsbOnTable, l14_UsbinHand, usbplace, l14_usbPlacement, pchacked;              // 14
  GO makeupontable, makeupinhand, makeupplace, makeupinbathtub;                        // 15
  GO remoteontable, remoteinhand, remoteplace, poweroff;                               // 16
  GO ketchupontable, ketchupinhand, ketchupplace, ketchuponscenery, ketchpmarks;       // 17
  GO sawontable, sawinhand, sawplace, chairparticles, sawonchair;                      // 18
  GO l19_necklaceonTable, l19_necklaceinHand;                                          // 19
  GO bagontable, baginhand, bagplace, bagnearbed, bagonbed;                            // 20
  GO drillontable, drillinhand, drillneartrap, trap;                                   // 21
  GO keyontable, keyinhand, keyneardoor, l22lock;                                      // 22
  GO screwdriverontable, screwdriverinhand, screwdrivernearbox;                        // 24
  GO tapeonontable, tapeinhand, tapenearbox;                                           // 25
  GO codeincomputer, pcscreen, codescreen, lvl26pannel, codeplace;                     // 26
  GO crowbarontable, crowbarinhand, crowbarplace, crowbarneardoor, planks;             // 27
  GO bucketontable, bucketinhand, bucketneardoor, Fire, FirePlace;                     // 28

  // --- lifecycle
  void Start() override;                               // Instance, button dark, every flag cleared
  void Update() override;                              // the action key or button presses b_door
  void OnTriggerEnter(ph::Collider& other) override;   // a door zone entered
  void OnTriggerExit(ph::Collider& other) override;    // a door zone left
  void OnDestroy() override;

  // --- operations
  void show_btn_img(bool flag);  // button pressable and centre image red (true) / not and white
  void door_open_close();        // the press handler: doors first, then the item steps

  // lock sequences
  void M2LockBreak();       // level 4, 0.5 s after the strike
  void HideDoorLock();      // level 4, 1 s later
  void M3l3LockBreak();     // level 8, 0.5 s after the strike
  void m3l2HideDoorLock();  // level 8, 1 s later

  // step handlers, levels 1 to 12
  void StopAnim();
  void StopAnimNewsPaper();
  void StopAnimSalt();
  void StopAnimSalt2();
  void StopAnimHammer();
  void StopAnimTV();
  void M2StopAnimHammer();
  void M2StopDressAnim();
  void M2StopAnimchilli();
  void M2StopAnimchilli2();
  void M2StopAnimoilBottle();
  void M2StopAnimoilBottle2();
  void M3StopAnimPin();
  void M3StopAnimPinDetect();
  void M3StopAnimPillow();
  void M3StopAnimPillowDetect();
  void M3StopAnimHammerPick();
  void M3l2CatPickAnim();
  void M3l3SparkleAnim();
  void M3l3SparkleOnCakeAnim();
  void M3l4GlovesPickAnim();
  void M3l4SpiderPickAnim();
  void M3l4SpiderPlaceAnim();
  void M3l4BookPlaceAnim();
  void L11MobilePickAnim();
  void L12ChalkPickAnim();
  void L12ChalkPlaceAlmirahAnim();

  // step handlers, levels 13 to 28
  void L13PursePickAnim();
  void L14UsbPickAnim();
  void L14USBPlaceAnim();
  void L15makeupPickAnim();
  void L15makeupPlaceAnim();
  void L16remotePickAnim();
  void L16remotePlaceAnim();
  void L17ketchupPickAnim();
  void L17ketchupPlaceAnim();
  void L18sawPickAnim();
  void L18sawPlaceAnim();
  void L19necklacePickAnim();
  void L20bagPickAnim();
  void L20bagPlaceAnim();
  void L21drillPickAnim();
  void L21drillPlaceAnim();
  void lvl21end();
  void L22keyPickAnim();
  void L22keyPlaceAnim();
  void lvl22end();
  void L24screwdriverPickAnim();
  void L24screwdriverPlaceAnim();
  void L25tapePickAnim();
  void L25tapePlaceAnim();
  void L27crowbarPickAnim();
  void L27crowbarPlaceAnim();
  void lvl27end();
  void L28bucketPickAnim();
  void L28bucketPlaceAnim();

  // --- state, for the look-at ray, drive scripts and tests
  bool in_door_zone() const;                        // some zone is entered
  bool zone_entered(std::string_view tag) const;    // "main_door", "door1", ... ; false if unknown
  static bool knows_zone(std::string_view tag);     // a zone tag whose door the button swings
  bool door_open(std::string_view door) const;      // by door object field: "door2", "r_almari_door"
  bool button_lit() const;                          // b_door pressable
  int mode() const { return i_mode; }               // "SelectMode" at the last zone entry
  int level() const { return i_level; }            // "SelectLevel" at the last zone entry
  // The detection flags whose look and press would run an item step now (its condition holds and
  // its handler is not pending): what a player would look at next.
  std::vector<const bool*> ready_detections() const;

  // One element of a step or handler: show, hide, animate, darken, type, lower, set, ...
  using Action = staging::Action<DoorControl>;
  using Handler = staging::Handler<DoorControl>;
  struct Step;
  struct Door;

  static void describe(ph::ClassBuilder<DoorControl>& c);

 private:
  friend struct DoorTables;
  void run_handler(std::string_view name);            // a handler row by its operation name
  bool item_steps();                                  // the item part of the press; false: none ran
  bool step_ready(const Step& s, bool detected) const;
  bool door_press();                                  // the door part of the press; false: none ran
  void swing(const Door& d);
  void strike_level4_lock();
  bool level4_locked() const;                         // mode 1, level 4, lock not struck
  void read_selection();

  bool is_break = false;  // the level-3 television has been struck
  int i_mode = 0;         // "SelectMode" at the last zone entry
  int i_level = 0;        // "SelectLevel" at the last zone entry
  ph::Ref<ph::Collider> zone_collider_[kZoneCount];  // the collider of each entered zone

 public:
  static constexpr ::ph::Operation ph_operations[] = {
      PH_OP_MAP(DoorControl, show_btn_img, door_open_close, M2LockBreak, HideDoorLock, M3l3LockBreak,
                m3l2HideDoorLock),
      PH_OP_MAP(DoorControl, StopAnim, StopAnimNewsPaper, StopAnimSalt, StopAnimSalt2, StopAnimHammer, StopAnimTV,
                M2StopAnimHammer, M2StopDressAnim, M2StopAnimchilli, M2StopAnimchilli2, M2StopAnimoilBottle,
                M2StopAnimoilBottle2, M3StopAnimPin, M3StopAnimPinDetect, M3StopAnimPillow, M3StopAnimPillowDetect,
                M3StopAnimHammerPick, M3l2CatPickAnim, M3l3SparkleAnim, M3l3SparkleOnCakeAnim, M3l4GlovesPickAnim,
                M3l4SpiderPickAnim, M3l4SpiderPlaceAnim, M3l4BookPlaceAnim, L11MobilePickAnim, L12ChalkPickAnim,
                L12ChalkPlaceAlmirahAnim),
      PH_OP_MAP(DoorControl, L13PursePickAnim, L14UsbPickAnim, L14USBPlaceAnim, L15makeupPickAnim,
                L15makeupPlaceAnim, L16remotePickAnim, L16remotePlaceAnim, L17ketchupPickAnim, L17ketchupPlaceAnim,
                L18sawPickAnim, L18sawPlaceAnim, L19necklacePickAnim, L20bagPickAnim, L20bagPlaceAnim,
                L21drillPickAnim, L21drillPlaceAnim, lvl21end, L22keyPickAnim, L22keyPlaceAnim, lvl22end,
                L24screwdriverPickAnim, L24screwdriverPlaceAnim, L25tapePickAnim, L25tapePlaceAnim,
                L27crowbarPickAnim, L27crowbarPlaceAnim, lvl27end, L28bucketPickAnim, L28bucketPlaceAnim),
  };  // written out (three groups) because one PH_OPERATIONS list holds at most 32 names
};
