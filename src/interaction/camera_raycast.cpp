/*
 * Turns the first thing under the centre of the view into class-wide flags that DoorControl reads
 * on a press. Update casts the ray and hands the result to look, which walks the row table, raises
 * the matching flag and lights the button. A hit that fits no row and is no star in reach undoes
 * this once, with is_ray remembering that there is something to undo. Stars bypass the flags and
 * go straight to the stored balance. The same table also supplies the names describe registers, so
 * tag, flag, reach and level are tied together in one place.
 */
#include "interaction/camera_raycast.h"

#include <string>

#include "interaction/door_control.h"
#include "platform/animator.h"
#include "platform/app.h"
#include "platform/feedback.h"
#include "platform/prefs.h"

using CR = camera_raycast;

namespace {

constexpr float R = camera_raycast::kReach;

// Rows 1 to 59 of the tag table, in the order they are tested.
#define ROW(tag, flag, reach, level) {tag, #flag, &CR::flag, reach, level}
// The array size is fixed at kFlagCount: a row too many does not compile, but a row too few leaves
// an entry with a null flag, which lower_all would write through. "hammer" stands here twice, and
// the level column decides which of the two flags it raises.
const camera_raycast::Row kRows[camera_raycast::kFlagCount] = {
    ROW("r_almari_door", is_righAlmaridoor, R, 0),
    ROW("l_almari_door", is_leftAlmaridoor, R, 0),
    ROW("mouse_trap", is_mousetrap_detect, camera_raycast::kMouseTrapReach, 0),
    ROW("newspaper", is_newspaper_detect, R, 0),
    ROW("pickSalt", is_saltShaker_detect, R, 0),
    ROW("bowldetect", is_bowl_detect, R, 0),
    ROW("hammer", is_hammer_detect, R, 3),
    ROW("tele", is_tele_detect, R, 0),
    ROW("hammer", is_M2hammer_detect, R, 4),
    ROW("dress", is_M2dress_detect, R, 4),
    ROW("chilli", is_M2chilli_detect, R, 0),
    ROW("pizza", is_M2pizza_detect, R, 0),
    ROW("oilbottle", is_M2oilBottle_detect, R, 0),
    ROW("oilPlace", is_M2oilPlace_detect, R, 0),
    ROW("pin", is_M3Pin_detect, R, 0),
    ROW("pinPlaced", is_M3Pinplaced_detect, R, 0),
    ROW("pillow", is_M3Pillow_detect, R, 0),
    ROW("pillowPlaced", is_M3PillowPlaced_detect, R, 0),
    ROW("m3l3hammer", is_M3hammerDetect, R, 0),
    ROW("m3l2lock", is_M3l2LockDetect, R, 0),
    ROW("m3l2cat", is_M3l2CatDetect, R, 0),
    ROW("m3l3sparkle", is_M3sparkDetect, R, 0),
    ROW("m3l3cakeontable", is_M3cakeDetect, R, 0),
    ROW("m3l4gloves", is_M3glovesDetect, R, 0),
    ROW("m3l4spider", is_M3spiderDetect, R, 0),
    ROW("m3l4bookplace", is_M3bookPlaceDetect, R, 0),
    ROW("m3l4book", is_M3bookDetect, R, 0),
    ROW("mobilePick", is_L11MobileDetect, R, 0),
    ROW("chalk", is_L12ChalkDetect, R, 0),
    ROW("chalkPlace", is_L12ChalkPlacementDetect, R, 0),
    ROW("Purse", is_L13PurseDetect, R, 0),
    ROW("usb", is_L14UsbDetect, R, 0),
    ROW("usbPlace", is_L14UsbPlacementDetect, R, 0),
    ROW("makeup", is_L15MakeUpDetect, R, 0),
    ROW("makeupplace", is_L15makeupPlacementDetect, R, 0),
    ROW("ACremote", is_L16remoteDetect, R, 0),
    ROW("ACplace", is_L16remotePlacementDetect, R, 0),
    ROW("ketchup", is_L17ketchupDetect, R, 0),
    ROW("ketchupplace", is_L17ketchupPlacementDetect, R, 0),
    ROW("saw", is_L18sawDetect, R, 0),
    ROW("saw chair", is_L18sawPlacementDetect, R, 0),
    ROW("necklace", is_L19NacklaceDetect, R, 0),
    ROW("bag", is_L20bagDetect, R, 0),
    ROW("bagplace", is_L20bagPlacementDetect, R, 0),
    ROW("drill", is_L21drillDetect, R, 0),
    ROW("trap", is_L21trapDetct, R, 0),
    ROW("key", is_L22keyDetect, R, 0),
    ROW("manuallock", is_L22lockDetect, R, 0),
    ROW("computer", is_L23computerDetect, R, 0),
    ROW("screwdriver", is_L24ScrewDriverDetect, R, 0),
    ROW("fusebox", is_L24FuseBoxDetect, R, 0),
    ROW("tape", is_L25TapeDetect, R, 0),
    ROW("tapeplace", is_L25TapePlaceDetect, R, 0),
    ROW("code", is_L26codeDetect, R, 0),
    ROW("codeplace", is_L26codePlaceDetect, R, 0),
    ROW("crowbar", is_L27crowbarDetect, R, 0),
    ROW("crowbarplace", is_L27crowbarPlaceDetect, R, 0),
    ROW("Water", is_L28Water, R, 0),
    ROW("Fire", is_L28Fire, R, 0),
};
#undef ROW

// Distances come out of the physics as float fractions of a long ray; a thing placed exactly at
// the reach must still count.
constexpr float kReachSlack = 1e-3f;

}  // namespace

const camera_raycast::Row* camera_raycast::rows() { return kRows; }

// Touches the flags alone. The button, the highlight and is_ray are separate state that a caller
// has to bring down as well, as the end of look does.
void camera_raycast::lower_all() {
  for (const Row& r : kRows) *r.flag = false;
}

// Can exceed 1, because a match in look raises its own flag without lowering those already up.
int camera_raycast::raised_count() {
  int n = 0;
  for (const Row& r : kRows) n += *r.flag ? 1 : 0;
  return n;
}

// The flags and i_stars are static and outlive the component, so without this a level would begin
// with whatever the last one left raised or counted.
void camera_raycast::Start() {
  lower_all();
  is_ray = false;
  i_stars = 0;
}

void camera_raycast::Update() {
  const ph::Transform& t = transform();
  look(ph::Physics::Raycast(t.position(), t.forward(), kRayLength));
}

void camera_raycast::look(const std::optional<ph::RaycastHit>& hit) {
  if (!hit || !hit->collider) return;  // the sky: everything keeps its state
  const std::string& tag = hit->tag();
  const float distance = hit->distance;

  for (const Row& r : kRows) {
    // A thing out of reach counts as no match, so the search runs on and may end in the clearing
    // below. With the slack, reach 2.0 accepts distances up to 2.001 and "mouse_trap" up to 2.501.
    if (r.tag != tag || distance > r.reach + kReachSlack) continue;
    // In level 4 a "hammer" fails the level-3 row here and goes on to the level-4 row; in level 5
    // it fits neither and is treated like a wall.
    if (r.level != 0 && ph::PlayerPrefs::GetInt("SelectLevel") != r.level) continue;
    if (r.flag == &is_tele_detect) is_hammer_detect = false;
    *r.flag = true;
    if (r.flag == &is_righAlmaridoor) ph::Debug::Log("Right Door");
    if (r.flag == &is_leftAlmaridoor) ph::Debug::Log("Left Door");
    // Instance is empty before DoorControl's Start and after its OnDestroy, so a flag may go up
    // with no button to light.
    if (DoorControl* dc = DoorControl::Instance.get()) dc->show_btn_img(true);
    ph::Feedback::focus(hit->game_object());  // the view highlights what a press acts on
    is_ray = true;
    return;
  }

  // A star has no row, so it raises no flag and lights no button, and the return keeps an earlier
  // item's state. A star beyond reach falls through and clears like any other surface.
  if (tag == "stars" && distance <= kReach + kReachSlack) {
    if (ph::GameObject* star = hit->game_object()) pick_star(*star);
    return;
  }

  // Without this test every frame spent facing a plain wall would darken the button and drop the
  // highlight again.
  if (!is_ray) return;
  // Looking away: the flags go, and the button goes dark unless a door zone still holds it.
  if (ph::GameObject* player = ph::GameObject::FindWithTag("Player")) {
    if (DoorControl* dc = player->get<DoorControl>(); dc && !dc->in_door_zone()) dc->show_btn_img(false);
  }
  lower_all();
  // Needed even though show_btn_img(false) drops the highlight too, since that call is skipped
  // while the player stands in a door zone.
  ph::Feedback::focus(nullptr);
  is_ray = false;
}

// A star counts once: the tag is changed and the collider switched off, so the ray cannot take it
// for a star again. With a balance of 12 and none collected in this level, one star gives 13 in
// the store and both texts, and i_stars 1.
void camera_raycast::pick_star(ph::GameObject& star) {
  star.set_tag("Untagged");
  ph::Collider* box = star.get<ph::Collider>();
  if (!box || !box->enabled()) return;
  if (auto* anim = star.get<ph::Animator>()) anim->set_enabled(true);
  box->set_enabled(false);
  ph::PlayerPrefs::SetInt("TotalStars", ph::PlayerPrefs::GetInt("TotalStars") + 1);
  i_stars += 1;
  i_totStar = ph::PlayerPrefs::GetInt("TotalStars");
  if (auto* t = t_total_stars.get()) t->set_text(std::to_string(i_totStar));
  if (auto* t = t_totStarMain.get()) t->set_text(std::to_string(i_totStar));
}

void camera_raycast::describe(ph::ClassBuilder<camera_raycast>& c) {
  c.field("t_total_stars", &camera_raycast::t_total_stars).field("t_totStarMain", &camera_raycast::t_totStarMain);
  // The registered name is the flag's identifier, made by the ROW macro, so renaming a flag also
  // changes its shared name.
  for (const Row& r : kRows) c.shared(std::string(r.name), r.flag);
  c.shared("i_stars", &CR::i_stars);
  c.check([](const camera_raycast& cr, std::vector<std::string>& out) {
    if (!cr.t_total_stars || !cr.t_totStarMain) out.push_back("t_total_stars and t_totStarMain (the star texts) must be set");
  });
}

PH_REGISTER(camera_raycast)
