// One row per level, 1 to 28: what level_handeling sets up when the scene starts, does when the
// opening cut scene starts and when the player is released, and the keys the other level
// components look up. The rows are in level_table.cpp; their actions are staging words.
//
//   const level_table::Row& r = level_table::row(i_level);   // valid(i_level) first
#pragma once

#include <span>
#include <string>

#include "level/level_handeling.h"
#include "level/staging.h"

namespace level_table {

inline constexpr int kLevels = 28;
inline bool valid(int level) { return level >= 1 && level <= kLevels; }

using Acts = std::span<const staging::Action<level_handeling>>;

struct Row {
  const char* objective;                       // typed onto the objective panel
  const char* skip_key;                        // 1 once the opening cut scene has run or been skipped
  const char* hint_counter = "";               // levels 1 to 10: the hint counter's key
  int hint_prices = 0;                         // levels 1 to 10: which of the four price lists (1..4)
  ph::Ref<ph::GameObject> level_handeling::*cut_scene;  // the opening cut scene
  float release_after;                         // seconds until ShowPlayer; 0: the cut scene's duration
  ph::Ref<ph::GameObject> level_handeling::*walker;     // shown at the release as the cut scene hides;
                                                        // null: neither happens (level 1)
  const char* instruction;                     // typed at the release
  Acts setup{};                // at the start, once the objective is set
  Acts cut_start{};            // before the cut scene is shown
  Acts cut_started{};          // once the release is scheduled
  Acts release_first{};        // at the release, before the walker (lights)
  Acts release_before_text{};  // after the walker, before the instruction
  Acts release_items{};        // after the instruction
  Acts release_last{};         // after the skip key is written
  const char* first_play_log = nullptr;  // logged when the release writes the skip key for the first time
};

const Row& row(int level);  // valid(level)

// Levels 1 to 10: the hint counter key and which of the four price lists (1..4) the level uses.
inline std::string hint_counter_key(int level) { return valid(level) ? row(level).hint_counter : ""; }
inline int hint_price_list(int level) { return valid(level) ? row(level).hint_prices : 0; }

}  // namespace level_table
