// On the failed panel of the result screen: "How she saw you" replays the last seconds before the
// teacher saw the player, from her eyes and with her sight line drawn; "Skip" ends it early. The
// button is there only when a sighting was recorded in the level just lost.
#pragma once

#include "platform/reflect.h"

class sighting_replay : public ph::Behaviour<sighting_replay> {
 public:
  static constexpr const char* kTypeName = "sighting_replay";

  ph::Ref<ph::GameObject> replay_btn;  // "How she saw you"
  ph::Ref<ph::GameObject> skip_btn;    // shown while the replay plays
  ph::Ref<ph::GameObject> panel;       // the failed panel, out of the way while it plays

  void Start() override;
  void Update() override;  // the replay ran out: the panel comes back
  void Play();
  void Skip();

  static void describe(ph::ClassBuilder<sighting_replay>& c);
  PH_OPERATIONS(sighting_replay, Play, Skip)

 private:
  void finish();
  bool playing_ = false;
};
