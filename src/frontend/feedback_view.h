// What the view adds so the player knows what the game knows (the engine's FeedbackState):
// - the alert when a sight ray reports the player ("She saw you!"), then the chase banner for as
//   long as she runs after the player, with a marker at the screen's edge toward her when she is
//   off screen;
// - her sight lines as drawn lines, when the player turned the perception assist on;
// - a highlight on the object the action button would act on;
// - the catch: the view looks at the teacher who caught the player, her figure kept in sight;
// - the replay of the last sighting, from her eyes, with her sight line drawn.
#pragma once

#include <glm/glm.hpp>

#include "frontend/scene_view.h"

namespace ph::view {

inline constexpr double kAlertSeconds = 2.5;  // "She saw you!" stays this long after the last sighting
inline constexpr const char* kSpottedText = "She saw you! Run!";
inline constexpr const char* kChaseText = "She is chasing you - get far away!";
inline constexpr const char* kReplayText = "How she saw you";
inline constexpr const char* kCaughtText = "She caught you!";

struct FeedbackOverlay {
  std::string alert;                 // empty: nothing to tell
  const GameObject* teacher = nullptr;  // who the alert is about
  std::optional<glm::vec2> marker;   // pixels: the marker toward her, when she is off screen
  glm::vec2 marker_direction{0.f};   // unit, screen space (y down): the way to turn
};

FeedbackOverlay feedback_overlay(const Engine& engine, const render::Camera& camera, int width, int height);
std::optional<render::Camera> catch_camera(const Engine& engine);  // after a catch: looking at her
bool perception_assist_on();  // Feedback::kPerceptionAssistKey is 1

// Adds the sight lines, the highlight, the catch figure, the alert and the marker to a frame of
// the live scene.
void add_feedback(const Engine& engine, int width, int height, bool ui, render::Frame& frame);
// While the replay plays: its 3D content in place of the scene's, and its caption. False otherwise.
bool replay_frame(const Engine& engine, int width, int height, render::Frame& frame);

render::DrawItem line_item(glm::vec3 from, glm::vec3 direction, float length, glm::vec4 colour);

}  // namespace ph::view
