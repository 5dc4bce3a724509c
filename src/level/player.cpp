/*
 * Plays the ending of a level once its objective flag is set, and then loads the result screen as
 * a win. Flags of levels 1 to 20 are looked at when the player enters the exit zone, those of
 * levels 21 to 28 on each frame. Both paths take the level's row from kEndings, run the common
 * ending steps, swap the walker for the final cut scene if there is one, and reach load_next
 * directly or by a timed call. The flags are class-wide and outlive a scene, so Start has to clear
 * them before play.
 */
#include "level/player.h"

#include <array>

#include "level/level_handeling.h"
#include "platform/app.h"
#include "platform/cutscene.h"
#include "platform/scene.h"

PH_REGISTER(Player)

namespace {

using P = Player;
using GO = Player::GO;


// Negative, so it matches neither the kCutLength test nor the "> 0" test in OnTriggerEnter, and no
// win is scheduled.
constexpr float kNoWin = -1.f;    // the ending's own script decides the win
constexpr float kCutLength = 0.f; // the win comes after the final cut scene's duration

// The ending of each level, 1..28: final cut scene (or level 1's ending object), walker hidden,
// and when the win follows.
struct Ending {
  // Null means no final cut scene, which only Update checks for; rows 1 to 20 must have one,
  // because OnTriggerEnter uses it untested.
  GO P::*final_scene;
  GO P::*walker;
  // Seconds, or one of the two constants above. Only OnTriggerEnter reads it; Update decides by
  // final_scene.
  float win_after;
};

// Indexed by level - 1, so the order of the rows is the order of the levels.
const std::array<Ending, 28> kEndings = {{
    {&P::cut_scene_on, &P::l1_char_Walk, kNoWin},
    {&P::l2_finalCutScene, &P::l2_char_Walk, kNoWin},
    {&P::l3_finalCutScene, &P::l3_char_Walk, 12.f},
    {&P::M2_l1_finalCutScene, &P::M2_l1_char_Walk, 22.f},
    {&P::M2_l2_finalCutScene, &P::M2_l2_char_Walk, 25.f},
    {&P::M2_l3_finalCutScene, &P::M2_l3_char_Walk, kNoWin},
    {&P::M3_l1_finalCutScene, &P::M3_l1_char_Walk, 20.f},
    {&P::M3_l2_finalCutScene, &P::M3_l2_char_Walk, 15.f},
    {&P::M3_l3_finalCutScene, &P::M3_l3_char_Walk, 19.f},
    {&P::M3_l4_finalCutScene, &P::M3_l4_char_Walk, 20.f},
    {&P::L11_finalCutScene, &P::L11_char_Walk, kNoWin},  // the final cut scene ends it (level_win_cutscene)
    {&P::L12_finalCutScene, &P::L12_char_Walk, kNoWin},
    {&P::L13_finalCutScene, &P::L13_char_Walk, kCutLength},
    {&P::L14_finalCutScene, &P::L14_char_Walk, kCutLength},
    {&P::L15_finalCutScene, &P::L15_char_Walk, kCutLength},
    {&P::L16_finalCutScene, &P::L16_char_Walk, kCutLength},
    {&P::L17_finalCutScene, &P::L17_char_Walk, kCutLength},
    {&P::L18_finalCutScene, &P::L18_char_Walk, kCutLength},
    {&P::L19_finalCutScene, &P::L19_char_Walk, kCutLength},
    {&P::L20_finalCutScene, &P::L20_char_Walk, kCutLength},
    {nullptr, &P::L21_char_Walk, 0.f},  // 21, 22, 27: at once, no final cut scene
    {nullptr, &P::L22_char_Walk, 0.f},
    {&P::L23_finalCutScene, &P::L23_char_Walk, kCutLength},
    {&P::L24_finalCutScene, &P::L24_char_Walk, kCutLength},
    {&P::L25_finalCutScene, &P::L25_char_Walk, kCutLength},
    {&P::L26_finalCutScene, &P::L26_char_Walk, kCutLength},
    {nullptr, &P::L27_char_Walk, 0.f},
    {&P::L28_finalCutScene, &P::L28_char_Walk, kCutLength},
}};

}  // namespace

// The table holds the addresses of the static flags, so writing through the result changes the
// very flag that the item steps set. Its order must follow the level numbers.
bool* Player::flag(int level) {
  static const std::array<bool*, 28> flags = {
      &is_ratTrap_placed, &is_saltMixed,      &is_tvBreak,        &is_dressPicked,      &is_chilliMixed,
      &is_oilDroped,      &is_pilloPlaced,    &is_catPicked,      &is_SparklePlaced,    &is_bookPlaced,
      &is_MobilePicked,   &is_ChalkPlace,     &is_PursePicked,    &is_USBPicked,        &is_makeupPicked,
      &is_remotePicked,   &is_ketchuppicked,  &is_sawpicked,      &is_necklacepicked,   &is_bagpicked,
      &is_trapremoved,    &is_keypicked,      &is_ComputerFound,  &is_screwdriverpicked, &is_tapepicked,
      &is_codepicked,     &is_crowbarpicked,  &is_bucketpicked};
  return level >= 1 && level <= 28 ? flags[level - 1] : nullptr;
}

void Player::Start() {
  // A flag of levels 1 to 20 is not cleared by its ending. Left set, it would let the player
  // finish the next play by just walking to the exit.
  for (int l = 1; l <= 28; ++l) *flag(l) = false;
  camlength = 0;
}

// Length in seconds of the CutScene on the given object. A missing object or component gives 0, so
// the timed win has no delay and the level can still end.
float Player::final_duration(const GO& cut_scene) {
  auto* cut = cut_scene ? cut_scene->get<ph::CutScene>() : nullptr;
  if (!cut) {
    ph::Debug::Log("final cut scene without a duration: the win follows at once");
    return 0.f;
  }
  return static_cast<float>(cut->duration);
}

// The delayed call finds PlaySound by its name, so the string must match the entry in
// PH_OPERATIONS.
void Player::commn() {
  if (completeSound) completeSound->Play();
  if (detectMusic) detectMusic->Stop();
  Invoke("PlaySound", 1.0f);
  show(canvas_, false);
  show(player, false);
}

// For endings where load_next follows in the same call, leaving no cut scene for the music to
// accompany.
void Player::commn2() {
  if (completeSound) completeSound->Play();
  if (detectMusic) detectMusic->Stop();
  show(canvas_, false);
  show(player, false);
}

void Player::PlaySound() {
  if (cutsceneMusic) cutsceneMusic->Play();
}

void Player::load_next() {
  // Set before the load, because "level_end" shows a loss when it finds this false.
  level_handeling::is_complete = true;
  ph::SceneManager::LoadScene("level_end");
}

void Player::OnTriggerEnter(ph::Collider& other) {
  const std::string& tag = other.game_object().tag();
  ph::Debug::Log("Enter " + tag);
  if (tag != "exit_point") return;
  // The lowest level whose flag is set wins, and the return below keeps it to one ending per
  // entry. With no flag set, reaching the exit does nothing.
  for (int l = 1; l <= 20; ++l) {
    if (!*flag(l)) continue;
    const Ending& e = kEndings[l - 1];
    if (l == 3) ph::Debug::Log("Level3");
    commn();
    if (e.win_after == kCutLength) {
      camlength = final_duration(this->*e.final_scene);
      if (l == 13) ph::Debug::Log("In Level 13 final cutscene");
    }
    show(this->*e.final_scene, true);
    if (e.walker) show(this->*e.walker, false);
    // Level 4 wins after its fixed 22 s; level 13 with a 9.5 s cut scene after 9.5 s; level 2
    // holds -1 and schedules nothing here.
    if (e.win_after == kCutLength) Invoke("load_next", camlength);
    else if (e.win_after > 0) Invoke("load_next", e.win_after);
    return;
  }
}

void Player::Update() {
  for (int l = 21; l <= 28; ++l) {
    // The flag is cleared as soon as it is seen, otherwise the ending would start again on every
    // frame until the scene changes.
    if (!*flag(l)) continue;
    *flag(l) = false;
    const Ending& e = kEndings[l - 1];
    // This test must come before any use of final_scene, since applying a null member pointer is
    // undefined.
    if (!e.final_scene) {  // 21, 22, 27
      commn2();
      show(this->*e.walker, false);
      load_next();
    } else {
      commn();
      camlength = final_duration(this->*e.final_scene);
      show(this->*e.final_scene, true);
      show(this->*e.walker, false);
      Invoke("load_next", camlength);
    }
    // One ending per frame: a second flag set at the same time stays set for the next Update.
    return;
  }
}

// Registers the members under their own names: #name makes the string, so renaming a member also
// renames its entry. The flags go through shared() because they are static, and their address is a
// plain bool pointer, not a member pointer.
void Player::describe(ph::ClassBuilder<Player>& c) {
#define F(name) c.field(#name, &Player::name);
  F(player) F(canvas_) F(completeSound) F(cutsceneMusic) F(detectMusic) F(cut_scene_on) F(l1_char_Walk)
  F(l2_finalCutScene) F(l2_char_Walk) F(l3_finalCutScene) F(l3_char_Walk)
  F(M2_l1_finalCutScene) F(M2_l1_char_Walk) F(M2_l2_finalCutScene) F(M2_l2_char_Walk)
  F(M2_l3_finalCutScene) F(M2_l3_char_Walk)
  F(M3_l1_finalCutScene) F(M3_l1_char_Walk) F(M3_l2_finalCutScene) F(M3_l2_char_Walk)
  F(M3_l3_finalCutScene) F(M3_l3_char_Walk) F(M3_l4_finalCutScene) F(M3_l4_char_Walk)
  F(L11_finalCutScene) F(L11_char_Walk) F(L12_finalCutScene) F(L12_char_Walk) F(L13_finalCutScene)
  F(L13_char_Walk) F(L14_finalCutScene) F(L14_char_Walk) F(L15_finalCutScene) F(L15_char_Walk)
  F(L16_finalCutScene) F(L16_char_Walk) F(L17_finalCutScene) F(L17_char_Walk) F(L18_finalCutScene)
  F(L18_char_Walk) F(L19_finalCutScene) F(L19_char_Walk) F(L20_finalCutScene) F(L20_char_Walk)
  F(L21_char_Walk) F(L22_char_Walk)
  F(L23_finalCutScene) F(L23_char_Walk) F(L24_finalCutScene) F(L24_char_Walk) F(L25_finalCutScene)
  F(L25_char_Walk) F(L26_finalCutScene) F(L26_char_Walk) F(L27_char_Walk) F(L28_finalCutScene)
  F(L28_char_Walk)
#undef F
#define S(name) c.shared(#name, &Player::name);
  S(is_ratTrap_placed) S(is_saltMixed) S(is_tvBreak) S(is_dressPicked) S(is_chilliMixed) S(is_oilDroped)
  S(is_pilloPlaced) S(is_catPicked) S(is_SparklePlaced) S(is_bookPlaced) S(is_MobilePicked) S(is_ChalkPlace)
  S(is_PursePicked) S(is_USBPicked) S(is_makeupPicked) S(is_remotePicked) S(is_ketchuppicked) S(is_sawpicked)
  S(is_necklacepicked) S(is_bagpicked) S(is_trapremoved) S(is_keypicked) S(is_ComputerFound)
  S(is_screwdriverpicked) S(is_tapepicked) S(is_codepicked) S(is_crowbarpicked) S(is_bucketpicked)
#undef S
}
