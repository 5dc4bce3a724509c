// The renderer: draws one frame description (3D scene of unit primitives, then a 2D overlay) with
// OpenGL 3.3 core through SDL2. It knows nothing of game objects; the engine fills a Frame each
// frame. Surface, clear and overlay colours are display (sRGB) values 0..1; ambient and light
// colours are amounts of linear light (1 = a white light that shows a surface at its own colour).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

struct SDL_Window;

namespace ph::render {

// Anything the renderer cannot do: no display, no GL 3.3, bad frame data, unwritable file.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Unit shapes, centred on the origin: Box 1x1x1; Sphere diameter 1; Cylinder and Capsule diameter 1,
// height 1 along Y; Plane 1x1 in XZ facing +Y (lit from both sides).
enum class Primitive { Box, Capsule, Cylinder, Sphere, Plane };

// The shape is first scaled by `size` (its extents along X, Y, Z), then transformed by `model`.
// A capsule's caps stay round under `size`: its radius is min(size.x, size.z) / 2 (at most half of
// size.y) and size.y is the full height, caps included. Scaling a capsule through `model` stretches
// the caps. A model that mirrors (negative determinant) is fine.
// `material` indexes the renderer's materials (set_materials); -1 is the plain colour. A texture
// is tinted by `colour` and scaled so that its mean is that colour; it is laid on each face by
// the face's own scaled coordinates (the shape's size and the model's scale), one copy of it
// every `metres`, so the grain has one real-world size on every shape.
struct DrawItem {
  Primitive primitive = Primitive::Box;
  glm::mat4 model{1.f};
  glm::vec4 colour{1.f};   // alpha < 1 is blended, drawn after the opaque items, far to near
  glm::vec3 size{1.f};
  int material = -1;
};

struct Material {
  std::filesystem::path texture;  // a square PNG; every material's has the same size
  float metres = 1.f;             // the length one copy of the texture covers on a surface
};
inline constexpr int kMaxMaterials = 63;

inline constexpr float kUnbounded = 1e30f;

// The strongest directional light casts shadows (a shadow map round the camera) unless the quality
// is Low.
struct Light {
  enum Kind { Directional, Point } kind = Directional;
  glm::vec3 position{0.f};            // Point only
  glm::vec3 direction{0.f, -1.f, 0.f};  // Directional only: the way the light travels
  glm::vec3 colour{1.f};
  float intensity = 1.f;
  float range = 10.f;  // Point only: falls smoothly to zero at `range`; <= 0 means no falloff
  // Point only: the box the light stays inside (the room round it): walls stop it at the faces.
  glm::vec3 room_min{-kUnbounded}, room_max{kUnbounded};
};

// Yaw turns around +Y: 0 looks toward -Z, positive yaw turns right (90 looks toward +X).
// Pitch positive looks up; it is clamped to +-89.9 degrees.
struct Camera {
  glm::vec3 position{0.f};
  float yaw_deg = 0.f, pitch_deg = 0.f;
  float fov_deg = 60.f;  // vertical
  float near = 0.05f, far = 200.f;
};

glm::vec3 forward(const Camera& c);                         // unit view direction
glm::mat4 view_matrix(const Camera& c);                     // world -> eye
glm::mat4 projection_matrix(const Camera& c, float aspect); // eye -> clip; aspect = width / height

// 2D overlay, in pixels of the render target, origin top-left.
struct UiRect {
  glm::vec4 rect_px{0.f};  // x, y, w, h
  glm::vec4 colour{1.f};
  float fill = 1.f;        // horizontal fill fraction 0..1 (clamped), from the left, as a bar fills
  bool round = false;      // the ellipse inside the rectangle instead (a disc when it is square)
};

struct UiText {
  glm::vec2 pos_px{0.f};  // top of the first line: its left, centre or right end as `align` says
  float size_px = 24.f;   // font size in pixels (1..512); "\n" starts a new line
  glm::vec4 colour{1.f};
  std::string utf8;
  int align = 0;          // 0 left, 1 centre, 2 right (others are clamped)
};

using UiElement = std::variant<UiRect, UiText>;

inline constexpr int kMaxLights = 16;

struct Frame {
  Camera camera;
  glm::vec3 ambient{0.3f};
  glm::vec3 clear_colour{0.f};  // also the fog colour
  float fog_density = 0.02f;    // per metre; distance fog for depth perception, 0 turns it off
  std::vector<Light> lights;    // at most kMaxLights are used: directional first, then the nearest points
  std::vector<DrawItem> items;
  std::vector<UiElement> ui;    // drawn in list order after the 3D scene
};

// What a slow machine can drop: Low draws no shadows and caps textures smallest (read from one
// mipmap level, not blended from two); Medium has hard-edged shadows. A renderer starts at its
// machine's quality: Medium where the GL driver rasterises in software, else High.
enum class Quality { Low, Medium, High };
int shadow_map_px(Quality q);   // 0: no shadows
int texture_cap_px(Quality q);  // the largest texture side drawn (set_texture_size_cap); 0: no cap

class Renderer {
 public:
  // Both throw RenderError saying why (no display, no OpenGL 3.3, bad size, font missing).
  static std::unique_ptr<Renderer> create_offscreen(int width, int height);  // hidden window + FBO
  static std::unique_ptr<Renderer> create_window(const std::string& title, int w, int h);  // resizable
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void draw(const Frame& frame);           // throws RenderError on a bad item, camera or text (says which)

  // Loads the textures (with mipmaps, filtered trilinearly); items name a material by its index
  // in this list. A texture that cannot be read or decoded is a RenderError naming its file, and
  // its material is drawn in its plain colour. The same list again does nothing.
  void set_materials(const std::vector<Material>& materials);
  // The largest texture level used is at most `px` wide (the quality setting's texture size);
  // 0 lifts the cap. texture_size() is the width of the level used now (0: no textures).
  void set_texture_size_cap(int px);
  int texture_size() const;
  // RGBA8 of the last draw, rows top to bottom. A window draws straight into its back buffer, so
  // its frame can be read until present(); after that it is a RenderError.
  std::vector<uint8_t> read_pixels();
  void write_png(const std::filesystem::path& path);  // the last draw, RGB
  void present();                          // window only: shows the last draw once (no-op offscreen)
  glm::vec2 text_size(const std::string& utf8, float size_px);  // extent in pixels of a UiText
  void set_quality(std::optional<Quality> q);  // takes effect at the next draw; nullopt: the machine's
  Quality quality() const;
  bool software() const;                   // the GL driver rasterises on the CPU

  int width() const;   // render target size in pixels (a window's follows resizing)
  int height() const;
  SDL_Window* window();

  struct Impl;

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ph::render
