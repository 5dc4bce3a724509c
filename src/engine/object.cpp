/*
 * Runs the scene tree: numbered object slots with generations, transforms whose world values are
 * computed on demand, and game objects that own their children and components. A transform setter
 * stores a local value, drops the kept world values of its subtree and then tells the engine; a
 * getter rebuilds what it needs from the topmost parent down. The active state in the hierarchy is
 * likewise kept per object and pushed down when a flag or a parent changes. Where an engine
 * exists, it hears of a change only after the object's own state is up to date.
 */
#include "platform/object.h"

#include <algorithm>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/engine.h"
#include "platform/routine.h"

namespace ph {

// ---------------------------------------------------------------------------------------------
// Object table: slot 0 is never used, so a zero Ref is null.

struct ObjectTable {
  std::vector<Object::Slot> slots = std::vector<Object::Slot>(1);
  std::vector<uint32_t> free;
  static ObjectTable& get() {
    static ObjectTable t;
    return t;
  }
  // push_back may move the slots to new memory, so this must follow each growth or slots_ would
  // point at freed storage. Reusing a free slot needs no call, as neither address nor size
  // changes.
  void publish() {
    Object::slots_ = slots.data();
    Object::slot_count_ = static_cast<uint32_t>(slots.size());
  }
};

Object::Object() {
  ObjectTable& t = ObjectTable::get();
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
    t.publish();
  }
  t.slots[slot_].object = this;
  generation_ = t.slots[slot_].generation;
}

Object::~Object() {
  ObjectTable& t = ObjectTable::get();
  auto& s = t.slots[slot_];
  s.object = nullptr;
  // Makes a slot and generation pair taken from the dead object stale: if slot 5 dies at
  // generation 3, its next holder gets generation 4.
  ++s.generation;
  t.free.push_back(slot_);
}

// ---------------------------------------------------------------------------------------------
// Transform

void Transform::changed() {
  forget_world();
  if (Engine::exists()) Engine::get().mark_moved(owner_);
}

// May stop early because keep_world() keeps the parent before the child: a kept child implies kept
// ancestors. Moving one object ten times with no read between walks its subtree once.
void Transform::forget_world() {
  if (!world_kept_) return;  // nor is anything below it
  world_kept_ = false;
  for (auto& c : owner_.children()) c->transform().forget_world();
}

void Transform::keep_world() const {
  if (world_kept_) return;
  // Applied right to left: scale, then rotation, then translation.
  const Mat4 local = glm::translate(Mat4(1.f), position_) * glm::mat4_cast(rotation_) * glm::scale(Mat4(1.f), scale_);
  if (GameObject* p = owner_.parent()) {
    const Transform& pt = p->transform();
    pt.keep_world();
    world_ = pt.world_ * local;
    world_rotation_ = pt.world_rotation_ * rotation_;
    // A per-axis product that ignores rotation: parent (2,1,1) and child (3,1,1) give (6,1,1).
    // With an unevenly scaled parent and a rotated child it only approximates what world_ does.
    world_scale_ = pt.world_scale_ * scale_;
  } else {
    world_ = local;
    world_rotation_ = rotation_;
    world_scale_ = scale_;
  }
  world_kept_ = true;
}
void Transform::set_local_position(Vec3 p) {
  position_ = p;
  changed();
}
void Transform::set_local_rotation(Quat q) {
  rotation_ = glm::normalize(q);
  changed();
}
void Transform::set_local_scale(Vec3 s) {
  scale_ = s;
  changed();
}

Mat4 Transform::local_to_world() const {
  keep_world();
  return world_;
}

Vec3 Transform::position() const {
  // Needs only the parent's matrix, so this object's own is not built. The w of 1 lets the
  // parent's translation count.
  if (GameObject* p = owner_.parent()) return Vec3(p->transform().local_to_world() * Vec4(position_, 1.f));
  return position_;
}

Quat Transform::rotation() const {
  if (!owner_.parent()) return rotation_;
  keep_world();
  return world_rotation_;
}

Vec3 Transform::lossy_scale() const {
  if (!owner_.parent()) return scale_;
  keep_world();
  return world_scale_;
}

// Goes back through the parent's matrix to a local value: under an unturned, unscaled parent at
// (10,0,0), world (12,0,0) is stored as (2,0,0).
void Transform::set_position(Vec3 world) {
  if (GameObject* p = owner_.parent())
    set_local_position(Vec3(glm::inverse(p->transform().local_to_world()) * Vec4(world, 1.f)));
  else
    set_local_position(world);
}

void Transform::set_rotation(Quat world) {
  if (GameObject* p = owner_.parent())
    set_local_rotation(glm::inverse(p->transform().rotation()) * world);
  else
    set_local_rotation(world);
}

Vec3 Transform::euler_angles() const { return euler_deg_from_quat(rotation()); }
void Transform::set_euler_angles(Vec3 degrees) { set_rotation(quat_from_euler_deg(degrees)); }
Vec3 Transform::forward() const { return glm::normalize(rotation() * kForward); }
Vec3 Transform::right() const { return glm::normalize(rotation() * kRight); }
Vec3 Transform::up() const { return glm::normalize(rotation() * kUp); }

void Transform::look_at(Vec3 target) {
  Vec3 d = target - position();
  // A target at our own position gives no direction and would normalize to NaN, so the rotation
  // stays as it is.
  if (glm::length(d) < 1e-6f) return;
  d = glm::normalize(d);
  // Yaw is 0 towards -Z and 90 towards +X: d = (1,0,0) gives atan2(1, 0).
  float yaw = glm::degrees(std::atan2(d.x, -d.z));
  float pitch = glm::degrees(std::asin(glm::clamp(d.y, -1.f, 1.f)));
  set_rotation(quat_from_yaw_pitch(yaw, pitch));
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Children first, then components in reverse order, so references stay valid while they go.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

void GameObject::refresh_active_in_hierarchy() {
  // Reads the parent's kept flag, so parents must be refreshed before their children.
  bool now = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
  if (now == active_in_hierarchy_) return;  // the subtree below already agrees
  active_in_hierarchy_ = now;
  for (auto& c : children_) c->refresh_active_in_hierarchy();
}

void GameObject::SetActive(bool active) {
  if (active == active_self_) return;
  bool was = active_in_hierarchy();
  active_self_ = active;
  refresh_active_in_hierarchy();
  bool now = active_in_hierarchy();
  // Switching on a child of an inactive parent changes only active_self_, so the engine has
  // nothing to do.
  if (!Engine::exists() || was == now) return;
  if (now) Engine::get().activate_subtree(*this);
  else Engine::get().deactivate_subtree(*this);
}

// Takes the first child of each name and never backtracks: with two children "a", "a/b" looks only
// in the first. An empty path gives this object, and "a/" the same as "a".
GameObject* GameObject::find_child(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

// parent_ is set first because the refresh reads it. Local values stay, so the child's world place
// may shift.
void GameObject::attach_child(std::unique_ptr<GameObject> child) {
  child->parent_ = this;
  child->transform_.forget_world();
  child->refresh_active_in_hierarchy();
  children_.push_back(std::move(child));
}

// Ownership passes to the caller, so dropping the result destroys the subtree. Gives null when the
// object is not a direct child.
std::unique_ptr<GameObject> GameObject::detach_child(GameObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  auto out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  out->transform_.forget_world();
  out->refresh_active_in_hierarchy();
  return out;
}

uint32_t component_type_index(const Component& c) {
  static std::mutex mutex;
  static std::unordered_map<std::type_index, uint32_t> indices;
  std::lock_guard lock(mutex);
  // Indices start at 1 in order of first use; a type already known keeps its number, as
  // try_emplace leaves it alone.
  return indices.try_emplace(std::type_index(typeid(c)), static_cast<uint32_t>(indices.size() + 1)).first->second;
}

Component* GameObject::add_component(std::unique_ptr<Component> c) {
  c->owner_ = this;
  c->type_index_ = component_type_index(*c);
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // Comes last, so the engine sees a component with its owner, type index and place in the list
  // set.
  if (Engine::exists()) Engine::get().component_added(*raw);
  return raw;
}

GameObject* GameObject::Find(std::string_view name_or_path) {
  if (!Engine::exists()) return nullptr;
  if (name_or_path.find('/') != std::string_view::npos) {
    GameObject* found = Engine::get().find_by_path(name_or_path);
    // An inactive object at the path counts as not found.
    return found && found->active_in_hierarchy() ? found : nullptr;
  }
  return Engine::get().find_object([&](GameObject& o) { return o.name() == name_or_path; }, false);
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  return Engine::exists() ? Engine::get().find_with_tag(tag) : nullptr;
}

void GameObject::set_tag(std::string t) {
  tag_ = std::move(t);
  if (Engine::exists()) Engine::get().tags_changed();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  return Engine::exists() ? Engine::get().find_all_with_tag(tag) : std::vector<GameObject*>{};
}

void Destroy(GameObject* object) {
  if (object && Engine::exists()) Engine::get().destroy(object);
}

void DontDestroyOnLoad(GameObject* object) {
  if (object && Engine::exists()) Engine::get().dont_destroy_on_load(object);
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() = default;

void Component::set_enabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  // Under an inactive object only the flag is stored.
  if (Engine::exists() && owner_ && owner_->active_in_hierarchy())
    Engine::get().component_enabled_changed(*this, e);
}

void Component::invoke_by_name(std::string_view name, float delay) { Engine::get().invoke(*this, name, delay); }
void Component::CancelInvoke(std::string_view name) { Engine::get().cancel_invoke(*this, name); }
// Passing nullopt keeps "no name given" distinct from an empty name.
void Component::CancelInvoke() { Engine::get().cancel_invoke(*this, std::nullopt); }
bool Component::IsInvoking(std::string_view name) const { return Engine::get().is_invoking(*this, name); }
bool Component::IsInvoking() const { return Engine::get().is_invoking(*this, std::nullopt); }
void Component::StartCoroutine(Routine routine) { Engine::get().start_routine(*this, std::move(routine)); }
void Component::StopAllCoroutines() { Engine::get().stop_routines(*this); }

}  // namespace ph
