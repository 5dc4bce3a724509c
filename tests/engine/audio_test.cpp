// The mixer's channels: what plays, in which order, and how loud and where a listener at the
// view's camera hears it; the clip catalogue and the scene checks of audio sources.
#include <gtest/gtest.h>

#include "engine/mixer.h"
#include "engine/prefs/preference_store.h"
#include "platform/audio.h"
#include "support/test_engine.h"

namespace ph {
namespace {

// The listener stands at the origin looking down -Z, so +X is her right.
const char* kRoom = R"({"objects": [
  {"name": "eye", "camera": {}},
  {"name": "near", "position": [0, 0, -1], "audio": {"clip": "crying", "loop": true, "spatial": true}},
  {"name": "right", "position": [5, 0, 0], "audio": {"clip": "crying", "loop": true, "spatial": true}},
  {"name": "left_half", "position": [-4, 0, 0], "audio": {"clip": "crying", "loop": true, "spatial": true, "volume": 0.5}},
  {"name": "fading", "position": [0, 0, 25], "audio": {"clip": "crying", "loop": true, "spatial": true}},
  {"name": "beyond", "position": [0, 0, -31], "audio": {"clip": "crying", "loop": true, "spatial": true}},
  {"name": "radio", "position": [0, 0, -31], "audio": {"clip": "music", "loop": true, "volume": 0.7}},
  {"name": "click", "audio": {"clip": "click"}}]})";

struct Room : test::SceneFixture {
  Room() : SceneFixture({{"room", kRoom}}, true) {
    engine->prefs()->set_int("Sound", 1);
    Audio::set_master_volume(1.f);
    engine->load_scene(0);
    engine->frame();
  }
  ~Room() { Audio::set_master_volume(1.f); }
  AudioSource& source(const char* name) { return get<AudioSource>(name); }
  const mixer::Channel* channel(const char* name) {
    static std::vector<mixer::Channel> now;
    now = mixer::channels();
    for (auto& c : now)
      if (c.source == name) return &c;
    return nullptr;
  }
};

TEST(Mixer, SpatialSourcesAreHeardByDistanceAndSide) {
  struct Case {
    const char* source;
    float volume, pan;
  };
  const Case cases[] = {
      {"near", 1.f, 0.f},        // within the near distance: full
      {"right", 0.4f, 1.f},      // 2/5, all on the right
      {"left_half", 0.25f, -1.f},  // its own 0.5 x 2/4, on the left
      {"fading", 0.04f, 0.f},    // 2/25, halfway through the fade: x 0.5
      {"beyond", 0.f, 0.f},      // past the far distance: playing, unheard
      {"radio", 0.7f, 0.f},      // not spatial: its own volume wherever it stands
  };
  Room r;
  for (const Case& c : cases) r.source(c.source).Play();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const mixer::Channel* ch = r.channel(c.source);
    ASSERT_TRUE(ch);
    EXPECT_NEAR(ch->volume, c.volume, 1e-4f);
    EXPECT_NEAR(ch->pan, c.pan, 1e-4f);
  }
  // The listener turns right to face the right-hand source: it is ahead now, the one behind her
  // is on her right.
  r.obj("eye").transform().set_rotation(glm::quat(glm::radians(Vec3(0, -90, 0))));
  EXPECT_NEAR(r.channel("right")->pan, 0.f, 1e-4f);
  EXPECT_NEAR(r.channel("fading")->pan, 1.f, 1e-4f);
}

TEST(Mixer, MasterVolumeSilencesEveryChannelWithoutStoppingItAndSoundLeavesTheHouseHeard) {
  Room r;
  r.source("radio").Play();
  r.source("near").Play();
  Audio::set_master_volume(0.f);
  auto now = mixer::channels();
  ASSERT_EQ(now.size(), 2u);
  for (auto& c : now) EXPECT_EQ(c.volume, 0.f) << c.source;
  Audio::set_master_volume(1.f);
  EXPECT_NEAR(r.channel("radio")->volume, 0.7f, 1e-6f);
  // "Sound" switches clicks and the menu music, which their own code does; a fresh install
  // (0) still hears the house.
  for (int sound : {0, 2}) {
    Engine::get().prefs()->set_int("Sound", sound);
    EXPECT_NEAR(r.channel("radio")->volume, 0.7f, 1e-6f) << "\"Sound\" " << sound;
    EXPECT_NEAR(r.channel("near")->volume, 1.f, 1e-6f) << "\"Sound\" " << sound;
  }
}

TEST(Mixer, ChannelsFollowPlayStopAndTheClipsLength) {
  Room r;
  r.source("radio").Play();
  r.source("near").Play();
  r.source("click").Play();
  auto order = [] {
    std::vector<std::string> names;
    for (auto& c : mixer::channels()) names.push_back(c.source);
    return names;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"radio", "near", "click"}));
  uint64_t first = r.channel("radio")->serial;
  r.source("radio").Play();  // again: a new start, last in the order
  EXPECT_GT(r.channel("radio")->serial, first);
  EXPECT_EQ(order(), (std::vector<std::string>{"near", "click", "radio"}));
  // The click lasts as long as its file; a looping source until it is stopped or hidden.
  float click = Audio::clip_length("click");
  ASSERT_GT(click, 0.f);
  r.engine->run_frames(static_cast<uint64_t>(std::ceil(click * 60)) + 1);
  EXPECT_EQ(order(), (std::vector<std::string>{"near", "radio"}));
  r.source("near").Stop();
  r.obj("radio").SetActive(false);
  EXPECT_TRUE(mixer::channels().empty());
}

TEST(Mixer, ClipLengthsComeFromTheFiles) {
  test::SceneFixture f({{"s", R"({"objects": []})"}});
  EXPECT_NEAR(Audio::clip_length("music"), 8.f, 1e-3f);
  EXPECT_NEAR(Audio::clip_length("typing"), 0.6f, 1e-3f);
  EXPECT_EQ(Audio::clip_length("nothing"), 0.f);
  for (auto& c : mixer::clips()) EXPECT_GT(c.seconds, 0.f) << c.name;
}

TEST(Mixer, AScenesSourceNamesAClipThatExistsAtAVolumeFromZeroToOne) {
  test::SceneFixture f({{"s", R"({"objects": [
    {"name": "a", "audio": {"clip": "kazoo"}},
    {"name": "b", "audio": {"clip": "door", "volume": 1.5}}]})"}});
  try {
    f.engine->validate_all_scenes();
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    ASSERT_EQ(e.problems().size(), 2u) << ::testing::PrintToString(e.problems());
    EXPECT_NE(e.problems()[0].find("no sound clip \"kazoo\"; the clips are: alarm, boom, click"), std::string::npos)
        << e.problems()[0];
    EXPECT_NE(e.problems()[1].find("a volume is from 0 to 1"), std::string::npos) << e.problems()[1];
  }
}

TEST(Mixer, BadClipFilesAreNamed) {
  test::TempDir dir;
  dir.write("sounds/short.wav", "RIFF");
  dir.write("sounds/text.wav", "RIFF....WAVEnot a chunk at all");
  dir.write("sounds/notes.txt", "not a clip, not read");
  try {
    mixer::load_clips(dir.path() / "sounds");
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    ASSERT_EQ(e.problems().size(), 2u) << ::testing::PrintToString(e.problems());
    for (auto& p : e.problems()) EXPECT_NE(p.find(dir.path().string()), std::string::npos) << p;
  }
  try {
    mixer::load_clips(dir.path() / "none");
    FAIL() << "loaded";
  } catch (const SceneError& e) {
    EXPECT_NE(e.problems()[0].find("cannot read the sound clips"), std::string::npos) << e.problems()[0];
  }
  mixer::load_clips(std::filesystem::path(PH_SOURCE_ASSETS) / "sounds");  // the real ones again
}

}  // namespace
}  // namespace ph
