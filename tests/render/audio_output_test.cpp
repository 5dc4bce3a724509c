// The window's audio output renders a second of real mixed sound through SDL's disk driver
// (which needs no sound card and, without a delay, runs as fast as it can) and reads it back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/mixer.h"
#include "engine/prefs/preference_store.h"
#include "frontend/audio.h"
#include "platform/audio.h"
#include "support/test_engine.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL's audio start opens its D-Bus connection, whose buffer leak checking reports; the renderer
// suppresses it for programs that open a window, and this test opens none.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace ph::sound {
namespace {

// Listener at the origin looking down -Z (right is +X); music to the front and a crying to the right.
const char* kScene = R"({"objects": [
  {"name": "eye", "camera": {}},
  {"name": "music", "audio": {"clip": "music", "loop": true}},
  {"name": "cry", "position": [5, 0, 0], "audio": {"clip": "crying", "loop": true, "spatial": true}}]})";

struct Heard {
  double left = 0, right = 0;  // mean absolute sample
  int peak = 0;
};

class AudioOutputTest : public ::testing::Test {
 protected:
  test::SceneFixture f{{{"s", kScene}}, true};
  std::unique_ptr<AudioOutput> out;

  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (f.dir.path() / "device.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    f.engine->prefs()->set_int("Sound", 1);
    Audio::set_master_volume(1.f);
    f.engine->load_scene(0);
    f.engine->frame();
    out = std::make_unique<AudioOutput>(mixer::clips());
  }
  void TearDown() override { Audio::set_master_volume(1.f); }

  void play(const char* name) { f.get<AudioSource>(name).Play(); }

  // Follows the engine's channels, then takes the next second of the device's output.
  Heard second_of_output() {
    out->follow(mixer::channels());
    std::mutex m;
    std::vector<int16_t> samples;
    std::atomic<bool> full{false};
    out->set_tap([&](const int16_t* s, size_t frames) {
      std::lock_guard<std::mutex> lock(m);
      if (full) return;
      samples.insert(samples.end(), s, s + 2 * frames);
      if (samples.size() >= 2 * AudioOutput::kRate) full = true;
    });
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!full && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    out->set_tap(nullptr);
    EXPECT_TRUE(full) << "the device mixed less than a second in 20 s";
    Heard h;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
      h.left += std::abs(samples[i]);
      h.right += std::abs(samples[i + 1]);
      h.peak = std::max({h.peak, std::abs(static_cast<int>(samples[i])), std::abs(static_cast<int>(samples[i + 1]))});
    }
    h.left /= static_cast<double>(samples.size() / 2);
    h.right /= static_cast<double>(samples.size() / 2);
    return h;
  }
};

TEST_F(AudioOutputTest, OpensARealDevice) { EXPECT_NE(out->device().find("\"disk\""), std::string::npos) << out->device(); }

TEST_F(AudioOutputTest, APlayingSourceIsHeardAndNothingPlayingIsSilence) {
  EXPECT_EQ(second_of_output().peak, 0) << "nothing plays yet";
  play("music");
  Heard h = second_of_output();
  EXPECT_GT(h.peak, 3000);
  EXPECT_NEAR(h.left, h.right, 0.05 * h.left) << "music is not in the house: both sides alike";
  f.get<AudioSource>("music").Stop();
  EXPECT_EQ(second_of_output().peak, 0) << "a stopped source is halted";
}

TEST_F(AudioOutputTest, PausedIsSilentAndComesBackAndSoundOffLeavesTheHouseHeard) {
  play("music");
  Audio::set_master_volume(0.f);  // what the pause does
  EXPECT_EQ(second_of_output().peak, 0) << "paused";
  Audio::set_master_volume(1.f);
  EXPECT_GT(second_of_output().peak, 3000) << "resumed";
  f.engine->prefs()->set_int("Sound", 0);  // clicks and menu music only
  EXPECT_GT(second_of_output().peak, 3000) << "\"Sound\" 0";
}

TEST_F(AudioOutputTest, ASourceToTheRightIsHeardMostlyOnTheRight) {
  play("cry");
  Heard h = second_of_output();
  EXPECT_GT(h.peak, 500);
  EXPECT_GT(h.right, 3 * h.left) << "left " << h.left << ", right " << h.right;
}

}  // namespace
}  // namespace ph::sound
