// A door's zone that opens its door for navigation agents (the teacher walking her route) and
// closes it again once they have passed, so nobody walks through a closed leaf. It sits on the
// zone object (the trigger box tagged "door1", "main_door", ...) and swings the door in its own
// style, as the door controller does for the player (interaction/door_swing.h). A door that was
// already open when the agent came is left alone; a door it opened is closed only when the zone
// holds neither an agent nor the player.
#pragma once

#include "platform/reflect.h"

class AutoDoor : public ph::Behaviour<AutoDoor> {
 public:
  static constexpr const char* kTypeName = "AutoDoor";
  ph::Ref<ph::GameObject> door;  // the door object with the animator
  float close_delay = 0.5f;      // seconds the zone stays empty before the door closes

  void Update() override;
  bool contains(ph::Vec3 world_point) const;  // inside the zone's trigger box
  bool holding() const { return holding_; }   // the door stands open for an agent

  static void describe(ph::ClassBuilder<AutoDoor>& c);

 private:
  bool holding_ = false;
  float empty_for_ = 0;
};
