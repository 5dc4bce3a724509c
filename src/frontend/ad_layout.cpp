#include "frontend/ad_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "platform/ui.h"

namespace ph::view {

namespace {

using admob = ads::admob::AdPosition;

bool is_banner(ads::ScreenKind k) { return k == ads::ScreenKind::Banner || k == ads::ScreenKind::Rect; }
bool at_top(admob p) { return p == admob::Top || p == admob::TopLeft || p == admob::TopRight; }

// The anchored rectangle of a banner view of `w` x `h` pixels.
glm::vec4 anchored(admob p, float w, float h, float width, float height) {
  float x = (width - w) * 0.5f, y = (height - h) * 0.5f;
  if (p == admob::TopLeft || p == admob::BottomLeft) x = 0;
  if (p == admob::TopRight || p == admob::BottomRight) x = width - w;
  if (at_top(p)) y = 0;
  if (p == admob::Bottom || p == admob::BottomLeft || p == admob::BottomRight) y = height - h;
  return {x, y, w, h};
}

bool clear_of(const glm::vec4& r, const std::vector<glm::vec4>& keep_clear) {
  return std::none_of(keep_clear.begin(), keep_clear.end(), [&](const glm::vec4& b) { return overlaps(r, b); });
}

}  // namespace

float ad_scale(int width, int height) { return static_cast<float>(std::min(width, height)) / 720.f; }

bool overlaps(const glm::vec4& a, const glm::vec4& b) {
  return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

std::vector<PlacedAd> place_ads(const std::vector<ads::ShownAd>& shown, int width, int height,
                                const std::vector<glm::vec4>& keep_clear, const std::vector<glm::vec4>& rather_clear) {
  const float W = static_cast<float>(width), H = static_cast<float>(height), s = ad_scale(width, height);
  std::vector<PlacedAd> out;
  std::vector<glm::vec4> taken = keep_clear;  // two banners never cover each other either
  std::vector<glm::vec4> taken_and_read;           // ... and, where there is room, off what the player reads
  for (const ads::ShownAd& ad : shown) {
    if (!is_banner(ad.kind)) {
      out.push_back({ad, {0.f, 0.f, W, H}});
      continue;
    }
    float w = std::min(W, std::round(static_cast<float>(ad.size.width) * s));
    float h = std::min(H, std::round(static_cast<float>(ad.size.height) * s));
    glm::vec4 home = anchored(ad.position, w, h, W, H);
    // Its own place first; then along the same edge, nearest first; then the opposite edge. Off
    // the texts and the other ads too if it can be, off the buttons always.
    std::optional<glm::vec4> place;
    const float step = std::max(4.f, 8.f * s);
    taken_and_read = taken;
    taken_and_read.insert(taken_and_read.end(), rather_clear.begin(), rather_clear.end());
    const std::vector<glm::vec4>* tiers[] = {&taken_and_read, &taken, &keep_clear};
    for (const std::vector<glm::vec4>* avoid : tiers) {
      for (float y : {home.y, at_top(ad.position) ? H - h : 0.f}) {
        for (float d = 0; !place && d <= W; d += step)
          for (float x : {home.x + d, home.x - d}) {
            glm::vec4 r{std::clamp(x, 0.f, W - w), y, w, h};
            if (clear_of(r, *avoid)) {
              place = r;
              break;
            }
          }
        if (place) break;
      }
      if (place) break;
    }
    if (!place) continue;  // nowhere without covering a button: better unseen than in the way
    taken.push_back(*place);
    out.push_back({ad, *place});
  }
  return out;
}

HudRects hud_rects(const Engine& engine, int width, int height) {
  const glm::vec2 screen(static_cast<float>(width), static_cast<float>(height));
  // Widgets draw in walk order; one under a later opaque panel (a loading screen) is out of sight.
  HudRects hud;
  engine.for_each_object(
      [&](GameObject& o) {
        for (auto& c : o.components()) {
          auto* w = dynamic_cast<const Widget*>(c.get());
          if (!w || !w->is_active_and_enabled()) continue;
          glm::vec4 r = screen_rect(*w, screen);
          if (dynamic_cast<const Button*>(w)) {
            hud.buttons.push_back(r);
          } else if (auto* t = dynamic_cast<const Text*>(w)) {
            if (!t->text().empty()) hud.texts.push_back(r);
          } else if (dynamic_cast<const Panel*>(w) && w->colour.a >= 0.95f) {
            auto under = [&](const glm::vec4& b) {
              return b.x >= r.x && b.y >= r.y && b.x + b.z <= r.x + r.z && b.y + b.w <= r.y + r.w;
            };
            std::erase_if(hud.buttons, under);
            std::erase_if(hud.texts, under);
          }
        }
      },
      false);
  return hud;
}

// Ads on screen are drawn over the game, as a phone's ad views sit over the app.
void draw_ads(const std::vector<PlacedAd>& placed, int width, int height, render::Frame& frame) {
  const float s = ad_scale(width, height);
  for (const PlacedAd& p : placed) {
    const float edge = std::max(1.f, 2.f * s);
    // Whole structs, not their fields: clang 14 (the fuzz build) has no parenthesised aggregates.
    frame.ui.emplace_back(std::in_place_type<render::UiRect>, render::UiRect{p.rect, glm::vec4{0.95f, 0.75f, 0.2f, 1.f}, 1.f});
    frame.ui.emplace_back(std::in_place_type<render::UiRect>,
                          render::UiRect{p.rect + glm::vec4(edge, edge, -2 * edge, -2 * edge), glm::vec4{0.12f, 0.12f, 0.16f, 1.f}, 1.f});
    std::string label = std::string(ads::to_string(p.ad.network)) + " " + ads::to_string(p.ad.kind) + " (simulated ad)";
    float size = std::clamp(std::min(18.f * s, p.rect.w * 0.4f), 8.f, 40.f);
    frame.ui.emplace_back(std::in_place_type<render::UiText>,
                          render::UiText{glm::vec2{p.rect.x + p.rect.z / 2, p.rect.y + p.rect.w / 2 - size * 0.6f}, size,
                                         glm::vec4{1, 1, 1, 1}, std::move(label), 1});
  }
}

}  // namespace ph::view
