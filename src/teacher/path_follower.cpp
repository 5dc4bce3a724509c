/*
 * Moves the teacher one step per frame for two walker classes. Each Update hands its class-wide
 * flag to the shared walk_step, which either chases the player or heads for the current waypoint;
 * the flag is raised from outside and lowered here when a chase is lost. Start must come first,
 * since it fetches the agent and animator and decides when is_strt_Walk lets the steps begin.
 */
#include "teacher/path_follower.h"

#include <glm/geometric.hpp>

#include "platform/app.h"
#include "platform/feedback.h"
#include "platform/scene.h"

PH_REGISTER(pathFollower)
PH_REGISTER(l2_charWalk)
PH_REGISTER(teacher_scene_start)

namespace ph_teacher {


template <class Self> void chase_walker<Self>::take_agent() {
  ph::GameObject& self = this->game_object();
  agent = self.template get<ph::NavAgent>();
  if (!agent) ph::Debug::Log(self.path() + ": no NavAgent; the teacher cannot walk");
  ph::Animator* a = self.template get<ph::Animator>();
  if (!a) a = self.template get_in_children<ph::Animator>();
  animator_ = a;
}

template <class Self> void chase_walker<Self>::set_bool(const char* parameter, bool value) {
  if (animator_) animator_->SetBool(parameter, value);
}

template <class Self> void chase_walker<Self>::set_speed(float s) {
  if (agent) agent->set_speed(s);
}

// The flag is the class's own static, passed by reference, so lowering it after a lost chase ends
// the chase for every walker of that class.
template <class Self> WalkStep chase_walker<Self>::walk_step(bool& is_player_detected) {
  if (!is_strt_Walk) return last_step_ = WalkStep::Idle;
  ph::Vec3 here = this->transform().position();

  if (is_player_detected) {
    // Latch for one chase: the sounds and the run animation start on its first step, and losing
    // the player resets it so that the next chase sounds again.
    if (!is_Sound1) {
      is_Sound1 = true;
      play(detected_sound);
      play(killSound);
      set_bool("is_run", true);
    }
    if (!player) return last_step_ = WalkStep::Chase;  // nothing to run after
    ph::Vec3 target = player->transform().position();
    set_speed(kRunSpeed);
    if (agent) agent->SetDestination(target);
    float d = glm::length(target - here);
    WalkStep result = WalkStep::Chase;
    // At exactly 15 units the chase goes on. At 15.1 the flag drops, the walk speed replaces the
    // run speed set above, and the next step heads for the waypoint that was current before the
    // chase.
    if (d > kLoseDistance) {
      stop(detected_sound);
      set_speed(kWalkSpeed);
      is_player_detected = false;
      set_bool("is_run", false);
      set_bool("is_walk", true);
      is_Sound1 = false;
      result = WalkStep::Lost;
    }
    if (d < kCatchDistance) {
      stop(detected_sound);
      ph::Feedback::caught(this->game_object());  // before she is hidden: the catch shows her
      if (level_endPlayer) {
        level_endPlayer->transform().set_position(target);
        level_endPlayer->transform().set_rotation(player->transform().rotation());
        level_endPlayer->SetActive(true);
      }
      set_speed(0.f);
      show(canvas, false);
      show(player, false);
      show(teacher, false);
      result = WalkStep::Caught;
    }
    if (result == WalkStep::Chase) ph::Feedback::chasing(this->game_object());
    return last_step_ = result;
  }

  if (path.empty()) return last_step_ = WalkStep::Patrol;
  // Keeps the index valid if the path has become shorter. With 3 waypoints, reaching index 2 gives
  // 3, which the check at the end of the step turns back into 0.
  if (currentPoint < 0 || currentPoint >= static_cast<int>(path.size())) currentPoint = 0;
  const ph::Ref<ph::GameObject>& point = path[static_cast<size_t>(currentPoint)];
  if (point) {
    ph::Vec3 goal = point->transform().position();
    ph::Vec3 offset = goal - here;
    if (agent) agent->SetDestination(goal);
    if (glm::length(offset) < reachDistance) currentPoint += 1;
  } else {
    currentPoint += 1;  // a missing waypoint is passed over
  }
  if (currentPoint >= static_cast<int>(path.size())) currentPoint = 0;
  return last_step_ = WalkStep::Patrol;
}

template <class Self> void chase_walker<Self>::describe_walker(ph::ClassBuilder<Self>& c) {
  c.field("teacher", &Self::teacher).field("player", &Self::player);
  c.field("level_endPlayer", &Self::level_endPlayer).field("canvas", &Self::canvas);
}

// The member bodies live in this source file, so a walker class defined in another one needs its
// own line here to link.
template class chase_walker<pathFollower>;
template class chase_walker<l2_charWalk>;

}  // namespace ph_teacher

// ---------------------------------------------------------------------------------------------
// pathFollower

void pathFollower::clear_detection() {
  pathFollower::is_player_detected = false;
  l2_charWalk::is_player_detected = false;
}

void pathFollower::Start() {
  is_Sound1 = false;
  is_strt_Walk = false;
  take_agent();  // the speed stays as the scene set it until the pick-up
  ph::show(newspaper_in_hand, false);
  ph::show(newspaper_on_ground, true);
  StartCoroutine(PickPaper());
  ph::Debug::Log("Start");
}

// Runs beside Update, which starts to patrol once is_strt_Walk is set. During the pick, speed 0
// holds her while walk_step goes on setting the destination. The routine does not look at the
// detection flag: a chase step sets the run speed again each frame, over the 0 here and over the
// walk speed at the end.
ph::Routine pathFollower::PickPaper() {
  ph::Debug::Log("pick paper");
  ph::play(yawn_sound);
  co_await ph::WaitForSeconds{2.5f};
  is_strt_Walk = true;
  set_bool("is_walk", true);
  co_await ph::WaitForSeconds{3.f};
  set_bool("is_pick", true);
  set_speed(0.f);
  co_await ph::WaitForSeconds{3.f};
  ph::show(newspaper_in_hand, true);
  ph::show(newspaper_on_ground, false);
  co_await ph::WaitForSeconds{3.f};
  set_bool("is_pick", false);
  set_speed(ph_teacher::kWalkSpeed);
}

void pathFollower::Update() { walk_step(is_player_detected); }

void pathFollower::load_next() { ph::SceneManager::LoadScene("level_end"); }

void pathFollower::describe(ph::ClassBuilder<pathFollower>& c) {
  describe_walker(c);
  c.field("newspaper_in_hand", &pathFollower::newspaper_in_hand);
  c.field("newspaper_on_ground", &pathFollower::newspaper_on_ground);
  c.waypoints("path", &pathFollower::path).field("reachDistance", &pathFollower::reachDistance);
  c.field("yawn_sound", &pathFollower::yawn_sound).field("detected_sound", &pathFollower::detected_sound);
  c.field("killSound", &pathFollower::killSound);
  c.shared("is_player_detected", &pathFollower::is_player_detected);
}

// ---------------------------------------------------------------------------------------------
// l2_charWalk

void l2_charWalk::Start() {
  is_Sound1 = false;
  is_strt_Walk = true;
  take_agent();
  ph::Debug::Log("Start");
}

void l2_charWalk::Update() {
  // The result scene comes 2 s after the catch, which leaves that long for the level_endPlayer
  // object shown by walk_step.
  if (walk_step(is_player_detected) == ph_teacher::WalkStep::Caught) Invoke("load_next", 2.f);
}

void l2_charWalk::load_next() {
  ph::Debug::Log("level failed activate");
  ph::SceneManager::LoadScene("level_end");
}

void l2_charWalk::describe(ph::ClassBuilder<l2_charWalk>& c) {
  describe_walker(c);
  c.waypoints("path", &l2_charWalk::path).field("reachDistance", &l2_charWalk::reachDistance);
  c.field("detected_sound", &l2_charWalk::detected_sound).field("killSound", &l2_charWalk::killSound);
  c.shared("is_player_detected", &l2_charWalk::is_player_detected);
}
