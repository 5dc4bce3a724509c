// Text for the overlay (internal to the renderer): SDL_ttf rasterises each distinct string once
// into a coverage texture that is kept while it is in use.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

struct _TTF_Font;

namespace ph::render {

inline constexpr float kMaxTextSize = 512;

int text_pixel_size(float size_px);  // the font size used for size_px; 0 when nothing is to be drawn

class TextCache {
 public:
  explicit TextCache(std::string font_path);  // throws RenderError when the font cannot be opened
  ~TextCache();                               // deletes textures: the GL context must be current
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  struct Texture {
    GLuint id = 0;  // GL_R8 coverage
    int w = 0, h = 0;
  };
  // nullptr when the text has no ink (empty). Throws RenderError when it is larger than max_px.
  const Texture* get(const std::string& utf8, int size, int align, int max_px);
  glm::vec2 measure(const std::string& utf8, int size);
  void end_frame();  // frees texts not drawn for a while

 private:
  _TTF_Font* font(int size);

  struct Entry {
    Texture tex;
    uint64_t last_used = 0;
  };
  std::string font_path_;
  std::map<int, _TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, int>, Entry> entries_;
  uint64_t frame_ = 0;
};

}  // namespace ph::render
