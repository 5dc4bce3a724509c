// Where the ads on screen are drawn: banners at the position their view was created with (as
// scenes/ads.json gives it), at their size in dp scaled to the window, slid along their edge (or
// moved to the opposite edge) off every button a player may press; a banner that finds no free
// place is not drawn. Where there is room they keep off the texts too (the coins, the objective).
// Full-screen ads cover the window, as they do on a phone.
//
//   auto hud = view::hud_rects(engine, 1280, 720);
//   auto placed = view::place_ads(ads::Simulator::get().shown(), 1280, 720, hud.buttons, hud.texts);
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/ads/simulator.h"
#include "frontend/renderer.h"

namespace ph {
class Engine;
}

namespace ph::view {

struct PlacedAd {
  ads::ShownAd ad;
  glm::vec4 rect{0.f};  // pixels: x, y, w, h
};

float ad_scale(int width, int height);  // pixels per dp: the shorter side over 720
std::vector<PlacedAd> place_ads(const std::vector<ads::ShownAd>& shown, int width, int height,
                                const std::vector<glm::vec4>& keep_clear, const std::vector<glm::vec4>& rather_clear = {});
// Active buttons and texts in sight (not under a later opaque panel), in pixels.
struct HudRects {
  std::vector<glm::vec4> buttons, texts;
};
HudRects hud_rects(const Engine& engine, int width, int height);
bool overlaps(const glm::vec4& a, const glm::vec4& b);
void draw_ads(const std::vector<PlacedAd>& placed, int width, int height, render::Frame& frame);

}  // namespace ph::view
