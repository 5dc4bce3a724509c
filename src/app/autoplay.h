// The autoplay bot: plays levels headless against the live teacher, through the player's own
// inputs (the walk stick, the look, the action button, the UI buttons), at the player's walking
// and turning speed and with a reaction delay. It reads the world to decide (the navigation
// mesh, the teachers' poses and routes, which item step is next) and never moves anything itself.
//
//   prankhouse --headless --autoplay all --seed 3
//   prankhouse --headless --autoplay 5-9
//
// One row per level, then "autoplay: W won, L lost".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ph {

class Engine;

struct AutoplayResult {
  int level = 0;
  bool won = false;
  double game_seconds = 0;
  uint64_t frames = 0;
  double wall_ms = 0;
  int times_seen = 0;   // rising edges of a teacher's sight ray on the player
  int replans = 0;      // routes given up because of her
  std::string why;      // how a lost level ended
};

// "all", "N" or "N-M" (1 to 28); nullopt with `error` set otherwise.
std::optional<std::vector<int>> parse_autoplay_levels(const std::string& levels, std::string& error);

// Where a level needs what the bot cannot work out itself (scenes/autoplay_hints.json). Checked
// when loaded: a bad file is an error naming the file and the entry.
struct AutoplayHints {
  struct Level {
    int level = 0;
    std::vector<std::vector<float>> waits;  // [x, y, z, seconds]: stand there that long first
    // Its items lie in rooms she turns round in: the bot goes in only when the way out is clear
    // too, setting out from near the room.
    bool trips = false;
    // She turns round in rooms, where which way she turns decides what she sees: her turns are
    // forecast from where she makes them.
    bool u_turns = false;
  };
  std::vector<Level> levels;
  const Level* find(int level) const;
  static AutoplayHints load(const std::filesystem::path& file);  // throws std::runtime_error
};

// Starts a level as the level selection does: "SelectMode" and "SelectLevel", then "sample scene".
void start_autoplay_level(Engine& engine, int level);

// Plays the level loaded now until the scene changes (a win or a loss) or `max_seconds` of frames
// (60 a second, whatever the time scale) have run ("out of time").
AutoplayResult play_loaded_level(Engine& engine, int level, uint64_t seed, const AutoplayHints& hints,
                                 const std::filesystem::path& view_dir = {}, double max_seconds = 600);

// Both: one level from the level selection's prefs to the result scene.
AutoplayResult autoplay_level(Engine& engine, int level, uint64_t seed, const AutoplayHints& hints,
                              const std::filesystem::path& view_dir = {});

// Plays the levels, prints the table; 0 when every level was won, 1 otherwise.
int run_autoplay(Engine& engine, const std::vector<int>& levels, uint64_t seed, const AutoplayHints& hints,
                 std::ostream& out, const std::filesystem::path& view_dir = {});

}  // namespace ph
