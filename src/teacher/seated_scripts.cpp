#include "teacher/seated_scripts.h"

#include "level/level_handeling.h"
#include "platform/animator.h"
#include "platform/scene.h"

PH_REGISTER(l1_charSit)
PH_REGISTER(m3l3CharSit)
PH_REGISTER(m3l4CharSit)
PH_REGISTER(M3l1CharSit)

namespace {
ph::Animator* animator_of(ph::GameObject& o) {
  if (auto* a = o.get<ph::Animator>()) return a;
  return o.get_in_children<ph::Animator>();
}
}  // namespace

// --- l1_charSit

void l1_charSit::Start() {
  isTrap = false;
  StartCoroutine(MousetRap());
}

ph::Routine l1_charSit::MousetRap() {
  co_await ph::WaitForSeconds{2.f};
  isTrap = true;
  show(trapinHand, true);
  co_await ph::WaitForSeconds{1.f};
  if (auto* a = animator_of(game_object())) a->SetBool("is_trap", true);
  if (cry_sound) cry_sound->Play();
  co_await ph::WaitForSeconds{5.f};
  level_handeling::is_complete = true;
  ph::SceneManager::LoadScene("level_end");
}

void l1_charSit::describe(ph::ClassBuilder<l1_charSit>& c) {
  c.field("trapinHand", &l1_charSit::trapinHand).field("cry_sound", &l1_charSit::cry_sound);
}

// --- m3l3CharSit

void m3l3CharSit::Start() { Invoke("PlayParticle", 7.f); }

void m3l3CharSit::PlayParticle() {
  if (cakebomb) cakebomb->Play();
  if (m_cakebomb) m_cakebomb->Play();
}

void m3l3CharSit::describe(ph::ClassBuilder<m3l3CharSit>& c) {
  c.field("cakebomb", &m3l3CharSit::cakebomb).field("m_cakebomb", &m3l3CharSit::m_cakebomb);
}

// --- m3l4CharSit

void m3l4CharSit::Start() { StartCoroutine(PickPaper()); }

ph::Routine m3l4CharSit::PickPaper() {
  co_await ph::WaitForSeconds{5.3f};
  show(bookinHand, true);
  show(BookOnTable, false);
  co_await ph::WaitForSeconds{1.f};
  show(spiderinHand, true);
  show(spiderOnTable, false);
}

void m3l4CharSit::describe(ph::ClassBuilder<m3l4CharSit>& c) {
  c.field("bookinHand", &m3l4CharSit::bookinHand).field("BookOnTable", &m3l4CharSit::BookOnTable);
  c.field("spiderinHand", &m3l4CharSit::spiderinHand).field("spiderOnTable", &m3l4CharSit::spiderOnTable);
}
