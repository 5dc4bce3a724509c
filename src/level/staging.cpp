/*
 * Carries out the staging effects that reach beyond the owner's fields: the level controller,
 * scene loading, the follow camera, tags, lighting, navigation and preferences. Where a target is
 * missing, these functions skip the action, some with a log line and some silently, so the rest of
 * a row still runs.
 */
#include "level/staging.h"

#include <cstdint>
#include <set>
#include <utility>

#include "level/camera_follow.h"
#include "level/level_handeling.h"
#include "platform/app.h"
#include "platform/lighting.h"
#include "platform/navigation.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace staging {

ph::Animator* animator_of(const ph::GameObject* o) {
  if (!o) return nullptr;
  if (auto* a = o->get<ph::Animator>()) return a;
  // Searches direct children only, and the first animator found wins; one nested deeper is not
  // seen.
  for (auto& ch : o->children())
    if (auto* a = ch->get<ph::Animator>()) return a;
  return nullptr;
}

// Rows run every frame; a scene that lacks a field says so once per component, not sixty times
// a second.
void report(const ph::Component& owner, std::string_view what) {
  static std::set<std::pair<uint64_t, std::string>> said;
  std::string line = owner.class_info().name + " on \"" + owner.game_object().path() + "\": " + std::string(what);
  // Generation fills the high half and slot the low, so a new component in a reused slot can
  // report again. Generation 2, slot 5 gives 8589934597. Widening before the shift keeps the high
  // bits.
  uint64_t who = uint64_t{owner.generation()} << 32 | owner.slot();
  if (said.insert({who, line}).second) ph::Debug::Log(line);
}

namespace effect {

void type(const ph::Component& owner, std::string_view text) {
  if (auto* lh = level_handeling::Instance.get()) lh->show_inst_String(std::string(text));
  else report(owner, "no level controller to type \"" + std::string(text) + "\"");
}

void end_level(bool won) {
  if (won) level_handeling::is_complete = true;
  ph::SceneManager::LoadScene("level_end");
}

void offset(const ph::Component& owner, ph::GameObject* carrier, unsigned axes, ph::Vec4 v) {
  auto* follow = carrier ? carrier->get<camera_follow>() : nullptr;
  if (!follow) {
    report(owner, "no follow camera to move");
    return;
  }
  // Each axis has its own bit: X | Z is 5, which replaces offset[0] and offset[2] and leaves
  // offset[1] alone.
  for (int i = 0; i < 3; ++i)
    if (axes & (1u << i)) follow->offset[i] = v[i];
}

void untag(std::string_view tag) {
  // Changes one object per call; others with the same tag keep it.
  if (ph::GameObject* o = ph::GameObject::FindWithTag(tag)) o->set_tag("Untagged");
  else ph::Debug::Log("no object tagged " + std::string(tag) + " to untag");
}

void set_ambient(ph::Vec4 colour) { ph::RenderSettings::set_ambientLight(colour); }

void set_agent_speed(const ph::Component& owner, float speed) {
  // An owner without an agent is passed over with no report, unlike offset.
  if (auto* agent = owner.get<ph::NavAgent>()) agent->set_speed(speed);
}

void set_agent_enabled(const ph::Component& owner, bool on) {
  if (auto* agent = owner.get<ph::NavAgent>()) agent->set_enabled(on);
}

int read_pref(std::string_view key) { return ph::PlayerPrefs::GetInt(std::string(key)); }

void write_log(std::string_view text) { ph::Debug::Log(std::string(text)); }

}  // namespace effect

}  // namespace staging
