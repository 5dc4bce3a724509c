// The words every folder's tests use to look at and drive a running engine: what is shown, what
// a player presses, how long to run, what was logged. Fixtures derive from World and attach
// their engine once it exists.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "platform/audio.h"
#include "platform/ui.h"

namespace ph::test {

class World {
 public:
  // An object by path or unique name, active or not; throws when there is none.
  GameObject& obj(std::string_view path) const {
    GameObject* o = running().find_by_path(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  template <class T> T& get(std::string_view path) const {
    T* c = obj(path).get<T>();
    if (!c) throw std::runtime_error("no component on " + std::string(path));
    return *c;
  }
  bool shown(std::string_view path) const { return obj(path).active_in_hierarchy(); }
  // Presses a button as a player would; false (and nothing runs) when it is not pressable.
  bool press(std::string_view path) const { return get<Button>(path).press(); }
  bool pressable(std::string_view path) const { return get<Button>(path).pressable(); }
  std::string text(std::string_view path) const { return get<Text>(path).text(); }
  // Headless frames for `s` seconds of unscaled time (1/60 s each, rounded to the nearest).
  void seconds(double s) const { running().run_frames(static_cast<uint64_t>(s * 60.0 + 0.5)); }
  // Times the audio source at `path` started playing since the recording was last cleared.
  int plays(std::string_view path) const {
    const std::string full = obj(path).path();
    int n = 0;
    for (const AudioEvent& ev : Audio::recorded()) n += ev.play && ev.source == full;
    return n;
  }
  // Lines logged so far that contain `piece`.
  int logged_count(std::string_view piece) const {
    int n = 0;
    for (const std::string& l : running().log_lines()) n += l.find(piece) != std::string::npos;
    return n;
  }
  bool logged(std::string_view piece) const { return logged_count(piece) > 0; }
  // A line logged so far that is exactly `line`.
  bool logged_line(std::string_view line) const {
    for (const std::string& l : running().log_lines())
      if (l == line) return true;
    return false;
  }

 protected:
  void attach(Engine& e) { engine_ = &e; }

 private:
  Engine& running() const {
    if (!engine_) throw std::logic_error("World: no engine attached");
    return *engine_;
  }
  Engine* engine_ = nullptr;
};

}  // namespace ph::test
