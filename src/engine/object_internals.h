// What the scene loader sets on objects beyond what game code may: the tree it builds and the
// components' saved enabled flags. The engine class itself is a friend of the objects.
#pragma once

#include <memory>

#include "platform/object.h"

namespace ph {

struct ObjectInternals {
  static void attach_child(GameObject& parent, std::unique_ptr<GameObject> child) { parent.attach_child(std::move(child)); }
  static void set_enabled_before_awake(Component& c, bool enabled) { c.enabled_ = enabled; }
};

}  // namespace ph
