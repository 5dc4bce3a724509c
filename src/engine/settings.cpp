/*
 * Turns the stored preferences into one set of typed values, kept in a static and handed out by
 * reference. The store is read again only when it is another object or its write count has moved.
 * Without an engine or a store, the defaults come back.
 */
#include "platform/settings.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/prefs/preference_store.h"

namespace ph::Settings {

const Values& current() {
  static Values values;
  static const PreferenceStore* read_from = nullptr;
  static uint64_t read_at = UINT64_MAX;
  PreferenceStore* store = Engine::exists() ? Engine::get().prefs() : nullptr;
  if (!store) {
    values = Values{};
    read_from = nullptr;
    return values;
  }
  if (store == read_from && store->writes() == read_at) return values;
  read_from = store;
  read_at = store->writes();
  // Clamps without a word, unlike checked below: a stored volume of 130 becomes 100.
  auto number = [&](const char* key, int fallback, int lo, int hi) {
    return store->has_key(key) ? std::clamp(store->get_int(key), lo, hi) : fallback;
  };
  values.look_sensitivity = number(kLookSensitivity, kDefaultSensitivity, kMinSensitivity, kMaxSensitivity);
  values.invert_y = store->get_int(kInvertY) != 0;
  values.volume = number(kVolume, kDefaultVolume, 0, 100);
  values.fullscreen = store->get_int(kFullscreen) != 0;
  // A value no button could have set (a hand-edited store): the default, and say so.
  auto checked = [&](const char* key, int fallback, int lo, int hi) {
    if (!store->has_key(key)) return fallback;
    const int v = store->get_int(key);
    if (v >= lo && v <= hi) return v;
    // Reached only on a fresh read, so a bad value is not warned of again at each call.
    Engine::get().warn("preference " + std::string(key) + " = " + std::to_string(v) + " is not " + std::to_string(lo) + " to " +
                       std::to_string(hi) + "; using " + std::to_string(fallback));
    return fallback;
  };
  values.head_bob = checked(kHeadBob, 1, 0, 1) == 1;
  values.field_of_view = checked(kFieldOfView, kDefaultFieldOfView, kMinFieldOfView, kMaxFieldOfView);
  values.quality = number(kQuality, -1, -1, 2);
  return values;
}

}  // namespace ph::Settings
