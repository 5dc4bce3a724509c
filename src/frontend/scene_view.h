// The 3D view of the engine's scene: turns the active objects into one render::Frame (shapes
// with their world transforms and colours, lights, the ambient and clear colours, the camera,
// UI widgets as the overlay) and takes screenshots.
//
// The camera, first found wins: an explicit ViewCamera; a playing cut scene with a camera path;
// the highest-priority active Camera; else a default look at the house from the lawn.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "frontend/renderer.h"

namespace ph {
class Engine;
class GameObject;
}  // namespace ph

namespace ph::view {

struct ViewOptions {
  int width = 1280, height = 720;     // render target; UI rects scale from the 1280x720 reference
  std::optional<render::Camera> camera;  // overrides the scene's camera
  bool ui = true;                      // draw the UI widgets over the scene
  float fog_density = 0.008f;
};

render::Frame build_frame(const Engine& engine, const ViewOptions& options = {});  // from the active objects
render::Camera scene_camera(const Engine& engine);  // the camera the scene renders from now
render::Camera camera_of(const GameObject& object, float fov_deg = 60.f);  // its position, yaw and pitch

// "NAME" (an object: its Camera's view, or its own position and facing) or "x,y,z,yaw,pitch".
// Returns nullopt and sets `error` when the text names nothing or is malformed.
// Names resolve as paths first, then as a name unique in the scene (active or not).
std::optional<render::Camera> parse_camera(const Engine& engine, const std::string& text, std::string& error);

// Renders one frame offscreen and writes it as a PNG. Throws render::RenderError (no display,
// no OpenGL 3.3, an unwritable file). One renderer is kept per size for later shots.
void screenshot(const Engine& engine, const std::filesystem::path& file, const ViewOptions& options = {});

}  // namespace ph::view
