// A play on tape: --record writes the player's inputs frame by frame; --replay plays them back
// headless, to the same outcome. One JSON object a line:
//
//   {"tape": "prankhouse inputs", "version": 1, "seed": 1, "utc": 1735689600, "prefs": {"GDPRPenal": 1}}
//   {"at": 0, "load": 0}                       after 0 frames: a scene launched ("press": path, "app": state)
//   {"f": 12, "dt": 0.0171, "held": ["w"], "look": [1.5, 0]}   the input of frame 12
//   {"end": 840, "scene": "level_end", "shown": [...], "texts": {...}, "prefs": {...}}
//
// A frame that is not written had no input and lasted 1/60 s. The header holds what else the play
// depends on: the seed, the UTC clock and every preference when it began.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace ph {

class Engine;

// A tape that cannot be read or written; the message names the file (and line).
class TapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The outcome a tape ends with: the scene, the widgets shown, their texts, every preference.
nlohmann::json play_outcome(Engine& e);

class TapeRecorder {
 public:
  TapeRecorder(Engine& e, std::filesystem::path file);  // throws TapeError when the file cannot be written
  ~TapeRecorder();                                       // stops listening; finish() writes the end
  TapeRecorder(const TapeRecorder&) = delete;
  TapeRecorder& operator=(const TapeRecorder&) = delete;
  void finish();  // writes the outcome line; throws TapeError when the file could not be written

 private:
  void begin();  // the header, before the first event or frame
  void frame_starts(double dt);
  void write(const nlohmann::json& line);

  Engine& engine_;
  std::filesystem::path file_;
  std::ofstream out_;
  bool begun_ = false, finished_ = false;
  float mouse_x_, mouse_y_;  // the pointer as last written (it stays where it was)
};

struct Tape {
  std::filesystem::path file;
  nlohmann::json header;
  std::vector<std::pair<int, nlohmann::json>> lines;  // line number, event or frame
  nlohmann::json end;
};
Tape read_tape(const std::filesystem::path& file);  // throws TapeError naming file:line and what is wrong

// Plays a tape on an engine made with its seed and clock (its store is cleared and given the
// tape's preferences first). Returns how the outcome differs from the recorded one; empty: the same.
std::vector<std::string> replay(Engine& e, const Tape& tape);

}  // namespace ph
