#include "platform/ui.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/app.h"
#include "platform/render.h"

namespace ph {

template <class W> static void widget_fields(ClassBuilder<W>& c) {
  c.field("rect", &W::rect).field("colour", &W::colour);
}

void Panel::describe(ClassBuilder<Panel>& c) { widget_fields(c); }

void Text::describe(ClassBuilder<Text>& c) {
  widget_fields(c);
  c.field("text", &Text::text_).field("font_size", &Text::font_size);
  c.choice("align", &Text::align, {{"left", 0}, {"center", 1}, {"right", 2}});
}

void Image::set_fill_amount(float f) { fill_ = std::clamp(f, 0.f, 1.f); }

void Image::describe(ClassBuilder<Image>& c) {
  widget_fields(c);
  c.custom("fill", "number 0..1", [](Image& i, const nlohmann::json& j, FieldContext& ctx) {
    float f = 1;
    bind::value(f, j, ctx);
    i.set_fill_amount(f);
  });
}

void Button::describe(ClassBuilder<Button>& c) {
  widget_fields(c);
  c.field("interactable", &Button::interactable).field("label", &Button::label).field("on_click", &Button::on_click);
}

void run_bindings(const std::vector<Binding>& bindings) {
  for (const Binding& b : bindings) {
    GameObject* o = b.object.get();
    if (!o) continue;
    for (auto& c : o->components()) {
      if (c->class_info().name != b.component) continue;
      if (const Operation* op = c->class_info().operation(b.operation)) op->call(*c, b.arg);
      break;
    }
  }
}

bool Button::press() {
  if (!pressable()) return false;
  auto bindings = on_click;  // a handler may change or destroy this button
  run_bindings(bindings);
  return true;
}

Button* button_at(Vec2 p) {
  Button* hit = nullptr;
  Engine::get().for_each_object(
      [&](GameObject& o) {
        for (auto* b : o.get_all<Button>())
          if (b->pressable() && p.x >= b->rect.x && p.y >= b->rect.y && p.x < b->rect.x + b->rect.z &&
              p.y < b->rect.y + b->rect.w)
            hit = b;
      },
      false);
  return hit;
}

void Shape::describe(ClassBuilder<Shape>& c) {
  c.choice("kind", &Shape::kind,
           {{"box", ShapeKind::Box}, {"capsule", ShapeKind::Capsule}, {"cylinder", ShapeKind::Cylinder},
            {"sphere", ShapeKind::Sphere}, {"plane", ShapeKind::Plane}});
  c.field("size", &Shape::size).field("colour", &Shape::colour);
}

}  // namespace ph
