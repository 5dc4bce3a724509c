// Drive verbs that move and point the player and take pictures of the view:
//
//   {"do": "walk_to", "object": "kitchen_table"}          walks there along a navigation path
//   {"do": "walk_to", "point": [0, 3.15, -6]}             ... or to a point
//        optional: "within" (arrival distance, default 0.35 m to the path's end),
//        "open_doors" (default true: closed doors on the way are opened through their
//        animators, as the action button would), "timeout" (game seconds, default 120),
//        "blocked": true (the walk must be stopped on the way: it succeeds when the player is
//        stuck, and fails when the player arrives)
//   {"do": "look_at", "object": "painting"}               turns the view until the centre ray hits it
//   {"do": "turn", "yaw": 90, "pitch": -10}               turns the view by these degrees
//   {"do": "teleport", "point": [0, 0.15, -5], "yaw": 0}  moves the player at once (tests only)
//   {"do": "screenshot", "file": "out/lawn.png"}          writes the current view as a PNG
//        optional: "camera" (object or "x,y,z,yaw,pitch"), "width", "height", "ui" (default true)
//   {"do": "expect", "near": "bed", "within": 2}          the player is that close to the object
//        optional: "of" (another object instead of the player)
//   {"do": "expect", "door_open": "door1", "is": true}    the door is open (or opening)
//
// A walk fails with its reason: no navigation path, stuck for 5 s (naming what is in the way),
// or out of time. Distances to an object are measured to its collider box (or its position),
// from the player's body between the feet and the eyes.
#include <cmath>
#include <optional>
#include <sstream>

#include "app/drive_verbs.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/nav/navmesh.h"
#include "engine/physics/physics_world.h"
#include "frontend/scene_view.h"
#include "interaction/auto_door.h"
#include "interaction/door_swing.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/player.h"

namespace ph {

namespace {

using nlohmann::json;

constexpr float kFrame = 1.f / 60.f;
constexpr int kStuckFrames = 300;     // 5 s without progress
constexpr int kReplanFrames = 90;     // try a fresh path after 1.5 s without progress
constexpr float kProgress = 0.25f;    // metres that count as progress

std::string fmt(Vec3 v) {
  std::ostringstream s;
  s.precision(3);
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

float hdist(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The fields are checked before the run (their types are declared with the verbs below).
Vec3 point_of(const json& j, const char* field) {
  const json& v = j[field];
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

struct PlayerRef {
  GameObject* object;
  CharacterController* controller;
};

PlayerRef the_player(Driver& d) {
  GameObject* p = GameObject::FindWithTag("Player");
  if (!p) d.fail("no active object tagged \"Player\" in scene \"" + d.engine().scene_name() + "\"");
  auto* cc = p->get<CharacterController>();
  if (!cc) d.fail("the player \"" + p->path() + "\" has no CharacterController");
  return {p, cc};
}

Vec3 eye_of(const PlayerRef& p) {
  if (GameObject* cam = p.controller->camera.get()) return cam->transform().position();
  return p.object->transform().position() + Vec3(0.f, p.controller->eye_height, 0.f);
}

Vec3 view_forward(const PlayerRef& p) {
  if (GameObject* cam = p.controller->camera.get()) return cam->transform().forward();
  float y = glm::radians(p.controller->yaw()), x = glm::radians(p.controller->pitch());
  return {std::sin(y) * std::cos(x), std::sin(x), -std::cos(y) * std::cos(x)};
}

void face(CharacterController& cc, Vec3 eye, Vec3 target) {
  Vec3 d = target - eye;
  float flat = glm::length(Vec2(d.x, d.z));
  float yaw = flat > 1e-4f ? glm::degrees(std::atan2(d.x, -d.z)) : cc.yaw();
  cc.set_view(yaw, glm::degrees(std::atan2(d.y, flat)));
}

// The object's solid (or else any) collider as a world box: centre, axes and half extents.
struct Box {
  Vec3 centre;
  Quat rotation;
  Vec3 half;
};

std::optional<Box> box_of(const GameObject& o) {
  const Collider* best = nullptr;
  for (auto* c : o.get_all<Collider>())
    if (!best || (best->is_trigger && !c->is_trigger)) best = c;
  if (!best) return std::nullopt;
  const Transform& t = o.transform();
  Vec3 s = glm::abs(t.lossy_scale());
  return Box{t.position() + t.rotation() * (best->center * t.lossy_scale()), t.rotation(), 0.5f * best->size * s};
}

float distance_to(const GameObject& o, Vec3 p) {
  if (auto b = box_of(o)) {
    Vec3 local = glm::inverse(b->rotation) * (p - b->centre);
    Vec3 outside = glm::max(glm::abs(local) - b->half, Vec3(0.f));
    return glm::length(outside);
  }
  return glm::length(p - o.transform().position());
}

// From the feet to the eyes: the nearest of three points of the body.
float body_distance(const GameObject& target, const GameObject& body, float height) {
  Vec3 feet = body.transform().position();
  float best = distance_to(target, feet + Vec3(0.f, 0.3f, 0.f));
  for (float h : {0.5f * height, height - 0.2f}) best = std::min(best, distance_to(target, feet + Vec3(0.f, h, 0.f)));
  return best;
}

const nav::NavMesh& mesh_of(Driver& d) {
  const nav::NavMesh* m = d.engine().navmesh();
  if (!m) d.fail("scene \"" + d.engine().scene_name() + "\" has no navigation mesh (its settings need \"navigation\": true)");
  return *m;
}

// Where to walk for an object: a reachable floor point next to it. The surfaces under the
// object are tried from the top down, and round each a ring of points at growing distances; the
// point must lie on that surface (a table or bed top is an island of the mesh that nobody can
// reach, and it is often nearer than the floor beside it) and have a path from the player.
std::optional<Vec3> reachable_near(Driver& d, const nav::NavMesh& mesh, Vec3 from, const GameObject& o) {
  Vec3 goal = o.transform().position();
  if (auto b = box_of(o)) goal = b->centre;
  std::vector<float> heights;
  Engine& e = d.engine();
  e.sync_physics();
  for (auto& hit : e.physics().raycast_all(goal + Vec3(0.f, 0.3f, 0.f), {0.f, -1.f, 0.f}, 12.f))
    heights.push_back(hit.point.y);
  heights.push_back(o.transform().position().y);
  for (float y : heights) {
    auto on_surface = [&](Vec3 q) -> std::optional<Vec3> {
      auto p = mesh.nearest_point(q, {0.3f, 0.45f, 0.3f});
      if (!p || std::abs(p->y - y) > 0.4f || !mesh.has_path(from, *p)) return std::nullopt;
      return p;
    };
    if (auto p = on_surface({goal.x, y, goal.z})) return p;
    for (float r : {0.5f, 0.9f, 1.3f, 1.8f, 2.5f, 3.2f}) {
      std::optional<Vec3> best;
      float best_d = 1e9f;
      for (int k = 0; k < 16; ++k) {
        float a = 6.2831853f * static_cast<float>(k) / 16.f;
        auto p = on_surface({goal.x + r * std::cos(a), y, goal.z + r * std::sin(a)});
        if (!p) continue;
        float dist = distance_to(o, *p);
        if (dist < best_d) {
          best_d = dist;
          best = p;
        }
      }
      if (best) return best;
    }
  }
  return std::nullopt;
}

std::vector<Ref<AutoDoor>> door_zones(Engine& e) {
  std::vector<Ref<AutoDoor>> out;
  e.for_each_object(
      [&](GameObject& o) {
        for (auto* z : o.get_all<AutoDoor>())
          if (z->is_active_and_enabled()) out.emplace_back(z);
      },
      false);
  return out;
}

// What stands in the player's way: the solids a slightly fatter capsule touches, the floor
// under the feet aside.
std::string obstacle(Engine& e, const PlayerRef& p) {
  Vec3 feet = p.object->transform().position();
  float r = p.controller->radius + 0.05f, h = p.controller->height;
  e.sync_physics();
  auto touching = e.physics().overlaps(physics::Shape::capsule(r, h - 0.1f), feet + Vec3(0.f, 0.5f * h + 0.05f, 0.f),
                                       Quat(1.f, 0.f, 0.f, 0.f), p.controller->body);
  std::string out;
  for (auto& c : touching) {
    if (c.normal.y > 0.7f) continue;  // standing on it
    uint64_t user = e.physics().user(c.body);
    auto* col = static_cast<Collider*>(Object::lookup(static_cast<uint32_t>(user & 0xffffffffu), static_cast<uint32_t>(user >> 32)));
    if (!col) continue;
    GameObject& o = col->game_object();
    out += (out.empty() ? " against \"" : ", \"") + o.path() + "\"";
    if (door_swing::is_door(o)) out += door_swing::is_open(o) ? " (an open door)" : " (a closed door)";
  }
  return out;
}

void walk_to(Driver& d, const json& j) {
  PlayerRef p = the_player(d);
  const nav::NavMesh& mesh = mesh_of(d);
  const bool open_doors = j.value("open_doors", true);
  const bool blocked = j.value("blocked", false);
  const float within = j.value("within", 0.35f);
  const float timeout = j.value("timeout", 120.f);

  Vec3 start = p.object->transform().position();
  std::string what;
  Vec3 target;
  if (j.contains("object")) {
    GameObject& o = d.resolve(j["object"].get<std::string>());
    what = "\"" + o.path() + "\"";
    auto t = reachable_near(d, mesh, start, o);
    if (!t) d.fail("walk_to " + what + ": no navigation path from the player at " + fmt(start) + " to anywhere near it");
    target = *t;
  } else {
    Vec3 goal = point_of(j, "point");
    what = fmt(goal);
    auto t = mesh.nearest_point(goal, {0.5f, 1.0f, 0.5f});
    if (!t) d.fail("walk_to " + what + ": the point is not on the navigation mesh (nothing walkable within 0.5 m)");
    if (!mesh.has_path(start, *t)) d.fail("walk_to " + what + ": no navigation path from the player at " + fmt(start));
    target = *t;
  }

  std::vector<Vec3> corners = mesh.find_path(start, target);
  if (corners.empty()) d.fail("walk_to " + what + ": no navigation path from the player at " + fmt(start));
  size_t next = 0;
  std::vector<Ref<AutoDoor>> zones = open_doors ? door_zones(d.engine()) : std::vector<Ref<AutoDoor>>{};
  const float step = p.controller->walk_speed * kFrame;
  // A frame may end the level: the exit zone hides the player, a catch loads the result scene.
  // The walk ends there, before it touches the player or the mesh of a scene that is gone; what
  // the ending did is for the script's next lines to check.
  const std::string scene = d.engine().scene_name();
  Ref<GameObject> player_ref(p.object);
  auto advance = [&](uint64_t frames) {
    d.advance_frames(frames);
    return d.engine().scene_name() == scene && player_ref && player_ref->active_in_hierarchy();
  };
  Vec3 anchor = start;
  int still = 0, replans = 0;
  const int limit = static_cast<int>(std::ceil(timeout * 60.f));

  for (int frame = 0;; ++frame) {
    Vec3 feet = p.object->transform().position();
    if (hdist(feet, target) <= within && std::abs(feet.y - target.y) < 0.6f) {
      if (blocked) d.fail("walk_to " + what + ": expected the way to be blocked, but the player arrived at " + fmt(feet));
      return;
    }
    if (frame >= limit) d.fail("walk_to " + what + ": not there after " + json(timeout).dump() + " s; the player is at " + fmt(feet));
    while (next + 1 < corners.size() && hdist(feet, corners[next]) < 0.2f) ++next;

    // A closed door whose zone the player stands in: open it and let it swing before walking on.
    for (auto& r : zones) {
      AutoDoor* z = r.get();
      if (!z || !z->door || !z->contains(feet + Vec3(0.f, 0.5f, 0.f)) || door_swing::is_open(*z->door)) continue;
      door_swing::open(*z->door);
      for (int w = 0; w < 120 && !door_swing::settled(*z->door); ++w)
        if (!advance(1)) return;
      anchor = p.object->transform().position();
      still = 0;
    }

    Vec3 corner = corners[next];
    Vec3 to = corner - feet;
    to.y = 0;
    float dist = glm::length(to);
    if (dist > 1e-3f) p.controller->set_view(glm::degrees(std::atan2(to.x, -to.z)), p.controller->pitch());
    bool last = next + 1 == corners.size();
    p.controller->walk({0.f, last ? std::min(1.f, dist / step) : 1.f});
    if (!advance(1)) return;

    Vec3 now = p.object->transform().position();
    if (glm::length(now - anchor) > kProgress) {
      anchor = now;
      still = 0;
      continue;
    }
    ++still;
    if (still >= kStuckFrames) {
      if (blocked) return;
      d.fail("walk_to " + what + ": stuck for 5 s at " + fmt(now) + obstacle(d.engine(), p));
    }
    if (still % kReplanFrames == 0 && replans < 3) {
      // Slid off the planned line (round a corner, against furniture): plan again from here.
      auto fresh = mesh.find_path(now, target);
      if (!fresh.empty()) {
        corners = std::move(fresh);
        next = 0;
        ++replans;
      }
    }
  }
}

void look_at(Driver& d, const json& j) {
  PlayerRef p = the_player(d);
  GameObject& o = d.resolve(j["object"].get<std::string>());
  Vec3 eye = eye_of(p);
  std::vector<Vec3> aims;
  if (auto b = box_of(o)) {
    aims.push_back(b->centre);
    for (float sx : {-0.6f, 0.6f})
      for (float sy : {-0.6f, 0.6f})
        for (float sz : {-0.6f, 0.6f}) aims.push_back(b->centre + b->rotation * (b->half * Vec3(sx, sy, sz)));
  } else {
    aims.push_back(o.transform().position());
  }
  std::string seen = "nothing";
  for (Vec3 aim : aims) {
    face(*p.controller, eye, aim);
    auto hit = Physics::Raycast(eye_of(p), view_forward(p), 200.f);
    if (!hit) continue;
    for (GameObject* g = hit->game_object(); g; g = g->parent())
      if (g == &o) return;
    seen = "\"" + hit->game_object()->path() + "\" at " + json(hit->distance).dump() + " m";
  }
  face(*p.controller, eye, aims.front());
  d.fail("look_at \"" + o.path() + "\": the view ray from " + fmt(eye) + " hits " + seen + " instead");
}

void turn(Driver& d, const json& j) {
  PlayerRef p = the_player(d);
  p.controller->look(j.value("yaw", 0.f), j.value("pitch", 0.f));
}

void teleport(Driver& d, const json& j) {
  PlayerRef p = the_player(d);
  p.controller->teleport(point_of(j, "point"));
  if (j.contains("yaw") || j.contains("pitch")) p.controller->set_view(j.value("yaw", p.controller->yaw()), j.value("pitch", 0.f));
}

void screenshot(Driver& d, const json& j) {
  view::ViewOptions opt;
  opt.width = j.value("width", 1280);
  opt.height = j.value("height", 720);
  opt.ui = j.value("ui", true);
  if (j.contains("camera")) {
    std::string error;
    opt.camera = view::parse_camera(d.engine(), j["camera"].get<std::string>(), error);
    if (!opt.camera) d.fail("screenshot: " + error);
  }
  try {
    view::screenshot(d.engine(), j["file"].get<std::string>(), opt);
  } catch (const render::RenderError& e) {
    d.fail(std::string("screenshot: ") + e.what());
  }
}

void expect_near(Driver& d, const json& j) {
  GameObject& target = d.resolve(j["near"].get<std::string>());
  float within = j["within"].get<float>();
  GameObject* body;
  float height = 1.8f;
  if (j.contains("of")) {
    body = &d.resolve(j["of"].get<std::string>());
    height = 0.6f;
  } else {
    PlayerRef p = the_player(d);
    body = p.object;
    height = p.controller->height;
  }
  float dist = body_distance(target, *body, height);
  if (dist > within)
    d.fail("expected \"" + body->path() + "\" within " + json(within).dump() + " of \"" + target.path() + "\", found " +
           json(dist).dump() + " (at " + fmt(body->transform().position()) + ")");
}

void expect_door_open(Driver& d, const json& j) {
  GameObject& door = d.resolve(j["door_open"].get<std::string>());
  if (!door.get<Animator>()) d.fail("\"" + door.path() + "\" has no animator: not a door");
  bool want = j["is"].get<bool>(), have = door_swing::is_open(door);
  if (want != have)
    d.fail("expected door \"" + door.path() + "\" " + (want ? "open" : "closed") + ", it is " + (have ? "open" : "closed"));
}

}  // namespace

void add_player_verbs(DriveVerbs& t) {
  using namespace drive_type;
  t.verb("walk_to", "walks the player along a navigation path, opening closed doors on the way", walk_to)
      .optional("object", string())
      .optional("point", point())
      .optional("within", number(0.01, kWorldBound))
      .optional("open_doors", boolean())
      .optional("timeout", number(0.01, kMaxSeconds))
      .optional("blocked", boolean())
      .either({{"object"}, {"point"}});
  t.verb("look_at", "turns the view so the centre ray hits the object", look_at).required("object", string());
  t.verb("turn", "turns the view by these degrees", turn).optional("yaw", angle()).optional("pitch", angle());
  t.verb("teleport", "moves the player at once (tests only)", teleport)
      .required("point", point())
      .optional("yaw", angle())
      .optional("pitch", angle());
  t.verb("screenshot", "writes a PNG of the current view (needs a display)", screenshot)
      .required("file", string())
      .optional("camera", string())
      .optional("width", integer(16, 8192))
      .optional("height", integer(16, 8192))
      .optional("ui", boolean());
  t.expectation("near", string(), "the player (or `of`) is that close to the object", expect_near)
      .required("within", metres())
      .optional("of", string());
  t.expectation("door_open", string(), "the door is open (or opening)", expect_door_open).required("is", boolean());
}

}  // namespace ph
