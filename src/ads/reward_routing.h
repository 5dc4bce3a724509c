// Reward routing: a watched rewarded video pays the screen that asked for it.
//
// A screen that offers a video writes its purpose into the preference "RewardType" and calls
// `Corvane::AdManager::Instance()->ExecuteSequence_Rewarded(0)`. When a network reports that the
// user earned the reward, the ad manager waits 0.1 s of real time, reads "RewardType" and calls
// the granting operation of the row below on that screen's class-wide current instance. A screen
// that is gone (its scene was left) or never registered grants nothing.
//
//   "RewardType"   screen class       operation            what it grants
//   "BtnNumber"    level_selection    show_video_counter   one step of a video unlock
//   "TtStart"      level_hint         GiveReward1          one star
//   "dubleCoins"   level_end          GiveReward2          double coins
//   "Cashe"        RewardedVideo      GiveReward3          coins
//
// How a screen hooks in (level_end as the example):
//
//   // level_end.h
//   class level_end : public ph::Behaviour<level_end> {
//    public:
//     static inline ph::Ref<level_end> Instance;   // the current result screen
//     void Awake() override { Instance = this; }   // "set when the object is created"
//     void OnDestroy() override { Corvane::release_instance(Instance, this); }
//     void GiveReward2();
//     static void describe(ph::ClassBuilder<level_end>& c) { ...; c.shared_reset(&level_end::Instance); }
//     PH_OPERATIONS(level_end, ..., GiveReward2)   // the granting operation must be listed
//   };
//
//   // level_end.cpp, once:
//   static const Corvane::RewardTarget<level_end> level_end_reward("dubleCoins", level_end::Instance);
//
// The registration is checked at compile time: the value must be a row of the table and the class
// must list that row's operation in its PH_OPERATIONS. The routing reads the class's own
// `Instance` field through the registration, so that field stays the one source of truth.
#pragma once

#include <functional>
#include <iterator>
#include <string_view>

#include "platform/object.h"
#include "platform/reflect.h"

namespace Corvane {

struct RewardRoute {
  std::string_view reward_type;  // the "RewardType" value
  std::string_view screen;       // the class that asks and is paid
  std::string_view operation;    // its granting operation, called by name
};

// In the order the reward routine compares the rows.
inline constexpr RewardRoute kRewardRoutes[] = {
    {"BtnNumber", "level_selection", "show_video_counter"},
    {"TtStart", "level_hint", "GiveReward1"},
    {"dubleCoins", "level_end", "GiveReward2"},
    {"Cashe", "RewardedVideo", "GiveReward3"},
};

// The row of a "RewardType" value, or -1. (Indices, not pointers: sanitizer builds reject
// pointer comparisons in constant evaluation. constexpr, not consteval: clang 14 calls it from
// the consteval constructor below at run time.)
constexpr int find_reward_route(std::string_view reward_type) {
  for (int i = 0; i < static_cast<int>(std::size(kRewardRoutes)); ++i)
    if (kRewardRoutes[i].reward_type == reward_type) return i;
  return -1;
}

// A "RewardType" value checked at compile time against the table and against Screen's operations.
template <class Screen>
struct RewardTypeFor {
  std::string_view value;
  template <size_t N>
  consteval RewardTypeFor(const char (&s)[N]) : value(s, N - 1) {
    int row = find_reward_route(value);
    if (row < 0) throw "not a \"RewardType\" value of the reward routing table";
    if (!ph::has_operation<Screen>(kRewardRoutes[row].operation))
      throw "list the route's granting operation in PH_OPERATIONS";
  }
};

namespace RewardRouting {
// Registers a reader of a screen's current instance for a row (RewardTarget does this).
void attach(std::string_view reward_type, std::function<ph::Component*()> current_instance);
// Calls the row's operation on the first registered current instance; false when none is set
// (or the value is not a row).
bool grant(std::string_view reward_type);
// The reward routine's step: compares "RewardType" with every row in order and grants each match.
void grant_by_preference();
}  // namespace RewardRouting

// One screen class's place in the routing table; a static object in the screen's .cpp.
template <class Screen>
class [[maybe_unused]] RewardTarget {  // only constructed: it registers itself
 public:
  RewardTarget(RewardTypeFor<Screen> reward_type, ph::Ref<Screen>& instance) {
    RewardRouting::attach(reward_type.value, [&instance]() -> ph::Component* { return instance.get(); });
  }
};

// Clears a current-instance field when its screen goes, unless another screen has taken it since.
template <class Screen>
void release_instance(ph::Ref<Screen>& instance, const Screen* self) {
  if (!instance || instance.get() == self) instance.reset();
}

}  // namespace Corvane
