// The frame order, delayed calls, routines, time scale and scene loads, seen by components that
// record what they receive.
#include <gtest/gtest.h>

#include <functional>

#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "support/test_engine.h"

using namespace ph;

namespace {
// Shared by every Recorder in the program and filled in call order, so a position in it says what
// came first.
std::vector<std::string> events;
// Entries read like "a:Start@1": who, what, and the frame count at that moment. Tests match the
// whole text, or only its beginning when the frame does not matter.
void record(const std::string& who, const std::string& what) {
  events.push_back(who + ":" + what + "@" + std::to_string(Time::frameCount()));
}
}  // namespace

// A component that writes down each callback it gets. Its fields, set from the scene's JSON or
// from a test, choose whether it also starts routines, schedules a call or records the per-frame
// callbacks.
class Recorder : public Behaviour<Recorder> {
 public:
  static constexpr const char* kTypeName = "Recorder";
  std::string id = "r";
  bool routines = false;  // start the test routines in Start
  float delay = -1;       // Invoke("Ping", delay) in Start when >= 0
  bool trace = false;     // record the per-frame callbacks of the first two frames

  // The names given here are the keys a scene may use, as in "delay": 0 in the scene below.
  static void describe(ClassBuilder<Recorder>& c) {
    c.field("id", &Recorder::id).field("routines", &Recorder::routines).field("delay", &Recorder::delay);
    c.field("trace", &Recorder::trace);
  }
  void Awake() override { record(id, "Awake"); }
  void OnEnable() override { record(id, "OnEnable"); }
  void Start() override {
    record(id, "Start");
    // A delay of 0 still goes through the schedule: Ping runs after the updates of that same
    // frame, not inside Start. The default of -1 schedules nothing.
    if (delay >= 0) Invoke("Ping", delay);
    if (routines) {
      StartCoroutine(Frames());
      StartCoroutine(EndOfFrame());
    }
  }
  // Stops after frame 2, so long runs do not fill the list. A test that looks for an Update has to
  // do so within the first two frames.
  void FixedUpdate() override { if (trace && Time::frameCount() <= 2) record(id, "FixedUpdate"); }
  void Update() override { if (trace && Time::frameCount() <= 2) record(id, "Update"); }
  void LateUpdate() override { if (trace && Time::frameCount() <= 2) record(id, "LateUpdate"); }
  void OnDisable() override { record(id, "OnDisable"); }
  void OnDestroy() override { record(id, "OnDestroy"); }
  void Ping() { record(id, "Ping"); }
  void Pong() { record(id, "Pong"); }

  // The body runs up to its first co_await inside StartCoroutine, so "routine-begin" is recorded
  // before the next object's Start. The rest follows in the next frame, between Update and
  // LateUpdate.
  Routine Frames() {
    record(id, "routine-begin");
    co_await NextFrame{};
    record(id, "routine-next");
  }
  // Resumes in the frame it was started in, once LateUpdate has run.
  Routine EndOfFrame() {
    co_await WaitForEndOfFrame{};
    record(id, "end-of-frame");
  }
  // Waits in game time, which the time scale slows; the second argument has no effect.
  Routine Waits(float game, float real) {
    co_await WaitForSeconds{game};
    record(id, "game-wait");
    (void)real;
  }
  // Waits in real time, so it ends on schedule however small the time scale is.
  Routine RealWait(float real) {
    co_await WaitForSecondsRealtime{real};
    record(id, "real-wait");
  }
  // Never returns by itself, so ticks that cease show that something outside has stopped it.
  Routine Ticker() {
    for (;;) {
      co_await NextFrame{};
      record(id, "tick");
    }
  }
  // Invoke, IsInvoking and CancelInvoke take a method's name as text; these are the two names the
  // tests use.
  PH_OPERATIONS(Recorder, Ping, Pong)
};
PH_REGISTER(Recorder)

namespace {

// Object c is a child of b, so the order a, b, c shows a parent's components being called before
// its children's. The hidden object must record nothing until it is shown.
const char* kTwoObjects = R"({"objects": [
  {"name": "a", "components": [{"type": "Recorder", "id": "a", "routines": true, "delay": 0, "trace": true}]},
  {"name": "b", "children": [{"name": "c", "components": [{"type": "Recorder", "id": "c", "trace": true}]}],
   "components": [{"type": "Recorder", "id": "b", "trace": true}]},
  {"name": "hidden", "active": false, "components": [{"type": "Recorder", "id": "h"}]}
]})";

struct Lifecycle : ::testing::Test {
  // The list is global and would otherwise still hold the events of the test before.
  void SetUp() override { events.clear(); }
};

// Position of the first entry equal to e, or SIZE_MAX if there is none. A missing event therefore
// compares as later than every recorded one, which is why the order test asserts that both are
// present before comparing them.
size_t index_of(const std::string& e) {
  auto it = std::find(events.begin(), events.end(), e);
  return it == events.end() ? SIZE_MAX : static_cast<size_t>(it - events.begin());
}

}  // namespace

TEST_F(Lifecycle, FrameOrderOfOneFrame) {
  test::SceneFixture f({{"one", kTwoObjects}});
  f.engine->load_scene(0);
  f.engine->frame();
  f.engine->frame();

  // Each row must come before the next one.
  const std::vector<std::string> order = {
      "a:Awake@1",   "a:OnEnable@1",   "b:Awake@1",       "b:OnEnable@1",   "c:Awake@1",
      "c:OnEnable@1", "a:Start@1",     "a:routine-begin@1", "b:Start@1",    "c:Start@1",
      "a:Update@1",  "b:Update@1",     "c:Update@1",      "a:Ping@1",       "a:LateUpdate@1",
      "a:end-of-frame@1", "a:FixedUpdate@2", "a:Update@2", "a:routine-next@2", "a:LateUpdate@2"};
  // Comparing neighbours is enough: if each entry comes before the next, the whole list is in
  // order.
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    SCOPED_TRACE(order[i] + " before " + order[i + 1]);
    ASSERT_NE(index_of(order[i]), SIZE_MAX) << "missing " << order[i];
    ASSERT_NE(index_of(order[i + 1]), SIZE_MAX) << "missing " << order[i + 1];
    EXPECT_LT(index_of(order[i]), index_of(order[i + 1]));
  }
  // An inactive object gets nothing until it is shown; then Awake and OnEnable inside the call.
  EXPECT_EQ(index_of("h:Awake@1"), SIZE_MAX);
  // After the second frame 0.033 s have passed, so the first fixed step falls in frame 2, ahead of
  // that frame's Update.
  EXPECT_EQ(index_of("a:FixedUpdate@1"), SIZE_MAX);  // 1/60 s is less than one 0.02 s step
  f.obj("hidden").SetActive(true);
  // The call is made between frames, so the count still says 2. Start is left to the next frame,
  // hence "h:Start@3" below.
  EXPECT_EQ(events.back(), "h:OnEnable@2");
  f.engine->frame();
  EXPECT_NE(index_of("h:Start@3"), SIZE_MAX);
}

TEST_F(Lifecycle, DelayedCallsRunByDueTimeThenSchedulingOrder) {
  test::SceneFixture f({{"one", R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "id": "a"}]}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  auto& r = f.get<Recorder>("a");
  // Scheduled first but due last: Ping at 0.05 overtakes it, and the Ping also due at 0.1 comes
  // after it. The expected order is Ping, Pong, Ping.
  r.Invoke("Pong", 0.1f);
  r.Invoke("Ping", 0.05f);
  r.Invoke("Ping", 0.1f);  // a second call of a pending name is added, not merged
  EXPECT_TRUE(r.IsInvoking("Ping"));
  events.clear();
  // Ten frames are about 0.167 s, enough for all three calls.
  f.engine->run_frames(10);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].substr(0, 6), "a:Ping");
  EXPECT_EQ(events[1].substr(0, 6), "a:Pong");  // same due time: scheduled first runs first
  EXPECT_EQ(events[2].substr(0, 6), "a:Ping");
  // Without a name it asks whether anything at all is still pending.
  EXPECT_FALSE(r.IsInvoking());

  r.Invoke("Ping", 0.5f);
  r.Invoke("Pong", 0.5f);
  // Cancelling by name has to leave the other call alone, though both are due at the same moment.
  r.CancelInvoke("Ping");
  EXPECT_FALSE(r.IsInvoking("Ping"));
  EXPECT_TRUE(r.IsInvoking("Pong"));
  r.CancelInvoke();
  events.clear();
  // One second, twice the delay of the cancelled calls, so a call that had survived would show.
  f.engine->run_frames(60);
  EXPECT_TRUE(events.empty());
}

TEST_F(Lifecycle, SixtyHundredthsChainAdvancesEveryFourthFrame) {
  test::SceneFixture f({{"one", R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "id": "a"}]}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  auto& r = f.get<Recorder>("a");
  uint64_t start = Time::frameCount();
  // 0.06 s is 3.6 frames: after three frames only 0.05 s have passed, after four 0.067 s, so the
  // call runs in the fourth.
  r.Invoke("Ping", 0.06f);
  events.clear();
  f.engine->run_frames(4);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "a:Ping@" + std::to_string(start + 4));
}

TEST_F(Lifecycle, TinyTimeScaleStopsGameWaitsButNotRealTime) {
  test::SceneFixture f({{"one", R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "id": "a"}]}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  auto& r = f.get<Recorder>("a");
  // Nearly stopped but not zero: ten real seconds add only 0.00001 s of game time, far short of
  // the one second waited for.
  Time::set_timeScale(1e-6f);
  r.Invoke("Ping", 1.f);
  r.StartCoroutine(r.Waits(1.f, 0));
  r.StartCoroutine(r.RealWait(1.f));
  events.clear();
  f.engine->run_frames(600);  // ten seconds of real time
  // Exactly one event, so neither Ping nor the game wait has come through with it.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].substr(0, 11), "a:real-wait");
  Time::set_timeScale(1.f);
  // A little over one second at normal speed, which the held-back call and wait now need to
  // finish.
  f.engine->run_frames(61);
  EXPECT_NE(std::find_if(events.begin(), events.end(), [](auto& e) { return e.starts_with("a:Ping"); }), events.end());
  EXPECT_NE(std::find_if(events.begin(), events.end(), [](auto& e) { return e.starts_with("a:game-wait"); }), events.end());
}

TEST_F(Lifecycle, HidingAnObjectStopsItsRoutinesNotItsDelayedCalls) {
  test::SceneFixture f({{"one", R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "id": "a"}]}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  auto& r = f.get<Recorder>("a");
  r.StartCoroutine(r.Ticker());
  r.Invoke("Ping", 0.2f);
  // Only 0.05 s have passed, so the call due at 0.2 s is still pending when the object is hidden.
  f.engine->run_frames(3);
  f.obj("a").SetActive(false);
  // Cleared after hiding, so the ticks of the first three frames do not count. The 30 frames that
  // follow last 0.5 s, well past the call's due time.
  events.clear();
  f.engine->run_frames(30);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.starts_with("a:tick"); }), 0);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.starts_with("a:Ping"); }), 1);
  // Shown again, the routine does not come back by itself.
  f.obj("a").SetActive(true);
  f.engine->run_frames(3);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.starts_with("a:tick"); }), 0);
}

TEST_F(Lifecycle, SceneLoadDropsOldCallsAndRoutinesKeepsSurvivors) {
  test::SceneFixture f({{"one", R"({"objects": [
      {"name": "keep", "components": [{"type": "Recorder", "id": "k"}]},
      {"name": "gone", "components": [{"type": "Recorder", "id": "g"}]}]})"},
                        {"two", R"({"objects": [{"name": "new", "components": [{"type": "Recorder", "id": "n"}]}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  auto& keep = f.get<Recorder>("keep");
  auto& gone = f.get<Recorder>("gone");
  // Moves the object out of the scene's reach, so the load below must leave it, its routine and
  // its delayed call as they are.
  DontDestroyOnLoad(&keep.game_object());
  keep.StartCoroutine(keep.Ticker());
  keep.Invoke("Ping", 0.5f);
  gone.StartCoroutine(gone.Ticker());
  gone.Invoke("Ping", 0.5f);
  // The plain reference to this component dangles once the scene is replaced; only the Ref may be
  // asked afterwards.
  Ref<Recorder> gone_ref(&gone);

  // This only asks for the load; the switch happens within the next frame. Clearing the list in
  // between leaves just the events of the switch and what follows.
  SceneManager::LoadScene("two");
  events.clear();
  f.engine->frame();
  EXPECT_FALSE(gone_ref);
  // The old scene's objects are disabled and then destroyed before the new scene's first Awake,
  // all in one frame.
  EXPECT_LT(index_of("g:OnDisable@" + std::to_string(Time::frameCount())),
            index_of("g:OnDestroy@" + std::to_string(Time::frameCount())));
  EXPECT_LT(index_of("g:OnDestroy@" + std::to_string(Time::frameCount())),
            index_of("n:Awake@" + std::to_string(Time::frameCount())));
  // With the frame of the switch this makes 41, enough for more than 30 ticks and for the call due
  // after 0.5 s, or 30 frames.
  f.engine->run_frames(40);
  auto count = [](const std::string& prefix) {
    return std::count_if(events.begin(), events.end(), [&](auto& e) { return e.starts_with(prefix); });
  };
  EXPECT_EQ(count("g:"), 2);  // OnDisable and OnDestroy, nothing after
  EXPECT_GT(count("k:tick"), 30);
  EXPECT_EQ(count("k:Ping"), 1);
  EXPECT_EQ(f.engine->scene_name(), "two");
  EXPECT_NE(GameObject::Find("keep"), nullptr);
}

TEST_F(Lifecycle, FirstLoadRequestOfAFrameWins) {
  test::SceneFixture f({{"one", R"({"objects": []})"}, {"two", R"({"objects": []})"}, {"three", R"({"objects": []})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  // Both requests are made before a frame runs; the first is kept and the second is dropped with a
  // line in the log.
  SceneManager::LoadScene("two");
  SceneManager::LoadScene("three");
  f.engine->frame();
  EXPECT_EQ(f.engine->scene_name(), "two");
  EXPECT_NE(std::find_if(f.engine->log_lines().begin(), f.engine->log_lines().end(),
                         [](auto& l) { return l.find("dropped") != std::string::npos; }),
            f.engine->log_lines().end());
}

TEST_F(Lifecycle, BackgroundLoadRisesOverHalfASecondThenSwitches) {
  test::SceneFixture f({{"one", R"({"objects": []})"}, {"two", R"({"objects": []})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  auto op = SceneManager::LoadSceneAsync(1);
  // Below any real progress, so the first reading of 0 passes the check that progress never falls.
  float last = -1;
  int frames = 0;
  // The bound of 100 frames ends the loop if the load never finishes; the checks after it then
  // fail, and the test does not hang.
  while (!op->done() && frames < 100) {
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    // Until the load is done the old scene stays current, even while progress rises.
    EXPECT_EQ(f.engine->scene_name(), "one");
    f.engine->frame();
    ++frames;
  }
  EXPECT_TRUE(op->done());
  EXPECT_EQ(f.engine->scene_name(), "two");
  EXPECT_EQ(frames, 31);  // 30 frames to reach 1, the switch at the start of the next
}

TEST_F(Lifecycle, FindByNameTagAndPath) {
  test::SceneFixture f({{"one", R"({"objects": [
      {"name": "house", "children": [{"name": "door", "tag": "door"}, {"name": "shut", "active": false, "tag": "door"}]},
      {"name": "door2", "tag": "door"}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  // A bare name finds an object at any depth, and a name with slashes follows the path from a root
  // object.
  EXPECT_EQ(GameObject::Find("door"), &f.obj("house/door"));
  EXPECT_EQ(GameObject::Find("house/door"), &f.obj("house/door"));
  EXPECT_EQ(GameObject::Find("shut"), nullptr);  // inactive objects are not found by name
  EXPECT_NE(f.engine->find_by_path("house/shut"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("door"), &f.obj("house/door"));
  // Three objects carry the tag, but the hidden one is left out of tag lookups as well as name
  // lookups.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("door").size(), 2u);
  f.obj("house/door").set_tag("Untagged");  // tags change at run time
  EXPECT_EQ(GameObject::FindWithTag("door"), &f.obj("door2"));
}

// The answer to a tag lookup is kept between changes; after every kind of change it is still
// the one a fresh walk over the scene gives.
TEST_F(Lifecycle, KeptTagLookupFollowsEveryChangeOfTheScene) {
  test::SceneFixture f({{"one", R"({"objects": [
      {"name": "house", "children": [{"name": "door", "tag": "door"}, {"name": "shut", "active": false, "tag": "door"}]},
      {"name": "door2", "tag": "door"}, {"name": "plain"}]})"},
                        {"two", R"({"objects": [{"name": "gate", "tag": "door"}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  // The reference answers: both walks go over the scene each time and keep nothing. With false
  // they pass over inactive objects, as the tag lookups do.
  auto walk = [&] { return f.engine->find_object([](GameObject& o) { return o.tag() == "door"; }, false); };
  auto walk_all = [&] {
    std::vector<GameObject*> all;
    f.engine->for_each_object([&](GameObject& o) { if (o.tag() == "door") all.push_back(&o); }, false);
    return all;
  };
  // The rows run in this order on one scene, each starting from what the last one left, so moving
  // a row changes what the others test. By the time "the found one" is untagged it is house/shut,
  // because house/door was hidden in the second row.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"the found one hidden", [&] { f.obj("house/door").SetActive(false); }},
      {"an inactive one shown", [&] { f.obj("house/shut").SetActive(true); }},
      {"its parent hidden", [&] { f.obj("house").SetActive(false); }},
      {"the parent shown again", [&] { f.obj("house").SetActive(true); }},
      {"the found one untagged", [&] { f.obj("house/shut").set_tag("Untagged"); }},
      {"an earlier one tagged", [&] { f.obj("house").set_tag("door"); }},
      {"the found one destroyed", [&] { Destroy(&f.obj("house")); }},
      {"after the frame that ends it", [&] { f.engine->frame(); }},
      {"a new object added", [&] {
         // Tagged before it joins the scene, so the lookup has to notice the adding itself, not a
         // change of tag.
         auto o = std::make_unique<GameObject>("late");
         o->set_tag("door");
         f.engine->add_root(std::move(o));
       }},
      {"the survivor kept", [&] { DontDestroyOnLoad(&f.obj("plain")); f.obj("plain").set_tag("door"); }},
      {"another scene", [&] { f.engine->load_scene_now("two"); }},
  };
  for (auto& [what, change] : changes) {
    change();
    EXPECT_EQ(GameObject::FindWithTag("door"), walk()) << "after " << what;
    // The first question after a change may have to search anew; the second is the one answered
    // from what was kept, and both must agree with the walk.
    EXPECT_EQ(GameObject::FindWithTag("door"), walk()) << "asked again after " << what;
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("door"), walk_all()) << "after " << what;
  }
  // "late" went with the first scene, so the tag is left on the survivor and on the new scene's
  // gate.
  EXPECT_EQ(GameObject::FindWithTag("door")->name(), "plain");  // survivors come first
  EXPECT_EQ(GameObject::FindWithTag("nothing has it"), nullptr);
}

// A second base ahead of Component puts the component at an offset inside its object, the case a
// remembered cast must get right.
struct Marker {
  // The virtual destructor makes Marker polymorphic, so it can take part in dynamic casts from a
  // component.
  virtual ~Marker() = default;
  // Read back through a looked-up pointer, this shows that the pointer really leads to the Marker
  // part of the object.
  int mark = 7;
};
// Marker has to stay the first base; with the order swapped the component would no longer sit at
// an offset and the case would go untested.
class Marked : public Marker, public Behaviour<Marked> {
 public:
  static constexpr const char* kTypeName = "Marked";
};
class Unmarked : public Behaviour<Unmarked> {
 public:
  static constexpr const char* kTypeName = "Unmarked";
};
PH_REGISTER(Marked)
PH_REGISTER(Unmarked)

TEST_F(Lifecycle, ComponentLookupsByTypeFindEachBaseAndMissTheRest) {
  test::SceneFixture f({{"one", R"({"objects": [{"name": "a"}, {"name": "b"}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  GameObject& a = f.obj("a");
  GameObject& b = f.obj("b");
  // Added first, so a lookup of Marked on this object has to pass over a component of another
  // type.
  Unmarked* plain = a.add<Unmarked>();
  Marked* first = a.add<Marked>();
  Marked* second = b.add<Marked>();
  for (int round = 0; round < 2; ++round) {  // the first lookup of a pair learns, the second remembers
    SCOPED_TRACE(round);
    EXPECT_EQ(a.get<Marked>(), first);
    EXPECT_EQ(b.get<Marked>(), second);
    EXPECT_EQ(a.get<Unmarked>(), plain);
    EXPECT_EQ(b.get<Unmarked>(), nullptr);
    ASSERT_NE(a.get<Marker>(), nullptr);
    // The cast moves the pointer to the Marker part if needed, so the lookup must return that
    // address and not the component's.
    EXPECT_EQ(a.get<Marker>(), static_cast<Marker*>(first));
    EXPECT_EQ(b.get<Marker>()->mark, 7);
    EXPECT_EQ(a.get_all<Component>().size(), 2u);
    EXPECT_EQ(a.get_all<Marker>(), std::vector<Marker*>{first});
    // A known type that neither object has; the second round checks that a miss is remembered as a
    // miss.
    EXPECT_EQ(a.get<Recorder>(), nullptr);
  }
}

TEST_F(Lifecycle, RefsReadNullOnceTheTargetIsDestroyed) {
  test::SceneFixture f({{"one", R"({"objects": [{"name": "a", "components": [{"type": "Recorder", "id": "a"}]}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  Ref<GameObject> obj(&f.obj("a"));
  // Points at the component, not the object, and must still read null when its object is
  // destroyed.
  Ref<Recorder> rec(&f.get<Recorder>("a"));
  Destroy(obj.get());
  EXPECT_TRUE(obj);  // destroyed at the end of the frame
  f.engine->frame();
  EXPECT_FALSE(obj);
  EXPECT_FALSE(rec);
}

TEST_F(Lifecycle, ObjectsShownHiddenOrGivenComponentsMidGameGetTheirCallbacks) {
  test::SceneFixture f({{"one", R"({"objects": [{"name": "a"}, {"name": "b", "active": false,
      "components": [{"type": "Recorder", "id": "b", "trace": true}]}]})"}});
  f.engine->load_scene(0);
  f.engine->frame();
  auto* added = f.obj("a").add<Recorder>();
  // Set before the next frame runs, so its first Update is recorded under this name.
  added->id = "added";
  added->trace = true;
  f.obj("b").SetActive(true);
  events.clear();
  // This has to be frame 2 exactly, the last one in which a Recorder writes down its updates.
  f.engine->frame();  // frame 2: both start and update
  EXPECT_NE(index_of("added:Update@2"), SIZE_MAX);
  EXPECT_NE(index_of("b:Update@2"), SIZE_MAX);
  f.obj("b").SetActive(false);
  Destroy(&f.obj("a"));
  events.clear();
  f.engine->run_frames(2);
  EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](auto& e) { return e.find("Update") != std::string::npos; }));
}
