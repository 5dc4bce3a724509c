// Per-class tables: the fields a scene file may set, the operations callable by name (delayed
// calls, button bindings, the drive script's `call`) and the class-wide values scripts may read.
//
// A game component is declared like this:
//
//   class level_handeling : public ph::Behaviour<level_handeling> {
//    public:
//     ph::Ref<ph::GameObject> level;  int i_score = 0;
//     static inline bool is_complete = false;
//     void ShowPlayer();
//     static void describe(ph::ClassBuilder<level_handeling>& c) {
//       c.field("level", &level_handeling::level).field("i_score", &level_handeling::i_score);
//       c.shared("is_complete", &level_handeling::is_complete);
//     }
//     PH_OPERATIONS(level_handeling, ShowPlayer)          // last in the class body
//   };
//   PH_REGISTER(level_handeling)                          // in its .cpp
//
// and then `Invoke("ShowPlayer", 16.0f)` compiles, while `Invoke("ShowPlayr", 1)` does not.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/object.h"

namespace ph {

// ---------------------------------------------------------------------------------------------
// Operations by name

// A constant argument of a binding or a call: none, int, float, string or bool.
using Arg = std::variant<std::monostate, int, float, std::string, bool>;
enum class ArgKind { None, Int, Float, String, Bool };
const char* arg_kind_name(ArgKind k);

struct Operation {
  std::string_view name;
  ArgKind arg;
  void (*call)(Component&, const Arg&);
};

namespace detail {
template <class T> struct ArgOf;
template <class C> struct ArgOf<void (C::*)()> { using type = void; using cls = C; };
template <class C, class A> struct ArgOf<void (C::*)(A)> { using type = std::decay_t<A>; using cls = C; };

template <class A> constexpr ArgKind arg_kind() {
  if constexpr (std::is_void_v<A>) return ArgKind::None;
  else if constexpr (std::is_same_v<A, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<A, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<A, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<A, std::string>) return ArgKind::String;
  else static_assert(!sizeof(A), "operations take no argument or one int, float, string or bool");
}

// Numbers convert between int and float the way a scene author expects.
template <class A> A arg_as(const Arg& a) {
  if constexpr (std::is_same_v<A, float>) {
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    return std::get<float>(a);
  } else if constexpr (std::is_same_v<A, int>) {
    if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    return std::get<int>(a);
  } else {
    return std::get<A>(a);
  }
}

template <auto M> void call_thunk(Component& c, const Arg& a) {
  using Info = ArgOf<decltype(M)>;
  auto& self = static_cast<typename Info::cls&>(c);
  if constexpr (std::is_void_v<typename Info::type>) {
    (void)a;
    (self.*M)();
  } else {
    (self.*M)(arg_as<typename Info::type>(a));
  }
}
}  // namespace detail

template <auto M> constexpr Operation operation(std::string_view name) {
  return {name, detail::arg_kind<typename detail::ArgOf<decltype(M)>::type>(), &detail::call_thunk<M>};
}

template <class T> constexpr bool has_operations = requires { T::ph_operations; };

// constexpr, not consteval: clang 14 calls it from the consteval constructors below at run time.
template <class T> constexpr bool has_operation(std::string_view name) {
  if constexpr (has_operations<T>) {
    for (const Operation& op : T::ph_operations)
      if (op.name == name) return true;
  }
  return false;
}

// An operation name checked at compile time against T's table.
template <class T> struct OperationName {
  std::string_view name;
  template <size_t N>
  consteval OperationName(const char (&s)[N]) : name(s, N - 1) {
    if (!has_operation<T>(name)) throw "not an operation of this class: add it to PH_OPERATIONS";
  }
};

// At the end of a class body: the operations callable by name (delayed calls, buttons, scripts).
//   PH_OPERATIONS(level_handeling, ShowPlayer, load_next)
#define PH_OP_ENTRY(cls, op) ::ph::operation<&cls::op>(#op)
#define PH_OPERATIONS(cls, ...) \
 public:                        \
  static constexpr ::ph::Operation ph_operations[] = {PH_OP_MAP(cls, __VA_ARGS__)};

// PH_OP_MAP(cls, a, b, c) -> PH_OP_ENTRY(cls, a), PH_OP_ENTRY(cls, b), ...
#define PH_OP_EXPAND(x) x
#define PH_OP_1(c, a) PH_OP_ENTRY(c, a)
#define PH_OP_2(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_1(c, __VA_ARGS__))
#define PH_OP_3(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_2(c, __VA_ARGS__))
#define PH_OP_4(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_3(c, __VA_ARGS__))
#define PH_OP_5(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_4(c, __VA_ARGS__))
#define PH_OP_6(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_5(c, __VA_ARGS__))
#define PH_OP_7(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_6(c, __VA_ARGS__))
#define PH_OP_8(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_7(c, __VA_ARGS__))
#define PH_OP_9(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_8(c, __VA_ARGS__))
#define PH_OP_10(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_9(c, __VA_ARGS__))
#define PH_OP_11(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_10(c, __VA_ARGS__))
#define PH_OP_12(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_11(c, __VA_ARGS__))
#define PH_OP_13(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_12(c, __VA_ARGS__))
#define PH_OP_14(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_13(c, __VA_ARGS__))
#define PH_OP_15(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_14(c, __VA_ARGS__))
#define PH_OP_16(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_15(c, __VA_ARGS__))
#define PH_OP_17(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_16(c, __VA_ARGS__))
#define PH_OP_18(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_17(c, __VA_ARGS__))
#define PH_OP_19(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_18(c, __VA_ARGS__))
#define PH_OP_20(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_19(c, __VA_ARGS__))
#define PH_OP_21(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_20(c, __VA_ARGS__))
#define PH_OP_22(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_21(c, __VA_ARGS__))
#define PH_OP_23(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_22(c, __VA_ARGS__))
#define PH_OP_24(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_23(c, __VA_ARGS__))
#define PH_OP_25(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_24(c, __VA_ARGS__))
#define PH_OP_26(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_25(c, __VA_ARGS__))
#define PH_OP_27(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_26(c, __VA_ARGS__))
#define PH_OP_28(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_27(c, __VA_ARGS__))
#define PH_OP_29(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_28(c, __VA_ARGS__))
#define PH_OP_30(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_29(c, __VA_ARGS__))
#define PH_OP_31(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_30(c, __VA_ARGS__))
#define PH_OP_32(c, a, ...) PH_OP_ENTRY(c, a), PH_OP_EXPAND(PH_OP_31(c, __VA_ARGS__))
#define PH_OP_COUNT(...) PH_OP_COUNT_(__VA_ARGS__, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define PH_OP_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, N, ...) N
#define PH_OP_CAT(a, b) PH_OP_CAT_(a, b)
#define PH_OP_CAT_(a, b) a##b
#define PH_OP_MAP(c, ...) PH_OP_EXPAND(PH_OP_CAT(PH_OP_, PH_OP_COUNT(__VA_ARGS__))(c, __VA_ARGS__))

// ---------------------------------------------------------------------------------------------
// Fields a scene file sets

// Resolves object references while a scene file is bound; reports problems with their place.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  virtual GameObject* resolve_object(std::string_view path) = 0;  // null (and an error) if none
  virtual void error(std::string reason) = 0;                       // reported with file, object, field
  virtual void referenced(GameObject* target) = 0;                  // for the driver's aliases
  virtual void element(int index) = 0;                              // binding array element `index`; -1 done
};

struct Binding;

struct FieldInfo {
  std::string name;
  std::string type;  // for messages: "int", "reference to Text", "array of ..."
  std::function<void(Component&, const nlohmann::json&, FieldContext&)> bind;
  bool waypoints = false;  // the objects it names are points on a walking route
};

// A class-wide value scripts can read ("level_handeling.is_complete") and tests can reset.
struct SharedInfo {
  std::string name;
  std::function<std::string()> read;  // JSON text of the current value
  std::function<void()> reset;        // back to the value it had at registration
};

// The per-frame callbacks a class overrides; the frame loop walks a component only for those.
enum FrameCallback : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };

template <class T> constexpr uint8_t frame_callbacks_of() {
  using Inherited = void (Component::*)();  // the type &T::Update has when no class below Component overrides it
  return (std::is_same_v<decltype(&T::FixedUpdate), Inherited> ? 0 : kFixedUpdate) |
         (std::is_same_v<decltype(&T::Update), Inherited> ? 0 : kUpdate) |
         (std::is_same_v<decltype(&T::LateUpdate), Inherited> ? 0 : kLateUpdate);
}

struct ClassInfo {
  std::string name;
  uint8_t frame_callbacks = kFixedUpdate | kUpdate | kLateUpdate;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  // Contract checks run once the scene's fields are bound: each returned line is a problem.
  std::vector<std::function<void(const Component&, std::vector<std::string>&)>> checks;
  std::vector<Operation> operations;
  std::vector<SharedInfo> shared;
  const FieldInfo* field(std::string_view n) const;
  const Operation* operation(std::string_view n) const;
};

// Field binders for each supported member type; defined in the engine.
namespace bind {
// A number that a float holds (finite, within float range); false for anything else.
bool finite_float(const nlohmann::json& j, float& out);
// An array of n such numbers.
bool finite_floats(const nlohmann::json& j, size_t n, float* out);
void value(bool&, const nlohmann::json&, FieldContext&);
void value(int&, const nlohmann::json&, FieldContext&);
void value(float&, const nlohmann::json&, FieldContext&);
void value(std::string&, const nlohmann::json&, FieldContext&);
void value(Vec3&, const nlohmann::json&, FieldContext&);
void value(Vec4&, const nlohmann::json&, FieldContext&);
void value(Binding&, const nlohmann::json&, FieldContext&);
void object(Ref<GameObject>&, const nlohmann::json&, FieldContext&);
GameObject* object_for_component(const nlohmann::json&, FieldContext&, const char* type_name);
std::string json_text(bool v);
std::string json_text(int v);
std::string json_text(float v);
std::string json_text(const std::string& v);
void for_each_element(const nlohmann::json& j, FieldContext& ctx,
                      const std::function<void(const nlohmann::json&)>& each);
}  // namespace bind

template <class T> struct is_ref : std::false_type {};
template <class T> struct is_ref<Ref<T>> : std::true_type { using target = T; };
template <class T> struct is_vector : std::false_type {};
template <class T> struct is_vector<std::vector<T>> : std::true_type { using element = T; };

template <class M> std::string field_type_name();

template <class M> void bind_member(M& m, const nlohmann::json& j, FieldContext& ctx) {
  if constexpr (is_vector<M>::value) {
    m.clear();
    bind::for_each_element(j, ctx, [&](const nlohmann::json& e) {
      typename M::value_type v{};
      bind_member(v, e, ctx);
      m.push_back(std::move(v));
    });
  } else if constexpr (std::is_same_v<M, Ref<GameObject>>) {
    bind::object(m, j, ctx);
  } else if constexpr (is_ref<M>::value) {
    using Target = typename is_ref<M>::target;
    if (GameObject* o = bind::object_for_component(j, ctx, Target::kTypeName)) {
      if (auto* c = o->get<Target>()) m = c;
      else ctx.error(std::string("object \"") + o->path() + "\" has no " + Target::kTypeName);
    }
  } else {
    bind::value(m, j, ctx);
  }
}

template <class M> std::string field_type_name() {
  if constexpr (is_vector<M>::value) return "array of " + field_type_name<typename M::value_type>();
  else if constexpr (std::is_same_v<M, Ref<GameObject>>) return "object reference";
  else if constexpr (is_ref<M>::value) return std::string("reference to ") + is_ref<M>::target::kTypeName;
  else if constexpr (std::is_same_v<M, bool>) return "bool";
  else if constexpr (std::is_same_v<M, int>) return "int";
  else if constexpr (std::is_same_v<M, float>) return "number";
  else if constexpr (std::is_same_v<M, std::string>) return "string";
  else if constexpr (std::is_same_v<M, Vec3>) return "vector [x, y, z]";
  else if constexpr (std::is_same_v<M, Vec4>) return "colour [r, g, b, a]";
  else if constexpr (std::is_same_v<M, Binding>) return "binding {object, component, method, arg}";
  else static_assert(!sizeof(M), "unsupported field type");
}

template <class T> class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class M, class B>
    requires std::is_base_of_v<B, T>
  ClassBuilder& field(std::string name, M B::*member) {
    info_.fields.push_back({std::move(name), field_type_name<M>(),
                            [member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                              bind_member(static_cast<T&>(c).*member, j, ctx);
                            }});
    return *this;
  }

  // A route: the objects it names are waypoints; the loader warns about any off the floor.
  template <class M, class B>
    requires std::is_base_of_v<B, T>
  ClassBuilder& waypoints(std::string name, M B::*member) {
    field(std::move(name), member);
    info_.fields.back().waypoints = true;
    return *this;
  }

  // An enum (or int) chosen by name in the scene file: "kind": "capsule".
  template <class E, class B>
    requires std::is_base_of_v<B, T>
  ClassBuilder& choice(std::string name, E B::*member, std::vector<std::pair<std::string, E>> names) {
    std::string type = "one of";
    for (auto& [n, v] : names) type += " \"" + n + "\"";
    info_.fields.push_back({std::move(name), type,
                            [member, names, type](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                              std::string s;
                              bind::value(s, j, ctx);
                              for (auto& [n, v] : names)
                                if (n == s) {
                                  static_cast<T&>(c).*member = v;
                                  return;
                                }
                              ctx.error("expected " + type + ", found \"" + s + "\"");
                            }});
    return *this;
  }

  // A contract the scene must meet, checked when it loads ("LevelName needs 3 entries").
  ClassBuilder& check(std::function<void(const T&, std::vector<std::string>&)> fn) {
    info_.checks.push_back([fn](const Component& c, std::vector<std::string>& out) { fn(static_cast<const T&>(c), out); });
    return *this;
  }

  // A field with its own binder, for values that are not plain members.
  ClassBuilder& custom(std::string name, std::string type, std::function<void(T&, const nlohmann::json&, FieldContext&)> fn) {
    info_.fields.push_back({std::move(name), std::move(type),
                            [fn](Component& c, const nlohmann::json& j, FieldContext& ctx) { fn(static_cast<T&>(c), j, ctx); }});
    return *this;
  }

  template <class V> ClassBuilder& shared(std::string name, V* value) {
    V initial = *value;
    info_.shared.push_back({info_.name + "." + name, [value] { return bind::json_text(*value); },
                            [value, initial] { *value = initial; }});
    return *this;
  }
  // Class-wide values that are not plain bool/int/float/string (refs, arrays): reset only.
  template <class V> ClassBuilder& shared_reset(V* value) {
    info_.shared.push_back({"", nullptr, [value] { *value = V{}; }});
    return *this;
  }

 private:
  ClassInfo& info_;
};

// ---------------------------------------------------------------------------------------------
// The registry of component classes

class Registry {
 public:
  static Registry& instance();
  void add(ClassInfo info);
  const ClassInfo* find(std::string_view name) const;
  const std::map<std::string, ClassInfo, std::less<>>& classes() const { return classes_; }
  const SharedInfo* find_shared(std::string_view qualified) const;
  void reset_shared();  // every class-wide value back to its start value (tests)

 private:
  std::map<std::string, ClassInfo, std::less<>> classes_;
};

template <class T> const ClassInfo& class_info_of();

template <class T> ClassInfo make_class_info() {
  ClassInfo info;
  info.name = T::kTypeName;
  info.frame_callbacks = frame_callbacks_of<T>();
  info.create = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (has_operations<T>)
    for (const Operation& op : T::ph_operations) info.operations.push_back(op);
  ClassBuilder<T> b(info);
  T::describe(b);
  return info;
}

template <class T> const ClassInfo& class_info_of() {
  static const ClassInfo* info = [] {
    Registry::instance().add(make_class_info<T>());
    return Registry::instance().find(T::kTypeName);
  }();
  return *info;
}

template <class T> struct Registrar {
  Registrar() { (void)class_info_of<T>(); }
};

// In the class's .cpp: makes the class known to scene files by its name.
#define PH_REGISTER(cls) static const ::ph::Registrar<cls> ph_registrar_##cls;
#define PH_REGISTER_NS(ns, cls) static const ::ph::Registrar<ns::cls> ph_registrar_##cls;

// ---------------------------------------------------------------------------------------------
// Behaviour: the base of game components, with operation names checked at compile time.

template <class Self> class Behaviour : public Component {
 public:
  const ClassInfo& class_info() const override { return class_info_of<Self>(); }

  void Invoke(OperationName<Self> op, float delay_seconds) { invoke_by_name(op.name, delay_seconds); }
  void CancelInvoke(OperationName<Self> op) { Component::CancelInvoke(op.name); }
  void CancelInvoke() { Component::CancelInvoke(); }
  bool IsInvoking(OperationName<Self> op) const { return Component::IsInvoking(op.name); }
  bool IsInvoking() const { return Component::IsInvoking(); }
  static void describe(ClassBuilder<Self>&) {}
};

}  // namespace ph
