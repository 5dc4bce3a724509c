// The staging loop on a probe component: waits go on as a routine on game time, the words act on
// the owner's fields, and a field the scene left empty is reported once, not every frame.
#include <gtest/gtest.h>

#include "level/camera_follow.h"
#include "level/staging_words.h"
#include "teacher/fixture.h"

using namespace teacher_test;

namespace {

class stage_probe : public ph::Behaviour<stage_probe> {
 public:
  static constexpr const char* kTypeName = "stage_probe";
  ph::Ref<ph::GameObject> prop, missing, cam;
  ph::Ref<ph::AudioSource> bell;
  bool rung = false;
  int count = 0;

  void Update() override {
    using Staged = stage_probe;
    // Both rows act on `missing`, which probe_scene() leaves unset. The plain row has it reported
    // once, and the optional row stays silent however many frames run.
    static constexpr staging::Action<Staged> every_frame[] = {HIDE(missing), staging::optional(HIDE(missing))};
    staging::run(*this, every_frame);
  }
  void sequence() {
    using Staged = stage_probe;
    // Rows run in order: those up to the first wait inside the call, the bell and `rung` at 0.5 s,
    // the hide and the camera offset at 1.5 s. The table is static, so it outlives the call while
    // the waits go on.
    static constexpr staging::Action<Staged> rows[] = {
        SHOW(prop), staging::log_number<Staged>("count ", &Staged::count), staging::wait(0.5f), PLAY(bell),
        SET(rung, true), staging::wait(1.f), HIDE(prop),
        staging::offset<Staged>(&Staged::cam, "cam", staging::X | staging::Z, {-2.f, 9.f, 4.f})};
    staging::run(*this, rows);
  }
  static void describe(ph::ClassBuilder<stage_probe>& c) {
    c.field("prop", &stage_probe::prop).field("missing", &stage_probe::missing).field("bell", &stage_probe::bell);
    c.field("cam", &stage_probe::cam).field("count", &stage_probe::count);
  }
};
PH_REGISTER(stage_probe)

json probe_scene() {
  return scene(json::array(
      {thing("prop", false), sound("bell"),
       {{"name", "cam"}, {"components", json::array({{{"type", "camera_follow"}, {"offset", v3(1, 1, 1)}}})}},
       {{"name", "probe"},
        {"components", json::array({{{"type", "stage_probe"},
                                     {"prop", "prop"},
                                     {"bell", "bell"},
                                     {"cam", "cam"},
                                     {"count", 7}}})}}}));
}

}  // namespace

TEST(Staging, ActionsBeforeAWaitRunAtOnceAndTheRestFollowOnGameTime) {
  World w(probe_scene());
  auto& p = w.get<stage_probe>("probe");
  double t0 = w.now();
  p.sequence();
  EXPECT_TRUE(w.obj("prop").active_self()) << "the first action runs inside the call";
  EXPECT_TRUE(w.logged_line("count 7"));
  EXPECT_FALSE(p.rung);
  double rung = w.run_until([&] { return p.rung; }, 2);
  // The change is seen only at a frame boundary, so the time may be one 1/60 s frame off; the 1e-6
  // allows for rounding.
  EXPECT_NEAR(rung - t0, 0.5, 1.0 / 60 + 1e-6);
  EXPECT_EQ(w.plays("bell"), 1);
  double hidden = w.run_until([&] { return !w.obj("prop").active_self(); }, 2);
  EXPECT_NEAR(hidden - rung, 1.0, 1.0 / 60 + 1e-6);
  // The row gives (-2, 9, 4) with the mask X | Z, and the scene starts the offset at (1, 1, 1). So
  // x and z are replaced, the 9 is dropped and y keeps its 1.
  EXPECT_EQ(w.get<camera_follow>("cam").offset, ph::Vec3(-2, 1, 4)) << "only the named axes move";
}

TEST(Staging, AFieldLeftEmptyIsReportedOnceAndAnOptionalOneNotAtAll) {
  World w(probe_scene());
  w.seconds(1);
  // One second is about 60 updates, so a report per frame would push the count far above 1.
  EXPECT_EQ(w.logged_count("missing is not set in the scene"), 1);
}
