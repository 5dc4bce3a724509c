/*
 * Gathers the data for one picture: build_frame settles the camera, walks the active objects once
 * for shapes, lights, box colliders and widgets, then works over the lights and passes the frame
 * on to the replay or feedback step and the ads. view_source decides where the view comes from;
 * scene_camera and camera_of turn that into a position and angles. Widget texts go through
 * fit_text before they join the overlay, whose list order is its layer order. Light rooms and
 * offscreen renderers sit in function statics, so they outlast a call and are shared by every
 * engine drawn.
 */
#include "frontend/scene_view.h"

#include "platform/text.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/ads/simulator.h"
#include "engine/engine.h"
#include "engine/feedback.h"
#include "engine/materials.h"
#include "engine/touch_controls.h"
#include "frontend/ad_layout.h"
#include "frontend/feedback_view.h"
#include "frontend/light_room.h"
#include "frontend/quality.h"
#include "platform/cutscene.h"
#include "platform/figure.h"
#include "platform/lighting.h"
#include "platform/physics.h"
#include "platform/player.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace ph::view {

namespace {

constexpr float kMeanAdvance = 0.55f;  // of the font size, for DejaVu Sans
constexpr float kLineHeight = 1.2f;    // of the font size

render::Camera default_camera() {
  render::Camera c;
  c.position = {0.f, 1.6f, 12.f};
  return c;
}

// Breaks a text at spaces so its lines fit a width of `max_chars` average characters (the
// widget's width over the font's mean advance); explicit line breaks are kept.
std::string wrap(const std::string& text, size_t max_chars) {
  // Under four characters a line, wrapping gives up and returns the text whole; fit_text then
  // finds it too wide and tries a smaller size.
  if (max_chars < 4) return text;
  std::string out, line, word;
  // Moves the pending word onto the line, first closing the line if a space plus the word would
  // pass the limit. With max_chars 10, "hello" and "world" need 5 + 1 + 5 = 11, so they end up on
  // two lines. A word longer than the limit stays whole on its own line, and an empty word is
  // ignored, so a run of spaces becomes one.
  auto flush_word = [&] {
    if (word.empty()) return;
    if (!line.empty() && utf16_length(line) + 1 + utf16_length(word) > max_chars) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  // Going byte by byte is fine for UTF-8, since the bytes of a space or a line break do not occur
  // inside a longer character.
  for (char ch : text) {
    if (ch == ' ' || ch == '\n') {
      flush_word();
      if (ch == '\n') {
        out += line + "\n";
        line.clear();
      }
    } else {
      word += ch;
    }
  }
  // The last word has no space after it, so it is still pending here.
  flush_word();
  return out + line;
}

void push_text(const TextFit& t, glm::vec4 colour, std::vector<render::UiElement>& out) {
  if (!t.text.empty()) out.push_back(render::UiText{t.position, t.size_px, colour, t.text, t.align});
}

glm::vec4 scaled_rgb(glm::vec4 c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

constexpr float kPressedLookSeconds = 0.15f, kLockedMessageSeconds = 1.2f;

}  // namespace

TextFit fit_text(const std::string& s, glm::vec4 r, float size_px, int align) {
  TextFit t;
  t.align = align;
  // An empty text comes back with size 0, and push_text drops it.
  if (s.empty()) return t;
  // Shrinks the size until the wrapped block fits the rectangle, so a long text (an objective
  // typed at run time) stays inside its widget on any screen.
  // Whole pixel sizes, as the renderer draws them, and whole-pixel lines.
  float px = std::max(1.f, std::round(size_px));
  auto line_px = [&] { return std::ceil(px * kLineHeight); };
  int lines = 1;
  // Each turn takes off about a tenth, but at least one pixel: 40 goes to 36, and 4 goes to 3.
  // Without the px - 1 bound, 4 * 0.9 = 3.6 would round back to 4 and the loop would not end.
  for (;; px = std::max(1.f, std::min(px - 1.f, std::round(px * 0.9f)))) {
    // A width of 200 px at size 20 gives 200 / (20 * 0.55), cut down to 18 characters a line. The
    // text is wrapped afresh from s at each size, so breaks made for a larger size do not linger.
    t.text = wrap(s, static_cast<size_t>(r.z / (px * kMeanAdvance)));
    lines = 1;
    size_t widest = 0;
    // Runs one step past the end so that the last line is measured too; that extra step adds no
    // line to the count.
    for (size_t i = 0, start = 0; i <= t.text.size(); ++i)
      if (i == t.text.size() || t.text[i] == '\n') {
        widest = std::max(widest, utf16_length(std::string_view(t.text).substr(start, i - start)));
        lines += i < t.text.size();
        start = i + 1;
      }
    // The width is checked as well as the height because wrap leaves a long word unbroken.
    const bool fits = line_px() * static_cast<float>(lines) <= r.w && static_cast<float>(widest) * px * kMeanAdvance <= r.z;
    // At 1 px the text is accepted even if it does not fit, which guarantees that the loop ends.
    if (fits || px <= 1.f) break;
  }
  t.size_px = px;
  const float block = line_px() * static_cast<float>(lines);
  // x is an anchor, not a left edge: the rectangle's left side, middle or right side by align.
  // Vertically the block is centred, so 48 px of lines in a height of 60 start 6 px down; a block
  // too tall for the rectangle starts at its top.
  t.position = {align == 1 ? r.x + r.z * 0.5f : align == 2 ? r.x + r.z : r.x, r.y + std::max(0.f, (r.w - block) * 0.5f)};
  return t;
}

// The widget's dynamic type picks the branch, and a type that matches none of them draws nothing.
// Rectangles are x, y, width, height, and offsets in reference units are multiplied by scale.
void draw_widget(const Widget& w, glm::vec2 screen, std::vector<render::UiElement>& out,
                 std::vector<render::UiElement>& on_top) {
  const float scale = ui_scale(screen);
  const glm::vec4 r = screen_rect(w, screen);
  if (auto* t = dynamic_cast<const Text*>(&w)) {
    push_text(fit_text(t->text(), r, t->font_size * scale, t->align), t->colour, out);
  } else if (auto* b = dynamic_cast<const Button*>(&w)) {
    const float now = Time::realtimeSinceStartup();
    glm::vec4 col = b->colour, rect = r;
    // Goes 60% of the way to grey and drops the alpha to 60%: a white channel becomes 0.4 * 1 +
    // 0.6 * 0.4 = 0.64.
    if (!b->interactable) col = glm::vec4(glm::mix(glm::vec3(col), glm::vec3(0.4f), 0.6f), col.a * 0.6f);
    if (now - b->pressed_at < kPressedLookSeconds) {
      col = scaled_rgb(col, 0.7f);
      // Moves the corner in by 2 and takes 4 off the size, so the button shrinks evenly about its
      // centre.
      rect += glm::vec4(2, 2, -4, -4) * scale;
    }
    // The selection frame is a larger rectangle pushed before the button, so just its 4-unit rim
    // shows round an opaque one. It is built from r, not rect, and so keeps its size while the
    // button is pressed.
    if (b->selected) out.push_back(render::UiRect{r + glm::vec4(-4, -4, 8, 8) * scale, {1.f, 0.84f, 0.3f, 1.f}, 1.f});
    if (col.a > 0) out.push_back(render::UiRect{rect, col, 1.f});
    // The label starts at 80% of the button's height, at most 28 reference units: a button 30 high
    // asks for 24. It uses rect, so it moves in with a pressed button.
    push_text(fit_text(b->label, rect, std::min(28.f, b->rect.w * 0.8f) * scale, 1), {1, 1, 1, b->interactable ? 1.f : 0.6f}, out);
    if (now - b->refused_at < kLockedMessageSeconds && !b->locked_message.empty()) {
      // Over everything else, across the top of the button, inside the screen.
      glm::vec4 box{r.x - 30 * scale, r.y - 52 * scale, r.z + 60 * scale, 48 * scale};
      // The inner max keeps the upper bound from going below 0 when the box is wider than the
      // screen, as std::clamp needs its bounds in order. Such a box starts at the left edge.
      box.x = std::clamp(box.x, 0.f, std::max(0.f, screen.x - box.z));
      box.y = std::clamp(box.y, 0.f, std::max(0.f, screen.y - box.w));
      on_top.push_back(render::UiRect{box, {0.05f, 0.05f, 0.07f, 0.95f}, 1.f});
      push_text(fit_text(b->locked_message, box + glm::vec4(6, 4, -12, -8) * scale, 26 * scale, 1), {1.f, 0.84f, 0.3f, 1.f}, on_top);
    }
  } else if (auto* i = dynamic_cast<const Image*>(&w)) {
    if (i->colour.a > 0) out.push_back(render::UiRect{r, i->colour, i->fill_amount()});
  } else if (auto* p = dynamic_cast<const Panel*>(&w)) {
    if (p->colour.a > 0) out.push_back(render::UiRect{r, p->colour, 1.f});
  }
}

void draw_stick(const TouchStick& stick, glm::vec2 screen, std::vector<render::UiElement>& out) {
  const float reach = stick.radius * ui_scale(screen), knob = reach * TouchStick::kKnobShare;
  auto disc = [&](glm::vec2 centre, float r, float alpha) {
    out.push_back(render::UiRect{{centre.x - r, centre.y - r, 2 * r, 2 * r}, {1.f, 1.f, 1.f, alpha}, 1.f, true});
  };
  if (!stick.held()) {
    // rest is the centre of the stick in reference units, so a square is built round it, mapped by
    // screen_rect and its middle taken. The radii come from reach and knob instead.
    const glm::vec4 hint = screen_rect(glm::vec4(stick.rest - stick.radius, 2 * stick.radius, 2 * stick.radius), screen);
    const glm::vec2 centre{hint.x + hint.z * 0.5f, hint.y + hint.w * 0.5f};
    disc(centre, reach, 0.08f);
    disc(centre, knob, 0.14f);
    return;
  }
  // A finger at x = 640 on a window 1280 wide lands at 320 on a view 640 wide. Positions alone are
  // converted this way; the radii already follow this view's scale.
  const glm::vec2 to_screen = screen / stick.touched_screen();  // placed on a window, drawn on this view
  disc(stick.base() * to_screen, reach, 0.2f);
  disc(stick.knob() * to_screen, knob, 0.5f);
}

namespace {

GameObject* find_object(const Engine& engine, const std::string& name) {
  if (GameObject* o = engine.find_by_path(name)) return o;
  std::vector<GameObject*> named;
  engine.for_each_object(
      [&](GameObject& o) {
        if (o.name() == name) named.push_back(&o);
      },
      true);
  // A name shared by two objects gives null instead of whichever came first, so a camera request
  // cannot quietly pick the wrong one.
  return named.size() == 1 ? named.front() : nullptr;
}

}  // namespace

render::Primitive primitive_of(ShapeKind k) {
  switch (k) {
    case ShapeKind::Capsule: return render::Primitive::Capsule;
    case ShapeKind::Cylinder: return render::Primitive::Cylinder;
    case ShapeKind::Sphere: return render::Primitive::Sphere;
    case ShapeKind::Plane: return render::Primitive::Plane;
    case ShapeKind::Box: break;
  }
  return render::Primitive::Box;
}

// Yaw and pitch of a world direction, in the renderer's convention (yaw 0 looks toward -Z).
void yaw_pitch_of(Vec3 f, float& yaw, float& pitch) {
  // A direction too short to normalise is taken as -Z, which gives yaw 0 and pitch 0 instead of
  // NaN.
  f = glm::length(f) > 1e-6f ? glm::normalize(f) : Vec3(0, 0, -1);
  // The direction +X gives atan2(1, 0), a yaw of 90 degrees.
  yaw = glm::degrees(std::atan2(f.x, -f.z));
  // Rounding can leave a normalised component just past 1, where asin would return NaN; hence the
  // clamp.
  pitch = glm::degrees(std::asin(std::clamp(f.y, -1.f, 1.f)));
}

render::Camera camera_of(const GameObject& object, float fov_deg) {
  render::Camera c;
  c.position = object.transform().position();
  yaw_pitch_of(object.transform().forward(), c.yaw_deg, c.pitch_deg);
  c.fov_deg = fov_deg;
  // The Camera is sought on the object itself, then through its CharacterController, then on its
  // direct children, where the first one found wins.
  const ph::Camera* cam = object.get<ph::Camera>();
  if (!cam) {
    // The player: its eye camera, also while the player is hidden (before a level starts).
    if (auto* cc = object.get<CharacterController>(); cc && cc->camera) cam = cc->camera->get<ph::Camera>();
    for (size_t i = 0; !cam && i < object.children().size(); ++i) cam = object.children()[i]->get<ph::Camera>();
  }
  // Starts again from the object that carries the Camera, so position, facing and bob are that
  // object's. The second call finds a Camera on its own object and goes no deeper.
  if (cam && &cam->game_object() != &object) return camera_of(cam->game_object(), cam->field_of_view);
  // A Camera's own field of view replaces the argument, which thus counts just for objects without
  // one.
  if (cam) c.fov_deg = cam->field_of_view;
  // The player's eyes bob as he walks; the camera object (and every ray from it) does not.
  if (const GameObject* body = object.parent())
    if (auto* cc = body->get<CharacterController>(); cc && cc->camera.get() == &object) {
      // Applied when this object is the very camera its parent's controller uses. The sideways
      // part follows the camera's right, the other part the world's up axis.
      const Vec2 bob = cc->view_bob();
      c.position += object.transform().right() * bob.x + Vec3(0.f, bob.y, 0.f);
    }
  return c;
}

ViewSource view_source(const Engine& engine) {
  if (engine.feedback().last_catch()) return {ViewSource::Catch, engine.feedback().last_catch()->teacher.get()};
  ViewSource cut{ViewSource::Default, nullptr};
  engine.for_each_object(
      [&](GameObject& o) {
        // The walk goes on after a hit, so later objects are skipped here and the first one found
        // is kept.
        if (cut.object) return;
        for (auto* s : o.get_all<CutScene>())
          if (s->playing() && s->holds_view() && !s->camera_path.empty()) cut = {ViewSource::CutScene, &o};
      },
      false);
  if (cut.object) return cut;
  // Camera::main() walks the running engine; this view may be of any engine, so look here.
  const ph::Camera* best = nullptr;
  engine.for_each_object(
      [&](GameObject& o) {
        // The strict comparison means that, of Cameras with equal priority, the first one in walk
        // order stays.
        for (auto* c : o.get_all<ph::Camera>())
          if (c->is_active_and_enabled() && (!best || c->priority > best->priority)) best = c;
      },
      false);
  if (best) return {ViewSource::Camera, &best->game_object()};
  return {ViewSource::Default, nullptr};
}

// A source that cannot supply a pose breaks out of the switch and ends at the default camera, so
// callers get a usable view in each case.
render::Camera scene_camera(const Engine& engine) {
  ViewSource src = view_source(engine);
  switch (src.kind) {
    case ViewSource::Catch:
      if (auto c = catch_camera(engine)) return *c;
      break;
    case ViewSource::CutScene:
      for (auto* s : src.object->get_all<CutScene>()) {
        render::Camera c;
        if (s->playing() && s->camera_at(c.position, c.yaw_deg, c.pitch_deg)) return c;
      }
      break;
    case ViewSource::Camera:
      if (auto* cam = src.object->get<ph::Camera>()) return camera_of(*src.object, cam->field_of_view);
      break;
    case ViewSource::Default: break;
  }
  return default_camera();
}

namespace {

// The world box round a static solid box collider.
SolidBox solid_box(const GameObject& o, const Collider& c) {
  const glm::mat4 m = o.transform().local_to_world();
  // Starts inside out, the minimum at the largest float and the maximum at the lowest, so the
  // first corner sets both.
  SolidBox b{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(-std::numeric_limits<float>::max())};
  for (int corner = 0; corner < 8; ++corner) {
    // The three low bits of corner choose the sides in x, y and z: corner 5 is binary 101, giving
    // (+0.5, -0.5, +0.5). All eight corners are needed because a turned box may have its extremes
    // at any of them.
    const glm::vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
    const glm::vec3 p(m * glm::vec4(c.center + sign * c.size, 1.f));
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

// The rooms of the lights, kept while the static solids stay as they are (lamps do not move; the
// torch's room is found again as it goes).
const LightRoom& room_of(const render::Light& l, const std::vector<SolidBox>& solids) {
  struct Kept {
    glm::vec4 key;
    LightRoom room;
  };
  static std::vector<SolidBox> kept_for;
  static std::vector<Kept> kept;
  constexpr size_t kKeep = 256;
  // The boxes are compared by value, so one that moves, appears or goes away empties the store.
  // Rooms found among the old solids would be wrong from then on.
  if (solids != kept_for) {
    kept_for = solids;
    kept.clear();
  }
  // Position and range together identify a light, so a lamp that is moved or given another range
  // gets a new room, while two equal lights share one.
  const glm::vec4 key(l.position, l.range);
  for (const Kept& k : kept)
    if (k.key == key) return k.room;
  // A moving light adds an entry for each new position; emptying the store at 256 bounds its
  // memory and the linear search above.
  if (kept.size() >= kKeep) kept.clear();
  kept.push_back({key, light_room(l.position, l.range, solids)});
  // The reference holds until the next call, which may clear or regrow the vector. build_frame
  // copies min and max out straight away.
  return kept.back().room;
}

// Looks at inactive objects too, unlike the walk in build_frame. The difference tells a scene
// whose directional light is hidden from one that has none.
bool has_directional_light(const Engine& engine) {
  bool found = false;
  engine.for_each_object(
      [&](GameObject& o) {
        for (auto* l : o.get_all<ph::Light>()) found = found || l->kind == LightKind::Directional;
      },
      true);
  return found;
}

}  // namespace

render::Frame build_frame(const Engine& engine, const ViewOptions& options) {
  render::Frame f;
  f.camera = options.camera ? *options.camera : scene_camera(engine);
  Vec4 amb = RenderSettings::ambientLight();
  f.ambient = {amb.r, amb.g, amb.b};
  f.clear_colour = engine.scene_settings().clear_colour;
  f.fog_density = options.fog_density;
  const glm::vec2 screen(static_cast<float>(options.width), static_cast<float>(options.height));
  std::vector<render::UiElement> on_top;
  const GameObject* focus = engine.feedback().focused();
  // Climbs the parents, so the parts of a focused object are highlighted with it. With no focus it
  // returns false at once.
  auto focused = [&](const GameObject* o) {
    for (; focus && o; o = o->parent())
      if (o == focus) return true;
    return false;
  };
  // What the player's camera carries (his hand, what it holds) is placed for a 16:9 screen; on a
  // narrower one it moves in toward the middle by as much, so it stays in view.
  const float narrower = std::min(1.f, (screen.x / screen.y) / (16.f / 9.f));
  const GameObject* eye = nullptr;
  // eye stays null for an explicit camera, a catch, a cut scene or a wide screen, and in_hand then
  // returns the identity.
  if (ViewSource src = view_source(engine); !options.camera && src.kind == ViewSource::Camera && narrower < 1.f) eye = src.object;
  // Climbs to the direct child of the eye and uses that child's local x, so all pieces of a held
  // thing shift together. At x = 0.4 on a 4:3 screen the shift is (0.75 - 1) * 0.4 = -0.1 along
  // the eye's right.
  auto in_hand = [&](const GameObject& o) {
    for (const GameObject* c = &o; eye && c->parent(); c = c->parent())
      if (c->parent() == eye) return glm::translate(glm::mat4(1.f), eye->transform().right() * ((narrower - 1.f) * c->transform().local_position().x));
    return glm::mat4(1.f);
  };
  std::vector<FigurePart> parts;
  std::vector<SolidBox> solids;
  // Runs parallel to f.lights, so both must be pushed together and read before the lights are
  // filtered.
  std::vector<bool> on_mains;  // of f.lights
  bool daylight = false;
  engine.for_each_object(
      [&](GameObject& o) {
        for (auto& comp : o.components()) {
          if (!comp->enabled()) continue;
          if (auto* c = dynamic_cast<const Collider*>(comp.get())) {
            // Triggers, kinematic colliders and other shapes are left out of the boxes that bound
            // a light's room.
            if (c->shape == ColliderShape::Box && !c->is_trigger && !c->kinematic) solids.push_back(solid_box(o, *c));
            continue;
          }
          if (auto* s = dynamic_cast<const Shape*>(comp.get())) {
            if (s->colour.a <= 0) continue;
            glm::vec4 colour = s->colour;
            if (focused(&o)) colour = glm::vec4(glm::mix(glm::vec3(colour), glm::vec3(1.f, 0.85f, 0.2f), 0.5f), colour.a);
            // The hand shift is multiplied on the left because it is a move in world space, made
            // after the object's own transform.
            f.items.push_back({primitive_of(s->kind), in_hand(o) * o.transform().local_to_world(), colour, s->size, s->material_index});
          } else if (auto* fig = dynamic_cast<const Figure*>(comp.get())) {
            // One buffer serves all figures; clearing it keeps its memory and stops the previous
            // figure's parts from being drawn again.
            parts.clear();
            fig->world_parts(parts);
            for (const FigurePart& p : parts) f.items.push_back({primitive_of(p.kind), p.model, p.colour, p.size});
          } else if (auto* l = dynamic_cast<const ph::Light*>(comp.get())) {
            render::Light rl;
            rl.kind = l->kind == LightKind::Point ? render::Light::Point : render::Light::Directional;
            rl.position = o.transform().position();
            rl.direction = o.transform().forward();
            rl.colour = l->colour;
            rl.intensity = l->intensity;
            rl.range = l->range;
            f.lights.push_back(rl);
            on_mains.push_back(l->mains);
            // True once the walk meets an enabled directional light on an active object.
            daylight = daylight || rl.kind == render::Light::Directional;
          } else if (auto* w = dynamic_cast<const Widget*>(comp.get()); w && options.ui) {
            draw_widget(*w, screen, f.ui, on_top);
          }
        }
      },
      false);
  if (const TouchStick* stick = live_stick(engine); stick && options.ui) draw_stick(*stick, screen, f.ui);
  // Appended after the walk and the stick, so a locked message covers widgets that come later in
  // the scene.
  f.ui.insert(f.ui.end(), on_top.begin(), on_top.end());
  // The night look: in a scene whose directional lights are all hidden the sky is dark and the
  // house's lamps are off.
  if (!daylight && has_directional_light(engine)) {
    f.clear_colour = engine.scene_settings().night_clear_colour;
    std::vector<render::Light> lit;
    for (size_t i = 0; i < f.lights.size(); ++i)
      if (!on_mains[i]) lit.push_back(f.lights[i]);
    f.lights = std::move(lit);
  }
  for (render::Light& l : f.lights)
    if (l.kind == render::Light::Point) {
      const LightRoom& room = room_of(l, solids);
      l.room_min = room.min;
      l.room_max = room.max;
    }
  // The replay gets the first say over the finished frame; feedback is added when replay_frame
  // returns false.
  if (!replay_frame(engine, options.width, options.height, f)) add_feedback(engine, options.width, options.height, options.ui, f);
  // Ads come last to lie over the rest of the overlay, and are placed with the HUD's button and
  // text rectangles at hand.
  if (auto shown = ads::Simulator::get().shown(); options.ui && !shown.empty()) {
    auto hud = hud_rects(engine, options.width, options.height);
    auto placed = place_ads(shown, options.width, options.height, hud.buttons, hud.texts);
    draw_ads(placed, options.width, options.height, f);
  }
  return f;
}

std::optional<render::Camera> parse_camera(const Engine& engine, const std::string& text, std::string& error) {
  // A comma alone decides how the text is read, so an object whose name holds one cannot be picked
  // by it.
  if (text.find(',') != std::string::npos) {
    std::vector<float> v;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, ',')) {
      try {
        size_t used = 0;
        v.push_back(std::stof(part, &used));
        // stof stops at the first character it cannot use, so "1.5x" would pass as 1.5. The
        // exception thrown here lands in the handler below, which also takes empty and
        // out-of-range parts.
        if (part.find_first_not_of(" \t", used) != std::string::npos) throw std::invalid_argument(part);
      } catch (const std::exception&) {
        error = "camera \"" + text + "\": \"" + part + "\" is not a number (expected x,y,z,yaw,pitch)";
        return std::nullopt;
      }
    }
    if (v.size() != 5) {
      error = "camera \"" + text + "\": expected five numbers x,y,z,yaw,pitch, found " + std::to_string(v.size());
      return std::nullopt;
    }
    // stof accepts "nan" and "inf", which would spoil the view matrix, so they are turned away
    // here.
    for (float f : v)
      if (!std::isfinite(f) || std::fabs(f) > 1e6f) {
        error = "camera \"" + text + "\": each number must be finite and within 1e6";
        return std::nullopt;
      }
    render::Camera c;
    c.position = {v[0], v[1], v[2]};
    c.yaw_deg = v[3];
    c.pitch_deg = v[4];
    return c;
  }
  GameObject* o = find_object(engine, text);
  if (!o) {
    error = "camera \"" + text + "\": no object by that path or unique name in scene \"" + engine.scene_name() + "\"";
    return std::nullopt;
  }
  return camera_of(*o);
}

void use_materials(render::Renderer& renderer) {
  std::vector<render::Material> list;
  // Keeps the order of materials::all(), since shapes refer to their material by index.
  for (const materials::Material& m : materials::all()) list.push_back({m.texture, m.metres});
  renderer.set_materials(list);
}

void screenshot(const Engine& engine, const std::filesystem::path& file, const ViewOptions& options) {
  // Opening a GL context costs a good part of a second under Xvfb: keep one per size.
  static std::map<std::pair<int, int>, std::unique_ptr<render::Renderer>> renderers;
  // The lookup inserts an empty pointer for a new size. If creation throws, the pointer stays
  // empty and the next shot of that size tries again.
  auto& r = renderers[{options.width, options.height}];
  if (!r) r = render::Renderer::create_offscreen(options.width, options.height);
  // Set for each shot, not just at creation, because a kept renderer would otherwise hold on to
  // earlier materials and quality.
  use_materials(*r);
  r->set_quality(chosen_quality());
  r->draw(build_frame(engine, options));
  r->write_png(file);  // into a folder that exists: a picture makes no folders
}

}  // namespace ph::view
