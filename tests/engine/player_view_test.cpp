// The player's own view: a gentle head bob while he walks (none standing, none with the setting
// off), drawn only; the field of view from the settings, checked when read; his hand in sight on
// any screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "frontend/scene_view.h"
#include "platform/physics.h"
#include "platform/player.h"
#include "platform/prefs.h"
#include "platform/settings.h"
#include "support/test_engine.h"

namespace {

// The floor's top is at height 0 and the player starts just above it. The hand hangs from the eye:
// right, down and ahead, since forward is negative z.
constexpr const char* kRoom = R"({"objects": [
  {"name": "floor", "position": [0, -0.1, 0], "shape": {"kind": "box", "size": [40, 0.2, 40]}},
  {"name": "player", "tag": "Player", "position": [0, 0.05, 0], "player": {"camera": "player/eye"},
   "children": [{"name": "eye", "camera": {"field_of_view": 60}, "children": [
     {"name": "hand", "position": [0.26, -0.22, -0.48], "shape": {"kind": "box", "size": [0.08, 0.03, 0.1]}}]}]}
]})";

struct Room {
  ph::test::SceneFixture f{{{"room", kRoom}}, true};
  explicit Room(std::initializer_list<std::pair<const char*, int>> prefs = {}) {
    // The settings must be stored before the scene loads, so that the player and his camera start
    // with them.
    for (auto& [k, v] : prefs) ph::PlayerPrefs::SetInt(k, v);
    f.engine->load_scene(0);
    frames(30);  // settled on the floor
  }
  ph::CharacterController& player() { return f.component<ph::CharacterController>("player"); }
  void frames(int n, bool walking = false) {
    for (int i = 0; i < n; ++i) {
      // The walk is asked for again before each frame, so a call without `walking` leaves him
      // standing.
      if (walking) player().walk({0.f, 1.f});
      f.engine->frame();
    }
  }
  // The largest bob over `n` frames, and whether the drawn eye was always the camera object's
  // position plus the bob.
  float largest_bob(int n, bool walking, bool& drawn_with_it) {
    float most = 0;
    drawn_with_it = true;
    for (int i = 0; i < n; ++i) {
      frames(1, walking);
      const ph::Vec2 bob = player().view_bob();
      most = std::max(most, glm::length(bob));
      const ph::GameObject& eye = f.object("player/eye");
      // The sideways part of the bob follows the eye's own right, the upward part the world's
      // vertical. The bob is read after the frame, as is the drawn camera, so both belong to the
      // same moment.
      const ph::Vec3 expected = eye.transform().position() + eye.transform().right() * bob.x + ph::Vec3(0, bob.y, 0);
      // One frame that differs makes the result false for the whole run.
      drawn_with_it = drawn_with_it && glm::length(ph::view::scene_camera(*f.engine).position - expected) < 1e-5f;
    }
    return most;
  }
};

}  // namespace

TEST(PlayerView, TheViewBobsGentlyWhileHeWalksAndNotOtherwise) {
  Room r;
  // The bob is measured on a walk over the floor, so the test stops here if he has not landed.
  ASSERT_TRUE(r.player().grounded());
  bool drawn = false;
  const float walking = r.largest_bob(120, true, drawn);
  EXPECT_GT(walking, 0.01f);
  EXPECT_LT(walking, 0.04f) << "gentle";
  EXPECT_TRUE(drawn) << "the drawn eye moves by the bob";
  // The eye is 1.6 above the player even in the middle of a walk: the bob is added to the drawn
  // camera and never to the object.
  EXPECT_NEAR(r.f.object("player/eye").transform().position().y - r.f.object("player").transform().position().y, 1.6f, 1e-4f)
      << "the camera object, and every ray from it, stays at eye height";
  // Gives the bob sixty frames to die away before it is measured, and the limit allows a small
  // remainder rather than exactly zero.
  r.frames(60);
  EXPECT_LT(r.largest_bob(30, false, drawn), 1e-4f) << "standing still";
}

TEST(PlayerView, WithHeadBobOffTheViewIsStillWhileHeWalks) {
  Room r({{ph::Settings::kHeadBob, 0}});
  bool drawn = false;
  // Exactly zero, unlike the standing case: with the setting off there is no remainder to allow
  // for.
  EXPECT_EQ(r.largest_bob(120, true, drawn), 0.f);
  // Without this, a player who never moved would pass the test above it.
  EXPECT_LT(r.f.object("player").transform().position().z, -4.f) << "he walked";
}

TEST(PlayerView, TheFieldOfViewComesFromTheSettingsAndABadValueReadsTheDefault) {
  struct Case {
    int stored;
    float used;
    bool warned;
  };
  // 75 and 45 are taken as stored; 30 and 91 are refused, with a warning, and 60 is used. The
  // room's own camera also says 60, so the first two show that the setting replaces the scene's
  // value.
  for (const Case& c : {Case{75, 75.f, false}, Case{45, 45.f, false}, Case{30, 60.f, true}, Case{91, 60.f, true}}) {
    Room r({{ph::Settings::kFieldOfView, c.stored}});
    EXPECT_EQ(r.f.component<ph::Camera>("player/eye").field_of_view, c.used) << c.stored;
    EXPECT_EQ(ph::view::scene_camera(*r.f.engine).fov_deg, c.used) << c.stored;
    // Compared with the flag, not just expected true: a good value must leave no warning in the
    // log.
    EXPECT_EQ(ph::test::mentions(r.f.engine->log_lines(), "prankhouse.field_of_view", "using 60"), c.warned) << c.stored;
  }
}

TEST(PlayerView, HisHandStaysInSightOnAWideAndOnATallScreen) {
  Room r;
  // The tall screen is the hard one. With a fixed 60 degree vertical angle the hand would land at
  // x = 0.26 / (0.48 * 0.577 * 0.5625), about 1.67, well outside the edge at 1, so the view has to
  // allow for the screen's shape.
  for (auto [w, h] : {std::pair{1280, 720}, {720, 1280}}) {
    ph::view::ViewOptions o;
    o.width = w;
    o.height = h;
    const ph::render::Frame f = ph::view::build_frame(*r.f.engine, o);
    const ph::Vec3 hand_size(0.08f, 0.03f, 0.1f);
    // The hand is found by its size, which no other shape in the room has; changing it in kRoom
    // means changing it here.
    auto it = std::find_if(f.items.begin(), f.items.end(), [&](auto& i) { return i.size == hand_size; });
    ASSERT_NE(it, f.items.end());
    // Column 3 of the model matrix is its translation, so this projects the hand's centre.
    // Dividing by w gives screen coordinates from -1 to 1, with y upwards.
    const glm::vec4 clip = ph::render::projection_matrix(f.camera, float(w) / float(h)) * ph::render::view_matrix(f.camera) * it->model[3];
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    EXPECT_GT(ndc.x, 0.2f) << w << "x" << h << ": to the right";
    EXPECT_LT(ndc.x, 0.85f) << w << "x" << h << ": inside the screen";
    EXPECT_LT(ndc.y, -0.4f) << w << "x" << h << ": low";
    EXPECT_GT(ndc.y, -1.f) << w << "x" << h;
  }
}
