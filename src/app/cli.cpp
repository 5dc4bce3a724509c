/*
 * Turns the command line into one run of the game and a process exit code. run_cli wraps
 * run_command_line in reporting_bad_data, so an exception that escapes a mode ends as a message on
 * stderr and code 2. run_command_line parses the options first, then tries the modes in a fixed
 * order: help and scene check, screenshot, replay, window, and last a headless bot run, drive
 * script or plain frame loop. A mode that plays the game fills its EngineOptions before it builds
 * the Engine from them. Runs that must leave the player's progress alone use a TempDataDir,
 * declared ahead of the Engine so that the folder outlives it.
 */
#include "app/cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>

#include "app/autoplay.h"
#include "app/drive_verbs.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "engine/input_tape.h"
#include "platform/json_file.h"
#include "engine/prefs/preference_store.h"
#include "frontend/scene_view.h"
#include "frontend/quality.h"
#include "frontend/window.h"
#include "platform/json_file.h"

namespace ph {

namespace {

// An installed game reads <prefix>/share/prankhouse/<folder> next to its bin/; a build, the
// source tree's. `marker` is a file the folder must hold.
std::filesystem::path installed_or_source(const char* folder, const char* marker, const char* source) {
  std::error_code ec;
  // The error_code overload keeps an unreadable link from throwing; the function then falls
  // through to the source folder.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Two parent_path() steps drop the binary's name and its folder: /usr/bin/game gives /usr, so
    // "scenes" is looked for in /usr/share/prankhouse/scenes. Without the marker there, the source
    // path is returned unchecked.
    auto installed = exe.parent_path().parent_path() / "share" / "prankhouse" / folder;
    if (std::filesystem::exists(installed / marker)) return installed;
  }
  return source;
}
std::filesystem::path default_scenes_dir() { return installed_or_source("scenes", "build.json", PH_SOURCE_SCENES); }
std::filesystem::path default_assets_dir() { return installed_or_source("assets", "sounds", PH_SOURCE_ASSETS); }

// Bad data stops the run with the whole report and exit code 2; nothing is lost or changed.
// Whatever else escapes is reported the same way: the game never ends on a signal for its input.
template <class Body>
int reporting_bad_data(Body&& body) {
  try {
    // On success the body's own exit code passes through untouched; each handler below only prints
    // and then falls out to the shared return 2. The bad_alloc handler has to stay above
    // std::exception, its base class, or it would not be reached.
    return body();
  } catch (const SceneError& e) {
    std::cerr << "prankhouse: the scene files have problems:\n";
    for (auto& p : e.problems()) std::cerr << "  " << p << "\n";
  } catch (const std::bad_alloc&) {
    std::cerr << "prankhouse: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "prankhouse: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "prankhouse: stopped by an unknown error\n";
  }
  return 2;
}

// Headless runs stop after at most this much game time: a longer run is a mistake, not a test.
constexpr double kMaxRunSeconds = 1e6;

// Builds a CLI11 check that returns an empty string to accept a value and an error text to refuse
// it. It only inspects the text; CLI11 converts the value itself afterwards.
CLI::Validator finite_seconds() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double v = 0;
        try {
          size_t used = 0;
          v = std::stod(text, &used);
          // std::stod stops at the first character it cannot use, so "10s" parses as 10 with used
          // = 2 of 3 characters. Comparing the two lengths refuses such trailing text.
          if (used != text.size()) return "expected a number of seconds, got \"" + text + "\"";
        } catch (const std::exception&) {
          return "expected a number of seconds, got \"" + text + "\"";
        }
        // std::stod also accepts "nan" and "inf". NaN is false in both range comparisons, so it
        // needs the isfinite test to be refused. Zero and the upper limit themselves are allowed.
        if (!std::isfinite(v) || v < 0 || v > kMaxRunSeconds)
          return "expected 0 to " + std::to_string(static_cast<int64_t>(kMaxRunSeconds)) + " seconds, got " + text;
        return "";
      },
      "SECONDS");
}

// A data folder of its own for a run that must never touch the player's progress; removed after.
class TempDataDir {
 public:
  TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "prankhouse-run-XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the X's inside pattern, so the
    // string must be a writable buffer and is copied only after success. On failure dir_ stays
    // empty, and callers must test path().empty() before they use it.
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~TempDataDir() {
    // A destructor must not throw, so removal errors go into ec and are dropped. The empty test
    // skips removal when no folder was made.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  // One object owns one folder: a copy's destructor would delete the folder while the original
  // still used it.
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }  // empty when it could not be made

 private:
  std::filesystem::path dir_;
};

// An empty name would quietly mean "the default" (the real data folder, no log, a window).
CLI::Validator non_empty(const char* what) {
  // The lambda keeps the pointer, not a copy of the text, so what must live as long as the
  // validator; the callers here pass string literals.
  return CLI::Validator([what](std::string& s) { return s.empty() ? std::string("an empty ") + what : std::string(); }, "");
}

// What one screenshot needs. run_command_line fills it by position in a braced list, so a field
// added or moved here must change there as well. level 0 means no level was asked for, and frames
// is how many frames run before the picture.
struct ShotRequest {
  std::string file, camera, scene;
  int level, width, height;
  bool ui;
  int64_t frames;
  std::string scenes_dir, data_dir;
  uint64_t seed;
  std::string log_file;
};


// One frame of a scene, headless, rendered offscreen. Without --data-dir the preferences live in
// a temporary folder, so a picture never touches the player's progress.
int run_screenshot(const ShotRequest& r) {
  EngineOptions opts;
  opts.scenes_dir = r.scenes_dir.empty() ? default_scenes_dir() : std::filesystem::path(r.scenes_dir);
  std::optional<TempDataDir> temp;
  // The short-circuit makes the temporary folder only when no --data-dir was given, so the
  // emptiness test on its path sees a real attempt. temp lives outside the try block, and is
  // therefore removed only after the Engine inside has been destroyed.
  if (r.data_dir.empty() && temp.emplace().path().empty()) {
    std::cerr << "prankhouse: cannot make a temporary data folder\n";
    return 2;
  }
  opts.data_dir = r.data_dir.empty() ? temp->path() : std::filesystem::path(r.data_dir);
  opts.assets_dir = default_assets_dir();
  opts.seed = r.seed;
  opts.log_file = r.log_file;
  opts.headless = true;
  try {
    Engine engine(opts);
    if (engine.scene_file(r.scene).empty()) {
      std::cerr << "prankhouse: --scene: there is no scene \"" << r.scene << "\" in " << opts.scenes_dir.string()
                << "\n";
      return 2;
    }
    // The level choice goes into the preferences before the scene is loaded, so it is already
    // there when the scene starts. Levels 21 to 28 get SelectMode -1 and 1 to 20 get 1; for
    // example --level 5 stores 5 and 1. Level 0 leaves the preferences alone.
    if (r.level > 0 && engine.prefs()) {
      engine.prefs()->set_int("SelectLevel", r.level);
      engine.prefs()->set_int("SelectMode", r.level >= 21 ? -1 : 1);
    }
    engine.load_scene_now(r.scene);
    // With 0 frames the picture shows the scene just as loaded. A quit request ends the loop
    // early, and the picture is still taken.
    for (int64_t i = 0; i < r.frames && !engine.quit_requested(); ++i) engine.frame();
    view::ViewOptions view;
    view.width = r.width;
    view.height = r.height;
    view.ui = r.ui;
    if (!r.camera.empty()) {
      std::string error;
      // The camera text can name an object, so it is parsed against the scene as it stands after
      // the frames have run. An empty result means failure, with the reason in error.
      view.camera = view::parse_camera(engine, r.camera, error);
      if (!view.camera) {
        std::cerr << "prankhouse: --camera: " << error << "\n";
        return 2;
      }
    }
    view::screenshot(engine, r.file, view);
    if (!engine.log_error().empty()) return 2;  // reported when it happened
    std::cout << r.file << "\n";
    return 0;
  } catch (const render::RenderError& e) {
    // Only rendering errors are named after --screenshot here; other exceptions travel on to
    // reporting_bad_data, which also gives 2.
    std::cerr << "prankhouse: --screenshot: " << e.what() << "\n";
    return 2;
  }
}

// A recorded drive holds only what a player does (inputs, waits, checks); the other verbs change
// the game from outside its input and could not be played back. Preferences and the clock may be
// set before the game starts: the tape's header keeps them.
std::string unrecordable(const std::vector<Driver::Line>& script) {
  static const std::set<std::string, std::less<>> inputs = {"start", "load", "press", "tap", "finger", "action", "keypad", "hold",
                                                            "wait", "wait_until", "wait_until_teacher", "app", "expect",
                                                            "screenshot"};
  static const std::set<std::string, std::less<>> before_start = {"prefs_clear", "pref_set", "clock"};
  // Walks the script in order, because the same verb can be fine early and refused later:
  // "pref_set" then "start" passes, while "start" then "pref_set" is refused at the second line.
  // An empty result means the whole script can be recorded.
  bool started = false;
  for (const auto& line : script) {
    std::string verb = line.json["do"];
    // Updated before the test below, so the line that starts the game already counts as started.
    started = started || verb == "start" || verb == "load";
    if (inputs.contains(verb) || (!started && before_start.contains(verb))) continue;
    // Only the first offending line is reported. The text begins with its line number because the
    // caller puts the file name and a colon in front.
    return std::to_string(line.number) + ": --record: \"" + verb + "\" " +
           (before_start.contains(verb) ? "after the game started" : "is not a player's input") +
           " and could not be played back";
  }
  return "";
}

// Plays a tape headless, in a data folder of its own unless --data-dir names one.
int run_replay(const std::filesystem::path& file, EngineOptions opts, bool own_data_dir) {
  Tape tape;
  try {
    tape = read_tape(file);
  } catch (const TapeError& e) {
    // A tape that cannot be read is bad input and gives 2, while an error during playback or a
    // different outcome below gives 1.
    std::cerr << "prankhouse: --replay " << e.what() << "\n";
    return 2;
  }
  std::optional<TempDataDir> temp;
  // own_data_dir is true when the user named a folder with --data-dir; opts.data_dir is then kept
  // as the caller set it.
  if (!own_data_dir) {
    if (temp.emplace().path().empty()) {
      std::cerr << "prankhouse: cannot make a temporary data folder\n";
      return 2;
    }
    opts.data_dir = temp->path();
  }
  // Seed and start time come from the tape, replacing whatever opts held. They must be set before
  // the Engine is built from opts, or playback would start from other conditions than the
  // recording.
  opts.seed = tape.header["seed"];
  opts.clock_start_utc = tape.header["utc"];
  Engine engine(opts);
  std::vector<std::string> differences;
  try {
    differences = replay(engine, tape);
  } catch (const TapeError& e) {
    std::cerr << "prankhouse: --replay " << e.what() << "\n";
    return 1;
  }
  if (!differences.empty()) {
    std::cerr << "prankhouse: the replay of " << file.string() << " differs from the recording:\n";
    for (auto& d : differences) std::cerr << "  " << d << "\n";
    return 1;
  }
  std::cout << "replay: the same outcome as recorded: scene \"" << engine.scene_name() << "\" after " << engine.frame_count()
            << " frames, " << tape.end["shown"].size() << " widgets shown, " << tape.end["prefs"].size()
            << " preferences equal\n";
  return 0;
}


int run_command_line(int argc, char** argv) {
  CLI::App app{"prankhouse: sneak through the teacher's house and pull one prank per level."};
  app.set_version_flag("--version", "prankhouse 0.1");
  bool headless = false, verbose = false;
  // -1 stands for "not given" in seconds and frames, because 0 is a valid request for both and the
  // checks below have to tell them apart.
  double seconds = -1;
  int64_t frames = -1;
  std::string data_dir, scenes_dir, log_file, drive_file, clock, record_file, replay_file;
  uint64_t seed = 1;
  std::string shot_file, shot_camera, shot_scene = "sample scene";
  int shot_level = 0, shot_width = 1280, shot_height = 720;
  bool shot_no_ui = false;
  bool help_drive = false;
  app.add_flag("--help-drive", help_drive, "Print the drive-script verbs and their fields (the README's table)");
  bool check_scenes = false;
  std::string frame_stats_file;
  std::string autoplay, autoplay_view;
  app.add_flag("--headless", headless, "Run without a window, at 1/60 s per frame");
  app.add_option("--frame-stats", frame_stats_file,
                 "Write every frame's wall time to this CSV file and print p50/p99 at exit");
  app.add_flag("--check-scenes", check_scenes,
               "Check every scene file of the build list and exit: 0 when all are valid, 2 with the report");
  app.add_option("--seconds", seconds, "Headless: run this many seconds of game frames")->check(finite_seconds());
  // The upper limit is the same game time as for --seconds: 1,000,000 s at 60 frames per second is
  // 60,000,000 frames.
  app.add_option("--frames", frames, "Headless: run this many frames")
      ->check(CLI::Range(int64_t{0}, static_cast<int64_t>(kMaxRunSeconds * 60)));
  app.add_option("--drive", drive_file, "Headless: run a drive script (JSON lines) and exit 1 if an expectation fails")
      ->check(CLI::ExistingFile);
  app.add_option("--autoplay", autoplay,
                 "Headless: the bot plays these levels (all, N or N-M) against the live teacher and prints a table")
      ->excludes(app.get_option("--drive"));
  app.add_option("--autoplay-view", autoplay_view,
                 "Autoplay: write the player's view as PNGs into this folder when seen and at each press (needs xvfb-run)")
      ->needs(app.get_option("--autoplay"));
  app.add_option("--record", record_file, "Write the player's inputs frame by frame to FILE (a window, a drive or a headless run)");
  app.add_option("--replay", replay_file, "Headless: play a recorded FILE back and check it ends as recorded (exit 1 if not)")
      ->check(CLI::ExistingFile);
  app.add_option("--data-dir", data_dir, "Where the preference store lives (default $XDG_DATA_HOME/prankhouse)")
      ->check(non_empty("folder name"));
  app.add_option("--scenes", scenes_dir, "Where the scene files are read from")->check(CLI::ExistingDirectory);
  app.add_option("--seed", seed, "Seed of the random generator")->check(CLI::NonNegativeNumber);
  app.add_option("--log", log_file, "Also write the log to this file (it always goes to the data directory's prankhouse.log)")
      ->check(non_empty("file name"));
  std::string quality;
  app.add_option("--quality", quality,
                 "Render quality, over the player's setting: low (no shadows), medium (hard shadows) or high")
      ->check(CLI::IsMember({"low", "medium", "high"}));
  app.add_flag("--verbose", verbose, "The game's debug lines on stderr too (warnings and errors always are)");
  app.add_option("--clock", clock, "Headless: the UTC start time, e.g. 2025-01-01T00:00:00Z");
  app.add_option("--screenshot", shot_file,
                 "Render one frame offscreen and write it as a PNG (needs a display: xvfb-run)")
      ->check(non_empty("file name"));
  app.add_option("--camera", shot_camera, "Screenshot: from this object's view, or from x,y,z,yaw,pitch");
  app.add_option("--level", shot_level, "Screenshot: the level to set up (1 to 28)")->check(CLI::Range(1, 28));
  app.add_option("--width", shot_width, "Screenshot: width in pixels")->check(CLI::Range(16, 8192));
  app.add_option("--height", shot_height, "Screenshot: height in pixels")->check(CLI::Range(16, 8192));
  app.add_option("--scene", shot_scene, "Screenshot: the scene to load (default \"sample scene\")");
  app.add_flag("--no-ui", shot_no_ui, "Screenshot: leave the UI widgets out");
  // get_option throws for a name that is not registered yet, so these rules between options must
  // come after the add_option and add_flag calls they refer to.
  for (const char* o : {"--camera", "--level", "--width", "--height", "--scene", "--no-ui"})
    app.get_option(o)->needs(app.get_option("--screenshot"));
  app.get_option("--screenshot")->excludes(app.get_option("--drive"));
  auto* excl_s = app.get_option("--seconds");
  auto* excl_f = app.get_option("--frames");
  auto* excl_d = app.get_option("--drive");
  // CLI11 records an exclusion on both options, so each pair is stated once. --seconds and
  // --frames are two ways to give one length, and a drive script sets its own.
  excl_s->excludes(excl_f)->excludes(excl_d);
  excl_f->excludes(excl_d);
  app.get_option("--autoplay")->excludes(excl_s)->excludes(excl_f)->excludes(app.get_option("--screenshot"));
  // A replay takes its seed and clock from the tape and its length from the recording, so options
  // that would set them again are refused.
  for (const char* o : {"--record", "--drive", "--seconds", "--frames", "--seed", "--clock", "--screenshot"})
    app.get_option("--replay")->excludes(app.get_option(o));
  app.get_option("--record")->excludes(app.get_option("--screenshot"));

  try {
    app.parse(argc, argv);
    view::set_quality_override(view::parse_quality(quality));
  } catch (const CLI::CallForHelp& e) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "prankhouse 0.1\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    // Keeps only the first line of the parser's message; when there is no line break, find gives
    // npos and substr keeps it all.
    std::cerr << "prankhouse: " << what.substr(0, what.find('\n')) << " (see --help)\n";
    return 2;
  }

  if (help_drive) {
    std::cout << drive_verbs().help();
    return 0;
  }
  if (check_scenes) {
    // Launching checks only the scenes it loads, when it loads them; this checks them all.
    EngineOptions o;
    o.scenes_dir = scenes_dir.empty() ? default_scenes_dir() : std::filesystem::path(scenes_dir);
    o.assets_dir = default_assets_dir();  // a scene's clips are checked against these
    o.log_to_stderr = false;
    Engine engine(o);
    // The success line below is reached only if this returns; a SceneError thrown from it is
    // printed by reporting_bad_data with its list of problems.
    engine.validate_all_scenes();
    std::cout << "prankhouse: the " << engine.build_scenes().size() << " scenes of " << o.scenes_dir.string()
              << " are valid\n";
    return 0;
  }
  // Handled before the --headless checks, so a picture needs no --headless. --frames wins over
  // --seconds, and the default of 1 s gives 60 frames. Part frames round up: 2.51 s is 150.6, so
  // 151 run. Subtracting 1e-9 first stops a product a hair above a whole number from adding a
  // frame.
  if (!shot_file.empty()) {
    // --seconds / --frames: how long the scene runs before the picture (default 1 s).
    return run_screenshot(
        {shot_file, shot_camera, shot_scene, shot_level, shot_width, shot_height, !shot_no_ui,
         frames >= 0 ? frames : static_cast<int64_t>(std::ceil((seconds >= 0 ? seconds : 1.0) * 60.0 - 1e-9)),
         scenes_dir, data_dir, seed, log_file});
  }
  if (!headless && (seconds >= 0 || frames >= 0 || !drive_file.empty() || !autoplay.empty() || !replay_file.empty())) {
    std::cerr << "prankhouse: --seconds, --frames, --drive, --autoplay and --replay run headless: add --headless (see --help)\n";
    return 2;
  }
  // A headless run has no window to close, so something must bound it. This test also keeps the -1
  // "not given" value of seconds away from the frame count computed at the end, where it would be
  // cast to an unsigned number.
  if (headless && seconds < 0 && frames < 0 && drive_file.empty() && autoplay.empty() && replay_file.empty()) {
    std::cerr << "prankhouse: --headless needs --seconds, --frames, --drive or --autoplay (or --replay) (see --help)\n";
    return 2;
  }
  std::vector<int> autoplay_levels;
  if (!autoplay.empty()) {
    std::string error;
    auto levels = parse_autoplay_levels(autoplay, error);
    if (!levels) {
      std::cerr << "prankhouse: " << error << "\n";
      return 2;
    }
    autoplay_levels = *levels;
  }

  // The bot's wins and coins never land in the player's own progress unless asked to.
  std::optional<TempDataDir> autoplay_data;
  if (!autoplay.empty() && data_dir.empty()) {
    autoplay_data.emplace();
    if (autoplay_data->path().empty()) {
      std::cerr << "prankhouse: cannot make a temporary data folder\n";
      return 2;
    }
  }
  EngineOptions opts;
  opts.scenes_dir = scenes_dir.empty() ? default_scenes_dir() : std::filesystem::path(scenes_dir);
  // The order of preference is the bot's temporary folder, which exists only when --data-dir is
  // absent, then the default folder, then the one named.
  opts.data_dir = autoplay_data ? autoplay_data->path() : data_dir.empty() ? default_data_dir() : std::filesystem::path(data_dir);
  opts.assets_dir = default_assets_dir();
  opts.seed = seed;
  opts.log_file = log_file;
  opts.log_to_stderr = verbose;
  opts.headless = headless;
  opts.frame_stats_file = frame_stats_file;
  // Must follow the assignment from verbose above, since it overrides it for bot runs.
  if (!autoplay.empty()) opts.log_to_stderr = false;  // the table is the output; the log file keeps the rest
  if (!clock.empty() && !parse_utc(clock, opts.clock_start_utc)) {
    std::cerr << "prankhouse: --clock: expected a UTC time like 2025-01-01T00:00:00Z, got \"" << clock << "\"\n";
    return 2;
  }

  // A malformed script is refused before anything runs.
  std::vector<Driver::Line> script;
  if (!drive_file.empty()) {
    std::error_code ec;
    // CLI::ExistingFile lets a pipe or device through, and such a file has no size to test below,
    // so only regular files go on.
    if (!std::filesystem::is_regular_file(drive_file, ec)) {
      std::cerr << "prankhouse: --drive: " << drive_file << " is not a regular file\n";
      return 2;
    }
    // If the size cannot be read, file_size returns the largest possible value, so that file is
    // refused here too. The shift by 20 turns bytes into MiB for the message.
    if (std::filesystem::file_size(drive_file, ec) > kMaxJsonBytes) {
      std::cerr << "prankhouse: --drive: " << drive_file << " is larger than " << (kMaxJsonBytes >> 20) << " MiB\n";
      return 2;
    }
    std::ifstream in(drive_file);
    try {
      script = Driver::parse(in, drive_verbs());
    } catch (const DriveFailure& f) {
      std::cerr << drive_file << ":" << f.line << ": " << f.message << "\n";
      return 2;
    }
    if (std::string why = record_file.empty() ? "" : unrecordable(script); !why.empty()) {
      std::cerr << drive_file << ":" << why << "\n";
      return 2;
    }
  }

  if (!replay_file.empty()) return run_replay(replay_file, opts, !data_dir.empty());
  try {
    if (!headless) return run_window(opts, record_file);
    Engine engine(opts);
    // Declared after the engine so that it is destroyed first, and created before any scene is
    // launched so that the tape covers the run from its start.
    std::optional<TapeRecorder> recorder;
    if (!record_file.empty()) recorder.emplace(engine, record_file);
    int rc = 0;
    if (!autoplay_levels.empty()) {
      AutoplayHints hints;
      try {
        hints = AutoplayHints::load(opts.scenes_dir / "autoplay_hints.json");
      } catch (const std::runtime_error& e) {
        std::cerr << "prankhouse: " << e.what() << "\n";
        return 2;
      }
      rc = run_autoplay(engine, autoplay_levels, seed, hints, std::cout, autoplay_view);
    } else if (!drive_file.empty()) {
      Driver driver(engine, drive_verbs());
      rc = driver.run(script, std::cerr);
    } else {
      launch_scene(engine, 0);
      // The same rounding as for the screenshot: 0.5 s gives 30 frames, and --frames is used as it
      // is. The loop may end sooner when the game asks to quit.
      uint64_t n = frames >= 0 ? static_cast<uint64_t>(frames) : static_cast<uint64_t>(std::ceil(seconds * 60.0 - 1e-9));
      for (uint64_t i = 0; i < n && !engine.quit_requested(); ++i) engine.frame();
    }
    // Reached whatever rc is, so a drive that fails an expectation still gets its tape finished.
    // Statistics that cannot be finished return 2 in place of rc.
    if (recorder) recorder->finish();
    if (!frame_stats_file.empty() && !engine.frame_stats().finish(frame_stats_file, std::cout, std::cerr)) return 2;
    // A log that could not be written was reported when it happened; the run does not pass.
    if (rc == 0 && !engine.log_error().empty()) rc = 2;
    return rc;
  } catch (const TapeError& e) {
    std::cerr << "prankhouse: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace

int run_cli(int argc, char** argv) {
  return reporting_bad_data([&] { return run_command_line(argc, argv); });
}

}  // namespace ph
