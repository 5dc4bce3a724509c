// Lights and the ambient colour of the scene.
#pragma once

#include "platform/reflect.h"

namespace ph {

enum class LightKind { Directional, Point };

class Light : public Component {
 public:
  static constexpr const char* kTypeName = "Light";
  const ClassInfo& class_info() const override { return class_info_of<Light>(); }
  static void describe(ClassBuilder<Light>& c);

  LightKind kind = LightKind::Directional;  // directional lights shine along the object's forward
  Vec3 colour{1.f};
  float intensity = 1.f;
  float range = 10.f;                        // point lights
  bool mains = false;  // fed by the house's mains: dark in the night look, when no directional light shines
};

namespace RenderSettings {
Vec4 ambientLight();
void set_ambientLight(Vec4 colour);  // the scene file's "settings.ambient" at load
}  // namespace RenderSettings

}  // namespace ph
