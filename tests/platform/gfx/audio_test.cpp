// Audio buses, dB conversion, cross-fade and missing files, against the null backend; and the
// SDL_mixer backend on the dummy driver with a generated WAV (pitch resampling included).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/audio/audio.h"

namespace vo::audio {
namespace {

// Decibels are 20 * log10 of the linear value, so each halving costs about 6.02 dB. Everything
// from 0.0001 down, negatives included, lands on the floor of -80.
TEST(AudioVolume, DecibelConversion) {
  const struct {
    float linear, db;
  } rows[] = {{1.0f, 0.0f}, {0.5f, -6.0206f}, {0.25f, -12.0412f}, {0.0001f, -80.0f},
              {0.0f, -80.0f}, {-1.0f, -80.0f}};
  for (auto& r : rows) {
    EXPECT_NEAR(linear_to_db(r.linear), r.db, 1e-3f) << r.linear;
    // Values on the floor do not survive the way back: -1 becomes -80 dB, which returns as 0. Only
    // rows above the floor are converted in both directions.
    if (r.linear > 0.001f) {
      EXPECT_NEAR(db_to_linear(r.db), r.linear, 1e-4f);
    }
  }
  EXPECT_EQ(db_to_linear(-80.0f), 0.0f);  // the floor is silence, not 0.0001
}

struct NullAudio : ::testing::Test {
  // A plain view of the backend that audio owns, taken before the pointer is moved away. It is
  // valid only as long as audio lives.
  NullBackend* nb = nullptr;
  std::unique_ptr<Audio> audio;
  void SetUp() override {
    auto b = std::make_unique<NullBackend>();
    nb = b.get();
    b->add_fake("sfx/hit.mp3", 0.5);
    b->add_fake("music/explore.mp3", 100);
    b->add_fake("music/night.mp3", 100);
    // 14 effect channels, numbered 0 to 13. Channel 14 is the voice, and the two music streams
    // come after it.
    audio = std::make_unique<Audio>(std::move(b), 14);
  }
};

TEST_F(NullAudio, MissingFilesAreSilenceAndBusesScaleEffects) {
  EXPECT_EQ(audio->load("sfx/nope.mp3"), nullptr);
  EXPECT_EQ(audio->load("sfx/nope.mp3"), nullptr);
  int loads = 0;
  for (auto& c : nb->calls) loads += c.op == "load";
  EXPECT_EQ(loads, 1);  // a missing file is looked for once
  audio->play_effect(0, nullptr);
  audio->play_voice(nullptr);
  EXPECT_FALSE(audio->effect_playing(0));
  EXPECT_FALSE(audio->voice_playing());

  auto hit = audio->load("sfx/hit.mp3");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(audio->load("sfx/hit.mp3"), hit);  // cached
  audio->set_master(0.5f);
  audio->set_sfx(0.5f);
  audio->play_effect(3, hit, -6.0206f, 1.05f);
  ASSERT_EQ(nb->calls.back().op, "play");
  // Master 0.5 times effects 0.5 times -6.02 dB, which is 0.5 again, gives 0.125.
  EXPECT_NEAR(nb->calls.back().volume, 0.125f, 1e-4f);
  EXPECT_FLOAT_EQ(nb->calls.back().pitch, 1.05f);
  EXPECT_TRUE(audio->effect_playing(3));
  // The fake file lasts 0.5 s, so 0.6 s runs past its end.
  nb->advance(0.6);
  EXPECT_FALSE(audio->effect_playing(3));
  audio->play_effect(99, hit);  // out of range: ignored
  // The last recorded call is still the one for channel 3, so the request for channel 99 never
  // reached the backend.
  EXPECT_EQ(nb->calls.back().channel, 3);
}

TEST_F(NullAudio, CrossFadeMovesBothStreams) {
  MusicFader fader(*audio, 2.5);
  fader.start(audio->load("music/explore.mp3"));
  // The stream index is read after start, because start decides which of the two streams takes the
  // new track.
  const int a = fader.incoming();
  fader.update(2.5, 1.0f);
  EXPECT_DOUBLE_EQ(fader.progress(), 1.0);
  EXPECT_NEAR(db_to_linear(audio->music_volume(a)), 1.0f, 1e-4f);
  EXPECT_NEAR(nb->volume(14 + 1 + a), 1.0f, 1e-4f);  // music channels follow the voice channel

  fader.start(audio->load("music/night.mp3"));
  const int b = fader.incoming();
  EXPECT_NE(a, b);
  EXPECT_TRUE(audio->music_playing(a));
  fader.update(1.25, 1.0f);
  EXPECT_NEAR(fader.progress(), 0.5, 1e-9);
  EXPECT_NEAR(db_to_linear(audio->music_volume(b)), 0.5f, 1e-3f);
  EXPECT_NEAR(db_to_linear(audio->music_volume(a)), 0.5f, 1e-3f);

  // A new track mid-fade cuts the outgoing one and fades from the one coming in.
  fader.start(nullptr);
  EXPECT_FALSE(audio->music_playing(a));
  EXPECT_TRUE(audio->music_playing(b));
  fader.update(1.0, 1.0f);
  // After 1.0 s of the 2.5 s fade the outgoing stream is at 1 - 0.4 = 0.6. With no new track there
  // is only this one stream to move.
  EXPECT_NEAR(db_to_linear(audio->music_volume(b)), 0.6f, 1e-3f);
  fader.update(2.0, 1.0f);
  EXPECT_FALSE(audio->music_playing(b));  // faded out and stopped
  EXPECT_FALSE(fader.fading());
}

// Writes a mono, 16-bit PCM file at 22050 frames per second, so the frame count over 22050 is its
// length in seconds. Numbers go out in the machine's own byte order, which matches the format on
// little-endian machines.
void write_wav(const std::filesystem::path& p, int frames) {
  std::ofstream f(p, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  // The size field leaves out its own 8-byte chunk header: 44 header bytes less 8 is 36, plus two
  // bytes per frame.
  u32(36 + frames * 2);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(22050 * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(frames * 2);
  // The sample goes through int16_t first, since converting a negative floating value straight to
  // an unsigned type is undefined.
  for (int i = 0; i < frames; ++i) u16(uint16_t(int16_t(8000 * std::sin(i * 0.1))));
}

TEST(AudioMixer, DummyDriverPlaysPitchedCopies) {
  // A last argument of 0 keeps a driver already set in the environment. It must be set before the
  // device is opened below.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The process id keeps test runs going on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("volmir_audio_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  write_wav(dir / "tone.wav", 22050);
  auto audio = Audio::open();
  ASSERT_NE(audio, nullptr);
  ASSERT_STREQ(audio->backend_name(), "sdl_mixer");
  auto tone = audio->load(dir / "tone.wav");
  ASSERT_NE(tone, nullptr);
  EXPECT_NEAR(tone->seconds, 1.0, 0.01);
  audio->play_effect(0, tone, 0.0f, 1.25f);
  audio->play_effect(1, tone, -3.0f, 0.8f);
  EXPECT_TRUE(audio->effect_playing(0));
  EXPECT_TRUE(audio->effect_playing(1));
  ASSERT_EQ(tone->pitched.size(), 2u);
  // The copies are ordered by pitch, so the first is the slowest. Length is the original second
  // divided by the pitch: 1 / 0.8 = 1.25 and 1 / 1.26 = 0.79.
  EXPECT_NEAR(tone->pitched.begin()->second->seconds, 1.25, 0.02);   // pitch 0.8: longer
  EXPECT_NEAR(tone->pitched.rbegin()->second->seconds, 0.79, 0.02);  // pitch 1.25 (step 1.26)
  audio->play_effect(2, tone, 0.0f, 1.251f);  // same 0.02 step: no new copy
  EXPECT_EQ(tone->pitched.size(), 2u);
  // Thirty different pitches from 0.6 to 1.18 on ten channels, 3 to 12, ask for far more copies
  // than the cache should keep.
  for (int i = 0; i < 30; ++i) audio->play_effect(3 + i % 10, tone, 0.0f, 0.6f + i * 0.02f);
  EXPECT_LE(tone->pitched.size(), 12u + 12u);  // bounded (copies still playing are kept)
  EXPECT_EQ(audio->load(dir / "missing.mp3"), nullptr);
  audio->stop_effect(0);
  EXPECT_FALSE(audio->effect_playing(0));
  std::filesystem::remove_all(dir);
}

// No usable device: the mixer still opens, on SDL's dummy driver.
TEST(AudioMixer, FallsBackToTheDummyDriver) {
  // The 1 overwrites any earlier value, so the first attempt to open has to fail whatever the
  // environment or an earlier test had set.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  std::string driver;
  auto backend = open_mixer(17, &driver);
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(driver, "dummy");
  EXPECT_STREQ(backend->name(), "sdl_mixer");
}

}  // namespace
}  // namespace vo::audio
