// Every widget of every scene file, laid out as the view draws it on a portrait phone, the
// reference screen and a large monitor: inside the window, its texts inside it (measured with the
// renderer's font), and no two buttons of one panel on top of each other. Needs an X display for
// the font metrics (the suite runs under xvfb-run); without one it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "frontend/renderer.h"
#include "frontend/scene_view.h"
#include "menu_fixture.h"
#include "platform/time.h"

namespace {

using ph::Button;
using ph::GameObject;
using ph::Panel;
using ph::Widget;

struct Screen {
  int w, h;
};
constexpr Screen kScreens[] = {{720, 1280}, {1280, 720}, {2560, 1440}};
constexpr float kSlack = 1.f;  // pixels: rounding of the font size and of the layout

// The longest objective the game types, standing in for every text filled at run time.
const std::string kLongText = "Now Enter this 4 digit Code in digital lock at main door";

bool inside(glm::vec4 inner, glm::vec4 outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.x + inner.z <= outer.x + outer.z + kSlack &&
         inner.y + inner.w <= outer.y + outer.w + kSlack;
}

std::string str(glm::vec4 r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << ", " << r.z << ", " << r.w << "]";
  return s.str();
}

// The panel a button belongs to, and whether the button shows whenever that panel does (a button
// that starts hidden is an alternative to another, as the music on and off buttons are).
const GameObject* owning_panel(const Button& b, bool& shown_with_it) {
  shown_with_it = b.game_object().active_self();
  for (const GameObject* o = b.game_object().parent(); o; o = o->parent()) {
    if (o->get<Panel>()) return o;
    shown_with_it = shown_with_it && o->active_self();
  }
  return nullptr;
}

class UiLayout : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no X display for the font metrics";
    if (!font) font = ph::render::Renderer::create_offscreen(16, 16);
  }
  // The texts one widget draws, each checked against the widget's rectangle.
  void check_texts(const Widget& w, glm::vec2 screen, const std::string& where) {
    std::vector<ph::render::UiElement> out, on_top;
    ph::view::draw_widget(w, screen, out, on_top);
    const glm::vec4 r = ph::screen_rect(w, screen);
    for (const auto& e : out) {
      const auto* t = std::get_if<ph::render::UiText>(&e);
      if (!t) continue;
      const glm::vec2 size = font->text_size(t->utf8, t->size_px);
      const float left = t->align == 1 ? t->pos_px.x - size.x / 2 : t->align == 2 ? t->pos_px.x - size.x : t->pos_px.x;
      const glm::vec4 box{left, t->pos_px.y, size.x, size.y};
      EXPECT_TRUE(inside(box, r)) << where << ": text \"" << t->utf8 << "\" at " << t->size_px << " px spans " << str(box)
                                  << ", outside its widget " << str(r);
    }
  }
  // The message a refused press brings up stays in the window, its text inside its box.
  void check_locked_message(Button& b, glm::vec2 screen, const std::string& where) {
    const float was = b.refused_at;
    b.refused_at = ph::Time::realtimeSinceStartup();
    std::vector<ph::render::UiElement> out, on_top;
    ph::view::draw_widget(b, screen, out, on_top);
    b.refused_at = was;
    if (b.locked_message.empty()) return;
    ASSERT_EQ(on_top.size(), 2u) << where;
    const glm::vec4 box = std::get<ph::render::UiRect>(on_top[0]).rect_px;
    EXPECT_TRUE(inside(box, {0, 0, screen.x, screen.y})) << where << ": locked message box " << str(box) << " leaves the window";
    const auto& t = std::get<ph::render::UiText>(on_top[1]);
    const glm::vec2 size = font->text_size(t.utf8, t.size_px);
    const glm::vec4 text{t.pos_px.x - size.x / 2, t.pos_px.y, size.x, size.y};
    EXPECT_TRUE(inside(text, box)) << where << ": locked message \"" << t.utf8 << "\" " << str(text) << " outside its box " << str(box);
  }
  static inline std::unique_ptr<ph::render::Renderer> font;
};

TEST_P(UiLayout, EveryWidgetFitsOnEveryScreen) {
  menus_test::GameScenes g;
  g.open(GetParam());
  std::vector<Widget*> widgets;
  g.engine->for_each_object(
      [&](GameObject& o) {
        for (auto* w : o.get_all<Widget>()) widgets.push_back(w);
      },
      true);
  ASSERT_FALSE(widgets.empty());
  for (Screen s : kScreens) {
    const glm::vec2 screen(static_cast<float>(s.w), static_cast<float>(s.h));
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    std::vector<std::pair<const GameObject*, const Button*>> buttons;
    for (Widget* w : widgets) {
      const std::string where = GetParam() + " " + size + " " + w->game_object().path();
      EXPECT_TRUE(inside(ph::screen_rect(*w, screen), {0, 0, screen.x, screen.y}))
          << where << ": " << str(ph::screen_rect(*w, screen)) << " leaves the window";
      check_texts(*w, screen, where);
      if (auto* t = dynamic_cast<ph::Text*>(w)) {
        const std::string was = t->text();
        t->set_text(kLongText);
        check_texts(*t, screen, where + " (a long text)");
        t->set_text(was);
      }
      if (auto* b = dynamic_cast<Button*>(w)) {
        check_locked_message(*b, screen, where);
        bool together = false;
        const GameObject* panel = owning_panel(*b, together);
        if (together) buttons.emplace_back(panel, b);
      }
    }
    for (size_t i = 0; i < buttons.size(); ++i)
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        if (buttons[i].first != buttons[j].first) continue;
        const glm::vec4 a = ph::screen_rect(*buttons[i].second, screen), b = ph::screen_rect(*buttons[j].second, screen);
        const bool overlap = a.x < b.x + b.z - kSlack && b.x < a.x + a.z - kSlack && a.y < b.y + b.w - kSlack &&
                             b.y < a.y + a.w - kSlack;
        EXPECT_FALSE(overlap) << GetParam() << " " << size << ": buttons " << buttons[i].second->game_object().path() << " "
                              << str(a) << " and " << buttons[j].second->game_object().path() << " " << str(b) << " overlap";
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, UiLayout,
                         ::testing::Values("start", "main_menu", "sample scene", "level_end", "teaser"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

}  // namespace
