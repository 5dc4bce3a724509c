// Fingers on a touch screen, through the call the window makes for every finger event, on the
// real gameplay scene: the walk stick on the left half, looking on the right, buttons pressed,
// each finger keeping its role until it lifts; and where the stick is drawn.
#include <cmath>
#include <variant>

#include "e2e/real_game.h"
#include "engine/touch_controls.h"
#include "frontend/scene_view.h"
#include "platform/input.h"
#include "platform/player.h"

namespace {

using ph::FingerPhase;
using ph::Vec2;
using ph::Vec3;

constexpr Vec2 kWide{1280.f, 720.f}, kTall{720.f, 1280.f};
constexpr Vec2 kThumb{300.f, 450.f};  // well inside the stick's part of the wide screen

class TouchPlay : public ::testing::Test {
 protected:
  ph::test::RealGame g;
  void SetUp() override {
    g.open_level();
    g.play();
  }
  void TearDown() override {
    ph::lift_all_fingers(*g.engine);
    ph::input_state() = {};
  }
  void finger(FingerPhase phase, int id, Vec2 at, Vec2 screen = kWide) { ph::touch_finger(*g.engine, phase, id, at, screen); }
  ph::CharacterController& player() { return g.get<ph::CharacterController>("player"); }
  Vec3 feet() { return g.obj("player").transform().position(); }
  // Where the player's strafe (x) and forward (y) point in the world now.
  Vec3 world_dir(Vec2 axis) {
    float yaw = glm::radians(player().yaw());
    return Vec3(std::sin(yaw), 0.f, -std::cos(yaw)) * axis.y + Vec3(std::cos(yaw), 0.f, std::sin(yaw)) * axis.x;
  }
  static float flat_distance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
};

TEST_F(TouchPlay, PlayerWalksWhereTheStickPointsAndStopsOnLift) {
  const Vec3 start = feet();
  const float yaw = player().yaw();
  struct Case {
    Vec2 drag;  // screen pixels from where the thumb landed
    Vec2 axis;  // strafe, forward
  } cases[] = {{{0, -80}, {0, 1}}, {{80, 0}, {1, 0}}, {{0, 80}, {0, -1}}, {{-57, -57}, {-0.7071f, 0.7071f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y);
    player().teleport(start);
    player().set_view(yaw, 0);
    g.seconds(0.1);
    finger(FingerPhase::Down, 1, kThumb);
    finger(FingerPhase::Move, 1, kThumb + c.drag);
    const Vec3 from = feet();
    g.seconds(0.5);
    const Vec3 walked = feet() - from;
    EXPECT_GT(flat_distance(feet(), from), 1.2f) << "3 m/s for half a second";
    EXPECT_GT(glm::dot(glm::normalize(Vec3(walked.x, 0, walked.z)), world_dir(c.axis)), 0.97f);
    finger(FingerPhase::Up, 1, kThumb + c.drag);
    g.seconds(0.05);
    const Vec3 lifted = feet();
    g.seconds(0.5);
    EXPECT_LT(flat_distance(feet(), lifted), 0.01f) << "lifting the thumb stops the walk";
  }
}

TEST_F(TouchPlay, WalkAmountHasADeadZoneAndFullSpeedAtTheRadiusOnEveryScreen) {
  const float partial = (0.5f - 0.15f) / 0.85f;  // half the radius, past a dead zone of 0.15
  struct Case {
    Vec2 screen, land, drag, move;
  } cases[] = {
      {kWide, kThumb, {0, -8}, {0, 0}},           // inside the dead zone
      {kWide, kThumb, {0, -80}, {0, 1}},          // the radius: full speed
      {kWide, kThumb, {0, -300}, {0, 1}},         // beyond it: still full, the knob stays at the rim
      {kWide, kThumb, {40, 0}, {partial, 0}},     // halfway
      {kTall, {200, 900}, {0, -45}, {0, 1}},      // the radius shrinks with the UI on a phone
      {kTall, {200, 900}, {22.5f, 0}, {partial, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " drag " << c.drag.x << "," << c.drag.y);
    finger(FingerPhase::Down, 1, c.land, c.screen);
    EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 0)) << "landing alone does not walk";
    finger(FingerPhase::Move, 1, c.land + c.drag, c.screen);
    EXPECT_NEAR(ph::Input::move_axis().x, c.move.x, 1e-3f);
    EXPECT_NEAR(ph::Input::move_axis().y, c.move.y, 1e-3f);
    finger(FingerPhase::Up, 1, c.land + c.drag, c.screen);
    EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 0));
    g.seconds(0.02);
  }
}

TEST_F(TouchPlay, EachFingerKeepsItsRoleUntilItLifts) {
  ph::Button& action = g.get<ph::Button>("LevelCanvas/canvas_/b_door");
  action.interactable = true;
  finger(FingerPhase::Down, 1, kThumb);
  finger(FingerPhase::Move, 1, kThumb + Vec2(0, -80));
  g.seconds(0.05);

  // A look finger on the right turns the view while the thumb walks.
  float yaw = player().yaw();
  finger(FingerPhase::Down, 2, {900, 400});
  finger(FingerPhase::Move, 2, {1000, 400});
  g.seconds(1.0 / 60);
  EXPECT_NEAR(player().yaw() - yaw, 100 * ph::kLookDegreesPerPixel, 0.01f);
  EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 1)) << "the walk goes on";

  // Dragged across the middle, the look finger still looks and the thumb still walks.
  yaw = player().yaw();
  finger(FingerPhase::Move, 2, {500, 400});
  finger(FingerPhase::Move, 1, {700, 450});
  g.seconds(1.0 / 60);
  EXPECT_NEAR(player().yaw() - yaw, -500 * ph::kLookDegreesPerPixel, 0.01f) << "the thumb's drag turned nothing";
  EXPECT_NEAR(ph::Input::move_axis().x, 1.f, 1e-3f) << "the thumb walks right, past the middle";

  // A third finger presses the action button; dragging it neither looks nor walks.
  const float pressed_before = action.pressed_at;
  const ph::Vec4 r = ph::screen_rect(action, kWide);
  const Vec2 on_action{r.x + r.z / 2, r.y + r.w / 2};
  finger(FingerPhase::Down, 3, on_action);
  EXPECT_GT(action.pressed_at, pressed_before);
  yaw = player().yaw();
  const Vec2 walking = ph::Input::move_axis();
  finger(FingerPhase::Move, 3, on_action + Vec2(-200, 0));
  g.seconds(1.0 / 60);
  EXPECT_FLOAT_EQ(player().yaw(), yaw);
  EXPECT_EQ(ph::Input::move_axis(), walking);

  // On a phone held upright a look drag turns as far across as up, by the UI's scale.
  finger(FingerPhase::Down, 5, {600, 900}, kTall);
  yaw = player().yaw();
  const float pitch = player().pitch();
  finger(FingerPhase::Move, 5, {640, 860}, kTall);
  g.seconds(1.0 / 60);
  const float degrees = 40 / ph::ui_scale(kTall) * ph::kLookDegreesPerPixel;
  EXPECT_NEAR(player().yaw() - yaw, degrees, 0.01f);
  EXPECT_NEAR(player().pitch() - pitch, degrees, 0.01f);
  finger(FingerPhase::Up, 5, {640, 860}, kTall);
  yaw = player().yaw();

  // Another finger on the left while the thumb walks takes nothing.
  finger(FingerPhase::Down, 4, {200, 500});
  finger(FingerPhase::Move, 4, {200, 600});
  g.seconds(1.0 / 60);
  EXPECT_FLOAT_EQ(player().yaw(), yaw);
  EXPECT_EQ(ph::Input::move_axis(), walking);
}

TEST_F(TouchPlay, AFingerOnAButtonPressesItAndDoesNotWalk) {
  const ph::Vec4 r = ph::screen_rect(g.get<ph::Button>("LevelCanvas/canvas_/pause_btn"), kTall);
  const Vec2 on_pause{r.x + r.z / 2, r.y + r.w / 2};
  const Vec3 from = feet();
  finger(FingerPhase::Down, 1, on_pause, kTall);
  finger(FingerPhase::Move, 1, on_pause + Vec2(60, 200), kTall);
  EXPECT_TRUE(g.shown("LevelCanvas/pause_panel"));
  EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 0));
  finger(FingerPhase::Up, 1, on_pause + Vec2(60, 200), kTall);
  ASSERT_TRUE(g.press("LevelCanvas/pause_panel/resume_btn"));
  g.seconds(0.3);
  EXPECT_LT(flat_distance(feet(), from), 0.01f);
}

TEST_F(TouchPlay, TheStickIsThereOnlyInPlay) {
  auto walk = [&](int id) {
    finger(FingerPhase::Down, id, kThumb);
    finger(FingerPhase::Move, id, kThumb + Vec2(0, -80));
  };
  ASSERT_NE(ph::live_stick(*g.engine), nullptr);

  // Paused, the walk stops and the stick is gone; the thumb still down walks no more after resuming.
  walk(1);
  ASSERT_EQ(ph::Input::move_axis(), Vec2(0, 1));
  ASSERT_TRUE(g.press("LevelCanvas/canvas_/pause_btn"));
  g.seconds(1.0 / 60);
  EXPECT_EQ(ph::live_stick(*g.engine), nullptr);
  EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 0));
  ASSERT_TRUE(g.press("LevelCanvas/pause_panel/resume_btn"));
  g.seconds(1.0 / 60);
  finger(FingerPhase::Move, 1, kThumb + Vec2(0, -60));
  EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 0));
  finger(FingerPhase::Up, 1, kThumb);
  walk(2);
  EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 1)) << "a new thumb walks";

  // The in-play controls hidden (the level ends): the walk stops with them.
  g.obj("LevelCanvas/canvas_").SetActive(false);
  EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 0));
  EXPECT_EQ(ph::live_stick(*g.engine), nullptr);
  finger(FingerPhase::Up, 2, kThumb);

  // The main menu has none.
  ph::launch_scene(*g.engine, "main_menu");
  g.seconds(0.05);
  EXPECT_EQ(ph::live_stick(*g.engine), nullptr);
  walk(3);
  EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 0));
}

TEST(TouchBeforePlay, TheObjectivePanelHasNoStick) {
  ph::test::RealGame g;
  g.open_level();
  EXPECT_EQ(ph::live_stick(*g.engine), nullptr);
  ph::touch_finger(*g.engine, FingerPhase::Down, 1, kThumb, kWide);
  ph::touch_finger(*g.engine, FingerPhase::Move, 1, kThumb + Vec2(0, -80), kWide);
  EXPECT_EQ(ph::Input::move_axis(), Vec2(0, 0));
  ph::lift_all_fingers(*g.engine);
}

// Wherever a thumb lands on the left half, the base sits under it unless a button is near, and
// nothing the stick draws (base, knob, hint) covers a button, on a wide and on a tall screen.
TEST_F(TouchPlay, WhatTheStickDrawsKeepsOffTheButtons) {
  std::vector<const ph::Button*> buttons;
  g.engine->for_each_object(
      [&](ph::GameObject& o) {
        if (auto* b = o.get<ph::Button>(); b && b->enabled()) buttons.push_back(b);
      },
      false);
  ASSERT_GE(buttons.size(), 3u) << "pause, hint, action";
  for (Vec2 screen : {kWide, kTall}) {
    auto check = [&](const ph::TouchStick& stick, const char* what) {
      std::vector<ph::render::UiElement> drawn;
      ph::view::draw_stick(stick, screen, drawn);
      ASSERT_FALSE(drawn.empty());
      for (const auto& e : drawn) {
        const auto& d = std::get<ph::render::UiRect>(e).rect_px;
        for (const ph::Button* b : buttons) {
          const ph::Vec4 r = ph::screen_rect(*b, screen);
          const bool overlaps = d.x < r.x + r.z && r.x < d.x + d.z && d.y < r.y + r.w && r.y < d.y + d.w;
          EXPECT_FALSE(overlaps) << what << " over " << b->game_object().name() << " on " << screen.x << "x" << screen.y;
        }
      }
    };
    check(*ph::live_stick(*g.engine), "the hint");
    for (float x = 0; x < screen.x / 2; x += screen.x / 32)
      for (float y = 0; y < screen.y; y += screen.y / 24) {
        if (ph::button_at({x, y}, screen)) continue;  // a press, not the stick
        finger(FingerPhase::Down, 1, {x, y}, screen);
        const ph::TouchStick* stick = ph::live_stick(*g.engine);
        if (stick && stick->held()) check(*stick, "the stick");
        finger(FingerPhase::Up, 1, {x, y}, screen);
        if (HasFailure()) return;
      }
  }
  finger(FingerPhase::Down, 1, kThumb);
  EXPECT_EQ(ph::live_stick(*g.engine)->base(), kThumb) << "the base lands under the thumb";
}

}  // namespace
