/*
 * Plays fixed, timed stagings for seated models. Start hands over to a coroutine or a delayed call
 * by name, and what follows is a table of rows worked through in order. Tables with waits go to
 * staging::play, which returns a routine; the one without goes to staging::run.
 */
#include "teacher/seated_scripts.h"

#include "level/staging_words.h"

PH_REGISTER(l1_charSit)
PH_REGISTER(m3l3CharSit)
PH_REGISTER(m3l4CharSit)
PH_REGISTER(M3l1CharSit)

using staging::wait;

// ---------------------------------------------------------------------------------------------
// l1_charSit

void l1_charSit::Start() {
  // Cleared before the routine starts, so trap_in_hand() stays false until the row after the 2 s
  // wait sets it.
  isTrap = false;
  StartCoroutine(MousetRap());
}

ph::Routine l1_charSit::MousetRap() {
  using Staged = l1_charSit;
  // Static, so the rows stay valid while the routine is suspended, after this call has returned.
  static constexpr staging::Action<Staged> rows[] = {
      wait(2.f), SET(isTrap, true), SHOW(trapinHand), wait(1.f), staging::anim("is_trap", true), PLAY(cry_sound),
      wait(5.f), staging::win()};
  return staging::play(*this, rows);
}

void l1_charSit::describe(ph::ClassBuilder<l1_charSit>& c) {
  c.field("trapinHand", &l1_charSit::trapinHand).field("cry_sound", &l1_charSit::cry_sound);
}

// ---------------------------------------------------------------------------------------------
// m3l3CharSit

void m3l3CharSit::Start() { Invoke("PlayParticle", 7.f); }

void m3l3CharSit::PlayParticle() {
  using Staged = m3l3CharSit;
  static constexpr staging::Action<Staged> rows[] = {EFFECT(cakebomb), PLAY(m_cakebomb)};
  staging::run(*this, rows);
}

void m3l3CharSit::describe(ph::ClassBuilder<m3l3CharSit>& c) {
  c.field("cakebomb", &m3l3CharSit::cakebomb).field("m_cakebomb", &m3l3CharSit::m_cakebomb);
}

// ---------------------------------------------------------------------------------------------
// m3l4CharSit

void m3l4CharSit::Start() { StartCoroutine(PickPaper()); }

ph::Routine m3l4CharSit::PickPaper() {
  using Staged = m3l4CharSit;
  // The waits add up: book at 5.3 s, spider at 5.3 + 1 = 6.3 s. No wait separates a SHOW from its
  // HIDE.
  static constexpr staging::Action<Staged> rows[] = {
      wait(5.3f), SHOW(bookinHand), HIDE(BookOnTable), wait(1.f), SHOW(spiderinHand), HIDE(spiderOnTable)};
  return staging::play(*this, rows);
}

void m3l4CharSit::describe(ph::ClassBuilder<m3l4CharSit>& c) {
  c.field("bookinHand", &m3l4CharSit::bookinHand).field("BookOnTable", &m3l4CharSit::BookOnTable);
  c.field("spiderinHand", &m3l4CharSit::spiderinHand).field("spiderOnTable", &m3l4CharSit::spiderOnTable);
}
