// The teacher's sight: every frame a straight ray from the object (her eye) along its facing,
// `distance` units long. When the first thing it hits is tagged "Player", the detection flags of
// both walkers go up (`pathFollower` and `l2_charWalk`), whichever the level uses. No field of
// view and no memory: she sees along one line, and anything in between hides the player.
//
//   {"name": "eye", "position": [0, 1.6, 0], "components": [{"type": "madam_raycast", "distance": 12}]}
#pragma once

#include "platform/reflect.h"

class madam_raycast : public ph::Behaviour<madam_raycast> {
 public:
  static constexpr const char* kTypeName = "madam_raycast";

  int distance = 0;  // sight length in units; 0 never sees

  void Update() override;  // the sight check
  bool sees_player() const { return sees_; }  // the last check hit the player

  static void describe(ph::ClassBuilder<madam_raycast>& c);

 private:
  bool sees_ = false;
};
