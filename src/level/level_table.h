// The per-level names shared by the level play components: objective texts, skip keys and hint
// counters, by level number 1..28.
#pragma once

#include <array>
#include <string>

namespace level_table {

inline constexpr int kLevels = 28;
inline bool valid(int level) { return level >= 1 && level <= kLevels; }

// The objective typed onto the objective panel.
inline const char* objective(int level) {
  static constexpr std::array<const char*, kLevels> texts = {
      "It’s time to teach a lesson to Roster Teacher…!!",
      "Mix Salt in Teachers Food Bowl.",
      "Ohhh… There is something more entertaining to do. Teacher Loves to Watch TV.",
      "Teacher is Planning to got to her Best Friends Birthday Party. Let’s steal her dress and ruin her plan.",
      "Teacher just hate Red Chilli. Let’s add more spice in the story.",
      "Its Teacher gym time.Teacher is on the first - floor room.",
      "Find Pin From Ground And Place On Madam Sofa At Top",
      "Free The Cat That Madam Has Lock Up",
      "Its a Time To Ruin Miss Birthday. Blow Up Her Cake And Enjoy The Fireworks",
      "To Teach Lesson Place A Spider On Madam Books",
      "To Teach Lesson Pick Teacher Mobile And Run Away",
      "To Teach Lesson Pick Chalk Form Sofa",
      "To Teach Lesson Take Purse and Run From House",
      "To Teach Lesson Place Virus in Teacher's Computer",
      "To Teach Lesson Destroy Teacher's Make-up",
      "To Teach Lesson Turn Teacher's A.C off",
      "Teacher loves her painting collection. Put Ketchup on her favourite painting",
      "To teach Lesson Cut Teacher's Chair with Saw",
      "To teach Lesson Take Teacher's Lovely Nacklace",
      "Throw Garbage Bag on Teacher's Bed",
      "Find the trap in the house and disarm it",
      "Find the key and unlock the lock of main door",
      "Find the Code of Digital Lock in Computer",
      "Find the Screw Driver To open Fuse Box",
      "Find the Tape to Fix Wires in Fuse Box",
      "Put Code in Digital Lock to remove it",
      "Remove Wood Planks From main Door",
      "Remove The fire and Run out of House",
  };
  return valid(level) ? texts[level - 1] : "";
}

// The preference that is 1 once the level's opening cut scene has run (or been skipped).
inline std::string skip_key(int level) {
  if (level == 6) return "M2Level3Skp";
  if (level >= 7 && level <= 10) return "M3Level" + std::to_string(level - 6) + "Skp";
  return "Level" + std::to_string(level) + "Skp";
}

// Levels 1 to 10: the hint counter key and which of the four price lists (1..4) the level uses.
inline std::string hint_counter_key(int level) {
  if (level >= 1 && level <= 3) return "Hint" + std::to_string(level) + "Counter";
  if (level >= 4 && level <= 6) return "M2Hint" + std::to_string(level - 3) + "Counter";
  if (level >= 7 && level <= 10) return "M3Hint" + std::to_string(level - 6) + "Counter";
  return "";
}
inline int hint_price_list(int level) {
  if (level >= 1 && level <= 9) return (level - 1) % 3 + 1;
  if (level == 10) return 4;
  return 0;
}

}  // namespace level_table
