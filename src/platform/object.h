// Scene objects, components and weak references: the surface every game component is written on.
//
// A GameObject has a name, a tag, an active flag, a transform, children and components. A
// Component is a behaviour attached to one object; the engine calls its lifecycle functions in
// the order of one frame (see engine/engine.h). References between them are Ref<T>: weak handles
// that read null once the target is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace ph {

class GameObject;
class Component;
class Collider;
struct Collision;
struct ClassInfo;

// ---------------------------------------------------------------------------------------------
// Object identity and weak references

// Base of everything a Ref can point to. Each live object owns a slot in one table; destroying
// it bumps the slot's generation so every Ref to it reads null from then on.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t slot() const { return slot_; }            // index in the object table
  uint32_t generation() const { return generation_; }  // changes when the slot is reused

  static Object* lookup(uint32_t slot, uint32_t generation) {  // null when gone
    return slot < slot_count_ && slots_[slot].generation == generation ? slots_[slot].object : nullptr;
  }

 private:
  // The table, read inline by every Ref; object.cpp owns its storage and keeps these two current.
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static inline Slot* slots_ = nullptr;
  static inline uint32_t slot_count_ = 0;
  friend struct ObjectTable;

  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// Weak handle to an Object (a GameObject or a Component). `if (!ref)` means missing or destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {  // NOLINT: implicit on purpose, like a pointer
    if (target) {
      slot_ = target->slot();
      generation_ = target->generation();
    }
  }
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return slot_ ? static_cast<T*>(Object::lookup(slot_, generation_)) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { slot_ = generation_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Transform: local position, rotation and scale relative to the parent.

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 local_position() const { return position_; }
  Quat local_rotation() const { return rotation_; }
  Vec3 local_scale() const { return scale_; }
  void set_local_position(Vec3 p);
  void set_local_rotation(Quat q);
  void set_local_scale(Vec3 s);

  Vec3 position() const;                   // world position
  Quat rotation() const;                   // world rotation
  Vec3 lossy_scale() const;                // world scale (product of the chain)
  void set_position(Vec3 world);           // keeps the parent, changes the local position
  void set_rotation(Quat world);
  Vec3 euler_angles() const;               // world rotation as degrees (pitch x, yaw y, roll z)
  void set_euler_angles(Vec3 degrees);
  Mat4 local_to_world() const;
  Vec3 forward() const;                    // world direction of local -Z (math.h: kForward)
  Vec3 right() const;
  Vec3 up() const;
  void translate(Vec3 world_delta) { set_position(position() + world_delta); }
  void look_at(Vec3 world_target);         // turns forward toward the target, keeping up = +Y

  GameObject& game_object() const { return owner_; }

 private:
  friend class GameObject;
  void changed();
  // The world matrix, rotation and scale are read far more often than set (rays, zones, routes
  // all ask every frame), so they are kept until this transform or one above it changes. A kept
  // one's parent is kept too, so a change stops its walk down at the first transform not kept.
  void forget_world();
  void keep_world() const;
  GameObject& owner_;
  Vec3 position_{0.f};
  Quat rotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 scale_{1.f};
  mutable bool world_kept_ = false;
  mutable Mat4 world_{1.f};
  mutable Quat world_rotation_{1.f, 0.f, 0.f, 0.f};
  mutable Vec3 world_scale_{1.f};
};

// ---------------------------------------------------------------------------------------------
// GameObject

class GameObject final : public Object {
 public:
  GameObject(std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t);  // tags are read when used: change any time
  bool compare_tag(std::string_view t) const { return tag_ == t; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }  // it and all its parents are active
  void SetActive(bool active);                        // runs Awake/OnEnable or OnDisable inside the call

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject* child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  GameObject* find_child(std::string_view path) const;  // "a/b/c" below this object, active or not
  std::string path() const;                              // "root/.../name"

  // Components
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T> T* get() const;                     // first component of type T (any state)
  template <class T> T* get_in_children() const;         // first active-in-hierarchy T in this subtree
  template <class T> std::vector<T*> get_all() const;
  template <class T, class... Args> T* add(Args&&... args);  // Awake runs now if the object is active
  Component* add_component(std::unique_ptr<Component> c);     // the generic form of add<T>

  // Lookups over the loaded scenes (active objects only, survivors first, file order).
  static GameObject* Find(std::string_view name_or_path);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  // The engine builds the tree and ends objects' lives; game code only reads them.
  friend class Engine;
  friend struct ObjectInternals;
  friend class Transform;
  void attach_child(std::unique_ptr<GameObject> child);
  std::unique_ptr<GameObject> detach_child(GameObject* child);
  bool survives_load = false;      // DontDestroyOnLoad
  bool pending_destroy = false;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;  // kept by SetActive and re-parenting, read every callback
  void refresh_active_in_hierarchy();  // this subtree, from the parent's flag
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Shows or hides a referenced object; a missing one is skipped (the scene may not supply it).
inline void show(const Ref<GameObject>& object, bool on) {
  if (object) object->SetActive(on);
}

// Destroys an object (and its subtree) at the end of the frame.
void Destroy(GameObject* object);
// Keeps a root object and its subtree, routines and delayed calls across scene loads.
void DontDestroyOnLoad(GameObject* object);

// ---------------------------------------------------------------------------------------------
// Component

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  // Lifecycle, called by the engine (see the frame order in engine/engine.h).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool) {}  // true: the application went to the background

  virtual const ClassInfo& class_info() const = 0;  // name, fields, operations callable by name

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  template <class T> T* get() const { return owner_->get<T>(); }

  bool enabled() const { return enabled_; }
  void set_enabled(bool e);                   // OnEnable/OnDisable when the object is active
  bool is_active_and_enabled() const { return enabled_ && owner_ && owner_->active_in_hierarchy(); }

  // Delayed calls by operation name (checked against the class's table).
  void invoke_by_name(std::string_view name, float delay_seconds);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // Timed routines (routine.h). The routine's body has already run up to its first wait.
  void StartCoroutine(class Routine routine);
  void StopAllCoroutines();

 private:
  // The engine's bookkeeping of the lifecycle.
  friend class Engine;
  friend class GameObject;
  friend struct ObjectInternals;
  template <class T> friend T* component_cast(Component* c);
  GameObject* owner_ = nullptr;
  uint32_t type_index_ = 0;  // of its concrete class, from add_component; 0 until then
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  uint64_t added_frame_ = 0;
};

// A dense index per concrete component class, from 1, the same on every thread.
uint32_t component_type_index(const Component& c);

// dynamic_cast<T*>, remembered. GCC's dynamic_cast compares class names with strcmp at every base
// it tries, and lookups by type run over every object many times a frame. The answer for one
// concrete class never changes, so each thread keeps, per T, the offset of T in each class it met.
template <class T>
T* component_cast(Component* c) {
  constexpr std::ptrdiff_t kUnknown = PTRDIFF_MAX, kNotT = PTRDIFF_MIN;
  if (!c || c->type_index_ == 0) return dynamic_cast<T*>(c);
  thread_local std::vector<std::ptrdiff_t> offsets;  // by type index
  if (c->type_index_ >= offsets.size()) offsets.resize(c->type_index_ + 1, kUnknown);
  std::ptrdiff_t& offset = offsets[c->type_index_];
  auto* bytes = reinterpret_cast<char*>(c);
  if (offset == kUnknown) {
    T* t = dynamic_cast<T*>(c);
    offset = t ? reinterpret_cast<char*>(t) - bytes : kNotT;
    return t;
  }
  return offset == kNotT ? nullptr : reinterpret_cast<T*>(bytes + offset);
}

// ---------------------------------------------------------------------------------------------
// Template implementations

template <class T>
T* GameObject::get() const {
  for (auto& c : components_)
    if (auto* t = component_cast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_all() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = component_cast<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::get_in_children() const {
  if (active_in_hierarchy())
    if (auto* t = get<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->get_in_children<T>()) return t;
  return nullptr;
}

template <class T, class... Args>
T* GameObject::add(Args&&... args) {
  return static_cast<T*>(add_component(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace ph
