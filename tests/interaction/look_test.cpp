// The look-at ray: the real physics ray from a camera onto tagged boxes at measured distances.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace ph;
using nlohmann::json;
using CR = camera_raycast;
using DC = DoorControl;

namespace {

constexpr float kEyeZ = -10.f;

// The eye at (0, 1.6, -10) looks along -Z; "target" is a thin box whose near face is `distance` away.
json look_scene(const std::string& tag, float distance) {
  return json::array({
      {{"name", "eye"}, {"position", {0, 1.6, kEyeZ}},
       {"components", {{{"type", "camera_raycast"}, {"t_total_stars", "stars_text"}, {"t_totStarMain", "stars_main"}}}}},
      {{"name", "target"}, {"tag", tag}, {"position", {0, 1.6, kEyeZ - distance - 0.1f}},
       {"shape", {{"kind", "box"}, {"size", {1, 1, 0.2}}}}},
      {{"name", "stars_text"}, {"ui", {{"kind", "text"}}}},
      {{"name", "stars_main"}, {"ui", {{"kind", "text"}}}},
      {{"name", "zone"}, {"tag", "door5"}, {"position", {5, 1, 0}}, {"collider", {{"trigger", true}, {"size", {2, 2, 2}}}}},
  });
}

struct Look {
  std::unique_ptr<test::InteractionScene> s;
  Look(const std::string& tag, float distance, int level = 1) {
    s = std::make_unique<test::InteractionScene>(look_scene(tag, distance));
    PlayerPrefs::SetInt("SelectLevel", level);
    s->f.engine->run_frames(2);
  }
  GameObject& target() { return s->f.obj("target"); }
  void frames(int n = 1) { s->f.engine->run_frames(static_cast<uint64_t>(n)); }
};

}  // namespace

TEST(LookReach, TagsCountWithinTheirReachAndLevel) {
  struct Case {
    const char* tag;
    float distance;
    int level;
    bool* flag;  // null: no flag may be raised
  };
  const Case cases[] = {
      {"newspaper", 1.0f, 1, &CR::is_newspaper_detect},
      {"newspaper", 2.0f, 1, &CR::is_newspaper_detect},
      {"newspaper", 2.01f, 1, nullptr},
      {"Fire", 2.0f, 28, &CR::is_L28Fire},
      {"saw chair", 1.5f, 18, &CR::is_L18sawPlacementDetect},
      {"mouse_trap", 2.01f, 1, &CR::is_mousetrap_detect},
      {"mouse_trap", 2.5f, 1, &CR::is_mousetrap_detect},
      {"mouse_trap", 2.51f, 1, nullptr},
      {"hammer", 1.0f, 3, &CR::is_hammer_detect},
      {"hammer", 1.0f, 4, &CR::is_M2hammer_detect},
      {"hammer", 1.0f, 8, nullptr},
      {"dress", 1.0f, 4, &CR::is_M2dress_detect},
      {"dress", 1.0f, 3, nullptr},
      {"Mouse_trap", 1.0f, 1, nullptr},  // tags compare exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.distance) + " in level " + std::to_string(c.level));
    Look l(c.tag, c.distance, c.level);
    if (c.flag) {
      EXPECT_TRUE(*c.flag);
      EXPECT_EQ(CR::raised_count(), 1);
      EXPECT_TRUE(l.s->dc().button_lit());
    } else {
      EXPECT_EQ(CR::raised_count(), 0);
      EXPECT_FALSE(l.s->dc().button_lit());
    }
  }
}

TEST(Look, TheSkyChangesNothingAWallDarkensAndLowersEverything) {
  Look l("pickSalt", 1.5f);
  ASSERT_TRUE(CR::is_saltShaker_detect);
  GameObject& eye = l.s->f.obj("eye");
  eye.transform().set_euler_angles({89, 0, 0});  // at the sky
  l.frames(3);
  EXPECT_TRUE(CR::is_saltShaker_detect);
  EXPECT_TRUE(l.s->dc().button_lit());

  eye.transform().set_euler_angles({0, 0, 0});
  l.target().set_tag("Untagged");  // now a plain wall
  l.frames();
  EXPECT_EQ(CR::raised_count(), 0);
  EXPECT_FALSE(l.s->dc().button_lit());
}

TEST(Look, FromOneThingStraightToAnotherBothFlagsStayAndTheTelevisionDropsTheHammer) {
  Look l("hammer", 1.0f, 3);
  l.target().set_tag("tele");
  l.frames();
  EXPECT_TRUE(CR::is_tele_detect);
  EXPECT_FALSE(CR::is_hammer_detect);
  l.target().set_tag("pizza");
  l.frames();
  EXPECT_TRUE(CR::is_tele_detect);
  EXPECT_TRUE(CR::is_M2pizza_detect);
}

// Looking away from an item lowers the flags but a door zone the player stands in keeps the
// button lit and the door usable; without a zone, a wall seen first leaves a zone-lit button alone.
TEST(Look, LookingAwayInsideADoorZoneKeepsTheDoorUsable) {
  Look l("Untagged", 1.0f);
  l.s->f.obj("player").transform().set_position({5, 1, 0.2f});
  l.frames(2);
  ASSERT_TRUE(l.s->dc().zone_entered("door5"));
  EXPECT_TRUE(l.s->dc().button_lit());  // the wall seen first changes nothing

  l.target().set_tag("chalk");
  l.frames();
  ASSERT_TRUE(CR::is_L12ChalkDetect);
  l.target().set_tag("Untagged");
  l.frames();
  EXPECT_FALSE(CR::is_L12ChalkDetect);
  EXPECT_TRUE(l.s->dc().button_lit());
  l.s->press();
  EXPECT_TRUE(l.s->dc().door_open("door5"));
  EXPECT_TRUE(l.s->item("door5").get<Animator>()->GetBool("open"));
}

TEST(Look, EveryTagOfTheTableRaisesItsOwnFlag) {
  for (int r = 0; r < CR::kFlagCount; ++r) {
    const CR::Row& row = CR::rows()[r];
    Look l(std::string(row.tag), 1.0f, row.level ? row.level : 1);
    SCOPED_TRACE(std::string(row.tag));
    EXPECT_TRUE(*row.flag);
    EXPECT_EQ(CR::raised_count(), 1);
  }
  EXPECT_EQ(CR::rows()[0].tag, "r_almari_door");
  EXPECT_EQ(CR::rows()[CR::kFlagCount - 1].tag, "Fire");
}

TEST(Stars, CountedOnceStoredAtOnceShownAndAStarWithoutColliderIsNotCounted) {
  Look l("Untagged", 1.5f);
  PlayerPrefs::SetInt("TotalStars", 7);
  l.target().add<Animator>()->set_enabled(false);
  l.target().set_tag("stars");
  l.frames();
  EXPECT_EQ(CR::i_stars, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalStars"), 8);
  EXPECT_TRUE(l.target().get<Animator>()->enabled());
  EXPECT_EQ(l.s->f.get<Text>("stars_text").text(), "8");
  EXPECT_EQ(l.s->f.get<Text>("stars_main").text(), "8");
  l.frames(5);  // untagged, its collider off: seen through, never counted again
  EXPECT_EQ(CR::i_stars, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalStars"), 8);
  EXPECT_EQ(l.target().tag(), "Untagged");
  EXPECT_FALSE(l.target().get<Collider>()->enabled());
  EXPECT_FALSE(l.s->dc().button_lit());

  // A star whose collider is already off: untagged, nothing counted.
  GameObject& other = l.s->f.obj("stars_text");
  other.set_tag("stars");
  Collider* off = other.add<Collider>();
  off->set_enabled(false);
  RaycastHit hit;
  hit.collider = off;
  hit.distance = 1.f;
  l.s->f.obj("eye").get<camera_raycast>()->look(hit);
  EXPECT_EQ(other.tag(), "Untagged");
  EXPECT_EQ(CR::i_stars, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalStars"), 8);
}
