/*
 * Swaps the failed panel for the sighting replay and back. Play hides the panel and shows the skip
 * button; both ways out, Skip and the poll in Update, go through finish, which restores them.
 */
#include "level/sighting_replay.h"

#include "platform/feedback.h"

PH_REGISTER(sighting_replay)

void sighting_replay::Start() {
  ph::show(replay_btn, ph::Feedback::has_sighting());
  ph::show(skip_btn, false);
}

void sighting_replay::Update() {
  // playing_ limits this to a replay begun by Play; otherwise finish would show the panel again
  // every frame.
  if (playing_ && !ph::Feedback::sighting_playing()) finish();
}

void sighting_replay::Play() {
  if (!ph::Feedback::has_sighting()) return;
  ph::Feedback::play_sighting();
  playing_ = true;
  ph::show(panel, false);
  ph::show(skip_btn, true);
}

void sighting_replay::Skip() {
  ph::Feedback::stop_sighting();
  finish();
}

void sighting_replay::finish() {
  playing_ = false;
  ph::show(skip_btn, false);
  ph::show(panel, true);
}

void sighting_replay::describe(ph::ClassBuilder<sighting_replay>& c) {
  c.field("replay_btn", &sighting_replay::replay_btn).field("skip_btn", &sighting_replay::skip_btn);
  c.field("panel", &sighting_replay::panel);
}
