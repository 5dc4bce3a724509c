// Drive scripts: JSON lines that drive the real game headless, one verb per line under "do".
//
//   {"do": "pref_set", "key": "GDPRPenal", "int": 1}
//   {"do": "start"}
//   {"do": "wait_until", "scene": "main_menu", "timeout": 20}
//   {"do": "expect", "text": "Loadingpercent", "equals": "99%"}
//
// A malformed script is refused before anything runs (exit 2); the first failed expectation
// stops the run with its line number, what was expected and what was found (exit 1).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/object.h"

namespace ph {

class Engine;

struct DriveFailure {
  int line;
  std::string message;
};

class Driver {
 public:
  struct Line {
    int number;
    nlohmann::json json;
  };
  using Handler = std::function<void(Driver&, const nlohmann::json&)>;
  // Returns "" when a line's fields are well formed, else what is wrong (checked before the run).
  using Check = std::function<std::string(const nlohmann::json&)>;
  struct Verb {
    std::vector<std::string> required;  // fields that must be present
    std::vector<std::string> optional;
    Handler run;
    Check check = nullptr;
  };

  explicit Driver(Engine& engine);

  // Parses a whole script; throws DriveFailure (a malformed line) before anything runs.
  static std::vector<Line> parse(std::istream& in);
  // Runs the lines; returns 0 when every expectation held, 1 at the first failure.
  int run(const std::vector<Line>& lines, std::ostream& err);

  // Verbs are a public interface: later parts of the game add theirs here.
  static std::map<std::string, Verb>& verbs();

  // Forms of `expect`, keyed by their first field ("scene", "active", "ad_shown", ...). Each lists
  // the other fields it takes; a line must match exactly one form.
  struct Expectation {
    std::vector<std::string> required;  // besides the key itself
    std::vector<std::string> optional;
    Handler run;
    Check check = nullptr;
  };
  static std::map<std::string, Expectation>& expectations();

  // Adds a verb or an expect form from any file: `static ph::DriveExtension x([] { ... });`
  struct Extension {  // e.g. static ph::Driver::Extension ads_verbs([] { Driver::verbs()["ads"] = ...; });
    explicit Extension(const std::function<void()>& add) { add(); }
  };

  // Helpers for verb handlers
  Engine& engine() { return engine_; }
  GameObject& resolve(const std::string& name);  // path, unique name or alias; fails otherwise
  void advance_frames(uint64_t n);
  [[noreturn]] void fail(const std::string& message);  // expectation or action failed
  void wait_until(const std::function<bool()>& condition, double timeout_seconds, const std::string& what);

 private:
  Engine& engine_;
  int current_line_ = 0;
};

}  // namespace ph
