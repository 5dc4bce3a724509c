// What the view tells the player beyond the scene: ad placement, the alert and the marker toward
// the teacher, the sight lines of the perception assist, the highlight, the cut scene letting go
// of the view, and the sighting recorder behind the replay. Only the drawn highlight needs a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/feedback.h"
#include "frontend/ad_layout.h"
#include "frontend/feedback_view.h"
#include "frontend/renderer.h"
#include "frontend/scene_view.h"
#include "platform/cutscene.h"
#include "platform/feedback.h"
#include "platform/prefs.h"
#include "support/test_engine.h"

namespace ph {
namespace {

using admob = ads::admob::AdPosition;

// Runs a small room through the engine and checks what the view makes of the feedback state: ad
// rectangles, the alert overlay, the built frame and its camera. The ad tests call the layout
// directly with banners from this helper and need no engine. The others share a fixture whose
// scene holds an eye component; a static flag on it decides what the eye reports in the next
// engine frame. Most checks then build the overlay or frame straight from the current state, so
// moving an object or changing the focus shows without running another frame.
ads::ShownAd banner(admob at, ads::admob::AdSize size = ads::admob::kBanner) {
  return {ads::Network::Admob, size == ads::admob::kMediumRectangle ? ads::ScreenKind::Rect : ads::ScreenKind::Banner, "u", size, at};
}

// Rectangles are x, y, width and height from the top left. Only the right and bottom edges get a
// little slack, since those are sums that may round.
bool inside(const glm::vec4& r, int w, int h) {
  return r.x >= 0 && r.y >= 0 && r.x + r.z <= static_cast<float>(w) + 0.01f && r.y + r.w <= static_cast<float>(h) + 0.01f;
}

struct Placement {
  const char* name;
  ads::ShownAd ad;
  int w, h;
  std::vector<glm::vec4> buttons;
  glm::vec4 expected;  // z = 0: not drawn
};

TEST(AdLayout, BannersSitAtTheirPositionScaledAndOffTheButtons) {
  const auto rect = ads::admob::kMediumRectangle;
  // At 1280x720 the banners keep their nominal size, so the 250 high rectangle starts at 720 - 250
  // = 470. In portrait the shorter side is still 720: the banner stays 320 wide, at x = (720 -
  // 320) / 2 = 200. In the sliding case the button covers x 0..200 and y 600..660, which cuts into
  // the rectangle's 470..720, so it moves right to x = 200.
  const Placement cases[] = {
      {"bottom left rectangle", banner(admob::BottomLeft, rect), 1280, 720, {}, {0, 470, 300, 250}},
      {"bottom centre banner", banner(admob::Bottom), 1280, 720, {}, {480, 670, 320, 50}},
      {"top right banner", banner(admob::TopRight), 1280, 720, {}, {960, 0, 320, 50}},
      {"portrait: the shorter side sets the scale", banner(admob::Bottom), 720, 1280, {}, {200, 1230, 320, 50}},
      {"a half-size window halves the banner", banner(admob::TopLeft), 640, 360, {}, {0, 0, 160, 25}},
      {"a button in the way slides it along its edge", banner(admob::BottomLeft, rect), 1280, 720, {{0, 600, 200, 60}},
       {200, 470, 300, 250}},
      {"a full row of buttons sends it to the other edge", banner(admob::Bottom), 1280, 720, {{0, 620, 1280, 60}},
       {480, 0, 320, 50}},
      {"no place off the buttons: not drawn", banner(admob::Bottom), 1280, 720, {{0, 0, 1280, 60}, {0, 650, 1280, 70}},
       {0, 0, 0, 0}},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    auto placed = view::place_ads({c.ad}, c.w, c.h, c.buttons);
    if (c.expected.z == 0) {
      EXPECT_TRUE(placed.empty());
      continue;
    }
    // A failed ASSERT leaves the test, so placed[0] is not read from an empty list.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].rect, c.expected);
    EXPECT_TRUE(inside(placed[0].rect, c.w, c.h));
    for (auto& b : c.buttons) EXPECT_FALSE(view::overlaps(placed[0].rect, b));
  }
}

TEST(AdLayout, BannersKeepOffTextsWhereThereIsRoomButNeverOntoAButton) {
  // The portrait main menu: the coins read at the top right, beside the top banner's place.
  const glm::vec4 coins{470, 8, 120, 28};
  // Centred, the banner would span x 200..520 and y 0..50, cutting into the coins at x 470..590.
  // It has to slide left by at least 50.
  auto placed = view::place_ads({banner(admob::Top)}, 720, 1280, {}, {coins});
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_FALSE(view::overlaps(placed[0].rect, coins));
  EXPECT_EQ(placed[0].rect.y, 0.f) << "still on its own edge";
  // No room off the text without covering a button: the text is covered, the button is not.
  const std::vector<glm::vec4> row{{0, 0, 200, 60}, {520, 0, 200, 60}, {0, 1220, 720, 60}};
  placed = view::place_ads({banner(admob::Top)}, 720, 1280, row, {coins});
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].rect, glm::vec4(200, 0, 320, 50));
}

TEST(AdLayout, TwoBannersAtOnePlaceDoNotCoverEachOtherAndFullScreenAdsCoverTheWindow) {
  ads::ShownAd interstitial{ads::Network::Unity, ads::ScreenKind::Interstitial, "i"};
  auto placed = view::place_ads({banner(admob::Bottom), banner(admob::Bottom), interstitial}, 1280, 720, {});
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_FALSE(view::overlaps(placed[0].rect, placed[1].rect));
  // The second banner gives way sideways and stays on the bottom edge: 720 - 50 = 670.
  EXPECT_EQ(placed[1].rect.y, 670.f);
  // The results are read by index, so they must come back in the order the ads were passed in.
  EXPECT_EQ(placed[2].rect, glm::vec4(0, 0, 1280, 720));
}

// The teacher's eyes, as the sight check reports them: every frame, seeing the player or not.
class test_eye : public Behaviour<test_eye> {
 public:
  static constexpr const char* kTypeName = "test_eye";
  // Static, so a test can set it without finding the component. It outlives the scene, which is
  // why SetUp clears it before loading.
  static inline bool sees = false;
  // The eye looks along +Z with a range of 8, which from the teacher's place at z = -8 reaches
  // just to the player at z = 0.
  void Update() override { Feedback::sight(game_object(), transform().position(), {0, 0, 1}, 8.f, sees); }
  static void describe(ClassBuilder<test_eye>&) {}
};
PH_REGISTER(test_eye)

// A room with the player's camera at the origin looking down -Z, a teacher with her eyes, a cut
// scene and a cup that can be focused.
constexpr const char* kScene = R"({"objects": [
  {"name": "floor", "position": [0, -0.1, 0], "shape": {"kind": "box", "size": [40, 0.2, 40]}, "collider": {}},
  {"name": "player", "tag": "Player", "position": [0, 0, 0], "children": [
    {"name": "eye_cam", "position": [0, 1.6, 0], "camera": {}}]},
  {"name": "teacher", "position": [0, 0, -8], "shape": {"kind": "capsule", "size": [0.5, 1.7, 0.5], "colour": [0.6, 0.1, 0.2, 1]},
   "children": [{"name": "eye", "position": [0, 1.6, 0], "components": [{"type": "test_eye"}]}]},
  {"name": "cup", "position": [0.5, 1, -2], "shape": {"kind": "box", "size": [0.2, 0.2, 0.2], "colour": [0.2, 0.4, 0.9, 1]}},
  {"name": "intro", "active": false, "cutscene": {"duration": 10, "camera_path": [{"t": 0, "position": [5, 3, 5], "yaw": 0, "pitch": 0}]}}
]})";

struct FeedbackViewTest : ::testing::Test {
  test::SceneFixture fx{{{"room", kScene}}, true};
  void SetUp() override {
    test_eye::sees = false;
    fx.engine->load_scene_now("room");
    fx.engine->frame();
  }
  GameObject& o(const char* path) { return fx.object(path); }
  // Reports for exactly one frame. The flag is dropped again afterwards, so later plain frames
  // count as not seeing the player.
  void sight(bool sees) {
    test_eye::sees = sees;
    fx.engine->frame();
    test_eye::sees = false;
  }
  view::FeedbackOverlay overlay() { return view::feedback_overlay(*fx.engine, view::scene_camera(*fx.engine), 1280, 720); }
};

TEST_F(FeedbackViewTest, TheAlertTellsOfTheSightingThenOfTheChaseWithAMarkerWhenSheIsOffScreen) {
  EXPECT_TRUE(overlay().alert.empty());
  sight(true);
  auto seen = overlay();
  EXPECT_EQ(seen.alert, view::kSpottedText);
  EXPECT_EQ(seen.teacher, &o("teacher"));
  EXPECT_FALSE(seen.marker) << "she stands in front of the player";

  struct Where {
    const char* name;
    Vec3 at;
    float sign_x;  // which side the marker sits on
  };
  // The camera looks down -Z, so +X is on the right. The case behind is the tricky one: a point
  // behind the eye has a negative w, and a plain divide would mirror it to the left side although
  // she is at x = 1.
  for (const Where& w : {Where{"to the right", {9, 0, 0}, 1.f}, Where{"to the left", {-9, 0, -1}, -1.f},
                         Where{"behind", {1, 0, 8}, 1.f}}) {
    SCOPED_TRACE(w.name);
    o("teacher").transform().set_position(w.at);
    auto off = overlay();
    ASSERT_TRUE(off.marker);
    EXPECT_EQ(off.marker_direction.x > 0 ? 1.f : -1.f, w.sign_x);
    EXPECT_TRUE(off.marker->x > 0 && off.marker->x < 1280 && off.marker->y > 0 && off.marker->y < 720);
  }

  // Out of sight but still chased: the chase banner, for as long as she runs.
  for (int i = 0; i < 200; ++i) {
    fx.engine->frame();
    // The report comes after the frame and is renewed each time round, so the newest one still
    // stands when the overlay is read below.
    Feedback::chasing(o("teacher"));
  }
  // Makes sure the loop outlasted the sighting alert; otherwise the next check could not tell the
  // chase text from a late spotted text.
  ASSERT_GT(fx.engine->real_time() - fx.engine->feedback().spotted_time(), view::kAlertSeconds);
  EXPECT_EQ(overlay().alert, view::kChaseText);
  // A single frame without a new chase report is enough to end the banner.
  fx.engine->frame();
  EXPECT_TRUE(overlay().alert.empty()) << "the chase was lost";
}

TEST_F(FeedbackViewTest, SightLinesAreDrawnOnlyWithThePerceptionAssistOn) {
  auto lines = [&] {
    render::Frame f = view::build_frame(*fx.engine);
    size_t n = 0;
    // A sight line is recognised by its shape: as long as the eye's range of 8 and very thin. The
    // scene has no other object of those sizes.
    for (auto& it : f.items) n += it.size.z == 8.f && it.size.x < 0.05f;
    return n;
  };
  EXPECT_EQ(lines(), 0u) << "off by default";
  // No engine frame runs between this and the next count, so the setting has to take effect as
  // soon as a frame is built.
  PlayerPrefs::SetInt(Feedback::kPerceptionAssistKey, 1);
  EXPECT_EQ(lines(), 1u);
}

TEST_F(FeedbackViewTest, TheFocusedObjectIsTintedAndOutlinedUntilTheFocusGoes) {
  const glm::vec4 own{0.2f, 0.4f, 0.9f, 1};
  auto cup_items = [&] {
    render::Frame f = view::build_frame(*fx.engine);
    std::vector<glm::vec4> colours;
    for (auto& it : f.items)
      if (glm::vec3(it.model[3]) == o("cup").transform().position()) colours.push_back(it.colour);
    return colours;
  };
  EXPECT_EQ(cup_items(), std::vector<glm::vec4>{own});
  Feedback::focus(&o("cup"));
  auto lit = cup_items();
  ASSERT_EQ(lit.size(), 2u) << "the tinted cup and its shell";
  EXPECT_NE(lit[0], own);
  // The order matters here: the cup itself comes first and the translucent shell second.
  EXPECT_LT(lit[1].a, 1.f);
  Feedback::focus(nullptr);
  EXPECT_EQ(cup_items(), std::vector<glm::vec4>{own});
}

// Drawn for real: the focused cup's own pixels turn toward the highlight's yellow, the shell shows
// round it, and nothing outside the cup's on-screen box changes.
TEST_F(FeedbackViewTest, TheHighlightChangesTheFocusedObjectsPixelsAndNoOthers) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY is set; drawing needs an X server (run under xvfb-run)";
  constexpr int kW = 320, kH = 240;
  auto renderer = render::Renderer::create_offscreen(kW, kH);
  view::ViewOptions opts;
  opts.width = kW;
  opts.height = kH;
  // The overlay and the fog are left out, so that the focus is the only thing that can change a
  // pixel between the two draws.
  opts.ui = false;
  opts.fog_density = 0;
  auto draw = [&] {
    renderer->draw(view::build_frame(*fx.engine, opts));
    return renderer->read_pixels();
  };
  // The camera is taken from a built frame, so the boxes worked out below use the same view as the
  // drawn pictures.
  const render::Frame plain = view::build_frame(*fx.engine, opts);
  const glm::mat4 view_proj = render::projection_matrix(plain.camera, float(kW) / kH) * render::view_matrix(plain.camera);
  // The pixel rectangle a box of this size round the cup covers.
  auto screen_box = [&](float size) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
      // The three low bits of i pick the sign on each axis, giving all eight corners: i = 5 is +x,
      // -y, +z.
      const glm::vec3 corner = o("cup").transform().position() +
                               0.5f * size * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
      const glm::vec4 c = view_proj * glm::vec4(corner, 1);
      // Pixel rows count from the top while projected y points up, so y is flipped: y = 1 lands on
      // row 0.
      const glm::vec2 px((c.x / c.w * 0.5f + 0.5f) * kW, (0.5f - c.y / c.w * 0.5f) * kH);
      lo = glm::min(lo, px);
      hi = glm::max(hi, px);
    }
    return glm::vec4(lo, hi);
  };
  // The boxes hold the low corner in x, y and the high corner in z, w, so adding (-2, -2, 2, 2)
  // widens the shell's box by two pixels on every side for rounding at the edges.
  const glm::vec4 cup = screen_box(0.2f), shell = screen_box(0.25f) + glm::vec4(-2, -2, 2, 2);
  ASSERT_GT(cup.z - cup.x, 10.f) << "the cup is in view";

  const std::vector<uint8_t> before = draw();
  Feedback::focus(&o("cup"));
  const std::vector<uint8_t> after = draw();
  ASSERT_EQ(before.size(), after.size());
  auto px = [&](const std::vector<uint8_t>& p, int x, int y) {
    // Four bytes a pixel, with alpha ignored: pixel (10, 2) starts at (2 * 320 + 10) * 4 = 2600.
    const size_t i = (size_t(y) * kW + x) * 4;
    return glm::ivec3(p[i], p[i + 1], p[i + 2]);
  };
  int changed_inside = 0, cup_pixels = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool changed = px(before, x, y) != px(after, x, y);
      const bool in_shell = x >= shell.x && x <= shell.z && y >= shell.y && y <= shell.w;
      if (!in_shell) {
        // ASSERT stops at the first stray pixel; an EXPECT could report tens of thousands of them.
        ASSERT_FALSE(changed) << "pixel " << x << "," << y << " is outside the cup's box";
      }
      changed_inside += changed;
      cup_pixels += x >= cup.x && x <= cup.z && y >= cup.y && y <= cup.w;
    }
  EXPECT_GT(changed_inside, cup_pixels / 2) << "the highlight covers the cup";
  const int cx = int((cup.x + cup.z) / 2), cy = int((cup.y + cup.w) / 2);
  const glm::ivec3 was = px(before, cx, cy), now = px(after, cx, cy);
  EXPECT_GT(now.r - was.r, 40) << "the blue cup turns toward yellow";
  EXPECT_LT(now.b, was.b);
  // Just outside the cup but inside its shell, the floor still shows through the yellow.
  const int ry = int(cup.w) + 2;
  // Taking off the two pixels of slack again keeps the sampled row within the shell's own extent,
  // not merely within the widened box.
  ASSERT_LT(ry, shell.w - 2);
  const glm::ivec3 floor = px(before, cx, ry), ring = px(after, cx, ry);
  EXPECT_NE(ring, floor) << "the shell is drawn";
  EXPECT_GT(ring.b, floor.b / 2) << "and it is see-through (opaque, its blue would be near zero)";
  Feedback::focus(nullptr);
  // Compared byte for byte, so drawing an unchanged scene again must give exactly the same
  // picture.
  EXPECT_EQ(draw(), before) << "the highlight goes with the focus";
}

TEST_F(FeedbackViewTest, AReleasedCutScenePlaysOnWithoutTheView) {
  EXPECT_EQ(view::view_source(*fx.engine).object, &o("player/eye_cam"));
  o("intro").SetActive(true);
  EXPECT_EQ(view::view_source(*fx.engine).kind, view::ViewSource::CutScene);
  // Releasing gives up only the view. The scene's ten seconds go on, and the player's camera takes
  // over at once.
  o("intro").get<CutScene>()->release_view();
  EXPECT_TRUE(o("intro").get<CutScene>()->playing());
  EXPECT_EQ(view::view_source(*fx.engine).object, &o("player/eye_cam"));
  // Switching it off and on starts it afresh, which must also undo the release.
  o("intro").SetActive(false);
  o("intro").SetActive(true);
  EXPECT_EQ(view::view_source(*fx.engine).kind, view::ViewSource::CutScene) << "played again, it takes the view again";
}

TEST_F(FeedbackViewTest, TheCatchLooksAtTheTeacherWhoCaughtThePlayerEvenOnceSheIsHidden) {
  o("teacher").transform().set_position({2, 0, -1});
  fx.engine->frame();  // her eyes report from where she stands now
  Feedback::caught(o("teacher"));
  // She is hidden only after the catch is reported, so the camera has to keep aiming at her
  // although she is no longer active.
  o("teacher").SetActive(false);
  render::Camera c = view::scene_camera(*fx.engine);
  glm::vec3 to_her = glm::normalize(glm::vec3(2, 1.3f, -1) - c.position);  // just below her eyes
  // A dot product of 0.98 between unit vectors allows about 11 degrees off the aim.
  EXPECT_GT(glm::dot(render::forward(c), to_her), 0.98f);
  render::Frame f = view::build_frame(*fx.engine);
  // The teacher is the only capsule in the scene, so any capsule in the frame is her figure.
  EXPECT_TRUE(std::any_of(f.items.begin(), f.items.end(), [](auto& it) { return it.primitive == render::Primitive::Capsule; }))
      << "her figure stays in sight";
}

TEST_F(FeedbackViewTest, ASightingFreezesTheSecondsBeforeItAndLivesThroughOneSceneSwitch) {
  for (int i = 0; i < 400; ++i) sight(i == 399);  // 6.7 s of looking, the player seen in the last frame only
  ASSERT_TRUE(Feedback::has_sighting());
  const SightingClip& clip = *fx.engine->feedback().clip();
  EXPECT_LE(clip.duration(), FeedbackState::kRingSeconds + 1e-6);
  // The looking went on for longer than the ring holds, so the clip must be nearly full, with its
  // oldest samples dropped.
  EXPECT_GT(clip.duration(), 3.9);
  EXPECT_TRUE(clip.samples.back().sees);
  // The clip starts seconds before the sighting, when the player was not yet seen.
  EXPECT_FALSE(clip.samples.front().sees);
  EXPECT_TRUE(std::any_of(clip.set.begin(), clip.set.end(), [](auto& s) { return s.kind == ShapeKind::Box; })) << "the room";
  EXPECT_FALSE(std::any_of(clip.set.begin(), clip.set.end(), [](auto& s) { return s.kind == ShapeKind::Capsule; }))
      << "she is not part of the set: it is seen from her eyes";

  fx.engine->load_scene_now("room");
  ASSERT_TRUE(Feedback::has_sighting()) << "the screen after the level can play it";
  Feedback::play_sighting();
  EXPECT_TRUE(Feedback::sighting_playing());
  render::Frame f = view::build_frame(*fx.engine);
  EXPECT_NEAR(f.camera.position.z, -8.f, 1e-4) << "from her eyes";
  // Six seconds of frames, longer than the clip takes to play.
  for (int i = 0; i < 60 * 6; ++i) fx.engine->frame();
  EXPECT_FALSE(Feedback::sighting_playing()) << "it ends by itself";
  // The second switch since the sighting drops the clip, which had survived the first.
  fx.engine->load_scene_now("room");
  EXPECT_FALSE(Feedback::has_sighting());
}

}  // namespace
}  // namespace ph
