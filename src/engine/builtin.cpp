/*
 * Calls class_info_of for a fixed list of component types, from UI widgets to the character
 * controller, and drops the results, so the calls count only for what they do inside.
 */
#include "engine/engine.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/cutscene.h"
#include "platform/figure.h"
#include "platform/lighting.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/player.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace ph {

// Add one more line here for a new built-in type.
void register_builtin_components() {
  (void)class_info_of<Panel>();
  (void)class_info_of<Text>();
  (void)class_info_of<Image>();
  (void)class_info_of<Button>();
  (void)class_info_of<TouchStick>();
  (void)class_info_of<Shape>();
  (void)class_info_of<Collider>();
  (void)class_info_of<Camera>();
  (void)class_info_of<Animator>();
  (void)class_info_of<Figure>();
  (void)class_info_of<AudioSource>();
  (void)class_info_of<ParticleSystem>();
  (void)class_info_of<CutScene>();
  (void)class_info_of<Light>();
  (void)class_info_of<NavAgent>();
  (void)class_info_of<CharacterController>();
}

}  // namespace ph
