#include "frontend/feedback_view.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.h"
#include "engine/feedback.h"
#include "frontend/scene_view.h"
#include "platform/feedback.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/render.h"

namespace ph::view {

namespace {

constexpr glm::vec4 kAlertRed{0.75f, 0.08f, 0.06f, 0.9f};
constexpr glm::vec4 kHighlight{1.f, 0.82f, 0.15f, 1.f};
constexpr glm::vec4 kSeesColour{1.f, 0.15f, 0.1f, 1.f};    // her line while it reaches the player
constexpr glm::vec4 kLookColour{0.2f, 0.95f, 0.3f, 1.f};   // the debug line's green
constexpr glm::vec4 kPlayerColour{0.2f, 0.55f, 1.f, 1.f};
constexpr float kHeadHeight = 1.5f;                          // where a look at a teacher aims, over her feet
constexpr float kCatchStepBack = 1.4f;                       // the catch view backs away from her this far

void add_shapes(const std::vector<DrawnShape>& shapes, render::Frame& f) {
  for (const DrawnShape& s : shapes) f.items.push_back({primitive_of(s.kind), s.model, s.colour, s.size});
}

// The marker sits on a frame inset from the window's edge, on the line from the centre toward her.
glm::vec2 edge_point(glm::vec2 direction, int width, int height) {
  const glm::vec2 half(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
  const glm::vec2 inset = half - glm::vec2(48.f);
  float t = std::min(std::abs(direction.x) > 1e-6f ? inset.x / std::abs(direction.x) : 1e9f,
                     std::abs(direction.y) > 1e-6f ? inset.y / std::abs(direction.y) : 1e9f);
  return half + direction * t;
}

const char* arrow_for(glm::vec2 d) {
  if (std::abs(d.x) >= std::abs(d.y)) return d.x < 0 ? "\xE2\x97\x80" : "\xE2\x96\xB6";  // ◀ ▶
  return d.y < 0 ? "\xE2\x96\xB2" : "\xE2\x96\xBC";                                       // ▲ ▼
}

// A line of text on a dark band along the bottom of the screen.
void caption(const std::string& text, int width, int height, render::Frame& f) {
  const float k = static_cast<float>(std::min(width, height)) / 720.f, W = static_cast<float>(width), H = static_cast<float>(height);
  f.ui.push_back(render::UiRect{{0.f, H - 64.f * k, W, 64.f * k}, {0.f, 0.f, 0.f, 0.6f}, 1.f});
  f.ui.push_back(render::UiText{{W * 0.5f, H - 50.f * k}, 30.f * k, {1, 1, 1, 1}, text, 1});
}

}  // namespace

render::DrawItem line_item(glm::vec3 from, glm::vec3 direction, float length, glm::vec4 colour) {
  glm::vec3 d = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0, 0, -1);
  glm::vec3 mid = from + d * (length * 0.5f);
  glm::vec3 up = std::abs(d.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  // The inverse of a view matrix places a thing at `mid` with its Z axis along the line.
  glm::mat4 model = glm::inverse(glm::lookAt(mid, mid + d, up));
  return {render::Primitive::Box, model, colour, {0.03f, 0.03f, std::max(length, 0.01f)}};
}

bool perception_assist_on() { return PlayerPrefs::GetInt(Feedback::kPerceptionAssistKey) == 1; }

FeedbackOverlay feedback_overlay(const Engine& engine, const render::Camera& camera, int width, int height) {
  const FeedbackState& fb = engine.feedback();
  FeedbackOverlay o;
  if (fb.last_catch()) return o;  // the catch shows her itself
  const bool fresh = fb.spotted_time() >= 0 && engine.real_time() - fb.spotted_time() <= kAlertSeconds;
  const GameObject* chaser = nullptr;
  for (auto& c : fb.chasers())
    if (c) chaser = c.get();
  if (fresh) {
    o.alert = kSpottedText;
    o.teacher = fb.spotted_by();
  } else if (chaser) {
    o.alert = kChaseText;
  }
  if (chaser) o.teacher = chaser;
  if (!o.teacher) return o;

  glm::vec3 head = o.teacher->transform().position() + glm::vec3(0.f, kHeadHeight, 0.f);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  glm::vec4 clip = render::projection_matrix(camera, aspect) * render::view_matrix(camera) * glm::vec4(head, 1.f);
  if (clip.w > 1e-4f) {
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    if (std::abs(ndc.x) <= 1.f && std::abs(ndc.y) <= 1.f) return o;  // she is in view
  }
  // Off screen: the direction toward her in the view's own axes (behind counts as to the side).
  glm::vec3 eye_space = glm::vec3(render::view_matrix(camera) * glm::vec4(head, 1.f));
  glm::vec2 dir(eye_space.x, -eye_space.y);
  if (eye_space.z > 0 && std::abs(dir.x) < 1e-3f) dir.x = 1.f;  // straight behind: turn either way
  if (glm::length(dir) < 1e-6f) dir = {1.f, 0.f};
  o.marker_direction = glm::normalize(dir);
  o.marker = edge_point(o.marker_direction, width, height);
  return o;
}

std::optional<render::Camera> catch_camera(const Engine& engine) {
  const auto& c = engine.feedback().last_catch();
  if (!c) return std::nullopt;
  render::Camera cam;
  const glm::vec3 eye = c->player_eye;
  glm::vec3 away = eye - c->head;
  away.y = 0;
  away = glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec3(0, 0, 1);
  // Step back from her so she is seen whole, but never through a wall.
  float back = kCatchStepBack;
  if (auto hit = Physics::Raycast(eye, away, kCatchStepBack)) back = std::max(0.f, hit->distance - 0.25f);
  cam.position = eye + away * back;
  yaw_pitch_of(c->head - glm::vec3(0.f, 0.3f, 0.f) - cam.position, cam.yaw_deg, cam.pitch_deg);
  return cam;
}

void add_feedback(const Engine& engine, int width, int height, bool ui, render::Frame& f) {
  const FeedbackState& fb = engine.feedback();
  if (perception_assist_on())
    for (const SightLine& l : fb.sight_lines()) f.items.push_back(line_item(l.origin, l.direction, l.length, l.sees ? kSeesColour : kLookColour));

  // The highlight: a glowing shell round what a press would act on (its tint is in build_frame).
  if (const GameObject* focus = fb.focused(); focus && focus->active_in_hierarchy()) {
    std::vector<DrawnShape> shapes;
    drawn_shapes_of(*focus, shapes);
    for (const DrawnShape& s : shapes)
      f.items.push_back({primitive_of(s.kind), s.model, glm::vec4(glm::vec3(kHighlight), 0.3f), s.size * 1.08f + glm::vec3(0.02f)});
  }

  const auto& c = fb.last_catch();
  if (c && !(c->teacher && c->teacher->active_in_hierarchy())) add_shapes(c->figure, f);

  if (!ui) return;
  if (c) caption(kCaughtText, width, height, f);
  const float s = static_cast<float>(std::min(width, height)) / 720.f;
  FeedbackOverlay o = feedback_overlay(engine, f.camera, width, height);
  if (!o.alert.empty()) {
    // Below the instruction line and between the HUD's corners, whatever the window's shape.
    const float w = std::min(static_cast<float>(width) * 0.7f, 620.f * s), h = 56.f * s;
    const float x = (static_cast<float>(width) - w) * 0.5f, y = static_cast<float>(height) * 0.2f;
    f.ui.push_back(render::UiRect{{x, y, w, h}, kAlertRed, 1.f});
    f.ui.push_back(render::UiText{{x + w * 0.5f, y + h * 0.18f}, 30.f * s, {1, 1, 1, 1}, o.alert, 1});
  }
  if (o.marker) {
    const float m = 56.f * s;
    f.ui.push_back(render::UiRect{{o.marker->x - m * 0.5f, o.marker->y - m * 0.5f, m, m}, kAlertRed, 1.f});
    f.ui.push_back(render::UiText{{o.marker->x, o.marker->y - m * 0.36f}, m * 0.6f, {1, 1, 1, 1}, arrow_for(o.marker_direction), 1});
  }
}

bool replay_frame(const Engine& engine, int width, int height, render::Frame& f) {
  const FeedbackState& fb = engine.feedback();
  auto t = fb.replay_time(engine.real_time());
  if (!t) return false;
  const SightingClip& clip = *fb.clip();
  const SightSample& s = clip.at(*t);
  f.items.clear();
  f.lights.clear();
  add_shapes(clip.set, f);
  add_shapes(s.others, f);
  std::vector<FigurePart> parts;
  for (const Figure::Snapshot& fig : s.figures) Figure::parts_of(fig, parts);
  for (const FigurePart& p : parts) f.items.push_back({primitive_of(p.kind), p.model, p.colour, p.size});
  // The player as she saw him: a figure where his feet were (his own view has only a hand).
  f.items.push_back({render::Primitive::Capsule, glm::translate(glm::mat4(1.f), s.player + glm::vec3(0.f, 0.8f, 0.f)),
                     kPlayerColour, {0.5f, 1.6f, 0.5f}});
  f.items.push_back({render::Primitive::Sphere, glm::translate(glm::mat4(1.f), s.player + glm::vec3(0.f, 1.75f, 0.f)),
                     kPlayerColour, glm::vec3(0.3f)});
  // Her line starts a little ahead of and below her eyes, so it reads as a line, not a wall.
  glm::vec3 d = glm::normalize(s.direction);
  f.items.push_back(line_item(s.origin + d * 0.8f - glm::vec3(0.f, 0.2f, 0.f), d, std::max(0.f, s.length - 0.8f),
                              s.sees ? kSeesColour : kLookColour));
  for (const DrawnLight& l : clip.lights) {
    render::Light rl;
    rl.kind = l.kind == LightKind::Point ? render::Light::Point : render::Light::Directional;
    rl.position = l.position;
    rl.direction = l.direction;
    rl.colour = l.colour;
    rl.intensity = l.intensity;
    rl.range = l.range;
    f.lights.push_back(rl);
  }
  f.ambient = glm::vec3(clip.ambient);
  f.clear_colour = clip.clear_colour;
  f.camera = render::Camera{};
  f.camera.position = s.origin;
  yaw_pitch_of(d, f.camera.yaw_deg, f.camera.pitch_deg);
  const float k = static_cast<float>(std::min(width, height)) / 720.f;
  caption(std::string(kReplayText) + (s.sees ? " - she sees you now" : ""), width, height, f);
  const float progress = clip.duration() > 0 ? static_cast<float>(std::min(1.0, *t / clip.duration())) : 1.f;
  f.ui.push_back(render::UiRect{{0.f, static_cast<float>(height) - 4.f * k, static_cast<float>(width), 4.f * k}, kSeesColour, progress});
  return true;
}

}  // namespace ph::view
