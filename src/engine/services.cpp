// The platform's free functions: time, scenes, preferences, the log, random numbers, the
// application, UTF-16 counting.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/engine.h"
#include "platform/json_file.h"
#include "engine/prefs/preference_store.h"
#include "platform/app.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/text.h"
#include "platform/time.h"

extern char** environ;

namespace ph {

// --- Time
namespace Time {
float time() { return static_cast<float>(Engine::get().game_time()); }
float deltaTime() { return Engine::get().delta_time(); }
float unscaledDeltaTime() { return Engine::get().unscaled_delta(); }
float realtimeSinceStartup() { return static_cast<float>(Engine::get().real_time()); }
float fixedDeltaTime() { return Engine::kFixedStep; }
float timeScale() { return Engine::get().time_scale(); }
void set_timeScale(float scale) { Engine::get().set_time_scale(scale); }
uint64_t frameCount() { return Engine::get().frame_count(); }
}  // namespace Time

// --- Scenes
namespace SceneManager {
void LoadScene(std::string_view name) { Engine::get().load_scene(name); }
void LoadScene(int build_index) { Engine::get().load_scene(build_index); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) { return Engine::get().load_scene_async(name); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(int build_index) { return Engine::get().load_scene_async(build_index); }
std::string active_scene_name() { return Engine::get().scene_name(); }
int active_scene_index() { return Engine::get().scene_index(); }
}  // namespace SceneManager

// --- Preferences: without a store (some tests) the game sees a fresh install that forgets.
namespace PlayerPrefs {
static PreferenceStore* store() { return Engine::get().prefs(); }
int32_t GetInt(std::string_view key) { return store() ? store()->get_int(key) : 0; }
void SetInt(std::string_view key, int32_t value) {
  if (store()) store()->set_int(key, value);
}
std::string GetString(std::string_view key) { return store() ? store()->get_string(key) : std::string(); }
void SetString(std::string_view key, std::string_view value) {
  if (store()) store()->set_string(key, value);
}
bool HasKey(std::string_view key) { return store() && store()->has_key(key); }
void DeleteAll() {
  if (store()) store()->delete_all();
}
void Save() {
  if (store()) store()->save();
}
}  // namespace PlayerPrefs

// --- Log and random numbers
namespace Debug {
void Log(std::string_view line) { Engine::get().log(line); }
}  // namespace Debug

namespace Random {
int Range(int lo, int hi) {
  if (hi < lo) std::swap(lo, hi);
  return std::uniform_int_distribution<int>(lo, hi)(Engine::get().rng());
}
float Range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  if (hi == lo) return lo;
  return std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1.f))(Engine::get().rng());
}
}  // namespace Random

// --- Application
namespace Application {
void Quit() { Engine::get().request_quit(); }

// From "application_identifier" of scenes/settings.json; the built-in one when the file has none.
std::string identifier() {
  static constexpr const char* kBuiltIn = "com.prankhouse.game";
  std::string error;
  auto read = read_json_file(config_file("settings.json"), error);
  if (!read) return kBuiltIn;  // the settings reader reports the file's problems
  const nlohmann::json& j = *read;
  if (!j.is_object() || !j.contains("application_identifier") || !j["application_identifier"].is_string()) return kBuiltIn;
  std::string id = j["application_identifier"];
  return id.empty() ? kBuiltIn : id;
}

bool headless() { return Engine::get().headless(); }

std::filesystem::path config_file(std::string_view name) { return Engine::get().options().scenes_dir / name; }

int64_t utc_now_seconds() { return Engine::get().utc_now(); }

std::string utc_now_iso8601() {
  std::time_t t = static_cast<std::time_t>(utc_now_seconds());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

namespace {
// A refused address goes into the log as text that cannot forge a line or a terminal escape.
std::string printable(std::string_view s) {
  constexpr size_t kMax = 200;
  std::string out;
  for (unsigned char c : s.substr(0, kMax)) {
    if (c < 0x20 || c == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() > kMax) out += "...";
  return out;
}
}  // namespace

// Only web addresses leave the game, and never through a shell.
bool OpenURL(std::string_view url) {
  Engine& e = Engine::get();
  bool web = url.starts_with("https://") || url.starts_with("http://");
  bool control = std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  bool quoting = url.find_first_of(" \"'`\\") != std::string_view::npos;
  if (!web || control || quoting) {
    const char* why = !web     ? "only http and https addresses open"
                      : control ? "the address holds a control character"
                                : "the address holds a space, quote or backslash";
    e.warn("link refused (" + std::string(why) + "): " + printable(url));
    return false;
  }
  if (e.open_url_hook) return e.open_url_hook(url);
  if (e.headless()) {
    e.log("open link " + std::string(url));
    return true;
  }
  std::string arg(url);
  char prog[] = "xdg-open";
  char* argv[] = {prog, arg.data(), nullptr};
  // Children that have finished are reaped here, so none lingers as a zombie.
  static std::vector<pid_t> children;
  std::erase_if(children, [](pid_t p) {
    int status = 0;
    return waitpid(p, &status, WNOHANG) != 0;
  });
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    e.warn("cannot start xdg-open for " + arg);
    return false;
  }
  children.push_back(pid);
  return true;
}
}  // namespace Application

// --- UTF-16 counting
namespace {
// Length of the UTF-8 sequence starting with byte c, and whether it encodes above U+FFFF.
size_t seq_len(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 1;  // a stray byte counts as one unit
}
}  // namespace

size_t utf16_length(std::string_view s) {
  size_t units = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = seq_len(static_cast<unsigned char>(s[i]));
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

std::string utf16_prefix(std::string_view s, size_t units) {
  size_t used = 0, i = 0;
  while (i < s.size()) {
    size_t n = seq_len(static_cast<unsigned char>(s[i]));
    size_t u = n == 4 ? 2 : 1;
    if (used + u > units) break;
    used += u;
    i += std::min(n, s.size() - i);
  }
  return std::string(s.substr(0, i));
}

}  // namespace ph
