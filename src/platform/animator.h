// Animators: bool parameters, named states on layers, transitions on the parameters. A state is
// a pose or a short clip of key frames applied to the object (or a child) relative to its rest
// pose. Disabled, an animator freezes its pose; enabled, it plays its entry state from 0.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/reflect.h"

namespace ph {

struct AnimKey {
  float t = 0;               // seconds from the state's start
  Vec3 position{0.f};        // offset from the rest position (local)
  Vec3 rotation{0.f};        // euler degrees on top of the rest rotation
  Vec3 scale{1.f};           // factor on the rest scale
};

struct AnimState {
  std::string name;
  int layer = 0;
  std::string target = ".";  // the object the keys move: "." or a child path "./leaf"
  std::vector<AnimKey> keys; // one key is a pose; several are a clip
  bool loop = false;
};

struct AnimTransition {
  std::string from = "any";  // a state name or "any"
  std::string to;
  std::string parameter;     // bool parameter that triggers it
  bool value = true;
};

class Animator : public Component {
 public:
  static constexpr const char* kTypeName = "Animator";
  const ClassInfo& class_info() const override { return class_info_of<Animator>(); }
  static void describe(ClassBuilder<Animator>& c);

  void SetBool(std::string_view name, bool value);  // an unknown name is logged once and ignored
  bool GetBool(std::string_view name) const;
  void Play(std::string_view state);                // on the layer that holds it; unknown: logged
  std::string current_state(int layer = 0) const;
  float state_time(int layer = 0) const;
  bool has_state(std::string_view state) const;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  std::map<std::string, bool, std::less<>> parameters;
  std::vector<std::string> entry;  // entry state per layer (layer 0 first); empty: no pose

 private:
  struct Layer {
    int state = -1;
    float time = 0;
  };
  void enter(int layer, int state);
  void apply(int layer);
  void capture_rest();
  std::vector<Layer> layers_;
  struct Rest {
    Ref<GameObject> target;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  std::map<std::string, Rest> rest_;
  std::vector<std::string> warned_;
};

}  // namespace ph
