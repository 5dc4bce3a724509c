/*
 * Runs the small scene props and the teaser's poke reactions. The skull works in two stages: a
 * trigger zone switches the skull object on, then the skull samples its direction to the player in
 * Update, moves along it in FixedUpdate and hides itself through a delayed call. In the teaser,
 * Update turns touches and clicks into a ray cast, and react sets is_hit and an animator bool that
 * a delayed call clears again. Delayed calls go by name, so the strings given to Invoke must match
 * the names in PH_OPERATIONS.
 */
#include "level/side_props.h"

#include "platform/animator.h"
#include "platform/app.h"
#include "platform/input.h"

PH_REGISTER(Star)
PH_REGISTER(skullapearing)
PH_REGISTER(skullmove)
PH_REGISTER(TeaserMode)

// ---------------------------------------------------------------------------------------------
// Stars

void Star::Start() {
  const int n = static_cast<int>(stars.size());
  // With a single star the loop below could draw only index 0 again and would never end.
  if (n < 2) {
    ph::Debug::Log("Star: needs at least two stars, has " + std::to_string(n));
    return;
  }
  // The bound is at most 4 however large the set, and min keeps it inside a smaller one: three
  // stars give 2, eight give 4.
  val1 = ph::Random::Range(0, std::min(4, n - 1));
  do {
    val2 = ph::Random::Range(0, n - 1);
  } while (val2 == val1);
  for (int v : {val1, val2})
    if (stars[v]) stars[v]->SetActive(true);
}

void Star::describe(ph::ClassBuilder<Star>& c) {
  c.field("stars", &Star::stars);
  // Stricter than Start: three stars are reported as a problem, yet Start still picks a pair from
  // them.
  c.check([](const Star& s, std::vector<std::string>& problems) {
    if (s.stars.size() < 5) problems.push_back("stars needs at least five star objects, found " + std::to_string(s.stars.size()));
  });
}

// ---------------------------------------------------------------------------------------------
// The skull

void skullapearing::OnTriggerEnter(ph::Collider& other) {
  if (other.game_object().tag() != "Player") return;
  if (MySkull) MySkull->SetActive(true);
  // The zone switches itself off even when MySkull is empty, so it is spent either way.
  game_object().SetActive(false);
}

void skullapearing::describe(ph::ClassBuilder<skullapearing>& c) { c.field("MySkull", &skullapearing::MySkull); }

void skullmove::Start() {
  rb = get<ph::Collider>();
  Invoke("deactivating", kLifetime);
}

void skullmove::Update() {
  // Without a Player the direction keeps its last value, zero at first, so the skull stays put.
  if (Player) direction = Player->transform().position() - transform().position();
}

void skullmove::FixedUpdate() {
  // Update writes the full 3D gap, so the height is dropped here before it can move the skull.
  // With speed 0.1 and a gap of 10 along x, this step covers 1 and leaves 9.
  direction.y = 0;
  transform().set_position(transform().position() + speed * direction);
}

void skullmove::deactivating() { game_object().SetActive(false); }

void skullmove::describe(ph::ClassBuilder<skullmove>& c) {
  c.field("Player", &skullmove::Player).field("speed", &skullmove::speed);
}

// ---------------------------------------------------------------------------------------------
// Teaser mode

void TeaserMode::Start() {
  is_hit = false;
  ph::Debug::Log("Name : " + game_object().name());
  count = 0;
}

void TeaserMode::Update() {
  // touchCount is tested before GetTouch(0) is read. A finger held still does not poke; count also
  // grows on moves that hit nothing.
  if (ph::Input::touchCount() > 0 && ph::Input::GetTouch(0).phase == ph::TouchPhase::Moved && !is_hit) {
    ++count;
    poke(ph::Input::GetTouch(0).position);
  }
  // is_hit is read afresh, so a touch that has just started a reaction blocks a click in the same
  // frame.
  if (ph::Input::GetMouseButtonDown(0) && !is_hit) poke(ph::Input::mouse_position());
}

void TeaserMode::poke(ph::Vec2 screen_point) {
  if (!cam) return;
  auto hit = ph::Physics::Raycast(*cam, screen_point, 1000.f);
  if (hit && hit->game_object()) react(*hit->game_object());
}

namespace {
ph::Animator* animator_of(const ph::Ref<ph::GameObject>& character) {
  if (!character) return nullptr;
  if (auto* a = character->get<ph::Animator>()) return a;
  return character->get_in_children<ph::Animator>();
}
}  // namespace

void TeaserMode::react(ph::GameObject& hit) {
  if (t_hitname) t_hitname->set_text(hit.name());
  // Names must match exactly; other objects only update t_hitname. The is_hit gate sits in Update,
  // so a direct call to react acts even during a reaction.
  if (hit.name() == "Bip01 Pelvis") {
    is_hit = true;
    if (t_counterText) t_counterText->set_text("PaitHit");
    if (auto* a = animator_of(character)) a->SetBool("isBelly", true);
    // Scheduled even when no animator was found, so is_hit is still released.
    Invoke("BellayFalse", kBellyTime);
  } else if (hit.name() == "Bip01 Head") {
    is_hit = true;
    if (t_counterText) t_counterText->set_text("HeadHit");
    if (auto* a = animator_of(character)) a->SetBool("isHeadHit", true);
    Invoke("HeadFalse", kHeadTime);
  }
}

void TeaserMode::BellayFalse() {
  is_hit = false;
  if (auto* a = animator_of(character)) a->SetBool("isBelly", false);
}

void TeaserMode::HeadFalse() {
  is_hit = false;
  if (auto* a = animator_of(character)) a->SetBool("isHeadHit", false);
}

void TeaserMode::describe(ph::ClassBuilder<TeaserMode>& c) {
  c.field("count", &TeaserMode::count).field("t_counterText", &TeaserMode::t_counterText);
  c.field("t_hitname", &TeaserMode::t_hitname).field("cam", &TeaserMode::cam).field("character", &TeaserMode::character);
}
