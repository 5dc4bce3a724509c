// Particle effects, cut-scene players, lights and the ambient colour.
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "platform/audio.h"  // ParticleSystem
#include "platform/cutscene.h"
#include "platform/lighting.h"
#include "platform/settings.h"

namespace ph {

using nlohmann::json;

// --- Particles

void ParticleSystem::describe(ClassBuilder<ParticleSystem>& c) {
  c.field("colour", &ParticleSystem::colour).field("duration", &ParticleSystem::duration);
  c.field("play_on_awake", &ParticleSystem::play_on_awake);
}
// The start time doubles as the state: a value below 0 means stopped, and calling this while
// already playing starts the effect over from zero.
void ParticleSystem::Play() { started_ = Engine::get().game_time(); }
void ParticleSystem::Stop() { started_ = -1; }
// Nothing clears started_ when the duration runs out; the end is worked out afresh from the game
// clock on each call.
bool ParticleSystem::isPlaying() const {
  if (started_ < 0 || !is_active_and_enabled()) return false;
  // A duration of 0 or less has no end, so the effect plays until Stop() or until it is disabled.
  return duration <= 0 || Engine::get().game_time() - started_ < duration;
}
// Not capped at duration: it goes on growing after isPlaying() turns false, until Stop() puts it
// back to 0.
float ParticleSystem::elapsed() const { return started_ < 0 ? 0.f : static_cast<float>(Engine::get().game_time() - started_); }
void ParticleSystem::OnEnable() {
  if (play_on_awake) Play();
}

// --- Cut scenes

void CutScene::describe(ClassBuilder<CutScene>& c) {
  c.custom("duration", "seconds > 0", [](CutScene& s, const json& j, FieldContext& ctx) {
    float d = 0;
    bind::value(d, j, ctx);
    if (j.is_number() && d <= 0) ctx.error("a cut scene lasts more than 0 seconds");
    s.duration = d;
  });
  c.custom("camera_path", "array of {t, position, yaw, pitch}", [](CutScene& s, const json& j, FieldContext& ctx) {
    bind::for_each_element(j, ctx, [&](const json& k) {
      CameraKey key;
      if (!k.is_object()) return ctx.error("a camera key is {t, position, yaw, pitch}");
      for (auto& [name, v] : k.items()) {
        if (name == "t") bind::value(key.t, v, ctx);
        else if (name == "position") bind::value(key.position, v, ctx);
        else if (name == "yaw") bind::value(key.yaw, v, ctx);
        else if (name == "pitch") bind::value(key.pitch, v, ctx);
        else ctx.error("camera key: unknown field \"" + name + "\"");
      }
      // Keys stay in the order of the JSON array. camera_at() scans them front to back and relies
      // on t ascending.
      s.camera_path.push_back(key);
    });
  });
}

void CutScene::OnEnable() {
  started_ = Engine::get().game_time();
  holds_view_ = true;
}
float CutScene::time() const { return static_cast<float>(Engine::get().game_time() - started_); }
bool CutScene::playing() const { return is_active_and_enabled() && time() < duration; }

// Returns false and leaves the outputs untouched when there is no path; it does not check
// playing().
bool CutScene::camera_at(Vec3& position, float& yaw, float& pitch) const {
  if (camera_path.empty()) return false;
  float t = time();
  const CameraKey* a = &camera_path.front();
  const CameraKey* b = a;
  // Finds the last key reached (a) and the one after it (b). With keys at 0, 2 and 5 s and t = 3,
  // a is at 2, b is at 5 and u is 1/3.
  for (size_t i = 1; i < camera_path.size(); ++i) {
    if (camera_path[i].t > t) {
      b = &camera_path[i];
      break;
    }
    a = b = &camera_path[i];
  }
  // Past the last key a and b are the same, so u is 0 and the view rests there; the test also
  // avoids dividing by zero. Before the first key the clamp holds u at 0.
  float u = b->t > a->t ? std::clamp((t - a->t) / (b->t - a->t), 0.f, 1.f) : 0.f;
  position = glm::mix(a->position, b->position, u);
  yaw = glm::mix(a->yaw, b->yaw, u);
  pitch = glm::mix(a->pitch, b->pitch, u);
  return true;
}

// --- Lights

void Light::describe(ClassBuilder<Light>& c) {
  c.choice("kind", &Light::kind, {{"directional", LightKind::Directional}, {"point", LightKind::Point}});
  c.field("colour", &Light::colour).field("intensity", &Light::intensity).field("range", &Light::range);
  c.field("mains", &Light::mains);
}

namespace {
// One value for the whole process, kept until set_ambientLight() replaces it.
Vec4 g_ambient{0.35f, 0.35f, 0.4f, 1.f};
}
namespace RenderSettings {
Vec4 ambientLight() { return g_ambient; }
void set_ambientLight(Vec4 colour) { g_ambient = colour; }
}  // namespace RenderSettings

}  // namespace ph
