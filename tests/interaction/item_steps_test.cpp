// The item steps of DoorControl on a small scene: detection flags raised by hand, the press
// handler called, the engine's frames run through the delays.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"

using namespace ph;
using CR = camera_raycast;
using DC = DoorControl;

namespace {

struct Press {
  bool* flag;   // the detection flag the player would raise by looking
  float delay;  // until the step's last handler has run
};

struct Chain {
  int level;
  std::vector<Press> presses;
  bool* done;             // the level's completion flag on Player
  const char* last_text;  // the objective typed last ("" when the level's chain types none at the end)
};

const std::vector<Chain>& chains() {
  static const std::vector<Chain> c = {
      {1, {{&CR::is_mousetrap_detect, 1}, {&CR::is_newspaper_detect, 1}}, &Player::is_ratTrap_placed,
       "Now run out of the house"},
      {2, {{&CR::is_saltShaker_detect, 1}, {&CR::is_bowl_detect, 3}}, &Player::is_saltMixed,
       "Run Run Run… Don’t let angry Teacher to catch you"},
      {3, {{&CR::is_hammer_detect, 1}, {&CR::is_tele_detect, 0.5f}}, &Player::is_tvBreak,
       "You have done a huge loss. Don’t wait and out of house."},
      {4, {{&CR::is_M2hammer_detect, 1}, {&CR::is_M2dress_detect, 1}}, &Player::is_dressPicked,
       "God Job! Now Pick the dress and ruin her plans. and run away out of home"},
      {5, {{&CR::is_M2chilli_detect, 1}, {&CR::is_M2pizza_detect, 3}}, &Player::is_chilliMixed,
       "Go Go Go….!!!! Teacher is Behind you."},
      {6, {{&CR::is_M2oilBottle_detect, 1}, {&CR::is_M2oilPlace_detect, 3}}, &Player::is_oilDroped,
       "Don’t wait to see Teacher falling. Just run of here."},
      {7,
       {{&CR::is_M3Pin_detect, 1}, {&CR::is_M3Pinplaced_detect, 1}, {&CR::is_M3Pillow_detect, 1},
        {&CR::is_M3PillowPlaced_detect, 1}},
       &Player::is_pilloPlaced, "Run Away From Here As Soon As Possible"},
      {8, {{&CR::is_M3hammerDetect, 1}, {&CR::is_M3l2LockDetect, 1.5f}, {&CR::is_M3l2CatDetect, 1}},
       &Player::is_catPicked, "Run Away Toeards Main Door As Soon As Possible"},
      {9, {{&CR::is_M3sparkDetect, 0.5f}, {&CR::is_M3cakeDetect, 0.5f}}, &Player::is_SparklePlaced,
       "Run Away Toeards Main Door As Soon As Possible"},
      {10,
       {{&CR::is_M3glovesDetect, 1}, {&CR::is_M3spiderDetect, 1}, {&CR::is_M3bookPlaceDetect, 1},
        {&CR::is_M3bookDetect, 1}},
       &Player::is_bookPlaced, "Run Away Toeards Main Door As Soon As Possible"},
      {11, {{&CR::is_L11MobileDetect, 1}}, &Player::is_MobilePicked,
       "Run Away Toewrds Main Door Befor Teacher Reached In Room"},
      {12, {{&CR::is_L12ChalkDetect, 1}, {&CR::is_L12ChalkPlacementDetect, 1}}, &Player::is_ChalkPlace,
       "Run Away From House Now"},
      {13, {{&CR::is_L13PurseDetect, 1}}, &Player::is_PursePicked, "Run Away Toewrds Main Door Befor Teacher Finds You"},
      {14, {{&CR::is_L14UsbDetect, 1}, {&CR::is_L14UsbPlacementDetect, 1}}, &Player::is_USBPicked,
       "Now Hurry Get Out of the House"},
      {15, {{&CR::is_L15MakeUpDetect, 1}, {&CR::is_L15makeupPlacementDetect, 1}}, &Player::is_makeupPicked,
       "Now Hurry Get Out of the House"},
      {16, {{&CR::is_L16remoteDetect, 1}, {&CR::is_L16remotePlacementDetect, 1}}, &Player::is_remotePicked,
       "Keep Remote and Get Out of the House"},
      {17, {{&CR::is_L17ketchupDetect, 1}, {&CR::is_L17ketchupPlacementDetect, 1}}, &Player::is_ketchuppicked,
       "Hurry Run out of the House"},
      {18, {{&CR::is_L18sawDetect, 1}, {&CR::is_L18sawPlacementDetect, 1}}, &Player::is_sawpicked,
       "Now get out of the House As Soon As possible"},
      {19, {{&CR::is_L19NacklaceDetect, 1}}, &Player::is_necklacepicked,
       "Run Away Toewrds Main Door Befor Teacher Catches You"},
      {20, {{&CR::is_L20bagDetect, 1}, {&CR::is_L20bagPlacementDetect, 1}}, &Player::is_bagpicked,
       "Now get out of the House As Soon As possible"},
      {21, {{&CR::is_L21drillDetect, 1}, {&CR::is_L21trapDetct, 2}}, &Player::is_trapremoved,
       "Now Disarm the Trap Be Careful Trap is dangerous"},
      {22, {{&CR::is_L22keyDetect, 1}, {&CR::is_L22lockDetect, 2.5f}}, &Player::is_keypicked,
       "Now Unlock the lock of main door"},
      {23, {{&CR::is_L23computerDetect, 0}}, &Player::is_ComputerFound, ""},
      {24, {{&CR::is_L24ScrewDriverDetect, 1}, {&CR::is_L24FuseBoxDetect, 1}}, &Player::is_screwdriverpicked,
       "Now Go and see whats the Problem with fuse box in Top Floor"},
      {25, {{&CR::is_L25TapeDetect, 1}, {&CR::is_L25TapePlaceDetect, 1}}, &Player::is_tapepicked,
       "Now Go and Fix the Fuse Box"},
      {27, {{&CR::is_L27crowbarDetect, 1}, {&CR::is_L27crowbarPlaceDetect, 2.5f}}, &Player::is_crowbarpicked,
       "Now Go and use the CrowBar to remove wood Planks present at main door"},
      {28, {{&CR::is_L28Water, 1}, {&CR::is_L28Fire, 1}}, &Player::is_bucketpicked,
       "Now Go and use this Water to remove fire at main door"},
  };
  return c;
}

int frames(float seconds) { return static_cast<int>(seconds * 60.f + 0.5f); }

}  // namespace

// Each level's steps in order reach its completion flag exactly when the last handler's delay has
// run out, and not a frame before.
TEST(ItemSteps, EveryLevelsChainEndsInItsFlagAfterTheLastDelay) {
  for (const Chain& chain : chains()) {
    SCOPED_TRACE("level " + std::to_string(chain.level));
    test::InteractionScene s;
    for (size_t i = 0; i < chain.presses.size(); ++i) {
      const Press& p = chain.presses[i];
      *p.flag = true;
      s.dc().door_open_close();
      bool last = i + 1 == chain.presses.size();
      if (last && p.delay == 0) {
        // acts on the press itself
      } else if (last) {
        s.f.engine->run_frames(static_cast<uint64_t>(frames(p.delay) - 1));
        EXPECT_FALSE(*chain.done) << "one frame early";
        s.f.engine->run_frames(1);
      } else {
        EXPECT_FALSE(*chain.done) << "before the last step";
        s.f.engine->run_frames(static_cast<uint64_t>(frames(p.delay) + 1));
      }
    }
    EXPECT_TRUE(*chain.done);
    if (*chain.last_text) {
      EXPECT_EQ(s.typed(), chain.last_text);
    }
  }
}

TEST(ItemSteps, AStepWithoutItsConditionIsPassedOverAndTheEarlierStepWins) {
  test::InteractionScene s;
  CR::is_newspaper_detect = true;  // the newspaper, without the trap in hand
  s.dc().door_open_close();
  s.seconds(1.5f);
  EXPECT_FALSE(s.animating("news_paper"));
  EXPECT_FALSE(Player::is_ratTrap_placed);

  CR::is_M2chilli_detect = true;   // looked from the chilli straight onto the trap: both raised
  CR::is_mousetrap_detect = true;
  s.dc().door_open_close();
  EXPECT_TRUE(s.animating("mouse_trap"));
  EXPECT_FALSE(s.animating("M2Chillibottle"));
}

// A second press while the step's handler is pending does nothing for that step: the handler runs
// once, its text is typed once and its sound plays once.
TEST(ItemSteps, APressDuringThePendingHandlerDoesNotStartTheStepAgain) {
  struct Case {
    bool* flag;
    const char* shown_by_press;  // "" if the press only animates
    float delay;
  };
  for (const Case& c : {Case{&CR::is_mousetrap_detect, "", 1}, Case{&CR::is_L13PurseDetect, "ExitPoint", 1},
                        Case{&CR::is_L21drillDetect, "", 1}}) {
    test::InteractionScene s;
    *c.flag = true;
    s.dc().door_open_close();
    s.seconds(c.delay / 2);
    if (*c.shown_by_press) s.item(c.shown_by_press).SetActive(false);
    s.dc().door_open_close();
    s.seconds(c.delay * 2);
    EXPECT_EQ(s.plays("sounds/itemPick"), 1);
    if (*c.shown_by_press) {
      EXPECT_FALSE(s.item_shown(c.shown_by_press)) << "the press ran again";
    }
  }
  // The level-8 lock: no second strike while the lock is still falling.
  test::InteractionScene s;
  DC::is_M3l2hammer_pick = true;
  CR::is_M3l2LockDetect = true;
  s.dc().door_open_close();
  s.seconds(0.75f);           // M3l3LockBreak has run; m3l2HideDoorLock is pending
  CR::is_M3l2LockDetect = true;  // the lock is still in view
  s.dc().door_open_close();
  s.seconds(3);
  EXPECT_EQ(s.plays("sounds/itemPick"), 2);  // one from each of the two lock handlers, no more
}

TEST(ItemSteps, TheTelevisionBreaksOnce) {
  test::InteractionScene s;
  DC::is_hammer_pick = true;
  for (int i = 0; i < 2; ++i) {
    CR::is_tele_detect = true;
    s.dc().door_open_close();
    s.seconds(1);
  }
  EXPECT_EQ(s.plays("sounds/mirroBreak"), 1);
  EXPECT_TRUE(s.item_shown("break_screen"));
  EXPECT_FALSE(s.item_shown("simple_screen"));
}

TEST(ItemSteps, TheSecondStarOfLevelOneShowsOnlyOnAReplay) {
  for (auto [skip, shown] : {std::pair{0, false}, {1, true}, {2, false}}) {
    test::InteractionScene s;
    s.item("l1_Star2").SetActive(false);
    PlayerPrefs::SetInt("Level1Skp", skip);
    CR::is_mousetrap_detect = true;
    s.dc().door_open_close();
    s.seconds(1.1f);
    EXPECT_EQ(s.item_shown("l1_Star2"), shown) << "Level1Skp " << skip;
    EXPECT_FALSE(s.item_shown("l1_Star1"));
  }
}

TEST(ItemSteps, TheCupboardLockNeedsTheHammerThenOpensTheCupboard) {
  test::InteractionScene s;
  Animator& hand = *s.item("anim_hand").get<Animator>();
  CR::is_M3l2LockDetect = true;
  s.dc().door_open_close();
  EXPECT_FALSE(hand.GetBool("is_attack"));

  DC::is_M3l2hammer_pick = true;
  s.dc().show_btn_img(true);
  s.dc().door_open_close();
  EXPECT_TRUE(hand.GetBool("is_attack"));
  EXPECT_FALSE(s.dc().button_lit());
  s.seconds(0.55f);
  EXPECT_FALSE(hand.GetBool("is_attack"));
  EXPECT_TRUE(s.animating("m3l2lock"));
  EXPECT_FALSE(s.item_shown("hammer_in_hand"));
  EXPECT_FALSE(CR::is_M3l2LockDetect);
  EXPECT_TRUE(s.item_shown("m3l2lock"));
  s.seconds(1);
  EXPECT_FALSE(s.item_shown("m3l2lock"));
  EXPECT_TRUE(s.item("m3l2leftDoor").get<Animator>()->GetBool("is_door_open"));
  EXPECT_TRUE(s.item("m3l2rightDoor").get<Animator>()->GetBool("is_door_open"));
  EXPECT_EQ(s.typed(), "Now Pic This Cat Before Teacher Come");
}

// Seen from the lock's place, the falling lock keeps its flag up while the ray moves on to the
// cat: the press must take the cat, not strike the lock that is gone.
TEST(ItemSteps, AGoneCupboardLockIsNotStruckAgain) {
  test::InteractionScene s;
  Animator& hand = *s.item("anim_hand").get<Animator>();
  DC::is_M3l2hammer_pick = true;
  CR::is_M3l2LockDetect = true;
  s.dc().door_open_close();
  s.seconds(0.55f);
  CR::is_M3l2LockDetect = true;  // the ray sees the lock once more as it falls
  s.seconds(1);
  ASSERT_FALSE(s.item_shown("m3l2lock"));
  CR::is_M3l2CatDetect = true;
  s.dc().door_open_close();
  EXPECT_FALSE(hand.GetBool("is_attack"));
  EXPECT_TRUE(s.animating("cat_in_cupBoard"));
  s.seconds(1.1f);
  EXPECT_TRUE(Player::is_catPicked);
}

TEST(ItemSteps, TheKeypadOpensOnlyAfterTheCodeIsReadWhichTypesAtOnce) {
  test::InteractionScene s;
  s.item("lvl26pannel").SetActive(false);
  s.item("codescreen").SetActive(false);
  CR::is_L26codePlaceDetect = true;
  s.dc().door_open_close();
  EXPECT_FALSE(s.item_shown("lvl26pannel"));
  CR::is_L26codePlaceDetect = false;  // looked away

  CR::is_L26codeDetect = true;
  s.dc().door_open_close();
  EXPECT_TRUE(s.item_shown("codescreen"));
  EXPECT_FALSE(s.item_shown("pcscreen"));
  EXPECT_EQ(s.typed(), "Now Enter this 4 digit Code in digital lock at main door");
  CR::is_L26codeDetect = true;  // read again: nothing more
  s.dc().door_open_close();
  EXPECT_EQ(s.plays("sounds/itemPick"), 1);

  CR::is_L26codePlaceDetect = true;
  s.dc().door_open_close();
  EXPECT_TRUE(s.item_shown("lvl26pannel"));
  EXPECT_FALSE(s.item_shown("codeplace"));
  EXPECT_FALSE(CR::is_L26codePlaceDetect);
}

// Levels 1 to 8 leave the button lit at the press; from level 9 on the press darkens it.
TEST(ItemSteps, WhichPressesDarkenTheButton) {
  for (auto [flag, darkens] : {std::pair{&CR::is_mousetrap_detect, false}, {&CR::is_M3hammerDetect, false},
                               {&CR::is_M3sparkDetect, true}, {&CR::is_L12ChalkDetect, true},
                               {&CR::is_L28Water, true}, {&CR::is_L23computerDetect, true}}) {
    test::InteractionScene s;
    s.dc().show_btn_img(true);
    *flag = true;
    s.dc().door_open_close();
    EXPECT_EQ(s.dc().button_lit(), !darkens);
  }
}

TEST(ItemSteps, ExitPointIsHiddenAtStartAndShownByTheLevelsThatShowIt) {
  test::InteractionScene s;
  EXPECT_FALSE(s.item_shown("ExitPoint"));
  CR::is_L19NacklaceDetect = true;
  s.dc().door_open_close();
  EXPECT_TRUE(s.item_shown("ExitPoint"));  // at the press, before the necklace is in hand
  EXPECT_FALSE(Player::is_necklacepicked);
}

// Every step handler and lock handler named in the operation table has its row.
TEST(ItemSteps, EveryHandlerOperationHasItsRow) {
  test::InteractionScene s;
  for (const Operation& op : class_info_of<DoorControl>().operations) {
    if (op.name == "show_btn_img" || op.name == "door_open_close") continue;
    op.call(s.dc(), Arg{});
  }
  for (const std::string& line : s.f.engine->log_lines())
    EXPECT_EQ(line.find("no handler row"), std::string::npos) << line;
}
