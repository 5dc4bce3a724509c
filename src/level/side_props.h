// Decoration of the levels and the teaser mini-mode: two random stars, a flying skull that
// rushes at the player, and a character that reacts when poked.
#pragma once

#include <vector>

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/ui.h"

// Shows two different stars of its set at random.
class Star : public ph::Behaviour<Star> {
 public:
  static constexpr const char* kTypeName = "Star";
  std::vector<ph::Ref<ph::GameObject>> stars;  // at least five, hidden in the scene

  void Start() override;
  int first() const { return val1; }
  int second() const { return val2; }
  static void describe(ph::ClassBuilder<Star>& c);

 private:
  int val1 = 0, val2 = 0;
};

// On a trigger zone: the player entering it shows the skull, once.
class skullapearing : public ph::Behaviour<skullapearing> {
 public:
  static constexpr const char* kTypeName = "skullapearing";
  ph::Ref<ph::GameObject> MySkull;

  void OnTriggerEnter(ph::Collider& other) override;
  static void describe(ph::ClassBuilder<skullapearing>& c);
};

// On the skull: closes the share `speed` of the horizontal gap to the player each physics step,
// and hides itself 3 s after it appeared.
class skullmove : public ph::Behaviour<skullmove> {
 public:
  static constexpr const char* kTypeName = "skullmove";
  static constexpr float kLifetime = 3.0f;

  ph::Ref<ph::GameObject> Player;  // the player's object
  float speed = 0.1f;
  ph::Ref<ph::Collider> rb;        // its own body, found when it starts

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void deactivating();
  static void describe(ph::ClassBuilder<skullmove>& c);

 private:
  ph::Vec3 direction{0.f};

  PH_OPERATIONS(skullmove, deactivating)
};

// The teaser mini-mode: taps and clicks cast from `cam`; the pelvis and the head make the
// character react, and further pokes wait until the reaction has ended.
class TeaserMode : public ph::Behaviour<TeaserMode> {
 public:
  static constexpr const char* kTypeName = "TeaserMode";
  static constexpr float kBellyTime = 1.0f;
  static constexpr float kHeadTime = 0.5f;

  int count = 0;                       // moving-touch frames seen
  ph::Ref<ph::Text> t_counterText;     // "PaitHit" or "HeadHit"
  ph::Ref<ph::Text> t_hitname;         // the name of the last object hit
  ph::Ref<ph::Camera> cam;
  ph::Ref<ph::GameObject> character;   // its animator has "isBelly" and "isHeadHit"

  void Start() override;
  void Update() override;
  void BellayFalse();
  void HeadFalse();
  bool hit_playing() const { return is_hit; }
  void react(ph::GameObject& hit);  // a poke on this object (taps and clicks end here)

  static void describe(ph::ClassBuilder<TeaserMode>& c);

 private:
  void poke(ph::Vec2 screen_point);
  bool is_hit = false;

  PH_OPERATIONS(TeaserMode, BellayFalse, HeadFalse)
};
