#include "teacher/route_scripts.h"

#include <glm/geometric.hpp>

#include "level/camera_follow.h"
#include "level/level_handeling.h"
#include "platform/app.h"
#include "platform/prefs.h"
#include "platform/scene.h"

PH_REGISTER(l2_pathFollowerStrt)
PH_REGISTER(l3_pathFollowerStrt)
PH_REGISTER(M2l1_pathFollowerStrt)
PH_REGISTER(M2l2_pathFollowerStart)
PH_REGISTER(M2l3_pathFollowerStart)
PH_REGISTER(M3l1_pathFollowerStrt)
PH_REGISTER(M3l2_pathFollowerStart)
PH_REGISTER(M3l3_pathFollowerStart)
PH_REGISTER(l2_pathFollowerEnd)
PH_REGISTER(l3_pathFollowerEnd)
PH_REGISTER(M2l1_pathFollowerEnd)
PH_REGISTER(M2l2_pathFollowerEnd)
PH_REGISTER(M2l3_pathFollowerEnd)
PH_REGISTER(M3l1_pathFollowerEnd)
PH_REGISTER(M3l2_pathFollowerEnd)
PH_REGISTER(M3l3_pathFollowerEnd)
PH_REGISTER(M3l4_pathFollowerEnd)


// =============================================================================================
// The shared steps

namespace ph_teacher {

template <class Self> void route_script<Self>::route_start(float speed) {
  is_stop = false;
  ph::GameObject& self = this->game_object();
  agent = self.template get<ph::NavAgent>();
  if (!agent) ph::Debug::Log(self.path() + ": no NavAgent; the route cannot be walked");
  set_speed(speed);
  ph::Animator* a = self.template get<ph::Animator>();
  if (!a) a = self.template get_in_children<ph::Animator>();
  animator_ = a;
}

template <class Self> bool route_script<Self>::route_step() {
  reached_ = false;
  if (is_stop) return false;
  if (currentPoint < 0 || currentPoint >= static_cast<int>(path.size())) return false;  // no wrap-around
  const GO& point = path[static_cast<size_t>(currentPoint)];
  if (!point) {  // a missing waypoint counts as passed
    ++currentPoint;
    reached_ = true;
    return true;
  }
  ph::Vec3 goal = point->transform().position();
  ph::Vec3 gap = goal - this->transform().position();
  if (agent) agent->SetDestination(goal);
  if (glm::length(gap) < reachDistance) {
    ++currentPoint;
    reached_ = true;
  }
  return true;
}

template <class Self> void route_script<Self>::set_bool(const char* parameter, bool value) {
  if (animator_) animator_->SetBool(parameter, value);
}

template <class Self> void route_script<Self>::set_speed(float s) {
  if (agent) agent->set_speed(s);
}

template <class Self> camera_follow* route_script<Self>::follow() const {
  camera_follow* f = camera ? camera->template get<camera_follow>() : nullptr;
  if (!f && !warned_camera_) {
    warned_camera_ = true;
    ph::Debug::Log(this->game_object().path() + ": no follow camera to move");
  }
  return f;
}

template <class Self> void route_script<Self>::offset_x(float v) {
  if (auto* f = follow()) f->offset.x = v;
}
template <class Self> void route_script<Self>::offset_y(float v) {
  if (auto* f = follow()) f->offset.y = v;
}
template <class Self> void route_script<Self>::offset_z(float v) {
  if (auto* f = follow()) f->offset.z = v;
}
template <class Self> void route_script<Self>::offset(ph::Vec3 v) {
  if (auto* f = follow()) f->offset = v;
}

template <class Self> void route_script<Self>::stop_walking() {
  set_speed(0.f);
  is_stop = true;
}

template <class Self> void route_script<Self>::load_lost() { ph::SceneManager::LoadScene("level_end"); }

template <class Self> void route_script<Self>::load_won() {
  level_handeling::is_complete = true;
  ph::SceneManager::LoadScene("level_end");
}

template <class Self>
ph::Routine route_script<Self>::sit_down(GO on_table, GO in_hand, ph::Ref<ph::AudioSource> crying,
                                         ph::Ref<ph::AudioSource> vomiting, bool level2_form) {
  set_speed(0.f);
  is_stop = true;
  if (agent) agent->set_enabled(false);  // she sits where she stands; the agent lets go of her
  if (level2_form) {
    ph::Debug::Log("sitting on chair");
    this->transform().translate({0.f, 0.f, 0.5f});
  }
  set_bool("is_sit_on_chair", true);
  co_await ph::WaitForSeconds{0.5f};
  show(on_table, false);
  show(in_hand, true);
  co_await ph::WaitForSeconds{0.5f};
  set_bool("is_drink", true);
  co_await ph::WaitForSeconds{0.5f};
  play(crying);
  set_bool("is_drink2", true);
  co_await ph::WaitForSeconds{0.5f};
  set_bool("is_drink3", true);
  co_await ph::WaitForSeconds{0.5f};
  stop(crying);
  play(vomiting);
  co_await ph::WaitForSeconds{5.f};
  if (level2_form) load_won();
}

template <class Self> void route_script<Self>::hold_yaw(float yaw) {
  this->transform().set_euler_angles({0.f, yaw, 0.f});
}

template <class Self> void route_script<Self>::describe_route(ph::ClassBuilder<Self>& c) {
  c.field("camera", &Self::camera).waypoints("path", &Self::path).field("reachDistance", &Self::reachDistance);
}

}  // namespace ph_teacher

// =============================================================================================
// Opening sequences

// --- l2_pathFollowerStrt (level 2)

void l2_pathFollowerStrt::Start() {
  is_point3 = is_point4 = false;
  route_start();
  show(bowl_on_shelf, true);
  show(bowl_n_hand, false);
  show(bowl_on_table, false);
}

void l2_pathFollowerStrt::Update() {
  if (!route_step()) return;
  if (once(is_point3, currentPoint == 3)) {
    set_bool("is_pick", true);
    show(bowl_on_shelf, false);
    show(bowl_n_hand, true);
    offset_z(1.f);
    Invoke("changex", 3.f);
    play(pickSound);
  }
  if (once(is_point4, currentPoint == 4)) {
    ph::Debug::Log("point 4");
    Invoke("Stop", 5.f);  // she walks on meanwhile
  }
}

void l2_pathFollowerStrt::changex() { offset_x(-2.f); }

void l2_pathFollowerStrt::Stop() {
  stop_walking();
  show(bowl_n_hand, false);
  show(bowl_on_table, true);
  play(pickSound);
}

void l2_pathFollowerStrt::load_next() { load_lost(); }

void l2_pathFollowerStrt::describe(ph::ClassBuilder<l2_pathFollowerStrt>& c) {
  describe_route(c);
  c.field("bowl_on_shelf", &l2_pathFollowerStrt::bowl_on_shelf).field("bowl_n_hand", &l2_pathFollowerStrt::bowl_n_hand);
  c.field("bowl_on_table", &l2_pathFollowerStrt::bowl_on_table).field("pickSound", &l2_pathFollowerStrt::pickSound);
}

// --- l3_pathFollowerStrt (level 3 and other openings)

void l3_pathFollowerStrt::Start() {
  is_point3 = false;
  route_start();
  show(char_walk, true);
  show(char_walk_cam, true);
  show(char_sit, false);
  show(char_sit_cam, false);
  i_mode = ph::PlayerPrefs::GetInt("SelectMode");
  i_level = ph::PlayerPrefs::GetInt("SelectLevel");
}

void l3_pathFollowerStrt::Update() {
  if (!route_step()) return;
  if (i_mode == 1 && i_level == 3) {
    if (once(is_point3, currentPoint == 2)) {
      is_stop = true;
      show(char_sit, true);
      show(char_walk, false);
      show(char_walk_cam, false);
      show(char_sit_cam, true);
    }
  } else if (once(is_point3, currentPoint == 3)) {
    is_stop = true;
    show(char_sit, true);
    show(char_walk, false);
    show(char_walk_cam, false);
    if (char_sit && i_level != 10) show(char_sit_cam, true);
  }
}

void l3_pathFollowerStrt::changex() { offset_x(-2.f); }
void l3_pathFollowerStrt::Stop() { stop_walking(); }
void l3_pathFollowerStrt::load_next() { load_lost(); }

void l3_pathFollowerStrt::describe(ph::ClassBuilder<l3_pathFollowerStrt>& c) {
  describe_route(c);
  c.field("char_walk", &l3_pathFollowerStrt::char_walk).field("char_sit", &l3_pathFollowerStrt::char_sit);
  c.field("char_walk_cam", &l3_pathFollowerStrt::char_walk_cam).field("char_sit_cam", &l3_pathFollowerStrt::char_sit_cam);
}

// --- M2l1_pathFollowerStrt (level 4)

void M2l1_pathFollowerStrt::Start() {
  is_point1 = false;
  route_start();
}

void M2l1_pathFollowerStrt::Update() {
  if (!route_step()) return;
  if (once(is_point1, currentPoint == 2)) {
    is_stop = true;
    set_bool("is_pick", true);
    offset({-1.7f, 0.47f, 3.35f});
  }
}

void M2l1_pathFollowerStrt::Stop() { stop_walking(); }

void M2l1_pathFollowerStrt::describe(ph::ClassBuilder<M2l1_pathFollowerStrt>& c) { describe_route(c); }

// --- M2l2_pathFollowerStart (level 5)

void M2l2_pathFollowerStart::Start() {
  is_point3 = is_point4 = false;
  route_start();
  show(pizza_on_shelf, true);
  show(pizza_in_hand, false);
  show(pizza_on_table, false);
}

void M2l2_pathFollowerStart::Update() {
  if (!route_step()) return;
  if (once(is_point3, currentPoint == 2)) {
    set_bool("is_pick", true);
    show(pizza_on_shelf, false);
    show(pizza_in_hand, true);
    offset_z(1.f);
    Invoke("changex", 3.f);
    play(pickSound);
  }
  if (once(is_point4, currentPoint == 3)) {
    ph::Debug::Log("point 4");
    Stop();
  }
}

void M2l2_pathFollowerStart::changex() { offset_x(-2.f); }

void M2l2_pathFollowerStart::Stop() {
  stop_walking();
  show(pizza_in_hand, false);
  show(pizza_on_table, true);
  play(pickSound);
}

void M2l2_pathFollowerStart::load_next() { load_lost(); }

void M2l2_pathFollowerStart::describe(ph::ClassBuilder<M2l2_pathFollowerStart>& c) {
  describe_route(c);
  c.field("pizza_on_shelf", &M2l2_pathFollowerStart::pizza_on_shelf);
  c.field("pizza_in_hand", &M2l2_pathFollowerStart::pizza_in_hand);
  c.field("pizza_on_table", &M2l2_pathFollowerStart::pizza_on_table);
  c.field("pickSound", &M2l2_pathFollowerStart::pickSound);
}

// --- M2l3_pathFollowerStart (level 6)

void M2l3_pathFollowerStart::Start() {
  is_point4 = false;
  route_start();
}

void M2l3_pathFollowerStart::Update() {
  if (!route_step()) return;
  if (once(is_point4, currentPoint == static_cast<int>(path.size()))) {
    ph::Debug::Log("point 4");
    stop_walking();
  }
}

void M2l3_pathFollowerStart::changex() { offset_x(-2.f); }
void M2l3_pathFollowerStart::load_next() { load_lost(); }

void M2l3_pathFollowerStart::describe(ph::ClassBuilder<M2l3_pathFollowerStart>& c) {
  describe_route(c);
  c.field("pickSound", &M2l3_pathFollowerStart::pickSound);
}

// --- M3l1_pathFollowerStrt (level 7)

void M3l1_pathFollowerStrt::Start() {
  is_point1 = false;
  route_start();
}

void M3l1_pathFollowerStrt::Update() {
  if (!route_step()) return;
  if (once(is_point1, currentPoint == 2)) {
    is_stop = true;
    show(camera, false);
    show(charSit, true);
    show(charwalk, false);
  }
}

void M3l1_pathFollowerStrt::Stop() { stop_walking(); }

void M3l1_pathFollowerStrt::describe(ph::ClassBuilder<M3l1_pathFollowerStrt>& c) {
  describe_route(c);
  c.field("sitCam", &M3l1_pathFollowerStrt::sitCam).field("charwalk", &M3l1_pathFollowerStrt::charwalk);
  c.field("charSit", &M3l1_pathFollowerStrt::charSit);
}

// --- M3l2_pathFollowerStart (level 8)

void M3l2_pathFollowerStart::Start() {
  route_start();
  show(cloth_in_hand, false);
}

void M3l2_pathFollowerStart::Update() {
  if (!route_step()) return;
  if (currentPoint == 2) {
    is_stop = true;
    set_bool("is_pick", true);
    show(cloth_in_hand, true);
    offset_x(-2.5f);
  }
}

void M3l2_pathFollowerStart::changex() { offset_x(-2.f); }

void M3l2_pathFollowerStart::Stop() {
  stop_walking();
  play(pickSound);
}

void M3l2_pathFollowerStart::describe(ph::ClassBuilder<M3l2_pathFollowerStart>& c) {
  describe_route(c);
  c.field("cloth_in_hand", &M3l2_pathFollowerStart::cloth_in_hand).field("pickSound", &M3l2_pathFollowerStart::pickSound);
}

// --- M3l3_pathFollowerStart (level 9)

void M3l3_pathFollowerStart::Start() {
  route_start();
  set_bool("is_pick", true);  // she walks carrying the cake
}

void M3l3_pathFollowerStart::Update() {
  if (!route_step()) return;
  if (currentPoint == 2) {
    show(cakeinhand, false);
    show(cakeOnTable, true);
    Invoke("SoundPlay", 1.f);
    is_stop = true;
    set_bool("is_idle", true);
  }
}

void M3l3_pathFollowerStart::changex() { offset_x(-2.f); }

void M3l3_pathFollowerStart::Stop() {
  stop_walking();
  play(pickSound);
}

void M3l3_pathFollowerStart::SoundPlay() { play(pickSound); }

void M3l3_pathFollowerStart::describe(ph::ClassBuilder<M3l3_pathFollowerStart>& c) {
  describe_route(c);
  c.field("cakeinhand", &M3l3_pathFollowerStart::cakeinhand).field("cakeOnTable", &M3l3_pathFollowerStart::cakeOnTable);
  c.field("pickSound", &M3l3_pathFollowerStart::pickSound);
}

// =============================================================================================
// Final sequences

// --- l2_pathFollowerEnd (level 2)

void l2_pathFollowerEnd::Start() {
  route_start();
  show(Teacher, false);
  reachDistance = 0.2f;
  currentPoint = 0;
}

void l2_pathFollowerEnd::Update() {
  if (is_stop) {
    hold_yaw(kYaw);
    return;
  }
  if (!route_step()) return;
  if (reached_) ph::Debug::Log("Incrementing path : " + std::to_string(currentPoint));
  if (currentPoint == 2) {
    offset_z(0.f);
    offset_x(-2.f);
  }
  if (currentPoint >= static_cast<int>(path.size())) {
    ph::Debug::Log("current point = path lenght");
    StartCoroutine(Stop());
  }
}

ph::Routine l2_pathFollowerEnd::Stop() { return sit_down(bowl_on_table, bowl_in_hand, crying, vomiting, true); }

void l2_pathFollowerEnd::load_next() { load_won(); }

void l2_pathFollowerEnd::describe(ph::ClassBuilder<l2_pathFollowerEnd>& c) {
  describe_route(c);
  c.field("crying", &l2_pathFollowerEnd::crying).field("vomiting", &l2_pathFollowerEnd::vomiting);
  c.field("bowl_on_table", &l2_pathFollowerEnd::bowl_on_table).field("bowl_in_hand", &l2_pathFollowerEnd::bowl_in_hand);
  c.field("Teacher", &l2_pathFollowerEnd::Teacher);
}

// --- l3_pathFollowerEnd (level 3)

void l3_pathFollowerEnd::Start() {
  is_point3 = false;
  route_start();
  show(teacher, false);
}

void l3_pathFollowerEnd::Update() {
  if (!route_step()) return;
  if (once(is_point3, currentPoint == 2)) {
    is_stop = true;
    set_bool("is_pick", true);
    play(Crying);
    Invoke("load_next", 5.f);
  }
}

void l3_pathFollowerEnd::changex() { offset_x(-2.f); }
void l3_pathFollowerEnd::Stop() { stop_walking(); }
void l3_pathFollowerEnd::load_next() { load_won(); }

void l3_pathFollowerEnd::describe(ph::ClassBuilder<l3_pathFollowerEnd>& c) {
  describe_route(c);
  c.field("Crying", &l3_pathFollowerEnd::Crying).field("teacher", &l3_pathFollowerEnd::teacher);
}

// --- M2l1_pathFollowerEnd (level 4)

void M2l1_pathFollowerEnd::Start() {
  is_point3 = false;
  route_start();
  show(Teacher, false);
}

void M2l1_pathFollowerEnd::Update() {
  if (!route_step()) return;
  if (once(is_point3, currentPoint == 2)) {
    is_stop = true;
    set_bool("is_pick", true);
    play(Crying);
    Invoke("load_next", 5.f);
  }
}

void M2l1_pathFollowerEnd::changex() { offset_x(-2.f); }
void M2l1_pathFollowerEnd::Stop() { stop_walking(); }
// Level 4 is won by the player's final-sequence timer (22 s); her crying does not cut it short.
void M2l1_pathFollowerEnd::load_next() {}

void M2l1_pathFollowerEnd::describe(ph::ClassBuilder<M2l1_pathFollowerEnd>& c) {
  describe_route(c);
  c.field("Crying", &M2l1_pathFollowerEnd::Crying).field("Teacher", &M2l1_pathFollowerEnd::Teacher);
}

// --- M2l2_pathFollowerEnd (level 5)

void M2l2_pathFollowerEnd::Start() {
  route_start();
  reachDistance = 0.2f;
  currentPoint = 0;
}

void M2l2_pathFollowerEnd::Update() {
  if (is_stop) {
    hold_yaw(kYaw);
    return;
  }
  if (!route_step()) return;
  if (currentPoint == 2) offset({0.f, 2.f, -2.f});
  if (currentPoint >= static_cast<int>(path.size())) StartCoroutine(Stop());
}

// The pizza form ends after the vomiting: level 5 is won by the player's 25 s timer.
ph::Routine M2l2_pathFollowerEnd::Stop() { return sit_down(pizza_on_table, pizza_in_hand, crying, vomiting, false); }

void M2l2_pathFollowerEnd::load_next() { load_won(); }

void M2l2_pathFollowerEnd::describe(ph::ClassBuilder<M2l2_pathFollowerEnd>& c) {
  describe_route(c);
  c.field("crying", &M2l2_pathFollowerEnd::crying).field("vomiting", &M2l2_pathFollowerEnd::vomiting);
  c.field("pizza_on_table", &M2l2_pathFollowerEnd::pizza_on_table);
  c.field("pizza_in_hand", &M2l2_pathFollowerEnd::pizza_in_hand);
}

// --- M2l3_pathFollowerEnd (level 6)

void M2l3_pathFollowerEnd::Start() {
  is_point3 = is_point4 = false;
  route_start();
}

void M2l3_pathFollowerEnd::Update() {
  if (!route_step()) return;
  if (once(is_point3, currentPoint == 2)) {
    offset_y(1.5f);
    offset_z(-2.f);
  }
  if (once(is_point4, currentPoint == 3)) {
    is_stop = true;
    set_bool("is_pick", true);
    play(Crying);
    Invoke("load_next", 2.5f);
  }
}

void M2l3_pathFollowerEnd::changex() { offset_x(-2.f); }
void M2l3_pathFollowerEnd::Stop() { stop_walking(); }
void M2l3_pathFollowerEnd::load_next() { load_won(); }

void M2l3_pathFollowerEnd::describe(ph::ClassBuilder<M2l3_pathFollowerEnd>& c) {
  describe_route(c);
  c.field("Crying", &M2l3_pathFollowerEnd::Crying);
}

// --- M3l1_pathFollowerEnd (level 7)

void M3l1_pathFollowerEnd::Start() {
  is_point3 = false;
  route_start();
}

void M3l1_pathFollowerEnd::Update() {
  if (!route_step()) return;
  if (once(is_point3, currentPoint == 2)) {
    is_stop = true;
    show(charSit, true);
    show(sitCam, true);
    show(walkCam, false);
    show(charWalk, false);
  }
}

void M3l1_pathFollowerEnd::changex() { offset_x(-2.f); }
void M3l1_pathFollowerEnd::Stop() { stop_walking(); }

void M3l1_pathFollowerEnd::describe(ph::ClassBuilder<M3l1_pathFollowerEnd>& c) {
  describe_route(c);
  c.field("charSit", &M3l1_pathFollowerEnd::charSit).field("charWalk", &M3l1_pathFollowerEnd::charWalk);
  c.field("sitCam", &M3l1_pathFollowerEnd::sitCam).field("walkCam", &M3l1_pathFollowerEnd::walkCam);
  c.field("Crying", &M3l1_pathFollowerEnd::Crying);
}

// --- M3l2_pathFollowerEnd (level 8)

void M3l2_pathFollowerEnd::Start() {
  route_start(kSpeed);
  reachDistance = 0.2f;
  currentPoint = 0;
}

void M3l2_pathFollowerEnd::Update() {
  if (!route_step()) return;
  if (currentPoint == 2) {
    is_stop = true;
    set_bool("is_pick", true);
    play(crying);
  }
}

void M3l2_pathFollowerEnd::load_next() { load_won(); }

void M3l2_pathFollowerEnd::describe(ph::ClassBuilder<M3l2_pathFollowerEnd>& c) {
  describe_route(c);
  c.field("crying", &M3l2_pathFollowerEnd::crying).field("vomiting", &M3l2_pathFollowerEnd::vomiting);
}

// --- M3l3_pathFollowerEnd (level 9) and M3l4_pathFollowerEnd (level 10)

namespace {
template <class S> void describe_seated_end(ph::ClassBuilder<S>& c) {
  c.field("charwalkCam", &S::charwalkCam).field("charwalk", &S::charwalk);
  c.field("charSitCam", &S::charSitCam).field("charSit", &S::charSit).field("Crying", &S::Crying);
}
template <class S> void own_changex(S& s) {
  if (auto* f = s.template get<camera_follow>()) f->offset.x = -2.f;
  else ph::Debug::Log(s.game_object().path() + ": no follow camera on this object");
}
}  // namespace

void M3l3_pathFollowerEnd::Start() {
  is_point4 = false;
  route_start();
}

void M3l3_pathFollowerEnd::Update() {
  if (!route_step()) return;
  if (once(is_point4, currentPoint == 2)) {
    is_stop = true;
    show(charwalkCam, false);
    show(charSitCam, true);
    show(charSit, true);
    show(charwalk, false);
  }
}

void M3l3_pathFollowerEnd::changex() { own_changex(*this); }
void M3l3_pathFollowerEnd::Stop() { stop_walking(); }
void M3l3_pathFollowerEnd::load_next() { load_won(); }

void M3l3_pathFollowerEnd::describe(ph::ClassBuilder<M3l3_pathFollowerEnd>& c) {
  describe_route(c);
  describe_seated_end(c);
}

void M3l4_pathFollowerEnd::Start() {
  is_point4 = false;
  route_start();
}

void M3l4_pathFollowerEnd::Update() {
  if (!route_step()) return;
  if (once(is_point4, currentPoint == 3)) {
    is_stop = true;
    show(charwalkCam, false);
    show(charSit, true);
    show(charwalk, false);
  }
}

void M3l4_pathFollowerEnd::changex() { own_changex(*this); }
void M3l4_pathFollowerEnd::Stop() { stop_walking(); }
void M3l4_pathFollowerEnd::load_next() { load_won(); }

void M3l4_pathFollowerEnd::describe(ph::ClassBuilder<M3l4_pathFollowerEnd>& c) {
  describe_route(c);
  describe_seated_end(c);
}
