// The scripted teacher of the opening and final sequences of levels 2 to 10. Each script walks a
// one-way route on the navigation agent of its own object (no wrap-around, no chase) from the
// moment the object is first shown, and stages the level at fixed waypoint counts: props picked
// up and put down, the follow camera's offset, sounds, seated models swapped in. Three final
// scripts end the level as won (levels 2, 3 and 6).
//
// What a class does is its table (route_scripts.cpp): the agent's speed, the start's actions,
// rows of {waypoint count, once, actions} tested after each frame's step, and the rows of its
// operations by name. `currentPoint` is also the number of waypoints reached; a once row fires on
// the first frame the count equals its value. Once `is_stop` is set only the rows kept for a
// stopped script run (two final scripts hold a fixed yaw).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "level/staging.h"
#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace ph_teacher {

inline constexpr float kRouteSpeed = 0.5f;

// Row counts besides a number of waypoints reached.
inline constexpr int kEveryReach = -1;    // every frame that reaches a waypoint
inline constexpr int kRouteEnd = -2;      // the count is the number of waypoints (or beyond)
inline constexpr int kWhileStopped = -3;  // every frame once `is_stop` is set

// What every route script tells about itself, whatever its class (tests, drive verbs).
class route_view {
 public:
  virtual ~route_view() = default;
  virtual int current_point() const = 0;  // waypoints reached so far
  virtual bool stopped() const = 0;       // is_stop
  virtual const std::vector<ph::Ref<ph::GameObject>>& route() const = 0;  // the waypoints
};

template <class Self> struct RouteRow {
  int count;                                     // waypoints reached, or kEveryReach, kRouteEnd, kWhileStopped
  bool once;                                     // the first such frame only (until the next start)
  std::span<const staging::Action<Self>> actions;
  bool (Self::*when)() const = nullptr;          // a further condition
};

template <class Self> struct RouteStaging {
  float speed = kRouteSpeed;                     // the agent's speed at the start
  float start_reach = 0;                         // > 0: reachDistance := it and currentPoint := 0 at the start
  std::span<const staging::Action<Self>> start{};
  std::span<const RouteRow<Self>> rows{};        // in order, each frame
  std::span<const staging::Handler<Self>> operations{};
  std::span<const staging::Action<Self>> routine{};  // the timed routine (the sit-down scripts' Stop)
};

// Fields and steps shared by every route script.
template <class Self> class route_script : public ph::Behaviour<Self>, public route_view {
 public:
  using GO = ph::Ref<ph::GameObject>;

  GO camera;                  // carries camera_follow; the rows change its offset
  std::vector<GO> path;       // one-way route, in walking order
  float reachDistance = 0.1f; // reached when strictly nearer (3D)

  void Start() override;      // once rows cleared, the agent at its speed, the start's actions
  void Update() override;     // the route step, then the rows

  // The operations the scripts share; each runs its class's row of that name. A class offers by
  // name only those its PH_OPERATIONS lists.
  void changex() { perform("changex"); }
  void Stop() { perform("Stop"); }
  void load_next() { perform("load_next"); }
  void SoundPlay() { perform("SoundPlay"); }

  int current_point() const override { return currentPoint; }
  bool stopped() const override { return is_stop; }
  const std::vector<GO>& route() const override { return path; }
  ph::NavAgent* nav_agent() const { return agent.get(); }

  // Words of the rows, besides those of staging.h
  using A = staging::Action<Self>;
  static constexpr A stop() {
    return {.kind = staging::Kind::SetMember, .name = "is_stop", .member = &route_script::is_stop, .value = true};
  }
  static constexpr A offset(unsigned axes, ph::Vec3 v) {
    return staging::offset<Self>(&route_script::camera, "camera", axes, v);
  }
  static constexpr A offset_x(float v) { return offset(staging::X, {v, 0.f, 0.f}); }
  static constexpr A own_offset_x(float v) { return staging::offset<Self>(nullptr, "", staging::X, {v, 0.f, 0.f}); }
  static constexpr A schedule(ph::OperationName<Self> op, float s) { return staging::schedule<Self>(op, s); }

 protected:
  int currentPoint = 0;
  ph::Ref<ph::NavAgent> agent;
  bool is_stop = false;
  uint32_t fired_ = 0;  // the once rows that have fired, by index

  ph::Routine play_routine() { return staging::play(self(), Self::staging_table().routine); }
  static ph::ClassBuilder<Self>& describe_route(ph::ClassBuilder<Self>& c);

 private:
  Self& self() { return static_cast<Self&>(*this); }
  bool route_step(bool& reached);  // the patrol step without wrap-around; false: stopped or past the end
  void perform(ph::OperationName<Self> op);
};

}  // namespace ph_teacher

// What every route script declares: its name, its table, its fields and the shared operations
// it offers by name.
#define PH_ROUTE_CLASS(cls, ...)                                  \
  PH_OPERATIONS(cls, __VA_ARGS__)                                 \
  static constexpr const char* kTypeName = #cls;                  \
  static const ph_teacher::RouteStaging<cls>& staging_table();    \
  static void describe(ph::ClassBuilder<cls>& c);

// ---------------------------------------------------------------------------------------------
// Opening sequences. The operations a class lists run its rows of those names.

// Level 2: bowl from the shelf (count 3) to the table ("Stop" 5 s after count 4).
class l2_pathFollowerStrt : public ph_teacher::route_script<l2_pathFollowerStrt> {
  PH_ROUTE_CLASS(l2_pathFollowerStrt, changex, Stop, load_next)
  GO bowl_on_shelf, bowl_n_hand, bowl_on_table;
  ph::Ref<ph::AudioSource> pickSound;
};

// Level 3 and other levels' openings: the walking teacher sits down (count 2 in level 3 of
// mode 1, else count 3; level 10 keeps the seated camera off).
class l3_pathFollowerStrt : public ph_teacher::route_script<l3_pathFollowerStrt> {
  PH_ROUTE_CLASS(l3_pathFollowerStrt, changex, Stop, load_next)
  GO char_walk, char_sit, char_walk_cam, char_sit_cam;  // char_sit and char_sit_cam optional
  int i_mode = 0, i_level = 0;                          // "SelectMode", "SelectLevel" at start

 private:
  bool level3_of_mode1() const { return i_mode == 1 && i_level == 3; }
  bool seated_camera() const { return !level3_of_mode1() && char_sit && i_level != 10; }
  bool no_seated_camera() const { return !level3_of_mode1() && !seated_camera(); }
};

// Level 4: stops at count 2 and picks; the camera moves close.
class M2l1_pathFollowerStrt : public ph_teacher::route_script<M2l1_pathFollowerStrt> {
  PH_ROUTE_CLASS(M2l1_pathFollowerStrt, Stop)
};

// Level 5: pizza from the shelf (count 2) to the table (count 3).
class M2l2_pathFollowerStart : public ph_teacher::route_script<M2l2_pathFollowerStart> {
  PH_ROUTE_CLASS(M2l2_pathFollowerStart, changex, Stop, load_next)
  GO pizza_on_shelf, pizza_in_hand, pizza_on_table;
  ph::Ref<ph::AudioSource> pickSound;
};

// Level 6: walks the whole route and stands.
class M2l3_pathFollowerStart : public ph_teacher::route_script<M2l3_pathFollowerStart> {
  PH_ROUTE_CLASS(M2l3_pathFollowerStart, changex, load_next)
  ph::Ref<ph::AudioSource> pickSound;  // not played
};

// Level 7: at count 2 the walking model gives way to the seated one; the follow camera goes.
class M3l1_pathFollowerStrt : public ph_teacher::route_script<M3l1_pathFollowerStrt> {
  PH_ROUTE_CLASS(M3l1_pathFollowerStrt, Stop)
  GO sitCam, charwalk, charSit;  // sitCam not used
};

// Level 8: at count 2 she stops with the cloth in her hand.
class M3l2_pathFollowerStart : public ph_teacher::route_script<M3l2_pathFollowerStart> {
  PH_ROUTE_CLASS(M3l2_pathFollowerStart, changex, Stop)
  GO cloth_in_hand;
  ph::Ref<ph::AudioSource> pickSound;  // played only by Stop
};

// Level 9: she carries the cake and sets it on the table at count 2.
class M3l3_pathFollowerStart : public ph_teacher::route_script<M3l3_pathFollowerStart> {
  PH_ROUTE_CLASS(M3l3_pathFollowerStart, changex, Stop, SoundPlay)
  GO cakeinhand, cakeOnTable;
  ph::Ref<ph::AudioSource> pickSound;
};

// ---------------------------------------------------------------------------------------------
// Final sequences

// Level 2: walks to the table, then the sit-down routine wins the level 7.5 s later.
class l2_pathFollowerEnd : public ph_teacher::route_script<l2_pathFollowerEnd> {
  PH_ROUTE_CLASS(l2_pathFollowerEnd, load_next)
  ph::Ref<ph::AudioSource> crying, vomiting;
  GO bowl_on_table, bowl_in_hand, Teacher;
  l2_pathFollowerEnd() { reachDistance = 1.f; }  // the start sets 0.2
  ph::Routine Stop() { return play_routine(); }  // the sit-down routine
};

// Level 3: cries at count 2 and wins 5 s later (or the player's 12 s timer does first).
class l3_pathFollowerEnd : public ph_teacher::route_script<l3_pathFollowerEnd> {
  PH_ROUTE_CLASS(l3_pathFollowerEnd, changex, Stop, load_next)
  ph::Ref<ph::AudioSource> Crying;
  GO teacher;
};

// Level 4: cries at count 2; the player's 22 s timer ends the level (her load_next does nothing).
class M2l1_pathFollowerEnd : public ph_teacher::route_script<M2l1_pathFollowerEnd> {
  PH_ROUTE_CLASS(M2l1_pathFollowerEnd, changex, Stop, load_next)
  ph::Ref<ph::AudioSource> Crying;
  GO Teacher;
};

// Level 5: the sit-down routine with the pizza; the player's 25 s timer ends the level.
class M2l2_pathFollowerEnd : public ph_teacher::route_script<M2l2_pathFollowerEnd> {
  PH_ROUTE_CLASS(M2l2_pathFollowerEnd, load_next)
  ph::Ref<ph::AudioSource> crying, vomiting;
  GO pizza_on_table, pizza_in_hand;
  M2l2_pathFollowerEnd() { reachDistance = 1.f; }  // the start sets 0.2
  ph::Routine Stop() { return play_routine(); }
};

// Level 6: camera at count 2, cries at count 3 and wins 2.5 s later.
class M2l3_pathFollowerEnd : public ph_teacher::route_script<M2l3_pathFollowerEnd> {
  PH_ROUTE_CLASS(M2l3_pathFollowerEnd, changex, Stop, load_next)
  ph::Ref<ph::AudioSource> Crying;
};

// Level 7: sits down at count 2 (models and cameras swapped).
class M3l1_pathFollowerEnd : public ph_teacher::route_script<M3l1_pathFollowerEnd> {
  PH_ROUTE_CLASS(M3l1_pathFollowerEnd, changex, Stop)
  GO charSit, charWalk, sitCam, walkCam;
  ph::Ref<ph::AudioSource> Crying;  // not played
};

// Level 8: runs (1.5) and cries at count 2.
class M3l2_pathFollowerEnd : public ph_teacher::route_script<M3l2_pathFollowerEnd> {
  PH_ROUTE_CLASS(M3l2_pathFollowerEnd, load_next)
  ph::Ref<ph::AudioSource> crying, vomiting;  // vomiting not played
  M3l2_pathFollowerEnd() { reachDistance = 1.f; }  // the start sets 0.2
};

// Level 9 (count 2) and level 10 (count 3): the walking model sits down; their changex moves
// the follow camera on the script's own object.
class M3l3_pathFollowerEnd : public ph_teacher::route_script<M3l3_pathFollowerEnd> {
  PH_ROUTE_CLASS(M3l3_pathFollowerEnd, changex, Stop, load_next)
  GO charwalkCam, charwalk, charSitCam, charSit;
  ph::Ref<ph::AudioSource> Crying;  // not played
};

class M3l4_pathFollowerEnd : public ph_teacher::route_script<M3l4_pathFollowerEnd> {
  PH_ROUTE_CLASS(M3l4_pathFollowerEnd, changex, Stop, load_next)
  GO charwalkCam, charwalk, charSitCam, charSit;  // charSitCam not changed
  ph::Ref<ph::AudioSource> Crying;  // not played
};

#undef PH_ROUTE_CLASS
