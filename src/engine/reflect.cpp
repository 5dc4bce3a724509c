/*
 * Keeps the registry of component classes and turns JSON values into typed field values. A loader
 * finds a class by name in the Registry, and the converters in bind then write each value through
 * an out reference. A value of the wrong kind does not make them throw: they report it through the
 * FieldContext, which knows the object and field being set, so loading can go on and gather more
 * problems. Object paths are looked up through the same context.
 */
#include "platform/reflect.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/ui.h"

namespace ph {

using nlohmann::json;

const char* arg_kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "a string";
    case ArgKind::Bool: return "a bool";
  }
  return "?";
}

const FieldInfo* ClassInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const Operation* ClassInfo::operation(std::string_view n) const {
  for (auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

Registry& Registry::instance() {
  // Built on first use, so code that runs during static initialisation can already add classes.
  static Registry r;
  return r;
}

void Registry::add(ClassInfo info) {
  // Copied first, because info is moved from in the next statement. A second add under the same
  // name replaces the earlier entry.
  std::string name = info.name;
  classes_.insert_or_assign(name, std::move(info));
}

const ClassInfo* Registry::find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

const SharedInfo* Registry::find_shared(std::string_view qualified) const {
  // Searches the shared entries of every class in turn; one whose read is empty is passed over as
  // if it were absent.
  for (auto& [_, c] : classes_)
    for (auto& s : c.shared)
      if (s.name == qualified && s.read) return &s;
  return nullptr;
}

void Registry::reset_shared() {
  for (auto& [_, c] : classes_)
    for (auto& s : c.shared) s.reset();
}

namespace bind {

static std::string kind_of(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "something else";
  }
}

void value(bool& out, const json& j, FieldContext& ctx) {
  if (j.is_boolean()) out = j.get<bool>();
  else ctx.error("expected a bool, found " + kind_of(j));
}

// An integer that 32 bits hold; a wider one is refused, not wrapped.
static bool int32_value(const json& j, int& out) {
  // The parser gives non-negative integers the unsigned type. They are checked before the signed
  // read, which would turn 18446744073709551615 into -1 and let it pass the range test below.
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return false;
  } else if (!j.is_number_integer()) {
    return false;
  }
  auto v = j.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

void value(int& out, const json& j, FieldContext& ctx) {
  if (int32_value(j, out)) return;
  // 3000000000 is reported as out of range, while 3.0 is a float to the parser and is refused for
  // its kind.
  if (j.is_number_integer()) ctx.error("integer out of range (32 bits): " + j.dump());
  else ctx.error("expected an integer, found " + kind_of(j));
}

bool finite_float(const json& j, float& out) {
  if (!j.is_number()) return false;
  // The range is tested as a double, since narrowing a value beyond float's range is undefined.
  // 1e39 is refused, an integer such as 2 is accepted, and out is left alone on failure.
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

bool finite_floats(const json& j, size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  // Elements are written as they pass, so after a false result out may hold some new values. Pass
  // a scratch array, not the final target.
  for (size_t i = 0; i < n; ++i)
    if (!finite_float(j[i], out[i])) return false;
  return true;
}

void value(float& out, const json& j, FieldContext& ctx) {
  if (finite_float(j, out)) return;
  if (j.is_number()) ctx.error("number out of float range: " + j.dump());
  else ctx.error("expected a number, found " + kind_of(j));
}

void value(std::string& out, const json& j, FieldContext& ctx) {
  if (j.is_string()) out = j.get<std::string>();
  else ctx.error("expected a string, found " + kind_of(j));
}

void value(Vec3& out, const json& j, FieldContext& ctx) {
  float v[3];
  if (finite_floats(j, 3, v)) out = {v[0], v[1], v[2]};
  else ctx.error("expected [x, y, z] of numbers in float range, found " + (j.is_array() ? j.dump() : kind_of(j)));
}

void value(Vec4& out, const json& j, FieldContext& ctx) {
  float v[4] = {0, 0, 0, 1.f};
  // No array has both lengths, so a failed read of four cannot leave values behind for the read of
  // three. With [0.2, 0.4, 0.6], v[3] keeps its starting 1.
  if (finite_floats(j, 4, v) || finite_floats(j, 3, v)) out = {v[0], v[1], v[2], v[3]};
  else ctx.error("expected [r, g, b] or [r, g, b, a] of numbers in float range, found " + (j.is_array() ? j.dump() : kind_of(j)));
}

void object(Ref<GameObject>& out, const json& j, FieldContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_string()) {
    ctx.error("expected an object path, found " + kind_of(j));
    return;
  }
  // An unresolved path leaves out as it was. The context's resolver does the reporting, so no
  // second message is added here.
  if (GameObject* o = ctx.resolve_object(j.get<std::string>())) {
    out = o;
    ctx.referenced(o);
  }
}

GameObject* object_for_component(const json& j, FieldContext& ctx, const char*) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) {
    ctx.error("expected an object path, found " + kind_of(j));
    return nullptr;
  }
  GameObject* o = ctx.resolve_object(j.get<std::string>());
  if (o) ctx.referenced(o);
  return o;
}

void value(Binding& out, const json& j, FieldContext& ctx) {
  if (!j.is_object() || !j.contains("object") || !j.contains("component") || !j.contains("method")) {
    ctx.error("a binding needs \"object\", \"component\" and \"method\"");
    return;
  }
  for (auto& [k, v] : j.items())
    if (k != "object" && k != "component" && k != "method" && k != "arg") ctx.error("binding: unknown key \"" + k + "\"");
  if (!j["component"].is_string() || !j["method"].is_string() || !j["object"].is_string()) {
    ctx.error("binding: object, component and method are strings");
    return;
  }
  out.component = j["component"];
  out.operation = j["method"];
  GameObject* target = ctx.resolve_object(j["object"].get<std::string>());
  if (!target) return;
  out.object = target;
  const Component* comp = nullptr;
  // Matches by exact class name among the components the target has now, so bindings must be read
  // after the target's components are created.
  for (auto& c : target->components())
    if (c->class_info().name == out.component) comp = c.get();
  if (!comp) {
    ctx.error("binding: object \"" + target->path() + "\" has no " + out.component);
    return;
  }
  const Operation* op = comp->class_info().operation(out.operation);
  if (!op) {
    ctx.error("binding: " + out.component + " has no operation \"" + out.operation + "\"");
    return;
  }
  ArgKind given = ArgKind::None;
  if (j.contains("arg")) {
    const json& a = j["arg"];
    if (a.is_boolean()) { given = ArgKind::Bool; out.arg = a.get<bool>(); }
    else if (a.is_number_integer()) {
      int v = 0;
      if (!int32_value(a, v)) { ctx.error("binding: arg is out of 32-bit range: " + a.dump()); return; }
      given = ArgKind::Int;
      out.arg = v;
    } else if (a.is_number()) {
      float v = 0;
      if (!finite_float(a, v)) { ctx.error("binding: arg is out of float range: " + a.dump()); return; }
      given = ArgKind::Float;
      out.arg = v;
    }
    else if (a.is_string()) { given = ArgKind::String; out.arg = a.get<std::string>(); }
    else { ctx.error("binding: arg must be an int, number, string or bool"); return; }
  }
  // A missing arg counts as None and suits only an operation that takes none. An int may stand for
  // a float, so 2 suits a Float operation, but 2.0 does not suit an Int one.
  bool ok = given == op->arg || (op->arg == ArgKind::Float && given == ArgKind::Int);
  if (!ok)
    ctx.error("binding: " + out.component + "." + out.operation + " takes " + arg_kind_name(op->arg) + ", given " +
              arg_kind_name(given));
}

std::string json_text(bool v) { return v ? "true" : "false"; }
std::string json_text(int v) { return std::to_string(v); }
// The float is widened to a double before printing, so 0.1f gives 0.10000000149011612. JSON has no
// NaN or infinity; those come out as null.
std::string json_text(float v) { return json(v).dump(); }
std::string json_text(const std::string& v) { return json(v).dump(); }

void for_each_element(const json& j, FieldContext& ctx, const std::function<void(const json&)>& each) {
  if (!j.is_array()) {
    ctx.error("expected an array, found " + kind_of(j));
    return;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    // Set before each call so that messages raised inside name the element, then put back to -1
    // after the loop. If the callback throws, the index stays on the element at fault.
    ctx.element(static_cast<int>(i));
    each(j[i]);
  }
  ctx.element(-1);
}

}  // namespace bind
}  // namespace ph
