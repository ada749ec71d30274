#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "game/data/voices.h"
#include "game/shell/sfx.h"

using namespace vo::shell;
namespace fs = std::filesystem;

namespace {

// Records what the service asks of its players; files exist by name.
struct FakeBackend : SoundBackend {
  std::map<std::string, std::vector<std::string>> dirs;  // folder name -> file names
  std::vector<std::string> loaded;
  struct Play {
    int player;
    std::string file;
    double db, pitch;
    bool loop;
  };
  std::vector<Play> plays;
  std::map<int, double> volume;
  std::map<int, bool> on;
  std::vector<int> stops;
  std::vector<std::string> sounds;

  std::vector<std::string> list(const fs::path& dir) override { return dirs[dir.filename().string()]; }
  bool exists(const fs::path& f) override {
    auto& v = dirs[f.parent_path().filename().string()];
    return std::find(v.begin(), v.end(), f.filename().string()) != v.end();
  }
  Sound load(const fs::path& f) override {
    sounds.push_back(f.filename().string());
    return int(sounds.size());
  }
  void play(int p, Sound s, double db, double pitch, bool loop) override {
    plays.push_back({p, sounds.at(size_t(s - 1)), db, pitch, loop});
    volume[p] = db;
    on[p] = true;
  }
  void stop(int p) override {
    stops.push_back(p);
    on[p] = false;
  }
  void set_volume(int p, double db) override { volume[p] = db; }
  bool playing(int p) override { return on[p]; }
};

struct Rig {
  FakeBackend* be;
  double now = 1000.0;
  Sfx::Volumes vol;
  std::unique_ptr<Sfx> sfx;
  Rig() {
    auto b = std::make_unique<FakeBackend>();
    be = b.get();
    be->dirs["sfx"] = {"hit.mp3", "coin.mp3.import", "coin.mp3", "notes.txt", "step.wav", "hit.wav"};
    be->dirs["voice"] = {"narr_boss.mp3"};
    be->dirs["music"] = {"menu.mp3", "explore.mp3"};
    sfx = std::make_unique<Sfx>(std::move(b), "assets/audio", [this] { return vol; },
                                [this] { return now; });
    sfx->start();
  }
};

}  // namespace

TEST(Sfx, LoadsEffectsByName) {
  Rig r;
  EXPECT_EQ(r.sfx->effect_count(), 3u);
  EXPECT_TRUE(r.sfx->has_effect("coin"));
  EXPECT_TRUE(r.sfx->has_effect("step"));
  EXPECT_FALSE(r.sfx->has_effect("notes"));
  r.sfx->play("hit");  // listed after hit.mp3, hit.wav does not replace it
  ASSERT_EQ(r.be->plays.size(), 1u);
  EXPECT_EQ(r.be->plays[0].file, "hit.mp3");
  r.be->plays.clear();
  r.sfx->play("nada");  // unknown name: silence
  EXPECT_TRUE(r.be->plays.empty());
}

TEST(Sfx, RateLimitPerName) {
  Rig r;
  r.sfx->play("hit");
  r.sfx->play("coin");  // another name in the same instant sounds
  r.now += 44.9;
  r.sfx->play("hit");   // too soon
  r.now += 0.1;
  r.sfx->play("hit");   // 45 ms after the first
  ASSERT_EQ(r.be->plays.size(), 3u);
  EXPECT_EQ(r.be->plays[2].file, "hit.mp3");

  // Muted effects do nothing and record no time.
  r.vol.sfx = 0.0;
  r.now += 100;
  r.sfx->play("coin");
  r.vol.sfx = 1.0;
  r.now += 1;
  r.sfx->play("coin");
  EXPECT_EQ(r.be->plays.size(), 4u);
}

TEST(Sfx, DistanceFallOff) {
  struct Case {
    double d;
    bool heard;
    double att;
  };
  const Case cases[] = {{0, true, 1.0},   {4, true, 1.0},    {16, true, 0.5},  {26, true, 0.15},
                        {24.4, true, 0.15}, {28, true, 0.15}, {28.01, false, 0}, {30, false, 0}};
  for (const Case& c : cases) {
    Rig r;
    r.vol.sfx = 0.5;
    r.sfx->set_listener(glm::vec3(10, 0, 0));
    r.sfx->play("hit", glm::vec3(10, 0, float(c.d)), -3.0);
    ASSERT_EQ(r.be->plays.size(), c.heard ? 1u : 0u) << c.d;
    if (c.heard) {
      EXPECT_NEAR(r.be->plays[0].db, -3.0 + linear_to_db(0.5 * c.att), 1e-4) << c.d;
    }
    // A dropped far effect still blocks its name for 45 ms.
    r.sfx->set_listener(std::nullopt);
    r.now += 10;
    r.sfx->play("hit", glm::vec3(500, 0, 0));
    EXPECT_EQ(r.be->plays.size(), c.heard ? 1u : 0u) << c.d;
    r.now += 40;
    r.sfx->play("hit", glm::vec3(500, 0, 0));  // no listener: full volume
    ASSERT_EQ(r.be->plays.size(), c.heard ? 2u : 1u);
    EXPECT_NEAR(r.be->plays.back().db, linear_to_db(0.5), 1e-6);
  }
  EXPECT_NEAR(linear_to_db(0.0), -80.0, 1e-9);
  EXPECT_NEAR(linear_to_db(1.0), 0.0, 1e-9);
}

TEST(Sfx, RoundRobinPoolAndPitch) {
  Rig r;
  for (int i = 0; i < 15; ++i) {
    r.sfx->play("hit", std::nullopt, 0.0, 0.08);
    r.now += 50;
  }
  ASSERT_EQ(r.be->plays.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(r.be->plays[size_t(i)].player, i % 14);
  for (auto& p : r.be->plays) {
    EXPECT_GE(p.pitch, 0.92);
    EXPECT_LE(p.pitch, 1.08);
  }
  EXPECT_EQ(r.sfx->next_player(), 1);
}

TEST(Sfx, VoiceLines) {
  Rig r;
  r.vol.voice = 0.5;
  r.sfx->voice("narr_boss");
  r.sfx->voice("narr_quest");      // no file: silence
  r.sfx->voice("../music/menu");   // names never leave the folder
  ASSERT_EQ(r.be->plays.size(), 1u);
  EXPECT_EQ(r.be->plays[0].player, Sfx::kVoicePlayer);
  EXPECT_NEAR(r.be->plays[0].db, linear_to_db(0.5) + 2.0, 1e-9);
  r.vol.voice = 0;
  r.sfx->voice("narr_boss");
  EXPECT_EQ(r.be->plays.size(), 1u);
}

// Names outside the table of voice lines never reach the folder, even when a file of that name
// is there; a character's line is built only for a voiced character and one of its endings.
TEST(Sfx, VoiceNamesComeFromTheTable) {
  Rig r;
  r.be->dirs["voice"] = {"brann_greet.wav", "elara_done.wav", "x_greet.wav", "menu.wav", "elara_hello.wav"};
  for (const char* name : {"x_greet", "menu", "elara_hello", "_greet", "elara", ""}) r.sfx->voice(name);
  EXPECT_TRUE(r.be->plays.empty());
  r.sfx->voice("brann_greet");
  r.sfx->voice("elara_done");
  ASSERT_EQ(r.be->plays.size(), 2u);
  EXPECT_EQ(r.be->plays[1].file, "elara_done.wav");

  using vo::data::character_voice;
  EXPECT_EQ(character_voice("hilda", vo::data::kVoiceGreet), "hilda_greet");
  EXPECT_EQ(character_voice("aldren", vo::data::kVoiceAccept), "aldren_accept");
  for (const char* id : {"", "Elara", "../music/menu", "elara/..", "nobody"})
    EXPECT_FALSE(character_voice(id, vo::data::kVoiceDone)) << id;
  EXPECT_FALSE(character_voice("elara", "_ok"));
}

// Every name the game can play has its committed file, in the format the tool writes: mono,
// 22050 Hz, 16-bit WAV.
TEST(Sfx, EveryVoiceLineHasItsFile) {
  const std::vector<std::string> names = vo::data::voice_names();
  NullSoundBackend disk;
  const fs::path dir = fs::path(VOLMIR_SOURCE_DIR) / "assets/audio/voice";
  for (const std::string& name : names) {
    EXPECT_TRUE(vo::data::is_voice_name(name)) << name;
    auto file = find_sound_file(disk, dir, name);
    ASSERT_TRUE(file) << name;
    std::ifstream in(*file, std::ios::binary);
    unsigned char h[44] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    ASSERT_TRUE(in) << name;
    auto u16 = [&](int o) { return unsigned(h[o]) | unsigned(h[o + 1]) << 8; };
    auto u32 = [&](int o) { return u16(o) | u16(o + 2) << 16; };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 4), "RIFF") << name;
    EXPECT_EQ(u16(22), 1u) << name;      // channels
    EXPECT_EQ(u32(24), 22050u) << name;  // sample rate
    EXPECT_EQ(u16(34), 16u) << name;     // bits per sample
    EXPECT_GT(u32(40), 22050u / 2) << name;  // at least half a second of speech
  }
}

TEST(Sfx, MusicCrossFade) {
  Rig r;
  r.vol.music = 1.0;
  const double level = 0.55;
  r.sfx->music("menu");
  int in = r.sfx->incoming_player(), out = r.sfx->outgoing_player();
  ASSERT_EQ(r.be->plays.size(), 1u);
  EXPECT_EQ(r.be->plays[0].player, in);
  EXPECT_TRUE(r.be->plays[0].loop);
  EXPECT_EQ(r.be->plays[0].db, -60.0);
  r.sfx->frame(1.25);
  EXPECT_NEAR(r.sfx->fade(), 0.5, 1e-9);
  EXPECT_NEAR(r.be->volume[in], linear_to_db(level * 0.5), 1e-9);
  EXPECT_NEAR(r.be->volume[out], linear_to_db(level * 0.5), 1e-9);

  r.sfx->music("menu");  // the current name: nothing
  EXPECT_EQ(r.be->plays.size(), 1u);
  EXPECT_NEAR(r.sfx->fade(), 0.5, 1e-9);

  // A new track during a fade cuts the outgoing one and fades from the one coming in.
  r.be->stops.clear();
  r.sfx->music("explore");
  EXPECT_EQ(r.sfx->outgoing_player(), in);
  EXPECT_EQ(r.be->stops, std::vector<int>{out});
  EXPECT_EQ(r.sfx->fade(), 0.0);
  for (int i = 0; i < 30; ++i) r.sfx->frame(0.1);
  EXPECT_EQ(r.sfx->fade(), 1.0);
  EXPECT_FALSE(r.be->playing(in));  // the old track stops once the fade is done
  EXPECT_NEAR(r.be->volume[out], linear_to_db(level), 1e-9);

  // Music volume follows every frame.
  r.vol.music = 0.25;
  r.sfx->frame(0.016);
  EXPECT_NEAR(r.be->volume[r.sfx->incoming_player()], linear_to_db(0.25 * level), 1e-9);

  // "" fades the current track out; a missing file fades out the old one all the same.
  for (const char* next : {"", "boss"}) {
    r.sfx->music("explore");
    for (int i = 0; i < 30; ++i) r.sfx->frame(0.1);
    size_t plays = r.be->plays.size();
    r.sfx->music(next);
    EXPECT_EQ(r.be->plays.size(), plays) << next;
    EXPECT_EQ(r.sfx->music_name(), next);
    int fading = r.sfx->outgoing_player();
    EXPECT_TRUE(r.be->playing(fading)) << next;
    r.sfx->frame(2.0);
    EXPECT_TRUE(r.be->playing(fading));
    r.sfx->frame(0.5);
    EXPECT_FALSE(r.be->playing(fading)) << next;
  }
}
