// The teacher's part of the real gameplay scene: every walker and every route stands on the
// navigation mesh and can be walked, every sight ray sees, and the walkers are wired in.
#include <gtest/gtest.h>

#include <functional>
#include <glm/geometric.hpp>
#include <set>

#include "interaction/camera_raycast.h"
#include "level/level_handeling.h"
#include "level/player.h"
#include "platform/navigation.h"
#include "platform/prefs.h"
#include "support/test_engine.h"
#include "teacher/madam_raycast.h"
#include "teacher/path_follower.h"
#include "teacher/route_scripts.h"

namespace {

// A local static is made at the first call and lives until the program ends, so every GameScene in
// this run gets the same folder.
const ph::test::TempDir& data_dir() {
  static ph::test::TempDir d;  // shared: the navigation mesh is built once and cached there
  return d;
}

// Loads the game's real scene from the source folder and runs one frame, so that components have
// started before a test looks at them. It owns the engine, so pointers and references taken from
// the scene are valid only as long as it lives.
struct GameScene {
  std::unique_ptr<ph::Engine> e;
  GameScene() {
    ph::EngineOptions o;
    o.scenes_dir = PH_SOURCE_SCENES;
    o.data_dir = data_dir().path() / "data";
    o.log_to_stderr = false;
    // Done before each engine is made, since the tests here build many scenes in one process and
    // one must not pass its shared state to the next.
    ph::Registry::instance().reset_shared();
    e = std::make_unique<ph::Engine>(o);
    e->load_scene_now("sample scene");
    e->frame();
  }
};


struct Walk {
  std::string who;
  ph::Vec3 start;
  std::vector<ph::Ref<ph::GameObject>> path;
  // True for walkers that go back from the last waypoint to the first; false for the sequence
  // scripts, which walk their route once.
  bool loop;
};

// Gathers the routes of the three kinds of walking component into one list. Hidden objects have to
// be visited as well, because the in-play walkers and the sequences are inactive when the scene
// loads.
std::vector<Walk> walks(GameScene& scene) {
  std::vector<Walk> out;
  scene.e->for_each_object(
      [&](ph::GameObject& o) {
        for (auto& c : o.components()) {
          ph::Vec3 at = o.transform().position();
          if (auto* p = dynamic_cast<pathFollower*>(c.get())) out.push_back({o.path(), at, p->path, true});
          if (auto* p = dynamic_cast<l2_charWalk*>(c.get())) out.push_back({o.path(), at, p->path, true});
          if (auto* p = dynamic_cast<ph_teacher::route_view*>(c.get())) out.push_back({o.path(), at, p->route(), false});
        }
      },
      true);
  return out;
}

// Off the mesh by how much: horizontally and vertically.
std::string off_mesh(ph::Vec3 p) {
  // An empty string means that the point is on the mesh, so a failed comparison with "" prints the
  // reason. The two directions are judged apart: 4 cm sideways and 4 cm up passes, although the
  // straight distance is over 5 cm.
  auto q = ph::Navigation::nearest_point(p);
  if (!q) return "no navigation mesh near";
  ph::Vec3 d = *q - p;
  if (glm::length(ph::Vec3(d.x, 0, d.z)) > 0.05f || std::abs(d.y) > 0.05f)
    return "nearest mesh point is " + std::to_string(d.x) + ", " + std::to_string(d.y) + ", " + std::to_string(d.z) + " away";
  return "";
}

std::string str(ph::Vec3 p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")"; }

// The walkers of levels 2 to 28 as the level controller shows them, in level order.
std::vector<ph::Ref<ph::GameObject>> in_play_walkers(const level_handeling& lh) {
  // The order carries meaning: index i belongs to level i + 2, so M2l1 at index 2 is level 4 and
  // M3l4 at index 8 is level 10. The tests use the index to find the level's root and the player's
  // matching field.
  return {lh.l2_teacher_walk, lh.l3_teacher_walk, lh.M2l1_teacher_walk, lh.M2l2_teacher_walk, lh.M2l3_teacher_walk,
          lh.M3l1_teacher_walk, lh.M3l2_teacher_walk, lh.M3l3_teacher_walk, lh.M3l4_teacher_walk, lh.L11_teacher_walk,
          lh.L12_teacher_walk, lh.L13_teacher_walk, lh.L14_teacher_walk, lh.L15_teacher_walk, lh.L16_teacher_walk,
          lh.L17_teacher_walk, lh.L18_teacher_walk, lh.L19_teacher_walk, lh.L20_teacher_walk, lh.L21_teacher_walk,
          lh.L22_teacher_walk, lh.L23_teacher_walk, lh.L24_teacher_walk, lh.L25_teacher_walk, lh.L26_teacher_walk,
          lh.L27_teacher_walk, lh.L28_teacher_walk};
}

}  // namespace

TEST(TeacherScene, EveryWalkerHasAWalkableRouteOnTheNavigationMesh) {
  GameScene scene;
  auto all = walks(scene);
  // The sum is 46. It is a lower bound, so more walkers may be added, but a search that found few
  // or none cannot pass by checking nothing.
  ASSERT_GE(all.size(), 27u + 1u + 18u) << "27 in-play walkers, level 1's, 18 sequences";
  for (const Walk& w : all) {
    SCOPED_TRACE(w.who);
    EXPECT_EQ(off_mesh(w.start), "") << "start " << str(w.start);
    ASSERT_FALSE(w.path.empty());
    ph::Vec3 from = w.start;
    // The extra round checks the way back to the start of a loop. With three waypoints a looping
    // walker has four legs, the last from waypoint 2 to waypoint 0, while a sequence breaks off
    // after three.
    for (size_t i = 0; i <= w.path.size(); ++i) {
      if (i == w.path.size() && !w.loop) break;
      const auto& ref = w.path[i % w.path.size()];
      ASSERT_TRUE(ref) << "waypoint " << i << " missing";
      ph::Vec3 to = ref->transform().position();
      EXPECT_EQ(off_mesh(to), "") << ref->path() << " " << str(to);
      auto corners = ph::Navigation::find_path(from, to);
      ASSERT_FALSE(corners.empty()) << "no path from " << str(from) << " to " << ref->path();
      // A path can be found and still end before its goal, so its last corner has to lie within 10
      // cm of the waypoint.
      EXPECT_LT(glm::length(corners.back() - to), 0.1f) << "the path to " << ref->path() << " ends short, at " << str(corners.back());
      from = to;
    }
  }
}

TEST(TeacherScene, EveryInPlayWalkerSeesAndIsWiredIntoTheLevel) {
  GameScene scene;
  level_handeling* lh = scene.e->find_by_path("LevelController")->get<level_handeling>();
  Player* pl = scene.e->find_by_path("player")->get<Player>();
  ASSERT_TRUE(lh && pl);
  std::vector<ph::Ref<ph::GameObject>> in_play = in_play_walkers(*lh);
  // Listed in the same level order as in_play_walkers, because the two lists are compared index by
  // index.
  std::vector<ph::Ref<ph::GameObject>> hidden_at_exit = {pl->l2_char_Walk, pl->l3_char_Walk, pl->M2_l1_char_Walk,
      pl->M2_l2_char_Walk, pl->M2_l3_char_Walk, pl->M3_l1_char_Walk, pl->M3_l2_char_Walk, pl->M3_l3_char_Walk,
      pl->M3_l4_char_Walk, pl->L11_char_Walk, pl->L12_char_Walk, pl->L13_char_Walk, pl->L14_char_Walk, pl->L15_char_Walk,
      pl->L16_char_Walk, pl->L17_char_Walk, pl->L18_char_Walk, pl->L19_char_Walk, pl->L20_char_Walk, pl->L21_char_Walk,
      pl->L22_char_Walk, pl->L23_char_Walk, pl->L24_char_Walk, pl->L25_char_Walk, pl->L26_char_Walk, pl->L27_char_Walk,
      pl->L28_char_Walk};
  for (size_t i = 0; i < in_play.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 2));
    ASSERT_TRUE(in_play[i]);
    EXPECT_EQ(hidden_at_exit[i], in_play[i]) << "the ending hides the walker that plays";
    EXPECT_FALSE(in_play[i]->active_self()) << "shown by the level controller only";
    auto* eye = in_play[i]->get_in_children<madam_raycast>();
    // Only her direct children are searched for the eye, and a sight distance of zero counts as
    // not seeing.
    bool any = false;
    for (auto& c : in_play[i]->children())
      if (auto* m = c->get<madam_raycast>()) any = m->distance > 0;
    (void)eye;
    EXPECT_TRUE(any) << "her eye sees";
    auto* pf = in_play[i]->get<pathFollower>();
    auto* cw = in_play[i]->get<l2_charWalk>();
    // A walker is driven by one of two components, and each has its own field for the object shown
    // when she catches the player.
    ASSERT_TRUE(pf || cw);
    ph::Ref<ph::GameObject> caught = pf ? pf->level_endPlayer : cw->level_endPlayer;
    ASSERT_TRUE(caught);
    EXPECT_FALSE(caught->active_self());
    // The slash after the number matters: without it "level2" would also be found in the path of
    // level 21.
    EXPECT_NE(caught->path().find("level" + std::to_string(i + 2) + "/"), std::string::npos) << caught->path();
  }
  ASSERT_TRUE(lh->lvl1teacher);
  // Children are counted from zero, so 4 is the fifth. Adding or reordering children of this
  // object would change which one the release hides.
  ASSERT_NE(lh->lvl1teacher->child(4), nullptr) << "the release hides the fifth child";
  EXPECT_EQ(lh->lvl1teacher->child(4)->get<pathFollower>(), nullptr) << "not the walker itself";
}

// Each sequence of levels 2 to 10 in the real house: the opening stages its scene before the
// player is released, the final one before the player's ending timer runs out (levels 2 and 6
// are won by their final script, which the scene-flow scripts show).
TEST(TeacherScene, EverySequenceIsStagedInItsTime) {
  struct Sequence {
    const char* object;  // under levels/levelN
    double seconds;      // the opening's release time, or the ending's timer
  };
  struct Level {
    int level;
    Sequence opening, ending;
  };
  // A null object marks an ending that is not checked here, and the loop below skips it.
  const Level levels[] = {
      {2, {"l2_cut_scene", 27}, {nullptr, 0}},
      {3, {"l3_cut_scene", 20}, {"l3_finalCutScene", 12}},
      {4, {"M2l1_cut_scene", 12}, {"M2_l1_finalCutScene", 22}},
      {5, {"M2l2_cut_scene", 19}, {"M2_l2_finalCutScene", 25}},
      {6, {"M2l3_cut_scene", 27}, {nullptr, 0}},
      {7, {"M3l1_cut_scene", 18}, {"M3_l1_finalCutScene", 20}},
      {8, {"M3l2_cut_scene", 16}, {"M3_l2_finalCutScene", 15}},
      {9, {"M3l3_cut_scene", 15}, {"M3_l3_finalCutScene", 19}},
      {10, {"M3l4_cut_scene", 16.5}, {"M3_l4_finalCutScene", 20}},
  };
  for (const Level& l : levels) {
    // Each level gets a fresh scene, so timers and staging left by one level cannot affect the
    // next.
    GameScene s;
    // Set before the sequence is shown, as the stop of the level 3 opening depends on both mode
    // and level.
    ph::PlayerPrefs::SetInt("SelectMode", 1);
    ph::PlayerPrefs::SetInt("SelectLevel", l.level);
    std::string root = "levels/level" + std::to_string(l.level);
    // The level's root has to be active first, because a sequence under an inactive parent would
    // not run.
    s.e->find_by_path(root)->SetActive(true);
    for (const Sequence& q : {l.opening, l.ending}) {
      if (!q.object) continue;
      SCOPED_TRACE(q.object);
      ph::GameObject* seq = s.e->find_by_path(root + "/" + q.object);
      ASSERT_NE(seq, nullptr);
      seq->SetActive(true);
      ph_teacher::route_view* script = nullptr;
      for (auto& child : seq->children())
        for (auto& comp : child->components())
          if (auto* v = dynamic_cast<ph_teacher::route_view*>(comp.get())) script = v;
      ASSERT_NE(script, nullptr);
      // Half a second is kept in hand: the level 2 opening, released at 27 s, has to be stopped by
      // 26.5 s after it was shown.
      double end = s.e->game_time() + q.seconds - 0.5;
      while (s.e->game_time() < end && !script->stopped()) s.e->frame(1.0 / 20);  // coarse frames: a data check
      EXPECT_TRUE(script->stopped()) << "at count " << script->current_point() << " of " << script->route().size();
      seq->SetActive(false);  // as the level controller hides the opening
    }
  }
}

// She stands and turns round within her reach of each waypoint, looking over everything there: a
// thing the player has to use never lies inside that circle (level 8's hammer once lay at her
// turning point in the sport room, and no player could take it unseen).
TEST(TeacherScene, NothingThePlayerUsesLiesWhereSheTurnsRound) {
  GameScene scene;
  level_handeling* lh = scene.e->find_by_path("LevelController")->get<level_handeling>();
  ASSERT_TRUE(lh);
  std::set<std::string> tags;
  // The tags come from the table that the player's own ray uses, so a new kind of usable thing is
  // covered without a change here.
  for (int r = 0; r < camera_raycast::kFlagCount; ++r) tags.insert(std::string(camera_raycast::rows()[r].tag));
  std::vector<ph::Ref<ph::GameObject>> in_play = in_play_walkers(*lh);
  for (size_t i = 0; i < in_play.size(); ++i) {
    const int level = static_cast<int>(i) + 2;
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_TRUE(in_play[i]);
    auto* pf = in_play[i]->get<pathFollower>();
    auto* cw = in_play[i]->get<l2_charWalk>();
    ASSERT_TRUE(pf || cw);
    const auto& path = pf ? pf->path : cw->path;
    const float reach = pf ? pf->reachDistance : cw->reachDistance;
    // A std::function is used because the lambda has to call itself for the children. It does not
    // ask whether an object is active, so things that are hidden at first are checked too.
    std::function<void(const ph::GameObject&)> check = [&](const ph::GameObject& o) {
      if (tags.count(o.tag())) {
        ph::Vec3 at = o.transform().position();
        for (const auto& p : path) {
          ph::Vec3 turn = p->transform().position();
          // The distance is measured on the floor plan alone, and a height difference of 2 m or
          // more clears a thing, so that one on another storey does not count. A thing 0.6 m off
          // in x and 0.8 m in z is 1 m away.
          EXPECT_FALSE(glm::length(ph::Vec2(at.x - turn.x, at.z - turn.z)) < reach && std::abs(at.y - turn.y) < 2.f)
              << o.path() << " at " << str(at) << " lies where she turns round, at " << p->path();
        }
      }
      for (auto& c : o.children()) check(*c);
    };
    // The array is counted from zero, so level i + 2 is found at index i + 1; the first walker, of
    // level 2, goes with level[1].
    ASSERT_TRUE(lh->level[i + 1]);
    check(*lh->level[i + 1]);
  }
}
