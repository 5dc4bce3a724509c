/*
 * Keeps the sight-line setting as one stored preference and derives the button label from it after
 * each change, so no second copy can drift.
 */
#include "menus/perception_assist.h"

#include "platform/feedback.h"
#include "platform/prefs.h"

PH_REGISTER(perception_assist)

bool perception_assist::on() { return ph::PlayerPrefs::GetInt(ph::Feedback::kPerceptionAssistKey) == 1; }

void perception_assist::Start() { show_state(); }

void perception_assist::toggle() {
  // Any stored value other than 1 counts as off, so the next press writes 1.
  ph::PlayerPrefs::SetInt(ph::Feedback::kPerceptionAssistKey, on() ? 0 : 1);
  show_state();
}

void perception_assist::show_state() {
  if (auto* b = button.get()) b->label = on() ? "Sight lines: on" : "Sight lines: off";
}

void perception_assist::describe(ph::ClassBuilder<perception_assist>& c) { c.field("button", &perception_assist::button); }
