// The level controller of the gameplay scene ("sample scene"): which level is played, its set-up,
// the objective typed onto the objective panel, the opening cut scene after OK, the release of the
// player, and the instruction line typed during play.
//
//   if (auto* lh = level_handeling::Instance.get()) lh->show_inst_String("Place it on the bed");
//   level_handeling::is_complete = true;        // a winning path, just before loading "level_end"
//
// One controller per gameplay scene, on the object "LevelController". Every scene reference may
// be missing: the controller skips (and logs) what it cannot find, so a half-wired scene still
// plays. The typewriter is one channel: a new text cancels the one being typed and starts from
// its first character.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/ui.h"

class level_handeling : public ph::Behaviour<level_handeling> {
 public:
  static constexpr const char* kTypeName = "level_handeling";
  static constexpr float kTypeStep = 0.06f;   // seconds per typed character
  static constexpr float kOkDelay = 1.0f;     // OK button after the objective is complete

  using GO = ph::Ref<ph::GameObject>;

  // --- set-up references
  std::vector<GO> level;                      // element i: root of level i + 1 (28)
  ph::Ref<ph::Text> t_inst;                   // the in-play instruction line
  GO map, mode2, player, canvas_, skipCanvas_, ok_btn;
  GO l1Arrow, l1Star;
  GO M2_DoorLock, originalketchup, digitallock, planks, Door_2;
  ph::Vec3 l21PlayerPos{0.f}, l22PlayerPos{0.f};
  GO L23PlayerPos, L24PlayerPos, L25PlayerPos, L26PlayerPos, L27PlayerPos, L28PlayerPos;
  GO DreadTutor, DreadPhantom;
  ph::Ref<ph::AudioSource> keyBoardtype;      // typing sound
  ph::Ref<ph::AudioSource> cutsceneMusic;     // opening cut scene music

  // --- opening cut scenes (levels 13 to 28: their CutScene duration is the release time)
  GO l1_cut_scene, l2_cut_scene, l3_cut_scene;
  GO M2l1_cut_scene, M2l2_cut_scene, M2l3_cut_scene;
  GO M3l1_cut_scene, M3l2_cut_scene, M3l3_cut_scene, M3l4_cut_scene;
  GO L11_cut_scene, L12_cut_scene, L13_cut_scene, L14_cut_scene, L15_cut_scene, L16_cut_scene,
      L17_cut_scene, L18_cut_scene, L19_cut_scene, L20_cut_scene, L21_cut_scene, L22_cut_scene,
      L23_cut_scene, L24_cut_scene, L25_cut_scene, L26_cut_scene, L27_cut_scene, L28_cut_scene;

  // --- teacher walkers shown at the release (wired by the teacher's scene file; may be null)
  GO lvl1teacher;
  GO l2_teacher_walk, l3_teacher_walk;
  GO M2l1_teacher_walk, M2l2_teacher_walk, M2l3_teacher_walk;
  GO M3l1_teacher_walk, M3l2_teacher_walk, M3l3_teacher_walk, M3l4_teacher_walk;
  GO L11_teacher_walk, L12_teacher_walk, L13_teacher_walk, L14_teacher_walk, L15_teacher_walk,
      L16_teacher_walk, L17_teacher_walk, L18_teacher_walk, L19_teacher_walk, L20_teacher_walk,
      L21_teacher_walk, L22_teacher_walk, L23_teacher_walk, L24_teacher_walk, L25_teacher_walk,
      L26_teacher_walk, L27_teacher_walk, L28_teacher_walk;

  // --- items shown at the release (wired by the items' scene file; may be null)
  GO l2_BowlonTable, pizza_on_shelf, pizza_on_table, M2l3_particle, cake_onTable;
  GO L11_mobile_on_table, L12_chalk_on_table, L13_purse, L14_usb, L14_usbplace, L15_makeup,
      L16_remote, L17_ketchup, L18_saw, L19_nacklace, L20_bag, L21_trap, L22_key, L24_screwdriver,
      L26_code;

  // --- lights and props changed at the cut scene or the release
  GO DirectionalLight, playerlight, manuallock, pcscreen;

  // --- level state
  int i_mode = 0;                 // 1 or -1
  int i_level = 0;                // 1..28
  float camlength = 0;            // opening cut scene duration (levels 13 to 28)
  bool is_level_enable = false;   // the opening cut scene has started
  std::string str = "…";          // the objective text (placeholder outside 1..28)
  std::string str2;               // typed so far (shared by both texts)
  int str_l = 0;                  // characters (UTF-16 units) typed so far (shared)
  std::string inst_string;        // the instruction being typed

  // --- class-wide
  static inline ph::Ref<level_handeling> Instance;  // the controller of the current scene
  static inline bool is_complete = false;           // the outcome: true only on a win
  static inline bool is_time = false;               // OK pressed: start the cut scene
  static inline bool isCutSceneSkip = false;        // the player has been released
  static inline int i_score = 0;                    // coin award, 100

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // --- operations
  void showString();                     // types the next character of the objective
  void showOK();                         // shows ok_btn
  void ShowPlayer();                     // ends the opening cut scene, releases the player (once)
  void show_inst_String(std::string text);  // replaces the instruction line and types it
  void show_inst_text();                 // types the next character of the instruction
  void ShowAd(int which);                // no effect

  bool skip_offered() const { return skip_offered_; }  // the level's skip key was set at start

  static void describe(ph::ClassBuilder<level_handeling>& c);

 private:
  void start_objective();               // (re)starts the objective typing from its first character
  void stop_typing();                   // cancels whatever text is being typed
  void start_cut_scene();               // the per-level row of the cut scene start
  void release_level();                 // the per-level row of ShowPlayer
  bool objective_typing_ = false;
  bool skip_offered_ = false;

  PH_OPERATIONS(level_handeling, showString, showOK, ShowPlayer, show_inst_String, show_inst_text, ShowAd)
};
