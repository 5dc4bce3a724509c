// Scene files: templates, references, includes and extends; every problem reported with its place.
#include <gtest/gtest.h>

#include "platform/physics.h"
#include "platform/ui.h"
#include "support/process.h"
#include "support/test_engine.h"

using namespace ph;

// A component with a field of each kind the loader handles: references to an object and to a
// component, a list of references, numbers and text. The tests write scenes around it, with
// mistakes or without, and look at the reported problems or at the fields after loading.
class Holder : public Behaviour<Holder> {
 public:
  static constexpr const char* kTypeName = "Holder";
  Ref<GameObject> target;
  Ref<Text> label;
  std::vector<Ref<GameObject>> path;
  int count = 0;
  float speed = 0;
  std::string note;
  // The names given here are the keys a scene may use; another key, such as "colour", is reported
  // as an unknown field.
  static void describe(ClassBuilder<Holder>& c) {
    c.field("target", &Holder::target).field("label", &Holder::label).field("path", &Holder::path);
    c.field("count", &Holder::count).field("speed", &Holder::speed).field("note", &Holder::note);
    // A rule on the value itself, beyond its type: -1 is a proper integer, yet this adds a
    // problem, and the loader reports it with the others.
    c.check([](const Holder& h, std::vector<std::string>& out) {
      if (h.count < 0) out.push_back("count cannot be negative");
    });
  }
  // Has no effect of its own. It is there for button bindings, whose operation name and argument
  // type are checked against it when the scene loads.
  void Poke(int) {}
  PH_OPERATIONS(Holder, Poke)
};
PH_REGISTER(Holder)

TEST(SceneFile, ReportsEveryProblemWithFileObjectAndField) {
  test::SceneFixture f({});  // an engine, so components can be made
  auto p = f.problems_of(R"({"objects": [
    {"name": "house", "children": [
      {"name": "a", "components": [{"type": "Nonesuch"}]},
      {"name": "b", "components": [{"type": "Holder", "colour": 3}]},
      {"name": "c", "components": [{"type": "Holder", "count": "three"}]},
      {"name": "d", "components": [{"type": "Holder", "target": "house/missing"}]}
    ]}]})");
  // One mistake in each of four siblings gives exactly four problems: the loader goes on after the
  // first, and no mistake is reported twice.
  ASSERT_EQ(p.size(), 4u) << ::testing::PrintToString(p);
  EXPECT_TRUE(test::mentions(p, "s.json: house/a", "unknown component \"Nonesuch\""));
  EXPECT_TRUE(test::mentions(p, "s.json: house/b", "Holder.colour: unknown field"));
  // The place reads file, object path, then component and field, which is the form the other
  // messages share.
  EXPECT_TRUE(test::mentions(p, "s.json: house/c: Holder.count", "expected an integer, found a string"));
  EXPECT_TRUE(test::mentions(p, "s.json: house/d: Holder.target", "no object at \"house/missing\""));
}

TEST(SceneFile, ValueAndReferenceChecks) {
  test::SceneFixture f({});
  struct Case {
    const char* components;
    const char* expect;
  };
  const Case cases[] = {
      {R"({"type": "Holder", "label": "x"})", "has no Text"},
      {R"({"type": "Holder", "path": "x"})", "expected an array"},
      {R"({"type": "Holder", "path": ["x", "nowhere"]})", "Holder.path[1]: no object at \"nowhere\""},
      {R"({"type": "Holder", "count": -1})", "count cannot be negative"},
      {R"({"type": "Holder", "count": 3000000000})", "integer out of range"},
      {R"({"type": "Holder", "speed": true})", "expected a number"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.components);
    // The object holding the component is itself named x, so a reference to "x" resolves. The
    // label case then fails only because a panel has no Text, and the path case only at index 1.
    // The count of 3000000000 is above 2147483647, the most a 32-bit int holds.
    auto p = f.problems_of(std::string(R"({"objects": [{"name": "x", "ui": {"kind": "panel"}, "components": [)") + c.components + "]}]}");
    EXPECT_TRUE(test::mentions(p, c.expect)) << ::testing::PrintToString(p);
  }
  // The comma before the closing brace is the mistake, and it stands on the second line of the
  // text, hence the 2 in the place.
  auto bad_json = f.problems_of("{\"objects\": [\n{\"name\": \"x\",}\n]}");
  EXPECT_TRUE(test::mentions(bad_json, "s.json:2: not valid JSON"));
}

TEST(SceneFile, ButtonBindingsAreChecked) {
  test::SceneFixture f({});
  auto p = f.problems_of(R"({"objects": [
    {"name": "h", "components": [{"type": "Holder"}]},
    {"name": "b1", "ui": {"kind": "button", "on_click": [{"object": "h", "component": "Holder", "method": "Nope"}]}},
    {"name": "b2", "ui": {"kind": "button", "on_click": [{"object": "h", "component": "Holder", "method": "Poke", "arg": "x"}]}},
    {"name": "b3", "ui": {"kind": "button", "on_click": [{"object": "h", "component": "Text", "method": "Poke"}]}},
    {"name": "ok", "ui": {"kind": "button", "on_click": [{"object": "h", "component": "Holder", "method": "Poke", "arg": 2}]}}
  ]})");
  // One problem for each of b1, b2 and b3, and none for the button named ok, whose argument is an
  // int as Poke takes. b3 fails since h has a Holder but no Text.
  EXPECT_EQ(p.size(), 3u) << ::testing::PrintToString(p);
  EXPECT_TRUE(test::mentions(p, "b1", "has no operation \"Nope\""));
  EXPECT_TRUE(test::mentions(p, "b2", "takes an int, given a string"));
  EXPECT_TRUE(test::mentions(p, "b3", "has no Text"));
}

TEST(SceneFile, TemplatesRelativeReferencesIncludesAndExtends) {
  test::SceneFixture f({{"s", R"({
    "templates": {"door": {"shape": {"kind": "box", "size": [1, 2, 0.1]},
                           "children": [{"name": "zone", "collider": {"trigger": true, "size": [2, 2, 2]}}],
                           "components": [{"type": "Holder", "target": "./zone", "count": 1}]}},
    "includes": ["more.json"],
    "objects": [
      {"name": "house", "children": [
        {"name": "door1", "template": "door", "position": [1, 0, 0]},
        {"name": "door2", "template": "door", "components": [{"type": "Holder", "count": 2}]}]},
      {"extend": "extra/sign", "components": [{"type": "Holder", "target": "house/door2/zone"}]}
    ]})"}});
  // The main scene includes this file and extends its sign, so it must be on disk before
  // load_scene reads them.
  f.dir.write("scenes/more.json", R"({"objects": [{"name": "extra", "children": [{"name": "sign", "ui": {"kind": "text", "text": "hi"}}]}]})");
  f.engine->load_scene(0);
  f.engine->frame();
  auto& d1 = f.get<Holder>("house/door1");
  auto& d2 = f.get<Holder>("house/door2");
  // "./zone" is resolved from the object that uses the template, so each door points at its own
  // zone and not at a shared one.
  EXPECT_EQ(d1.target.get(), &f.obj("house/door1/zone"));
  EXPECT_EQ(d1.count, 1);
  EXPECT_EQ(d2.count, 2);  // the instance overrides the template's field
  // door2 gives only a count, yet keeps the template's target: the two Holder entries are merged
  // field by field, not replaced or added twice.
  EXPECT_EQ(d2.target.get(), &f.obj("house/door2/zone"));
  EXPECT_NE(f.obj("house/door1").get<Collider>(), nullptr);  // a shape is solid unless told otherwise
  EXPECT_TRUE(f.obj("house/door1/zone").get<Collider>()->is_trigger);
  // The extending entry adds a Holder to an object from the included file, and its target lies
  // inside a template instance, so references are resolved once all of these are in place.
  EXPECT_EQ(f.get<Holder>("extra/sign").target.get(), &f.obj("house/door2/zone"));
  EXPECT_EQ(f.engine->roots().front()->name(), "extra");  // included objects come first
}

TEST(SceneFile, ProblemsInIncludedFilesNameThatFile) {
  test::SceneFixture f({});
  // 1.5 is a number but not an integer, so it is refused for count. The mistake is in the included
  // file and the bad extend in the main one, which shows that each problem names its own file.
  auto p = f.problems_of(R"({"includes": ["part.json"], "objects": [{"extend": "nowhere", "tag": "x"}]})", "s.json",
                            {{"part.json", R"({"objects": [{"name": "p", "components": [{"type": "Holder", "count": 1.5}]}]})"}});
  EXPECT_TRUE(test::mentions(p, "part.json: p: Holder.count", "expected an integer")) << ::testing::PrintToString(p);
  EXPECT_TRUE(test::mentions(p, "s.json", "extend: no object at \"nowhere\"")) << ::testing::PrintToString(p);
}

// Runs the game's own program instead of calling the loader, to check what a user sees: the exit
// code and the printed report. The four objects hold four different mistakes, and all must appear
// after one run.
TEST(SceneFile, TheGameExitsTwoWithTheWholeReport) {
  test::TempDir dir;
  dir.write("scenes/build.json", R"({"scenes": ["start"]})");
  dir.write("scenes/start.json", R"({"objects": [
    {"name": "a", "components": [{"type": "Nonesuch"}]},
    {"name": "b", "components": [{"type": "loadmenu", "colour": 1}]},
    {"name": "c", "components": [{"type": "GDPRScript", "DeletePrefs": "yes"}]},
    {"name": "d", "components": [{"type": "GDPRScript", "PrivacyPanel": "nowhere"}]}]})");
  // The scenes and the data directory both lie in the temporary folder, so the run depends on
  // neither the shipped scenes nor data saved earlier.
  auto r = test::run_process({PH_PRANKHOUSE_EXE, "--headless", "--frames", "1", "--scenes", (dir.path() / "scenes").string(),
                              "--data-dir", (dir.path() / "data").string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("start.json: a: unknown component \"Nonesuch\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("start.json: b: loadmenu.colour: unknown field"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("start.json: c: GDPRScript.DeletePrefs: expected a bool, found a string"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("start.json: d: GDPRScript.PrivacyPanel: no object at \"nowhere\""), std::string::npos) << r.out;
}

TEST(SceneFile, TheShippedScenesAreValid) {
  EngineOptions o;
  o.scenes_dir = PH_SOURCE_SCENES;
  o.log_to_stderr = false;
  Engine e(o);
  try {
    e.validate_all_scenes();
  } catch (const SceneError& err) {
    // Prints the whole list, so one run shows every mistake found in the shipped scenes.
    FAIL() << ::testing::PrintToString(err.problems());
  }
}

// A scene loaded again is built from the document kept in memory, but only while none of its
// files changed: each edit below keeps the file's size, so only its bytes tell the change.
TEST(SceneFileCache, AnEditedFileIsReadAgain) {
  test::SceneFixture f({});
  const auto scenes = f.dir.path() / "scenes";
  auto write_template = [&](const char* tag) {
    f.dir.write("scenes/kit.json", std::string(R"({"templates": {"crate": {"tag": ")") + tag + R"("}}})");
  };
  auto write_part = [&](int count) {
    f.dir.write("scenes/part.json", R"({"objects": [{"name": "p", "components": [{"type": "Holder", "count": )" +
                                        std::to_string(count) + "}]}]}");
  };
  auto write_main = [&](const char* note) {
    // The path returned here is the one the loads below are given; the other two files are reached
    // only through the names in this text.
    return f.dir.write("scenes/s.json", std::string(R"({"template_files": ["kit.json"], "includes": ["part.json"],
      "objects": [{"name": "c", "template": "crate", "components": [{"type": "Holder", "note": ")") + note + R"("}]}]})");
  };
  write_template("aaa");
  write_part(1);
  const auto main = write_main("x");
  SceneFileCache cache;
  // Each part of the string comes from another file: the tag from kit.json, the count from
  // part.json, the note from s.json. Included objects come first, so root 0 is p and root 1 is c.
  auto seen = [&] {
    LoadedScene s = load_scene_file(main, scenes, &cache);
    return s.roots.at(1)->tag() + " " + std::to_string(s.roots.at(0)->get<Holder>()->count) + " " +
           s.roots.at(1)->get<Holder>()->note;
  };
  EXPECT_EQ(seen(), "aaa 1 x");
  EXPECT_EQ(cache.size(), 0u);  // kept from the second load on
  // The second load puts the document in the cache, and the third is the first that can be served
  // from it. The size is then 1, although the scene is made of three files.
  EXPECT_EQ(seen(), "aaa 1 x");
  EXPECT_EQ(seen(), "aaa 1 x");
  EXPECT_EQ(cache.size(), 1u);
  // Only one file changes at a time, so a cache that watched just the main file would still give
  // "aaa" here.
  write_template("bbb");
  EXPECT_EQ(seen(), "bbb 1 x");
  write_part(2);
  EXPECT_EQ(seen(), "bbb 2 x");
  write_main("y");
  EXPECT_EQ(seen(), "bbb 2 y");
  // A file that has gone also counts as a change: the kept document must not hide that the include
  // is missing.
  std::filesystem::remove(scenes / "part.json");
  EXPECT_THROW(seen(), SceneError);
  // The failed load must leave no trace: once the file is back, with a new count, the same cache
  // gives the new scene.
  write_part(3);
  EXPECT_EQ(seen(), "bbb 3 y");
}

// A file broken after its document was kept reports what a first load of it reports, load after load.
TEST(SceneFileCache, EveryLoadReportsTheSameProblems) {
  test::SceneFixture f({});
  const auto scenes = f.dir.path() / "scenes";
  const char* broken[] = {
      R"({"objects": [{"name": "a", "template": "nonesuch"}, {"extend": "nowhere", "tag": "x"}]})",
      R"({"objects": [{"name": "a", "components": [{"type": "Holder", "count": -1, "target": "b"}]}]})",
      "{\"objects\": [\n{\"name\": \"x\",}\n]}",
  };
  // Gives the problems of one load, or an empty list if it succeeds. A null cache means a load
  // that keeps nothing, which serves as the measure for the others.
  auto problems = [&](SceneFileCache* cache) {
    try {
      (void)load_scene_file(scenes / "s.json", scenes, cache);
    } catch (const SceneError& e) {
      return e.problems();
    }
    return std::vector<std::string>{};
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    // A new cache for each text, so that no document from the round before plays a part.
    SceneFileCache cache;
    f.dir.write("scenes/s.json", R"({"objects": [{"name": "a"}]})");
    ASSERT_TRUE(problems(&cache).empty());
    // Loaded twice because a document is kept only from the second load on; the size check then
    // makes sure there is one to go stale before the file is broken.
    ASSERT_TRUE(problems(&cache).empty());
    ASSERT_EQ(cache.size(), 1u);
    f.dir.write("scenes/s.json", text);
    const auto first = problems(nullptr);
    ASSERT_FALSE(first.empty());
    // The whole lists are compared, order included. The second call matters as much as the first,
    // since that is the load at which a document would be kept.
    EXPECT_EQ(problems(&cache), first);
    EXPECT_EQ(problems(&cache), first);
  }
  // Reads the file as the loop's last round left it, so the text with the JSON mistake must stay
  // last in `broken`.
  EXPECT_TRUE(test::mentions(problems(nullptr), "s.json:2: not valid JSON"));
}
