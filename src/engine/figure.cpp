#include "platform/figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/animator.h"
#include "platform/time.h"

namespace ph {

namespace {

// Proportions of a 1.7 m figure; `height` scales them all.
constexpr float kHipHeight = 0.86f;  // hip joints over the soles, standing
constexpr float kThigh = 0.42f, kShin = 0.38f, kAnkle = 0.06f;  // hip to knee to ankle to sole
constexpr float kLeg = kThigh + kShin;                          // hip to ankle: the pendulum
constexpr float kSeatHips = 0.56f, kSeatThigh = 76.f;  // seated on a cushion: hips, thighs sloping to the knees
constexpr float kHipApart = 0.09f, kShoulderApart = 0.2f, kShoulderHeight = 0.49f;
constexpr float kUpperArm = 0.28f;
constexpr float kTurnFootReach = 0.12f;  // metres a foot moves per radian of turning on the spot
constexpr float kTeleport = 1.f;         // metres in one frame: moved there, not walked

float smooth01(float x) {
  x = std::clamp(x, 0.f, 1.f);
  return x * x * (3.f - 2.f * x);
}

// 0 → 1 over [a, b], held, back to 0 over [c, d].
float envelope(float t, float a, float b, float c, float d) { return smooth01((t - a) / (b - a)) * (1.f - smooth01((t - c) / (d - c))); }

Figure::Pose mix(const Figure::Pose& a, const Figure::Pose& b, float u) {
  auto m = [u](float x, float y) { return x + (y - x) * u; };
  Figure::Pose p;
  p.pelvis_y = m(a.pelvis_y, b.pelvis_y);
  p.pelvis_z = m(a.pelvis_z, b.pelvis_z);
  p.lean = m(a.lean, b.lean);
  p.roll = m(a.roll, b.roll);
  p.head = m(a.head, b.head);
  p.fall = m(a.fall, b.fall);
  for (int i = 0; i < 2; ++i) {
    p.hip[i] = m(a.hip[i], b.hip[i]);
    p.knee[i] = m(a.knee[i], b.knee[i]);
    p.shoulder[i] = m(a.shoulder[i], b.shoulder[i]);
    p.shoulder_out[i] = m(a.shoulder_out[i], b.shoulder_out[i]);
    p.elbow[i] = m(a.elbow[i], b.elbow[i]);
  }
  return p;
}

// Both arms alike: forward at the shoulder, out to the side, bent at the elbow (degrees).
void both_arms(Figure::Pose& p, float shoulder, float out, float elbow) {
  for (int i = 0; i < 2; ++i) {
    p.shoulder[i] = shoulder;
    p.shoulder_out[i] = out;
    p.elbow[i] = elbow;
  }
}

// m times a turn about its own X or Z axis, or a move along its axes: two or one columns change,
// which keeps a figure's twenty parts to a few microseconds (the sighting ring keeps them too).
// Turns columns a and b of m toward each other: m times a turn about its third axis.
Mat4 turn(Mat4 m, int a, int b, float deg) {
  const float r = glm::radians(deg), c = std::cos(r), s = std::sin(r);
  const glm::vec4 u = m[a], w = m[b];
  m[a] = u * c + w * s;
  m[b] = w * c - u * s;
  return m;
}
Mat4 rot_x(const Mat4& m, float deg) { return turn(m, 1, 2, deg); }
Mat4 rot_z(const Mat4& m, float deg) { return turn(m, 0, 1, deg); }
Mat4 move(Mat4 m, float x, float y, float z) {
  m[3] += m[0] * x + m[1] * y + m[2] * z;
  return m;
}

float yaw_of(Vec3 forward) { return std::atan2(forward.x, -forward.z); }

}  // namespace

void Figure::describe(ClassBuilder<Figure>& c) {
  c.field("height", &Figure::height).field("seated", &Figure::seated);
  c.field("skin", &Figure::skin).field("hair", &Figure::hair).field("top", &Figure::top);
  c.field("skirt", &Figure::skirt).field("legs", &Figure::legs).field("shoes", &Figure::shoes);
  c.check([](const Figure& f, std::vector<std::string>& problems) {
    if (!(f.height >= 0.5f && f.height <= 2.5f)) problems.push_back("height must be 0.5 to 2.5 metres");
  });
}

std::optional<Figure::Motion> Figure::motion_named(std::string_view s) {
  static constexpr std::array<std::pair<std::string_view, Motion>, 9> kNames{{
      {"idle", Motion::Idle}, {"yawn", Motion::Yawn}, {"walk", Motion::Walk}, {"run", Motion::Run}, {"pick", Motion::Pick},
      {"sit", Motion::Sit}, {"drink", Motion::Drink}, {"cry", Motion::Cry}, {"death", Motion::Death}}};
  for (auto& [name, m] : kNames)
    if (name == s) return m;
  return std::nullopt;
}

void Figure::OnEnable() {
  placed_ = false;
  struck_.reset();
  moving_ = speed_ = 0;
  update_motion();
  pose_ = target_pose();
  blend_ = 1;
  parts_stale_ = true;
}

void Figure::strike(Motion m) {
  struck_ = m;
  motion_ = m;
  motion_time_ = 10.f;  // under way
  pose_ = target_pose();
  blend_ = 1;
  parts_stale_ = true;
}

void Figure::update_motion() {
  Motion m = seated ? Motion::Sit : Motion::Idle;
  if (struck_) {
    m = *struck_;
  } else if (const Animator* a = get<Animator>(); a && a->enabled()) {
    if (auto named = motion_named(a->current_state(0))) m = *named;
  }
  if (m == motion_) return;
  motion_ = m;
  motion_time_ = 0;
  blend_from_ = pose_;
  blend_ = 0;
  if (m == Motion::Sit) sitting_ = true;
  else if (m != Motion::Drink && m != Motion::Cry) sitting_ = seated;
}

void Figure::advance_stride(float dt) {
  const Vec3 at = transform().position();
  const float yaw = yaw_of(transform().forward());
  if (!placed_) {
    placed_ = true;
    last_position_ = at;
    last_yaw_ = yaw;
    return;
  }
  Vec3 d = at - last_position_;
  d.y = 0;
  float turn = std::remainder(yaw - last_yaw_, 2.f * glm::pi<float>());
  last_position_ = at;
  last_yaw_ = yaw;
  float dist = glm::length(d);
  if (dist > kTeleport * height / 1.7f) return;
  Vec3 f = transform().forward();
  f.y = 0;
  const bool backwards = glm::dot(d, f) < -0.3f * dist * glm::length(f);
  const float turning = std::abs(turn) * kTurnFootReach * height / 1.7f;
  const float travel = (backwards ? -dist : dist) + (dist < 1e-3f ? turning : 0.f);
  if (dt > 0) speed_ += ((dist + turning) / dt - speed_) * std::min(1.f, dt / 0.2f);
  moving_ += ((speed_ > 0.05f ? 1.f : 0.f) - moving_) * std::min(1.f, dt / 0.2f);
  const float v = speed_ * 1.7f / height;  // as a 1.7 m figure would walk it
  const float step = motion_ == Motion::Run ? std::clamp(0.35f + 0.5f * v, 0.3f, 0.9f) : std::clamp(0.25f + 0.45f * v, 0.2f, 0.7f);
  step_ = step * height / 1.7f;
  phase_ = std::fmod(phase_ + travel / (2.f * step_) + 1.f, 1.f);
}

void Figure::LateUpdate() {
  const float dt = Time::deltaTime();
  update_motion();
  advance_stride(dt);
  motion_time_ += dt;
  clock_ += dt;
  const Pose target = target_pose();
  const float blend_seconds = motion_ == Motion::Sit ? 0.6f : 0.3f;
  blend_ = std::min(1.f, blend_ + (dt > 0 ? dt / blend_seconds : 1.f));
  pose_ = blend_ >= 1 ? target : mix(blend_from_, target, smooth01(blend_));
  parts_stale_ = true;
}

Figure::Pose Figure::target_pose() const {
  Pose p;
  const float t = motion_time_;
  both_arms(p, 0, 6, 8);
  const bool run = motion_ == Motion::Run;
  const bool carry = motion_ == Motion::Pick && moving_ > 0.5f;
  const bool upright_motion = motion_ != Motion::Death && !sitting_;

  if (upright_motion && motion_ != Motion::Catch) {
    // The stride: a planted foot moves back under the hip exactly as far as the body goes
    // forward (sin of the leg angle falls linearly), the other swings through with a bent knee.
    const float reach = std::min(0.9f, step_ * 1.7f / height / (2.f * kLeg)) * moving_;
    float planted_y = kLeg;  // the planted ankle under the hip
    for (int leg = 0; leg < 2; ++leg) {
      const float u = std::fmod(phase_ + (leg == 1 ? 0.5f : 0.f), 1.f);
      float s, knee;
      if (u < 0.5f) {
        s = reach * (1.f - 4.f * u);
        knee = -4.f * moving_;
        planted_y = kThigh * std::cos(std::asin(s)) + kShin * std::cos(std::asin(s) + glm::radians(knee));
      } else {
        const float w = (u - 0.5f) * 2.f;
        s = -reach * std::cos(glm::pi<float>() * w);
        knee = -(run ? 75.f : 45.f) * std::sin(glm::pi<float>() * w) * moving_;
      }
      p.hip[leg] = glm::degrees(std::asin(s));
      p.knee[leg] = knee;
      p.shoulder[leg] = -p.hip[leg] * (run ? 1.1f : 0.8f);
    }
    p.pelvis_y = planted_y + kAnkle;
    p.lean = run ? 12.f : 2.f;
    if (run)
      for (float& e : p.elbow) e = 85;
  }

  switch (motion_) {
    case Motion::Idle:
    case Motion::Walk:
      p.roll = 1.2f * std::sin(clock_ * 1.3f) * (1.f - moving_);  // breathing, weight shifting
      break;
    case Motion::Yawn: {
      const float e = envelope(t, 0.2f, 0.9f, 1.8f, 2.5f);
      for (int i = 0; i < 2; ++i) {
        p.shoulder[i] += 150.f * e;
        p.shoulder_out[i] += 20.f * e;
        p.elbow[i] += 40.f * e;
      }
      p.head = -25.f * e;
      break;
    }
    case Motion::Run: break;
    case Motion::Pick: {
      if (carry) {
        both_arms(p, 40, -4, 60);
        p.lean = 4;
        break;
      }
      // Down to the floor, a moment there, up again holding it.
      const float b = envelope(t, 0.f, 0.9f, 1.8f, 2.6f);
      const float hold = smooth01((t - 1.8f) / 0.8f);
      const float hip = 45.f * b;
      for (int i = 0; i < 2; ++i) {
        p.hip[i] = hip;
        p.knee[i] = -hip;
        p.shoulder[i] = (65.f + 5.f) * b + 40.f * hold * (1.f - b);  // hanging to the floor, then holding
        p.elbow[i] = 8.f + 52.f * hold;
        p.shoulder_out[i] = 6.f - 10.f * hold;
      }
      p.lean = 65.f * b;
      p.pelvis_y = kShin + kAnkle + kThigh * std::cos(glm::radians(hip));
      p.pelvis_z = kThigh * std::sin(glm::radians(hip));
      break;
    }
    case Motion::Catch: {
      p.lean = 15;
      p.head = -8;
      both_arms(p, 85, -6, 10);
      p.hip[0] = 12;  // a step at the player
      p.knee[0] = -8;
      p.hip[1] = -8;
      p.pelvis_y = kLeg * std::cos(glm::radians(12.f)) + kAnkle;
      break;
    }
    case Motion::Death: {
      p.fall = 85.f * smooth01(t / 0.6f);
      both_arms(p, 20, 60, 8);
      break;
    }
    case Motion::Sit:
    case Motion::Drink:
    case Motion::Cry: break;
  }

  if (sitting_ && motion_ != Motion::Death) {
    // Thighs sloping to knees just high enough that the shins stand on the floor.
    p.pelvis_y = kSeatHips;
    p.pelvis_z = 0;
    p.lean = -3;
    both_arms(p, 30, 4, 45);
    for (int i = 0; i < 2; ++i) {
      p.hip[i] = kSeatThigh;
      p.knee[i] = -kSeatThigh;
    }
  }
  if (motion_ == Motion::Drink) {
    // The right hand to her mouth every three seconds.
    const float c = std::fmod(t, 3.f);
    const float e = envelope(c, 0.f, 0.6f, 1.6f, 2.2f);
    p.shoulder[1] = 30.f + 45.f * e;
    p.elbow[1] = 45.f + 85.f * e;
    p.shoulder_out[1] = 4.f - 14.f * e;
    p.head = -12.f * e;
  } else if (motion_ == Motion::Cry) {
    both_arms(p, 80, 25, 130);  // her hands to her face
    p.head = 22;
    p.lean += 10;
    p.roll = 2.5f * std::sin(t * 14.f);  // sobbing
  }
  return p;
}

const std::vector<FigurePart>& Figure::parts() const {
  if (parts_stale_) build_parts();
  return parts_;
}

Figure::Snapshot Figure::snapshot() const {
  return {transform().local_to_world(), pose_, height, skin, hair, top, skirt, legs, shoes};
}

void Figure::build_parts() const {
  parts_stale_ = false;
  parts_.clear();
  Snapshot here = snapshot();
  here.world = Mat4(1.f);
  parts_of(here, parts_);
}

void Figure::parts_of(const Snapshot& f, std::vector<FigurePart>& out) {
  const Pose& p = f.pose;
  auto part = [&](ShapeKind kind, const Mat4& at, Vec3 size, Vec4 colour) { out.push_back({kind, at, colour, size}); };

  Mat4 root = glm::scale(f.world, Vec3(f.height / 1.7f));
  if (p.fall > 0) root = move(rot_x(move(root, 0, 0, 0.12f), p.fall), 0, 0, -0.12f);  // over her heels
  const Mat4 pelvis = move(root, 0, p.pelvis_y, p.pelvis_z);
  const Mat4 chest = rot_x(rot_z(pelvis, p.roll), -p.lean);  // swaying above the hips: the feet stay put
  const float lap = 0.5f * (p.hip[0] + p.hip[1]);

  part(ShapeKind::Box, move(chest, 0, 0.27f, 0), {0.34f, 0.5f, 0.2f}, f.top);                               // kTorso
  part(ShapeKind::Cylinder, move(rot_x(pelvis, 0.6f * lap - 0.3f * p.lean), 0, -0.15f, 0), {0.4f, 0.42f, 0.3f}, f.skirt);  // kSkirt
  part(ShapeKind::Cylinder, move(chest, 0, 0.56f, 0), {0.09f, 0.1f, 0.09f}, f.skin);                         // kNeck
  const Mat4 head = rot_x(move(chest, 0, 0.69f, 0), -p.head);
  part(ShapeKind::Sphere, head, Vec3(0.22f), f.skin);                                                       // kHead
  part(ShapeKind::Sphere, move(head, 0, 0.03f, 0.045f), Vec3(0.24f), f.hair);                              // kHair
  part(ShapeKind::Sphere, move(head, 0, 0.03f, 0.14f), Vec3(0.12f), f.hair);                                // kBun
  const Vec4 eye{0.08f, 0.06f, 0.06f, 1.f};
  part(ShapeKind::Sphere, move(head, -0.045f, 0.015f, -0.1f), Vec3(0.03f), eye);                          // kEyeL
  part(ShapeKind::Sphere, move(head, 0.045f, 0.015f, -0.1f), Vec3(0.03f), eye);                           // kEyeR

  for (int i = 0; i < 2; ++i) {  // arms: left (-x) first
    const float side = i == 0 ? -1.f : 1.f;
    const Mat4 shoulder = rot_x(rot_z(move(chest, side * kShoulderApart, kShoulderHeight, 0), side * p.shoulder_out[i]), p.shoulder[i]);
    part(ShapeKind::Capsule, move(shoulder, 0, -0.14f, 0), {0.09f, 0.3f, 0.09f}, f.top);
    const Mat4 elbow = rot_x(move(shoulder, 0, -kUpperArm, 0), p.elbow[i]);
    part(ShapeKind::Capsule, move(elbow, 0, -0.12f, 0), {0.075f, 0.26f, 0.075f}, f.skin);
    part(ShapeKind::Sphere, move(elbow, 0, -0.27f, 0), Vec3(0.085f), f.skin);
  }
  for (int i = 0; i < 2; ++i) {  // legs
    const float side = i == 0 ? -1.f : 1.f;
    const Mat4 hip = rot_x(move(pelvis, side * kHipApart, 0, 0), p.hip[i]);
    part(ShapeKind::Capsule, move(hip, 0, -0.21f, 0), {0.13f, 0.46f, 0.13f}, f.legs);
    const Mat4 knee = rot_x(move(hip, 0, -kThigh, 0), p.knee[i]);
    part(ShapeKind::Capsule, move(knee, 0, -0.19f, 0), {0.1f, 0.42f, 0.1f}, f.legs);
    const Mat4 ankle = rot_x(move(knee, 0, -kShin, 0), -(p.hip[i] + p.knee[i]));  // the sole stays level
    part(ShapeKind::Box, move(ankle, 0, -kAnkle + 0.035f, -0.05f), {0.1f, 0.07f, 0.22f}, f.shoes);
  }
}

void Figure::world_parts(std::vector<FigurePart>& out) const {
  const Mat4 world = transform().local_to_world();
  for (const FigurePart& p : parts()) out.push_back({p.kind, world * p.model, p.colour, p.size});
}

}  // namespace ph
