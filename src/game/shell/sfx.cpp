/*
 * Plays effects, voice lines and music through a SoundBackend, with volumes read afresh from a
 * callback. start() loads the effects folder into a map that play() looks up, so effects stay
 * silent until it has run; voices and music are found and loaded on demand. Effects rotate through
 * a pool of players, voices share one, and music uses two that swap roles for a cross-fade.
 * frame() must be called regularly, since it drives that fade.
 */
#include "game/shell/sfx.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <system_error>

#include <glm/geometric.hpp>

#include "core/log.h"
#include "game/data/voices.h"

namespace vo::shell {

namespace fs = std::filesystem;

namespace {
// Order is preference: find_sound_file tries them in turn, and start() uses the position as rank.
constexpr const char* kSoundExts[] = {".mp3", ".wav", ".ogg"};
}  // namespace

std::vector<std::string> NullSoundBackend::list(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  // Directory order is unspecified, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

bool NullSoundBackend::exists(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// The floor of 0.0001 avoids the logarithm of zero and makes silence -80 dB.
double linear_to_db(double v) { return 20.0 * std::log10(std::max(v, 0.0001)); }

std::optional<double> effect_attenuation(double d) {
  if (d > 28.0) return std::nullopt;
  // Full volume up to 4 units, then a linear fall: 16 gives 0.5. From 24.4 to 28 it holds at 0.15,
  // and beyond that the sound is dropped.
  return std::clamp(1.0 - (d - 4.0) / 24.0, 0.15, 1.0);
}

std::optional<fs::path> find_sound_file(SoundBackend& b, const fs::path& dir, std::string_view name) {
  // Separators and ".." are refused so that a name cannot lead out of `dir`.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    return std::nullopt;
  for (const char* ext : kSoundExts) {
    fs::path p = dir / (std::string(name) + ext);
    if (b.exists(p)) return p;
  }
  return std::nullopt;
}

Sfx::Sfx(std::unique_ptr<SoundBackend> backend, fs::path dir, VolumeSource volumes, Clock clock_ms,
         uint64_t seed)
    : backend_(std::move(backend)), dir_(std::move(dir)), volumes_(std::move(volumes)),
      clock_(std::move(clock_ms)), rng_(seed) {}

void Sfx::start() {
  const fs::path folder = dir_ / "sfx";
  // Which format each loaded name came from: a later find of the same name replaces the earlier
  // one unless it is of a less preferred format, so an MP3 always wins as in the other folders.
  std::map<std::string, size_t, std::less<>> rank;
  for (std::string file : backend_->list(folder)) {
    // A packaged build lists its sounds under ".import" names; both forms give the same name.
    if (file.ends_with(".import")) file.resize(file.size() - 7);
    for (size_t r = 0; r < std::size(kSoundExts); ++r) {
      std::string_view e(kSoundExts[r]);
      if (file.size() <= e.size() || !file.ends_with(e)) continue;
      std::string name = file.substr(0, file.size() - e.size());
      if (auto it = rank.find(name); it != rank.end() && it->second < r) break;
      // The rank is noted only after a successful load, so a file that fails does not block
      // another format of the same name.
      if (SoundBackend::Sound s = backend_->load(folder / file)) {
        sfx_[name] = s;
        rank[name] = r;
      }
      break;
    }
  }
  log::printf("Sfx: %d efeitos carregados", int(sfx_.size()));
}

void Sfx::play(std::string_view name, std::optional<glm::vec3> position, double gain_db,
               double spread) {
  auto it = sfx_.find(name);
  if (it == sfx_.end()) return;
  const double vol = volumes_().sfx;
  if (vol <= 0.0) return;
  const double now = clock_();
  auto last = last_play_.find(name);
  // A sound that is out of range still uses up the interval, because the time is stored before the
  // distance is known. Muted calls return earlier and leave no mark.
  if (last != last_play_.end() && now - last->second < kRateLimitMs) return;
  last_play_[std::string(name)] = now;  // recorded before the distance test on purpose
  double att = 1.0;
  if (position && listener_) {
    auto a = effect_attenuation(double(glm::distance(*position, *listener_)));
    if (!a) return;
    att = *a;
  }
  // Players are taken in rotation, so after kPool sounds the first one is reused.
  const int player = next_player_;
  next_player_ = (next_player_ + 1) % kPool;
  const double pitch = 1.0 + rng_.randf_range(-spread, spread);
  // Volume and distance multiply before the conversion: 0.5 x 0.5 is 0.25, about -12 dB, added to
  // the caller's gain.
  backend_->play(player, it->second, gain_db + linear_to_db(vol * att), pitch, false);
}

void Sfx::voice(std::string_view name) {
  const double vol = volumes_().voice;
  if (vol <= 0.0) return;
  // Only the game's own line names reach the folder; a character id from anywhere else is not a
  // file name.
  if (!data::is_voice_name(name)) return;
  auto file = find_sound_file(*backend_, dir_ / "voice", name);
  if (!file) return;
  SoundBackend::Sound s = backend_->load(*file);
  if (!s) return;
  backend_->play(kVoicePlayer, s, linear_to_db(vol) + 2.0, 1.0, false);
}

void Sfx::music(std::string_view name) {
  // Asking for the current track does not restart it. The name is kept even if no file is found,
  // so repeating the request does not search again.
  if (name == music_name_) return;
  music_name_ = std::string(name);
  std::swap(music_a_, music_b_);
  // After the swap, music_a_ holds the track that fades out. music_b_ may still carry the one
  // before it, so it is stopped before reuse.
  backend_->stop(music_b_);
  // An empty name starts nothing, which leaves just the fade-out of the old track.
  if (!name.empty())
    if (auto file = find_sound_file(*backend_, dir_ / "music", name))
      if (SoundBackend::Sound s = backend_->load(*file)) backend_->play(music_b_, s, -60.0, 1.0, true);
  fade_ = 0.0;
}

void Sfx::frame(double dt) {
  const double level = volumes_().music * 0.55;
  if (fade_ < 1.0) fade_ = std::min(1.0, fade_ + dt / kFadeSeconds);
  // The two gains add up to `level`: halfway through, each has half. A track that began at -60 dB
  // gets its real volume here.
  backend_->set_volume(music_b_, linear_to_db(level * fade_));
  backend_->set_volume(music_a_, linear_to_db(level * (1.0 - fade_)));
  if (fade_ >= 1.0 && backend_->playing(music_a_)) backend_->stop(music_a_);
}

}  // namespace vo::shell
