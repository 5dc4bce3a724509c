// The autoplay bot's forecast of the teacher's sight: the rays it casts are remembered from one
// forecast to the next, and must be forgotten when something solid moves across them.
#include <gtest/gtest.h>

#include "app/autoplay_sight.h"
#include "teacher/fixture.h"
#include "teacher/madam_raycast.h"

using namespace teacher_test;

TEST(TeacherForecast, SightFollowsAWallThatMovesAcrossIt) {
  // She stands at the origin looking along +X, 10 m of sight; the wall stands across her line or
  // well aside of it.
  World w(scene({floor_slab(), player(v3(-5, 0, -5)),
                 {{"name", "eye"},
                  {"position", v3(0, 1.6f, 0)},
                  {"rotation", v3(0, 90, 0)},
                  {"components", json::array({{{"type", "madam_raycast"}, {"distance", 10}}})}},
                 wall("wall", v3(2.5f, 1.5f, 0), v3(0.2f, 3, 4))}));
  ph::TeacherWatch watch;
  struct Step {
    const char* what;
    float wall_z;
    bool seen_beyond;  // a spot 5 m ahead of her, past the wall's place
  };
  const Step steps[] = {{"across her line", 0.f, false},
                        {"moved aside", 10.f, true},
                        {"aside still", 10.f, true},
                        {"back across", 0.f, false},
                        {"a little aside, the line still blocked", 1.f, false},
                        {"aside again", -10.f, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    w.obj("wall").transform().set_position({2.5f, 1.5f, s.wall_z});
    for (int i = 0; i <= ph::TeacherWatch::kReactionFrames; ++i) {  // the bot reads what is 0.2 s old
      w.e().frame();
      watch.observe(w.e());
    }
    ph::Forecast f = watch.forecast(*w.e().navmesh(), 4.f);
    EXPECT_EQ(f.danger({5.f, 0.f, 0.f}, 1.f), s.seen_beyond);
    EXPECT_TRUE(f.danger({1.5f, 0.f, 0.f}, 1.f)) << "short of the wall she always sees";
    EXPECT_FALSE(f.danger({5.f, 0.f, 3.f}, 1.f)) << "off her line she never does";
  }
}

TEST(TeacherForecast, ADangerOnAWalksFirstLegIsTheWholeWalks) {
  // The bot drops a way round as soon as its first leg crosses her sight, before the second leg
  // is searched: that holds only while the walk's danger is the same whatever follows the leg.
  World w(scene({floor_slab(), player(v3(-5, 0, -5)),
                 {{"name", "eye"},
                  {"position", v3(0, 1.6f, 0)},
                  {"rotation", v3(0, 90, 0)},
                  {"components", json::array({{{"type", "madam_raycast"}, {"distance", 10}}})}}}));
  ph::TeacherWatch watch;
  for (int i = 0; i <= ph::TeacherWatch::kReactionFrames; ++i) {
    w.e().frame();
    watch.observe(w.e());
  }
  ph::Forecast f = watch.forecast(*w.e().navmesh(), 8.f);
  const std::vector<ph::Vec3> across{{4.f, 0.f, -3.f}, {4.f, 0.f, 3.f}};  // through her line at z = 0
  const float on_leg = f.first_danger(across, 2.6f, 0.f, 0.f);
  ASSERT_LT(on_leg, f.horizon());
  struct Then {
    const char* what;
    std::vector<ph::Vec3> rest;
    float stay;
  };
  const Then thens[] = {{"nothing after it, a wait at its end", {}, 1.2f},
                        {"away from her", {{-4.f, 0.f, 6.f}}, 0.f},
                        {"back onto her line, to wait there", {{6.f, 0.f, 0.f}}, 1.2f},
                        {"a leg of no length first", {{4.f, 0.f, 3.f}, {-4.f, 0.f, 6.f}}, 0.f}};
  for (const Then& t : thens) {
    SCOPED_TRACE(t.what);
    std::vector<ph::Vec3> walk = across;
    walk.insert(walk.end(), t.rest.begin(), t.rest.end());
    EXPECT_EQ(f.first_danger(walk, 2.6f, 0.f, t.stay), on_leg);
  }
  EXPECT_EQ(f.first_danger({{4.f, 0.f, 3.f}, {-4.f, 0.f, 6.f}}, 2.6f, 0.f, 0.f), f.horizon()) << "the leg away alone is clear";
}
