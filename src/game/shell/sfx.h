// The sound service: short effects from a fixed pool of players with a per-name rate limit and a
// distance fall-off, one voice line at a time, and music cross-faded between two players.
// Sounds live under assets/audio/{sfx,voice,music}/ named after the sound; a missing file is
// silence. A voice name outside the table of voice lines is silence too. The rules here run against an abstract backend and an injected clock, so they can be
// checked without an audio device.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "game/services/services.h"

namespace vo::shell {

// Players are numbered: 0..13 effects, 14 the voice, 15 and 16 the two music players.
class SoundBackend {
 public:
  using Sound = int;  // 0: nothing loaded
  virtual ~SoundBackend() = default;
  // File names (not paths) in a folder; empty when the folder is missing.
  virtual std::vector<std::string> list(const std::filesystem::path& dir) = 0;
  virtual bool exists(const std::filesystem::path& file) = 0;
  virtual Sound load(const std::filesystem::path& file) = 0;
  // Starts `sound` on `player`, cutting what it played.
  virtual void play(int player, Sound sound, double volume_db, double pitch, bool loop) = 0;
  virtual void stop(int player) = 0;
  virtual void set_volume(int player, double volume_db) = 0;
  virtual bool playing(int player) = 0;
};

// A backend that plays nothing (tests and runs without an audio device).
class NullSoundBackend : public SoundBackend {
 public:
  std::vector<std::string> list(const std::filesystem::path& dir) override;
  bool exists(const std::filesystem::path& file) override;
  Sound load(const std::filesystem::path& file) override { return 1; }
  void play(int, Sound, double, double, bool) override {}
  void stop(int) override {}
  void set_volume(int, double) override {}
  bool playing(int) override { return false; }
};

// Linear volume to decibels: 20 log10, the volume raised to at least 0.0001 (-80 dB).
double linear_to_db(double v);
// Distance fall-off of a positional effect; nullopt when it is too far to be heard.
std::optional<double> effect_attenuation(double distance);

// The service is the sounds service that the world is handed.
class Sfx : public services::Sounds {
 public:
  static constexpr int kPool = 14;
  static constexpr int kVoicePlayer = kPool;
  static constexpr int kMusicA = kPool + 1;
  static constexpr int kMusicB = kPool + 2;
  static constexpr double kRateLimitMs = 45.0;
  static constexpr double kFadeSeconds = 2.5;

  struct Volumes {
    double sfx = 1.0, voice = 1.0, music = 0.75;
  };
  using VolumeSource = std::function<Volumes()>;
  using Clock = std::function<double()>;  // milliseconds

  // `dir`: the audio folder (holding sfx/, voice/ and music/).
  Sfx(std::unique_ptr<SoundBackend> backend, std::filesystem::path dir, VolumeSource volumes,
      Clock clock_ms, uint64_t seed = 0x5f3759df);

  // Lists and loads the effects; prints how many were found.
  void start();
  // `position`: where the effect sounds; gain in dB; pitch spread around 1.0.
  void play(std::string_view name, std::optional<glm::vec3> position = std::nullopt,
            double gain_db = 0.0, double spread = 0.08) override;
  void voice(std::string_view name) override;
  void music(std::string_view name) override;
  // Per-frame step (also while paused): music level and cross-fade.
  void frame(double dt);

  void set_listener(std::optional<glm::vec3> p) override { listener_ = p; }
  std::optional<glm::vec3> listener() const { return listener_; }
  void set_menu_hold(bool on) { menu_hold_ = on; }
  bool menu_hold() const override { return menu_hold_; }

  size_t effect_count() const { return sfx_.size(); }
  bool has_effect(std::string_view name) const { return sfx_.count(std::string(name)) > 0; }
  const std::string& music_name() const { return music_name_; }
  double fade() const { return fade_; }
  int next_player() const { return next_player_; }
  int incoming_player() const { return music_b_; }
  int outgoing_player() const { return music_a_; }
  SoundBackend& backend() { return *backend_; }

 private:
  std::unique_ptr<SoundBackend> backend_;
  std::filesystem::path dir_;
  VolumeSource volumes_;
  Clock clock_;
  Pcg32 rng_;
  std::map<std::string, SoundBackend::Sound, std::less<>> sfx_;
  std::map<std::string, double, std::less<>> last_play_;
  int next_player_ = 0;
  int music_a_ = kMusicA, music_b_ = kMusicB;
  std::string music_name_;
  double fade_ = 1.0;
  std::optional<glm::vec3> listener_;
  bool menu_hold_ = false;
};

// Sound file of a name in a folder: "<name>.mp3", else "<name>.wav", else "<name>.ogg".
std::optional<std::filesystem::path> find_sound_file(SoundBackend& b, const std::filesystem::path& dir,
                                                     std::string_view name);

}  // namespace vo::shell
