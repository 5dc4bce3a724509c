// The player character's endings: one class-wide objective flag per level. The item steps and the
// keypad set the level's flag when its objective is done; levels 1 to 20 then end at the exit
// zone (tag "exit_point") with the level's final cut scene, levels 21 to 28 at the next frame.
//
//   Player::is_saltMixed = true;   // level 2's last step
//
// On the player object (tagged "Player", with the CharacterController). Missing references are
// skipped, never fatal.
#pragma once

#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/reflect.h"

class Player : public ph::Behaviour<Player> {
 public:
  static constexpr const char* kTypeName = "Player";
  using GO = ph::Ref<ph::GameObject>;

  // --- objective flags, one per level (cleared when the component starts)
  static inline bool is_ratTrap_placed = false;     // 1
  static inline bool is_saltMixed = false;          // 2
  static inline bool is_tvBreak = false;            // 3
  static inline bool is_dressPicked = false;        // 4
  static inline bool is_chilliMixed = false;        // 5
  static inline bool is_oilDroped = false;          // 6
  static inline bool is_pilloPlaced = false;        // 7
  static inline bool is_catPicked = false;          // 8
  static inline bool is_SparklePlaced = false;      // 9
  static inline bool is_bookPlaced = false;         // 10
  static inline bool is_MobilePicked = false;       // 11
  static inline bool is_ChalkPlace = false;         // 12
  static inline bool is_PursePicked = false;        // 13
  static inline bool is_USBPicked = false;          // 14
  static inline bool is_makeupPicked = false;       // 15
  static inline bool is_remotePicked = false;       // 16
  static inline bool is_ketchuppicked = false;      // 17
  static inline bool is_sawpicked = false;          // 18
  static inline bool is_necklacepicked = false;     // 19
  static inline bool is_bagpicked = false;          // 20
  static inline bool is_trapremoved = false;        // 21
  static inline bool is_keypicked = false;          // 22
  static inline bool is_ComputerFound = false;      // 23
  static inline bool is_screwdriverpicked = false;  // 24
  static inline bool is_tapepicked = false;         // 25
  static inline bool is_codepicked = false;         // 26
  static inline bool is_crowbarpicked = false;      // 27
  static inline bool is_bucketpicked = false;       // 28

  static bool* flag(int level);  // the flag of level 1..28, null outside

  // --- scene references
  GO player, canvas_;
  ph::Ref<ph::AudioSource> completeSound, cutsceneMusic, detectMusic;
  GO cut_scene_on;  // level 1's ending
  GO l1_char_Walk;  // level 1's patrolling teacher, gone when the seated one takes over
  GO l2_finalCutScene, l2_char_Walk, l3_finalCutScene, l3_char_Walk;
  GO M2_l1_finalCutScene, M2_l1_char_Walk, M2_l2_finalCutScene, M2_l2_char_Walk, M2_l3_finalCutScene,
      M2_l3_char_Walk;
  GO M3_l1_finalCutScene, M3_l1_char_Walk, M3_l2_finalCutScene, M3_l2_char_Walk, M3_l3_finalCutScene,
      M3_l3_char_Walk, M3_l4_finalCutScene, M3_l4_char_Walk;
  GO L11_finalCutScene, L11_char_Walk, L12_finalCutScene, L12_char_Walk, L13_finalCutScene, L13_char_Walk,
      L14_finalCutScene, L14_char_Walk, L15_finalCutScene, L15_char_Walk, L16_finalCutScene, L16_char_Walk,
      L17_finalCutScene, L17_char_Walk, L18_finalCutScene, L18_char_Walk, L19_finalCutScene, L19_char_Walk,
      L20_finalCutScene, L20_char_Walk;
  GO L21_char_Walk, L22_char_Walk;
  GO L23_finalCutScene, L23_char_Walk, L24_finalCutScene, L24_char_Walk, L25_finalCutScene, L25_char_Walk,
      L26_finalCutScene, L26_char_Walk;
  GO L27_char_Walk;
  GO L28_finalCutScene, L28_char_Walk;

  void Start() override;
  void Update() override;                              // endings of levels 21 to 28
  void OnTriggerEnter(ph::Collider& other) override;   // endings of levels 1 to 20 at "exit_point"

  void commn();      // ending steps before a final cut scene (music 1 s later)
  void commn2();     // the same without the music
  void load_next();  // the win: is_complete, then "level_end"
  void PlaySound();  // the final cut scene's music

  float camlength_seconds() const { return camlength; }

  static void describe(ph::ClassBuilder<Player>& c);

 private:
  float camlength = 0;  // duration of the final cut scene being played
  float final_duration(const GO& cut_scene);

  PH_OPERATIONS(Player, commn, commn2, load_next, PlaySound)
};
