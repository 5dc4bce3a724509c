/*
 * Maps a reward type to a named operation and calls it on the screen that is current at that
 * moment. Screens add readers through attach; grant finds the row, then asks its readers in order.
 * Readers are stored instead of pointers, so a screen replaced after registration is still found.
 */
#include "ads/reward_routing.h"

#include <map>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/prefs.h"

namespace Corvane::RewardRouting {

namespace {
// Row value -> readers of the registered screens' current instances, in registration order.
std::map<std::string, std::vector<std::function<ph::Component*()>>, std::less<>>& targets() {
  // Built on first use, because attach is called from static objects in other source files, whose
  // construction order is not fixed.
  static std::map<std::string, std::vector<std::function<ph::Component*()>>, std::less<>> t;
  return t;
}

const RewardRoute* route(std::string_view reward_type) {
  for (const RewardRoute& r : kRewardRoutes)
    if (r.reward_type == reward_type) return &r;
  return nullptr;
}
}  // namespace

void attach(std::string_view reward_type, std::function<ph::Component*()> current_instance) {
  targets()[std::string(reward_type)].push_back(std::move(current_instance));
}

bool grant(std::string_view reward_type) {
  const RewardRoute* r = route(reward_type);
  if (!r) return false;
  auto it = targets().find(reward_type);
  if (it == targets().end()) return false;
  for (auto& current : it->second) {
    ph::Component* screen = current();
    if (!screen) continue;
    // Registration checked at compile time that the class lists this operation.
    const ph::Operation* op = screen->class_info().operation(r->operation);
    if (!op) return false;
    op->call(*screen, ph::Arg{});
    return true;
  }
  return false;
}

void grant_by_preference() {
  // The preference is read again for each row, so a value written by a granting operation counts
  // for the rows after it.
  for (const RewardRoute& r : kRewardRoutes)
    if (ph::PlayerPrefs::GetString("RewardType") == r.reward_type) grant(r.reward_type);
}

}  // namespace Corvane::RewardRouting
