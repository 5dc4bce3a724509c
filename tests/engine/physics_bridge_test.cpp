// Colliders on scene objects: trigger and collision callbacks after the step, ray casts.
#include <gtest/gtest.h>

#include "platform/physics.h"
#include "support/test_engine.h"

using namespace ph;

namespace {
// The log that ties these tests together: the ZoneWatchers on zone, mover and wall all append to
// it from their callbacks, and the tests move the mover, run frames and compare the lines. It
// outlives each test, so the Contacts fixture empties it first.
std::vector<std::string> contacts;
}

class ZoneWatcher : public Behaviour<ZoneWatcher> {
 public:
  static constexpr const char* kTypeName = "ZoneWatcher";
  // Trigger lines give the other object's tag, collision lines its name; the expected strings
  // below depend on that difference.
  void OnTriggerEnter(Collider& other) override { contacts.push_back(game_object().name() + " enter " + other.game_object().tag()); }
  void OnTriggerExit(Collider& other) override { contacts.push_back(game_object().name() + " exit " + other.game_object().tag()); }
  void OnCollisionEnter(Collision& c) override { contacts.push_back(game_object().name() + " hit " + c.game_object()->name()); }
};
// The scene text names the class by its type string, so it must be registered before a room can
// load.
PH_REGISTER(ZoneWatcher)

namespace {

// Everything lies on one line at height 1, along x: eye at -8, mover at -5, the zone from -1 to 1,
// the wall's near face at 4.9. The eye is turned 90 degrees so that it looks towards the wall.
const char* kRoom = R"({"objects": [
  {"name": "zone", "tag": "main_door", "position": [0, 1, 0], "collider": {"trigger": true, "size": [2, 2, 2]},
   "components": [{"type": "ZoneWatcher"}]},
  {"name": "mover", "tag": "Player", "position": [-5, 1, 0], "collider": {"kinematic": true, "size": [0.5, 0.5, 0.5]},
   "components": [{"type": "ZoneWatcher"}]},
  {"name": "wall", "position": [5, 1, 0], "shape": {"kind": "box", "size": [0.2, 3, 4]}, "components": [{"type": "ZoneWatcher"}]},
  {"name": "eye", "position": [-8, 1, 0], "rotation": [0, 90, 0], "camera": {}}
]})";

struct Contacts : ::testing::Test {
  void SetUp() override { contacts.clear(); }
};

void step_to(test::SceneFixture& f, float x) {
  f.obj("mover").transform().set_position({x, 1, 0});
  f.engine->run_frames(2);  // at least one fixed step
}

}  // namespace

TEST_F(Contacts, TriggerEnterAndExitOnceEachWithTheOtherTag) {
  test::SceneFixture f({{"room", kRoom}});
  f.engine->load_scene(0);
  f.engine->frame();
  // The mover is 0.25 to each side of its centre, so it overlaps the zone from about x -1.25 to
  // 1.25, many steps long. It stops at 3, short of the wall, so no hit is logged.
  for (float x = -5; x <= 3; x += 0.25f) step_to(f, x);
  std::vector<std::string> want = {"zone enter Player", "mover enter main_door", "zone exit Player", "mover exit main_door"};
  EXPECT_EQ(contacts, want);
}

TEST_F(Contacts, HidingInsideAZoneSendsNoExitShowingAgainEnters) {
  test::SceneFixture f({{"room", kRoom}});
  f.engine->load_scene(0);
  f.engine->frame();
  step_to(f, 0);
  // Drops the lines of the entry made by the step to 0, leaving only what hiding and showing
  // cause.
  contacts.clear();
  f.obj("mover").SetActive(false);
  f.engine->run_frames(3);
  EXPECT_TRUE(contacts.empty());
  f.obj("mover").SetActive(true);
  f.engine->run_frames(3);
  EXPECT_EQ(contacts, (std::vector<std::string>{"zone enter Player", "mover enter main_door"}));
}

TEST_F(Contacts, CollisionBeginsOnceWhenAKinematicBodyTouchesASolid) {
  test::SceneFixture f({{"room", kRoom}});
  f.engine->load_scene(0);
  f.engine->frame();
  step_to(f, 3);
  contacts.clear();
  // The mover's leading edge meets the wall's face at 4.9 when its centre is at about 4.65. Frames
  // go on running while they touch, and a count of one shows that the hit is not sent again.
  for (float x = 4.5f; x <= 4.7f; x += 0.05f) step_to(f, x);
  EXPECT_EQ(std::count(contacts.begin(), contacts.end(), "wall hit mover"), 1);
  EXPECT_EQ(std::count(contacts.begin(), contacts.end(), "mover hit wall"), 1);
}

TEST_F(Contacts, RaysFromATransformAndFromACamera) {
  test::SceneFixture f({{"room", kRoom}});
  f.engine->load_scene(0);
  f.engine->frame();
  Transform& eye = f.obj("eye").transform();
  // The zone is a trigger: the ray passes it and the mover, moved between steps, is hit where it now is.
  f.obj("mover").transform().set_position({2, 1, 0});
  // From x -8 to the mover's centre at 2 is 10, less its half size of 0.25: the hit is at 9.75, so
  // a ray of 9.5 falls short.
  auto hit = Physics::Raycast(eye.position(), eye.forward(), 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->game_object()->name(), "mover");
  EXPECT_EQ(hit->tag(), "Player");
  EXPECT_NEAR(hit->distance, 10 - 0.25f, 1e-3);
  EXPECT_FALSE(Physics::Raycast(eye.position(), eye.forward(), 9.5f));  // beyond the maximum length

  f.obj("mover").get<Collider>()->set_enabled(false);
  // With the mover's collider off, the same line runs on to the wall, 12.9 away and within the 20
  // allowed.
  auto through_centre = Physics::Raycast(*f.obj("eye").get<Camera>(), {640, 360}, 20);
  ASSERT_TRUE(through_centre);
  EXPECT_EQ(through_centre->game_object()->name(), "wall");
  // Pixel row 0 is the top of the view. The wall's top is 1.5 above the eye at 12.9 away, under 7
  // degrees up, so this ray passes above it.
  EXPECT_FALSE(Physics::Raycast(*f.obj("eye").get<Camera>(), {640, 0}, 20));  // over the wall
}
