/*
 * Records a play's inputs as JSON lines, and plays them back to compare the outcomes. TapeRecorder
 * listens to player events and frame starts, and writes a header, then the events and those frames
 * that differ from an idle one of standard length. read_tape() checks the form and order of the
 * lines; replay() then restores the preferences, steps the engine to each line's frame and feeds
 * the line in. input_line() and load_input() are a pair and must agree on every key, while
 * play_outcome() serves both sides so that their results compare directly.
 */
#include "engine/input_tape.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input_state.h"
#include "engine/prefs/preference_store.h"
#include "platform/ui.h"

namespace ph {

using nlohmann::json;

namespace {

// The recorder omits a dt exactly equal to this, and replay() puts this value back. Changing it
// would change the length of the unwritten frames in existing tapes.
constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr const char* kTapeKind = "prankhouse inputs";
constexpr int kTapeVersion = 1;

json prefs_json(Engine& e) {
  json out = json::object();
  // Without a store the result is an empty object, not null, so the header still passes the
  // is_object() check in read_tape().
  if (PreferenceStore* p = e.prefs())
    for (auto& [key, value] : p->entries())
      std::visit([&, &k = key](const auto& v) { out[k] = v; }, value);
  return out;
}

json vec(Vec2 v) { return json::array({v.x, v.y}); }
Vec2 vec(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>()}; }
bool zero(Vec2 v) { return v.x == 0.f && v.y == 0.f; }

// The frame's input as a tape line; null when there is none.
json input_line(const InputState& in, bool mouse_moved) {
  // With no input this stays an empty object, which frame_starts() detects with empty().
  json j = json::object();
  if (!in.held.empty()) j["held"] = in.held;
  if (!in.pressed.empty()) j["pressed"] = in.pressed;
  if (!in.mouse_pressed.empty()) j["buttons"] = in.mouse_pressed;
  if (mouse_moved) j["mouse"] = vec(in.mouse);
  if (!zero(in.mouse_delta)) j["mouse_delta"] = vec(in.mouse_delta);
  if (!in.touches.empty()) {
    json t = json::array();
    // A touch is an array of six numbers that load_input() reads back by position, so their order
    // is part of the tape format.
    for (const Touch& touch : in.touches)
      t.push_back({touch.id, static_cast<int>(touch.phase), touch.position.x, touch.position.y, touch.delta.x, touch.delta.y});
    j["touches"] = std::move(t);
  }
  if (!zero(in.move)) j["move"] = vec(in.move);
  if (!zero(in.look)) j["look"] = vec(in.look);
  if (in.action) j["action"] = true;
  if (in.pause) j["pause"] = true;
  return j;
}

// Sets the whole input state from a frame line (an empty object: no input); the pointer stays
// where it was unless the line moves it.
void load_input(InputState& in, const json& j) {
  // Saved before the reset, because a fresh InputState puts the pointer at {640, 360}.
  Vec2 mouse = in.mouse;
  in = InputState{};
  in.mouse = j.contains("mouse") ? vec(j["mouse"]) : mouse;
  if (j.contains("held")) for (const auto& k : j["held"]) in.held.insert(k.get<std::string>());
  if (j.contains("pressed")) for (const auto& k : j["pressed"]) in.pressed.insert(k.get<std::string>());
  if (j.contains("buttons")) for (const auto& b : j["buttons"]) in.mouse_pressed.insert(b.get<int>());
  if (j.contains("mouse_delta")) in.mouse_delta = vec(j["mouse_delta"]);
  if (j.contains("touches"))
    for (const auto& t : j["touches"]) {
      int phase = t.at(1).get<int>();
      // The number comes from the file, so it is checked before the cast. replay() adds the tape's
      // name and line to this message.
      if (phase < 0 || phase > static_cast<int>(TouchPhase::Ended)) throw std::runtime_error("touch phase " + std::to_string(phase));
      in.touches.push_back({t.at(0).get<int>(), static_cast<TouchPhase>(phase), {t.at(2).get<float>(), t.at(3).get<float>()},
                            {t.at(4).get<float>(), t.at(5).get<float>()}});
    }
  if (j.contains("move")) in.move = vec(j["move"]);
  if (j.contains("look")) in.look = vec(j["look"]);
  in.action = j.value("action", false);
  in.pause = j.value("pause", false);
}

}  // namespace

json play_outcome(Engine& e) {
  // shown keeps the order in which the engine visits the widgets, so replay() reports a changed
  // order as a difference. texts is keyed by path; if two objects share a path, the later text
  // stays.
  json shown = json::array(), texts = json::object();
  e.for_each_object(
      [&](GameObject& o) {
        if (!o.get<Widget>()) return;
        shown.push_back(o.path());
        if (auto* t = o.get<Text>()) texts[o.path()] = t->text();
      },
      false);
  return {{"scene", e.scene_name()}, {"shown", shown}, {"texts", texts}, {"prefs", prefs_json(e)}};
}

// ---------------------------------------------------------------------------------------------
// Recording

TapeRecorder::TapeRecorder(Engine& e, std::filesystem::path file)
    : engine_(e), file_(std::move(file)), out_(file_), mouse_x_(input_state().mouse.x), mouse_y_(input_state().mouse.y) {
  // This must come before the hooks are set: when a constructor throws, the destructor does not
  // run, and the hooks would be left pointing at a dead object.
  if (!out_) throw TapeError("--record " + file_.string() + ": cannot write the file");
  // Both callbacks hold this, so the recorder must stay at one address and the destructor has to
  // clear them. Setting them replaces any listener or hook that was there, and the engine must
  // outlive the recorder.
  set_player_event_listener([this](const json& event) {
    begin();
    json line = {{"at", engine_.frame_count()}};
    line.update(event);
    write(line);
  });
  engine_.frame_start_hook = [this](double dt) { frame_starts(dt); };
}

TapeRecorder::~TapeRecorder() {
  set_player_event_listener({});
  engine_.frame_start_hook = nullptr;
}

void TapeRecorder::begin() {
  if (begun_) return;
  begun_ = true;
  // The seed, clock and preferences are read at the first event or frame, not in the constructor,
  // so changes made in between are part of the header.
  write({{"tape", kTapeKind}, {"version", kTapeVersion}, {"seed", engine_.options().seed}, {"utc", engine_.utc_now()},
         {"prefs", prefs_json(engine_)}});
}

void TapeRecorder::frame_starts(double dt) {
  begin();
  const InputState& in = input_state();
  bool mouse_moved = in.mouse.x != mouse_x_ || in.mouse.y != mouse_y_;
  json line = input_line(in, mouse_moved);
  // A frame without input still gets a line when its length differs, such as {"f": 12, "dt":
  // 0.0171}. A moved pointer makes the line non-empty, so no move is lost by returning here.
  if (line.empty() && dt == kHeadlessFrame) return;
  mouse_x_ = in.mouse.x;
  mouse_y_ = in.mouse.y;
  json framed = {{"f", engine_.frame_count()}};
  if (dt != kHeadlessFrame) framed["dt"] = dt;
  framed.update(line);
  write(framed);
}

// Errors are not tested here; the stream stays failed and finish() reports it.
void TapeRecorder::write(const json& line) {
  out_ << line.dump() << '\n';
}

void TapeRecorder::finish() {
  if (finished_) return;
  // Gives a header even to a play that had no event and no frame.
  begin();
  // Set before writing, so a second call after a failure does nothing instead of adding another
  // end line.
  finished_ = true;
  json end = {{"end", engine_.frame_count()}};
  end.update(play_outcome(engine_));
  write(end);
  out_.flush();
  if (!out_) throw TapeError("--record " + file_.string() + ": writing the file failed");
}

// ---------------------------------------------------------------------------------------------
// Reading and playing back

Tape read_tape(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw TapeError(file.string() + ": cannot read the tape");
  Tape tape{file, {}, {}, {}};
  std::string text;
  int number = 0;
  // number is captured by reference, so the message names the line being read at the time of the
  // call.
  auto bad = [&](const std::string& why) { return TapeError(file.string() + ":" + std::to_string(number) + ": " + why); };
  while (std::getline(in, text)) {
    ++number;
    // Blank lines are skipped but counted, which keeps the reported numbers equal to those in the
    // file.
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    // The false argument turns parser exceptions off; malformed text comes back as a discarded
    // value.
    json line = json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) throw bad("not a JSON object");
    if (!tape.end.is_null()) throw bad("a line after the end of the play");
    if (tape.header.is_null()) {
      if (line.value("tape", "") != kTapeKind) throw bad("not a tape of prankhouse inputs (the first line names none)");
      if (line.value("version", 0) != kTapeVersion)
        throw bad("tape version " + line.value("version", json()).dump() + "; this build reads " + std::to_string(kTapeVersion));
      // On a non-const object, operator[] adds a missing key as null, so these type tests catch
      // absent fields as well as wrong ones.
      if (!line["seed"].is_number_unsigned() || !line["utc"].is_number_integer() || !line["prefs"].is_object())
        throw bad("the header needs a seed, a utc time and the prefs");
      // Integers are held to 32 bits because replay() reads them with get<int32_t>().
      for (auto& [key, value] : line["prefs"].items())
        if (!value.is_string() && !(value.is_number_integer() && value >= INT32_MIN && value <= INT32_MAX))
          throw bad("pref \"" + key + "\": an int32 or a string, found " + value.dump());
      tape.header = std::move(line);
      continue;
    }
    const char* clock = line.contains("end") ? "end" : line.contains("f") ? "f" : line.contains("at") ? "at" : nullptr;
    if (!clock || !line[clock].is_number_unsigned()) throw bad("expected a frame (\"f\"), an event (\"at\") or the end");
    uint64_t when = line[clock];
    // Events and frames share one count, and equal numbers are allowed: after "at" 12, another
    // "at" 12 or "f" 12 passes, but 11 is refused.
    uint64_t last = tape.lines.empty() ? 0 : tape.lines.back().second.value("f", tape.lines.back().second.value("at", uint64_t{0}));
    if (when < last) throw bad("frame " + std::to_string(when) + " comes after frame " + std::to_string(last));
    if (line.contains("dt") && (!line["dt"].is_number() || !(line["dt"].get<double>() > 0) || line["dt"].get<double>() > 1))
      throw bad("dt must be a number of seconds above 0, at most 1");
    if (std::string(clock) == "end") tape.end = std::move(line);
    else tape.lines.emplace_back(number, std::move(line));
  }
  if (tape.header.is_null()) throw TapeError(file.string() + ": empty (no header)");
  if (tape.end.is_null()) throw TapeError(file.string() + ": the play has no end line (was the recording cut short?)");
  return tape;
}

std::vector<std::string> replay(Engine& e, const Tape& tape) {
  if (PreferenceStore* p = e.prefs()) {
    p->delete_all();
    for (auto& [key, value] : tape.header["prefs"].items()) {
      if (value.is_string()) p->set_string(key, value.get<std::string>());
      else p->set_int(key, value.get<int32_t>());
    }
  }
  InputState& in = input_state();
  // Plays the frames that the tape leaves out. From a count of 9 to a target of 12, frames 9, 10
  // and 11 run idle, and frame 12 is left for the caller to give its own input.
  auto run_until = [&](uint64_t frame) {
    while (e.frame_count() < frame && !e.quit_requested()) {
      load_input(in, json::object());
      e.frame(kHeadlessFrame);
    }
  };
  for (const auto& [number, line] : tape.lines) {
    if (e.quit_requested()) break;
    try {
      if (line.contains("f")) {
        run_until(line["f"].get<uint64_t>());
        // The idle frames may have led to a quit, and then the recorded frame must not run.
        if (e.quit_requested()) break;
        load_input(in, line);
        e.frame(line.value("dt", kHeadlessFrame));
      } else {
        run_until(line["at"].get<uint64_t>());
        json event = line;
        event.erase("at");
        apply_player_event(e, event);
      }
    } catch (const std::exception& ex) {  // the play went elsewhere than recorded, or the line is bad
      throw TapeError(tape.file.string() + ":" + std::to_string(number) + ": " + ex.what());
    }
  }
  run_until(tape.end["end"].get<uint64_t>());
  // Clears the shared state, so keys held in the last line do not stay down after the replay.
  load_input(in, json::object());

  std::vector<std::string> differences;
  json now = play_outcome(e);
  // A play that quits early leaves the loops above before the recorded end, and shows up here as a
  // difference, not as an exception.
  if (e.frame_count() != tape.end["end"].get<uint64_t>())
    differences.push_back("the play ended after " + std::to_string(e.frame_count()) + " frames, recorded " +
                          tape.end["end"].dump());
  for (const char* part : {"scene", "shown", "texts", "prefs"}) {
    // A part missing from the end line becomes null and is therefore reported as different.
    const json& want = tape.end.contains(part) ? tape.end[part] : json();
    if (want == now[part]) continue;
    if (want.is_object() && now[part].is_object()) {
      // Merges the keys of both sides so that one-sided entries are found too. Recorded {"a": 1}
      // against replayed {"b": 2} gives two differences, each with null for the side that lacks
      // the key.
      json keys = want;
      keys.update(now[part]);
      for (auto& [key, unused] : keys.items()) {
        json a = want.contains(key) ? want[key] : json(), b = now[part].contains(key) ? now[part][key] : json();
        if (a != b) differences.push_back(std::string(part) + " \"" + key + "\": recorded " + a.dump() + ", replayed " + b.dump());
      }
    } else {
      differences.push_back(std::string(part) + ": recorded " + want.dump() + ", replayed " + now[part].dump());
    }
  }
  return differences;
}

}  // namespace ph
