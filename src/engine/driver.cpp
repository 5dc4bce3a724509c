#include "engine/driver.h"

#include <cmath>
#include <set>
#include <sstream>

#include "engine/engine.h"
#include "engine/input_state.h"
#include "engine/prefs/preference_store.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace ph {

using nlohmann::json;

namespace {

struct Failed {
  std::string message;
};

std::string shown(const json& j) { return j.dump(); }

bool is_number(const json& j) { return j.is_number(); }

Arg to_arg(const json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  return std::monostate{};
}

ArgKind kind_of(const Arg& a) {
  switch (a.index()) {
    case 1: return ArgKind::Int;
    case 2: return ArgKind::Float;
    case 3: return ArgKind::String;
    case 4: return ArgKind::Bool;
    default: return ArgKind::None;
  }
}

Component* find_component(GameObject& o, std::string_view cls) {
  for (auto& c : o.components())
    if (c->class_info().name == cls) return c.get();
  return nullptr;
}

}  // namespace

Driver::Driver(Engine& engine) : engine_(engine) {}

void Driver::fail(const std::string& message) { throw Failed{message}; }

void Driver::advance_frames(uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (engine_.quit_requested()) fail("the game has quit; nothing more can run");
    engine_.frame();
  }
}

void Driver::wait_until(const std::function<bool()>& condition, double timeout, const std::string& what) {
  uint64_t limit = static_cast<uint64_t>(std::ceil(timeout * 60.0 - 1e-9));
  for (uint64_t i = 0; !condition(); ++i) {
    if (i >= limit) fail("waited " + json(timeout).dump() + " s for " + what + ", it did not happen");
    advance_frames(1);
  }
}

GameObject& Driver::resolve(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (GameObject* o = engine_.find_by_path(name)) return *o;
    fail("no object at path \"" + name + "\"");
  }
  std::vector<GameObject*> named;
  engine_.for_each_object(
      [&](GameObject& o) {
        if (o.name() == name) named.push_back(&o);
      },
      true);
  if (named.size() == 1) return *named.front();
  if (named.size() > 1) {
    std::string paths;
    for (auto* o : named) paths += (paths.empty() ? "" : ", ") + o->path();
    fail("the name \"" + name + "\" is ambiguous: " + paths);
  }
  std::set<GameObject*> targets;
  auto [lo, hi] = engine_.aliases().equal_range(name);
  for (auto it = lo; it != hi; ++it)
    if (GameObject* o = it->second.get()) targets.insert(o);
  if (targets.size() == 1) return **targets.begin();
  if (targets.size() > 1) fail("the alias \"" + name + "\" names several objects");
  fail("no object named \"" + name + "\" in scene \"" + engine_.scene_name() + "\"");
}

std::map<std::string, Driver::Verb>& Driver::verbs() {
  static std::map<std::string, Verb> v = [] {
    std::map<std::string, Verb> m;
    m["prefs_clear"] = {{}, {}, [](Driver& d, const json&) {
                          if (auto* p = d.engine().prefs()) p->delete_all();
                        }};
    m["pref_set"] = {{"key"}, {"int", "str"}, [](Driver& d, const json& j) {
                       auto* p = d.engine().prefs();
                       if (!p) d.fail("no preference store in this run");
                       if (j.contains("int")) p->set_int(j["key"].get<std::string>(), j["int"].get<int32_t>());
                       else p->set_string(j["key"].get<std::string>(), j["str"].get<std::string>());
                     }};
    m["start"] = {{}, {}, [](Driver& d, const json&) {
                    d.engine().load_scene(0);
                    d.advance_frames(1);
                  }};
    m["load"] = {{"scene"}, {}, [](Driver& d, const json& j) {
                   std::string s = j["scene"];
                   if (d.engine().scene_file(s).empty()) d.fail("there is no scene \"" + s + "\"");
                   d.engine().load_scene(s);
                   d.advance_frames(1);
                 }};
    m["press"] = {{"object"}, {}, [](Driver& d, const json& j) {
                    GameObject& o = d.resolve(j["object"]);
                    auto* b = o.get<Button>();
                    if (!b) d.fail("\"" + o.path() + "\" is not a button");
                    if (!o.active_in_hierarchy()) d.fail("button \"" + o.path() + "\" is not shown");
                    if (!b->enabled() || !b->interactable) d.fail("button \"" + o.path() + "\" is not pressable");
                    b->press();
                  }};
    m["call"] = {{"component", "method"}, {"object", "args"}, [](Driver& d, const json& j) {
                   std::string cls = j["component"], method = j["method"];
                   Component* target = nullptr;
                   if (j.contains("object")) {
                     GameObject& o = d.resolve(j["object"]);
                     target = find_component(o, cls);
                     if (!target) d.fail("\"" + o.path() + "\" has no " + cls);
                   } else {
                     std::vector<Component*> found;
                     d.engine().for_each_object(
                         [&](GameObject& o) {
                           if (auto* c = find_component(o, cls)) found.push_back(c);
                         },
                         true);
                     if (found.empty()) d.fail("no object carries " + cls);
                     if (found.size() > 1) d.fail("several objects carry " + cls + "; name the object");
                     target = found.front();
                   }
                   const Operation* op = target->class_info().operation(method);
                   if (!op) d.fail(cls + " has no operation \"" + method + "\"");
                   Arg arg;
                   if (j.contains("args") && !j["args"].empty()) {
                     if (j["args"].size() > 1) d.fail(cls + "." + method + " takes at most one argument");
                     arg = to_arg(j["args"][0]);
                   }
                   ArgKind given = kind_of(arg);
                   if (!(given == op->arg || (op->arg == ArgKind::Float && given == ArgKind::Int)))
                     d.fail(cls + "." + method + " takes " + arg_kind_name(op->arg) + ", given " + arg_kind_name(given));
                   op->call(*target, arg);
                 }};
    // A touch at a point of the 1280x720 screen (or the middle of an object's widget): it presses
    // the button there as a finger would, lasts one frame, then lifts.
    m["tap"] = {{}, {"x", "y", "object"}, [](Driver& d, const json& j) {
                  Vec2 p{0.f};
                  if (j.contains("object")) {
                    GameObject& o = d.resolve(j["object"]);
                    auto* w = o.get<Widget>();
                    if (!w) d.fail("\"" + o.path() + "\" is not on the screen (no widget)");
                    p = {w->rect.x + w->rect.z / 2, w->rect.y + w->rect.w / 2};
                  } else {
                    p = {j["x"].get<float>(), j["y"].get<float>()};
                  }
                  InputState& in = input_state();
                  int id = 1000 + static_cast<int>(in.touches.size());
                  in.touches.push_back({id, TouchPhase::Began, p, {0.f, 0.f}});
                  if (Button* b = button_at(p)) b->press();
                  d.advance_frames(1);
                  for (auto& t : in.touches)
                    if (t.id == id) t.phase = TouchPhase::Ended;
                },
                [](const json& j) -> std::string {
                  bool point = j.contains("x") && j.contains("y") && j["x"].is_number() && j["y"].is_number();
                  bool object = j.contains("object") && j["object"].is_string();
                  if (point == object || (object && (j.contains("x") || j.contains("y"))))
                    return "tap needs \"x\" and \"y\" (numbers) or \"object\"";
                  return "";
                }};
    m["wait"] = {{}, {"seconds", "frames"}, [](Driver& d, const json& j) {
                   if (j.contains("frames")) d.advance_frames(j["frames"].get<uint64_t>());
                   else d.advance_frames(static_cast<uint64_t>(std::ceil(j["seconds"].get<double>() * 60.0 - 1e-9)));
                 }};
    m["wait_until"] = {{"timeout"}, {"scene", "active"}, [](Driver& d, const json& j) {
                         double t = j["timeout"];
                         if (j.contains("scene")) {
                           std::string s = j["scene"];
                           d.wait_until([&] { return d.engine().scene_name() == s; }, t, "scene \"" + s + "\"");
                         } else {
                           std::string name = j["active"];
                           d.wait_until(
                               [&] {
                                 GameObject* o = nullptr;
                                 try {
                                   o = &d.resolve(name);
                                 } catch (const Failed&) {
                                   return false;  // not in this scene (yet)
                                 }
                                 return o->active_in_hierarchy();
                               },
                               t, "\"" + name + "\" to be shown");
                         }
                       }};
    m["expect"] = {{}, {}, [](Driver& d, const json& j) {
                     for (auto& [key, form] : expectations())
                       if (j.contains(key)) return form.run(d, j);
                   }};
    return m;
  }();
  return v;
}

std::map<std::string, Driver::Expectation>& Driver::expectations() {
  static std::map<std::string, Expectation> v = [] {
    std::map<std::string, Expectation> m;
    m["scene"] = {{}, {}, [](Driver& d, const json& j) {
                    if (d.engine().scene_name() != j["scene"].get<std::string>())
                      d.fail("expected scene " + shown(j["scene"]) + ", found " + shown(d.engine().scene_name()));
                  }};
    m["active"] = {{"is"}, {}, [](Driver& d, const json& j) {
                     GameObject& o = d.resolve(j["active"]);
                     bool want = j["is"], have = o.active_in_hierarchy();
                     if (want != have)
                       d.fail("expected \"" + o.path() + "\" " + (want ? "shown" : "hidden") + ", found " +
                              (have ? "shown" : "hidden"));
                   }};
    m["text"] = {{"equals"}, {}, [](Driver& d, const json& j) {
                   GameObject& o = d.resolve(j["text"]);
                   auto* t = o.get<Text>();
                   if (!t) d.fail("\"" + o.path() + "\" has no text");
                   if (t->text() != j["equals"].get<std::string>())
                     d.fail("expected text of \"" + o.path() + "\" " + shown(j["equals"]) + ", found " + shown(t->text()));
                 }};
    m["pref"] = {{}, {"int", "str"}, [](Driver& d, const json& j) {
                   auto* p = d.engine().prefs();
                   if (!p) d.fail("no preference store in this run");
                   std::string key = j["pref"];
                   if (j.contains("int")) {
                     int32_t have = p->get_int(key);
                     if (have != j["int"].get<int32_t>())
                       d.fail("expected pref \"" + key + "\" = " + shown(j["int"]) + ", found " + std::to_string(have));
                   } else {
                     std::string have = p->get_string(key);
                     if (have != j["str"].get<std::string>())
                       d.fail("expected pref \"" + key + "\" = " + shown(j["str"]) + ", found " + shown(have));
                   }
                 }};
    auto log_form = [](bool want) {
      return [want](Driver& d, const json& j) {
        std::string text = j[want ? "log" : "no_log"];
        const std::string* hit = nullptr;
        for (auto& l : d.engine().log_lines())
          if (l.find(text) != std::string::npos) {
            hit = &l;
            break;
          }
        if (want && !hit) d.fail("expected a log line containing " + shown(text) + ", found none");
        if (!want && hit) d.fail("expected no log line containing " + shown(text) + ", found " + shown(*hit));
      };
    };
    m["log"] = {{}, {}, log_form(true)};
    m["no_log"] = {{}, {}, log_form(false)};
    m["static"] = {{"is"}, {}, [](Driver& d, const json& j) {
                     std::string name = j["static"];
                     const SharedInfo* s = Registry::instance().find_shared(name);
                     if (!s) d.fail("no class-wide value \"" + name + "\"");
                     std::string have = s->read();
                     if (json::parse(have) != j["is"]) d.fail("expected " + name + " = " + j["is"].dump() + ", found " + have);
                   }};
    return m;
  }();
  return v;
}

namespace {
// Shape checks for the built-in verbs' fields, so a malformed script fails before anything runs.
std::string check_fields(const std::string& verb, const json& j) {
  auto str = [&](const char* k) { return !j.contains(k) || j[k].is_string(); };
  auto num = [&](const char* k) { return !j.contains(k) || is_number(j[k]); };
  auto boolean = [&](const char* k) { return !j.contains(k) || j[k].is_boolean(); };
  if (verb == "pref_set") {
    if (j.contains("int") == j.contains("str")) return "pref_set needs exactly one of \"int\" or \"str\"";
    if (j.contains("int") && !j["int"].is_number_integer()) return "\"int\" must be an integer";
    if (!str("str") || !str("key")) return "\"key\" and \"str\" are strings";
  } else if (verb == "wait") {
    if (j.contains("seconds") == j.contains("frames")) return "wait needs exactly one of \"seconds\" or \"frames\"";
    if (!num("seconds") || (j.contains("seconds") && j["seconds"].get<double>() < 0)) return "\"seconds\" must be a number >= 0";
    if (j.contains("frames") && !j["frames"].is_number_unsigned()) return "\"frames\" must be a whole number >= 0";
  } else if (verb == "wait_until") {
    if (j.contains("scene") == j.contains("active")) return "wait_until needs exactly one of \"scene\" or \"active\"";
    if (!num("timeout") || !str("scene") || !str("active")) return "\"timeout\" is a number, \"scene\"/\"active\" strings";
  } else if (verb == "load" || verb == "press") {
    if (!str("scene") || !str("object")) return "the name must be a string";
  } else if (verb == "call") {
    if (!str("component") || !str("method") || !str("object")) return "component, method and object are strings";
    if (j.contains("args") && !j["args"].is_array()) return "\"args\" must be an array";
  } else if (verb == "expect") {
    const Driver::Expectation* form = nullptr;
    std::string key;
    for (auto& [k, f] : Driver::expectations())
      if (j.contains(k)) {
        if (form) return "expect takes one check per line: \"" + key + "\" and \"" + k + "\" both given";
        form = &f;
        key = k;
      }
    if (!form) {
      std::string all;
      for (auto& [k, f] : Driver::expectations()) all += (all.empty() ? "" : ", ") + k;
      return "expect needs one of: " + all;
    }
    for (auto& r : form->required)
      if (!j.contains(r)) return "expect " + key + " needs \"" + r + "\"";
    for (auto& [k, v] : j.items()) {
      if (k == "do" || k == key) continue;
      if (std::find(form->required.begin(), form->required.end(), k) == form->required.end() &&
          std::find(form->optional.begin(), form->optional.end(), k) == form->optional.end())
        return "expect " + key + ": unknown field \"" + k + "\"";
    }
    if (key == "pref" && j.contains("int") == j.contains("str")) return "expect pref needs one of \"int\" or \"str\"";
    if (j.contains("int") && !j["int"].is_number_integer()) return "expect: \"int\" must be an integer";
    for (const char* k : {"scene", "active", "text", "equals", "pref", "str", "log", "no_log", "static"})
      if (!str(k)) return std::string("expect: \"") + k + "\" must be a string";
    if (key != "static" && !boolean("is")) return "expect: \"is\" must be true or false";
  }
  return "";
}
}  // namespace

std::vector<Driver::Line> Driver::parse(std::istream& in) {
  std::vector<Line> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (text.find_first_not_of(" \t") != std::string::npos && text[text.find_first_not_of(" \t")] == '#') continue;
    json j;
    try {
      j = json::parse(text);
    } catch (const json::parse_error& e) {
      throw DriveFailure{number, std::string("not a JSON object: ") + e.what()};
    }
    if (!j.is_object() || !j.contains("do") || !j["do"].is_string())
      throw DriveFailure{number, "each line is a JSON object with its verb under \"do\""};
    std::string verb = j["do"];
    auto it = verbs().find(verb);
    if (it == verbs().end()) throw DriveFailure{number, "unknown verb \"" + verb + "\""};
    for (auto& k : it->second.required)
      if (!j.contains(k)) throw DriveFailure{number, verb + " needs \"" + k + "\""};
    for (auto& [k, _] : j.items()) {
      if (k == "do" || verb == "expect") continue;
      auto& r = it->second.required;
      auto& o = it->second.optional;
      if (std::find(r.begin(), r.end(), k) == r.end() && std::find(o.begin(), o.end(), k) == o.end())
        throw DriveFailure{number, verb + ": unknown field \"" + k + "\""};
    }
    std::string bad = check_fields(verb, j);
    if (bad.empty() && it->second.check) bad = it->second.check(j);
    if (bad.empty() && verb == "expect")
      for (auto& [key, form] : expectations())
        if (j.contains(key) && form.check) bad = form.check(j);
    if (!bad.empty()) throw DriveFailure{number, bad};
    lines.push_back({number, std::move(j)});
  }
  return lines;
}

int Driver::run(const std::vector<Line>& lines, std::ostream& err) {
  for (const Line& l : lines) {
    current_line_ = l.number;
    try {
      if (engine_.quit_requested()) fail("the game has quit; this line cannot run");
      verbs().at(l.json["do"].get<std::string>()).run(*this, l.json);
    } catch (const Failed& f) {
      err << "drive line " << l.number << ": " << f.message << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace ph
