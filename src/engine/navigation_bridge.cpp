// The scene's navigation mesh (from its static solids) and the agents walking it.
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/nav/crowd.h"
#include "engine/nav/navmesh.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace ph {

// --- building the mesh

void Engine::build_navigation() {
  // The crowd is built on *navmesh_, so it has to go first. Both stay null when navigation is off
  // or the scene has no fitting collider, and the code below tests for that.
  crowd_.reset();
  navmesh_.reset();
  if (!settings_.navigation) return;
  nav::BuildInput in;
  // Floors, stairs, walls and furniture: every solid, static collider of an active object.
  // Doors and other moving things are kinematic and stay out, as do triggers.
  for_each_object(
      [&](GameObject& o) {
        for (auto* c : o.get_all<Collider>()) {
          if (c->is_trigger || c->kinematic || !c->enabled() || c->shape != ColliderShape::Box) continue;
          // The centre is given in the object's own space, so it is applied before the object's
          // transform: (0, 1, 0) on an object scaled by 2 ends up 2 from its origin. size is the
          // full edge length, while add_box takes half of it.
          Mat4 m = o.transform().local_to_world() * glm::translate(Mat4(1.f), c->center);
          nav::add_box(in, m, c->size * 0.5f);
        }
      },
      false);
  // A scene without solids is no error, but NavMesh::build throws on an empty index list.
  if (in.indices.empty()) return;
  std::filesystem::path cache;
  // Without a data directory the path stays empty, which turns the cache off.
  if (!options_.data_dir.empty()) cache = options_.data_dir / "navcache";
  try {
    navmesh_ = nav::NavMesh::build(in, cache);
    crowd_ = std::make_unique<nav::Crowd>(*navmesh_, 64);
    log_quiet("navigation mesh: " + std::to_string(navmesh_->polygon_count()) + " polygons, " +
              std::to_string(static_cast<int>(navmesh_->build_ms())) + " ms" +
              (navmesh_->loaded_from_cache() ? " (cached)" : ""));
  } catch (const nav::NavError& e) {
    // When build() throws, navmesh_ keeps the null it was given above.
    throw SceneError({scene_file(scene_name_) + ": the navigation mesh cannot be built: " + e.what()});
  }
}

// A route point that floats above (or sinks below) the floor can never be reached within a
// small reach distance; say so when the scene loads.
void Engine::check_waypoints(const std::vector<std::pair<std::string, Ref<GameObject>>>& waypoints) {
  if (!navmesh_) return;
  constexpr float kTolerance = 0.05f;
  for (auto& [where, ref] : waypoints) {
    GameObject* w = ref.get();
    if (!w) continue;
    Vec3 p = w->transform().position();
    // Tested first because floor_height throws NavError for such a point, and one bad waypoint
    // should only give a warning.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      log("warning: " + scene_file(scene_name_) + ": " + where + ": waypoint \"" + w->path() + "\" is at no finite position");
      continue;
    }
    // Looks no further than 2 m up or down, so a waypoint 3 m above its floor is reported as off
    // the walkable area, not as floating.
    std::optional<float> floor = navmesh_->floor_height(p);
    if (!floor) {
      warn(scene_file(scene_name_) + ": " + where + ": waypoint \"" + w->path() + "\" is off the walkable area of the navigation mesh");
    } else if (std::abs(p.y - *floor) > kTolerance) {
      char off[32];
      // Signed: 0.20 is above the floor, -0.20 below it.
      std::snprintf(off, sizeof off, "%.2f", p.y - *floor);
      warn(scene_file(scene_name_) + ": " + where + ": waypoint \"" + w->path() + "\" is " + off +
          " m off the floor");
    }
  }
}

// Steps the crowd, then copies its result onto the transforms. The crowd's position wins over any
// other change made to an agent's transform, so moving an agent by hand has to go through Warp.
void Engine::update_navigation() {
  if (!crowd_) return;
  float dt = static_cast<float>(delta_);
  if (dt <= 0) return;
  crowd_->update(dt);
  for (auto& r : agents_) {
    NavAgent* a = r.get();
    // The ref is null once the agent is gone, and the id is -1 after remove_agent, which leaves
    // the list alone.
    if (!a || a->crowd_id < 0) continue;
    Transform& t = a->transform();
    Vec3 p = crowd_->position(a->crowd_id);
    t.set_position(p);
    Vec3 v = crowd_->velocity(a->crowd_id);
    v.y = 0;
    // A nearly still agent keeps its facing, since the direction of a tiny velocity jumps about.
    if (glm::length(v) > 0.05f) {
      // Turn toward the walking direction at the agent's angular speed.
      float want = glm::degrees(std::atan2(v.x, -v.z));
      float have = t.euler_angles().y;
      // Folds the difference into -180 to 180 so the agent turns the short way: from 170 to -170
      // is -340, which becomes 20. With a step of 6, the new yaw is 176.
      float diff = std::remainder(want - have, 360.f);
      float step = a->angular_speed * dt;
      float yaw = have + std::clamp(diff, -step, step);
      t.set_rotation(quat_from_yaw_pitch(yaw, 0));
    }
  }
  // Done after the loop, because erasing inside it would invalidate its iterators.
  std::erase_if(agents_, [](auto& r) { return !r; });
}

// --- agents

void NavAgent::describe(ClassBuilder<NavAgent>& c) {
  c.field("speed", &NavAgent::speed).field("acceleration", &NavAgent::acceleration);
  c.field("angular_speed", &NavAgent::angular_speed).field("radius", &NavAgent::radius).field("height", &NavAgent::height);
}

// Stopping is a speed of zero: the agent keeps its place in the crowd, and Resume only has to send
// the real speed.
static nav::Crowd::AgentParams params_of(const NavAgent& a, bool stopped) {
  return {a.radius, a.height, stopped ? 0.f : a.speed, a.acceleration};
}

void NavAgent::OnEnable() { Engine::get().add_agent(*this); }
void NavAgent::OnDisable() {
  if (Engine::exists()) Engine::get().remove_agent(*this);
}
void NavAgent::OnDestroy() {
  // If OnDisable ran before, crowd_id is already -1 and remove_agent returns at once.
  if (Engine::exists()) Engine::get().remove_agent(*this);
}

void Engine::add_agent(NavAgent& a) {
  if (!crowd_ || a.crowd_id >= 0) return;
  a.crowd_id = crowd_->add(a.transform().position(), params_of(a, a.stopped_));
  if (a.crowd_id < 0) {
    warn("navigation agent " + a.game_object().path() + " is off the navigation mesh");
    return;
  }
  agents_.emplace_back(&a);
  // Takes over the place the crowd gave the agent, so the first update does not make it jump.
  a.transform().set_position(crowd_->position(a.crowd_id));
  // Delivers a destination that was set before the agent joined the crowd.
  a.destination_accepted_ = a.has_destination_ && crowd_->set_destination(a.crowd_id, a.destination_);
}

void Engine::remove_agent(NavAgent& a) {
  if (!crowd_ || a.crowd_id < 0) return;
  crowd_->remove(a.crowd_id);
  // Marks the agent as outside the crowd, which lets add_agent take it in again.
  a.crowd_id = -1;
}

bool NavAgent::SetDestination(Vec3 target) {
  nav::Crowd* crowd = Engine::get().crowd();
  bool in_crowd = crowd && crowd_id >= 0;
  // Walkers name their goal every frame; asking again for the goal the crowd already walks to
  // would only make Detour plan the same path anew and forget its local surroundings.
  if (in_crowd && destination_accepted_ && has_destination_ && target == destination_) return true;
  // Stored even outside the crowd, where the call returns false, so that add_agent can pass it on
  // later.
  destination_ = target;
  has_destination_ = true;
  destination_accepted_ = in_crowd && crowd->set_destination(crowd_id, target);
  return destination_accepted_;
}

void NavAgent::set_speed(float s) {
  speed = s;
  // Passing stopped_ keeps a stopped agent at zero; the new speed takes effect on Resume.
  if (nav::Crowd* crowd = Engine::get().crowd(); crowd && crowd_id >= 0) crowd->set_params(crowd_id, params_of(*this, stopped_));
}

void NavAgent::Stop() {
  stopped_ = true;
  if (nav::Crowd* crowd = Engine::get().crowd(); crowd && crowd_id >= 0) crowd->set_params(crowd_id, params_of(*this, true));
}

void NavAgent::Resume() {
  stopped_ = false;
  if (nav::Crowd* crowd = Engine::get().crowd(); crowd && crowd_id >= 0) crowd->set_params(crowd_id, params_of(*this, false));
}

float NavAgent::remaining_distance() const {
  nav::Crowd* crowd = Engine::get().crowd();
  // An agent outside the crowd also reports 0, so 0 alone does not prove arrival.
  return crowd && crowd_id >= 0 ? crowd->remaining_distance(crowd_id) : 0.f;
}

Vec3 NavAgent::velocity() const {
  nav::Crowd* crowd = Engine::get().crowd();
  return crowd && crowd_id >= 0 ? crowd->velocity(crowd_id) : Vec3(0.f);
}

void NavAgent::Warp(Vec3 position) {
  // Set first so that it also holds for an agent outside the crowd; after a successful warp the
  // crowd's own position replaces it.
  transform().set_position(position);
  if (nav::Crowd* crowd = Engine::get().crowd(); crowd && crowd_id >= 0 && crowd->warp(crowd_id, position))
    transform().set_position(crowd->position(crowd_id));
}

namespace Navigation {
std::vector<Vec3> find_path(Vec3 from, Vec3 to) {
  const nav::NavMesh* m = Engine::get().navmesh();
  // Without a mesh the result is empty, the same as when no path exists.
  return m ? m->find_path(from, to) : std::vector<Vec3>{};
}
std::optional<Vec3> nearest_point(Vec3 p) {
  const nav::NavMesh* m = Engine::get().navmesh();
  if (!m) return std::nullopt;
  return m->nearest_point(p);
}
bool any_agent(const std::function<bool(const NavAgent&)>& test) {
  const auto& agents = Engine::get().agents();
  // The size is read again on each pass, so agents added by a test are visited as well.
  for (size_t i = 0; i < agents.size(); ++i)  // by index: a test may add an agent
    if (const NavAgent* a = agents[i].get(); a && test(*a)) return true;
  return false;
}
}  // namespace Navigation

}  // namespace ph
