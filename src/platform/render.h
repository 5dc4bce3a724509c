// What the renderer draws: shapes with colours, lights and the ambient colour.
#pragma once

#include <string>

#include "platform/reflect.h"

namespace ph {

enum class ShapeKind { Box, Capsule, Cylinder, Sphere, Plane };

// A visible shape; box size is full extents, capsule/cylinder size is (diameter, height, diameter).
class Shape : public Component {
 public:
  static constexpr const char* kTypeName = "Shape";
  const ClassInfo& class_info() const override { return class_info_of<Shape>(); }
  static void describe(ClassBuilder<Shape>& c);

  ShapeKind kind = ShapeKind::Box;
  Vec3 size{1.f};
  Vec4 colour{0.8f, 0.8f, 0.8f, 1.f};  // the texture is tinted by it; its mean is this colour
  std::string material;                 // "": plain colour
  int material_index = -1;              // set with `material` when the scene loads
};

}  // namespace ph
