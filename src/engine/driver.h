// Drive scripts: JSON lines that drive the real game headless, one verb per line under "do".
//
//   {"do": "pref_set", "key": "GDPRPenal", "int": 1}
//   {"do": "start"}
//   {"do": "wait_until", "scene": "main_menu", "timeout": 20}
//   {"do": "expect", "text": "Loadingpercent", "equals": "99%"}
//
// Each verb (and each form of `expect`) declares its fields with their types in a DriveVerbs
// table; DriveVerbs::check refuses a malformed line before anything runs (exit 2), naming the
// field and why. The first failed expectation stops the run with its line number, what was
// expected and what was found (exit 1).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/object.h"

namespace ph {

class Engine;
class Driver;

struct DriveFailure {
  int line;
  std::string message;
};

// What one field of a drive line holds. Numbers are finite and within their bounds.
struct FieldType {
  enum class Kind { Number, Integer, String, Boolean, Point, OneOf, Time, Args, Any };
  Kind kind = Kind::Any;
  double min = 0, max = 0;           // Number, Integer; Point: every coordinate
  std::vector<std::string> choices;  // OneOf
  std::string noun;                  // OneOf: what a choice is ("network"), for the message
  std::string charset;               // String: the only characters allowed, at least one ("" any)

  std::string describe() const;                 // "a number from 0 to 1", ...
  std::string refuse(const std::string& field, const nlohmann::json& value) const;  // "" when it fits
};

// The field types drive verbs use, with their bounds.
namespace drive_type {
inline constexpr double kMaxSeconds = 86400;    // a day of game time is the longest wait
inline constexpr double kWorldBound = 100000;   // metres from the origin
inline constexpr double kMaxDegrees = 36000;    // a hundred turns
inline constexpr double kMaxClockStep = 3.2e9;  // about a hundred years, either way
FieldType number(double min, double max);
FieldType integer(double min = INT32_MIN, double max = INT32_MAX);
FieldType seconds();  // a duration or timeout: 0 to kMaxSeconds
FieldType angle();    // degrees, within kMaxDegrees either way
FieldType metres();   // a distance: 0 to kWorldBound
FieldType string();
FieldType digits();   // a non-empty string of 0-9
FieldType boolean();
FieldType point();    // [x, y, z] within kWorldBound
FieldType one_of(std::string noun, std::vector<std::string> choices);
FieldType utc_time();  // "2025-01-01T00:00:00Z"
FieldType args();      // `call` arguments: 32-bit ints, finite numbers, strings, booleans
FieldType any();       // any JSON value (what `expect static` compares)
}  // namespace drive_type

// "2025-01-01T00:00:00Z" (the Z may be left out) -> seconds since the epoch; false when malformed.
bool parse_utc(const std::string& text, int64_t& seconds);

// One verb, or one form of `expect` (keyed by its first field), and its fields.
struct DriveVerb {
  using Handler = std::function<void(Driver&, const nlohmann::json&)>;
  struct Field {
    std::string name;
    FieldType type;
    bool required;
  };
  std::string name;
  std::string does;                                    // one line for --help-drive and the README
  std::vector<Field> fields;                           // an expect form's key comes first
  std::vector<std::vector<std::string>> alternatives;  // exactly one of these groups, each whole
  Handler run;

  DriveVerb& required(std::string field, FieldType type);
  DriveVerb& optional(std::string field, FieldType type);
  DriveVerb& either(std::vector<std::vector<std::string>> groups);  // of fields declared above: {{"x", "y"}, {"object"}}
  std::string fields_text() const;  // the README's "fields" cell
};

// The verb table. The game's parts add theirs once, explicitly (src/app/drive_verbs.cpp).
class DriveVerbs {
 public:
  DriveVerb& verb(std::string name, std::string does, DriveVerb::Handler run);
  // A form of `expect`: the key field and its type, then the form's other fields.
  DriveVerb& expectation(std::string key, FieldType key_type, std::string does, DriveVerb::Handler run);

  const DriveVerb* find_verb(std::string_view name) const;
  // The form of an expect line: null when it gives no form's key, or several.
  const DriveVerb* find_expectation(const nlohmann::json& line) const;

  // What is wrong with a parsed line ("" when it is well formed). The one check of every line.
  std::string check(const nlohmann::json& line) const;
  // The table of verbs and fields, as the README shows it (markdown).
  std::string help() const;

 private:
  std::deque<DriveVerb> verbs_;  // a deque: a verb being declared keeps its place as others are added
  std::deque<DriveVerb> expectations_;
};

// The verbs that belong to the engine itself: preferences, scenes, buttons, calls, time, the
// clock and the core `expect` forms.
void add_core_verbs(DriveVerbs& verbs);

class Driver {
 public:
  struct Line {
    int number;
    nlohmann::json json;
  };

  Driver(Engine& engine, const DriveVerbs& verbs);

  // Parses a whole script; throws DriveFailure (a malformed line) before anything runs.
  static std::vector<Line> parse(std::istream& in, const DriveVerbs& verbs);
  // Runs the lines; returns 0 when every expectation held, 1 at the first failure.
  int run(const std::vector<Line>& lines, std::ostream& err);

  // Helpers for verb handlers
  Engine& engine() { return engine_; }
  GameObject& resolve(const std::string& name);  // path, unique name or alias; fails otherwise
  void advance_frames(uint64_t n);
  [[noreturn]] void fail(const std::string& message);  // expectation or action failed
  void wait_until(const std::function<bool()>& condition, double timeout_seconds, const std::string& what);

 private:
  Engine& engine_;
  const DriveVerbs& verbs_;
  int current_line_ = 0;
};

}  // namespace ph
