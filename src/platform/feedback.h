// What the player is told besides the scene itself: the teacher's sight line, being spotted, the
// chase, the catch and the thing the action button would act on. Game code reports here; the
// front-end draws it (alert, marker toward her, sight lines, highlight, the catch and its replay);
// drive scripts check it. Nothing here changes what the game does.
//
//   ph::Feedback::sight(eye_object, origin, dir, 10.f, hit_player);  // every sight-ray cast
//   ph::Feedback::chasing(teacher_object);                            // each frame of a chase
//   ph::Feedback::caught(teacher_object);                             // she caught the player
//   ph::Feedback::focus(hit_object);                                  // the action button is lit for it
#pragma once

#include "platform/math.h"

namespace ph {

class GameObject;

namespace Feedback {
// The perception assist, a setting of our own (the game's keys have no dots): 1 draws her sight lines.
inline constexpr const char* kPerceptionAssistKey = "prankhouse.perception_assist";

void sight(const GameObject& eye, Vec3 origin, Vec3 direction, float length, bool sees_player);  // drawn as a line
void chasing(const GameObject& teacher);  // this frame she runs after the player
void caught(const GameObject& teacher);   // before she is hidden: her figure and pose are kept
void focus(const GameObject* target);     // what a press would act on; nullptr: nothing

// The replay of the last sighting (the seconds before it, from her eyes), on the screen after it.
bool has_sighting();    // a sighting was recorded in this scene or the one before
void play_sighting();   // from its start, on the unscaled clock
void stop_sighting();
bool sighting_playing();
}  // namespace Feedback

}  // namespace ph
