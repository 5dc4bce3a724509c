#include "engine/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <deque>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ph::physics {
namespace {

// Closest-point distances at or under this count as touching.
constexpr float kTouchEpsilon = 1e-3f;
// Bullet rounds box and cylinder edges by the margin; keep that rounding small.
constexpr float kMaxMargin = 0.01f;
constexpr float kMaxRayLength = 1e5f;  // an endless ray is cut here

btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion to_bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

std::string fmt(glm::vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
  return buf;
}

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::invalid_argument("physics: " + where + ": " + what);
}

// Equal to the last bit (a -0 for a 0 is a change): what Bullet computes from one it computes from the other.
template <class T> bool same_bits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void check_finite(glm::vec3 v, const std::string& where, const char* name) {
  if (!finite(v)) fail(where, std::string(name) + " is not finite " + fmt(v));
}

float quat_length(glm::quat q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }
bool usable_length(float len) { return std::isfinite(len) && len >= 1e-6f; }

glm::quat checked_rotation(glm::quat q, const std::string& where) {
  const float len = quat_length(q);
  if (!usable_length(len)) fail(where, "rotation is not a usable quaternion");
  return q / len;
}

void check_scale(glm::vec3 s, const std::string& where) {
  check_finite(s, where, "scale");
  if (std::abs(s.x) < 1e-6f || std::abs(s.y) < 1e-6f || std::abs(s.z) < 1e-6f)
    fail(where, "scale has a zero component " + fmt(s));
}

void check_shape(const Shape& s, const std::string& where) {
  switch (s.kind) {
    case ShapeKind::Box:
      if (!finite(s.half_extents) || !(s.half_extents.x > 0.f && s.half_extents.y > 0.f && s.half_extents.z > 0.f))
        fail(where, "box half extents must be positive " + fmt(s.half_extents));
      return;
    case ShapeKind::Capsule:
    case ShapeKind::Cylinder: {
      const char* name = s.kind == ShapeKind::Capsule ? "capsule" : "cylinder";
      if (!std::isfinite(s.radius) || !(s.radius > 0.f))
        fail(where, std::string(name) + " radius must be positive (" + std::to_string(s.radius) + ")");
      if (!std::isfinite(s.height) || !(s.height > 0.f))
        fail(where, std::string(name) + " height must be positive (" + std::to_string(s.height) + ")");
      if (s.kind == ShapeKind::Capsule && s.height < 2.f * s.radius)
        fail(where, "capsule height " + std::to_string(s.height) + " is less than its diameter " +
                        std::to_string(2.f * s.radius));
      return;
    }
  }
  fail(where, "unknown shape kind " + std::to_string(static_cast<int>(s.kind)));
}

Shape scaled_shape(const Shape& s, glm::vec3 scale) {
  const glm::vec3 a = glm::abs(scale);
  Shape r = s;
  if (s.kind == ShapeKind::Box) {
    r.half_extents = s.half_extents * a;
  } else {
    r.radius = s.radius * std::max(a.x, a.z);
    r.height = s.height * a.y;
    if (s.kind == ShapeKind::Capsule) r.height = std::max(r.height, 2.f * r.radius);
  }
  return r;
}

std::unique_ptr<btConvexShape> make_shape(const Shape& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(to_bt(s.half_extents));
      const glm::vec3 h = s.half_extents;
      box->setMargin(std::min(kMaxMargin, 0.1f * std::min({h.x, h.y, h.z})));
      return box;
    }
    case ShapeKind::Capsule:  // Bullet's height is the straight part only
      return std::make_unique<btCapsuleShape>(s.radius, s.height - 2.f * s.radius);
    case ShapeKind::Cylinder: {
      auto cyl = std::make_unique<btCylinderShape>(btVector3(s.radius, 0.5f * s.height, s.radius));
      cyl->setMargin(std::min(kMaxMargin, 0.1f * std::min(s.radius, 0.5f * s.height)));
      return cyl;
    }
  }
  return nullptr;
}

// Point-in-shape in the shape's own frame (exact geometry, ignoring Bullet's edge rounding).
// Deeper than this inside a box is inside for any test, whatever its rounding of edges.
constexpr float kSurelyInside = 0.01f;

bool shape_holds(const Shape& s, glm::vec3 p) {
  switch (s.kind) {
    case ShapeKind::Box:
      return std::abs(p.x) <= s.half_extents.x && std::abs(p.y) <= s.half_extents.y &&
             std::abs(p.z) <= s.half_extents.z;
    case ShapeKind::Capsule: {
      const float half_segment = 0.5f * s.height - s.radius;
      const glm::vec3 axis_point{0.f, std::clamp(p.y, -half_segment, half_segment), 0.f};
      return glm::length(p - axis_point) <= s.radius;
    }
    case ShapeKind::Cylinder:
      return std::abs(p.y) <= 0.5f * s.height && p.x * p.x + p.z * p.z <= s.radius * s.radius;
  }
  return false;
}

struct Body {
  BodyId id = kNoBody;
  Shape shape;   // as given
  Shape scaled;  // what the collision shape is built from
  glm::vec3 center{0.f};
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 scale{1.f};
  Motion motion = Motion::Static;
  bool trigger = false;
  bool enabled = true;
  bool in_world = false;
  bool dirty = false;
  bool changed = false;  // dirty with a new place or shape, not only set again where it was
  bool moved = false;    // since the last step: its pairs need a fresh narrowphase test
  uint64_t user = 0;
  uint64_t last_change = 0;              // stamp of its latest solid change, over this box
  glm::vec3 last_change_lo{0.f}, last_change_hi{0.f};
  std::unique_ptr<btConvexShape> bt_shape;
  std::unique_ptr<btCollisionObject> object;

  glm::vec3 shape_origin() const { return position + rotation * (scale * center); }
  btTransform transform() const { return btTransform(to_bt(rotation), to_bt(shape_origin())); }
  bool holds(glm::vec3 p) const { return shape_holds(scaled, glm::conjugate(rotation) * (p - shape_origin())); }
};

const Body* body_of(const btCollisionObject* o) { return static_cast<const Body*>(o->getUserPointer()); }

bool centre_deep_in_box(const Body& body, const Body& box) {
  if (box.scaled.kind != ShapeKind::Box) return false;
  const glm::vec3 p = glm::conjugate(box.rotation) * (body.shape_origin() - box.shape_origin());
  return glm::all(glm::lessThanEqual(glm::abs(p), box.scaled.half_extents - kSurelyInside));
}

// The distance between a capsule and a box as Bullet's test models them: the capsule a segment
// grown by its radius, the box shrunk by its margin and grown by it again (so its edges are
// round). Exact, where Bullet's test iterates towards it; negative when they overlap.
float capsule_box_distance(const Body& capsule, const Body& box) {
  const float margin = box.bt_shape->getMargin();
  const glm::vec3 h = box.scaled.half_extents - margin;
  const glm::quat to_local = glm::conjugate(box.rotation);
  const glm::vec3 half_axis =
      to_local * (capsule.rotation * glm::vec3(0.f, 0.5f * capsule.scaled.height - capsule.scaled.radius, 0.f));
  const glm::vec3 a = to_local * (capsule.shape_origin() - box.shape_origin()) - half_axis, d = 2.f * half_axis;
  auto squared_distance_at = [&](float t) {
    const glm::vec3 p = a + t * d;
    const glm::vec3 out = glm::max(glm::abs(p) - h, glm::vec3(0.f));
    return glm::dot(out, out);
  };
  // Along the segment the squared distance is convex, and quadratic between the points where it
  // crosses the planes of the box's faces: the least of each piece's own minimum.
  float cuts[8] = {0.f, 1.f};
  int n = 2;
  for (int k = 0; k < 3; ++k)
    if (d[k] != 0.f)
      for (float face : {-h[k], h[k]})
        if (const float t = (face - a[k]) / d[k]; t > 0.f && t < 1.f) cuts[n++] = t;
  std::sort(cuts, cuts + n);
  float best = INFINITY;
  for (int i = 0; i + 1 < n; ++i) {
    const float t0 = cuts[i], t1 = cuts[i + 1], mid = 0.5f * (t0 + t1);
    float slope = 0.f, curve = 0.f;
    for (int k = 0; k < 3; ++k) {
      const float p = a[k] + mid * d[k];
      if (std::abs(p) <= h[k]) continue;
      slope += (a[k] - std::copysign(h[k], p)) * d[k];
      curve += d[k] * d[k];
    }
    const float t = curve > 0.f ? std::clamp(-slope / curve, t0, t1) : t0;
    best = std::min(best, squared_distance_at(t));
  }
  return std::sqrt(best) - margin - capsule.scaled.radius;
}

// What a shape fills in its own frame, Bullet's rounded edges included: a box around it.
glm::vec3 local_half_extents(const Shape& s) {
  return s.kind == ShapeKind::Box ? s.half_extents : glm::vec3(s.radius, 0.5f * s.height, s.radius);
}

// The world box around a shape's own box turned by `r`.
glm::vec3 turned_half_extents(glm::vec3 half, const glm::mat3& r) {
  return glm::abs(r[0]) * half.x + glm::abs(r[1]) * half.y + glm::abs(r[2]) * half.z;
}

// How far apart the world box [lo, hi] and a body's own box are along the axes of either (the
// axes that separate them farthest, as far as those six tell): never more than the distance
// between them and whatever lies inside, so well above zero they surely do not meet.
float box_gap(glm::vec3 lo, glm::vec3 hi, const Body& b) {
  const glm::mat3 r = glm::mat3_cast(b.rotation);
  const glm::vec3 e = local_half_extents(b.scaled), half = 0.5f * (hi - lo);
  const glm::vec3 c = b.shape_origin() - 0.5f * (lo + hi);
  const glm::vec3 reach = turned_half_extents(e, r);
  float gap = -INFINITY;
  for (int k = 0; k < 3; ++k) gap = std::max(gap, std::abs(c[k]) - half[k] - reach[k]);
  for (int j = 0; j < 3; ++j)
    gap = std::max(gap, std::abs(glm::dot(c, r[j])) - glm::dot(glm::abs(r[j]), half) - e[j]);
  return gap;
}

// Bullet's answer lies far closer than this to the exact distance; nearer the touching line than
// this, its own test decides.
constexpr float kExactBand = 2.5e-4f;

// Touching or not, when the exact distance says so beyond doubt; nullopt leaves it to Bullet.
std::optional<bool> surely_touching(const Body& a, const Body& b) {
  float d;
  if (a.scaled.kind == ShapeKind::Capsule && b.scaled.kind == ShapeKind::Box) d = capsule_box_distance(a, b);
  else if (b.scaled.kind == ShapeKind::Capsule && a.scaled.kind == ShapeKind::Box) d = capsule_box_distance(b, a);
  else return std::nullopt;
  if (d <= kTouchEpsilon - kExactBand) return true;
  if (d > kTouchEpsilon + kExactBand) return false;
  return std::nullopt;
}

uint64_t pair_key(BodyId a, BodyId b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

struct TouchTest : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= kTouchEpsilon) touching = true;
    return 0;
  }
};

// Bullet's answer for one round body (capsule, cylinder) on a ray that has already met its bounds.
struct RoundRayHit : btCollisionWorld::RayResultCallback {
  btVector3 normal;
  RoundRayHit() { m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }  // the default one is approximate
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    normal = normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_collisionObject = r.m_collisionObject;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// Where a ray enters and leaves an axis-aligned box, as distances along it from the origin
// (0 when it starts inside). False when it misses or the box lies wholly behind the origin. An
// axis the ray runs parallel to is a test of the origin alone, never a 0 * infinity.
[[gnu::always_inline]] inline bool ray_slab(glm::vec3 origin, glm::vec3 dir, glm::vec3 inv_dir, glm::vec3 lo, glm::vec3 hi, float& enter, float& leave) {
  enter = 0.f;
  leave = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    if (dir[axis] == 0.f) {
      if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - origin[axis]) * inv_dir[axis], t1 = (hi[axis] - origin[axis]) * inv_dir[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  return enter <= leave;
}

// The exact entry of a ray (unit direction) into a box body from outside: distance and the
// outward normal of the face it crosses.
std::optional<std::pair<float, glm::vec3>> ray_box(const Body& b, glm::vec3 origin, glm::vec3 dir) {
  const glm::quat to_local = glm::conjugate(b.rotation);
  const glm::vec3 o = to_local * (origin - b.shape_origin()), d = to_local * dir;
  const glm::vec3 h = b.scaled.half_extents;
  float enter = -INFINITY, leave = INFINITY;
  int face = -1;
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] == 0.f) {
      if (std::abs(o[axis]) > h[axis]) return std::nullopt;
      continue;
    }
    float t0 = (-h[axis] - o[axis]) / d[axis], t1 = (h[axis] - o[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      face = axis;
    }
    leave = std::min(leave, t1);
  }
  if (face < 0 || enter > leave || enter < 0.f) return std::nullopt;  // missed, behind, or from inside
  glm::vec3 n{0.f};
  n[face] = d[face] > 0.f ? -1.f : 1.f;
  return std::pair{enter, b.rotation * n};
}

// Bullet's sweeps stop within 1 mm of contact and its contacts count within kTouchEpsilon: a body
// farther than this from all a query covers is one it can only miss.
constexpr float kSurelyApart = kTouchEpsilon + 1e-3f;

// The world box around all a query covers.
struct Reach {
  glm::vec3 lo, hi;
  Reach(const Shape& s, glm::quat rotation, glm::vec3 from, glm::vec3 to) {
    const glm::vec3 e = turned_half_extents(local_half_extents(s), glm::mat3_cast(rotation));
    lo = glm::min(from, to) - e;
    hi = glm::max(from, to) + e;
  }
  // Bodies its bounds pass near are left to Bullet's iterative test; the rest surely miss.
  bool may_meet(const Body& b) const { return box_gap(lo, hi, b) <= kSurelyApart; }
};

struct SweepQuery : btCollisionWorld::ConvexResultCallback {
  BodyId ignore;
  Reach reach;
  std::optional<SweepHit> hit;

  SweepQuery(BodyId ign, const Reach& r) : ignore(ign), reach(r) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy)) return false;
    const Body* b = body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return !b->trigger && b->id != ignore && reach.may_meet(*b);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    const Body* b = body_of(r.m_hitCollisionObject);
    const btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit = SweepHit{b->id, b->user, r.m_hitFraction, to_glm(r.m_hitPointLocal), glm::normalize(to_glm(n))};
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

struct OverlapQuery : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  BodyId ignore;
  Reach reach;
  std::vector<Contact> contacts;

  OverlapQuery(const btCollisionObject* s, BodyId ign, const Reach& r) : self(s), ignore(ign), reach(r) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ContactResultCallback::needsCollision(proxy)) return false;
    const Body* b = body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return !b->trigger && b->id != ignore && reach.may_meet(*b);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > kTouchEpsilon) return 0;
    // The normal points from object 1 towards object 0; flip it when the query is object 1.
    const bool self_first = w0->getCollisionObject() == self;
    const Body* other = body_of(self_first ? w1->getCollisionObject() : w0->getCollisionObject());
    glm::vec3 n = to_glm(cp.m_normalWorldOnB);
    if (!self_first) n = -n;
    const float depth = std::max(0.f, -cp.getDistance());
    for (Contact& c : contacts) {
      if (c.body != other->id) continue;
      if (depth > c.depth) c = {other->id, n, depth};
      return 0;
    }
    contacts.push_back({other->id, n, depth});
    return 0;
  }
};

// Bullet's pools default to 4,096 manifolds and algorithms and write through all of them up front
// (3.6 MB resident). Pair tests here hold one or two at a time, and an empty pool falls back to the
// heap, so a small pool changes nothing but memory.
btDefaultCollisionConstructionInfo small_pools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 64;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
  return info;
}

}  // namespace

struct World::Impl {
  // Bodies outlive the Bullet world: its destructor still reads the objects it holds.
  std::vector<std::unique_ptr<Body>> bodies = std::vector<std::unique_ptr<Body>>(1);  // by id; 0 is kNoBody
  std::size_t live = 0;
  btDefaultCollisionConfiguration config{small_pools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<BodyId> dirty;
  std::vector<BodyId> moved;
  // Whether a body moved, by its broadphase proxy's id (never reused): a step walks every pair in
  // the cache, and most have neither body moved, which this tells without reaching the bodies.
  std::vector<uint8_t> proxy_moved;
  std::vector<uint64_t> touching;  // sorted pair keys touching after the last step
  std::vector<uint64_t> current;
  std::vector<Event> events;
  // Recent changes to solid bodies, oldest first, for callers that skip work while nothing near
  // them changed. Only the latest are kept; asking about older ones answers "changed".
  struct SolidChange {
    uint64_t stamp;
    BodyId body;
    glm::vec3 lo, hi;
    // The stamp of the same body's change just before, when it covered this very box (a door set
    // again where it stands, every frame), else 0: what that one answers this one would too.
    uint64_t same_as;
  };
  static constexpr std::size_t kKeptChanges = 512;
  std::deque<SolidChange> changes;
  uint64_t change_stamp = 0;
  // Whether a change after `since`, by a body other than `ignore`, has bounds that meet(lo, hi).
  template <class Meets> bool solid_changed(uint64_t since, BodyId ignore, Meets&& meets) const;

  static void bounds(const Body& b, glm::vec3& lo, glm::vec3& hi) {
    btVector3 mn, mx;
    b.bt_shape->getAabb(b.transform(), mn, mx);
    lo = glm::min(lo, to_glm(mn));
    hi = glm::max(hi, to_glm(mx));
  }
  // Call before and after a change of a solid body: its bounds at both ends count.
  void note_change(Body& b, glm::vec3 lo = glm::vec3(INFINITY), glm::vec3 hi = glm::vec3(-INFINITY)) {
    if (b.trigger) return;
    bounds(b, lo, hi);
    if (changes.size() == kKeptChanges) changes.pop_front();
    const bool same = b.last_change != 0 && same_bits(lo, b.last_change_lo) && same_bits(hi, b.last_change_hi);
    changes.push_back({++change_stamp, b.id, lo, hi, same ? b.last_change : 0});
    b.last_change = change_stamp;
    b.last_change_lo = lo;
    b.last_change_hi = hi;
  }
  void bounds_before(const Body& b, glm::vec3& lo, glm::vec3& hi) const {
    lo = glm::vec3(INFINITY);
    hi = glm::vec3(-INFINITY);
    if (!b.trigger) bounds(b, lo, hi);
  }

  Impl() { world.setForceUpdateAllAabbs(false); }

  Body& get(BodyId id) {
    if (id == kNoBody || id >= bodies.size() || !bodies[id])
      throw std::out_of_range("physics: no body with id " + std::to_string(id));
    return *bodies[id];
  }

  void insert(Body& b) {
    b.object->setWorldTransform(b.transform());
    if (b.motion == Motion::Static)
      world.addCollisionObject(b.object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    else
      world.addCollisionObject(b.object.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
    b.in_world = true;
    mark_moved(b);
  }

  void mark_moved(Body& b) {
    if (!b.moved) moved.push_back(b.id);
    b.moved = true;
    if (b.in_world) flag_proxy(b, 1);
  }

  void flag_proxy(const Body& b, uint8_t flag) {
    const auto uid = static_cast<std::size_t>(b.object->getBroadphaseHandle()->m_uniqueId);
    if (uid >= proxy_moved.size()) proxy_moved.resize(uid + 1, 0);
    proxy_moved[uid] = flag;
  }

  void extract(Body& b) {
    flag_proxy(b, 0);
    world.removeCollisionObject(b.object.get());
    b.in_world = false;
    std::erase_if(touching, [id = b.id](uint64_t k) { return (k >> 32) == id || (k & 0xffffffffu) == id; });
  }

  void mark_dirty(Body& b, bool changed) {
    if (!b.dirty) dirty.push_back(b.id);
    b.dirty = true;
    b.changed = b.changed || changed;
  }

  void sync() {
    for (BodyId id : dirty) {
      if (id >= bodies.size() || !bodies[id]) continue;
      Body& b = *bodies[id];
      if (!b.dirty) continue;
      b.dirty = false;
      // Bullet is told even of a body set again where it was, so its trees stay as they were;
      // only a real change asks its pairs again.
      b.object->setWorldTransform(b.transform());
      if (b.in_world) world.updateSingleAabb(b.object.get());
      if (b.changed) mark_moved(b);
      b.changed = false;
    }
    dirty.clear();
  }

  bool touch(const Body& a, const Body& b) {
    const btBroadphaseProxy* pa = a.object->getBroadphaseHandle();
    const btBroadphaseProxy* pb = b.object->getBroadphaseHandle();
    // The broadphase keeps pairs of its fattened bounds; the exact ones are much cheaper to reject.
    if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) return false;
    // A body whose centre is well inside a box (a teacher in a door's zone) overlaps it: Bullet
    // could only agree, after the costliest test it has (the depth of the overlap).
    if (centre_deep_in_box(a, b) || centre_deep_in_box(b, a)) return true;
    // A teacher on the floor: the exact distance of a capsule and a box costs a tenth of Bullet's.
    if (const std::optional<bool> sure = surely_touching(a, b)) return *sure;
    TouchTest test;
    world.contactPairTest(a.object.get(), b.object.get(), test);
    return test.touching;
  }

  void step() {
    sync();
    events.clear();
    world.computeOverlappingPairs();
    btOverlappingPairCache* cache = world.getPairCache();
    const int n = cache->getNumOverlappingPairs();
    btBroadphasePair* pairs = n > 0 ? cache->getOverlappingPairArrayPtr() : nullptr;
    // Neither moved: the answer is the one from the last step. Such a pair touching then is still
    // in the cache, which drops a pair only once the bounds it keeps for them (never smaller
    // than their exact ones, which touching bodies overlap) are apart.
    current.clear();
    for (uint64_t key : touching)
      if (!bodies[key >> 32]->moved && !bodies[key & 0xffffffffu]->moved) current.push_back(key);
    for (int i = 0; i < n; ++i) {
      const btBroadphaseProxy* p0 = pairs[i].m_pProxy0;
      const btBroadphaseProxy* p1 = pairs[i].m_pProxy1;
      if (!proxy_moved[static_cast<std::size_t>(p0->m_uniqueId)] && !proxy_moved[static_cast<std::size_t>(p1->m_uniqueId)])
        continue;
      const Body* a = body_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
      const Body* b = body_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
      if (a->motion != Motion::Kinematic && b->motion != Motion::Kinematic) continue;
      if (touch(*a, *b)) current.push_back(pair_key(a->id, b->id));
    }
    std::sort(current.begin(), current.end());
    for (BodyId id : moved) {
      if (id >= bodies.size() || !bodies[id]) continue;
      Body& b = *bodies[id];
      b.moved = false;
      if (b.in_world) flag_proxy(b, 0);
    }
    moved.clear();

    auto report = [&](uint64_t key, bool began) {
      const auto lo = static_cast<BodyId>(key >> 32), hi = static_cast<BodyId>(key & 0xffffffffu);
      const bool lo_trigger = bodies[lo]->trigger, hi_trigger = bodies[hi]->trigger;
      if (lo_trigger || hi_trigger) {
        const BodyId zone = lo_trigger ? lo : hi;
        events.push_back({began ? Event::TriggerEnter : Event::TriggerExit, zone, zone == lo ? hi : lo});
      } else if (began) {
        events.push_back({Event::CollisionBegin, lo, hi});
      }
    };
    std::size_t i = 0, j = 0;
    while (i < current.size() || j < touching.size()) {
      if (j == touching.size() || (i < current.size() && current[i] < touching[j])) {
        report(current[i++], true);
      } else if (i == current.size() || touching[j] < current[i]) {
        report(touching[j++], false);
      } else {
        ++i, ++j;
      }
    }
    std::swap(touching, current);
  }

  // Front to back through Bullet's two bounding-volume trees (moving and resting bodies), cut at
  // the scene's bounds; boxes are met by an exact slab test, round bodies by Bullet's test, and
  // once a hit is known nothing farther is looked at (unless every hit is wanted: `all`). The
  // nearest goes to `nearest` when `all` is null.
  void ray(glm::vec3 origin, glm::vec3 dir, float max_length, BodyId ignore, std::vector<RayHit>* all,
           std::optional<RayHit>& nearest) {
    if (!finite(origin) || !finite(dir) || std::isnan(max_length))
      fail("raycast", "origin, direction or length is not a finite number");
    max_length = std::min(max_length, kMaxRayLength);
    const float len = glm::length(dir);
    if (!(max_length > 0.f) || len < 1e-12f) return;
    sync();
    const glm::vec3 d = dir / len;
    const glm::vec3 inv = 1.f / d;
    const btDbvtNode* roots[2] = {broadphase.m_sets[0].m_root, broadphase.m_sets[1].m_root};
    glm::vec3 lo{INFINITY}, hi{-INFINITY};
    for (const btDbvtNode* r : roots)
      if (r) {
        lo = glm::min(lo, to_glm(r->volume.Mins()));
        hi = glm::max(hi, to_glm(r->volume.Maxs()));
      }
    float enter = 0.f, leave = 0.f;
    if (!ray_slab(origin, d, inv, lo, hi, enter, leave) || enter > max_length) return;
    float reach = std::min(max_length, leave + kTouchEpsilon);  // nothing lies beyond the scene

    struct Visit {
      const btDbvtNode* node;
      float enter;
    };
    Visit stack[128];
    int top = 0;
    for (const btDbvtNode* r : roots)
      if (r && ray_slab(origin, d, inv, to_glm(r->volume.Mins()), to_glm(r->volume.Maxs()), enter, leave) && enter <= reach)
        stack[top++] = {r, enter};
    while (top > 0) {
      const Visit v = stack[--top];
      if (v.enter > reach) continue;
      if (v.node->isinternal()) {
        Visit near[2];
        int n = 0;
        for (const btDbvtNode* c : v.node->childs)
          if (ray_slab(origin, d, inv, to_glm(c->volume.Mins()), to_glm(c->volume.Maxs()), enter, leave) && enter <= reach)
            near[n++] = {c, enter};
        if (n == 2 && near[0].enter < near[1].enter) std::swap(near[0], near[1]);  // the nearer is taken first
        for (int i = 0; i < n && top < 128; ++i) stack[top++] = near[i];
        continue;
      }
      const auto* proxy = static_cast<const btBroadphaseProxy*>(v.node->data);
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const Body& b = *body_of(object);
      if (b.trigger || b.id == ignore || b.holds(origin)) continue;
      std::optional<RayHit> hit = ray_body(b, origin, d, reach);
      if (!hit) continue;
      if (all) {
        all->push_back(*hit);
      } else {
        nearest = hit;
        reach = hit->distance;
      }
    }
  }

  std::optional<RayHit> ray_body(const Body& b, glm::vec3 origin, glm::vec3 d, float reach) {
    if (b.scaled.kind == ShapeKind::Box) {
      auto entry = ray_box(b, origin, d);
      if (!entry || entry->first > reach) return std::nullopt;
      return RayHit{b.id, b.user, entry->first, origin + d * entry->first, entry->second};
    }
    RoundRayHit round;
    const btTransform from(btQuaternion::getIdentity(), to_bt(origin)), to(btQuaternion::getIdentity(), to_bt(origin + d * reach));
    btCollisionWorld::rayTestSingle(from, to, b.object.get(), b.object->getCollisionShape(), b.object->getWorldTransform(),
                                    round);
    if (!round.hasHit()) return std::nullopt;
    const float distance = round.m_closestHitFraction * reach;
    return RayHit{b.id, b.user, distance, origin + d * distance, glm::normalize(to_glm(round.normal))};
  }
};

World::World() : impl_(std::make_unique<Impl>()) {}
World::~World() = default;

BodyId World::add(const BodyDef& def) {
  const std::string where = "add body";
  check_shape(def.shape, where);
  check_finite(def.position, where, "position");
  check_finite(def.center, where, "center");
  check_scale(def.scale, where);
  const glm::quat rotation = checked_rotation(def.rotation, where);
  if (impl_->bodies.size() > 0xfffffffeu) throw std::length_error("physics: out of body ids");

  auto body = std::make_unique<Body>();
  body->id = static_cast<BodyId>(impl_->bodies.size());
  body->shape = def.shape;
  body->scaled = scaled_shape(def.shape, def.scale);
  body->center = def.center;
  body->position = def.position;
  body->rotation = rotation;
  body->scale = def.scale;
  body->motion = def.motion;
  body->trigger = def.trigger;
  body->enabled = def.enabled;
  body->user = def.user;
  body->bt_shape = make_shape(body->scaled);
  body->object = std::make_unique<btCollisionObject>();
  body->object->setCollisionShape(body->bt_shape.get());
  body->object->setUserPointer(body.get());
  int flags = def.motion == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  if (def.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body->object->setCollisionFlags(flags);
  body->object->forceActivationState(def.motion == Motion::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);

  Body& b = *body;
  impl_->bodies.push_back(std::move(body));
  ++impl_->live;
  if (b.enabled) {
    impl_->insert(b);
    impl_->note_change(b);
  }
  return b.id;
}

void World::remove(BodyId id) {
  Body& b = impl_->get(id);
  if (b.in_world) {
    impl_->extract(b);
    impl_->note_change(b);
  }
  impl_->bodies[id].reset();
  --impl_->live;
}

void World::set_transform(BodyId id, glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
  Body& b = impl_->get(id);
  // Every moved body, every frame: the place for the message is only written for a bad value.
  const float len = quat_length(rotation);
  if (!finite(position) || !finite(scale) || glm::any(glm::lessThan(glm::abs(scale), glm::vec3(1e-6f))) ||
      !usable_length(len)) {
    const std::string where = "set_transform of body " + std::to_string(id);
    check_finite(position, where, "position");
    check_scale(scale, where);
    checked_rotation(rotation, where);
  }
  glm::vec3 lo, hi;
  impl_->bounds_before(b, lo, hi);
  const glm::quat unit = rotation / len;
  // Doors at rest are set again every frame, where they already are.
  bool changed = !same_bits(position, b.position) || !same_bits(unit, b.rotation);
  b.rotation = unit;
  b.position = position;
  // Scales recomputed from matrices wobble in the last bits; rebuild only for real changes.
  if (glm::any(glm::greaterThan(glm::abs(scale - b.scale), 1e-6f * glm::max(glm::abs(b.scale), glm::vec3(1.f))))) {
    b.scale = scale;
    b.scaled = scaled_shape(b.shape, scale);
    auto shape = make_shape(b.scaled);
    b.object->setCollisionShape(shape.get());
    b.bt_shape = std::move(shape);
    changed = true;
  }
  impl_->mark_dirty(b, changed);
  if (b.enabled) impl_->note_change(b, lo, hi);
}

void World::set_enabled(BodyId id, bool enabled) {
  Body& b = impl_->get(id);
  if (b.enabled == enabled) return;
  b.enabled = enabled;
  impl_->note_change(b);
  if (enabled) {
    impl_->insert(b);
  } else {
    impl_->extract(b);
  }
}

void World::set_shape(BodyId id, const Shape& shape, glm::vec3 center) {
  Body& b = impl_->get(id);
  const std::string where = "set_shape of body " + std::to_string(id);
  check_shape(shape, where);
  check_finite(center, where, "center");
  glm::vec3 lo, hi;
  impl_->bounds_before(b, lo, hi);
  b.shape = shape;
  b.center = center;
  b.scaled = scaled_shape(shape, b.scale);
  auto bt = make_shape(b.scaled);
  b.object->setCollisionShape(bt.get());
  b.bt_shape = std::move(bt);
  impl_->mark_dirty(b, true);
  if (b.enabled) impl_->note_change(b, lo, hi);
}

bool World::contains(BodyId id) const {
  return id != kNoBody && id < impl_->bodies.size() && impl_->bodies[id] != nullptr;
}
bool World::enabled(BodyId id) const { return impl_->get(id).enabled; }
uint64_t World::user(BodyId id) const { return impl_->get(id).user; }
glm::vec3 World::position(BodyId id) const { return impl_->get(id).position; }
glm::quat World::rotation(BodyId id) const { return impl_->get(id).rotation; }
std::size_t World::body_count() const { return impl_->live; }

void World::step() { impl_->step(); }

uint64_t World::solid_change_stamp() const { return impl_->change_stamp; }

template <class Meets> bool World::Impl::solid_changed(uint64_t since, BodyId ignore, Meets&& meets) const {
  if (since == change_stamp) return false;
  if (changes.empty() || changes.front().stamp > since + 1) return true;  // older than what is kept
  // A repeat of a change also after `since` is left to that one: the answer is the same.
  for (auto it = changes.rbegin(); it != changes.rend() && it->stamp > since; ++it)
    if (it->same_as <= since && it->body != ignore && meets(it->lo, it->hi)) return true;
  return false;
}

bool World::solid_changed_near(glm::vec3 lo, glm::vec3 hi, uint64_t since, BodyId ignore) const {
  return impl_->solid_changed(since, ignore, [&](glm::vec3 clo, glm::vec3 chi) {
    return glm::all(glm::lessThanEqual(clo, hi)) && glm::all(glm::lessThanEqual(lo, chi));
  });
}

// A long ray across a room has a box as big as the room; the segment itself meets far fewer.
bool World::solid_changed_along(glm::vec3 from, glm::vec3 to, float pad, uint64_t since, BodyId ignore) const {
  const glm::vec3 d = to - from, inv = 1.f / d;
  return impl_->solid_changed(since, ignore, [&](glm::vec3 clo, glm::vec3 chi) {
    float enter, leave;
    return ray_slab(from, d, inv, clo - pad, chi + pad, enter, leave) && enter <= 1.f;
  });
}
const std::vector<Event>& World::events() const { return impl_->events; }

std::optional<RayHit> World::raycast(glm::vec3 origin, glm::vec3 dir, float max_length, BodyId ignore) const {
  std::optional<RayHit> nearest;
  impl_->ray(origin, dir, max_length, ignore, nullptr, nearest);
  return nearest;
}

std::vector<RayHit> World::raycast_all(glm::vec3 origin, glm::vec3 dir, float max_length, BodyId ignore) const {
  std::vector<RayHit> hits;
  std::optional<RayHit> unused;
  impl_->ray(origin, dir, max_length, ignore, &hits, unused);
  std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  return hits;
}

std::optional<SweepHit> World::sweep(const Shape& shape, glm::quat rotation, glm::vec3 from, glm::vec3 to,
                                     BodyId ignore) const {
  check_shape(shape, "sweep");
  check_finite(from, "sweep", "start");
  check_finite(to, "sweep", "end");
  const glm::quat rot = checked_rotation(rotation, "sweep");
  if (from == to) return std::nullopt;
  impl_->sync();
  const auto cast = make_shape(shape);
  SweepQuery query(ignore, Reach(shape, rot, from, to));
  impl_->world.convexSweepTest(cast.get(), btTransform(to_bt(rot), to_bt(from)), btTransform(to_bt(rot), to_bt(to)),
                               query);
  return query.hit;
}

std::vector<Contact> World::overlaps(const Shape& shape, glm::vec3 center, glm::quat rotation, BodyId ignore) const {
  check_shape(shape, "overlaps");
  check_finite(center, "overlaps", "center");
  const glm::quat rot = checked_rotation(rotation, "overlaps");
  impl_->sync();
  const auto probe_shape = make_shape(shape);
  btCollisionObject probe;
  probe.setCollisionShape(probe_shape.get());
  probe.setWorldTransform(btTransform(to_bt(rot), to_bt(center)));
  OverlapQuery query(&probe, ignore, Reach(shape, rot, center, center));
  impl_->world.contactTest(&probe, query);
  return std::move(query.contacts);
}

}  // namespace ph::physics
