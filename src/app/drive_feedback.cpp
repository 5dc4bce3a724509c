// The drive checks of what the player sees beyond the scene (frontend/feedback_view.h,
// frontend/ad_layout.h), read from the view as it would be drawn now:
//   {"do": "expect", "alert": "spotted"}                 the alert shows "She saw you!" (or "chase", "none")
//        optional: "marker" (true: the marker toward her is drawn, she is off screen)
//   {"do": "expect", "view_from": "player"}              the view renders from this object's camera
//        (or from a camera below it), a cut scene on it, or after a catch: "catch"
//   {"do": "expect", "view_looks_at": "L11_teacher_walk", "within": 0.5}
//        the view's centre line passes that close to her (a standing figure, feet to 1.8 m)
//   {"do": "expect", "highlight": "mouse_trap"}          the action button would act on it, drawn highlighted
//        ("none": nothing is)
//   {"do": "expect", "replay": true}                     the replay of the last sighting plays now
//   {"do": "expect", "ad_placed": "rect", "at": "BottomLeft"}
//        an ad of that kind is drawn at that position, inside the window and off every button;
//        optional "width", "height" (default 1280 x 720). Every drawn banner must be off the buttons.
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/ads/simulator.h"
#include "app/drive_verbs.h"
#include "engine/engine.h"
#include "engine/feedback.h"
#include "frontend/ad_layout.h"
#include "frontend/feedback_view.h"
#include "frontend/scene_view.h"

namespace ph {

namespace {

using nlohmann::json;
namespace admob = ads::admob;

// Reads a string field of the expectation. Callers go on to use the result without a check, so
// this relies on `fail` not returning when the field holds another type.
std::string text_of(Driver& d, const json& j, const char* field) {
  if (!j[field].is_string()) d.fail(std::string("expect ") + field + ": names a string, found " + j[field].dump());
  return j[field].get<std::string>();
}

// An absent field gives the fallback, so a script that names no size is laid out at the caller's
// default. A present one must be an integer from 16 to 8192, both ends included; 720.5 or "720"
// fails.
int size_of(Driver& d, const json& j, const char* field, int fallback) {
  if (!j.contains(field)) return fallback;
  if (!j[field].is_number_integer() || j[field].get<int>() < 16 || j[field].get<int>() > 8192)
    d.fail(std::string("expect ad_placed: \"") + field + "\" is a whole number of pixels, 16 to 8192");
  return j[field].get<int>();
}

// Builds the overlay from the scene camera at a fixed 1280 x 720 and compares the alert word, then
// the marker if the script asks about it.
void expect_alert(Driver& d, const json& j) {
  std::string want = text_of(d, j, "alert");
  if (want != "spotted" && want != "chase" && want != "none") d.fail("expect alert: \"spotted\", \"chase\" or \"none\"");
  view::FeedbackOverlay o = view::feedback_overlay(d.engine(), view::scene_camera(d.engine()), 1280, 720);
  // Only the exact spotted text counts as "spotted"; any other non-empty alert is taken as
  // "chase". A new alert text would therefore pass as a chase until it gets its own case here.
  std::string have = o.alert.empty() ? "none" : o.alert == view::kSpottedText ? "spotted" : "chase";
  if (have != want) d.fail("expected the alert \"" + want + "\", found \"" + have + "\"" + (o.alert.empty() ? "" : " (\"" + o.alert + "\")"));
  // Without "marker" in the script the marker is not looked at, so an alert can match whether or
  // not one is drawn.
  if (j.contains("marker")) {
    if (!j["marker"].is_boolean()) d.fail("expect alert: \"marker\" is true or false");
    bool want_marker = j["marker"].get<bool>();
    if (want_marker != o.marker.has_value())
      d.fail(std::string("expected ") + (want_marker ? "a" : "no") + " marker toward the teacher, found " +
             (o.marker ? "one (she is off screen)" : "none (she is in view or nobody is after the player)"));
  }
}

// Words a view source for the failure messages, adding the object's path when the source has one.
std::string describe(const view::ViewSource& s) {
  // Indexed by the numeric value of `s.kind`, so the order must follow the enumerators of
  // ViewSource, and a new kind needs an entry here.
  static const char* kinds[] = {"the catch of", "the cut scene", "the camera", "the default view"};
  return std::string(kinds[s.kind]) + (s.object ? " \"" + s.object->path() + "\"" : "");
}

// Passes when the view's source object is the named one or sits anywhere below it, so a script can
// name "player" while the camera hangs on a child.
void expect_view_from(Driver& d, const json& j) {
  std::string name = text_of(d, j, "view_from");
  view::ViewSource s = view::view_source(d.engine());
  // "catch" is taken as a keyword before any lookup, so an object of that name cannot be asked for
  // here.
  if (name == "catch") {
    if (s.kind != view::ViewSource::Catch) d.fail("expected the view of the catch, it is " + describe(s));
    return;
  }
  GameObject& want = d.resolve(name);
  // Climbs from the source object to the root. With no source object the loop does not run and the
  // expectation fails. A catch view is refused even if its object matches, since only the keyword
  // stands for it.
  for (const GameObject* o = s.object; o; o = o->parent())
    if (o == &want && s.kind != view::ViewSource::Catch) return;
  d.fail("expected the view from \"" + want.path() + "\", it is " + describe(s));
}

// Between the view's centre line and a standing figure's axis, from its feet up 1.8 m.
float miss_distance(const render::Camera& c, Vec3 feet) {
  // `d` has to be of unit length: the dot product below is then the distance along the ray in
  // metres.
  Vec3 o = c.position, d = render::forward(c);
  float best = 1e9f;
  // 37 sample points, 5 cm apart, from the feet to 1.8 m. With the camera at height 1.6 looking
  // level along -z and feet at (0.3, 0, -4) relative to it, sample 32 is at height 1.6, t is 4 and
  // the miss is 0.3 m.
  for (int i = 0; i <= 36; ++i) {
    Vec3 p = feet + Vec3(0.f, 1.8f * static_cast<float>(i) / 36.f, 0.f);
    // Clamped at 0 so that a figure behind the camera is measured from the camera itself. Without
    // it the line would run backwards too, and a view facing away from her could pass.
    float t = std::max(0.f, glm::dot(p - o, d));
    best = std::min(best, glm::length(o + d * t - p));
  }
  return best;
}

// Takes the target's position as the figure's feet, so it suits objects whose origin is on the
// floor. A miss equal to "within" still passes.
void expect_view_looks_at(Driver& d, const json& j) {
  GameObject& target = d.resolve(text_of(d, j, "view_looks_at"));
  float within = 0.5f;
  if (j.contains("within")) {
    if (!j["within"].is_number() || j["within"].get<float>() <= 0) d.fail("expect view_looks_at: \"within\" is metres, more than 0");
    within = j["within"].get<float>();
  }
  render::Camera c = view::scene_camera(d.engine());
  float miss = miss_distance(c, target.transform().position());
  if (miss > within) {
    std::ostringstream s;
    s << "expected the view to look at \"" << target.path() << "\" within " << within << " m, it passes " << miss
      << " m from her (the view is " << describe(view::view_source(d.engine())) << ")";
    d.fail(s.str());
  }
}

// Compares object identity, with null standing for no highlight on either side, so "none" passes
// when nothing is focused or the focused object is hidden.
void expect_highlight(Driver& d, const json& j) {
  std::string name = text_of(d, j, "highlight");
  const GameObject* have = d.engine().feedback().focused();
  if (have && !have->active_in_hierarchy()) have = nullptr;  // a hidden thing is not drawn
  const GameObject* want = name == "none" ? nullptr : &d.resolve(name);
  if (have == want) return;
  d.fail("expected the highlight on " + (want ? "\"" + want->path() + "\"" : std::string("nothing")) + ", found it on " +
         (have ? "\"" + have->path() + "\"" : std::string("nothing")));
}

// The replay counts as playing while `replay_time` gives a value for the engine's real time. The
// failure text also tells a finished or idle replay from having no recorded sighting.
void expect_replay(Driver& d, const json& j) {
  if (!j["replay"].is_boolean()) d.fail("expect replay: true or false");
  bool want = j["replay"].get<bool>(), have = d.engine().feedback().replay_time(d.engine().real_time()).has_value();
  if (want != have)
    d.fail(std::string("expected the replay of the sighting ") + (want ? "playing" : "not playing") + ", it is " +
           (have ? "playing" : d.engine().feedback().clip() ? "not playing" : "not playing (no sighting recorded)"));
}

// Matches the exact, case-sensitive name and gives nullopt for others. The same names are listed
// for "at" in add_feedback_verbs, so the two lists must change together.
std::optional<admob::AdPosition> position_named(const std::string& s) {
  static const std::pair<const char*, admob::AdPosition> names[] = {
      {"Top", admob::AdPosition::Top},           {"Bottom", admob::AdPosition::Bottom},
      {"TopLeft", admob::AdPosition::TopLeft},   {"TopRight", admob::AdPosition::TopRight},
      {"BottomLeft", admob::AdPosition::BottomLeft}, {"BottomRight", admob::AdPosition::BottomRight},
      {"Center", admob::AdPosition::Center}};
  for (auto& [n, p] : names)
    if (s == n) return p;
  return std::nullopt;
}

// Rectangles here are x, y, width, height: z and w are sizes, not the far corner.
std::string rect_text(const glm::vec4& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << ", " << r.z << " x " << r.w << "]";
  return s.str();
}

// Lays out the ads now showing for the given window size and checks them in two steps: general
// rules for each placed ad, then kind and position for the ads asked about.
void expect_ad_placed(Driver& d, const json& j) {
  auto kind = ads::screen_kind_from(text_of(d, j, "ad_placed"));
  if (!kind) d.fail("expect ad_placed: the kind is interstitial, rewarded, banner, rect or app_open");
  std::optional<admob::AdPosition> at;
  if (j.contains("at")) {
    at = position_named(text_of(d, j, "at"));
    if (!at) d.fail("expect ad_placed: \"at\" is Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight or Center");
  }
  const int w = size_of(d, j, "width", 1280), h = size_of(d, j, "height", 720);
  // Buttons and ads are computed for the same w and h, so their rectangles can be compared
  // directly.
  auto [buttons, texts] = view::hud_rects(d.engine(), w, h);
  auto placed = view::place_ads(ads::Simulator::get().shown(), w, h, buttons, texts);
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  bool found = false;
  for (const view::PlacedAd& p : placed) {
    const glm::vec4& r = p.rect;
    // Half a pixel of slack on the right and bottom absorbs rounding in x + width and y + height;
    // the left and top edges get none.
    if (r.x < 0 || r.y < 0 || r.x + r.z > W + 0.5f || r.y + r.w > H + 0.5f)
      d.fail(std::string("the ") + ads::to_string(p.ad.kind) + " ad at " + rect_text(r) + " reaches out of the window");
    // Runs before the kind filter, so a banner over a button fails the script even when it asked
    // about another kind. Full-screen kinds are left out of this test.
    if (p.ad.kind == ads::ScreenKind::Banner || p.ad.kind == ads::ScreenKind::Rect)
      for (const glm::vec4& b : buttons)
        if (view::overlaps(r, b)) d.fail(std::string("the ") + ads::to_string(p.ad.kind) + " ad at " + rect_text(r) + " covers a button at " + rect_text(b));
    if (p.ad.kind != *kind) continue;
    found = true;
    // Without "at", being drawn is enough. With it, each ad of the kind must be at that position,
    // as one misplaced ad fails the check.
    if (!at) continue;
    // Edges count as touched within half a pixel, the centre within one. In 1280 x 720 a 320 x 50
    // ad at (480, 670) has its middle at 640 and its lower edge at 720, so it is Bottom.
    bool left = r.x < 0.5f, right = r.x + r.z > W - 0.5f, top = r.y < 0.5f, bottom = r.y + r.w > H - 0.5f;
    bool centred = std::abs(r.x + r.z * 0.5f - W * 0.5f) < 1.f;
    bool ok = false;
    switch (*at) {
      case admob::AdPosition::Top: ok = top && centred; break;
      case admob::AdPosition::Bottom: ok = bottom && centred; break;
      case admob::AdPosition::TopLeft: ok = top && left; break;
      case admob::AdPosition::TopRight: ok = top && right; break;
      case admob::AdPosition::BottomLeft: ok = bottom && left; break;
      case admob::AdPosition::BottomRight: ok = bottom && right; break;
      case admob::AdPosition::Center: ok = centred && std::abs(r.y + r.w * 0.5f - H * 0.5f) < 1.f; break;
    }
    if (!ok) d.fail(std::string("expected the ") + ads::to_string(*kind) + " ad at " + text_of(d, j, "at") + ", it is drawn at " + rect_text(r));
  }
  // Also reached when an ad is showing but the layout returned no rectangle for it, hence the
  // second reason in the text.
  if (!found) d.fail(std::string("expected a ") + ads::to_string(*kind) + " ad drawn, there is none on screen (or no place off the buttons)");
}

}  // namespace

// Registers each expectation under the field name its function reads from the JSON, together with
// the types and ranges of its optional fields. A renamed field has to change in both places.
void add_feedback_verbs(DriveVerbs& t) {
  using namespace drive_type;
  t.expectation("alert", one_of("alert", {"spotted", "chase", "none"}), "the alert shown now (spotted: \"She saw you!\")",
                expect_alert)
      .optional("marker", boolean());
  t.expectation("view_from", string(), "the view renders from this object's camera or cut scene (\"catch\": the catch's)",
                expect_view_from);
  t.expectation("view_looks_at", string(), "the view's centre line passes that close to a standing figure there",
                expect_view_looks_at)
      .optional("within", number(0.001, kWorldBound));
  t.expectation("highlight", string(), "the object the action button would act on is highlighted (\"none\": nothing)",
                expect_highlight);
  t.expectation("replay", boolean(), "the replay of the last sighting plays now (or not)", expect_replay);
  t.expectation("ad_placed", one_of("kind", {"interstitial", "rewarded", "banner", "rect", "app_open"}),
                "such an ad is drawn (at that position), inside the window and off every button", expect_ad_placed)
      .optional("at", one_of("at", {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"}))
      .optional("width", integer(16, 8192))
      .optional("height", integer(16, 8192));
}

}  // namespace ph
