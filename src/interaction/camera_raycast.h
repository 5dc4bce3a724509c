// The look-at interaction: a component on the player's camera. Every frame it casts a ray along
// the centre of the view and, when the first hit carries an interaction tag within reach, raises
// that tag's detection flag and lights the action button of DoorControl. Stars ("stars") are
// picked up by the ray itself. Looking from an interactable thing onto anything else lowers every
// flag (and darkens the button unless the player stands in a door zone).
//
//   if (camera_raycast::is_mousetrap_detect) ...        // read by DoorControl's press handler
//   int won_stars = camera_raycast::i_stars;            // read by the result screen
//
// Reach: 2.0 units (inclusive); "mouse_trap" 2.5. "hammer" counts only in levels 3 and 4 (a
// different flag in each), "dress" only in level 4 ("SelectLevel").
#pragma once

#include <optional>
#include <string_view>

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/ui.h"

class camera_raycast : public ph::Behaviour<camera_raycast> {
 public:
  static constexpr const char* kTypeName = "camera_raycast";
  static constexpr float kReach = 2.0f;           // every tag but "mouse_trap"
  static constexpr float kMouseTrapReach = 2.5f;  // "mouse_trap"
  static constexpr float kRayLength = 10000.f;    // "unlimited": far beyond the house
  static constexpr int kFlagCount = 59;

  // --- detection flags, one per interaction tag (class-wide; lowered when the component starts)
  static inline bool is_righAlmaridoor = false;             // 1  "r_almari_door"
  static inline bool is_leftAlmaridoor = false;             // 2  "l_almari_door"
  static inline bool is_mousetrap_detect = false;           // 3  "mouse_trap" (reach 2.5)
  static inline bool is_newspaper_detect = false;           // 4  "newspaper"
  static inline bool is_saltShaker_detect = false;          // 5  "pickSalt"
  static inline bool is_bowl_detect = false;                // 6  "bowldetect"
  static inline bool is_hammer_detect = false;              // 7  "hammer", level 3
  static inline bool is_tele_detect = false;                // 8  "tele" (lowers is_hammer_detect)
  static inline bool is_M2hammer_detect = false;            // 9  "hammer", level 4
  static inline bool is_M2dress_detect = false;             // 10 "dress", level 4
  static inline bool is_M2chilli_detect = false;            // 11 "chilli"
  static inline bool is_M2pizza_detect = false;             // 12 "pizza"
  static inline bool is_M2oilBottle_detect = false;         // 13 "oilbottle"
  static inline bool is_M2oilPlace_detect = false;          // 14 "oilPlace"
  static inline bool is_M3Pin_detect = false;               // 15 "pin"
  static inline bool is_M3Pinplaced_detect = false;         // 16 "pinPlaced"
  static inline bool is_M3Pillow_detect = false;            // 17 "pillow"
  static inline bool is_M3PillowPlaced_detect = false;      // 18 "pillowPlaced"
  static inline bool is_M3hammerDetect = false;             // 19 "m3l3hammer"
  static inline bool is_M3l2LockDetect = false;             // 20 "m3l2lock"
  static inline bool is_M3l2CatDetect = false;              // 21 "m3l2cat"
  static inline bool is_M3sparkDetect = false;              // 22 "m3l3sparkle"
  static inline bool is_M3cakeDetect = false;               // 23 "m3l3cakeontable"
  static inline bool is_M3glovesDetect = false;             // 24 "m3l4gloves"
  static inline bool is_M3spiderDetect = false;             // 25 "m3l4spider"
  static inline bool is_M3bookPlaceDetect = false;          // 26 "m3l4bookplace"
  static inline bool is_M3bookDetect = false;               // 27 "m3l4book"
  static inline bool is_L11MobileDetect = false;            // 28 "mobilePick"
  static inline bool is_L12ChalkDetect = false;             // 29 "chalk"
  static inline bool is_L12ChalkPlacementDetect = false;    // 30 "chalkPlace"
  static inline bool is_L13PurseDetect = false;             // 31 "Purse"
  static inline bool is_L14UsbDetect = false;               // 32 "usb"
  static inline bool is_L14UsbPlacementDetect = false;      // 33 "usbPlace"
  static inline bool is_L15MakeUpDetect = false;            // 34 "makeup"
  static inline bool is_L15makeupPlacementDetect = false;   // 35 "makeupplace"
  static inline bool is_L16remoteDetect = false;            // 36 "ACremote"
  static inline bool is_L16remotePlacementDetect = false;   // 37 "ACplace"
  static inline bool is_L17ketchupDetect = false;           // 38 "ketchup"
  static inline bool is_L17ketchupPlacementDetect = false;  // 39 "ketchupplace"
  static inline bool is_L18sawDetect = false;               // 40 "saw"
  static inline bool is_L18sawPlacementDetect = false;      // 41 "saw chair"
  static inline bool is_L19NacklaceDetect = false;          // 42 "necklace"
  static inline bool is_L20bagDetect = false;               // 43 "bag"
  static inline bool is_L20bagPlacementDetect = false;      // 44 "bagplace"
  static inline bool is_L21drillDetect = false;             // 45 "drill"
  static inline bool is_L21trapDetct = false;               // 46 "trap"
  static inline bool is_L22keyDetect = false;               // 47 "key"
  static inline bool is_L22lockDetect = false;              // 48 "manuallock"
  static inline bool is_L23computerDetect = false;          // 49 "computer"
  static inline bool is_L24ScrewDriverDetect = false;       // 50 "screwdriver"
  static inline bool is_L24FuseBoxDetect = false;           // 51 "fusebox"
  static inline bool is_L25TapeDetect = false;              // 52 "tape"
  static inline bool is_L25TapePlaceDetect = false;         // 53 "tapeplace"
  static inline bool is_L26codeDetect = false;              // 54 "code"
  static inline bool is_L26codePlaceDetect = false;         // 55 "codeplace"
  static inline bool is_L27crowbarDetect = false;           // 56 "crowbar"
  static inline bool is_L27crowbarPlaceDetect = false;      // 57 "crowbarplace"
  static inline bool is_L28Water = false;                   // 58 "Water"
  static inline bool is_L28Fire = false;                    // 59 "Fire"

  // --- stars collected by the ray in this level (class-wide; read by the result screen)
  static inline int i_stars = 0;

  // --- scene references
  ph::Ref<ph::Text> t_total_stars;  // the star balance
  ph::Ref<ph::Text> t_totStarMain;  // the star balance, second display

  void Start() override;   // lowers every flag, is_ray false, i_stars 0
  void Update() override;  // one look step

  void look(const std::optional<ph::RaycastHit>& hit);  // the look step on a given hit (tests)
  bool is_ray_lit() const { return is_ray; }            // the button is lit because of the ray

  // The tag table, in test order: row r (1..59) raises flag(r); row 60 ("stars") collects a star.
  struct Row {
    std::string_view tag;
    const char* name;  // the flag's name ("is_mousetrap_detect")
    bool* flag;
    float reach;
    int level;  // 0: any level, else only while "SelectLevel" equals it
  };
  static const Row* rows();          // kFlagCount rows
  static void lower_all();           // all 59 detection flags false
  static int raised_count();         // how many flags are raised (diagnostics, tests)

  static void describe(ph::ClassBuilder<camera_raycast>& c);

 private:
  void pick_star(ph::GameObject& star);
  bool is_ray = false;  // the button is lit because of the ray
  int i_totStar = 0;    // the star balance last read from the store
};
