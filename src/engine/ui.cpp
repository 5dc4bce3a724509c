/*
 * Describes the widgets' fields for scene files, places widgets on a screen, finds the button
 * under a point, runs bindings, and turns a finger on the stick into a walk. Rects are written in
 * reference screen units; screen_rect carries them to pixels through the chain of parent widgets,
 * and both the button search and the stick build on it. For the stick, hold must come first, since
 * it sets the finger, screen and base that drag and walk read.
 */
#include "platform/ui.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/input_state.h"
#include "engine/touch_controls.h"
#include "platform/app.h"
#include "platform/render.h"
#include "platform/time.h"

namespace ph {

template <class W> static void widget_fields(ClassBuilder<W>& c) {
  c.field("rect", &W::rect).field("colour", &W::colour);
  c.choice("anchor_x", &W::anchor_x,
           {{"auto", Widget::kAutoAnchor}, {"left", Widget::kStart}, {"center", Widget::kMiddle}, {"right", Widget::kEnd},
            {"stretch", Widget::kStretch}});
  c.choice("anchor_y", &W::anchor_y,
           {{"auto", Widget::kAutoAnchor}, {"top", Widget::kStart}, {"middle", Widget::kMiddle}, {"bottom", Widget::kEnd},
            {"stretch", Widget::kStretch}});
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
  c.field("selected", &Button::selected).field("locked_message", &Button::locked_message);
}

// Acts on the first component whose class name matches, then goes on to the next binding. A
// binding whose object is gone, or whose component or operation is not found, is skipped without a
// message.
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
  if (!pressable()) {
    if (is_active_and_enabled()) refused_at = Time::realtimeSinceStartup();
    return false;
  }
  pressed_at = Time::realtimeSinceStartup();
  auto bindings = on_click;  // a handler may change or destroy this button
  run_bindings(bindings);
  return true;
}

namespace {

constexpr float kStretchShare = 0.9f;  // of the parent's extent: a widget this wide stretches

// One axis of a child placed in its parent: `ref_*` on the reference screen, `out_*` on the target.
void place_axis(int declared, float ref_parent_pos, float ref_parent_len, float out_parent_pos, float out_parent_len,
                float scale, float& pos, float& len) {
  // The margins on the reference screen. Stretching keeps them, scaled: a child at 20, 1240 long,
  // in a parent of 1280 passes the 0.9 share, and on 2400 pixels at scale 1.5 it starts at 30 and
  // is 2340 long.
  const float before = pos - ref_parent_pos, after = ref_parent_pos + ref_parent_len - (pos + len);
  const bool stretch = declared == Widget::kStretch ||
                       (declared == Widget::kAutoAnchor && ref_parent_len > 0 && len >= kStretchShare * ref_parent_len);
  if (stretch) {
    pos = out_parent_pos + before * scale;
    len = std::max(0.f, out_parent_len - (before + after) * scale);
    return;
  }
  const float centre = ref_parent_len > 0 ? (before + len * 0.5f) / ref_parent_len : 0.f;
  // A declared anchor is halved, so 0, 1 and 2 give 0, 0.5 and 1; auto goes by the third of the
  // parent that holds the child's centre. A child at 1100, 160 long, in 1280 has its centre at
  // 0.92 and keeps to the far end: on 2400 pixels at scale 1.5 it starts at 2130 and ends 30
  // short.
  const float anchor = declared != Widget::kAutoAnchor ? 0.5f * static_cast<float>(declared)
                       : centre < 1.f / 3.f                ? 0.f
                       : centre > 2.f / 3.f                ? 1.f
                                                           : 0.5f;
  pos = out_parent_pos + anchor * out_parent_len + (before - anchor * ref_parent_len) * scale;
  len *= scale;
}

Vec4 place(Vec4 r, int anchor_x, int anchor_y, Vec4 ref_parent, Vec4 out_parent, float scale) {
  place_axis(anchor_x, ref_parent.x, ref_parent.z, out_parent.x, out_parent.z, scale, r.x, r.z);
  place_axis(anchor_y, ref_parent.y, ref_parent.w, out_parent.y, out_parent.w, scale, r.y, r.w);
  return r;
}

const Widget* parent_widget(const Widget& w) {
  for (GameObject* o = w.game_object().parent(); o; o = o->parent())
    if (const Widget* p = o->get<Widget>()) return p;
  return nullptr;
}

const Vec4 kReferenceScreenRect{0, 0, kUiReferenceWidth, kUiReferenceHeight};

}  // namespace

// The smaller ratio, so that the whole reference layout fits: ratios of 2 and 1.5 give 1.5.
float ui_scale(Vec2 screen) { return std::min(screen.x / kUiReferenceWidth, screen.y / kUiReferenceHeight); }

Vec4 screen_rect(Vec4 reference_rect, Vec2 screen) {
  return place(reference_rect, Widget::kAutoAnchor, Widget::kAutoAnchor, kReferenceScreenRect, {0, 0, screen.x, screen.y},
               ui_scale(screen));
}

// A child's rect is in reference screen units too, not relative to its parent. Placing therefore
// measures it against the parent's own rect, then sets it into the parent's placed rect, found by
// recursion.
Vec4 screen_rect(const Widget& w, Vec2 screen) {
  const Widget* parent = parent_widget(w);
  const float scale = ui_scale(screen);
  if (!parent) return place(w.rect, w.anchor_x, w.anchor_y, kReferenceScreenRect, {0, 0, screen.x, screen.y}, scale);
  return place(w.rect, w.anchor_x, w.anchor_y, parent->rect, screen_rect(*parent, screen), scale);
}

Button* button_at(Vec2 p, Vec2 screen) {
  // Later in the file draws on top; a widget inside a button (its lock overlay, its icon) is part
  // of that button, and any other visible panel on top catches the press.
  const Widget* top = nullptr;
  Engine::get().for_each_object(
      [&](GameObject& o) {
        for (auto& c : o.components()) {
          auto* w = dynamic_cast<const Widget*>(c.get());
          if (!w || !w->enabled()) continue;
          const bool catches = dynamic_cast<const Button*>(w) || (dynamic_cast<const Panel*>(w) && w->colour.a > 0);
          if (!catches) continue;
          Vec4 r = screen_rect(*w, screen);
          // The last hit wins. Right and bottom edges count as outside, so two widgets side by
          // side do not both claim their border.
          if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.z && p.y < r.y + r.w) top = w;
        }
      },
      false);
  if (!top) return nullptr;
  for (GameObject* o = &top->game_object(); o; o = o->parent())
    if (auto* b = o->get<Button>()) return b;
  return nullptr;
}

void TouchStick::describe(ClassBuilder<TouchStick>& c) {
  widget_fields(c);
  c.field("radius", &TouchStick::radius).field("dead_zone", &TouchStick::dead_zone);
  c.custom("rest", "point [x, y]", [](TouchStick& s, const nlohmann::json& j, FieldContext& ctx) {
    float x = 0, y = 0;
    if (j.is_array() && j.size() == 2 && bind::finite_float(j[0], x) && bind::finite_float(j[1], y)) s.rest = {x, y};
    else ctx.error("expected [x, y] of numbers in float range, found " + j.dump());
  });
  // walk divides by the radius and by 1 - dead_zone, so neither may be zero. Written as negated
  // conditions, the tests also catch NaN.
  c.check([](const TouchStick& s, std::vector<std::string>& problems) {
    if (!(s.radius > 0)) problems.push_back("radius must be above 0");
    if (!(s.dead_zone >= 0 && s.dead_zone < 1)) problems.push_back("dead_zone must be from 0 up to (not including) 1");
  });
}

void TouchStick::hold(int finger, Vec2 at, Vec2 screen) {
  // All the stick draws, the knob at the rim too, stays inside its rectangle, clear of the buttons
  // around it.
  const Vec4 r = screen_rect(*this, screen);
  const float reach = radius * (1.f + kKnobShare) * ui_scale(screen);
  finger_ = finger;
  screen_ = screen;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow, when the rectangle is narrower than twice the reach.
  base_ = {std::clamp(at.x, r.x + reach, std::max(r.x + reach, r.x + r.z - reach)),
           std::clamp(at.y, r.y + reach, std::max(r.y + reach, r.y + r.w - reach))};
  drag(at);
}

void TouchStick::drag(Vec2 at) {
  const float reach = radius * ui_scale(screen_);
  Vec2 off = at - base_;
  if (float len = glm::length(off); len > reach) off *= reach / len;
  knob_ = base_ + off;
}

void TouchStick::release() { finger_ = -1; }

Vec2 TouchStick::walk() const {
  if (!held()) return {0.f, 0.f};
  const Vec2 off = (knob_ - base_) / (radius * ui_scale(screen_));  // length 0..1
  const float len = glm::length(off);
  // Also keeps a zero length out of the division below.
  if (len <= dead_zone) return {0.f, 0.f};
  // Speed rises from 0 at the dead zone's edge to full at the radius; screen y grows downwards.
  const float speed = std::min(1.f, (len - dead_zone) / (1.f - dead_zone));
  // Dividing by len keeps the direction and sets the length: with a dead zone of 0.2, an offset of
  // (0.6, 0) has speed 0.4 / 0.8 = 0.5 and gives (0.5, 0).
  return Vec2(off.x, -off.y) * (speed / len);
}

void TouchStick::Update() {
  if (held() && !live_play(Engine::get())) stop();  // paused or a pop-up: the walk stops with the hint
}

void TouchStick::OnDisable() {
  if (held()) stop();
}

// The last move stays in the shared input state until it is overwritten, so it is cleared here or
// the walk would go on. The finger may still be down; touch_finger then ignores its drags, as the
// stick no longer holds its id.
void TouchStick::stop() {
  release();
  input_state().move = {0.f, 0.f};
}

}  // namespace ph
