/*
 * Draws frames with OpenGL 3.3 through SDL, into a framebuffer of its own or straight into a
 * window's back buffer. A draw clears the target, brings the sun's shadow maps up to date, has the
 * scene builder turn the items into one batch, draws that run by run with a shader variant for
 * each mix of features, and lays the overlay on top. Materials become layers of one texture array;
 * the quality sets shadows, filtering and texture size. All GL objects belong to one Impl, whose
 * context must be current before they are touched. A window's frame can be read back only until it
 * is presented.
 */
#include <epoxy/gl.h>

#include "frontend/renderer.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>

#include "frontend/batch.h"
#include "frontend/png.h"
#include "frontend/text.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL's D-Bus connection (opened with video, never closed before exit) keeps a buffer that leak
// checking reports in every program that opens a window; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace ph::render {

// ---- camera -------------------------------------------------------------------------------------

namespace {
// Straight up or down would make the view direction parallel to the up vector that view_matrix
// gives to lookAt, and the matrix would be undefined; stopping at 89.9 degrees avoids that.
float clamped_pitch(const Camera& c) { return std::clamp(c.pitch_deg, -89.9f, 89.9f); }
}  // namespace

// Yaw 0 and pitch 0 look along -z, yaw 90 looks along +x, and a positive pitch looks up. The
// result has unit length, since the two horizontal parts share cos(pitch).
glm::vec3 forward(const Camera& c) {
  const float yaw = glm::radians(c.yaw_deg), pitch = glm::radians(clamped_pitch(c));
  return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
}

glm::mat4 view_matrix(const Camera& c) {
  return glm::lookAt(c.position, c.position + forward(c), glm::vec3(0, 1, 0));
}

// The field of view is the vertical one; the horizontal one follows from the aspect. draw_scene
// checks the angle and the two planes before it calls this.
glm::mat4 projection_matrix(const Camera& c, float aspect) {
  return glm::perspective(glm::radians(c.fov_deg), aspect, c.near, c.far);
}

// ---- GL helpers ---------------------------------------------------------------------------------

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// With the white layer 0 in front, 63 materials fill the 64 places. The size in the shader is
// plain text, so the compiler can only compare it here.
static_assert(kMaxMaterials + 1 == 64, "the scene shader's u_texture_gain has a place for each layer");
// The scene's shaders come in variants (shade:: features in batch.h), each compiled with only
// the lines its features need: FEATURE_TEXTURE, FEATURE_SUN, FEATURE_POINT_LIGHTS,
// FEATURE_MORE_LAMPS, FEATURE_BLEND.
constexpr const char* kSceneVs = R"(
layout(location = 0) in vec3 a_pos;  // world space
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in uvec3 a_lights;
layout(location = 4) in vec2 a_uv;
layout(location = 5) in uint a_layer;
uniform mat4 u_view_proj;
uniform mat4 u_shadow_matrix;  // world -> the shadow map's texture coordinates and depth, 0..1
uniform vec3 u_ambient;
uniform vec4 u_light_vec[16];  // w 0: xyz toward the light; w 1: xyz light position
uniform vec4 u_light_col[16];  // colour * intensity; w: range
uniform int u_directional;     // lights [0, u_directional) are directional and reach every item
uniform int u_shadowed;        // the light the shadow maps belong to, -1 for none
uniform vec3 u_texture_gain[64];  // per layer: 1 / the texture's mean, so the mean is the tint
#ifdef FEATURE_POINT_LIGHTS
uniform vec3 u_room_min[16];   // point lights stop at the faces of their room
uniform vec3 u_room_max[16];
// The face's first lamp, the same over it: a software rasteriser reads these once a triangle,
// where an index into the uniforms is a read per pixel.
flat out vec4 v_lamp_at;      // position; w: 1 / its range squared, 0 for no range
flat out vec3 v_lamp_colour;  // black where no lamp reaches the face
flat out vec3 v_lamp_min;
flat out vec3 v_lamp_max;
#endif
out vec3 v_base;  // the light that needs nothing per pixel (ambient, unshadowed directional lights) times the albedo
out vec3 v_sun;   // the shadowed light, as it falls where nothing is in its way, times the albedo
out vec3 v_shadow;
out vec3 v_world;
out vec3 v_normal;
flat out vec3 v_albedo;  // the same over an item
flat out float v_alpha;
flat out uvec3 v_lights;
out vec2 v_uv;
flat out uint v_layer;
void main() {
  v_world = a_pos;
  vec3 n = normalize(a_normal);
  // Looked up a little off the surface, so a face never shadows itself nor is shadowed by a
  // caster that only touches it (a floor slab ending in the wall's face).
  v_shadow = (u_shadow_matrix * vec4(a_pos + n * 0.06, 1.0)).xyz;
  v_normal = a_normal;
  // Linear here, once a vertex, rather than once a pixel. A gamma of 2 (square, square root)
  // stands in for the display's 2.2: a root costs a pixel far less than a power. The tint and the
  // texture's gain are the same over an item, so they multiply the light here too.
  v_albedo = a_colour.rgb * a_colour.rgb * u_texture_gain[a_layer];
  v_alpha = a_colour.a;
  // Ambient from a sky above and a slightly warmer side, so faces that no light reaches still
  // differ by orientation and corners stay visible. A directional light is the same over a flat
  // face, so it is summed here too.
  float sky = 0.78 + 0.22 * n.y;
  float side = 1.0 + 0.10 * n.x - 0.06 * n.z;
  vec3 base = u_ambient * sky * side;
  vec3 sun = vec3(0.0);
  for (int i = 0; i < u_directional; ++i) {
    vec3 c = u_light_col[i].rgb * max(dot(n, u_light_vec[i].xyz), 0.0);
    if (i == u_shadowed) sun = c;
    else base += c;
  }
  v_base = base * v_albedo;
  v_sun = sun * v_albedo;
  v_lights = a_lights;
#ifdef FEATURE_POINT_LIGHTS
  int first = int(a_lights.x & 15u);
  float range = u_light_col[first].w;
  v_lamp_at = vec4(u_light_vec[first].xyz, range > 0.0 ? 1.0 / (range * range) : 0.0);
  v_lamp_colour = a_lights.z > 0u ? u_light_col[first].rgb : vec3(0.0);
  v_lamp_min = u_room_min[first];
  v_lamp_max = u_room_max[first];
#endif
  v_uv = a_uv;
  v_layer = a_layer;
  gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

// A lamp fades with x * x, where x = 1 - distance squared / range squared: at half the range x is
// 0.75 and 0.5625 of the light is left, at the full range none. A range of 0 gives at.w = 0 and no
// fading. Lamp k = 9 is read from v_lights.y, shifted by 4 * (9 & 7) = 4 bits. gl_FragCoord.w is 1
// / the depth along the view, so dividing the ray's length by it gives the true distance for the
// fog. The square root turns linear light back into display values and undoes the vertex shader's
// squaring.
constexpr const char* kSceneFs = R"(
in vec3 v_base;
uniform vec3 u_fog_colour;     // display
uniform float u_fog_density;
uniform vec4 u_view;           // xy: 2 / the target's size; zw: the tangents of half the view's angles
out vec4 o_colour;
#ifdef FEATURE_SUN
in vec3 v_sun;
in vec3 v_shadow;
uniform sampler2DShadow u_shadow;
#endif
#ifdef FEATURE_POINT_LIGHTS
in vec3 v_world;
in vec3 v_normal;
flat in vec3 v_albedo;
flat in vec4 v_lamp_at;
flat in vec3 v_lamp_colour;
flat in vec3 v_lamp_min;
flat in vec3 v_lamp_max;
// A lamp's light on the pixel (`n` of unit length), none outside its room.
vec3 lamp(vec4 at, vec3 colour, vec3 room_min, vec3 room_max, vec3 n) {
  vec3 d = at.xyz - v_world;
  float dist2 = max(dot(d, d), 1e-8);
  float x = clamp(1.0 - dist2 * at.w, 0.0, 1.0);
  float inside = float(all(greaterThanEqual(v_world, room_min)) && all(lessThanEqual(v_world, room_max)));
  return colour * (inside * x * x * max(dot(n, d), 0.0) * inversesqrt(dist2));
}
#ifdef FEATURE_MORE_LAMPS
flat in uvec3 v_lights;  // the point lights that reach this item: 4-bit indices (8 in x, 8 in y), z of them
uniform vec4 u_light_vec[16];
uniform vec4 u_light_col[16];
uniform vec3 u_room_min[16];
uniform vec3 u_room_max[16];
#endif
#endif
#ifdef FEATURE_TEXTURE
in vec2 v_uv;
flat in uint v_layer;
uniform sampler2DArray u_textures;  // linear
#endif
#ifdef FEATURE_BLEND
flat in float v_alpha;
#endif
void main() {
  vec3 c = v_base;
#ifdef FEATURE_SUN
  vec3 at = vec3(v_shadow.xy, min(v_shadow.z, 1.0));
  c += v_sun * texture(u_shadow, at);
#endif
#ifdef FEATURE_POINT_LIGHTS
  vec3 n = normalize(v_normal);
  vec3 lamps = lamp(v_lamp_at, v_lamp_colour, v_lamp_min, v_lamp_max, n);
#ifdef FEATURE_MORE_LAMPS
  for (uint k = 1u; k < v_lights.z; ++k) {
    int i = int(((k < 8u ? v_lights.x : v_lights.y) >> (4u * (k & 7u))) & 15u);
    float range = u_light_col[i].w;
    vec4 at = vec4(u_light_vec[i].xyz, range > 0.0 ? 1.0 / (range * range) : 0.0);
    lamps += lamp(at, u_light_col[i].rgb, u_room_min[i], u_room_max[i], n);
  }
#endif
  c += v_albedo * lamps;
#endif
#ifdef FEATURE_TEXTURE
  c *= texture(u_textures, vec3(v_uv, float(v_layer))).rgb;
#endif
  // The distance to the eye from the pixel's depth and its ray through the view.
  vec2 ray = (gl_FragCoord.xy * u_view.xy - 1.0) * u_view.zw;
  float fog = 1.0 - exp(-u_fog_density * length(vec3(ray, 1.0)) / gl_FragCoord.w);
#ifdef FEATURE_BLEND
  float alpha = v_alpha;
#else
  float alpha = 1.0;
#endif
  o_colour = vec4(mix(sqrt(c), u_fog_colour, fog), alpha);
}
)";

// Shadow casters need only their position, so this reads attribute 0 alone and works with the
// caster vertex array, which enables nothing else.
constexpr const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * vec4(a_pos, 1.0); }
)";

// Nothing to compute: the shadow framebuffers have no colour buffer, and the rasteriser writes the
// depth itself.
constexpr const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// Pixels count down from the top while clip space counts up, hence the flipped y: on a screen 720
// high, y 0 becomes 1, y 360 becomes 0 and y 720 becomes -1.
constexpr const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 a_corner;  // 0..1, y down
uniform vec4 u_rect;                    // x, y, w, h in pixels, origin top-left
uniform vec2 u_screen;
out vec2 v_uv;
void main() {
  vec2 px = u_rect.xy + a_corner * u_rect.zw;
  v_uv = a_corner;
  gl_Position = vec4(px.x / u_screen.x * 2.0 - 1.0, 1.0 - px.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// One shader draws rectangles, ellipses and text. Text takes its opacity from the red channel of
// the coverage texture. For an ellipse r is 1 on the rim, and fwidth(r) is about its change over
// one pixel, so the edge fades across a single pixel at any size.
constexpr const char* kUiFs = R"(#version 330 core
in vec2 v_uv;
uniform vec4 u_colour;
uniform bool u_textured;
uniform bool u_round;  // the ellipse inside the rectangle, with a smooth edge
uniform sampler2D u_coverage;
out vec4 o_colour;
void main() {
  vec4 c = u_colour;
  if (u_textured) c.a *= texture(u_coverage, v_uv).r;
  if (u_round) {
    float r = length(v_uv * 2.0 - 1.0);
    c.a *= clamp((1.0 - r) / max(fwidth(r), 1e-4), 0.0, 1.0);
  }
  o_colour = c;
}
)";

// `prefix` (the version and defines) goes before `src` where given.
GLuint compile(GLenum kind, const char* src, const char* name, const char* prefix = nullptr) {
  // GL joins the two strings, so the prefix lands before the source. That is what lets a prefix
  // carry the #version line, which must come first in a shader; sources with their own #version
  // get an empty prefix.
  GLuint s = glCreateShader(kind);
  const char* parts[] = {prefix ? prefix : "", src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw RenderError(std::string("the ") + name + " shader does not compile: " + log);
  }
  return s;
}

GLuint link(const char* vs, const char* fs, const char* name, const char* prefix = nullptr) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, name, prefix), f = compile(GL_FRAGMENT_SHADER, fs, name, prefix);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked here; GL frees it together with the program, so the
  // program's id is all that must be kept.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw RenderError(std::string("the ") + name + " shader does not link: " + log);
  }
  return p;
}

// Starts SDL video once and keeps it to the end of the process: stopping it unloads the GL
// driver, which then leaves its allocations behind as leaks.
void start_video() {
  // Set only after success, so a failed start is tried again by the next renderer.
  static bool started = false;
  if (started) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string why = SDL_GetError();
    // SDL's own message does not tell that there is no display at all, the usual cause on a build
    // machine, so the hint is added when both variables are unset or empty.
    if ((!display || !*display) && (!wayland || !*wayland))
      why += " (no DISPLAY is set: run under a display server, e.g. xvfb-run)";
    throw RenderError("cannot start SDL video: " + why);
  }
  started = true;
}

}  // namespace

// ---- state --------------------------------------------------------------------------------------

struct Renderer::Impl {
  // Window and context belong to this struct. Either may still be null when open fails half way,
  // and the destructor copes with that.
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool offscreen = true;
  // Set for windows too, but target_w and target_h use them only offscreen; a window is asked for
  // its size each time, as it can be resized.
  int fixed_w = 0, fixed_h = 0;  // offscreen size

  // Offscreen, frames are drawn into this framebuffer. A window draws straight into its own back
  // buffer: in software GL a copy from ours to it costs a full pass over the screen every frame.
  GLuint fbo = 0, colour_rb = 0, depth_rb = 0;
  GLuint target = 0;             // the framebuffer a frame is drawn into: fbo, or 0 (the window's)
  int drawn_w = 0, drawn_h = 0;  // the last draw's size
  bool presented = false;        // the last draw has been swapped to the front

  GLuint ui_prog = 0, depth_prog = 0;
  // The scene's shader for each mix of shade:: features, linked when first drawn.
  struct SceneProgram {
    // 0 until scene_program links the variant; uniform locations are meaningless before that.
    GLuint id = 0;
    GLint view_proj, view, ambient, fog_colour, fog_density, light_vec, light_col, textures, texture_gain, room_min,
        room_max, shadow_matrix, shadowed, directional, shadow;
    // scene_frames is raised before it is compared, so the starting 0 never matches and a new
    // program always gets its uniforms.
    uint64_t frame = 0;  // the last frame its uniforms were set for
  };
  std::array<SceneProgram, shade::kCount> scene_progs{};
  SceneProgram& scene_program(uint32_t features);
  GLint depth_view_proj = -1;
  struct {
    GLint rect, screen, colour, textured, round, coverage;
  } uu{};
  // The vertex and index buffers are refilled for each scene drawn; the vertex array remembers the
  // layout and the index buffer.
  GLuint scene_vao = 0, scene_vbo = 0, scene_ebo = 0;
  GLuint quad_vao = 0, quad_vbo = 0;
  GLuint caster_vao = 0, caster_vbo = 0, caster_ebo = 0;
  // The sun's shadows over one square: what stood still, drawn again only when that changes, and
  // the map looked up, a copy of it with what moves drawn over it every frame. Each pixel then
  // looks up one map; where the moving casters were the frame before, the copy is mended first.
  struct ShadowMap {
    GLuint fbo = 0, tex = 0;
    // Edge length of the square map in texels; 0 makes size_shadow_map allocate it anew.
    int px = 0;
  };
  ShadowMap still_map, sun_map;
  glm::vec4 sun_map_moving{0.f};  // the patch (0..1) where the sun map differs from the still one
  // Kept between frames and refilled by split_casters: which items stand still, which move, their
  // boxes, and a key for the still ones.
  SceneBuilder::Casters split;
  uint64_t still_drawn_key = 0;  // of the still map's content; 0: nothing drawn yet
  Quality quality = Quality::High;
  bool software = false;
  // What a renderer starts at, and what "the machine's" quality means later.
  Quality machine_quality() const { return software ? Quality::Medium : Quality::High; }
  // The smaller of the limits for textures and renderbuffers, so one number bounds the offscreen
  // target, the material textures and the text.
  GLint max_texture = 0;
  // The materials' textures, one layer each after the plain white layer 0, all one size.
  GLuint texture_array = 0;
  // texture_px is the edge of the loaded textures (0 when every layer is plain), texture_cap the
  // largest edge wanted (0 for no limit), and texture_base the mip level sampling starts at to
  // respect the cap.
  int texture_px = 0, texture_levels = 1, texture_cap = 0, texture_base = 0;
  // One entry per layer, so never empty: draw_scene takes the address of the first one.
  std::vector<glm::vec3> texture_gain{glm::vec3(1.f)};
  // The list last given to set_materials, kept so that the same list does not load the files
  // again.
  std::vector<Material> materials;
  std::optional<TextCache> text;
  // Set by the first draw. Before it there is nothing to read back or present.
  bool drawn = false;
  uint64_t scene_frames = 0;  // scenes drawn, so each program takes a frame's uniforms once

  SceneBuilder builder;
  SceneBatch batch;  // reused across frames
  // Scratch shared by both shadow passes: it holds the still casters, then the moving ones, and
  // draw_casters draws whatever is in it at the time.
  SceneBatch casters;

  ~Impl();
  void make_current() const;
  void init_gl();
  void make_target(int w, int h);
  int target_w() const;
  int target_h() const;
  // What read_pixels gives: the last draw's size, or the target's before any draw.
  int picture_w() const { return drawn ? drawn_w : target_w(); }
  int picture_h() const { return drawn ? drawn_h : target_h(); }
  void draw_scene(const Frame& f, int w, int h);
  // Draws the casters into the shadow maps; returns world -> map coordinates.
  glm::mat4 draw_shadow_maps(const Frame& f, const Light& sun, int px);
  void size_shadow_map(ShadowMap& map, int px, GLint unit);
  // Into the whole map, cleared first, or only over the part of it inside `rect` (0..1), over
  // what is there.
  void draw_casters(const ShadowMap& map, const glm::mat4& light_view_proj, const glm::vec4* rect = nullptr);
  // The still map's texels inside `rect` (0..1) into the sun map.
  void copy_still(const glm::vec4& rect);
  void draw_ui(const Frame& f, int w, int h);
  void upload_textures(int px, const std::vector<const RgbaImage*>& layers);
  void apply_texture_cap();
};

// Also cleans up after a failed init_gl or make_target. Names never created are 0, which the GL
// delete calls ignore.
Renderer::Impl::~Impl() {
  if (gl) {
    SDL_GL_MakeCurrent(window, gl);
    // The text cache must go while the context is current; left to the member destructors it would
    // run after the context is deleted.
    text.reset();
    glDeleteVertexArrays(1, &scene_vao);
    glDeleteBuffers(1, &scene_vbo);
    glDeleteBuffers(1, &scene_ebo);
    glDeleteVertexArrays(1, &quad_vao);
    glDeleteBuffers(1, &quad_vbo);
    glDeleteTextures(1, &texture_array);
    glDeleteVertexArrays(1, &caster_vao);
    glDeleteBuffers(1, &caster_vbo);
    glDeleteBuffers(1, &caster_ebo);
    for (ShadowMap* m : {&still_map, &sun_map}) {
      glDeleteFramebuffers(1, &m->fbo);
      glDeleteTextures(1, &m->tex);
    }
    for (const SceneProgram& p : scene_progs) glDeleteProgram(p.id);
    glDeleteProgram(ui_prog);
    glDeleteProgram(depth_prog);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour_rb);
    glDeleteRenderbuffers(1, &depth_rb);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(gl);
  }
  // The window outlives the context that was made for it, and is destroyed even when no context
  // came about.
  if (window) SDL_DestroyWindow(window);
}

void Renderer::Impl::make_current() const {
  // Several renderers can live in one thread, each with its own context, and GL calls go to the
  // current one. Asking first spares a needless switch.
  if (SDL_GL_GetCurrentContext() != gl) SDL_GL_MakeCurrent(window, gl);
}

int Renderer::Impl::target_w() const {
  if (offscreen) return fixed_w;
  int w = 0, h = 0;
  // The drawable size is in pixels, which on a high-DPI screen is larger than the window's size in
  // SDL's units.
  SDL_GL_GetDrawableSize(window, &w, &h);
  // Never 0, because draw_scene divides by the height for the aspect and by both sizes for the
  // view uniform.
  return std::max(w, 1);
}

int Renderer::Impl::target_h() const {
  if (offscreen) return fixed_h;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  return std::max(h, 1);
}

// The offscreen framebuffer, made once: an offscreen renderer keeps its size.
void Renderer::Impl::make_target(int w, int h) {
  // Checked by hand because GL would only record an error for storage that is too large, and the
  // message could not name the limit.
  if (w > max_texture || h > max_texture)
    throw RenderError("a target of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than the " +
                      std::to_string(max_texture) + " px the GPU allows");
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour_rb);
  glGenRenderbuffers(1, &depth_rb);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_rb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_rb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_rb);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    throw RenderError("the " + std::to_string(w) + "x" + std::to_string(h) +
                      " framebuffer is incomplete (status " + std::to_string(status) + ")");
  // From here on draw and read_pixels use this framebuffer; for a window, target stays 0, which is
  // the window's own.
  target = fbo;
}

// Needs the new context to be current. The version is checked first because everything after it
// relies on OpenGL 3.3.
void Renderer::Impl::init_gl() {
  // epoxy packs the version as major * 10 + minor, so 3.3 is 33.
  if (epoxy_gl_version() < 33)
    throw RenderError("OpenGL 3.3 is needed, the context offers " +
                      std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
  const auto* gl_renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = gl_renderer ? gl_renderer : "";
  // These are the names software rasterisers report. The answer sets the starting quality to
  // Medium instead of High and turns on the early flushes in draw_scene.
  software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
             name.find("SwiftShader") != std::string::npos;
  quality = machine_quality();
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_texture);
  GLint max_tex2d = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_tex2d);
  max_texture = std::min(max_texture, max_tex2d);

  scene_program(0);  // a driver that cannot draw the scene says so at once
  // Creates the array with just the white layer, one texel in size, so that scenes can be drawn
  // before set_materials is called.
  upload_textures(1, {});

  depth_prog = link(kDepthVs, kDepthFs, "shadow");
  depth_view_proj = glGetUniformLocation(depth_prog, "u_view_proj");

  ui_prog = link(kUiVs, kUiFs, "overlay");
  uu.rect = glGetUniformLocation(ui_prog, "u_rect");
  uu.screen = glGetUniformLocation(ui_prog, "u_screen");
  uu.colour = glGetUniformLocation(ui_prog, "u_colour");
  uu.textured = glGetUniformLocation(ui_prog, "u_textured");
  uu.round = glGetUniformLocation(ui_prog, "u_round");
  uu.coverage = glGetUniformLocation(ui_prog, "u_coverage");

  // Offsets and stride come from SceneVertex itself, so reordering its fields is fine, but a
  // change of a field's type needs the matching call below changed too.
  constexpr GLsizei stride = sizeof(SceneVertex);
  // Scene vertices in their own buffers; the shadow casters read only the position.
  auto scene_vertex_array = [&](GLuint& vao, GLuint& vbo, GLuint& ebo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SceneVertex, pos)));
  };
  // The order matters: the lambda leaves its vertex array and buffer bound, and the attributes 1
  // to 5 below are added to whichever was made last, which must be the scene's.
  scene_vertex_array(caster_vao, caster_vbo, caster_ebo);
  scene_vertex_array(scene_vao, scene_vbo, scene_ebo);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SceneVertex, normal)));
  glEnableVertexAttribArray(2);
  // Four bytes per colour, normalised, so the shader sees 0..1 where the vertex holds 0..255.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(SceneVertex, colour)));
  glEnableVertexAttribArray(3);
  glVertexAttribIPointer(3, 3, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(offsetof(SceneVertex, lights)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SceneVertex, uv)));
  glEnableVertexAttribArray(5);
  glVertexAttribIPointer(5, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(offsetof(SceneVertex, layer)));
  glBindVertexArray(0);

  // Corners in the order a triangle strip wants: top left, top right, bottom left, bottom right.
  // draw_ui stretches this one quad over each rectangle.
  const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glGenVertexArrays(1, &quad_vao);
  glGenBuffers(1, &quad_vbo);
  glBindVertexArray(quad_vao);
  glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);

  // Created last, with the context current, and taken down by hand in the destructor.
  text.emplace(kFontPath);
}

// Links a variant the first time a run needs it and returns the stored one after that. `features`
// is the index into the table, so it must stay below shade::kCount.
Renderer::Impl::SceneProgram& Renderer::Impl::scene_program(uint32_t features) {
  // The reference stays valid as more variants are linked, because the table is a fixed array.
  SceneProgram& p = scene_progs[features];
  if (p.id) return p;
  std::string prefix = "#version 330 core\n";
  const std::pair<uint32_t, const char*> names[] = {{shade::kTexture, "FEATURE_TEXTURE"},
                                                    {shade::kSun, "FEATURE_SUN"},
                                                    {shade::kPointLights, "FEATURE_POINT_LIGHTS"},
                                                    {shade::kBlend, "FEATURE_BLEND"},
                                                    {shade::kMoreLamps, "FEATURE_MORE_LAMPS"}};
  for (const auto& [bit, name] : names)
    if (features & bit) prefix += std::string("#define ") + name + "\n";
  // If linking throws, id stays 0 and the variant is tried again the next time it is needed.
  p.id = link(kSceneVs, kSceneFs, "scene", prefix.c_str());
  // A uniform that the variant's defines leave out, or that the GL compiler drops, gives -1 here.
  auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
  p.view_proj = at("u_view_proj");
  p.view = at("u_view");
  p.ambient = at("u_ambient");
  p.fog_colour = at("u_fog_colour");
  p.fog_density = at("u_fog_density");
  p.light_vec = at("u_light_vec");
  p.light_col = at("u_light_col");
  p.textures = at("u_textures");
  p.texture_gain = at("u_texture_gain");
  p.room_min = at("u_room_min");
  p.room_max = at("u_room_max");
  p.shadow_matrix = at("u_shadow_matrix");
  p.shadowed = at("u_shadowed");
  p.directional = at("u_directional");
  p.shadow = at("u_shadow");
  return p;
}

// ---- drawing ------------------------------------------------------------------------------------

namespace {
constexpr float kShadowReach = 60.f;  // at most half the side of the square that has shadows
constexpr float kShadowStep = 4.f;    // the square's edges and depths move in these steps
constexpr GLint kShadowUnit = 1;      // and the next; texture unit 0 is the overlay's
// In triangles; the run counts it is compared with are indices, so the test uses 900.
constexpr size_t kFlushTriangles = 300;

// The strongest directional light, the one whose shadows are drawn.
int shadowed_light(const std::vector<const Light*>& lights) {
  // -1 when no directional light gives any light: `strongest` starts at 0 and must be exceeded.
  // Between equals the first wins. Negative intensities and colours count as 0, as they do in the
  // light uniforms.
  int best = -1;
  float strongest = 0;
  for (size_t i = 0; i < lights.size(); ++i) {
    const Light& l = *lights[i];
    const float strength = std::max(l.intensity, 0.f) * glm::length(glm::max(l.colour, 0.f));
    if (l.kind == Light::Directional && strength > strongest) {
      strongest = strength;
      best = static_cast<int>(i);
    }
  }
  return best;
}
}  // namespace

// 0 means no shadows: draw_scene then picks no shadowed light and draws no maps. Medium and High
// share a size and differ in the filter that size_shadow_map sets.
int shadow_map_px(Quality q) {
  switch (q) {
    case Quality::Low: return 0;
    case Quality::Medium:  // as sharp, filtered less
    case Quality::High: break;
  }
  return 2048;
}

int texture_cap_px(Quality q) { return q == Quality::Low ? 64 : 0; }

// Allocates the map's depth texture when the size differs from the present one, and does nothing
// otherwise, so it can be called every frame. set_quality sets px to 0 to force a new allocation.
void Renderer::Impl::size_shadow_map(ShadowMap& map, int px, GLint unit) {
  if (px == map.px) return;
  if (!map.fbo) {
    glGenFramebuffers(1, &map.fbo);
    glGenTextures(1, &map.tex);
  }
  // The texture is set up on its own unit, and unit 0 is made active again afterwards because the
  // overlay and the material textures are bound there.
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, map.tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, px, px, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering compares four texels, which softens the edge; one is cheaper.
  const GLint filter = quality == Quality::High ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float lit[4] = {1, 1, 1, 1};  // outside the square nothing is shadowed
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit);
  // With comparison on, a lookup returns not the stored depth but how far the given depth passes
  // the test: 1 for lit, 0 for shadowed. The sampler2DShadow in the scene shader requires this
  // mode.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.tex, 0);
  // The framebuffer has no colour attachment, so both colour buffers are switched off; otherwise
  // it may count as incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    throw RenderError("the " + std::to_string(px) + " px shadow map is incomplete (status " + std::to_string(status) + ")");
  // Recorded only after the completeness check, so a failed map is built again at the next call.
  map.px = px;
  still_drawn_key = 0;  // either map made anew: draw the still one again and copy it whole
}

namespace {
// The texels of `map` that `rect` (0..1: min xy, max xy) touches: x0, y0, x1, y1.
glm::ivec4 texels(const Renderer::Impl::ShadowMap& map, const glm::vec4& rect) {
  const float px = static_cast<float>(map.px);
  // Edges are rounded outward so that partly covered texels are included: with 2048 texels, 0.1
  // becomes floor(204.8) = 204 and 0.2 becomes ceil(409.6) = 410.
  const int x0 = std::max(0, static_cast<int>(std::floor(rect.x * px))), y0 = std::max(0, static_cast<int>(std::floor(rect.y * px)));
  const int x1 = std::min(map.px, static_cast<int>(std::ceil(rect.z * px))), y1 = std::min(map.px, static_cast<int>(std::ceil(rect.w * px)));
  // An inside-out rectangle becomes an empty one, since glScissor rejects a negative width or
  // height.
  return {x0, y0, std::max(x0, x1), std::max(y0, y1)};
}
}  // namespace

void Renderer::Impl::copy_still(const glm::vec4& rect) {
  const glm::ivec4 r = texels(sun_map, rect);
  // A patch of all zeros, meaning that nothing moved over the map in the frame before, ends here
  // without a copy.
  if (r.z <= r.x || r.w <= r.y) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, still_map.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sun_map.fbo);
  // A depth blit needs the same depth format on both sides and GL_NEAREST; size_shadow_map gives
  // both maps the same format and size.
  glBlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  // Leaves framebuffer 0 bound, not the frame's target, so draw_scene has to bind that again after
  // the shadow passes.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::draw_casters(const ShadowMap& map, const glm::mat4& light_view_proj, const glm::vec4* rect) {
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glViewport(0, 0, map.px, map.px);
  // A depth clear obeys the depth mask, so writing must be on before the clear as well as for the
  // drawing.
  glDepthMask(GL_TRUE);
  if (rect) {
    const glm::ivec4 r = texels(map, *rect);
    glEnable(GL_SCISSOR_TEST);
    // Limits drawing to the patch that copy_still will mend in the next frame. Anything drawn
    // outside it would stay in the sun map as a stale shadow.
    glScissor(r.x, r.y, r.z - r.x, r.w - r.y);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // The clear above has already happened, so a still map without casters ends up fully lit.
  if (casters.indices.empty()) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glUseProgram(depth_prog);
  glUniformMatrix4fv(depth_view_proj, 1, GL_FALSE, glm::value_ptr(light_view_proj));
  // The index buffer binding is part of the vertex array, so binding the array is enough for it.
  // GL_ARRAY_BUFFER is not, and has to be bound on its own.
  glBindVertexArray(caster_vao);
  glBindBuffer(GL_ARRAY_BUFFER, caster_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(casters.vertices.size() * sizeof(SceneVertex)),
               casters.vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(casters.indices.size() * sizeof(uint32_t)),
               casters.indices.data(), GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // The faces toward the light cast, pushed back by their slope; the receivers look up a little
  // off their surface as well (the scene shader), so a lit face does not shadow itself.
  glEnable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.f, 4.f);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(casters.indices.size()), GL_UNSIGNED_INT, nullptr);
  // The passes that follow expect these states off, and a scissor left on would also cut the next
  // clear, so each exit resets what it enabled.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

// Fits a square map to the casters, redraws the still map if its content or placing changed, and
// then refreshes the sun map: copy back what the moving casters covered last time, draw them where
// they are now. The returned matrix takes world positions to 0..1 in the map, for the scene shader
// and for the scene builder.
glm::mat4 Renderer::Impl::draw_shadow_maps(const Frame& f, const Light& sun, int px) {
  size_shadow_map(still_map, px, kShadowUnit + 1);
  size_shadow_map(sun_map, px, kShadowUnit);
  builder.split_casters(f, split);
  const glm::vec3 travel = glm::normalize(sun.direction);
  // lookAt needs an up vector that is not parallel to the view. Light falling almost straight down
  // takes z in place of y.
  const glm::vec3 up = std::abs(travel.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // Placed at the origin, so the view depends on the light's direction alone and does not shift
  // with the camera.
  const glm::mat4 view = glm::lookAt(glm::vec3(0.f), travel, up);
  // The square covers what stands still (what moves while nothing does), in whole steps so it
  // keeps still while little changes; a scene too large for one map gets a square round the
  // camera instead.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  const bool still = !split.still.empty();
  const glm::vec3 box_min = still ? split.still_min : split.moving_min, box_max = still ? split.still_max : split.moving_max;
  // With no casters there is no box to fit, and the limits would stay at their huge starting
  // values; a point at the camera keeps the numbers finite.
  if (split.still.empty() && split.moving.empty()) {
    lo = hi = glm::vec3(view * glm::vec4(f.camera.position, 1));
  } else {
    // The bits of `corner` choose min or max on each axis, which gives the box's eight corners.
    // All are needed because the box is turned in the light's view.
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 p((corner & 1) ? box_max.x : box_min.x, (corner & 2) ? box_max.y : box_min.y,
                        (corner & 4) ? box_max.z : box_min.z);
      const glm::vec3 v(view * glm::vec4(p, 1));
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
  }
  auto step_down = [](float v) { return std::floor(v / kShadowStep) * kShadowStep; };
  auto step_up = [](float v) { return std::ceil(v / kShadowStep) * kShadowStep; };
  // Rounding down moves the centre by less than one step, and the extra step in `half` makes up
  // for it. With x from -10 to 13 the middle 1.5 becomes 0 and the half side 11.5 + 4 becomes 16,
  // so -16..16 still covers the box.
  glm::vec2 centre(step_down((lo.x + hi.x) * 0.5f), step_down((lo.y + hi.y) * 0.5f));
  float half = step_up(std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f + kShadowStep);
  // The view looks along -z, so the distance is -z and hi.z is the nearest point. With z from -17
  // to -3, near is 0 - 4 = -4 and far is 20 + 4 = 24; an orthographic projection may have a
  // negative near.
  float near = step_down(-hi.z) - kShadowStep, far = step_up(-lo.z) + kShadowStep;
  if (half > kShadowReach) {
    // The square is centred half its reach (30 units) ahead of the camera, where more of its
    // shadows are in view. Only the horizontal direction counts, so looking up or down does not
    // push the square away.
    glm::vec3 ahead = forward(f.camera);
    ahead.y = 0;
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : glm::vec3(0.f);
    const glm::vec3 c(view * glm::vec4(f.camera.position + ahead * (kShadowReach * 0.5f), 1));
    // The centre moves in whole texels (120 / 2048, about 0.059 units), so the edges of still
    // shadows do not crawl as the camera moves.
    const float texel = 2 * kShadowReach / static_cast<float>(px);
    centre = {std::floor(c.x / texel) * texel, std::floor(c.y / texel) * texel};
    half = kShadowReach;
    // The depth range may only shrink: it stays within what the casters need and within the reach
    // around the centre.
    near = std::max(near, -c.z - kShadowReach);
    far = std::min(far, -c.z + kShadowReach);
  }
  const glm::mat4 light_view_proj =
      glm::ortho(centre.x - half, centre.x + half, centre.y - half, centre.y + half, near, far) * view;

  // The key covers everything the still map depends on: the still items' own key, the map size,
  // the square, the depth range and the light's direction. A new influence on the map must be
  // mixed in as well, or old shadows stay.
  uint64_t key = split.still_key * 31 + static_cast<uint64_t>(px);
  for (float v : {centre.x, centre.y, half, near, far, travel.x, travel.y, travel.z}) {
    uint32_t bits = 0;
    // The floats are hashed by their bits, so the smallest change gives a new key.
    std::memcpy(&bits, &v, sizeof bits);
    key = (key ^ bits) * 1099511628211ull;
  }
  key |= 1;  // never 0, which means nothing drawn
  if (key != still_drawn_key) {
    builder.build_casters(f, split.still, light_view_proj, -travel, casters);
    draw_casters(still_map, light_view_proj);
    still_drawn_key = key;
    // The whole square is marked as different, so the copy below replaces the sun map entirely
    // rather than just the last patch.
    sun_map_moving = glm::vec4(0, 0, 1, 1);
  }
  copy_still(sun_map_moving);
  // Reset before the moving casters are looked at, so a frame without any leaves nothing to mend.
  sun_map_moving = glm::vec4(0.f);
  // Takes clip space -1..1 to 0..1 on all three axes, depth included: -1 becomes 0 and 1 becomes
  // 1. The projection is orthographic, so no division by w is needed.
  const glm::mat4 to_texture = glm::translate(glm::mat4(1.f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.f), glm::vec3(0.5f));
  const glm::mat4 shadow_matrix = to_texture * light_view_proj;
  // Overwrites the still casters in the shared batch, which have been drawn by now.
  builder.build_casters(f, split.moving, light_view_proj, -travel, casters);
  if (!casters.indices.empty()) {
    // Only the patch the moving casters fall on is drawn, and mended the next frame; a texel more
    // on each side keeps the filtered edge.
    glm::vec2 lo2(1.f), hi2(0.f);
    for (const SceneVertex& v : casters.vertices) {
      const glm::vec2 t(shadow_matrix * glm::vec4(v.pos[0], v.pos[1], v.pos[2], 1.f));
      lo2 = glm::min(lo2, t);
      hi2 = glm::max(hi2, t);
    }
    // Two texels of the map, as a fraction of its side.
    const float texel = 2.f / static_cast<float>(sun_map.px);
    sun_map_moving = glm::clamp(glm::vec4(lo2 - texel, hi2 + texel), 0.f, 1.f);
    draw_casters(sun_map, light_view_proj, &sun_map_moving);
  }
  return shadow_matrix;
}

void Renderer::Impl::draw_scene(const Frame& f, int w, int h) {
  const Camera& cam = f.camera;
  // Written as a negated "is valid" so that a NaN, which fails each comparison, is refused too.
  if (!(cam.fov_deg > 0 && cam.fov_deg < 180))
    throw RenderError("camera fov_deg " + std::to_string(cam.fov_deg) + " must lie between 0 and 180");
  if (!(cam.near > 0 && cam.far > cam.near && std::isfinite(cam.far)))
    throw RenderError("camera near " + std::to_string(cam.near) + " and far " + std::to_string(cam.far) +
                      " must satisfy 0 < near < far");
  const float aspect = static_cast<float>(w) / static_cast<float>(h);
  const glm::mat4 view_proj = projection_matrix(cam, aspect) * view_matrix(cam);
  // Comes before the early return, so a frame without items is checked as well.
  builder.check(f);
  if (f.items.empty()) return;
  const std::vector<const Light*> lights = shaded_lights(f);
  // Depends on the quality: on Low no light is shadowed, and the sun is added with the other
  // directional lights.
  const int shadowed = shadow_map_px(quality) > 0 ? shadowed_light(lights) : -1;
  ShadowLookup shadow;
  if (shadowed >= 0) {
    shadow.to_map = draw_shadow_maps(f, *lights[static_cast<size_t>(shadowed)], shadow_map_px(quality));
    shadow.toward_sun = -glm::normalize(lights[static_cast<size_t>(shadowed)]->direction);
    // The shadow passes leave another framebuffer and viewport set; without these two lines the
    // scene would not go to the frame's target.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
  }
  // Comes after the shadow maps because the builder is given their matrix and the direction to the
  // sun; a null pointer tells it that there are no shadows.
  builder.build(f, view_proj, lights, batch, shadowed >= 0 ? &shadow : nullptr);
  if (batch.indices.empty()) return;

  glBindVertexArray(scene_vao);
  glBindBuffer(GL_ARRAY_BUFFER, scene_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(SceneVertex)),
               batch.vertices.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices.size() * sizeof(uint32_t)),
               batch.indices.data(), GL_STREAM_DRAW);

  // Zero filled, as the whole arrays are sent to the shader: places beyond the lights in use carry
  // no colour.
  std::array<glm::vec4, kMaxLights> light_vec{}, light_col{};
  std::array<glm::vec3, kMaxLights> room_min{}, room_max{};
  for (size_t i = 0; i < lights.size(); ++i) {
    const Light& l = *lights[i];
    // The shader wants the way toward a directional light, the opposite of the way it travels. The
    // w of 0 or 1 tells the two kinds apart.
    light_vec[i] = l.kind == Light::Directional ? glm::vec4(-glm::normalize(l.direction), 0) : glm::vec4(l.position, 1);
    light_col[i] = glm::vec4(glm::max(l.colour, 0.f) * std::max(l.intensity, 0.f), l.range);
    // Brings an infinite bound, a lamp without a room, to a finite number before it goes to the
    // shader.
    room_min[i] = glm::clamp(l.room_min, -kUnbounded, kUnbounded);
    room_max[i] = glm::clamp(l.room_max, -kUnbounded, kUnbounded);
  }
  // Only the directional lights at the head of the list are counted, as the vertex shader loops
  // over the indices below this number. The list must therefore have them before the lamps.
  int directional = 0;
  while (directional < static_cast<int>(lights.size()) && lights[static_cast<size_t>(directional)]->kind == Light::Directional)
    ++directional;
  const float tan_half = std::tan(glm::radians(cam.fov_deg) * 0.5f);
  // With these the fragment shader turns a pixel into its ray: xy scales the pixel position to
  // 0..2, and zw are the tangents of the half angles. A field of view of 90 degrees gives tan 45 =
  // 1.
  const glm::vec4 view(2.f / static_cast<float>(w), 2.f / static_cast<float>(h), tan_half * aspect, tan_half);
  const glm::vec3 ambient = glm::max(f.ambient, 0.f);
  const glm::vec3 fog = glm::clamp(f.clear_colour, 0.f, 1.f);
  // An infinite or NaN density would spoil every pixel, so it counts as no fog.
  const float fog_density = std::isfinite(f.fog_density) ? std::max(f.fog_density, 0.f) : 0.f;
  // Uniforms are a program's own: each variant drawn takes the frame's, once. Unused ones are -1,
  // which GL ignores.
  ++scene_frames;
  GLuint in_use = 0;
  // Makes a variant current and gives it the frame's uniforms if it has not had them yet. Runs
  // that alternate between two variants switch programs but do not send the values again.
  auto use = [&](uint32_t features) {
    SceneProgram& p = scene_program(features);
    if (p.id != in_use) glUseProgram(p.id);
    in_use = p.id;
    if (p.frame == scene_frames) return;
    p.frame = scene_frames;
    glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform4fv(p.view, 1, glm::value_ptr(view));
    glUniform3fv(p.ambient, 1, glm::value_ptr(ambient));
    glUniform3fv(p.fog_colour, 1, glm::value_ptr(fog));
    glUniform1f(p.fog_density, fog_density);
    glUniform4fv(p.light_vec, kMaxLights, glm::value_ptr(light_vec[0]));
    glUniform4fv(p.light_col, kMaxLights, glm::value_ptr(light_col[0]));
    glUniform1i(p.textures, 0);
    // The array holds one gain per layer, and the static_assert near the shader keeps it within
    // u_texture_gain.
    glUniform3fv(p.texture_gain, static_cast<GLsizei>(texture_gain.size()), glm::value_ptr(texture_gain[0]));
    glUniform3fv(p.room_min, kMaxLights, glm::value_ptr(room_min[0]));
    glUniform3fv(p.room_max, kMaxLights, glm::value_ptr(room_max[0]));
    glUniformMatrix4fv(p.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow.to_map));
    glUniform1i(p.shadowed, shadowed);
    glUniform1i(p.directional, directional);
    glUniform1i(p.shadow, kShadowUnit);
  };
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture_array);
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  // Only the sun map is looked up while shading; the still map just feeds it. Without a shadowed
  // light nothing is bound, so no stale map can be read.
  glBindTexture(GL_TEXTURE_2D, shadowed >= 0 ? sun_map.tex : 0);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  for (const SceneBatch::Run& run : batch.runs) {
    const bool blend = (run.features & shade::kBlend) != 0;
    if (blend) {
      glEnable(GL_BLEND);
      // See-through faces are tested against the depth but do not write it, or they would hide
      // what is drawn behind them later. Their order in batch.runs decides how they mix.
      glDepthMask(GL_FALSE);
    }
    use(run.features);
    // `first` counts indices, while GL wants an offset in bytes into the bound index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(run.first * sizeof(uint32_t)));
    if (blend) {
      // Restored at once, because an opaque run after this one, and the next depth clear, need
      // depth writes.
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    // A software rasteriser starts on what is sent while the next stretch is set up (a stretch
    // too small to pay for the start is sent with the next).
    if (software && run.count >= kFlushTriangles * 3) glFlush();
  }
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

// ---- textures -----------------------------------------------------------------------------------

namespace {

// The sRGB curve for one channel: a straight line near black, a power above. The byte 128 gives
// about 0.216, which linear_texels stores as 55.
float srgb_to_linear(uint8_t v) {
  const float c = static_cast<float>(v) / 255.f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// An sRGB image's texels in linear light, 8 bits a channel, alpha as it is. A software rasteriser
// decodes every sRGB texel it filters; these it reads as they are. The textures are mid-tones
// under a tint, where 8 linear bits band no more than the display does.
std::vector<uint8_t> linear_texels(const RgbaImage& img) {
  // A channel has only 256 values, so the costly power is computed once for each and then looked
  // up.
  std::array<uint8_t, 256> lut{};
  for (int i = 0; i < 256; ++i) lut[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(srgb_to_linear(static_cast<uint8_t>(i)) * 255.f));
  std::vector<uint8_t> out(img.rgba.size());
  for (size_t i = 0; i < img.rgba.size(); ++i) out[i] = i % 4 == 3 ? img.rgba[i] : lut[img.rgba[i]];
  return out;
}

// The mean of linear texels, per channel.
glm::vec3 linear_mean(const std::vector<uint8_t>& rgba) {
  // Summed in double, since a float would lose small additions on a large picture. Dividing by at
  // least 1 avoids 0 / 0 when there are no texels.
  glm::dvec3 sum(0.0);
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) sum += glm::dvec3(rgba[i], rgba[i + 1], rgba[i + 2]);
  return glm::vec3(sum / (255.0 * static_cast<double>(std::max<size_t>(rgba.size() / 4, 1))));
}

}  // namespace

// Layer 0 is white; layers[k] (null: white too) becomes layer k + 1.
void Renderer::Impl::upload_textures(int px, const std::vector<const RgbaImage*>& layers) {
  if (!texture_array) glGenTextures(1, &texture_array);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture_array);
  // A cap may have raised the base level, and glGenerateMipmap starts from that level, so it goes
  // back to 0 before the texels are replaced.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
  const GLsizei count = static_cast<GLsizei>(layers.size() + 1);
  // Counts the levels down to one texel: 256 px gives 256, 128, ... 1, nine levels.
  texture_levels = 1;
  while ((px >> texture_levels) > 0) ++texture_levels;
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, px, px, count, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, texture_levels - 1);
  // Rows are tightly packed, so GL must not assume padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const std::vector<uint8_t> white(static_cast<size_t>(px) * px * 4, 255);
  texture_gain.assign(static_cast<size_t>(count), glm::vec3(1.f));
  // Stays 0 if no layer has a picture, which texture_size then reports.
  texture_px = 0;
  for (GLsizei k = 0; k < count; ++k) {
    const RgbaImage* img = k == 0 ? nullptr : layers[static_cast<size_t>(k - 1)];
    const std::vector<uint8_t> texels = img ? linear_texels(*img) : std::vector<uint8_t>();
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, k, px, px, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    img ? texels.data() : white.data());
    if (!img) continue;
    // Dividing by the mean leaves only the texture's variation, and the tint sets the average
    // colour: a mean of 0.2 gives a gain of 5. The floor keeps a black channel at a gain of 1000
    // instead of infinity.
    texture_gain[static_cast<size_t>(k)] = 1.f / glm::max(linear_mean(texels), glm::vec3(1e-3f));
    texture_px = px;
  }
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Sets the base level again, now that the number of levels may have changed, and the minifying
  // filter.
  apply_texture_cap();
}

// Skips the finest mip levels until the edge fits the cap; no texels are uploaded again. For 256
// px and a cap of 64 the base goes from 0 to 2 (256, 128, 64). The last level is always kept.
void Renderer::Impl::apply_texture_cap() {
  int base = 0;
  while (texture_cap > 0 && base + 1 < texture_levels && (std::max(texture_px, 1) >> base) > texture_cap) ++base;
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture_array);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, base);
  // Low reads one level where the others blend two: half the texel reads on a software rasteriser.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                  quality == Quality::Low ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  texture_base = base;
}

// Draws the overlay's elements in list order, later ones over earlier ones. It needs the depth
// test off, as draw_scene leaves it, and the blend function set by draw.
void Renderer::Impl::draw_ui(const Frame& f, int w, int h) {
  if (f.ui.empty()) return;
  glUseProgram(ui_prog);
  glUniform2f(uu.screen, static_cast<float>(w), static_cast<float>(h));
  glUniform1i(uu.coverage, 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glBindVertexArray(quad_vao);
  for (size_t i = 0; i < f.ui.size(); ++i) {
    if (const auto* r = std::get_if<UiRect>(&f.ui[i])) {
      // A bar shows only the filled part of its width: a rectangle 200 wide with a fill of 0.25 is
      // drawn 50 wide. A fill that is not finite counts as empty.
      const float fill = std::isfinite(r->fill) ? std::clamp(r->fill, 0.f, 1.f) : 0.f;
      if (fill <= 0 || r->rect_px.z <= 0 || r->rect_px.w <= 0) continue;
      glUniform4f(uu.rect, r->rect_px.x, r->rect_px.y, r->rect_px.z * fill, r->rect_px.w);
      glUniform4fv(uu.colour, 1, glm::value_ptr(r->colour));
      glUniform1i(uu.textured, 0);
      glUniform1i(uu.round, r->round ? 1 : 0);
    } else {
      const UiText& t = std::get<UiText>(f.ui[i]);
      const TextCache::Texture* tex = nullptr;
      try {
        tex = text->get(t.utf8, text_pixel_size(t.size_px), std::clamp(t.align, 0, 2), max_texture);
      } catch (const RenderError& e) {
        // The index is added so the caller can tell which element of the list the text came from.
        throw RenderError("ui[" + std::to_string(i) + "]: " + e.what());
      }
      // The cache gave no texture for this text, so there is nothing to draw.
      if (!tex) continue;
      // Whole pixels keep the glyphs crisp.
      const int align = std::clamp(t.align, 0, 2);
      // Alignment 0 starts at the position, 1 is centred on it and 2 ends there: text 100 wide at
      // x 400 starts at 400, 350 or 300.
      float x = std::round(t.pos_px.x - static_cast<float>(tex->w) * 0.5f * static_cast<float>(align));
      glUniform4f(uu.rect, x, std::round(t.pos_px.y), static_cast<float>(tex->w), static_cast<float>(tex->h));
      glUniform4fv(uu.colour, 1, glm::value_ptr(t.colour));
      glUniform1i(uu.textured, 1);
      glUniform1i(uu.round, 0);
      // Goes to unit 0. The material array on the same unit is bound to a different target, so the
      // two do not disturb each other.
      glBindTexture(GL_TEXTURE_2D, tex->id);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// ---- Renderer -----------------------------------------------------------------------------------

namespace {

// The shared start of both kinds of renderer. Whatever fails throws with `what` in front, and the
// unique_ptr then frees the window and context made so far.
std::unique_ptr<Renderer::Impl> open(const char* what, const std::string& title, int w, int h, bool offscreen) {
  if (w <= 0 || h <= 0)
    throw RenderError(std::string(what) + ": size " + std::to_string(w) + "x" + std::to_string(h) +
                      " must be positive");
  auto impl = std::make_unique<Renderer::Impl>();
  impl->offscreen = offscreen;
  // The size asked for, stored before the window branch below may shrink w and h.
  impl->fixed_w = w;
  impl->fixed_h = h;
  try {
    start_video();
  } catch (const RenderError& e) {
    throw RenderError(std::string(what) + ": " + e.what());
  }
  // The attributes are read when the window and the context are created, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, offscreen ? 0 : 24);  // offscreen draws into its own framebuffer
  const Uint32 flags = SDL_WINDOW_OPENGL | (offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  // A window larger than the screen (1280x720 on an upright phone-shaped screen) would open partly
  // off it: it takes the screen's usable area instead, whose shape the screens are laid out for.
  SDL_Rect usable{};
  // Only windows are fitted to the screen; an offscreen picture keeps the size it was asked for.
  if (!offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
      (w > usable.w || h > usable.h)) {
    w = usable.w;
    h = usable.h;
  }
  impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!impl->window) throw RenderError(std::string(what) + ": cannot create a window: " + SDL_GetError());
  impl->gl = SDL_GL_CreateContext(impl->window);
  if (!impl->gl)
    throw RenderError(std::string(what) + ": cannot create an OpenGL 3.3 core context: " + SDL_GetError());
  // init_gl calls GL at once, which needs a current context.
  SDL_GL_MakeCurrent(impl->window, impl->gl);
  if (!offscreen) SDL_GL_SetSwapInterval(1);  // vsync where offered; failure is harmless
  try {
    impl->init_gl();
    // After init_gl, which finds the size limit that make_target checks against.
    if (offscreen) impl->make_target(w, h);
  } catch (const RenderError& e) {
    throw RenderError(std::string(what) + ": " + e.what());
  }
  return impl;
}

}  // namespace

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here and not in the header, because destroying the unique_ptr needs the full Impl.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create_offscreen(int width, int height) {
  return std::unique_ptr<Renderer>(new Renderer(open("create_offscreen", "prankhouse offscreen", width, height, true)));
}

std::unique_ptr<Renderer> Renderer::create_window(const std::string& title, int w, int h) {
  return std::unique_ptr<Renderer>(new Renderer(open("create_window", title, w, h, false)));
}

// Draws one frame into the target without showing it; present does that. An invalid frame throws a
// RenderError whose message begins with "draw: ".
void Renderer::draw(const Frame& frame) {
  Impl& r = *impl_;
  r.make_current();
  try {
    const int w = r.target_w(), h = r.target_h();
    // The shadow passes and other callers change the framebuffer and viewport, so each frame sets
    // them itself.
    glBindFramebuffer(GL_FRAMEBUFFER, r.target);
    glViewport(0, 0, w, h);
    // With depth writes off, the clear below would leave the old depths in place.
    glDepthMask(GL_TRUE);
    const glm::vec3 clear = glm::clamp(frame.clear_colour, 0.f, 1.f);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Keep the target opaque: colour blends, alpha accumulates towards 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Recorded before the drawing, so read_pixels agrees with the target's size even when the
    // scene throws half way.
    r.drawn = true;
    r.presented = false;
    r.drawn_w = w;
    r.drawn_h = h;
    r.draw_scene(frame, w, h);
    r.draw_ui(frame, w, h);
    r.text->end_frame();
  } catch (const RenderError& e) {
    throw RenderError(std::string("draw: ") + e.what());
  }
}

// Returns RGBA rows from top to bottom. Before the first draw it returns zeros in the target's
// size.
std::vector<uint8_t> Renderer::read_pixels() {
  Impl& r = *impl_;
  r.make_current();
  const int w = r.picture_w(), h = r.picture_h();
  std::vector<uint8_t> bottom_up(static_cast<size_t>(w) * h * 4);
  if (!r.drawn) return bottom_up;
  // Once swapped, a window's frame is the screen's: its back buffer holds nothing defined.
  if (r.presented) throw RenderError("read_pixels: the window's last frame is presented; read it before present()");
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.target);
  // A window's framebuffer has a front and a back buffer, and the frame not yet swapped is in the
  // back one.
  if (!r.offscreen) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint8_t> out(bottom_up.size());
  const size_t row = static_cast<size_t>(w) * 4;
  // GL's first row is the bottom one, so the rows are turned over: with a height of 3, row 0 goes
  // to 2, row 1 stays and row 2 goes to 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(bottom_up.begin() + static_cast<ptrdiff_t>(y * row), row,
                out.begin() + static_cast<ptrdiff_t>((h - 1 - y) * row));
  return out;
}

void Renderer::write_png(const std::filesystem::path& path) {
  const std::vector<uint8_t> rgba = read_pixels();
  // The drawn size is used, not the window's present one, so a resize since the draw does not
  // break the match with the pixels.
  write_rgb_png(path, impl_->picture_w(), impl_->picture_h(), rgba);
}

void Renderer::present() {
  Impl& r = *impl_;
  // Swapped once: after a swap the back buffer holds nothing worth showing.
  if (r.offscreen || !r.drawn || r.presented) return;
  r.make_current();
  SDL_GL_SwapWindow(r.window);
  r.presented = true;
}

glm::vec2 Renderer::text_size(const std::string& utf8, float size_px) {
  // Measuring goes through the text cache, which works with this renderer's context.
  impl_->make_current();
  try {
    return impl_->text->measure(utf8, text_pixel_size(size_px));
  } catch (const RenderError& e) {
    throw RenderError(std::string("text_size: ") + e.what());
  }
}

// Loads one texture per material into the array. A bad file does not stop the others: its material
// stays on the white layer, and all problems are thrown together after the upload.
void Renderer::set_materials(const std::vector<Material>& materials) {
  Impl& r = *impl_;
  auto same = [](const Material& a, const Material& b) { return a.texture == b.texture && a.metres == b.metres; };
  // The same list again costs nothing. That includes a list with failed textures: they are not
  // read again until the list changes.
  if (materials.size() == r.materials.size() && std::equal(materials.begin(), materials.end(), r.materials.begin(), same))
    return;
  if (materials.size() > static_cast<size_t>(kMaxMaterials))
    throw RenderError("set_materials: " + std::to_string(materials.size()) + " materials, at most " +
                      std::to_string(kMaxMaterials) + " are drawn");
  r.make_current();
  // Every material is known from here on, drawn plain until its texture loads.
  r.materials = materials;
  std::vector<MaterialLayout> layout;
  // Full size from the start, because `layers` keeps pointers into it and growth would move the
  // pictures.
  std::vector<RgbaImage> images(materials.size());
  std::vector<const RgbaImage*> layers(materials.size(), nullptr);
  std::string problems;
  int px = 0;
  for (size_t i = 0; i < materials.size(); ++i) {
    const Material& m = materials[i];
    // Layer 0 is plain white until the picture is accepted. A size in metres that is not finite or
    // is close to 0 becomes 1.
    layout.push_back({0, std::isfinite(m.metres) && m.metres > 1e-3f ? m.metres : 1.f});
    try {
      images[i] = read_png(m.texture);
      const RgbaImage& img = images[i];
      if (img.width != img.height || img.width > r.max_texture)
        throw RenderError(m.texture.string() + ": is " + std::to_string(img.width) + "x" + std::to_string(img.height) +
                          "; a texture is square and at most " + std::to_string(r.max_texture) + " px");
      // All layers of an array share one size, which the first accepted picture sets; a later one
      // of another size is refused.
      if (px && img.width != px)
        throw RenderError(m.texture.string() + ": is " + std::to_string(img.width) + " px wide, the textures before it " +
                          std::to_string(px));
      px = img.width;
      layers[i] = &img;
      // Material i lies in layer i + 1, the same shift that upload_textures makes.
      layout.back().layer = static_cast<uint32_t>(i + 1);
    } catch (const RenderError& e) {
      problems += (problems.empty() ? "" : "; ") + std::string(e.what());
    }
  }
  // Runs even when nothing loaded, with 1 px white layers, so the layer count still fits the
  // materials.
  r.upload_textures(std::max(px, 1), layers);
  r.builder.set_materials(std::move(layout));
  if (!problems.empty()) throw RenderError("set_materials: " + problems);
}

void Renderer::set_texture_size_cap(int px) {
  impl_->make_current();
  impl_->texture_cap = std::max(px, 0);
  impl_->apply_texture_cap();
}

// The edge that is really sampled: 256 px with base level 2 gives 64.
int Renderer::texture_size() const { return impl_->texture_px >> impl_->texture_base; }

// Without a value the machine's own quality applies. The new quality is stored before the cap is
// set, because apply_texture_cap chooses its filter by it.
void Renderer::set_quality(std::optional<Quality> q) {
  const Quality want = q.value_or(impl_->machine_quality());
  if (want == impl_->quality) return;
  impl_->quality = want;
  // Replaces a cap set earlier by a direct call; for Medium and High that means no cap.
  set_texture_size_cap(texture_cap_px(want));
  // The shadow maps' filtering follows the quality: make them again.
  impl_->make_current();
  // Only marks the maps as out of date; size_shadow_map rebuilds them at the next frame that needs
  // shadows.
  for (Impl::ShadowMap* m : {&impl_->still_map, &impl_->sun_map}) m->px = 0;
  impl_->still_drawn_key = 0;
}
Quality Renderer::quality() const { return impl_->quality; }
bool Renderer::software() const { return impl_->software; }

int Renderer::width() const { return impl_->offscreen ? impl_->fixed_w : impl_->target_w(); }
int Renderer::height() const { return impl_->offscreen ? impl_->fixed_h : impl_->target_h(); }
SDL_Window* Renderer::window() { return impl_->window; }

}  // namespace ph::render
