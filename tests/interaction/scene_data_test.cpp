// The shipped gameplay scene holds what the interaction needs: every field of DoorControl set,
// tagged things the ray can hit, item animations off at start, held items hidden and out of the
// ray's way, each level's items under its own root, and the code screen showing the keypad's code.
#include <gtest/gtest.h>

#include <set>

#include "interaction/camera_raycast.h"
#include "interaction/door_control.h"
#include "interaction/door_control_tables.h"
#include "interaction/lvl26btns.h"
#include "level/level_handeling.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "engine/prefs/preference_store.h"
#include "support/test_engine.h"

using namespace ph;

namespace {

struct Shipped : ::testing::Test {
  test::TempDir data;
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    EngineOptions o;
    o.scenes_dir = PH_SOURCE_SCENES;
    o.data_dir = data.path();
    o.log_to_stderr = false;
    Registry::instance().reset_shared();
    engine = std::make_unique<Engine>(o);
    engine->load_scene_now("sample scene");
  }
  GameObject& at(const std::string& path) {
    GameObject* o = engine->find_by_path(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  std::vector<GameObject*> all() {
    std::vector<GameObject*> out;
    engine->for_each_object([&](GameObject& o) { out.push_back(&o); }, true);
    return out;
  }
};

std::set<std::string> interaction_tags() {
  std::set<std::string> tags;
  for (int r = 0; r < camera_raycast::kFlagCount; ++r) tags.insert(std::string(camera_raycast::rows()[r].tag));
  return tags;
}

}  // namespace

TEST_F(Shipped, EveryObjectFieldOfDoorControlIsSet) {
  DoorControl* dc = at("player").get<DoorControl>();
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(dc->b_door && dc->img_centre && dc->itemPick && dc->doorClose && dc->mirroBreak && dc->doorLockAud);
  int checked = 0;
  for (const FieldInfo& f : class_info_of<DoorControl>().fields) {
    if (f.type != "object reference") continue;
    ++checked;
    auto [a, b] = engine->aliases().equal_range("player." + f.name);  // made for every field the scene sets
    EXPECT_TRUE(a != b && a->second) << "DoorControl." << f.name << " is not set";
  }
  EXPECT_GT(checked, 100);  // the table was walked
  EXPECT_NE(at("player/player_camera").get<camera_raycast>(), nullptr);
}

TEST_F(Shipped, TaggedThingsCarryASolidColliderTheRayCanHit) {
  auto tags = interaction_tags();
  std::set<std::string> seen;
  for (GameObject* o : all()) {
    if (!tags.contains(o->tag())) continue;
    seen.insert(o->tag());
    Collider* c = o->get<Collider>();
    ASSERT_NE(c, nullptr) << o->path() << " (" << o->tag() << ") has no collider";
    EXPECT_FALSE(c->is_trigger) << o->path();
    EXPECT_TRUE(c->enabled()) << o->path();
  }
  EXPECT_EQ(seen, tags) << "some interaction tag is on no object of the house";
}

TEST_F(Shipped, ItemAnimationsAreOffUntilAStepSwitchesThemOn) {
  std::set<std::string> animated;
  auto collect = [&](std::span<const DoorControl::Action> actions) {
    for (const auto& a : actions)
      if (a.kind == DoorControl::Action::Kind::Animate) animated.insert(std::string(a.name));
  };
  for (auto table : {DoorTables::steps_1_12(), DoorTables::steps_13_28()})
    for (const auto& s : table) collect(s.press);
  for (auto table : {DoorTables::lock_handlers(), DoorTables::handlers_1_12(), DoorTables::handlers_13_28()})
    for (const auto& h : table) collect(h.actions);
  EXPECT_GT(animated.size(), 30u);
  for (const std::string& field : animated) {
    auto [a, b] = engine->aliases().equal_range("player." + field);
    ASSERT_NE(a, b) << field;
    GameObject* o = a->second.get();
    Animator* anim = o ? o->get<Animator>() : nullptr;
    ASSERT_NE(anim, nullptr) << field << " has no animator";
    EXPECT_FALSE(anim->enabled()) << field << "'s animator is on at start";
  }
}

TEST_F(Shipped, HeldItemsAreHiddenAndNeverInTheRaysWay) {
  GameObject& camera = at("player/player_camera");
  int held = 0;
  for (auto& child : camera.children()) {
    if (child->name() == "anim_hand") {
      ASSERT_NE(child->get<Animator>(), nullptr);
      EXPECT_TRUE(child->get<Animator>()->parameters.contains("is_attack"));
      continue;
    }
    ++held;
    EXPECT_FALSE(child->active_self()) << child->name();
    EXPECT_EQ(child->get<Collider>(), nullptr) << child->name();
  }
  EXPECT_EQ(held, 27);
}

// A level's tagged items sit under its own root, so every other level has them hidden.
TEST_F(Shipped, EachLevelsItemsAreUnderItsRoot) {
  // the house's cupboard doors; the main door's lock; the oil marker and the cake of levels 6, 9 and 10
  const std::set<std::string> shared = {"house", "manuallock", "M2l3_particle", "cake_onTable"};
  auto tags = interaction_tags();
  for (GameObject* o : all()) {
    if (!tags.contains(o->tag())) continue;
    std::string path = o->path();
    std::string root = path.substr(0, path.find('/'));
    if (shared.contains(root) || shared.contains(o->name())) continue;
    EXPECT_EQ(path.rfind("levels/level", 0), 0u) << path;
  }
}

// What the level controller shows when it releases the player is in view in that level, not
// under another level's hidden root.
TEST_F(Shipped, TheItemsShownAtTheReleaseAreInView) {
  struct Case {
    int level;
    std::vector<std::string> items;
  };
  for (const Case& c : {Case{6, {"M2l3_particle"}}, Case{9, {"M2l3_particle", "cake_onTable"}},
                        Case{10, {"M2l3_particle", "cake_onTable"}}}) {
    engine->prefs()->set_int("SelectMode", 1);
    engine->prefs()->set_int("SelectLevel", c.level);
    engine->load_scene_now("sample scene");
    engine->run_frames(2);
    level_handeling::is_time = true;  // the OK button's press
    engine->run_frames(2);
    ASSERT_TRUE(level_handeling::Instance);
    level_handeling::Instance->ShowPlayer();
    for (const std::string& name : c.items) {
      GameObject* o = GameObject::Find(name);
      ASSERT_NE(o, nullptr) << "level " << c.level << ": " << name << " is not shown";
      EXPECT_TRUE(o->active_in_hierarchy()) << "level " << c.level << ": " << o->path();
    }
  }
}

// Level 8's cupboard, shut, hides the cat from every place a player can look from: the cat is
// taken only once the lock is broken and the doors are open (its leaves once left a seam).
TEST_F(Shipped, TheShutCupboardHidesTheCat) {
  at("levels/level8").SetActive(true);
  engine->sync_physics();
  GameObject& cat = at("levels/level8/m3l2cupboard/cat_in_cupBoard");
  const Vec3 front = at("levels/level8/m3l2cupboard").transform().position();
  const Vec3 centre = cat.transform().position();
  std::vector<Vec3> aims;  // over the cat's front
  for (float sx : {-0.12f, 0.f, 0.12f})
    for (float sy : {-0.12f, 0.f, 0.12f}) aims.push_back(centre + Vec3(sx, sy, 0.f));
  // In front of it and beside it, out of its body.
  for (int ix = -100; ix <= 100; ++ix)
    for (float dz = 0.2f; dz >= -1.8f; dz -= 0.1f)
      for (float eye_height : {1.45f, 1.6f, 1.75f})
        for (Vec3 aim : aims) {
          if (std::abs(0.01f * static_cast<float>(ix)) < 0.8f && dz > -0.6f) continue;
          Vec3 eye = front + Vec3(0.01f * static_cast<float>(ix), eye_height, dz);
          auto hit = Physics::Raycast(eye, aim - eye, 2.f);
          ASSERT_FALSE(hit && hit->game_object() == &cat) << "seen from " << eye.x << ", " << eye.y << ", " << eye.z;
        }
}

TEST_F(Shipped, TheCodeScreenShowsTheKeypadsCode) {
  lvl26btns* keypad = at("keypad").get<lvl26btns>();
  ASSERT_NE(keypad, nullptr);
  const std::string& shown = at("LevelCanvas/canvas_/codescreen/code_text").get<Text>()->text();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(std::stoi(shown), keypad->originalcode);
  int buttons = 0;
  for (auto& child : at("LevelCanvas/canvas_/lvl26pannel").children())
    if (child->get<Button>()) ++buttons;
  EXPECT_EQ(buttons, 10);
}
