// The teacher's figure: her motion follows the state her animator plays (with the real teacher's
// states and transitions), a planted foot stays where it is on the floor at any speed, and each
// motion shows in where her parts are.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/feedback.h"
#include "frontend/scene_view.h"
#include "platform/animator.h"
#include "platform/feedback.h"
#include "platform/figure.h"
#include "support/test_engine.h"

namespace {

using json = nlohmann::json;
using ph::Figure;
using Motion = Figure::Motion;
// Seconds in one engine frame. A speed times this is the distance she is moved per frame, so it
// has to match the step the engine takes.
constexpr float kFrame = 1.f / 60.f;

// The gameplay scene's own teacher templates, so the transitions tested are the shipped ones.
const json& templates() {
  // Parsed on the first call and kept for the whole test program; callers copy out of it and never
  // change it.
  static const json t = json::parse(ph::test::read_text(std::string(PH_SOURCE_SCENES) + "/sample/teacher.json"))["templates"];
  return t;
}

// Builds one scene object from a template's animator and figure only. Keys in extra are written
// last and replace those set here, so a "position" of 3, 0, 0 overrides the origin.
json teacher(const std::string& name, const char* tmpl, json extra = json::object()) {
  json o = {{"name", name}, {"position", {0, 0, 0}}, {"animator", templates()[tmpl]["animator"]},
            {"figure", templates()[tmpl]["figure"]}};
  for (auto& [k, v] : extra.items()) o[k] = v;
  return o;
}

// Turns a list of objects into a one-scene engine, loads it and runs one frame, so a test that
// then runs 30 frames has had 31.
struct Scene {
  ph::test::SceneFixture f;
  explicit Scene(json objects) : f({{"room", json{{"objects", objects}}.dump()}}) {
    f.engine->load_scene(0);
    f.engine->frame();
  }
  ph::GameObject& obj(std::string_view n) { return f.object(n); }
  Figure& fig(std::string_view n = "her") { return *obj(n).get<Figure>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) f.engine->frame();
  }
  // World position of one part's origin, taken from the translation column of its model matrix.
  // The parts are worked out anew on each call, so the answer belongs to the pose of the latest
  // frame; an index past the parts throws.
  ph::Vec3 at(Figure::PartIndex i, std::string_view n = "her") {
    std::vector<ph::FigurePart> parts;
    fig(n).world_parts(parts);
    return ph::Vec3(parts.at(static_cast<size_t>(i)).model[3]);
  }
};

}  // namespace

TEST(Figure, HerMotionFollowsTheAnimatorAndHoldsThere) {
  struct Step {
    // Parameters to set before the motion is checked. An empty list checks the motion that the
    // entry state itself gives.
    std::vector<std::pair<const char*, bool>> set;
    Motion expect;
  };
  struct Case {
    const char* tmpl;
    const char* entry;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      // the route follower's day: yawn, walk, pick the paper up, a chase during the pick, lost
      {"teacher", "yawn",
       {{{}, Motion::Yawn},
        {{{"is_walk", true}}, Motion::Walk},
        {{{"is_pick", true}}, Motion::Pick},
        {{{"is_run", true}}, Motion::Run},
        {{{"is_run", false}}, Motion::Pick},
        {{{"is_pick", false}}, Motion::Walk}}},
      // carrying the cake, then standing by the table
      {"teacher", "walk", {{{{"is_pick", true}}, Motion::Pick}, {{{"is_idle", true}}, Motion::Idle}}},
      // the sit-down routine: sits, then drinks while still seated
      {"teacher", "walk",
       {{{{"is_sit_on_chair", true}}, Motion::Sit}, {{{"is_drink", true}, {"is_drink2", true}}, Motion::Drink}}},
      {"teacher_seated", "sit", {{{}, Motion::Sit}, {{{"is_trap", true}}, Motion::Cry}}},
      {"teacher", "walk", {{{{"is_death", true}}, Motion::Death}, {{{"is_death", false}}, Motion::Idle}}},
  };
  for (const Case& c : cases) {
    json her = teacher("her", c.tmpl);
    // Replaces the template's entry state, so a case can begin in the middle of her day without
    // playing what leads up to it.
    her["animator"]["entry"] = {c.entry};
    Scene s(json::array({her}));
    auto* a = s.obj("her").get<ph::Animator>();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // Parameters stay as they are between steps. In the first case is_pick is still true when
      // is_run goes false, which is why she goes back to the pick and not to the walk.
      for (auto& [p, v] : c.steps[i].set) a->SetBool(p, v);
      // Two frames are allowed for the change to reach the figure. The ten after them catch a
      // state that is only passed through on the way to another.
      s.frames(2);
      EXPECT_EQ(s.fig().motion(), c.steps[i].expect) << c.tmpl << " from " << c.entry << ", step " << i;
      s.frames(10);
      EXPECT_EQ(s.fig().motion(), c.steps[i].expect) << c.tmpl << " from " << c.entry << ", step " << i << " holds";
    }
  }
}

TEST(Figure, APlantedFootStaysOnTheFloorWhileSheWalksOrRuns) {
  for (auto [speed, run] : {std::pair{0.5f, false}, {0.8f, true}, {1.5f, false}}) {
    Scene s(json::array({teacher("her", "teacher")}));
    s.obj("her").get<ph::Animator>()->SetBool("is_run", run);
    auto step = [&] {
      ph::Vec3 p = s.obj("her").transform().position();
      // At 1.5 m/s this is 0.025 m a frame. The test moves her itself, so the feet have to follow
      // how far she really went.
      s.obj("her").transform().set_position(p + ph::Vec3(0, 0, -speed * kFrame));  // she faces -Z
      s.frames(1);
    };
    for (int i = 0; i < 60; ++i) step();  // under way
    const float phase0 = s.fig().stride_phase();
    // The start values lie outside what a planted shoe gives, about 0.035, so the first measured
    // height replaces both.
    float worst_slide = 0, lowest = 1, highest_planted = 0;
    // Which foot is planted, well inside its half of the stride (none near the changeover).
    auto planted = [&]() -> int {
      // The left foot has the first half of the phase and the right foot the second. The margin of
      // 0.05 at each end returns -1, since the weight passes from foot to foot there.
      const float u = s.fig().stride_phase();
      return u > 0.05f && u < 0.45f ? Figure::kShoeL : u > 0.55f && u < 0.95f ? Figure::kShoeR : -1;
    };
    for (int i = 0; i < 180; ++i) {
      const int foot = planted();
      const ph::Vec3 before = foot < 0 ? ph::Vec3(0.f) : s.at(Figure::PartIndex(foot));
      step();
      // A frame counts only if the same foot is planted before and after the step. Otherwise the
      // distance would include a foot being swung forward, or compare two different feet.
      if (foot < 0 || planted() != foot) continue;
      const ph::Vec3 after = s.at(Figure::PartIndex(foot));
      // Only x and z count as sliding; height is checked apart through the highest and lowest
      // values.
      worst_slide = std::max(worst_slide, glm::length(glm::vec2(after.x - before.x, after.z - before.z)));
      highest_planted = std::max(highest_planted, after.y);
      lowest = std::min(lowest, after.y);
    }
    const float moved = speed * kFrame;
    // The limit is a share of her own movement: at 1.5 m/s she goes 0.025 m a frame, so the foot
    // may shift less than 0.00375 m.
    EXPECT_LT(worst_slide, moved * 0.15f) << "at " << speed << " m/s the planted foot moves with the floor, not her";
    EXPECT_LT(highest_planted - lowest, 0.01f) << "and stays down";
    EXPECT_NEAR(lowest, 0.035f, 0.01f) << "her sole on the floor";
    // One cycle is a left and a right step, hence two step lengths. At 1.5 m/s the 180 frames
    // cover 4.5 m.
    const float cycles = 180 * moved / (2 * s.fig().step_length());
    // The phase wraps at 1, so the difference is taken to the nearest whole cycle: 0.99 against
    // 0.01 counts as 0.02 apart, not 0.98.
    EXPECT_NEAR(std::remainder(phase0 + cycles - s.fig().stride_phase(), 1.f), 0.f, 0.02f) << "one stride per two steps' length";
  }
}

TEST(Figure, StandingSheKeepsHerFeetAndTurningOnTheSpotSheSteps) {
  Scene s(json::array({teacher("her", "teacher")}));
  // Lets her pose settle before the foot and phase are noted, as the next check allows the foot
  // only 0.0001 of movement.
  s.frames(30);
  const ph::Vec3 foot = s.at(Figure::kShoeL);
  const float phase = s.fig().stride_phase();
  s.frames(60);
  EXPECT_EQ(s.fig().stride_phase(), phase);
  EXPECT_LT(glm::length(s.at(Figure::kShoeL) - foot), 1e-4f);
  for (int i = 0; i < 60; ++i) {
    // Only the rotation changes here, never the position, so a change of phase can come from
    // nothing but the turning.
    s.obj("her").transform().set_rotation(ph::quat_from_yaw_pitch(static_cast<float>(i) * 1.5f, 0));
    s.frames(1);
  }
  EXPECT_NE(s.fig().stride_phase(), phase) << "her feet step round as she turns";
}

TEST(Figure, EachMotionShowsInWhereHerPartsAre) {
  using P = Figure::PartIndex;
  struct Case {
    const char* what;
    std::function<void(Scene&)> act;
    std::function<bool(Scene&)> holds;
  };
  // Makes an action that sets one animator parameter. The inner lambda copies the pointer, which
  // stays valid because the names are string literals.
  auto param = [](const char* p) { return [p](Scene& s) { s.obj("her").get<ph::Animator>()->SetBool(p, true); }; };
  auto y = [](Scene& s, P p) { return s.at(p).y; };
  const std::vector<Case> cases = {
      {"standing, her head is at her height", [](Scene&) {}, [&](Scene& s) { return std::abs(y(s, P::kHead) + 0.11f - 1.7f) < 0.05f; }},
      {"picking up, she bends to the floor", param("is_pick"),
       [&](Scene& s) { return y(s, P::kHead) < 1.2f && y(s, P::kHandL) < 0.45f && y(s, P::kHandR) < 0.45f; }},
      {"sitting, her thighs are on a seat, her feet on the floor before her", param("is_sit_on_chair"),
       [&](Scene& s) {
         // She faces -Z, so a smaller z is further ahead: the shoe has to be at least 0.3 in front
         // of the torso.
         return std::abs(y(s, P::kThighL) - 0.5f) < 0.04f && std::abs(y(s, P::kShoeL) - 0.035f) < 0.02f &&
                s.at(P::kShoeL).z < s.at(P::kTorso).z - 0.3f && y(s, P::kHead) < 1.35f;
       }},
      {"crying, her hands are at her face", param("is_trap"),
       [&](Scene& s) { return glm::length(s.at(P::kHandL) - s.at(P::kHead)) < 0.22f; }},
      {"dead, she lies on the floor", param("is_death"), [&](Scene& s) { return y(s, P::kHead) < 0.35f; }},
      {"reaching for the player, her hands are out in front at her chest",
       [](Scene& s) { s.fig().strike(Motion::Catch); },
       [&](Scene& s) { return s.at(P::kHandL).z < s.at(P::kHead).z - 0.4f && y(s, P::kHandL) > 1.0f; }},
  };
  for (const Case& c : cases) {
    // A new scene for each case, so no parameter or half-finished motion carries over from the one
    // before.
    Scene s(json::array({teacher("her", "teacher")}));
    c.act(s);
    // 90 frames are one and a half seconds, time for the blend into the motion to end before the
    // pose is judged.
    s.frames(90);
    EXPECT_TRUE(c.holds(s)) << c.what;
  }
  // The yawn is her first motion, with her hands over her head at its height.
  json yawning = teacher("her", "teacher");
  yawning["animator"]["entry"] = {"yawn"};
  Scene s(json::array({yawning}));
  // With the frame run by the scene's constructor this is about 1.2 s into the yawn; after the 120
  // frames below it is over 3 s, and the hands must be down.
  s.frames(70);
  EXPECT_GT(y(s, P::kHandL), y(s, P::kHead)) << "yawning";
  s.frames(120);
  EXPECT_LT(y(s, P::kHandL), 1.f) << "and down again after it";
}

TEST(Figure, RunningSheLeansAndTheScaleOfHerFollowsHerHeight) {
  Scene s(json::array({teacher("her", "teacher"), teacher("small", "teacher", {{"position", {3, 0, 0}}})}));
  // Set on the live component after loading, so the figure has to take up a new height while
  // running.
  s.obj("small").get<Figure>()->height = 1.2f;
  s.obj("her").get<ph::Animator>()->SetBool("is_run", true);
  s.frames(40);
  EXPECT_LT(s.at(Figure::kHead).z, s.at(Figure::kSkirt).z - 0.1f) << "her head ahead of her hips";
  // The head's origin is 0.11 below the top of a 1.7 figure, and that gap shrinks with her: 0.11 x
  // 1.2 / 1.7 is about 0.078, which puts the origin near 1.12.
  EXPECT_NEAR(s.at(Figure::kHead, "small").y + 0.11f * 1.2f / 1.7f, 1.2f, 0.04f);
}

TEST(Figure, TheViewDrawsHerPartsAndTheCatchKeepsHerReaching) {
  Scene s(json::array({teacher("her", "teacher")}));
  s.frames(2);
  const ph::render::Frame frame = ph::view::build_frame(*s.f.engine);
  // She is the only object in the scene that draws anything, so the item count has to equal her
  // part count exactly.
  EXPECT_EQ(frame.items.size(), static_cast<size_t>(Figure::kPartCount));
  ph::Feedback::caught(s.obj("her"));
  // Hidden straight after the catch and with no frame in between, so the pose checked below can
  // only come from what the catch itself kept.
  s.obj("her").SetActive(false);
  const auto& c = s.f.engine->feedback().last_catch();
  ASSERT_TRUE(c);
  ASSERT_EQ(c->figure.size(), static_cast<size_t>(Figure::kPartCount));
  const ph::Vec3 hand(c->figure[Figure::kHandR].model[3]), head(c->figure[Figure::kHead].model[3]);
  EXPECT_LT(hand.z, head.z - 0.4f) << "her arms out at the player in the picture that stays";
}

TEST(Figure, TheSightingReplayKeepsTheOtherTeachersPosedFigure) {
  // Both teachers get this same eye as a child, so having one does not tell them apart; what
  // matters is whose eye saw the player.
  const json eye = {{"name", "eye"}, {"position", {0, 1.6, 0}}, {"components", {{{"type", "madam_raycast"}, {"distance", 10}}}}};
  // The player stands 3 ahead of the first teacher, well inside the eye's distance of 10, with a
  // capsule for the ray to meet.
  const json player = {{"name", "player"}, {"tag", "Player"}, {"position", {0, 0, -3}},
                       {"collider", {{"shape", "capsule"}, {"size", {0.6, 1.8, 0.6}}, {"center", {0, 0.9, 0}}, {"kinematic", true}}}};
  Scene s(json::array({teacher("her", "teacher", {{"children", {eye}}}),
                       teacher("other", "teacher", {{"position", {3, 0, 0}}, {"children", {eye}}}), player}));
  s.frames(2);
  const auto& clip = s.f.engine->feedback().clip();
  ASSERT_TRUE(clip) << "she saw the player";
  const auto& kept = clip->samples.back().figures;
  ASSERT_EQ(kept.size(), 1u) << "the other teacher, not the one whose eyes the replay takes";
  std::vector<ph::FigurePart> parts;
  // The clip keeps a figure's pose and not its parts, so they are built from it here by the same
  // code that live figures can be compared with.
  Figure::parts_of(kept.front(), parts);
  ASSERT_EQ(parts.size(), static_cast<size_t>(Figure::kPartCount));
  // The x of 3 is what proves this is the second teacher; the first stands at the origin.
  EXPECT_LT(glm::length(ph::Vec3(parts[Figure::kHead].model[3]) - ph::Vec3(3, 1.55f, 0)), 0.05f) << "where she stood";
}
