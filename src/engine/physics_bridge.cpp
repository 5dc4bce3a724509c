// Colliders on scene objects, kept in step with the physics world; events handed to components
// after each step.
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "platform/physics.h"
#include "platform/player.h"

namespace ph {

namespace {

// The slot takes the low 32 bits and the generation the high ones, so slot 5 of generation 2
// becomes 0x0000000200000005. collider_of splits it the same way, and CharacterController::Awake
// builds the same layout by hand.
uint64_t user_of(const Collider& c) { return (static_cast<uint64_t>(c.generation()) << 32) | c.slot(); }

// The cast is unchecked, so the value must have been packed from a Collider.
Collider* collider_of(uint64_t user) {
  auto* o = Object::lookup(static_cast<uint32_t>(user & 0xffffffffu), static_cast<uint32_t>(user >> 32));
  return static_cast<Collider*>(o);
}

// size holds full extents while a box wants halves: size (2, 4, 6) gives half extents (1, 2, 3).
// Capsule and cylinder take their radius from size.x and ignore size.z.
physics::Shape shape_of(const Collider& c) {
  switch (c.shape) {
    case ColliderShape::Capsule: return physics::Shape::capsule(c.size.x * 0.5f, c.size.y);
    case ColliderShape::Cylinder: return physics::Shape::cylinder(c.size.x * 0.5f, c.size.y);
    case ColliderShape::Box: break;
  }
  return physics::Shape::box(c.size * 0.5f);
}

}  // namespace

// --- Collider component

void Collider::describe(ClassBuilder<Collider>& c) {
  c.choice("shape", &Collider::shape,
           {{"box", ColliderShape::Box}, {"capsule", ColliderShape::Capsule}, {"cylinder", ColliderShape::Cylinder}});
  c.field("size", &Collider::size).field("center", &Collider::center);
  c.field("trigger", &Collider::is_trigger).field("kinematic", &Collider::kinematic);
  c.check([](const Collider& col, std::vector<std::string>& problems) {
    if (col.size.x <= 0 || col.size.y <= 0 || col.size.z <= 0) problems.push_back("size must be positive");
    if (col.shape == ColliderShape::Capsule && col.size.y < col.size.x)
      problems.push_back("a capsule's height (size y) cannot be less than its diameter (size x)");
  });
}

void Collider::Awake() {
  if (!body) Engine::get().register_collider(*this);
}

void Collider::OnEnable() {
  if (!body) return;
  Engine& e = Engine::get();
  Transform& t = transform();
  // The pose goes in before the body is enabled, so it comes back where the object is now, not
  // where it was when disabled.
  e.physics().set_transform(body, t.position(), t.rotation(), t.lossy_scale());
  e.physics().set_enabled(body, true);
}

void Collider::OnDisable() {
  if (body && Engine::exists()) Engine::get().physics().set_enabled(body, false);
}

void Collider::OnDestroy() {
  if (Engine::exists()) Engine::get().unregister_collider(*this);
}

Collider::~Collider() {
  // unregister_collider and CharacterController::release both zero body, so this acts only on a
  // collider that still has one.
  if (body && Engine::exists()) Engine::get().unregister_collider(*this);
}

const std::string& RaycastHit::tag() const {
  // Static, because the returned reference must outlive the call.
  static const std::string none;
  return collider ? collider->game_object().tag() : none;
}

// --- Engine side

void Engine::register_collider(Collider& c) {
  if (c.body) return;
  physics::BodyDef def;
  def.shape = shape_of(c);
  def.center = c.center;
  def.motion = c.kinematic ? physics::Motion::Kinematic : physics::Motion::Static;
  def.trigger = c.is_trigger;
  def.enabled = c.is_active_and_enabled();
  def.user = user_of(c);
  Transform& t = c.transform();
  def.position = t.position();
  def.rotation = t.rotation();
  def.scale = t.lossy_scale();
  c.body = physics_->add(def);
}

void Engine::unregister_collider(Collider& c) {
  if (!c.body || !physics_) return;
  physics_->remove(c.body);
  c.body = 0;
}

// Children's world poses follow their parent, hence the recursion. Only the last queued entry is
// compared: A, A queues once, but A, B, A queues three entries, which merely pushes A's current
// pose twice. Nothing is queued while loading.
void Engine::mark_moved(GameObject& o) {
  if (loading_) return;
  // An agent's position and then its turn: the collider is pushed once.
  for (auto& comp : o.components())
    if (auto* c = component_cast<Collider>(comp.get()); c && c->body && (moved_colliders_.empty() || moved_colliders_.back() != c))
      moved_colliders_.emplace_back(c);
  for (auto& ch : o.children()) mark_moved(*ch);
}

void Engine::sync_physics() {
  // Taking the list over first puts a collider marked during the loop into the next batch.
  auto moved = std::move(moved_colliders_);
  moved_colliders_.clear();
  for (auto& r : moved)
    if (Collider* c = r.get(); c && c->body) {
      // A player's body belongs to its own controller, so it is teleported there, and only if the
      // transform differs from what that component last wrote.
      if (auto* player = component_cast<CharacterController>(c)) {
        player->sync_from_transform();
        continue;
      }
      Transform& t = c->transform();
      physics_->set_transform(c->body, t.position(), t.rotation(), t.lossy_scale());
    }
}

// Handlers may destroy objects or change the world, so the events are first copied out with Refs
// in place of body handles. A body already removed from the world is not asked for its user value.
void Engine::dispatch_physics_events() {
  struct Pending {
    physics::Event::Kind kind;
    Ref<Collider> a, b;
  };
  std::vector<Pending> events;
  for (const physics::Event& e : physics_->events())
    events.push_back({e.kind, collider_of(physics_->contains(e.a) ? physics_->user(e.a) : 0),
                      collider_of(physics_->contains(e.b) ? physics_->user(e.b) : 0)});
  auto send = [](Collider* self, Collider* other, physics::Event::Kind kind) {
    // A copy of the list, since a handler may add or remove components while it is being walked.
    std::vector<Ref<Component>> targets;
    for (auto& c : self->game_object().components()) targets.emplace_back(c.get());
    for (auto& r : targets) {
      Component* c = r.get();
      // Skipped for objects destroyed or hidden meanwhile.
      if (!c || !c->is_active_and_enabled() || !other->game_object().active_in_hierarchy()) continue;
      if (kind == physics::Event::TriggerEnter) c->OnTriggerEnter(*other);
      else if (kind == physics::Event::TriggerExit) c->OnTriggerExit(*other);
      else {
        Collision col{other};
        c->OnCollisionEnter(col);
      }
    }
  };
  for (auto& p : events) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b || a->game_object().pending_destroy || b->game_object().pending_destroy) continue;
    if (!a->game_object().active_in_hierarchy() || !b->game_object().active_in_hierarchy()) continue;
    send(a, b, p.kind);
    // Both Refs are resolved again because handlers run by the first send may have destroyed
    // either collider.
    if ((a = p.a.get()) && (b = p.b.get())) send(b, a, p.kind);
  }
}

// --- Ray casts

namespace Physics {
std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float max_distance) {
  Engine& e = Engine::get();
  // Pushes queued moves first, so the ray meets colliders where their transforms are now, even
  // between steps.
  e.sync_physics();
  // Normalizing a zero vector would give NaNs. Past this check the length of direction has no
  // effect; max_distance alone sets the reach.
  if (glm::length(direction) < 1e-9f) return std::nullopt;
  auto hit = e.physics().raycast(origin, glm::normalize(direction), max_distance);
  if (!hit) return std::nullopt;
  Collider* c = collider_of(hit->user);
  if (!c) return std::nullopt;
  RaycastHit out;
  out.collider = c;
  out.distance = hit->distance;
  out.point = hit->point;
  out.normal = hit->normal;
  return out;
}

std::optional<RaycastHit> Raycast(const Camera& camera, Vec2 screen_point, float max_distance) {
  return Raycast(camera.transform().position(), camera.screen_ray(screen_point), max_distance);
}
}  // namespace Physics

// --- Camera

void Camera::describe(ClassBuilder<Camera>& c) {
  c.field("field_of_view", &Camera::field_of_view).field("priority", &Camera::priority);
}

Vec3 Camera::screen_ray(Vec2 p) const {
  constexpr float kWidth = 1280.f, kHeight = 720.f;
  // Points are in a 1280 by 720 space with y down. The centre (640, 360) maps to (0, 0), straight
  // ahead; the top right corner (1280, 0) maps to (1, 1). field_of_view is the vertical angle in
  // degrees, so x is widened by the aspect ratio.
  float ndc_x = 2.f * p.x / kWidth - 1.f;
  float ndc_y = 1.f - 2.f * p.y / kHeight;
  float t = std::tan(glm::radians(field_of_view) * 0.5f);
  const Transform& tr = transform();
  return glm::normalize(tr.forward() + tr.right() * (ndc_x * t * kWidth / kHeight) + tr.up() * (ndc_y * t));
}

// The strict comparison lets the first camera visited win a tie in priority. Returns null when no
// camera is active and enabled.
Camera* Camera::main() {
  Camera* best = nullptr;
  Engine::get().for_each_object(
      [&](GameObject& o) {
        for (auto* c : o.get_all<Camera>())
          if (c->is_active_and_enabled() && (!best || c->priority > best->priority)) best = c;
      },
      false);
  return best;
}

}  // namespace ph
