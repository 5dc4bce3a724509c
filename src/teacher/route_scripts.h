// The scripted teacher of the opening and final sequences of levels 2 to 10. Each script walks a
// one-way route on the navigation agent of its own object (no wrap-around, no chase) from the
// moment the object is first shown, and stages the level at fixed waypoint counts: props picked
// up and put down, the follow camera's offset, sounds, seated models swapped in. Three final
// scripts end the level as won (levels 2, 3 and 6).
//
// `currentPoint` is also the number of waypoints reached; events are tested against it after
// the frame's increment, and a "once" event fires on the first frame the count equals its value.
// Once `is_stop` is set the script does nothing more (two final scripts hold a fixed yaw).
#pragma once

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/reflect.h"
#include "platform/routine.h"

class camera_follow;

namespace ph_teacher {

inline constexpr float kRouteSpeed = 0.5f;

// What every route script tells about itself, whatever its class (tests, drive verbs).
class route_view {
 public:
  virtual ~route_view() = default;
  virtual int current_point() const = 0;  // waypoints reached so far
  virtual bool stopped() const = 0;       // is_stop
  virtual const std::vector<ph::Ref<ph::GameObject>>& route() const = 0;  // the waypoints
};

// Fields and steps shared by every route script.
template <class Self> class route_script : public ph::Behaviour<Self>, public route_view {
 public:
  using GO = ph::Ref<ph::GameObject>;

  GO camera;                  // carries camera_follow; the events change its offset
  std::vector<GO> path;       // one-way route, in walking order
  float reachDistance = 0.1f; // reached when strictly nearer (3D)

  int current_point() const override { return currentPoint; }
  bool stopped() const override { return is_stop; }
  const std::vector<GO>& route() const override { return path; }
  ph::NavAgent* nav_agent() const { return agent.get(); }

 protected:
  int currentPoint = 0;
  ph::Ref<ph::NavAgent> agent;
  bool is_stop = false;
  bool reached_ = false;      // this frame's step reached a waypoint
  ph::Ref<ph::Animator> animator_;

  void route_start(float speed = kRouteSpeed);  // agent of the own object, its speed
  bool route_step();          // the patrol step without wrap-around; false: stopped or past the end
  static bool once(bool& guard, bool now) { return now && !guard && (guard = true); }
  void set_bool(const char* parameter, bool value);
  void set_speed(float s);
  camera_follow* follow() const;  // camera_follow on `camera`, or null (logged once)
  void offset_x(float v);
  void offset_y(float v);
  void offset_z(float v);
  void offset(ph::Vec3 v);
  void stop_walking();        // agent speed 0 and stop
  void load_lost();           // "level_end", is_complete untouched
  void load_won();            // is_complete, then "level_end"
  // The sit-down routine of levels 2 and 5: chair, bowl or pizza to hand, drink, cry, vomit.
  ph::Routine sit_down(GO on_table, GO in_hand, ph::Ref<ph::AudioSource> crying, ph::Ref<ph::AudioSource> vomiting,
                       bool level2_form);
  void hold_yaw(float yaw);   // fixed facing while stopped
  static void describe_route(ph::ClassBuilder<Self>& c);

 private:
  mutable bool warned_camera_ = false;
};

}  // namespace ph_teacher

// What every route script declares: its name, its start, its per-frame step and its fields.
#define PH_ROUTE_CLASS(cls)                                       \
 public:                                                          \
  static constexpr const char* kTypeName = #cls;                  \
  void Start() override;                                          \
  void Update() override;                                         \
  static void describe(ph::ClassBuilder<cls>& c);

// ---------------------------------------------------------------------------------------------
// Opening sequences

// Level 2: bowl from the shelf (count 3) to the table ("Stop" 5 s after count 4).
class l2_pathFollowerStrt : public ph_teacher::route_script<l2_pathFollowerStrt> {
  PH_ROUTE_CLASS(l2_pathFollowerStrt)
  GO bowl_on_shelf, bowl_n_hand, bowl_on_table;
  ph::Ref<ph::AudioSource> pickSound;
  void changex();   // camera offset x = -2
  void Stop();      // speed 0, stop, bowl to the table, pick sound
  void load_next(); // "level_end"

 private:
  bool is_point3 = false, is_point4 = false;
  PH_OPERATIONS(l2_pathFollowerStrt, changex, Stop, load_next)
};

// Level 3 and other levels' openings: the walking teacher sits down (count 2 in level 3 of
// mode 1, else count 3; level 10 keeps the seated camera off).
class l3_pathFollowerStrt : public ph_teacher::route_script<l3_pathFollowerStrt> {
  PH_ROUTE_CLASS(l3_pathFollowerStrt)
  GO char_walk, char_sit, char_walk_cam, char_sit_cam;  // char_sit and char_sit_cam optional
  int i_mode = 0, i_level = 0;                          // "SelectMode", "SelectLevel" at start
  void changex();
  void Stop();
  void load_next();

 private:
  bool is_point3 = false;
  PH_OPERATIONS(l3_pathFollowerStrt, changex, Stop, load_next)
};

// Level 4: stops at count 2 and picks; the camera moves close.
class M2l1_pathFollowerStrt : public ph_teacher::route_script<M2l1_pathFollowerStrt> {
  PH_ROUTE_CLASS(M2l1_pathFollowerStrt)
  void Stop();

 private:
  bool is_point1 = false;
  PH_OPERATIONS(M2l1_pathFollowerStrt, Stop)
};

// Level 5: pizza from the shelf (count 2) to the table (count 3).
class M2l2_pathFollowerStart : public ph_teacher::route_script<M2l2_pathFollowerStart> {
  PH_ROUTE_CLASS(M2l2_pathFollowerStart)
  GO pizza_on_shelf, pizza_in_hand, pizza_on_table;
  ph::Ref<ph::AudioSource> pickSound;
  void changex();
  void Stop();      // speed 0, stop, pizza to the table, pick sound
  void load_next();

 private:
  bool is_point3 = false, is_point4 = false;
  PH_OPERATIONS(M2l2_pathFollowerStart, changex, Stop, load_next)
};

// Level 6: walks the whole route and stands.
class M2l3_pathFollowerStart : public ph_teacher::route_script<M2l3_pathFollowerStart> {
  PH_ROUTE_CLASS(M2l3_pathFollowerStart)
  ph::Ref<ph::AudioSource> pickSound;  // not played
  void changex();
  void load_next();

 private:
  bool is_point4 = false;
  PH_OPERATIONS(M2l3_pathFollowerStart, changex, load_next)
};

// Level 7: at count 2 the walking model gives way to the seated one; the follow camera goes.
class M3l1_pathFollowerStrt : public ph_teacher::route_script<M3l1_pathFollowerStrt> {
  PH_ROUTE_CLASS(M3l1_pathFollowerStrt)
  GO sitCam, charwalk, charSit;  // sitCam not used
  void Stop();

 private:
  bool is_point1 = false;
  PH_OPERATIONS(M3l1_pathFollowerStrt, Stop)
};

// Level 8: at count 2 she stops with the cloth in her hand.
class M3l2_pathFollowerStart : public ph_teacher::route_script<M3l2_pathFollowerStart> {
  PH_ROUTE_CLASS(M3l2_pathFollowerStart)
  GO cloth_in_hand;
  ph::Ref<ph::AudioSource> pickSound;  // played only by Stop
  void changex();
  void Stop();      // speed 0, stop, pick sound

  PH_OPERATIONS(M3l2_pathFollowerStart, changex, Stop)
};

// Level 9: she carries the cake and sets it on the table at count 2.
class M3l3_pathFollowerStart : public ph_teacher::route_script<M3l3_pathFollowerStart> {
  PH_ROUTE_CLASS(M3l3_pathFollowerStart)
  GO cakeinhand, cakeOnTable;
  ph::Ref<ph::AudioSource> pickSound;
  void changex();
  void Stop();      // speed 0, stop, pick sound
  void SoundPlay(); // pick sound

  PH_OPERATIONS(M3l3_pathFollowerStart, changex, Stop, SoundPlay)
};

// ---------------------------------------------------------------------------------------------
// Final sequences

// Level 2: walks to the table, then the sit-down routine wins the level 7.5 s later.
class l2_pathFollowerEnd : public ph_teacher::route_script<l2_pathFollowerEnd> {
  PH_ROUTE_CLASS(l2_pathFollowerEnd)
  static constexpr float kYaw = 270.f;
  ph::Ref<ph::AudioSource> crying, vomiting;
  GO bowl_on_table, bowl_in_hand, Teacher;
  l2_pathFollowerEnd() { reachDistance = 1.f; }  // the start sets 0.2
  ph::Routine Stop();  // the sit-down routine
  void load_next();    // won: is_complete, "level_end"

  PH_OPERATIONS(l2_pathFollowerEnd, load_next)
};

// Level 3: cries at count 2 and wins 5 s later (or the player's 12 s timer does first).
class l3_pathFollowerEnd : public ph_teacher::route_script<l3_pathFollowerEnd> {
  PH_ROUTE_CLASS(l3_pathFollowerEnd)
  ph::Ref<ph::AudioSource> Crying;
  GO teacher;
  void changex();
  void Stop();
  void load_next();    // won

 private:
  bool is_point3 = false;
  PH_OPERATIONS(l3_pathFollowerEnd, changex, Stop, load_next)
};

// Level 4: cries at count 2; the player's 22 s timer ends the level.
class M2l1_pathFollowerEnd : public ph_teacher::route_script<M2l1_pathFollowerEnd> {
  PH_ROUTE_CLASS(M2l1_pathFollowerEnd)
  ph::Ref<ph::AudioSource> Crying;
  GO Teacher;
  void changex();
  void Stop();
  void load_next();    // does nothing: the player's timer ends this level

 private:
  bool is_point3 = false;
  PH_OPERATIONS(M2l1_pathFollowerEnd, changex, Stop, load_next)
};

// Level 5: the sit-down routine with the pizza; the player's 25 s timer ends the level.
class M2l2_pathFollowerEnd : public ph_teacher::route_script<M2l2_pathFollowerEnd> {
  PH_ROUTE_CLASS(M2l2_pathFollowerEnd)
  static constexpr float kYaw = 180.f;
  ph::Ref<ph::AudioSource> crying, vomiting;
  GO pizza_on_table, pizza_in_hand;
  M2l2_pathFollowerEnd() { reachDistance = 1.f; }  // the start sets 0.2
  ph::Routine Stop();
  void load_next();    // won

  PH_OPERATIONS(M2l2_pathFollowerEnd, load_next)
};

// Level 6: camera at count 2, cries at count 3 and wins 2.5 s later.
class M2l3_pathFollowerEnd : public ph_teacher::route_script<M2l3_pathFollowerEnd> {
  PH_ROUTE_CLASS(M2l3_pathFollowerEnd)
  ph::Ref<ph::AudioSource> Crying;
  void changex();
  void Stop();
  void load_next();    // won

 private:
  bool is_point3 = false, is_point4 = false;
  PH_OPERATIONS(M2l3_pathFollowerEnd, changex, Stop, load_next)
};

// Level 7: sits down at count 2 (models and cameras swapped).
class M3l1_pathFollowerEnd : public ph_teacher::route_script<M3l1_pathFollowerEnd> {
  PH_ROUTE_CLASS(M3l1_pathFollowerEnd)
  GO charSit, charWalk, sitCam, walkCam;
  ph::Ref<ph::AudioSource> Crying;  // not played
  void changex();
  void Stop();

 private:
  bool is_point3 = false;
  PH_OPERATIONS(M3l1_pathFollowerEnd, changex, Stop)
};

// Level 8: runs (1.5) and cries at count 2.
class M3l2_pathFollowerEnd : public ph_teacher::route_script<M3l2_pathFollowerEnd> {
  PH_ROUTE_CLASS(M3l2_pathFollowerEnd)
  static constexpr float kSpeed = 1.5f;
  ph::Ref<ph::AudioSource> crying, vomiting;  // vomiting not played
  M3l2_pathFollowerEnd() { reachDistance = 1.f; }  // the start sets 0.2
  void load_next();    // won

  PH_OPERATIONS(M3l2_pathFollowerEnd, load_next)
};

// Level 9 (count 2) and level 10 (count 3): the walking model sits down.
class M3l3_pathFollowerEnd : public ph_teacher::route_script<M3l3_pathFollowerEnd> {
  PH_ROUTE_CLASS(M3l3_pathFollowerEnd)
  GO charwalkCam, charwalk, charSitCam, charSit;
  ph::Ref<ph::AudioSource> Crying;  // not played
  void changex();      // the follow camera on this script's own object
  void Stop();
  void load_next();    // won

 private:
  bool is_point4 = false;
  PH_OPERATIONS(M3l3_pathFollowerEnd, changex, Stop, load_next)
};

class M3l4_pathFollowerEnd : public ph_teacher::route_script<M3l4_pathFollowerEnd> {
  PH_ROUTE_CLASS(M3l4_pathFollowerEnd)
  GO charwalkCam, charwalk, charSitCam, charSit;  // charSitCam not changed
  ph::Ref<ph::AudioSource> Crying;  // not played
  void changex();
  void Stop();
  void load_next();    // won

 private:
  bool is_point4 = false;
  PH_OPERATIONS(M3l4_pathFollowerEnd, changex, Stop, load_next)
};

#undef PH_ROUTE_CLASS
