// The seated teacher of the final sequences: each script runs once from the moment its object is
// first shown, then rests.
//
//   l1_charSit   level 1: trap in hand at 2 s, cries at 3 s, the level is won at 8 s
//   m3l3CharSit  level 9: the cake blows up 7 s after the start ("PlayParticle")
//   m3l4CharSit  level 10: book in hand at 5.3 s, spider at 6.3 s
//   M3l1CharSit  level 7: sits, nothing more
#pragma once

#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/routine.h"

class l1_charSit : public ph::Behaviour<l1_charSit> {
 public:
  static constexpr const char* kTypeName = "l1_charSit";

  ph::Ref<ph::GameObject> trapinHand;   // the trap in the teacher's hand
  ph::Ref<ph::AudioSource> cry_sound;

  void Start() override;                // starts MousetRap
  ph::Routine MousetRap();              // 2 s trap, 1 s "is_trap" + cry, 5 s: won, "level_end"
  bool trap_in_hand() const { return isTrap; }

  static void describe(ph::ClassBuilder<l1_charSit>& c);

 private:
  bool isTrap = false;
};

class m3l3CharSit : public ph::Behaviour<m3l3CharSit> {
 public:
  static constexpr const char* kTypeName = "m3l3CharSit";

  ph::Ref<ph::ParticleSystem> cakebomb;
  ph::Ref<ph::AudioSource> m_cakebomb;

  void Start() override;                // "PlayParticle" in 7 s
  void PlayParticle();                  // the fireworks and their sound

  static void describe(ph::ClassBuilder<m3l3CharSit>& c);
  PH_OPERATIONS(m3l3CharSit, PlayParticle)
};

class m3l4CharSit : public ph::Behaviour<m3l4CharSit> {
 public:
  static constexpr const char* kTypeName = "m3l4CharSit";

  ph::Ref<ph::GameObject> bookinHand, BookOnTable, spiderinHand, spiderOnTable;

  void Start() override;                // starts PickPaper
  ph::Routine PickPaper();              // 5.3 s book to hand, 1 s later the spider

  static void describe(ph::ClassBuilder<m3l4CharSit>& c);
};

class M3l1CharSit : public ph::Behaviour<M3l1CharSit> {
 public:
  static constexpr const char* kTypeName = "M3l1CharSit";
};
