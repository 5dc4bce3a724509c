// The 3D view of the engine's scene: turns the active objects into one render::Frame (shapes
// with their world transforms and colours, lights, the ambient and clear colours, the camera,
// UI widgets as the overlay) and takes screenshots.
//
// The camera, first found wins: an explicit ViewCamera; after a catch, a look at the teacher who
// caught the player; a playing cut scene with a camera path that still holds the view; the
// highest-priority active Camera; else a default look at the house from the lawn. While the
// replay of a sighting plays, the frame is the replay (frontend/feedback_view.h). Ads on screen
// are drawn over the UI (frontend/ad_layout.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/renderer.h"
#include "platform/render.h"

namespace ph {
class Engine;
class GameObject;
class TouchStick;
class Widget;
}  // namespace ph

namespace ph::view {

struct ViewOptions {
  int width = 1280, height = 720;     // render target; UI laid out from the 1280x720 reference
  std::optional<render::Camera> camera;  // overrides the scene's camera
  bool ui = true;                      // draw the UI widgets over the scene
  float fog_density = 0.008f;
};

// Where the scene's view comes from now: the kind, and the object (the catching teacher, the cut
// scene's object, the camera's object; none for the default).
struct ViewSource {
  enum Kind { Catch, CutScene, Camera, Default } kind = Default;
  const GameObject* object = nullptr;
};
ViewSource view_source(const Engine& engine);

render::Frame build_frame(const Engine& engine, const ViewOptions& options = {});  // from the active objects
render::Primitive primitive_of(ShapeKind kind);
void yaw_pitch_of(Vec3 direction, float& yaw, float& pitch);  // in the renderer's convention
render::Camera scene_camera(const Engine& engine);  // the camera the scene renders from now
render::Camera camera_of(const GameObject& object, float fov_deg = 60.f);  // its position, yaw and pitch

// A text laid out in a rectangle of the screen as the view draws it: wrapped at spaces and made
// smaller until it fits (by the font's mean advance; the renderer's metrics can check it).
struct TextFit {
  std::string text;  // with the line breaks
  float size_px = 0;
  glm::vec2 position{0.f};
  int align = 0;
};
TextFit fit_text(const std::string& text, glm::vec4 rect_px, float size_px, int align);

// The overlay elements of one widget on a screen of that size (`on_top`: drawn after every widget).
void draw_widget(const Widget& widget, glm::vec2 screen, std::vector<render::UiElement>& out,
                 std::vector<render::UiElement>& on_top);

// The walk stick on a screen of that size: base and knob under the finger that holds it, else a
// faint hint of it where the thumb goes. build_frame draws it only while a finger may take it.
void draw_stick(const TouchStick& stick, glm::vec2 screen, std::vector<render::UiElement>& out);

// "NAME" (an object: its Camera's view, or its own position and facing) or "x,y,z,yaw,pitch".
// Returns nullopt and sets `error` when the text names nothing or is malformed.
// Names resolve as paths first, then as a name unique in the scene (active or not).
std::optional<render::Camera> parse_camera(const Engine& engine, const std::string& text, std::string& error);

// Hands the engine's materials to the renderer (their textures load once). Throws
// render::RenderError naming a texture that cannot be read; the renderer then draws it plain.
void use_materials(render::Renderer& renderer);

// Renders one frame offscreen and writes it as a PNG. Throws render::RenderError (no display,
// no OpenGL 3.3, an unwritable file). One renderer is kept per size for later shots.
void screenshot(const Engine& engine, const std::filesystem::path& file, const ViewOptions& options = {});

}  // namespace ph::view
