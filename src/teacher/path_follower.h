// The teacher who walks during play: `pathFollower` (an opening routine, then a closed loop of
// waypoints) and `l2_charWalk` (walks at once, loads the result itself after a catch). Both run
// after the player when the sight ray (`madam_raycast`) raises their class-wide flag, give up
// beyond 15 units and catch within 1, on the navigation agent of their own object.
//
//   pathFollower::is_player_detected = true;   // the sight ray saw the player: every follower runs
//   if (l2_charWalk::is_player_detected) ...   // the other walker's flag, separate
//   pathFollower::clear_detection();           // both flags down: a level begins unseen
//
// The flags outlive a scene; `clear_detection` runs when a gameplay scene starts (the component
// `teacher_scene_start` on the level controller), so a teacher never chases a player she has
// not seen in this level. Every scene reference may be missing: it is skipped, never fatal.
#pragma once

#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace ph_teacher {

inline constexpr float kWalkSpeed = 0.5f;      // after the pick-up and after a lost chase
inline constexpr float kRunSpeed = 0.8f;       // every frame of a chase
inline constexpr float kLoseDistance = 15.f;   // chase lost when strictly farther
inline constexpr float kCatchDistance = 1.f;   // caught when strictly nearer

// What one per-frame step of a walker did.
enum class WalkStep { Idle, Patrol, Chase, Lost, Caught };

// The fields and the patrol/chase step shared by the two walkers; `Self` supplies the flag.
template <class Self> class chase_walker : public ph::Behaviour<Self> {
 public:
  using GO = ph::Ref<ph::GameObject>;

  GO teacher;                               // hidden when the player is caught
  GO player;                                // chase target; hidden when caught
  GO level_endPlayer;                       // the caught sequence, shown at the player's pose
  GO canvas;                                // the in-level interface, hidden when caught
  std::vector<GO> path;                     // closed loop of waypoints (positions read every frame)
  float reachDistance = 0.5f;               // a waypoint is reached when strictly nearer (3D)
  ph::Ref<ph::AudioSource> detected_sound;  // alarm: on at a chase, off when it ends or at a catch
  ph::Ref<ph::AudioSource> killSound;       // played with the alarm, never stopped here

  int current_point() const { return currentPoint; }
  bool walking() const { return is_strt_Walk; }
  bool chase_sounds_on() const { return is_Sound1; }
  ph::NavAgent* nav_agent() const { return agent.get(); }
  WalkStep last_step() const { return last_step_; }

 protected:
  int currentPoint = 0;
  ph::Ref<ph::NavAgent> agent;
  bool is_strt_Walk = false;
  bool is_Sound1 = false;
  ph::Ref<ph::Animator> animator_;          // the teacher's, on her object or below it
  WalkStep last_step_ = WalkStep::Idle;

  void take_agent();                         // agent and animator of the own object
  void set_bool(const char* parameter, bool value);
  void set_speed(float s);
  WalkStep walk_step(bool& is_player_detected);  // the per-frame step, on the given class flag
  static void describe_walker(ph::ClassBuilder<Self>& c);
};

}  // namespace ph_teacher

// The patrolling teacher of a level.
class pathFollower : public ph_teacher::chase_walker<pathFollower> {
 public:
  static constexpr const char* kTypeName = "pathFollower";
  static inline bool is_player_detected = false;  // every pathFollower's; set by madam_raycast

  GO newspaper_in_hand;                      // optional: the paper as she carries it
  GO newspaper_on_ground;                    // optional: the paper on the floor
  ph::Ref<ph::AudioSource> yawn_sound;       // when the opening routine begins

  static void clear_detection();             // both walkers' flags down (a gameplay scene starts)

  void Start() override;                     // the opening routine starts; log "Start"
  void Update() override;                    // nothing until walking, then patrol or chase
  ph::Routine PickPaper();                   // walk 2.5 s, pick 5.5 s, paper 8.5 s, walk on 11.5 s
  void load_next();                          // "level_end" at once, is_complete untouched

  static void describe(ph::ClassBuilder<pathFollower>& c);
  PH_OPERATIONS(pathFollower, load_next)
};

// A walking teacher that patrols from its first frame and loads the result 2 s after a catch.
class l2_charWalk : public ph_teacher::chase_walker<l2_charWalk> {
 public:
  static constexpr const char* kTypeName = "l2_charWalk";
  static inline bool is_player_detected = false;  // separate from pathFollower's

  void Start() override;                     // walks at once; log "Start"
  void Update() override;                    // as pathFollower; a catch schedules "load_next" in 2 s
  void load_next();                          // log "level failed activate"; "level_end" (lost)

  static void describe(ph::ClassBuilder<l2_charWalk>& c);
  PH_OPERATIONS(l2_charWalk, load_next)
};

// On the level controller of a gameplay scene: both walkers' detection flags come down as the
// scene wakes, with the other class-wide state of a new level.
class teacher_scene_start : public ph::Behaviour<teacher_scene_start> {
 public:
  static constexpr const char* kTypeName = "teacher_scene_start";
  void Awake() override { pathFollower::clear_detection(); }
};
