// A walker without navigation: it slides its object straight from waypoint to waypoint at the
// class-wide `speed` (it does not turn), in a loop. A bump by the player pauses every
// pathFollower2 of the scene for 15 s; with `is_last_cut_scene` the end of a loop swaps the
// walking model for the seated one.
#pragma once

#include <vector>

#include "platform/physics.h"
#include "platform/reflect.h"

class pathFollower2 : public ph::Behaviour<pathFollower2> {
 public:
  static constexpr const char* kTypeName = "pathFollower2";
  static constexpr float kWalkSpeed = 0.5f;
  static constexpr float kPause = 15.f;   // seconds a bump holds every walker

  ph::Ref<ph::GameObject> walk_char;      // hidden at the end of a loop when is_last_cut_scene
  ph::Ref<ph::GameObject> sit_char;       // shown at that moment
  std::vector<ph::Ref<ph::GameObject>> path;
  static inline float speed = kWalkSpeed; // every pathFollower2's; 0 while paused
  float reachDistance = 0.5f;
  bool is_last_cut_scene = false;

  void Start() override;                  // speed 0.5
  void Update() override;                 // one move towards the current waypoint
  void OnCollisionEnter(ph::Collision& other) override;  // "Player": pause all, "char_walk" in 15 s
  void char_walk();                       // "is_death" off, speed 0.5
  int current_point() const { return currentPoint; }

  static void describe(ph::ClassBuilder<pathFollower2>& c);

 private:
  int currentPoint = 0;
  void set_death(bool on);

  PH_OPERATIONS(pathFollower2, char_walk)
};
