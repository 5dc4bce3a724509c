// User-interface widgets. Rectangles are in pixels of a 1280x720 reference screen, origin at the
// top left; screen_rect places them on a window of any size.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"

namespace ph {

// Common to every widget: where it sits and its colour.
class Widget : public Component {
 public:
  enum Anchor { kAutoAnchor = -1, kStart = 0, kMiddle = 1, kEnd = 2, kStretch = 3 };
  Vec4 rect{0, 0, 100, 40};  // x, y, w, h
  Vec4 colour{1, 1, 1, 1};
  // Which side of its parent it holds to on another screen shape (see screen_rect); by default
  // derived from where it sits. A group of widgets that belong together declares one anchor.
  int anchor_x = kAutoAnchor, anchor_y = kAutoAnchor;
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
  bool selected = false;     // the current choice of a group (drawn outlined)
  std::string label;
  std::string locked_message;  // why it is locked: shown when a player presses it while not pressable
  std::vector<Binding> on_click;

  bool pressable() const { return interactable && is_active_and_enabled(); }
  bool press();  // as a player would: false (and nothing runs) when not pressable
  // Real time (Time::realtimeSinceStartup) of the last press that ran, and of the last refused
  // one; the view draws the pressed look and the locked message from them.
  float pressed_at = -1e9f, refused_at = -1e9f;
};

// The UI is authored on the 1280x720 reference screen. On a window of another shape every widget
// keeps its proportions (one scale: the smaller of the two ratios) and holds to the part of its
// parent widget (or of the screen) it sits in: the left, middle or right third, the top, middle or
// bottom third. A widget that spans nearly all of its parent's width or height stretches with it.
// Drawing and hit-testing both go through screen_rect, so a press lands on what is drawn.
inline constexpr float kUiReferenceWidth = 1280.f, kUiReferenceHeight = 720.f;
inline constexpr Vec2 kUiReferenceScreen{kUiReferenceWidth, kUiReferenceHeight};
float ui_scale(Vec2 screen);                       // reference pixels to screen pixels
Vec4 screen_rect(const Widget& w, Vec2 screen);     // x, y, w, h in pixels of `screen`
Vec4 screen_rect(Vec4 reference_rect, Vec2 screen); // a rectangle placed on the screen itself

// A finger or click at `point` (pixels of `screen`): the topmost button there, unless a pop-up
// panel drawn over it is in the way; null when the point meets a panel or nothing.
Button* button_at(Vec2 point, Vec2 screen = kUiReferenceScreen);

// The walk stick of a touch screen: a finger that lands in its rectangle (not on a button) during
// play puts the stick's base under it, and dragging walks that way, at full speed at `radius`.
// The window moves it (engine/touch_controls.h); a faint hint at `rest` shows where the thumb
// goes while no finger holds it. Hidden with its parent, while paused and under a pop-up.
class TouchStick : public Widget {
 public:
  static constexpr const char* kTypeName = "TouchStick";
  const ClassInfo& class_info() const override { return class_info_of<TouchStick>(); }
  static void describe(ClassBuilder<TouchStick>& c);

  static constexpr float kKnobShare = 0.45f;  // the knob's radius, a share of `radius`
  float radius = 80;         // reference pixels from the base to full speed
  float dead_zone = 0.15f;   // share of the radius that does not walk yet
  Vec2 rest{180, 560};       // reference pixels: the hint's centre

  bool held() const { return finger_ >= 0; }
  int finger() const { return finger_; }
  Vec2 base() const { return base_; }   // pixels of the screen it was touched on
  Vec2 knob() const { return knob_; }   // the finger, at most `radius` from the base
  Vec2 touched_screen() const { return screen_; }
  Vec2 walk() const;                    // strafe (x), forward (y), -1..1; zero when not held
  void hold(int finger, Vec2 at, Vec2 screen);  // the base goes under the finger; base and knob stay inside the rect
  void drag(Vec2 at);
  void release();

  void Update() override;     // a pause or a pop-up lets go of the stick
  void OnDisable() override;

 private:
  void stop();  // let go, and the walk stops
  int finger_ = -1;
  Vec2 base_{0.f}, knob_{0.f}, screen_{kUiReferenceScreen};
};

}  // namespace ph
