/*
 * Turns strings into one-channel textures and keeps them by text, size and alignment. get looks
 * for a kept entry first; on a miss it measures, rasterises, copies the alpha out and uploads it.
 * end_frame advances the frame counter that get stamps on entries and drops the stale ones, so it
 * belongs after the frame's drawing. Uploads and deletions need the GL context to be current.
 */
#include <epoxy/gl.h>

#include "frontend/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontend/renderer.h"

namespace ph::render {
namespace {
constexpr uint64_t kKeepFrames = 120;  // a text not drawn for this many frames is freed
}

int text_pixel_size(float size_px) {
  if (!std::isfinite(size_px) || size_px <= 0) return 0;
  // 0.3 rounds to 0 but is raised to 1, so small text still draws, while 900 is held to 512.
  return std::clamp(static_cast<int>(std::lround(size_px)), 1, static_cast<int>(kMaxTextSize));
}

TextCache::TextCache(std::string font_path) : font_path_(std::move(font_path)) {
  if (TTF_Init() != 0) throw RenderError(std::string("SDL_ttf failed to start: ") + TTF_GetError());
  try {
    font(24);  // fail now, not in the middle of a frame
  } catch (...) {
    // The destructor does not run when a constructor throws, so TTF_Init is balanced here.
    TTF_Quit();
    throw;
  }
}

TextCache::~TextCache() {
  // Entries without ink hold id 0, which glDeleteTextures ignores. Fonts must be closed before
  // TTF_Quit.
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.tex.id);
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  TTF_Quit();
}

// Opens a size on first use and keeps it until the cache is destroyed.
TTF_Font* TextCache::font(int size) {
  auto it = fonts_.find(size);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(font_path_.c_str(), size);
  if (!f) throw RenderError("cannot open font " + font_path_ + ": " + TTF_GetError());
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_.emplace(size, f);
  return f;
}

const TextCache::Texture* TextCache::get(const std::string& utf8, int size, int align, int max_px) {
  if (utf8.empty() || size <= 0) return nullptr;
  // Done before the key is made, so an out-of-range alignment shares the entry of the nearest
  // valid one.
  align = std::clamp(align, 0, 2);
  auto key = std::make_tuple(utf8, size, align);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // The new stamp keeps a text that is still in use from being freed by end_frame.
    it->second.last_used = frame_;
    return it->second.tex.id ? &it->second.tex : nullptr;
  }

  // Measure first: a huge text must fail before SDL_ttf allocates its surface.
  const glm::vec2 extent = measure(utf8, size);
  if (extent.x > static_cast<float>(max_px) || extent.y > static_cast<float>(max_px))
    throw RenderError("text \"" + utf8.substr(0, 40) + "\" at " + std::to_string(size) + " px is " +
                      std::to_string(static_cast<int>(extent.x)) + "x" + std::to_string(static_cast<int>(extent.y)) +
                      " px, more than the " + std::to_string(max_px) + " px a texture may have");
  TTF_Font* f = font(size);
  // The alignment is state of the font, which all texts of this size share, so it is set before
  // each rendering.
  TTF_SetFontWrappedAlign(f, align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                             : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_LEFT);
  // Wrap length 0: lines break at "\n" only.
  SDL_Surface* raw = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  Entry entry;
  entry.last_used = frame_;
  if (raw) {
    // The fixed 32-bit format puts alpha in the top byte, which is what the shift by 24 below
    // reads.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) throw RenderError(std::string("cannot convert a rendered text: ") + SDL_GetError());
    std::vector<uint8_t> coverage(static_cast<size_t>(s->w) * s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
      // Rows are stepped by pitch, which may be more than 4 * w bytes, while coverage is packed
      // without gaps.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) coverage[static_cast<size_t>(y) * s->w + x] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(s);
    entry.tex.w = s->w;
    entry.tex.h = s->h;
    SDL_FreeSurface(s);

    glGenTextures(1, &entry.tex.id);
    glBindTexture(GL_TEXTURE_2D, entry.tex.id);
    // Rows are w bytes long; with GL's default alignment of 4, a row of 5 would be read as 8 and
    // the image would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, entry.tex.w, entry.tex.h, 0, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // A text without ink is remembered too, so it is not rasterised again each frame.
  auto [pos, inserted] = entries_.emplace(std::move(key), entry);
  return pos->second.tex.id ? &pos->second.tex : nullptr;
}

// Gives the widest line by the number of lines times the line skip. Empty lines count: "a\n\nb" is
// three lines high.
glm::vec2 TextCache::measure(const std::string& utf8, int size) {
  if (utf8.empty() || size <= 0) return {0, 0};
  TTF_Font* f = font(size);
  int widest = 0, lines = 0;
  size_t start = 0;
  while (true) {
    const size_t end = utf8.find('\n', start);
    const std::string line = utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    ++lines;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {static_cast<float>(widest), static_cast<float>(lines * TTF_FontLineSkip(f))};
}

void TextCache::end_frame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // A text last used in frame 0 goes when the counter reaches 121. erase returns the next entry,
    // so the iterator is not advanced again.
    if (frame_ - it->second.last_used > kKeepFrames) {
      glDeleteTextures(1, &it->second.tex.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ph::render
