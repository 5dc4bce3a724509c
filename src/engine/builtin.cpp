#include "engine/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace ph {

void register_builtin_components() {
  (void)class_info_of<Panel>();
  (void)class_info_of<Text>();
  (void)class_info_of<Image>();
  (void)class_info_of<Button>();
  (void)class_info_of<Shape>();
  (void)class_info_of<Collider>();
  (void)class_info_of<Camera>();
}

}  // namespace ph
