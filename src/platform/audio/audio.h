// Audio: effect channels, one voice channel and two music streams that can cross-fade, with
// master, music, effect and voice bus volumes. Backends: SDL2_mixer (falling back to SDL's
// "dummy" driver when no device opens) and a null backend that records every call, so sound
// services can be tested without a device. A missing or unreadable file is silence.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vo::audio {

// 20 * log10(max(linear, 0.0001)): silence is -80 dB.
float linear_to_db(float linear);
float db_to_linear(float db);

// A decoded sound (opaque to callers); null means silence.
struct Sound {
  std::string path;
  void* chunk = nullptr;       // backend data (a mixer chunk)
  std::vector<uint8_t> pcm;    // owned samples of a resampled copy
  double seconds = 0.0;
  ~Sound();
  // Resampled copies by pitch step of 0.01 (SDL_mixer has no pitch control).
  std::map<int, std::shared_ptr<Sound>> pitched;
};
using SoundRef = std::shared_ptr<Sound>;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // Loads a file; nullptr when it is missing or cannot be decoded.
  virtual SoundRef load(const std::filesystem::path& path) = 0;
  // Plays on a mixer channel at a linear volume (0..1) and pitch factor.
  virtual void play(int channel, const SoundRef& s, float volume, float pitch, bool loop) = 0;
  virtual void set_volume(int channel, float volume) = 0;
  virtual void stop(int channel) = 0;
  virtual bool playing(int channel) const = 0;
};

// Records calls and keeps a fake playing state (a sound plays until stopped or, when not
// looping, until `advance` passes its length). Files "exist" when they exist on disk, or when
// registered with add_fake.
class NullBackend : public Backend {
 public:
  struct Call {
    std::string op;  // "load", "play", "volume", "stop"
    int channel = -1;
    std::string sound;
    float volume = 0.0f;
    float pitch = 1.0f;
    bool loop = false;
  };
  const char* name() const override { return "null"; }
  SoundRef load(const std::filesystem::path& path) override;
  void play(int channel, const SoundRef& s, float volume, float pitch, bool loop) override;
  void set_volume(int channel, float volume) override;
  void stop(int channel) override;
  bool playing(int channel) const override;
  // Treats `path` as a readable sound of `seconds` length.
  void add_fake(const std::filesystem::path& path, double seconds = 1.0);
  void advance(double seconds);
  float volume(int channel) const;
  std::vector<Call> calls;

 private:
  struct Chan {
    bool on = false, loop = false;
    double left = 0.0;
    float volume = 0.0f;
  };
  std::map<std::string, double> fakes_;
  std::map<int, Chan> chans_;
};

// SDL2_mixer; throws nothing: `open` returns nullptr when even the dummy driver fails.
std::unique_ptr<Backend> open_mixer(int channels, std::string* driver = nullptr);

struct AudioOptions {
  int effect_channels = 14;
  bool null_backend = false;  // also chosen when VOLMIR_HEADLESS is set and SDL has no audio
};

class Audio {
 public:
  // Opens the mixer (device, else the dummy driver, else the null backend).
  static std::unique_ptr<Audio> open(const AudioOptions& opt = {});
  // Uses the given backend (tests).
  Audio(std::unique_ptr<Backend> backend, int effect_channels = 14);
  ~Audio();

  Backend& backend() { return *backend_; }
  const char* backend_name() const { return backend_->name(); }

  // Loads (and caches by path) a sound; nullptr (silence) when missing.
  SoundRef load(const std::filesystem::path& path);
  bool exists(const std::filesystem::path& path);

  // Bus volumes, linear 0..1.
  void set_master(float v);
  void set_sfx(float v) { sfx_ = clamp01(v); }
  void set_voice(float v) { voice_ = clamp01(v); }
  void set_music(float v);
  float master() const { return master_; }
  float sfx() const { return sfx_; }
  float voice_bus() const { return voice_; }
  float music_bus() const { return music_; }

  // Effects: channel 0..effect_channels-1; volume in dB on top of the sfx and master buses;
  // pitch 1.0 is the original speed (resampled on first use of each pitch step of 0.01).
  int effect_channels() const { return effects_; }
  void play_effect(int channel, const SoundRef& s, float volume_db = 0.0f, float pitch = 1.0f,
                   bool loop = false);
  void set_effect_volume(int channel, float volume_db);
  void stop_effect(int channel);
  bool effect_playing(int channel) const;

  // The voice channel: a new line cuts the one playing.
  void play_voice(const SoundRef& s, float volume_db = 0.0f);
  void stop_voice();
  bool voice_playing() const;

  // Two music streams (0 and 1), volume in dB on top of the music and master buses.
  void play_music(int stream, const SoundRef& s, float volume_db = 0.0f, bool loop = true);
  void set_music_volume(int stream, float volume_db);
  float music_volume(int stream) const;
  void stop_music(int stream);
  bool music_playing(int stream) const;

  static float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

 private:
  int music_channel(int stream) const { return effects_ + 1 + (stream & 1); }
  int voice_channel() const { return effects_; }
  void refresh_music();

  std::unique_ptr<Backend> backend_;
  int effects_;
  float master_ = 1.0f, sfx_ = 1.0f, voice_ = 1.0f, music_ = 1.0f;
  float music_db_[2] = {-80.0f, -80.0f};
  std::map<std::string, SoundRef> cache_;
  std::map<std::string, bool> missing_;
};

// Cross-fade between the two music streams: start() swaps them so that the track playing becomes
// the outgoing one (cut at once if it was itself still fading out) and starts the new track on
// the incoming stream; update() moves the fade and sets both volumes.
class MusicFader {
 public:
  explicit MusicFader(Audio& audio, double seconds = 2.5) : audio_(audio), seconds_(seconds) {}
  // `s` may be null (fade to silence). `level` is the linear level at full fade.
  void start(const SoundRef& s);
  void update(double dt, float level);
  double progress() const { return fade_; }
  int incoming() const { return in_; }
  int outgoing() const { return 1 - in_; }
  bool fading() const { return fade_ < 1.0; }

 private:
  Audio& audio_;
  double seconds_;
  double fade_ = 1.0;
  int in_ = 0;
};

}  // namespace vo::audio
