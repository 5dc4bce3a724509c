/*
 * Plays key-frame animation on child objects, with one current state and one clock per layer. The
 * scene reader fills parameters, states and transitions. Enabling then builds the layers and
 * starts the entry states, and each frame Update() takes at most one transition per layer before
 * it advances the clock and poses the target. Key frames are offsets from a rest pose, which has
 * to be captured before the first pose is written. A transition tests the current value of a bool
 * and does not reset it, so game code steers through SetBool() or jumps with Play().
 */
#include "platform/animator.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "platform/app.h"
#include "platform/time.h"

namespace ph {

using nlohmann::json;

namespace {

// Appends to keys. An element that isn't an object is reported and dropped, while a key with an
// unknown field is reported but kept.
void bind_keys(std::vector<AnimKey>& keys, const json& j, FieldContext& ctx) {
  bind::for_each_element(j, ctx, [&](const json& k) {
    AnimKey key;
    if (!k.is_object()) {
      ctx.error("a key frame is an object {t, position, rotation, scale}");
      return;
    }
    for (auto& [name, v] : k.items()) {
      if (name == "t") bind::value(key.t, v, ctx);
      else if (name == "position") bind::value(key.position, v, ctx);
      else if (name == "rotation") bind::value(key.rotation, v, ctx);
      else if (name == "scale") bind::value(key.scale, v, ctx);
      else ctx.error("key frame: unknown field \"" + name + "\"");
    }
    keys.push_back(key);
  });
  // apply() needs ascending times. The sort is stable so that keys with equal times keep their
  // file order: with times 0, 1, 1, 2 the pose jumps at 1 from the second key to the third.
  std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.t < b.t; });
}

}  // namespace

void Animator::describe(ClassBuilder<Animator>& c) {
  c.custom("parameters", "object of bool parameters", [](Animator& a, const json& j, FieldContext& ctx) {
    if (!j.is_object()) return ctx.error("expected {\"name\": false, ...}");
    for (auto& [k, v] : j.items()) {
      bool b = false;
      bind::value(b, v, ctx);
      a.parameters[k] = b;
    }
  });
  c.custom("states", "array of states {name, layer, target, keys, loop}", [](Animator& a, const json& j, FieldContext& ctx) {
    bind::for_each_element(j, ctx, [&](const json& s) {
      AnimState st;
      if (!s.is_object() || !s.contains("name")) return ctx.error("a state needs a \"name\"");
      for (auto& [k, v] : s.items()) {
        if (k == "name") bind::value(st.name, v, ctx);
        else if (k == "layer") bind::value(st.layer, v, ctx);
        else if (k == "target") bind::value(st.target, v, ctx);
        else if (k == "loop") bind::value(st.loop, v, ctx);
        else if (k == "keys") bind_keys(st.keys, v, ctx);
        else ctx.error("state: unknown field \"" + k + "\"");
      }
      // The layer number sizes layers_ in OnEnable(), so this bound keeps it at eight entries or
      // fewer. The state is still added after the error.
      if (st.layer < 0 || st.layer > 7) ctx.error("state \"" + st.name + "\": layer must be 0..7");
      a.states.push_back(std::move(st));
    });
  });
  c.custom("transitions", "array of {from, to, parameter, value}", [](Animator& a, const json& j, FieldContext& ctx) {
    bind::for_each_element(j, ctx, [&](const json& t) {
      AnimTransition tr;
      if (!t.is_object()) return ctx.error("a transition is an object");
      for (auto& [k, v] : t.items()) {
        if (k == "from") bind::value(tr.from, v, ctx);
        else if (k == "to") bind::value(tr.to, v, ctx);
        else if (k == "parameter") bind::value(tr.parameter, v, ctx);
        else if (k == "value") bind::value(tr.value, v, ctx);
        else ctx.error("transition: unknown field \"" + k + "\"");
      }
      a.transitions.push_back(std::move(tr));
    });
  });
  c.field("entry", &Animator::entry);
  // Names are compared here because each reader above sees just its own field. A transition may
  // start from "any", which is not a state, but its target has to be a real one.
  c.check([](const Animator& a, std::vector<std::string>& problems) {
    auto known = [&](const std::string& s) { return a.has_state(s); };
    for (auto& e : a.entry)
      if (!known(e)) problems.push_back("entry state \"" + e + "\" is not one of its states");
    for (auto& t : a.transitions) {
      if (!known(t.to)) problems.push_back("transition to unknown state \"" + t.to + "\"");
      if (t.from != "any" && !known(t.from)) problems.push_back("transition from unknown state \"" + t.from + "\"");
      if (!a.parameters.contains(t.parameter)) problems.push_back("transition on unknown parameter \"" + t.parameter + "\"");
    }
  });
}

bool Animator::has_state(std::string_view s) const {
  return std::any_of(states.begin(), states.end(), [&](auto& st) { return st.name == s; });
}

// Fills rest_, keyed by the target text, so states sharing a target share one pose. "." is the
// animator's own object, and a leading "./" is dropped before the child search.
void Animator::capture_rest() {
  for (auto& st : states) {
    // The first capture has to stay: by a later call the transform may already hold an animated
    // pose, and the key offsets would be added on top of it.
    if (rest_.contains(st.target)) continue;
    GameObject* t = st.target == "." ? &game_object() : game_object().find_child(st.target.starts_with("./") ? st.target.substr(2) : st.target);
    if (!t) continue;
    rest_[st.target] = {t, t->transform().local_position(), t->transform().local_rotation(), t->transform().local_scale()};
  }
}

void Animator::Awake() { capture_rest(); }

// Every enable starts over: the old states and times are dropped and the entry states begin at 0.
// States on layers 0 and 2 give three layers, with layer 1 idle until something enters it.
void Animator::OnEnable() {
  int max_layer = 0;
  for (auto& s : states) max_layer = std::max(max_layer, s.layer);
  layers_.assign(static_cast<size_t>(max_layer + 1), Layer{});
  for (size_t l = 0; l < entry.size() && l < layers_.size(); ++l)
    for (size_t i = 0; i < states.size(); ++i)
      if (states[i].name == entry[l]) enter(states[i].layer, static_cast<int>(i));
}

// Restarts the state from time 0, even if it was already current, and poses the target at once
// instead of waiting for the next Update().
void Animator::enter(int layer, int state) {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return;
  layers_[static_cast<size_t>(layer)] = {state, 0.f};
  apply(layer);
}

void Animator::SetBool(std::string_view name, bool value) {
  auto it = parameters.find(name);
  if (it == parameters.end()) {
    // Each unknown name is warned about once per animator, since callers may set it every frame.
    // The parameter is not created.
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
      warned_.emplace_back(name);
      Engine::get().warn("animator of " + game_object().path() + " has no parameter \"" + std::string(name) + "\"");
    }
    return;
  }
  it->second = value;
}

bool Animator::GetBool(std::string_view name) const {
  auto it = parameters.find(name);
  return it != parameters.end() && it->second;
}

void Animator::Play(std::string_view state) {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) {
      // Before the first enable there are no layers and enter() would do nothing, so they are
      // built here. That starts the entry states too, and the requested state then replaces the
      // one on its layer.
      if (layers_.empty()) OnEnable();
      enter(states[i].layer, static_cast<int>(i));
      return;
    }
  Engine::get().warn("animator of " + game_object().path() + " has no state \"" + std::string(state) + "\"");
}

std::string Animator::current_state(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || layers_[static_cast<size_t>(layer)].state < 0) return "";
  return states[static_cast<size_t>(layers_[static_cast<size_t>(layer)].state)].name;
}

float Animator::state_time(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return 0;
  return layers_[static_cast<size_t>(layer)].time;
}

void Animator::Update() {
  for (size_t l = 0; l < layers_.size(); ++l) {
    Layer& layer = layers_[l];
    static const std::string none;
    const std::string& current = layer.state < 0 ? none : states[static_cast<size_t>(layer.state)].name;
    // Every frame, so the cheap tests go first: most transitions start from another state.
    for (auto& t : transitions) {
      // Skipping the state already playing matters for "any": while its parameter holds, such a
      // transition would otherwise re-enter its target each frame and keep the time at 0.
      if (t.to == current || (t.from != "any" && t.from != current)) continue;
      if (GetBool(t.parameter) != t.value) continue;
      auto target = std::find_if(states.begin(), states.end(), [&](auto& s) { return s.name == t.to; });
      // A transition acts on the layer of its target state, so one from "any" leaves the other
      // layers alone.
      if (target == states.end() || target->layer != static_cast<int>(l)) continue;
      enter(static_cast<int>(l), static_cast<int>(target - states.begin()));
      // The first match in list order wins, and a chain A to B to C takes two frames. Leaving here
      // also matters because current still refers to the old state's name.
      break;
    }
    if (layer.state < 0) continue;
    layer.time += Time::deltaTime();
    // Layers are applied in ascending order and each pose is set from rest, so where two layers
    // move the same target the higher one wins.
    apply(static_cast<int>(l));
  }
}

void Animator::apply(int layer) {
  const Layer& ly = layers_[static_cast<size_t>(layer)];
  if (ly.state < 0) return;
  const AnimState& st = states[static_cast<size_t>(ly.state)];
  if (st.keys.empty()) return;
  auto rest = rest_.find(st.target);
  if (rest == rest_.end()) {
    // The target may not have existed at Awake(), so the search is repeated until it is found.
    capture_rest();
    rest = rest_.find(st.target);
    if (rest == rest_.end()) return;
  }
  GameObject* target = rest->second.target.get();
  if (!target) return;
  float t = ly.time;
  float end = st.keys.back().t;
  // With the last key at 2 s, a time of 5 s becomes 1 s. An end of 0 is left out because fmod by 0
  // gives NaN.
  if (st.loop && end > 0) t = std::fmod(t, end);
  AnimKey k = st.keys.front();
  // Past the last key a state that doesn't loop holds that key's pose.
  if (t >= end) {
    k = st.keys.back();
  } else {
    for (size_t i = 1; i < st.keys.size(); ++i)
      if (t < st.keys[i].t) {
        const AnimKey& a = st.keys[i - 1];
        const AnimKey& b = st.keys[i];
        // Between keys at 1 s and 3 s, a time of 1.5 s gives u = 0.25. The other branch avoids
        // dividing by zero when the first two keys share a time.
        float u = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.f;
        // Before the first key's time u is negative, and the clamp holds that key's pose.
        u = std::clamp(u, 0.f, 1.f);
        k.position = glm::mix(a.position, b.position, u);
        // Angles are mixed per axis in degrees, before the quaternion is made, so keys of 0 and
        // 360 give a full turn with 180 halfway.
        k.rotation = glm::mix(a.rotation, b.rotation, u);
        k.scale = glm::mix(a.scale, b.scale, u);
        break;
      }
  }
  Transform& tr = target->transform();
  // Position is added in the parent's space, rotation is applied within the rest orientation, and
  // scale multiplies. A key of zero position, zero rotation and scale 1 is therefore the rest
  // pose.
  tr.set_local_position(rest->second.position + k.position);
  tr.set_local_rotation(rest->second.rotation * quat_from_euler_deg(k.rotation));
  tr.set_local_scale(rest->second.scale * k.scale);
}

}  // namespace ph
