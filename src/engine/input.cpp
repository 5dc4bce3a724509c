/*
 * Passes the player's actions on to the engine and answers the input queries from one shared
 * InputState. Presses, app state changes and scene launches tell the listener first and act
 * afterwards, so a recorder gets each event before its effects. apply_player_event() checks a JSON
 * event and sends it through those same functions, so a replayed event takes the path of a live
 * one.
 */
#include "engine/input_state.h"

#include <stdexcept>

#include "engine/engine.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace ph {

namespace {
// A local static is built on first use, so the listener exists whatever order static objects are
// initialised in.
std::function<void(const nlohmann::json&)>& listener() {
  static std::function<void(const nlohmann::json&)> l;
  return l;
}
void heard(const nlohmann::json& event) {
  if (listener()) listener()(event);
}
}  // namespace

void set_player_event_listener(std::function<void(const nlohmann::json&)> l) { listener() = std::move(l); }

bool press_as_player(Button& b) {
  if (!b.pressable()) return b.press();  // refused: only its locked look, nothing to record
  // This is the path that apply_player_event() hands to find_by_path() when the event is played
  // back.
  heard({{"press", b.game_object().path()}});
  return b.press();
}

void send_app_state(Engine& e, bool foreground) {
  heard({{"app", foreground ? "foreground" : "background"}});
  e.set_application_state(foreground);
}

void launch_scene(Engine& e, const nlohmann::json& scene) {
  heard({{"load", scene}});
  // The scene must be an integer or a string; get<std::string>() throws on any other type.
  if (scene.is_number_integer()) e.load_scene(scene.get<int>());
  else e.load_scene(scene.get<std::string>());
}

void apply_player_event(Engine& e, const nlohmann::json& event) {
  if (event.contains("press")) {
    std::string path = event["press"];
    GameObject* o = e.find_by_path(path);
    Button* b = o ? o->get<Button>() : nullptr;
    if (!b) throw std::runtime_error("no button \"" + path + "\" in scene \"" + e.scene_name() + "\"");
    if (!press_as_player(*b)) throw std::runtime_error("button \"" + path + "\" is not pressable");
  } else if (event.contains("app")) {
    send_app_state(e, event["app"] == "foreground");
  } else if (event.contains("load")) {
    const nlohmann::json& s = event["load"];
    // A name must have a scene file, and an index must lie within the build scenes: with 5 of
    // them, 4 passes and 5 is refused. The check comes before launch_scene(), so the listener does
    // not hear of a refused scene.
    if (s.is_string() ? e.scene_file(s.get<std::string>()).empty()
                      : !s.is_number_integer() || s.get<int>() < 0 || s.get<int>() >= static_cast<int>(e.build_scenes().size()))
      throw std::runtime_error("no scene " + s.dump());
    launch_scene(e, s);
  } else {
    throw std::runtime_error("unknown event " + event.dump());
  }
}

Vec2 look_by_settings(Vec2 degrees) {
  const Settings::Values& s = Settings::current();
  // A sensitivity of 100 keeps the degrees; at 50, {10, 4} becomes {5, 2}, or {5, -2} with
  // invert_y.
  float scale = static_cast<float>(s.look_sensitivity) / 100.f;
  return {degrees.x * scale, degrees.y * scale * (s.invert_y ? -1.f : 1.f)};
}

InputState& input_state() {
  static InputState s;
  return s;
}

namespace Input {
bool GetKey(std::string_view key) { return input_state().held.contains(key); }
bool GetKeyDown(std::string_view key) { return input_state().pressed.contains(key); }
bool GetMouseButtonDown(int button) { return input_state().mouse_pressed.contains(button); }
Vec2 mouse_position() { return input_state().mouse; }
Vec2 mouse_delta() { return input_state().mouse_delta; }
int touchCount() { return static_cast<int>(input_state().touches.size()); }
Touch GetTouch(int index) {
  auto& t = input_state().touches;
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<size_t>(index)] : Touch{};
}
Vec2 move_axis() {
  auto& s = input_state();
  Vec2 v = s.move;
  if (GetKey("w") || GetKey("up")) v.y += 1;
  if (GetKey("s") || GetKey("down")) v.y -= 1;
  if (GetKey("d") || GetKey("right")) v.x += 1;
  if (GetKey("a") || GetKey("left")) v.x -= 1;
  // Keys add to the stick, so the sum can be too long: w and d give {1, 1}, scaled here to about
  // {0.71, 0.71}. Shorter vectors stay as they are, which keeps a half-pushed stick at half and
  // never normalises a zero vector.
  if (glm::length(v) > 1.f) v = glm::normalize(v);
  return v;
}
Vec2 look_axis() { return input_state().look; }
bool action_pressed() { return input_state().action || GetKeyDown("e"); }
bool pause_pressed() { return input_state().pause || GetKeyDown("escape"); }
}  // namespace Input

}  // namespace ph
