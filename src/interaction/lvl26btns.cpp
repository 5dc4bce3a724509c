/*
 * Collects a four-digit code one button at a time and judges it in Update once the fourth digit is
 * in. The right code sets Player::is_codepicked; a wrong one starts loosecutscene, and after its
 * duration loadnext loads level_end with is_complete false.
 */
#include "interaction/lvl26btns.h"

#include <string>

#include "level/level_handeling.h"
#include "level/player.h"
#include "platform/app.h"
#include "platform/cutscene.h"
#include "platform/scene.h"

void lvl26btns::onbtnclk(int n) {
  if (n < 0 || n > 9) {  // a miswired button must not reach the code
    ph::Debug::Log("keypad: ignored " + std::to_string(n) + ", not a digit 0 to 9");
    return;
  }
  // Digits shift in from the right: starting from 0, the presses 0, 0, 4, 2 give 42, so a code
  // below 1000 is entered with its leading zeros.
  enteredcode = enteredcode * 10 + n;
  check += 1;
}

void lvl26btns::Update() {
  if (check != 4) return;
  if (auto* p = lvl26pannel.get()) p->SetActive(false);
  if (enteredcode == originalcode) {
    Player::is_codepicked = true;
    ph::Debug::Log("win level 26");
  } else {
    ph::Debug::Log("loose");
    ph::GameObject* scene = loosecutscene.get();
    auto* cut = scene ? scene->get<ph::CutScene>() : nullptr;
    camlenght = cut ? static_cast<float>(cut->duration) : 0.f;
    if (scene) scene->SetActive(true);
    if (auto* w = l26charwalk.get()) w->SetActive(false);
    if (auto* p = player.get()) p->SetActive(false);
    Invoke("loadnext", camlenght);
  }
  // Without this reset each later Update would judge the same code again and, after a wrong one,
  // schedule loadnext anew.
  check = 0;
}

void lvl26btns::loadnext() {
  if (auto* s = loosecutscene.get()) s->SetActive(false);
  level_handeling::is_complete = false;
  ph::SceneManager::LoadScene("level_end");
}

void lvl26btns::describe(ph::ClassBuilder<lvl26btns>& c) {
  c.field("lvl26pannel", &lvl26btns::lvl26pannel)
      .field("originalcode", &lvl26btns::originalcode)
      .field("enteredcode", &lvl26btns::enteredcode)
      .field("player", &lvl26btns::player)
      .field("l26charwalk", &lvl26btns::l26charwalk)
      .field("loosecutscene", &lvl26btns::loosecutscene);
  c.check([](const lvl26btns& k, std::vector<std::string>& out) {
    if (k.originalcode < 0 || k.originalcode > 9999) out.push_back("originalcode must be a code of 0 to 9999");
  });
}

PH_REGISTER(lvl26btns)
