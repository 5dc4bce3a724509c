/*
 * Runs scripted walks from tables. Each class returns a constant table from staging_table: rows
 * tied to the number of waypoints passed, actions for its named operations, and in some classes
 * start actions or a timed routine. The templates at the top interpret it: Start resets the state,
 * Update advances along the path and runs the rows that match, and perform runs the actions of one
 * operation, which rows often schedule by name. The state between frames is currentPoint, is_stop
 * and fired_. To change a walk, edit its table; to change what a row means, edit Update, which
 * affects all the classes.
 */
#include "teacher/route_scripts.h"

#include <glm/geometric.hpp>

#include <initializer_list>

#include "level/staging_words.h"
#include "platform/app.h"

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

using namespace ph_teacher;
using staging::agent_speed;
using staging::anim;
using staging::log;

// ---------------------------------------------------------------------------------------------
// The walk every script shares

namespace ph_teacher {

// Clears the state of an earlier run before the start actions, which therefore find the agent
// fetched and its speed set. A positive start_reach replaces the scene's reachDistance and also
// sends the walk back to waypoint 0; otherwise both keep their values.
template <class Self> void route_script<Self>::Start() {
  const RouteStaging<Self>& st = Self::staging_table();
  fired_ = 0;
  is_stop = false;
  ph::GameObject& own = this->game_object();
  agent = own.template get<ph::NavAgent>();
  if (agent) agent->set_speed(st.speed);
  else ph::Debug::Log(own.path() + ": no NavAgent; the route cannot be walked");
  if (st.start_reach > 0) {
    reachDistance = st.start_reach;
    currentPoint = 0;
  }
  staging::run(self(), st.start);
}

template <class Self> void route_script<Self>::Update() {
  const RouteStaging<Self>& st = Self::staging_table();
  bool reached = false;
  // route_step returns false once the count has left the path, so a kRouteEnd row matches just in
  // the frame that passes the last waypoint. With 4 waypoints the count goes from 3 to 4 and the
  // row runs; in the next frame Update returns here.
  if (!is_stop && !route_step(reached)) return;
  // Taken before the loop, so a row that stops her does not cut off the rows after it in the same
  // frame. The kWhileStopped rows begin with the next one.
  const bool stopped_before = is_stop;
  for (size_t i = 0; i < st.rows.size(); ++i) {
    const RouteRow<Self>& r = st.rows[i];
    bool now = false;
    if (stopped_before) now = r.count == kWhileStopped;
    else if (r.count == kEveryReach) now = reached;
    else if (r.count == kRouteEnd) now = currentPoint >= static_cast<int>(path.size());
    else now = r.count >= 0 && currentPoint == r.count;
    // The condition is asked before the once bit is set, so a row that it refuses stays unspent
    // and can still run in a later frame while the count matches.
    if (!now || (r.when && !(self().*r.when)())) continue;
    if (r.once) {
      if (fired_ & (1u << i)) continue;
      // Row i owns bit i of fired_, so the order of the rows is part of the state, and the table
      // macro limits a table to 32 rows.
      fired_ |= 1u << i;
    }
    staging::run(self(), r.actions);
  }
}

// Aims the agent at the current waypoint and counts it as passed when the object is strictly
// nearer than reachDistance. At most one waypoint is passed per call, so rows see each count for
// at least one frame. The next waypoint becomes the destination in the following frame.
template <class Self> bool route_script<Self>::route_step(bool& reached) {
  if (currentPoint < 0 || currentPoint >= static_cast<int>(path.size())) return false;  // no wrap-around
  const GO& point = path[static_cast<size_t>(currentPoint)];
  if (!point) {  // a missing waypoint counts as passed
    ++currentPoint;
    reached = true;
    return true;
  }
  ph::Vec3 goal = point->transform().position();
  ph::Vec3 gap = goal - this->transform().position();
  if (agent) agent->SetDestination(goal);
  if (glm::length(gap) < reachDistance) {
    ++currentPoint;
    reached = true;
  }
  return true;
}

// Finds the operation by name in the class's table. An operation that should do nothing still
// needs a row with an empty action list; without one it is reported.
template <class Self> void route_script<Self>::perform(ph::OperationName<Self> op) {
  if (const auto* h = staging::find(Self::staging_table().operations, op.name)) staging::run(self(), h->actions);
  else staging::report(*this, "no row for the operation " + std::string(op.name));
}

template <class Self> ph::ClassBuilder<Self>& route_script<Self>::describe_route(ph::ClassBuilder<Self>& c) {
  return c.field("camera", &Self::camera).waypoints("path", &Self::path).field("reachDistance", &Self::reachDistance);
}

}  // namespace ph_teacher

// The rows of one class: `Staged` names it for the words of staging_words.h.
#define ROUTE_TABLE(cls)                          \
  using Staged = cls;                             \
  using A [[maybe_unused]] = staging::Action<cls>; \
  using Row [[maybe_unused]] = RouteRow<cls>;     \
  using Op [[maybe_unused]] = staging::Handler<cls>

namespace {
// Rows several classes share, by the same field names.
template <class S> struct Shared {
  using Staged = S;
  using A = staging::Action<S>;
  using Op = staging::Handler<S>;
  static constexpr A changex[] = {S::offset_x(-2.f)};
  static constexpr A own_changex[] = {S::own_offset_x(-2.f)};
  static constexpr A stop_walking[] = {agent_speed(0.f), S::stop()};
  static constexpr A lose[] = {staging::lose()};
  static constexpr A win[] = {staging::win()};
  // The operations of the walkers that end the level won, and of those that end it lost.
  static constexpr Op walk_win[] = {{"changex", changex}, {"Stop", stop_walking}, {"load_next", win}};
  static constexpr Op walk_lose[] = {{"changex", changex}, {"Stop", stop_walking}, {"load_next", lose}};
  static constexpr Op own_camera_win[] = {{"changex", own_changex}, {"Stop", stop_walking}, {"load_next", win}};
  static constexpr Op stop_only[] = {{"Stop", stop_walking}};
  // Levels 3 and 4: at count 2 she stops, picks up and cries; "load_next" 5 s later.
  static constexpr A cry[] = {S::stop(), anim("is_pick", true), PLAY(Crying), S::schedule("load_next", 5.f)};
  // A row gives the count, whether it runs once, its actions and an optional condition. The count
  // is that of waypoints passed, so 2 means that indices 0 and 1 are behind her and she is heading
  // for index 2.
  static constexpr RouteRow<S> cry_at_two[] = {{2, true, cry}};
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening sequences

// The table of a class, once its operations are known to have their rows.
#define ROUTE_TABLE_IS(...)                                                     \
  static constexpr RouteStaging<Staged> table{__VA_ARGS__};                    \
  static_assert(staging::handles_every_operation<Staged>(table.operations)); \
  static_assert(table.rows.size() <= 32, "once rows are kept as bits");     \
  return table

namespace {
// The openings of levels 2 and 5: a prop from the shelf to her hand (with the pick sound and the
// camera moving in), then onto the table by Stop.
template <class S> struct Carry {
  // The sizes match the lists that carry returns. A longer list does not compile, while a shorter
  // one leaves empty actions at the end, so change both together.
  staging::Action<S> start[3], pick[6], stop[5];
};
// Builds the three action lists from pointers to members, so one function serves the bowl and the
// pizza. Exactly one of the three props is shown after each list: the shelf's after start, the
// hand's after pick, the table's after stop. The camera shift "changex" follows 3 s after the
// pick.
template <class S>
constexpr Carry<S> carry(staging::GO S::*shelf, std::string_view shelf_name, staging::GO S::*hand,
                         std::string_view hand_name, staging::GO S::*table, std::string_view table_name) {
  using staging::Kind;
  using A = staging::Action<S>;
  const A on_shelf{.kind = Kind::Show, .name = shelf_name, .object = shelf};
  const A off_shelf{.kind = Kind::Hide, .name = shelf_name, .object = shelf};
  const A in_hand{.kind = Kind::Show, .name = hand_name, .object = hand};
  const A out_of_hand{.kind = Kind::Hide, .name = hand_name, .object = hand};
  const A on_table{.kind = Kind::Show, .name = table_name, .object = table};
  const A off_table{.kind = Kind::Hide, .name = table_name, .object = table};
  const A sound{.kind = Kind::Play, .name = "pickSound", .sound = &S::pickSound};
  return {{on_shelf, out_of_hand, off_table},
          {anim("is_pick", true), off_shelf, in_hand, S::offset(staging::Z, {0.f, 0.f, 1.f}),
           S::schedule("changex", 3.f), sound},
          {agent_speed(0.f), S::stop(), out_of_hand, on_table, sound}};
}
// Passes each member twice, as pointer and as text, so the name in the action cannot drift from
// the field it stands for.
#define CARRIED(shelf, hand, table) &Staged::shelf, #shelf, &Staged::hand, #hand, &Staged::table, #table
}  // namespace

// At count 3 she takes the bowl, and "changex" follows 3 s later. Count 4 schedules "Stop" in 5 s,
// and that operation moves the bowl from her hand to the table. No row schedules "load_next"; the
// call has to come from elsewhere.
const RouteStaging<l2_pathFollowerStrt>& l2_pathFollowerStrt::staging_table() {
  ROUTE_TABLE(l2_pathFollowerStrt);
  static constexpr auto bowl = carry<Staged>(CARRIED(bowl_on_shelf, bowl_n_hand, bowl_on_table));
  static constexpr A at4[] = {log("point 4"), schedule("Stop", 5.f)};  // she walks on meanwhile
  static constexpr Row rows[] = {{3, true, bowl.pick}, {4, true, at4}};
  static constexpr Op ops[] = {
      {"changex", Shared<Staged>::changex}, {"Stop", bowl.stop}, {"load_next", Shared<Staged>::lose}};
  ROUTE_TABLE_IS(.start = bowl.start, .rows = rows, .operations = ops);
}

const RouteStaging<l3_pathFollowerStrt>& l3_pathFollowerStrt::staging_table() {
  ROUTE_TABLE(l3_pathFollowerStrt);
  // The preferences are read in Start, so i_mode and i_level are filled before Update asks the
  // first row condition.
  static constexpr A start[] = {optional(SHOW(char_walk)), optional(SHOW(char_walk_cam)), optional(HIDE(char_sit)),
                                optional(HIDE(char_sit_cam)), READ_PREF(i_mode, "SelectMode"),
                                READ_PREF(i_level, "SelectLevel")};
  static constexpr A sit[] = {Staged::stop(), optional(SHOW(char_sit)), HIDE(char_walk), HIDE(char_walk_cam)};
  static constexpr A sit_with_camera[] = {Staged::stop(), optional(SHOW(char_sit)), HIDE(char_walk),
                                          HIDE(char_walk_cam), optional(SHOW(char_sit_cam))};
  // The condition in the fourth place chooses between rows. If the first one applies, she sits at
  // count 2; with is_stop set, the count no longer advances and the rows for count 3 are not
  // reached. Otherwise the two rows for count 3 differ in whether the seated camera is shown.
  static constexpr Row rows[] = {
      {2, true, sit_with_camera, &Staged::level3_of_mode1},
      {3, true, sit_with_camera, &Staged::seated_camera},
      {3, true, sit, &Staged::no_seated_camera},
  };
  ROUTE_TABLE_IS(.start = start, .rows = rows, .operations = Shared<Staged>::walk_lose);
}

// One row does the whole scene at count 2. Stop is the single operation in its table, so the
// shared stop_only list is enough.
const RouteStaging<M2l1_pathFollowerStrt>& M2l1_pathFollowerStrt::staging_table() {
  ROUTE_TABLE(M2l1_pathFollowerStrt);
  static constexpr A at2[] = {Staged::stop(), anim("is_pick", true), offset(staging::XYZ, {-1.7f, 0.47f, 3.35f})};
  static constexpr Row rows[] = {{2, true, at2}};
  ROUTE_TABLE_IS(.rows = rows, .operations = Shared<Staged>::stop_only);
}

const RouteStaging<M2l2_pathFollowerStart>& M2l2_pathFollowerStart::staging_table() {
  ROUTE_TABLE(M2l2_pathFollowerStart);
  static constexpr auto pizza = carry<Staged>(CARRIED(pizza_on_shelf, pizza_in_hand, pizza_on_table));
  // Calls Stop without the 5 s delay of the bowl version, so the pizza goes to the table as soon
  // as count 3 is reached. "changex" still counts its 3 s from the pick at count 2.
  static constexpr A at3[] = {log("point 4"), CALL(Stop)};
  static constexpr Op ops[] = {
      {"changex", Shared<Staged>::changex}, {"Stop", pizza.stop}, {"load_next", Shared<Staged>::lose}};
  static constexpr Row rows[] = {{2, true, pizza.pick}, {3, true, at3}};
  ROUTE_TABLE_IS(.start = pizza.start, .rows = rows, .operations = ops);
}

const RouteStaging<M2l3_pathFollowerStart>& M2l3_pathFollowerStart::staging_table() {
  ROUTE_TABLE(M2l3_pathFollowerStart);
  static constexpr A at_end[] = {log("point 4"), agent_speed(0.f), Staged::stop()};
  // Tied to the end of the path and not to a number, so waypoints added in the scene move the stop
  // with them.
  static constexpr Row rows[] = {{kRouteEnd, true, at_end}};  // the whole route is walked
  static constexpr Op ops[] = {{"changex", Shared<Staged>::changex}, {"load_next", Shared<Staged>::lose}};
  ROUTE_TABLE_IS(.rows = rows, .operations = ops);
}

const RouteStaging<M3l1_pathFollowerStrt>& M3l1_pathFollowerStrt::staging_table() {
  ROUTE_TABLE(M3l1_pathFollowerStrt);
  // Her walk ends in a swap of models: the walking one and the route's camera are hidden, and the
  // seated one is shown.
  static constexpr A at2[] = {Staged::stop(), HIDE(camera), SHOW(charSit), HIDE(charwalk)};
  static constexpr Row rows[] = {{2, true, at2}};
  ROUTE_TABLE_IS(.rows = rows, .operations = Shared<Staged>::stop_only);
}

const RouteStaging<M3l2_pathFollowerStart>& M3l2_pathFollowerStart::staging_table() {
  ROUTE_TABLE(M3l2_pathFollowerStart);
  static constexpr A start[] = {HIDE(cloth_in_hand)};
  static constexpr A at2[] = {Staged::stop(), anim("is_pick", true), SHOW(cloth_in_hand), offset_x(-2.5f)};
  // The row is not marked once. It is the stop that keeps it from repeating: with is_stop set,
  // Update considers nothing but kWhileStopped rows. Taking the stop out of at2 would run it in
  // every frame at count 2.
  static constexpr Row rows[] = {{2, false, at2}};
  static constexpr A stop[] = {agent_speed(0.f), Staged::stop(), PLAY(pickSound)};
  static constexpr Op ops[] = {{"changex", Shared<Staged>::changex}, {"Stop", stop}};
  ROUTE_TABLE_IS(.start = start, .rows = rows, .operations = ops);
}

const RouteStaging<M3l3_pathFollowerStart>& M3l3_pathFollowerStart::staging_table() {
  ROUTE_TABLE(M3l3_pathFollowerStart);
  static constexpr A start[] = {anim("is_pick", true)};  // she walks carrying the cake
  // The cake changes from hand to table at once, and its sound follows 1 s later through the
  // "SoundPlay" operation. The name in schedule must match the row in ops.
  static constexpr A at2[] = {HIDE(cakeinhand), SHOW(cakeOnTable), schedule("SoundPlay", 1.f), Staged::stop(),
                              anim("is_idle", true)};
  static constexpr Row rows[] = {{2, false, at2}};
  static constexpr A stop[] = {agent_speed(0.f), Staged::stop(), PLAY(pickSound)};
  static constexpr A sound[] = {PLAY(pickSound)};
  static constexpr Op ops[] = {{"changex", Shared<Staged>::changex}, {"Stop", stop}, {"SoundPlay", sound}};
  ROUTE_TABLE_IS(.start = start, .rows = rows, .operations = ops);
}

// ---------------------------------------------------------------------------------------------
// Final sequences

namespace {
// The sit-down routine of levels 2 and 5: chair, bowl or pizza to hand, drink, cry, vomit. The
// level-2 form logs, moves onto the chair and wins at the end; the pizza form just ends.
template <class S> struct SitDown {
  // A fixed array, because the list is built at compile time. The longer chair form uses 3 + 2 +
  // 15 + 1 = 21 of the 24 places and the pizza form 18; running past the end would fail to
  // compile.
  staging::Action<S> items[24]{};
  size_t count = 0;
  constexpr void add(staging::Action<S> a) { items[count++] = a; }
  // Covers the filled places alone, so the empty actions at the tail are not part of the routine.
  constexpr std::span<const staging::Action<S>> actions() const { return {items, count}; }
};

// Joins the steps into one timed list. Counted by its waits, the crying starts at 1.5 s and stops
// at 2.5 s, when the vomiting begins, and the routine ends at 5 x 0.5 + 5 = 7.5 s. The caller
// passes the prop and sound actions because the two classes have different fields.
template <class S>
constexpr SitDown<S> sit_down(staging::Action<S> hide_on_table, staging::Action<S> show_in_hand,
                              staging::Action<S> cry, staging::Action<S> cry_stop, staging::Action<S> vomit,
                              bool chair_form) {
  using staging::wait;
  using L = std::initializer_list<staging::Action<S>>;
  SitDown<S> r;
  // The agent is stopped and disabled ahead of the chair form's move, so navigation does not steer
  // her while she is shifted by 0.5 onto the chair.
  for (const staging::Action<S>& a : L{agent_speed(0.f), S::stop(), staging::agent_enable(false)}) r.add(a);
  if (chair_form) {
    r.add(log("sitting on chair"));
    r.add(staging::move({0.f, 0.f, 0.5f}));
  }
  for (const staging::Action<S>& a : L{anim("is_sit_on_chair", true), wait(0.5f), hide_on_table, show_in_hand,
                                       wait(0.5f), anim("is_drink", true), wait(0.5f), cry, anim("is_drink2", true),
                                       wait(0.5f), anim("is_drink3", true), wait(0.5f), cry_stop, vomit, wait(5.f)})
    r.add(a);
  if (chair_form) r.add(staging::win());
  return r;
}
}  // namespace

const RouteStaging<l2_pathFollowerEnd>& l2_pathFollowerEnd::staging_table() {
  ROUTE_TABLE(l2_pathFollowerEnd);
  static constexpr A start[] = {HIDE(Teacher)};
  static constexpr A facing[] = {staging::hold_yaw(270.f)};
  static constexpr A reach[] = {staging::log_number<Staged>("Incrementing path : ", &Staged::currentPoint)};
  static constexpr A at2[] = {offset(staging::Z | staging::X, {-2.f, 0.f, 0.f})};
  static constexpr A at_end[] = {log("current point = path lenght"), START(Stop)};
  // The four rows in order: hold the yaw while stopped, log each waypoint passed, set the offset
  // at count 2, and start the routine at the end. The count is raised before the rows run, so the
  // first waypoint logs 1. In the last frame of a 4-waypoint path both the log, with 4, and the
  // start of the routine run.
  static constexpr Row rows[] = {
      {kWhileStopped, false, facing}, {kEveryReach, false, reach}, {2, false, at2}, {kRouteEnd, false, at_end}};
  // sit is static, so the span returned by actions() stays valid after this function returns.
  static constexpr auto sit = sit_down<Staged>(HIDE(bowl_on_table), SHOW(bowl_in_hand), PLAY(crying), SILENCE(crying),
                                               PLAY(vomiting), true);
  static constexpr Op ops[] = {{"load_next", Shared<Staged>::win}};
  ROUTE_TABLE_IS(.start_reach = 0.2f, .start = start, .rows = rows, .operations = ops, .routine = sit.actions());
}

// Built from shared rows: at count 2 she stops and cries, and 5 s later "load_next" wins the
// level.
const RouteStaging<l3_pathFollowerEnd>& l3_pathFollowerEnd::staging_table() {
  ROUTE_TABLE(l3_pathFollowerEnd);
  static constexpr A start[] = {HIDE(teacher)};
  ROUTE_TABLE_IS(.start = start, .rows = Shared<Staged>::cry_at_two, .operations = Shared<Staged>::walk_win);
}

// Her load_next does nothing: the player's final-sequence timer ends level 4.
const RouteStaging<M2l1_pathFollowerEnd>& M2l1_pathFollowerEnd::staging_table() {
  ROUTE_TABLE(M2l1_pathFollowerEnd);
  static constexpr A start[] = {HIDE(Teacher)};
  // The shared cry row still schedules "load_next" after 5 s. The empty action list lets perform
  // find the operation and do nothing, where a missing row would be reported.
  static constexpr Op ops[] = {
      {"changex", Shared<Staged>::changex}, {"Stop", Shared<Staged>::stop_walking}, {"load_next", {}}};
  ROUTE_TABLE_IS(.start = start, .rows = Shared<Staged>::cry_at_two, .operations = ops);
}

const RouteStaging<M2l2_pathFollowerEnd>& M2l2_pathFollowerEnd::staging_table() {
  ROUTE_TABLE(M2l2_pathFollowerEnd);
  static constexpr A facing[] = {staging::hold_yaw(180.f)};
  static constexpr A at2[] = {offset(staging::XYZ, {0.f, 2.f, -2.f})};
  static constexpr A at_end[] = {START(Stop)};
  // The offset row runs in every frame at count 2, since it neither stops her nor is marked once.
  // The yaw of 180 is held from the frame after the routine's stop.
  static constexpr Row rows[] = {{kWhileStopped, false, facing}, {2, false, at2}, {kRouteEnd, false, at_end}};
  // The pizza form ends after the vomiting: level 5 is won by the player's 25 s timer.
  static constexpr auto sit = sit_down<Staged>(HIDE(pizza_on_table), SHOW(pizza_in_hand), PLAY(crying),
                                               SILENCE(crying), PLAY(vomiting), false);
  static constexpr Op ops[] = {{"load_next", Shared<Staged>::win}};
  ROUTE_TABLE_IS(.start_reach = 0.2f, .rows = rows, .operations = ops, .routine = sit.actions());
}

const RouteStaging<M2l3_pathFollowerEnd>& M2l3_pathFollowerEnd::staging_table() {
  ROUTE_TABLE(M2l3_pathFollowerEnd);
  static constexpr A at2[] = {offset(staging::Y | staging::Z, {0.f, 1.5f, -2.f})};
  // The shared walk_win list turns the "load_next" scheduled here into the win, 2.5 s after count
  // 3.
  static constexpr A at3[] = {Staged::stop(), anim("is_pick", true), PLAY(Crying), schedule("load_next", 2.5f)};
  static constexpr Row rows[] = {{2, true, at2}, {3, true, at3}};
  ROUTE_TABLE_IS(.rows = rows, .operations = Shared<Staged>::walk_win);
}

const RouteStaging<M3l1_pathFollowerEnd>& M3l1_pathFollowerEnd::staging_table() {
  ROUTE_TABLE(M3l1_pathFollowerEnd);
  static constexpr A at2[] = {Staged::stop(), SHOW(charSit), SHOW(sitCam), HIDE(walkCam), HIDE(charWalk)};
  static constexpr Row rows[] = {{2, true, at2}};
  // There is no "load_next" here, so this table does not end the level: it stops at the swap to
  // the seated model and camera.
  static constexpr Op ops[] = {{"changex", Shared<Staged>::changex}, {"Stop", Shared<Staged>::stop_walking}};
  ROUTE_TABLE_IS(.rows = rows, .operations = ops);
}

const RouteStaging<M3l2_pathFollowerEnd>& M3l2_pathFollowerEnd::staging_table() {
  ROUTE_TABLE(M3l2_pathFollowerEnd);
  static constexpr A at2[] = {Staged::stop(), anim("is_pick", true), PLAY(crying)};
  static constexpr Row rows[] = {{2, false, at2}};
  static constexpr Op ops[] = {{"load_next", Shared<Staged>::win}};
  // Sets its own agent speed of 1.5, which Start applies, and a reach of 0.2. No row schedules
  // "load_next", so the win waits for a call from elsewhere.
  ROUTE_TABLE_IS(.speed = 1.5f, .start_reach = 0.2f, .rows = rows, .operations = ops);
}

const RouteStaging<M3l3_pathFollowerEnd>& M3l3_pathFollowerEnd::staging_table() {
  ROUTE_TABLE(M3l3_pathFollowerEnd);
  static constexpr A at2[] = {Staged::stop(), HIDE(charwalkCam), SHOW(charSitCam), SHOW(charSit), HIDE(charwalk)};
  static constexpr Row rows[] = {{2, true, at2}};
  // own_camera_win differs from walk_win in "changex" alone, which uses own_offset_x in place of
  // offset_x.
  ROUTE_TABLE_IS(.rows = rows, .operations = Shared<Staged>::own_camera_win);
}

const RouteStaging<M3l4_pathFollowerEnd>& M3l4_pathFollowerEnd::staging_table() {
  ROUTE_TABLE(M3l4_pathFollowerEnd);
  // Sits down one waypoint later than M3l3_pathFollowerEnd, at count 3, and shows no seated
  // camera, although the class has a field for one.
  static constexpr A at3[] = {Staged::stop(), HIDE(charwalkCam), SHOW(charSit), HIDE(charwalk)};
  static constexpr Row rows[] = {{3, true, at3}};
  ROUTE_TABLE_IS(.rows = rows, .operations = Shared<Staged>::own_camera_win);
}

#undef ROUTE_TABLE_IS
#undef CARRIED
#undef ROUTE_TABLE

// ---------------------------------------------------------------------------------------------
// Fields: the route's, then the class's own, by their declared names

#define ROUTE_FIELD_1(cls, f) .field(#f, &cls::f)
// Each macro emits the first field and hands the rest to the one below it: 4 names go through
// ROUTE_FIELD_4, 3 and 2 to 1. A class with a sixth field needs a ROUTE_FIELD_6.
#define ROUTE_FIELD_2(cls, f, ...) ROUTE_FIELD_1(cls, f) PH_OP_EXPAND(ROUTE_FIELD_1(cls, __VA_ARGS__))
#define ROUTE_FIELD_3(cls, f, ...) ROUTE_FIELD_1(cls, f) PH_OP_EXPAND(ROUTE_FIELD_2(cls, __VA_ARGS__))
#define ROUTE_FIELD_4(cls, f, ...) ROUTE_FIELD_1(cls, f) PH_OP_EXPAND(ROUTE_FIELD_3(cls, __VA_ARGS__))
#define ROUTE_FIELD_5(cls, f, ...) ROUTE_FIELD_1(cls, f) PH_OP_EXPAND(ROUTE_FIELD_4(cls, __VA_ARGS__))
// Picks the ROUTE_FIELD_ macro by the number of names and chains the result onto the builder that
// describe_route returns. It needs at least one name, which is why M2l1_pathFollowerStrt, with no
// field of its own, has its describe written out.
#define ROUTE_FIELDS(cls, ...)                                                                   \
  void cls::describe(ph::ClassBuilder<cls>& c) {                                                  \
    describe_route(c) PH_OP_EXPAND(PH_OP_CAT(ROUTE_FIELD_, PH_OP_COUNT(__VA_ARGS__))(cls, __VA_ARGS__)); \
  }

// Each name serves as both the member and the text given to the builder, so renaming a member also
// changes the name under which its field is described.
ROUTE_FIELDS(l2_pathFollowerStrt, bowl_on_shelf, bowl_n_hand, bowl_on_table, pickSound)
ROUTE_FIELDS(l3_pathFollowerStrt, char_walk, char_sit, char_walk_cam, char_sit_cam)
void M2l1_pathFollowerStrt::describe(ph::ClassBuilder<M2l1_pathFollowerStrt>& c) { describe_route(c); }
ROUTE_FIELDS(M2l2_pathFollowerStart, pizza_on_shelf, pizza_in_hand, pizza_on_table, pickSound)
ROUTE_FIELDS(M2l3_pathFollowerStart, pickSound)
ROUTE_FIELDS(M3l1_pathFollowerStrt, sitCam, charwalk, charSit)
ROUTE_FIELDS(M3l2_pathFollowerStart, cloth_in_hand, pickSound)
ROUTE_FIELDS(M3l3_pathFollowerStart, cakeinhand, cakeOnTable, pickSound)
ROUTE_FIELDS(l2_pathFollowerEnd, crying, vomiting, bowl_on_table, bowl_in_hand, Teacher)
ROUTE_FIELDS(l3_pathFollowerEnd, Crying, teacher)
ROUTE_FIELDS(M2l1_pathFollowerEnd, Crying, Teacher)
ROUTE_FIELDS(M2l2_pathFollowerEnd, crying, vomiting, pizza_on_table, pizza_in_hand)
ROUTE_FIELDS(M2l3_pathFollowerEnd, Crying)
ROUTE_FIELDS(M3l1_pathFollowerEnd, charSit, charWalk, sitCam, walkCam, Crying)
ROUTE_FIELDS(M3l2_pathFollowerEnd, crying, vomiting)
ROUTE_FIELDS(M3l3_pathFollowerEnd, charwalkCam, charwalk, charSitCam, charSit, Crying)
ROUTE_FIELDS(M3l4_pathFollowerEnd, charwalkCam, charwalk, charSitCam, charSit, Crying)
