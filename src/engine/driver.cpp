/*
 * Runs drive scripts, text with one JSON object per line, against an Engine. A DriveVerbs table
 * holds verbs and expect forms, each with typed fields, a help text and a handler; add_core_verbs
 * fills in the core set. Driver::parse puts each line through DriveVerbs::check, so a malformed
 * script is refused before anything runs and handlers can read their fields without testing them
 * again. Driver::run then calls the handlers in order; they act on the engine, advance frames, or
 * call fail, whose exception ends the run with 1.
 */
#include "engine/driver.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/engine.h"
#include "platform/json_file.h"
#include "engine/input_state.h"
#include "engine/touch_controls.h"
#include "engine/prefs/preference_store.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace ph {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Field types

namespace {

// Prints whole values without a decimal point, so 60.0 gives "60" and 0.5 gives "0.5". The 1e15
// limit keeps the cast to long long in range; larger values and infinities go through the stream
// instead.
std::string number_text(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  std::ostringstream s;
  s << v;
  return s.str();
}

// Adds quotes without escaping what is inside, which is enough for names in messages; shown() is
// the one that escapes.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// "a", "a or b", "a, b or c"
std::string listed(const std::vector<std::string>& items, const char* last = " or ") {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
  return out;
}

// Tests in double, so integers and fractions share one check. A value that is not a number is
// refused before get<double>() could throw.
bool finite_within(const json& v, double lo, double hi) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  return std::isfinite(d) && d >= lo && d <= hi;
}

}  // namespace

// The wording completes "must be ..." in refuse(), and for OneOf it is also the list of choices in
// brackets, such as "down, move or up".
std::string FieldType::describe() const {
  switch (kind) {
    case Kind::Number: return "a number from " + number_text(min) + " to " + number_text(max);
    case Kind::Integer: return "a whole number from " + number_text(min) + " to " + number_text(max);
    case Kind::String: return charset.empty() ? "a string" : "a string of the characters " + charset;
    case Kind::Boolean: return "true or false";
    case Kind::Point: return "[x, y, z], each from " + number_text(min) + " to " + number_text(max);
    case Kind::OneOf: return listed(choices);
    case Kind::Time: return "a UTC time like 2025-01-01T00:00:00Z";
    case Kind::Args: return "an array of whole numbers (32 bits), numbers, strings or booleans";
    case Kind::Any: return "any value";
  }
  return "?";
}

// Returns an empty string when the value fits and a full message when it does not; check() relies
// on that convention.
std::string FieldType::refuse(const std::string& field, const json& v) const {
  std::string name = quoted(field);
  // A lambda, so the message and the dump of the value are built only when a value is refused.
  auto must = [&] { return name + " must be " + describe() + ", found " + v.dump(); };
  switch (kind) {
    case Kind::Number: return finite_within(v, min, max) ? "" : must();
    // The JSON type counts as well as the value: 3 passes, but 3.0 is parsed as a floating-point
    // number and is refused.
    case Kind::Integer: return v.is_number_integer() && finite_within(v, min, max) ? "" : must();
    case Kind::String:
      if (!v.is_string()) return name + " must be a string, found " + v.dump();
      if (!charset.empty()) {
        const std::string& s = v.get_ref<const std::string&>();
        // Only a type with a charset refuses the empty string; the loop below would let it
        // through, having no character to test.
        if (s.empty()) return name + " is empty";
        for (char c : s)
          if (charset.find(c) == std::string::npos) return name + ": " + quoted(std::string(1, c)) + " is not one of " + charset;
      }
      return "";
    case Kind::Boolean: return v.is_boolean() ? "" : must();
    case Kind::Point:
      if (!v.is_array() || v.size() != 3) return name + " must be [x, y, z], found " + v.dump();
      for (auto& c : v)
        if (!finite_within(c, min, max)) return must();
      return "";
    case Kind::OneOf:
      if (v.is_string())
        for (auto& c : choices)
          if (v.get_ref<const std::string&>() == c) return "";
      // Reached both for a string outside the choices and for a value that is not a string. With
      // the noun "phase" it reads: unknown phase "tilt" (down, move or up).
      return "unknown " + noun + " " + v.dump() + " (" + describe() + ")";
    case Kind::Time: {
      // The parsed time is thrown away here; only whether it parses matters.
      int64_t t = 0;
      return v.is_string() && parse_utc(v.get<std::string>(), t) ? "" : must();
    }
    case Kind::Args:
      if (!v.is_array()) return name + " must be an array, found " + v.dump();
      for (auto& a : v) {
        // Integers must fit 32 bits because to_arg() later reads them as int, and other numbers
        // must stay within the reach of a float for the same reason. Null, arrays and objects are
        // not numbers, so they are refused too.
        bool ok = a.is_boolean() || a.is_string() ||
                  (a.is_number_integer() ? finite_within(a, INT32_MIN, INT32_MAX) : finite_within(a, -3.4e38, 3.4e38));
        if (!ok) return name + " holds " + a.dump() + "; it must be " + describe();
      }
      return "";
    case Kind::Any: return "";
  }
  return "";
}

namespace drive_type {
FieldType number(double min, double max) { return {FieldType::Kind::Number, min, max}; }
FieldType integer(double min, double max) { return {FieldType::Kind::Integer, min, max}; }
// The lower bound of 0 matters: wait, hold and wait_until turn seconds into an unsigned frame
// count, which a negative value would break.
FieldType seconds() { return number(0, kMaxSeconds); }
FieldType angle() { return number(-kMaxDegrees, kMaxDegrees); }
FieldType metres() { return number(0, kWorldBound); }
FieldType string() { return {FieldType::Kind::String}; }
// Having a charset also makes refuse() turn down an empty string, so this means one digit or more.
FieldType digits() {
  FieldType t{FieldType::Kind::String};
  t.charset = "0123456789";
  return t;
}
FieldType boolean() { return {FieldType::Kind::Boolean}; }
FieldType point() { return {FieldType::Kind::Point, -kWorldBound, kWorldBound}; }
// The noun is used only in the refusal message; the choices are matched exactly, including case.
FieldType one_of(std::string noun, std::vector<std::string> choices) {
  FieldType t{FieldType::Kind::OneOf};
  t.noun = std::move(noun);
  t.choices = std::move(choices);
  return t;
}
FieldType utc_time() { return {FieldType::Kind::Time}; }
FieldType args() { return {FieldType::Kind::Args}; }
FieldType any() { return {FieldType::Kind::Any}; }
}  // namespace drive_type

// Reads a UTC time with or without a final Z into seconds since 1970. Returns false and leaves out
// untouched when the text does not match to its end, so an offset such as +01:00 is refused.
bool parse_utc(const std::string& s, int64_t& out) {
  std::tm tm{};
  const char* end = strptime(s.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
  if (!end || !(*end == '\0' || (*end == 'Z' && end[1] == '\0'))) return false;
  // Kept because timegm normalizes its argument in place, and the comparison below needs the
  // fields as they were written.
  std::tm asked = tm;
  std::time_t t = timegm(&tm);
  // timegm rolls 2025-02-30 over into March; a date that rolled is not a date.
  if (tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon || tm.tm_mday != asked.tm_mday || tm.tm_hour != asked.tm_hour ||
      tm.tm_min != asked.tm_min || tm.tm_sec != asked.tm_sec)
    return false;
  out = static_cast<int64_t>(t);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The verb table

DriveVerb& DriveVerb::required(std::string field, FieldType type) {
  // Returning *this lets declarations be chained onto verb() and expectation().
  fields.push_back({std::move(field), std::move(type), true});
  return *this;
}

DriveVerb& DriveVerb::optional(std::string field, FieldType type) {
  fields.push_back({std::move(field), std::move(type), false});
  return *this;
}

// Declares groups of fields of which a line must give exactly one, complete. Call it after the
// fields are declared, and declare those as optional: check() would demand a required one even
// when another group is used. A second call replaces the groups of the first.
DriveVerb& DriveVerb::either(std::vector<std::vector<std::string>> groups) {
  for (auto& g : groups)
    for (auto& f : g)
      if (std::none_of(fields.begin(), fields.end(), [&](const Field& d) { return d.name == f; }))
        throw std::logic_error("drive verb \"" + name + "\": declare \"" + f + "\" before naming it in either()");
  // The names are known to exist from here on, which lets fields_text() use the result of
  // field_of() without a null test.
  alternatives = std::move(groups);
  return *this;
}

namespace {

// "\"x\" and \"y\"" for each group of fields
std::vector<std::string> group_texts(const DriveVerb& v) {
  std::vector<std::string> out;
  for (auto& g : v.alternatives) {
    std::vector<std::string> names;
    for (auto& f : g) names.push_back(quoted(f));
    out.push_back(listed(names, " and "));
  }
  return out;
}

bool in_alternatives(const DriveVerb& v, const std::string& field) {
  for (auto& g : v.alternatives)
    if (std::find(g.begin(), g.end(), field) != g.end()) return true;
  return false;
}

// Returns null for an undeclared name, which is how check() spots unknown fields. The pointer goes
// into v.fields, so adding a field may invalidate it.
const DriveVerb::Field* field_of(const DriveVerb& v, const std::string& name) {
  for (auto& f : v.fields)
    if (f.name == name) return &f;
  return nullptr;
}

// A field in the README's cell: `name` and its type, short.
std::string short_type(const FieldType& t) {
  using K = FieldType::Kind;
  switch (t.kind) {
    case K::Number: return number_text(t.min) + " to " + number_text(t.max);
    case K::Integer: return "whole " + number_text(t.min) + " to " + number_text(t.max);
    // digits() is the only type built here with a charset, so a charset is shown as "digits".
    case K::String: return t.charset.empty() ? "string" : "digits";
    case K::Boolean: return "true/false";
    case K::Point: return "[x, y, z]";
    case K::OneOf: return listed(t.choices, ", ");
    case K::Time: return "UTC time";
    case K::Args: return "array";
    case K::Any: return "any";
  }
  return "?";
}

// A repeated name is a programming error, hence logic_error rather than a script failure. Without
// the test the second entry would be hidden, as find_verb() returns the first match.
void add_unique(std::deque<DriveVerb>& list, DriveVerb v, const char* what) {
  for (auto& e : list)
    if (e.name == v.name) throw std::logic_error(std::string("drive ") + what + " \"" + v.name + "\" is declared twice");
  // A deque keeps references to its elements valid when more are pushed at the back, so the
  // DriveVerb& handed out by verb() or expectation() survives later registrations.
  list.push_back(std::move(v));
}

}  // namespace

// Builds the fields cell of a help row: plain fields first, then the alternatives. For tap, whose
// fields are all in groups, the cell is just "one of: `x` (...) and `y` (...); `object` (string)".
std::string DriveVerb::fields_text() const {
  std::vector<std::string> parts;
  for (auto& f : fields) {
    // Fields in a group are listed once, under "one of", and without "optional", since one group
    // has to be given.
    if (in_alternatives(*this, f.name)) continue;
    parts.push_back(std::string(f.required ? "" : "optional ") + "`" + f.name + "` (" + short_type(f.type) + ")");
  }
  if (!alternatives.empty()) {
    std::vector<std::string> groups;
    for (auto& g : alternatives) {
      std::vector<std::string> names;
      for (auto& n : g) names.push_back("`" + n + "` (" + short_type(field_of(*this, n)->type) + ")");
      groups.push_back(listed(names, " and "));
    }
    parts.push_back("one of: " + listed(groups, "; "));
  }
  return listed(parts, ", ");
}

DriveVerb& DriveVerbs::verb(std::string name, std::string does, DriveVerb::Handler run) {
  add_unique(verbs_, DriveVerb{std::move(name), std::move(does), {}, {}, std::move(run)}, "verb");
  return verbs_.back();
}

// The key doubles as the name of the form and its first required field, so {"do": "expect",
// "scene": "Town"} both selects the form and gives its value. No other form may use that key as a
// field name, or a line would seem to hold two checks.
DriveVerb& DriveVerbs::expectation(std::string key, FieldType key_type, std::string does, DriveVerb::Handler run) {
  DriveVerb v{key, std::move(does), {}, {}, std::move(run)};
  v.required(key, std::move(key_type));
  add_unique(expectations_, std::move(v), "expect form");
  return expectations_.back();
}

const DriveVerb* DriveVerbs::find_verb(std::string_view name) const {
  for (auto& v : verbs_)
    if (v.name == name) return &v;
  return nullptr;
}

// Picks the form by whichever key the line contains. Null means no form or more than one; check()
// tells the two apart in its messages, so it counts the keys itself before calling this.
const DriveVerb* DriveVerbs::find_expectation(const json& line) const {
  const DriveVerb* form = nullptr;
  for (auto& e : expectations_)
    if (line.contains(e.name)) {
      if (form) return nullptr;
      form = &e;
    }
  return form;
}

// Returns an empty string for a good line, else the first problem found. The line must already be
// an object with a string under "do", which parse() makes sure of.
std::string DriveVerbs::check(const json& j) const {
  const std::string verb = j["do"];
  const DriveVerb* v = nullptr;
  std::string who = verb;
  if (verb == "expect") {
    std::vector<std::string> keys;
    for (auto& e : expectations_)
      if (j.contains(e.name)) keys.push_back(quoted(e.name));
    if (keys.empty()) {
      std::vector<std::string> all;
      for (auto& e : expectations_) all.push_back(e.name);
      return "expect needs one of: " + listed(all, ", ");
    }
    if (keys.size() > 1) return "expect takes one check per line: " + listed(keys, " and ") + " given";
    v = find_expectation(j);
    who = "expect " + v->name;
  } else {
    v = find_verb(verb);
    if (!v) return "unknown verb " + quoted(verb);
  }
  // Unknown fields are looked for before missing ones, so a misspelt name is reported as itself
  // and not as the absence of the right one.
  for (auto& [k, _] : j.items())
    if (k != "do" && !field_of(*v, k)) return who + ": unknown field " + quoted(k);
  for (auto& f : v->fields)
    if (f.required && !j.contains(f.name)) return who + " needs " + quoted(f.name);
  // Counts the groups the line touches and whether each is complete. For tap, x alone gives given
  // = 1 but whole = false, and x, y and object together give given = 2; both are refused, while x
  // with y passes.
  if (!v->alternatives.empty()) {
    int given = 0;
    bool whole = true;
    for (auto& g : v->alternatives) {
      auto present = std::count_if(g.begin(), g.end(), [&](const std::string& f) { return j.contains(f); });
      if (present == 0) continue;
      ++given;
      whole = whole && static_cast<size_t>(present) == g.size();
    }
    if (given != 1 || !whole) return who + " needs exactly one of " + listed(group_texts(*v));
  }
  // Types come last, once the set of fields is known to be right. Optional fields are checked only
  // when present.
  for (auto& f : v->fields)
    if (j.contains(f.name))
      if (std::string why = f.type.refuse(f.name, j[f.name]); !why.empty()) return who + ": " + why;
  return "";
}

// Makes a Markdown table with verbs, then expect forms, in the order they were registered. The
// description texts go in as they are, so they must hold no "|" or line break.
std::string DriveVerbs::help() const {
  std::string out = "| verb | fields | what it does |\n|---|---|---|\n";
  for (auto& v : verbs_) out += "| `" + v.name + "` | " + v.fields_text() + " | " + v.does + " |\n";
  for (auto& e : expectations_) out += "| `expect " + e.name + "` | " + e.fields_text() + " | " + e.does + " |\n";
  return out;
}

// ---------------------------------------------------------------------------------------------
// Running a script

namespace {

// Thrown by Driver::fail to leave a handler from any depth. Driver::run turns it into an error
// line, and the wait_until verb catches it to treat a failed lookup as "not yet".
struct Failed {
  std::string message;
};

// Values in messages appear as JSON, with quotes and escapes, so an empty or odd string stays
// visible.
std::string shown(const json& j) { return j.dump(); }

// Integers are tested before numbers because is_number() is true for both; in the other order 2
// would arrive as a float. The conversion to int relies on the 32-bit limit that refuse() puts on
// "args".
Arg to_arg(const json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  return std::monostate{};
}

// The case numbers follow the order of the alternatives in the Arg variant, so changing that order
// means changing these. Index 0, the empty alternative, falls to the default.
ArgKind kind_of(const Arg& a) {
  switch (a.index()) {
    case 1: return ArgKind::Int;
    case 2: return ArgKind::Float;
    case 3: return ArgKind::String;
    case 4: return ArgKind::Bool;
    default: return ArgKind::None;
  }
}

// Matches the registered class name exactly and returns the first such component of the object, or
// null.
Component* find_component(GameObject& o, std::string_view cls) {
  for (auto& c : o.components())
    if (c->class_info().name == cls) return c.get();
  return nullptr;
}

}  // namespace

Driver::Driver(Engine& engine, const DriveVerbs& verbs) : engine_(engine), verbs_(verbs) {}

void Driver::fail(const std::string& message) { throw Failed{message}; }

// Runs n whole frames. The quit test comes before each one, so a game that quits during the last
// frame does not fail here; run() notices it if another line follows.
void Driver::advance_frames(uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (engine_.quit_requested()) fail("the game has quit; nothing more can run");
    engine_.frame();
  }
}

// Tests the condition before each frame and once more after the last, so a timeout of 0 still
// passes when the condition already holds.
void Driver::wait_until(const std::function<bool()>& condition, double timeout, const std::string& what) {
  // At 60 frames a second, 0.5 s gives 30 frames and 0.51 s gives ceil(30.6) = 31. Subtracting
  // 1e-9 keeps a product that rounding left just above a whole number from costing an extra frame.
  uint64_t limit = static_cast<uint64_t>(std::ceil(timeout * 60.0 - 1e-9));
  for (uint64_t i = 0; !condition(); ++i) {
    if (i >= limit) fail("waited " + json(timeout).dump() + " s for " + what + ", it did not happen");
    advance_frames(1);
  }
}

// Finds the one object a script means, or fails. A name with a slash is taken as a path and
// nothing else is tried; other names are matched against the objects first, and the aliases count
// only when no object has that name.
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
    // Lists the full paths, so the script can be changed to use one of them.
    fail("the name \"" + name + "\" is ambiguous: " + paths);
  }
  // A set, because several alias entries may lead to the same object, which is not an ambiguity.
  // Entries whose target is null are passed over.
  std::set<GameObject*> targets;
  auto [lo, hi] = engine_.aliases().equal_range(name);
  for (auto it = lo; it != hi; ++it)
    if (GameObject* o = it->second.get()) targets.insert(o);
  if (targets.size() == 1) return **targets.begin();
  if (targets.size() > 1) fail("the alias \"" + name + "\" names several objects");
  fail("no object named \"" + name + "\" in scene \"" + engine_.scene_name() + "\"");
}

// Reads and checks the whole script, throwing DriveFailure at the first bad line. It needs no
// engine, so a script can be checked without running it.
std::vector<Driver::Line> Driver::parse(std::istream& in, const DriveVerbs& verbs) {
  std::vector<Line> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    // Blank lines and lines starting with # are skipped but still counted, so numbers in messages
    // match the script. The \r lets blank lines with Windows line endings count as blank.
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos || text[first] == '#') continue;
    std::string error;
    auto parsed = parse_json_text(text, error);
    if (!parsed) throw DriveFailure{number, error.starts_with("line ") ? error.substr(error.find(": ") + 2) : error};
    json j = std::move(*parsed);
    if (!j.is_object() || !j.contains("do") || !j["do"].is_string())
      throw DriveFailure{number, "each line is a JSON object with its verb under \"do\""};
    if (std::string bad = verbs.check(j); !bad.empty()) throw DriveFailure{number, bad};
    lines.push_back({number, std::move(j)});
  }
  return lines;
}

// Returns 0 when every line ran, or 1 after writing the first failure to err; the lines after that
// are not run. Only Failed is caught, so any other exception reaches the caller.
int Driver::run(const std::vector<Line>& lines, std::ostream& err) {
  for (const Line& l : lines) {
    current_line_ = l.number;
    try {
      // Tested before each line, so a script may end with the line that makes the game quit and
      // still succeed.
      if (engine_.quit_requested()) fail("the game has quit; this line cannot run");
      const std::string verb = l.json["do"];
      const DriveVerb* v = verb == "expect" ? verbs_.find_expectation(l.json) : verbs_.find_verb(verb);
      // Cannot happen for lines that came from parse() with the same table; it guards against
      // lines built in some other way.
      if (!v) fail("the line was not checked: " + l.json.dump());
      v->run(*this, l.json);
    } catch (const Failed& f) {
      err << "drive line " << l.number << ": " << f.message << "\n";
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The core verbs

namespace {

// Finds the component on the named object or, without a name, on the single object that carries
// it, then runs one of its operations. Two carriers are an error rather than a choice of the
// first.
void call(Driver& d, const json& j) {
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
  // An empty array means the same as no "args" at all: arg stays empty and its kind is None.
  if (j.contains("args") && !j["args"].empty()) {
    if (j["args"].size() > 1) d.fail(cls + "." + method + " takes at most one argument");
    arg = to_arg(j["args"][0]);
  }
  // The kinds must agree, except that an integer may go to an operation that takes a float,
  // because a script naturally writes 2 rather than 2.0.
  ArgKind given = kind_of(arg);
  if (!(given == op->arg || (op->arg == ArgKind::Float && given == ArgKind::Int)))
    d.fail(cls + "." + method + " takes " + arg_kind_name(op->arg) + ", given " + arg_kind_name(given));
  op->call(*target, arg);
}

// A touch at a point of the 1280x720 screen (or the middle of an object's widget): it presses
// the button there as a finger would, lasts one frame, then lifts.
void tap(Driver& d, const json& j) {
  Vec2 p{0.f};
  if (j.contains("object")) {
    GameObject& o = d.resolve(j["object"]);
    auto* w = o.get<Widget>();
    if (!w) d.fail("\"" + o.path() + "\" is not on the screen (no widget)");
    // The rect holds x, y, width and height, so {100, 50, 200, 40} is touched at (200, 70).
    p = {w->rect.x + w->rect.z / 2, w->rect.y + w->rect.w / 2};
  } else {
    p = {j["x"].get<float>(), j["y"].get<float>()};
  }
  int id = 1000 + static_cast<int>(input_state().touches.size());
  touch_finger(d.engine(), FingerPhase::Down, id, p, kUiReferenceScreen);
  d.advance_frames(1);
  touch_finger(d.engine(), FingerPhase::Up, id, p, kUiReferenceScreen);
}

// One finger lands, moves or lifts, as on a touch screen: on a button, the walk stick or the view.
void finger(Driver& d, const json& j) {
  // No frame is run here, so several finger lines in a row act between the same two frames; a wait
  // line in between lets the game move on. A phase that is neither down nor up must be move, as
  // the field type allows no fourth.
  const std::string phase = j["phase"];
  const Vec2 screen{j.value("width", kUiReferenceWidth), j.value("height", kUiReferenceHeight)};
  touch_finger(d.engine(), phase == "down" ? FingerPhase::Down : phase == "up" ? FingerPhase::Up : FingerPhase::Move,
               j["id"].get<int>(), {j["x"].get<float>(), j["y"].get<float>()}, screen);
}

// Keys held down (and the view turned through the look input) for a while, as a player's hands
// would: "w" walks forward, "w+d" forward and right, "e" presses the action key once.
void hold(Driver& d, const json& j) {
  std::vector<std::string> keys;
  std::string text = j["key"];
  // The test is <= so that an empty name at the end is caught. "w+d" gives "w" at 0 and "d" at 2,
  // then stops at 4; "w+" comes back with at = 2, finds nothing there and fails, as does an empty
  // text.
  for (size_t at = 0; at <= text.size();) {
    size_t plus = std::min(text.find('+', at), text.size());
    if (plus == at) d.fail("hold: an empty key name in \"" + text + "\"");
    keys.push_back(text.substr(at, plus - at));
    at = plus + 1;
  }
  uint64_t n = j.contains("frames") ? j["frames"].get<uint64_t>()
                                    : static_cast<uint64_t>(std::ceil(j["seconds"].get<double>() * 60.0 - 1e-9));
  // A yaw of 90 adds 1.5 degrees each frame, which makes 90 degrees after 60 frames.
  Vec2 turn{j.value("yaw", 0.f) / 60.f, j.value("pitch", 0.f) / 60.f};  // degrees per second, by frame
  InputState& in = input_state();
  for (uint64_t i = 0; i < n; ++i) {
    // The keys enter pressed only on the first frame, so a long hold counts as one press, but they
    // are put into held again before every frame.
    for (auto& k : keys) {
      if (i == 0) in.pressed.insert(k);
      in.held.insert(k);
    }
    // Added rather than assigned, so look input already waiting for this frame is kept.
    in.look += turn;
    d.advance_frames(1);
  }
  // Without this the keys would stay held for the lines that follow.
  for (auto& k : keys) in.held.erase(k);
}

void wait_until(Driver& d, const json& j) {
  double t = j["timeout"];
  if (j.contains("scene")) {
    std::string s = j["scene"];
    d.wait_until([&] { return d.engine().scene_name() == s; }, t, "scene \"" + s + "\"");
    return;
  }
  std::string name = j["active"];
  d.wait_until(
      [&] {
        // Looked up afresh on each pass, because the object may appear only after a scene change.
        // resolve() throws for an ambiguous name as for a missing one, so either counts as not
        // shown until the time runs out.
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

// The years a UTC clock can show; an advance past them is refused rather than wrapped.
constexpr int64_t kLastClockSecond = 253402300799;  // 9999-12-31T23:59:59Z

void clock(Driver& d, const json& j) {
  Engine& e = d.engine();
  int64_t t = 0;
  if (j.contains("set")) {
    // The result needs no test, since check() has already parsed the same text as a utc_time
    // field.
    parse_utc(j["set"].get<std::string>(), t);
  } else {
    // Rounds to whole seconds with halves away from zero: 1.5 advances by 2 and -1.5 goes back by
    // 2. The range is tested before set_utc, so a refused step leaves the clock as it was.
    t = e.utc_now() + static_cast<int64_t>(std::llround(j["advance"].get<double>()));
    if (t < 0 || t > kLastClockSecond) d.fail("clock advance: the clock would leave the years 1970 to 9999");
  }
  e.set_utc(t);
}

void expect_pref(Driver& d, const json& j) {
  auto* p = d.engine().prefs();
  if (!p) d.fail("no preference store in this run");
  std::string key = j["pref"];
  // either() has made sure that exactly one of int and str is there, so the else branch can read
  // "str" directly.
  if (j.contains("int")) {
    int32_t have = p->get_int(key);
    if (have != j["int"].get<int32_t>())
      d.fail("expected pref \"" + key + "\" = " + shown(j["int"]) + ", found " + std::to_string(have));
  } else {
    std::string have = p->get_string(key);
    if (have != j["str"].get<std::string>()) d.fail("expected pref \"" + key + "\" = " + shown(j["str"]) + ", found " + shown(have));
  }
}

// Builds the handler for both log forms; want also picks the key to read. It is captured by value
// because the handler lives on in the table after this function returns. The search is for a
// plain, case-sensitive substring.
DriveVerb::Handler expect_log(bool want) {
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
}

// Pressable as a player finds it: shown, enabled and interactable, the same test as `press`.
void expect_pressable(Driver& d, const json& j) {
  GameObject& o = d.resolve(j["pressable"]);
  auto* b = o.get<Button>();
  if (!b) d.fail("\"" + o.path() + "\" is not a button");
  bool want = j["is"], have = b->pressable();
  if (want == have) return;
  // The first cause that applies is the one reported: a button both hidden and not interactable is
  // called "not shown". "Disabled" is what remains when the other causes are ruled out.
  std::string why = have                    ? "pressable"
                    : !o.active_in_hierarchy() ? "not pressable (not shown)"
                    : !b->interactable        ? "not pressable (not interactable)"
                                              : "not pressable (disabled)";
  d.fail("expected \"" + o.path() + "\" " + (want ? "pressable" : "not pressable") + ", found " + why);
}

}  // namespace

// Fills the table that parse() and run() share. The order here is the order of the rows in help(),
// and a name used twice throws logic_error.
void add_core_verbs(DriveVerbs& t) {
  using namespace drive_type;
  // With no preference store there is nothing to delete, so this passes quietly, whereas pref_set
  // fails.
  t.verb("prefs_clear", "deletes every preference", [](Driver& d, const json&) {
    if (auto* p = d.engine().prefs()) p->delete_all();
  });
  t.verb("pref_set", "sets a preference", [](Driver& d, const json& j) {
     auto* p = d.engine().prefs();
     if (!p) d.fail("no preference store in this run");
     if (j.contains("int")) p->set_int(j["key"].get<std::string>(), j["int"].get<int32_t>());
     else p->set_string(j["key"].get<std::string>(), j["str"].get<std::string>());
   }).required("key", string()).optional("int", integer()).optional("str", string()).either({{"int"}, {"str"}});
  // One frame is run after the launch, here and in load, before the next line of the script acts.
  t.verb("start", "loads build index 0, as the game does at launch", [](Driver& d, const json&) {
    launch_scene(d.engine(), 0);
    d.advance_frames(1);
  });
  t.verb("load", "loads a scene by name", [](Driver& d, const json& j) {
     std::string s = j["scene"];
     // Tested before launching, so a wrong name fails with a clear message and the current scene
     // is left alone.
     if (d.engine().scene_file(s).empty()) d.fail("there is no scene \"" + s + "\"");
     launch_scene(d.engine(), s);
     d.advance_frames(1);
   }).required("scene", string());
  // The conditions are tested one by one so that the message can tell a hidden button from one
  // that is shown but cannot be pressed. The handler itself runs no frame, so follow it with a
  // wait when the effect takes time.
  t.verb("press", "presses a UI button as a player would (honours its pressable flag)", [](Driver& d, const json& j) {
     GameObject& o = d.resolve(j["object"]);
     auto* b = o.get<Button>();
     if (!b) d.fail("\"" + o.path() + "\" is not a button");
     if (!o.active_in_hierarchy()) d.fail("button \"" + o.path() + "\" is not shown");
     if (!b->enabled() || !b->interactable) d.fail("button \"" + o.path() + "\" is not pressable");
     press_as_player(*b);
   }).required("object", string());
  t.verb("tap", "touches the screen (1280x720 pixels) or an object's widget for one frame", tap)
      .optional("x", number(-kWorldBound, kWorldBound))
      .optional("y", number(-kWorldBound, kWorldBound))
      .optional("object", string())
      .either({{"x", "y"}, {"object"}});
  t.verb("finger", "a finger lands, moves or lifts at x, y (pixels of a screen of width x height, 1280x720 unless told)", finger)
      .required("id", integer(0, 1000000))
      .required("phase", one_of("phase", {"down", "move", "up"}))
      .required("x", number(-kWorldBound, kWorldBound))
      .required("y", number(-kWorldBound, kWorldBound))
      .optional("width", integer(1, 16384))
      .optional("height", integer(1, 16384));
  t.verb("call", "runs a public operation by name; `object` may be left out when one object carries the component", call)
      .required("component", string())
      .required("method", string())
      .optional("object", string())
      .optional("args", args());
  // The frame limit of kMaxSeconds * 60 equals the longest wait that can be asked for in seconds.
  t.verb("wait", "advances the game: ceil(60 x seconds) frames, or frames", [](Driver& d, const json& j) {
     if (j.contains("frames")) d.advance_frames(j["frames"].get<uint64_t>());
     else d.advance_frames(static_cast<uint64_t>(std::ceil(j["seconds"].get<double>() * 60.0 - 1e-9)));
   }).optional("seconds", seconds()).optional("frames", integer(0, kMaxSeconds * 60)).either({{"seconds"}, {"frames"}});
  t.verb("hold", "holds keys down (\"w\", \"w+d\", \"e\") for a while, turning the view by yaw and pitch degrees a second", hold)
      .required("key", string())
      .optional("seconds", seconds())
      .optional("frames", integer(0, kMaxSeconds * 60))
      .optional("yaw", angle())
      .optional("pitch", angle())
      .either({{"seconds"}, {"frames"}});
  t.verb("wait_until", "advances until the scene is loaded or the object is shown (unscaled seconds), or fails", wait_until)
      .required("timeout", seconds())
      .optional("scene", string())
      .optional("active", string())
      .either({{"scene"}, {"active"}});
  t.verb("clock", "sets or advances (seconds) the UTC clock of the application", clock)
      .optional("set", utc_time())
      .optional("advance", number(-kMaxClockStep, kMaxClockStep))
      .either({{"set"}, {"advance"}});

  t.expectation("scene", string(), "the scene loaded now", [](Driver& d, const json& j) {
    if (d.engine().scene_name() != j["scene"].get<std::string>())
      d.fail("expected scene " + shown(j["scene"]) + ", found " + shown(d.engine().scene_name()));
  });
  // "is" is required, so a script has to say whether it expects the object shown or hidden.
  t.expectation("active", string(), "the object is shown (active in hierarchy) or not", [](Driver& d, const json& j) {
     GameObject& o = d.resolve(j["active"]);
     bool want = j["is"], have = o.active_in_hierarchy();
     if (want != have)
       d.fail("expected \"" + o.path() + "\" " + (want ? "shown" : "hidden") + ", found " + (have ? "shown" : "hidden"));
   }).required("is", boolean());
  t.expectation("pressable", string(), "the button is pressable as a player finds it, or not", expect_pressable)
      .required("is", boolean());
  t.expectation("text", string(), "the object's text (a button's: its label)", [](Driver& d, const json& j) {
     GameObject& o = d.resolve(j["text"]);
     auto* txt = o.get<Text>();
     auto* button = o.get<Button>();
     if (!txt && !button) d.fail("\"" + o.path() + "\" has no text");
     // A Text component wins when the object has both; the button's label is used only without
     // one.
     const std::string& have = txt ? txt->text() : button->label;
     if (have != j["equals"].get<std::string>())
       d.fail("expected text of \"" + o.path() + "\" " + shown(j["equals"]) + ", found " + shown(have));
   }).required("equals", string());
  t.expectation("pref", string(), "a stored preference", expect_pref)
      .optional("int", integer())
      .optional("str", string())
      .either({{"int"}, {"str"}});
  t.expectation("log", string(), "a line logged so far contains the text", expect_log(true));
  t.expectation("no_log", string(), "no line logged so far contains the text", expect_log(false));
  t.expectation("static", string(), "a class-wide value, as JSON", [](Driver& d, const json& j) {
     std::string name = j["static"];
     const SharedInfo* s = Registry::instance().find_shared(name);
     if (!s) d.fail("no class-wide value \"" + name + "\"");
     std::string have = s->read();
     // Both sides are compared as parsed JSON, so spacing and the order of keys do not matter, and
     // 1 equals 1.0.
     if (json::parse(have) != j["is"]) d.fail("expected " + name + " = " + j["is"].dump() + ", found " + have);
   }).required("is", any());
}

}  // namespace ph
