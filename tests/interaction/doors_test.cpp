// Door zones, the door part of the press, the level-4 lock and the cupboard doors, with the
// player's collider walking into real trigger zones.
#include <gtest/gtest.h>

#include "engine/input_state.h"
#include "fixture.h"

using namespace ph;
using nlohmann::json;
using CR = camera_raycast;
using DC = DoorControl;

namespace {

json zone(const std::string& name, const std::string& tag, float x, float width = 2.f) {
  return {{"name", name}, {"tag", tag}, {"position", {x, 1, 20}}, {"collider", {{"trigger", true}, {"size", {width, 2, 2}}}}};
}

// Zones in a row along x at z = 20; "door1" and "door3" overlap between x = 10 and 11.
json zones() {
  return json::array({zone("z_door1", "door1", 10), zone("z_door3", "door3", 11.f), zone("z_main_door", "main_door", 20),
                      zone("z_door2", "door2", 25), zone("z_gate", "main_gait", 30), zone("z_top", "top_door4", 35)});
}

struct Doors : ::testing::Test {
  test::InteractionScene s{zones()};
  void stand_at(float x) {
    s.f.obj("player").transform().set_position({x, 1, 20});
    s.f.engine->run_frames(2);
  }
  void away() { stand_at(-20); }
  Animator& anim(const char* door) { return *s.item(door).get<Animator>(); }
};

}  // namespace

TEST_F(Doors, TwoZonesAtOnceServeTheFirstDoorAndLeavingOneKeepsTheOther) {
  stand_at(10.5f);  // in door1 and door3
  EXPECT_TRUE(s.dc().zone_entered("door1"));
  EXPECT_TRUE(s.dc().zone_entered("door3"));
  s.press();
  EXPECT_TRUE(s.dc().door_open("door1"));
  EXPECT_FALSE(s.dc().door_open("door3"));
  EXPECT_TRUE(s.f.engine->log_lines().back().find("Door 1 open") != std::string::npos);

  stand_at(11.8f);  // door1's zone left, door3's still held
  EXPECT_FALSE(s.dc().zone_entered("door1"));
  EXPECT_TRUE(s.dc().zone_entered("door3"));
  EXPECT_TRUE(s.dc().button_lit());
  s.press();
  EXPECT_TRUE(s.dc().door_open("door3"));

  away();
  EXPECT_FALSE(s.dc().in_door_zone());
  EXPECT_FALSE(s.dc().button_lit());
  EXPECT_EQ(s.f.get<Image>("hud/img_centre").image_colour(), (Vec4{1, 1, 1, 1}));
}

TEST_F(Doors, EachDoorSwingsWithItsOwnAnimationAndBackOnTheNextPress) {
  stand_at(20);
  s.press();
  EXPECT_TRUE(anim("main_door").GetBool("is_door_open"));
  EXPECT_FALSE(anim("main_door").GetBool("is_door_close"));
  s.press();
  EXPECT_FALSE(anim("main_door").GetBool("is_door_open"));
  EXPECT_TRUE(anim("main_door").GetBool("is_door_close"));

  stand_at(25);
  s.press();
  EXPECT_EQ(anim("door2").current_state(), "open");
  s.press();
  EXPECT_EQ(anim("door2").current_state(), "close");

  stand_at(30);
  s.press();
  EXPECT_EQ(anim("main_gate").current_state(0), "lhsopen");
  EXPECT_EQ(anim("main_gate").current_state(1), "rhsopen");

  stand_at(35);
  s.press();
  EXPECT_TRUE(anim("top_door4").GetBool("is_door_open"));
  EXPECT_EQ(s.plays("sounds/doorClose"), 6);
}

TEST_F(Doors, LevelFourMainDoorWaitsForTheHammerThenTheStrikeThenOpens) {
  PlayerPrefs::SetInt("SelectMode", 1);
  PlayerPrefs::SetInt("SelectLevel", 4);
  stand_at(20);
  EXPECT_FALSE(s.dc().zone_entered("main_door"));
  EXPECT_FALSE(s.dc().button_lit());

  away();
  DC::is_M2hammer_pick = true;
  s.item("hammer_in_hand").SetActive(true);
  stand_at(20);
  ASSERT_TRUE(s.dc().button_lit());
  s.press();  // strikes the lock, the door stays shut
  EXPECT_FALSE(s.dc().door_open("main_door"));
  EXPECT_TRUE(DC::is_lockBreak);
  EXPECT_TRUE(anim("anim_hand").GetBool("is_attack"));
  EXPECT_FALSE(s.dc().button_lit());
  EXPECT_EQ(s.plays("sounds/doorClose"), 0);

  s.seconds(0.55f);  // M2LockBreak
  EXPECT_FALSE(anim("anim_hand").GetBool("is_attack"));
  EXPECT_TRUE(s.animating("doorLock"));
  EXPECT_FALSE(s.item_shown("hammer_in_hand"));
  EXPECT_EQ(s.typed(), "Now Find the dress from ground floor Sofa.");
  EXPECT_FALSE(s.dc().button_lit());

  s.seconds(1);  // HideDoorLock
  EXPECT_TRUE(s.dc().button_lit());
  EXPECT_FALSE(s.item_shown("doorLock"));
  s.press();
  EXPECT_TRUE(s.dc().door_open("main_door"));
}

TEST_F(Doors, LevelFourDoorTwoSoundsOnTheStrikeAndTheLightComesBackAfterWalkingAway) {
  PlayerPrefs::SetInt("SelectMode", 1);
  PlayerPrefs::SetInt("SelectLevel", 4);
  DC::is_M2hammer_pick = true;
  stand_at(25);
  s.press();
  EXPECT_FALSE(s.dc().door_open("door2"));
  EXPECT_EQ(s.plays("sounds/doorClose"), 1);
  away();
  s.seconds(1.6f);
  EXPECT_TRUE(s.dc().button_lit());  // HideDoorLock lights it wherever the player is
}

TEST_F(Doors, InAnyOtherLevelTheMainDoorAndDoorTwoSwingAtOnce) {
  for (auto [mode, level] : {std::pair{1, 5}, {-1, 4}}) {
    PlayerPrefs::SetInt("SelectMode", mode);
    PlayerPrefs::SetInt("SelectLevel", level);
    stand_at(20);
    bool was = s.dc().door_open("main_door");
    s.press();
    EXPECT_NE(s.dc().door_open("main_door"), was);
    away();
  }
}

TEST_F(Doors, AnUntaggedDoorTwoNoLongerRegisters) {
  s.f.obj("z_door2").set_tag("Untagged");
  stand_at(25);
  EXPECT_FALSE(s.dc().in_door_zone());
  EXPECT_FALSE(s.dc().button_lit());
}

TEST_F(Doors, CupboardDoorsByLookLeftFirstAndTheZoneBeforeAnItem) {
  s.dc().show_btn_img(true);
  CR::is_leftAlmaridoor = CR::is_righAlmaridoor = true;
  s.press();
  EXPECT_TRUE(s.dc().door_open("l_almari_door"));
  EXPECT_FALSE(s.dc().door_open("r_almari_door"));
  CR::is_leftAlmaridoor = false;
  s.press();
  EXPECT_TRUE(s.dc().door_open("r_almari_door"));
  EXPECT_TRUE(anim("r_almari_door").GetBool("is_door_open"));

  // In a zone while looking at an item: the door swings, the item is left alone.
  CR::is_righAlmaridoor = false;
  CR::is_mousetrap_detect = true;
  stand_at(10);
  s.press();
  EXPECT_TRUE(s.dc().door_open("door1"));
  EXPECT_FALSE(s.animating("mouse_trap"));
}

// The window turns E and the gamepad's A into the platform's action input; DoorControl reads it.
TEST_F(Doors, TheActionKeyOrGamepadButtonPressesTheActionButton) {
  stand_at(10);
  input_state().pressed.insert("e");
  s.f.engine->run_frames(1);
  EXPECT_TRUE(s.dc().door_open("door1"));
  input_state().action = true;
  s.f.engine->run_frames(1);
  EXPECT_FALSE(s.dc().door_open("door1"));
  s.f.engine->run_frames(2);  // nothing pressed since: the door stays
  EXPECT_FALSE(s.dc().door_open("door1"));
}

TEST_F(Doors, StartPublishesTheControllerWithTheButtonDark) {
  EXPECT_EQ(DC::Instance.get(), &s.dc());
  EXPECT_FALSE(s.dc().button_lit());
  EXPECT_FALSE(s.f.get<Button>("hud/b_door").pressable());
  s.dc().show_btn_img(true);
  EXPECT_EQ(s.f.get<Image>("hud/img_centre").image_colour(), (Vec4{1, 0, 0, 1}));
}

// The level controller untags door 2 while the player may stand in its zone: leaving still lets go.
TEST_F(Doors, AZoneUntaggedWhileInsideIsStillLeft) {
  stand_at(25);
  ASSERT_TRUE(s.dc().zone_entered("door2"));
  s.f.obj("z_door2").set_tag("Untagged");
  away();
  EXPECT_FALSE(s.dc().in_door_zone());
  EXPECT_FALSE(s.dc().button_lit());
}
