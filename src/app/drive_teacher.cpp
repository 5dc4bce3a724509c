// The drive verbs of the teacher:
//   {"do": "expect", "chasing": true}                    a walker runs after the player now
//   {"do": "expect", "teacher_near": true, "within": 2}  the nearest teacher is that close
//        ("teacher_near": false: none is)
//   {"do": "wait_until_teacher", "chasing": true, "timeout": 20}   advances until a chase runs
//   {"do": "wait_until_teacher", "within": 1.5, "timeout": 20}     ... or a teacher is that close
#include <glm/geometric.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/drive_verbs.h"
#include "engine/engine.h"
#include "teacher/path_follower.h"
#include "teacher/path_follower2.h"
#include "teacher/route_scripts.h"

namespace {

// is_player_detected is static, one flag for all walkers of class W, so it can't tell which of
// them saw the player. Requiring an enabled walker that is also walking narrows the flag down to
// objects that can be named as chasing.
template <class W> bool chasing(const W& w) { return w.is_active_and_enabled() && w.walking() && W::is_player_detected; }

// Every active walker that is after the player, by path.
std::vector<std::string> chasers(ph::Engine& e) {
  std::vector<std::string> out;
  e.for_each_object(
      [&](ph::GameObject& o) {
        // An object that carries two matching walkers is listed twice. The callers here only test
        // the list for emptiness or name its front entry, so repeats do no harm.
        for (auto* w : o.get_all<pathFollower>())
          if (chasing(*w)) out.push_back(o.path());
        for (auto* w : o.get_all<l2_charWalk>())
          if (chasing(*w)) out.push_back(o.path());
      },
      false);
  return out;
}

ph::GameObject* find_player(ph::Engine& e) {
  ph::GameObject* player = nullptr;
  e.for_each_object(
      [&](ph::GameObject& o) {
        // The first tagged object visited wins; later ones with the same tag are ignored.
        if (!player && o.compare_tag("Player")) player = &o;
      },
      true);
  return player;
}

bool is_teacher(const ph::GameObject& o) {
  for (auto& c : o.components()) {
    // Switched-off components don't count, so an object whose teacher scripts are all disabled is
    // left out of the distance search.
    if (!c->is_active_and_enabled()) continue;
    // dynamic_cast accepts subclasses too. The set is wider than in chasers(): pathFollower2 and
    // route_view count for distance but not for a chase.
    if (dynamic_cast<pathFollower*>(c.get()) || dynamic_cast<l2_charWalk*>(c.get()) ||
        dynamic_cast<pathFollower2*>(c.get()) || dynamic_cast<ph_teacher::route_view*>(c.get()))
      return true;
  }
  return false;
}

// The nearest walking teacher to the player, and how far; "" when none walks.
std::pair<std::string, float> nearest_teacher(ph::Engine& e, const ph::GameObject& player) {
  ph::Vec3 p = player.transform().position();
  // Infinity stays in place when no teacher is found, so a test such as best <= within is false
  // without a special case.
  float best = std::numeric_limits<float>::infinity();
  std::string nearest;
  e.for_each_object(
      [&](ph::GameObject& o) {
        if (!is_teacher(o)) return;
        // Straight-line distance between the two transforms, height included; walls and route
        // length play no part.
        float dist = glm::length(o.transform().position() - p);
        // The strict comparison keeps the first teacher visited on a tie, and the comma updates
        // distance and path together.
        if (dist < best) best = dist, nearest = o.path();
      },
      false);
  return {nearest, best};
}

}  // namespace

void ph::add_teacher_verbs(DriveVerbs& t) {
  using namespace drive_type;
  t.expectation("chasing", boolean(), "a teacher runs after the player now (or none does)", [](Driver& d, const nlohmann::json& j) {
    bool want = j["chasing"].get<bool>();
    auto who = chasers(d.engine());
    // Both static flags go into the message, which separates "nobody detected the player" from
    // "detected, but no walker is enabled and walking".
    if (want && who.empty())
      d.fail(std::string("expected a teacher chasing the player, none is (pathFollower.is_player_detected ") +
             (pathFollower::is_player_detected ? "true" : "false") + ", l2_charWalk.is_player_detected " +
             (l2_charWalk::is_player_detected ? "true" : "false") + ")");
    if (!want && !who.empty()) d.fail("expected no chase, " + who.front() + " is chasing the player");
  });

  t.expectation("teacher_near", boolean(), "the nearest walking teacher is within that distance (false: none is)",
                [](Driver& d, const nlohmann::json& j) {
                  float within = j["within"].get<float>();
                  GameObject* player = find_player(d.engine());
                  // This has to come before the dereference below, which counts on fail not
                  // returning.
                  if (!player) d.fail("expect teacher_near: no object tagged \"Player\" in the scene");
                  auto [nearest, best] = nearest_teacher(d.engine(), *player);
                  // Checked before the wanted value is read, so "teacher_near": false also fails
                  // in a scene where no teacher walks.
                  if (nearest.empty()) d.fail("expect teacher_near: no teacher is walking in the scene");
                  bool want = j["teacher_near"].get<bool>();
                  std::ostringstream m;
                  m << "the nearest teacher (" << nearest << ") is " << best << " units from the player";
                  // The limit itself counts as near: with within 2, a teacher at exactly 2 units
                  // meets true and fails false.
                  if (want && !(best <= within)) d.fail("expected a teacher within " + std::to_string(within) + " units; " + m.str());
                  if (!want && best <= within) d.fail("expected no teacher within " + std::to_string(within) + " units; " + m.str());
                })
      .required("within", metres());

  t.verb("wait_until_teacher", "advances until a chase runs (or ends), or a teacher is that close, or fails",
         [](Driver& d, const nlohmann::json& j) {
           double timeout = j["timeout"].get<double>();
           if (j.contains("chasing")) {
             bool want = j["chasing"].get<bool>();
             // With want true the wait ends once the list is not empty (false != true); with want
             // false it ends once it is empty (true != false).
             d.wait_until([&] { return chasers(d.engine()).empty() != want; }, timeout,
                          want ? "a teacher to chase the player" : "every chase to end");
             return;
           }
           float within = j["within"].get<float>();
           d.wait_until(
               [&] {
                 // The player is looked up on each check, and a missing one just keeps the wait
                 // going until the timeout, unlike in expect.
                 GameObject* player = find_player(d.engine());
                 return player && nearest_teacher(d.engine(), *player).second <= within;
               },
               timeout, "a teacher within " + std::to_string(within) + " units of the player");
         })
      .required("timeout", seconds())
      .optional("chasing", boolean())
      .optional("within", metres())
      .either({{"chasing"}, {"within"}});
}
