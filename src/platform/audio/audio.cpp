/*
 * Turns decibel levels and bus volumes into linear volumes on mixer channels, played by SDL_mixer
 * or by a recorder that needs no device. Audio owns one backend and lays out its channels as
 * effects first, then voice, then two music streams. Each volume is multiplied by its bus and the
 * master and capped at 1 before the backend gets it. Sounds are shared and cached by path, and the
 * cache is emptied before the backend closes the mixer. MusicFader sits on top and needs regular
 * updates to move its fade.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "core/log.h"

namespace vo::audio {

// The floor keeps log10 away from zero: 0 gives 20 * log10(0.0001) = -80 dB, which db_to_linear
// maps back to exactly 0.
float linear_to_db(float linear) { return 20.0f * std::log10(std::max(linear, 0.0001f)); }
float db_to_linear(float db) { return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f); }

// The body runs before the members are destroyed, so the chunk of a resampled copy is freed while
// the pcm buffer it points into still exists.
Sound::~Sound() {
  pitched.clear();
  if (chunk) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
}

// --- null backend ----------------------------------------------------------------------------

SoundRef NullBackend::load(const std::filesystem::path& path) {
  // Logged before the lookup, so failed loads appear in the record too.
  calls.push_back({"load", -1, path.string(), 0, 1, false});
  double secs = 0.0;
  auto it = fakes_.find(path.string());
  if (it != fakes_.end()) {
    secs = it->second;
  } else {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    secs = 1.0;
  }
  auto s = std::make_shared<Sound>();
  s->path = path.string();
  s->seconds = secs;
  return s;
}

void NullBackend::play(int channel, const SoundRef& s, float volume, float pitch, bool loop) {
  calls.push_back({"play", channel, s ? s->path : "", volume, pitch, loop});
  Chan& c = chans_[channel];
  c.on = s != nullptr;
  c.loop = loop;
  // Playing time shrinks with pitch: a 1 s sound at pitch 2 has 0.5 s left. The lower bound avoids
  // division by zero.
  c.left = s ? s->seconds / std::max(0.01f, pitch) : 0.0;
  c.volume = volume;
}

void NullBackend::set_volume(int channel, float volume) {
  calls.push_back({"volume", channel, "", volume, 1, false});
  chans_[channel].volume = volume;
}

void NullBackend::stop(int channel) {
  calls.push_back({"stop", channel, "", 0, 1, false});
  chans_[channel].on = false;
}

bool NullBackend::playing(int channel) const {
  auto it = chans_.find(channel);
  return it != chans_.end() && it->second.on;
}

float NullBackend::volume(int channel) const {
  auto it = chans_.find(channel);
  return it == chans_.end() ? 0.0f : it->second.volume;
}

void NullBackend::add_fake(const std::filesystem::path& path, double seconds) {
  fakes_[path.string()] = seconds;
}

void NullBackend::advance(double seconds) {
  for (auto& [ch, c] : chans_) {
    // Looping channels never count down; they stay on until stop() or another play().
    if (!c.on || c.loop) continue;
    c.left -= seconds;
    if (c.left <= 0.0) c.on = false;
  }
}

// --- SDL_mixer backend -----------------------------------------------------------------------

namespace {

class MixerBackend : public Backend {
 public:
  MixerBackend(int freq, Uint16 format, int channels, int mixer_channels)
      : freq_(freq), format_(format), chans_(channels), chans_total_(mixer_channels) {}
  ~MixerBackend() override {
    // Channel -1 means all channels: playback ends before the device is closed.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  const char* name() const override { return "sdl_mixer"; }

  SoundRef load(const std::filesystem::path& path) override {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    Mix_Chunk* c = Mix_LoadWAV(path.string().c_str());
    if (!c) {
      log::printf("som ilegível: %s (%s)", path.string().c_str(), Mix_GetError());
      return nullptr;
    }
    auto s = std::make_shared<Sound>();
    s->path = path.string();
    s->chunk = c;
    // Mix_LoadWAV has already converted the samples to the device format, so bytes divided by
    // bytes per second gives the length: 176400 bytes at 44100 Hz, stereo, 16 bit, is 1 s.
    s->seconds = double(c->alen) / double(frame_bytes() * freq_);
    return s;
  }

  void play(int channel, const SoundRef& s, float volume, float pitch, bool loop) override {
    if (!s || !s->chunk) {
      Mix_HaltChannel(channel);
      return;
    }
    Sound* snd = pitched(*s, pitch);
    // The volume is set before playback starts, so the sound doesn't begin at the level left by
    // the channel's previous one. 0.5 becomes 64 of 128.
    Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(snd->chunk), loop ? -1 : 0);
  }
  void set_volume(int channel, float volume) override {
    Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  }
  void stop(int channel) override { Mix_HaltChannel(channel); }
  bool playing(int channel) const override { return Mix_Playing(channel) != 0; }

 private:
  int frame_bytes() const { return chans_ * int(SDL_AUDIO_BITSIZE(format_) / 8); }

  // A copy of the sound resampled by `pitch` (linear interpolation), cached per 0.02 step (finer
  // steps are not heard). Long sounds (music, loops) play at their own pitch: their copies would
  // cost megabytes each.
  Sound* pitched(Sound& s, float pitch) {
    // The cache key is the pitch in hundredths, rounded to an even number: 1.1 gives 55, then 110.
    // The clamp limits keys to 26..400, and 100 is the original speed.
    const int step = 2 * int(std::lround(std::clamp(pitch, 0.25f, 4.0f) * 50.0f));
    if (step == 100 || s.seconds > 2.0) return &s;
    // The interpolation below reads only native-endian 16-bit and float samples; with another
    // device format the sound keeps its original speed.
    if (format_ != AUDIO_S16SYS && format_ != AUDIO_F32SYS) return &s;
    auto it = s.pitched.find(step);
    if (it != s.pitched.end()) return it->second.get();
    // At twelve copies, all idle ones are dropped at once. Erasing a copy frees its chunk, which
    // would cut off a channel playing it, so busy copies stay and the map may remain at twelve or
    // more.
    if (s.pitched.size() >= 12) {
      // Bound the memory one sound holds; copies still playing on a channel are kept.
      for (auto v = s.pitched.begin(); v != s.pitched.end();) {
        bool busy = false;
        // Mix_GetChunk still reports the last chunk after a channel has finished, so Mix_Playing
        // has to be checked as well.
        for (int c = 0; c < chans_total_ && !busy; ++c)
          busy = Mix_Playing(c) && Mix_GetChunk(c) == v->second->chunk;
        v = busy ? std::next(v) : s.pitched.erase(v);
      }
    }
    const auto* src = static_cast<Mix_Chunk*>(s.chunk);
    const int fb = frame_bytes();
    const size_t in_frames = src->alen / Uint32(fb);
    const double ratio = step / 100.0;
    // Raising the pitch shortens the copy: at ratio 2, 1000 input frames become 500, read two
    // frames apart.
    const size_t out_frames = size_t(double(in_frames) / ratio);
    auto out = std::make_shared<Sound>();
    out->path = s.path;
    out->pcm.resize(out_frames * size_t(fb));
    auto resample = [&](auto* in, auto* dst) {
      for (size_t f = 0; f < out_frames; ++f) {
        const double pos = double(f) * ratio;
        // Both indices are held to the last frame, so the end of the sound interpolates with
        // itself instead of reading past the buffer. With no frames, in_frames - 1 would wrap
        // around, hence the check before the calls.
        const size_t i0 = std::min(size_t(pos), in_frames - 1);
        const size_t i1 = std::min(i0 + 1, in_frames - 1);
        const double t = pos - double(i0);
        for (int c = 0; c < chans_; ++c) {
          const double a = in[i0 * size_t(chans_) + size_t(c)], b = in[i1 * size_t(chans_) + size_t(c)];
          dst[f * size_t(chans_) + size_t(c)] = static_cast<std::remove_reference_t<decltype(*dst)>>(a + (b - a) * t);
        }
      }
    };
    if (in_frames > 0) {
      if (format_ == AUDIO_S16SYS)
        resample(reinterpret_cast<const int16_t*>(src->abuf), reinterpret_cast<int16_t*>(out->pcm.data()));
      else
        resample(reinterpret_cast<const float*>(src->abuf), reinterpret_cast<float*>(out->pcm.data()));
    }
    // Mix_QuickLoad_RAW doesn't copy the samples: the chunk points into out->pcm, which must not
    // be resized or released while the chunk lives.
    out->chunk = Mix_QuickLoad_RAW(out->pcm.data(), Uint32(out->pcm.size()));
    if (!out->chunk) return &s;
    out->seconds = s.seconds / ratio;
    // Taken before the move empties `out`; the map then owns the copy and keeps this pointer valid
    // until the entry is erased.
    Sound* raw = out.get();
    s.pitched[step] = std::move(out);
    return raw;
  }

  int freq_;
  Uint16 format_;
  int chans_;        // audio channels of a frame (stereo: 2)
  int chans_total_;  // mixer channels
};

// Null leaves the driver choice to SDL. The audio subsystem is shut down first because SDL reads
// the driver variable only when it initialises. If the mixer fails to open, the subsystem is
// closed again, so a second attempt starts fresh.
bool try_open(const char* driver) {
  if (driver) SDL_setenv("SDL_AUDIODRIVER", driver, 1);
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Backend> open_mixer(int channels, std::string* driver) {
  if (!try_open(nullptr)) {
    log::printf("áudio: nenhum dispositivo (%s); usando o driver dummy", SDL_GetError());
    if (!try_open("dummy")) {
      log::printf("áudio: driver dummy indisponível (%s)", SDL_GetError());
      return nullptr;
    }
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  Mix_AllocateChannels(channels);
  int freq = 0, ch = 0;
  Uint16 fmt = 0;
  // The backend's size and length arithmetic uses the format the mixer reports as opened, not the
  // one requested.
  Mix_QuerySpec(&freq, &fmt, &ch);
  if (driver) *driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  return std::make_unique<MixerBackend>(freq, fmt, ch, channels);
}

// --- Audio -----------------------------------------------------------------------------------

std::unique_ptr<Audio> Audio::open(const AudioOptions& opt) {
  std::unique_ptr<Backend> b;
  // Three channels beyond the effects: with 14 effects on 0..13, voice is 14 and music is 15 and
  // 16.
  if (!opt.null_backend) b = open_mixer(opt.effect_channels + 3);
  if (!b) b = std::make_unique<NullBackend>();
  return std::make_unique<Audio>(std::move(b), opt.effect_channels);
}

Audio::Audio(std::unique_ptr<Backend> backend, int effect_channels)
    : backend_(std::move(backend)), effects_(std::max(1, effect_channels)) {}

Audio::~Audio() {
  cache_.clear();  // chunks go before the mixer closes
  backend_.reset();
}

SoundRef Audio::load(const std::filesystem::path& path) {
  const std::string key = path.string();
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  // A failed path is remembered, so it costs one disk check and stays silent for this object's
  // lifetime, even if the file appears later.
  if (missing_.count(key)) return nullptr;
  SoundRef s = backend_->load(path);
  if (!s) {
    missing_[key] = true;
    return nullptr;
  }
  cache_[key] = s;
  return s;
}

// Loads and caches the whole sound as a side effect, so a later load() of the same path is only a
// lookup.
bool Audio::exists(const std::filesystem::path& path) { return load(path) != nullptr; }

void Audio::set_master(float v) {
  master_ = clamp01(v);
  // Only music is updated while it plays; effects and voice take up a new master volume at their
  // next play or volume call.
  refresh_music();
}
void Audio::set_music(float v) {
  music_ = clamp01(v);
  refresh_music();
}

void Audio::play_effect(int channel, const SoundRef& s, float volume_db, float pitch, bool loop) {
  // Channels from effects_ upwards belong to voice and music, so this bound keeps effects from
  // cutting them off.
  if (channel < 0 || channel >= effects_) return;
  if (!s) {
    backend_->stop(channel);
    return;
  }
  // For example, -20 dB is 0.1 linear; with sfx at 0.5 and master at 1 the channel gets 0.05.
  backend_->play(channel, s, std::min(1.0f, db_to_linear(volume_db) * sfx_ * master_), pitch, loop);
}

void Audio::set_effect_volume(int channel, float volume_db) {
  if (channel < 0 || channel >= effects_) return;
  backend_->set_volume(channel, std::min(1.0f, db_to_linear(volume_db) * sfx_ * master_));
}

void Audio::stop_effect(int channel) {
  if (channel >= 0 && channel < effects_) backend_->stop(channel);
}

bool Audio::effect_playing(int channel) const {
  return channel >= 0 && channel < effects_ && backend_->playing(channel);
}

void Audio::play_voice(const SoundRef& s, float volume_db) {
  // Stopping first means a null sound still silences the current line.
  backend_->stop(voice_channel());
  if (!s) return;
  backend_->play(voice_channel(), s, std::min(1.0f, db_to_linear(volume_db) * voice_ * master_), 1.0f, false);
}

void Audio::stop_voice() { backend_->stop(voice_channel()); }
bool Audio::voice_playing() const { return backend_->playing(voice_channel()); }

void Audio::play_music(int stream, const SoundRef& s, float volume_db, bool loop) {
  stream &= 1;
  // The level is kept without the buses applied, so refresh_music can recompute the channel volume
  // when a bus changes.
  music_db_[stream] = volume_db;
  if (!s) {
    backend_->stop(music_channel(stream));
    return;
  }
  backend_->play(music_channel(stream), s, std::min(1.0f, db_to_linear(volume_db) * music_ * master_), 1.0f, loop);
}

void Audio::set_music_volume(int stream, float volume_db) {
  stream &= 1;
  music_db_[stream] = volume_db;
  backend_->set_volume(music_channel(stream), std::min(1.0f, db_to_linear(volume_db) * music_ * master_));
}

float Audio::music_volume(int stream) const { return music_db_[stream & 1]; }

void Audio::stop_music(int stream) { backend_->stop(music_channel(stream & 1)); }
bool Audio::music_playing(int stream) const { return backend_->playing(music_channel(stream & 1)); }

void Audio::refresh_music() {
  for (int i = 0; i < 2; ++i)
    if (backend_->playing(music_channel(i))) set_music_volume(i, music_db_[i]);
}

// --- cross-fade ------------------------------------------------------------------------------

void MusicFader::start(const SoundRef& s) {
  in_ = 1 - in_;
  audio_.stop_music(in_);  // whatever was still fading out on this stream is cut
  // Starts almost silent at -60 dB; update() raises it from there. With a null sound the incoming
  // stream stays empty while the old track still fades out.
  if (s) audio_.play_music(in_, s, -60.0f, true);
  fade_ = 0.0;
}

void MusicFader::update(double dt, float level) {
  // With 2.5 seconds, a dt of 0.5 adds 0.2. The lower bound on the divisor makes a zero duration
  // finish almost at once.
  if (fade_ < 1.0) fade_ = std::min(1.0, fade_ + dt / std::max(1e-3, seconds_));
  const float f = float(fade_);
  if (audio_.music_playing(in_)) audio_.set_music_volume(in_, linear_to_db(level * f));
  // Both streams are linear in the fade: at 0.5 each gets half the level, about 6 dB down. The
  // outgoing one is stopped once the fade is complete.
  if (audio_.music_playing(1 - in_)) {
    if (fade_ >= 1.0) audio_.stop_music(1 - in_);
    else audio_.set_music_volume(1 - in_, linear_to_db(level * (1.0f - f)));
  }
}

}  // namespace vo::audio
