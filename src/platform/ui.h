// User-interface widgets. Rectangles are in pixels of a 1280x720 reference screen, origin at the
// top left; the renderer scales them to the window.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"

namespace ph {

// Common to every widget: where it sits and its colour.
class Widget : public Component {
 public:
  Vec4 rect{0, 0, 100, 40};  // x, y, w, h
  Vec4 colour{1, 1, 1, 1};
};

// A plain coloured panel (also a container for other widgets).
class Panel : public Widget {
 public:
  static constexpr const char* kTypeName = "Panel";
  const ClassInfo& class_info() const override { return class_info_of<Panel>(); }
  static void describe(ClassBuilder<Panel>& c);
};

class Text : public Widget {
 public:
  static constexpr const char* kTypeName = "Text";
  const ClassInfo& class_info() const override { return class_info_of<Text>(); }
  static void describe(ClassBuilder<Text>& c);

  const std::string& text() const { return text_; }
  void set_text(std::string t) { text_ = std::move(t); }
  float font_size = 24;
  int align = 0;  // 0 left, 1 centre, 2 right

 private:
  friend class ClassBuilder<Text>;
  std::string text_;
};

// An image; `fill_amount` (0..1, clamped) cuts it horizontally, as a progress bar does.
class Image : public Widget {
 public:
  static constexpr const char* kTypeName = "Image";
  const ClassInfo& class_info() const override { return class_info_of<Image>(); }
  static void describe(ClassBuilder<Image>& c);

  float fill_amount() const { return fill_; }
  void set_fill_amount(float f);
  Vec4 image_colour() const { return colour; }
  void set_colour(Vec4 c) { colour = c; }

 private:
  float fill_ = 1.f;
};

// A binding of a button or scene event: one operation of one component, with at most one
// constant argument.
struct Binding {
  Ref<GameObject> object;
  std::string component;
  std::string operation;
  Arg arg;
};
void run_bindings(const std::vector<Binding>& bindings);

class Button : public Widget {
 public:
  static constexpr const char* kTypeName = "Button";
  const ClassInfo& class_info() const override { return class_info_of<Button>(); }
  static void describe(ClassBuilder<Button>& c);

  bool interactable = true;  // the pressable flag
  std::string label;
  std::vector<Binding> on_click;

  bool pressable() const { return interactable && is_active_and_enabled(); }
  bool press();  // as a player would: false (and nothing runs) when not pressable
};

// The topmost pressable button under a point of the 1280x720 reference screen (later in the
// file draws on top), or null.
Button* button_at(Vec2 point);

}  // namespace ph
