/*
 * Fills the action map from the action table and turns numbered sound players into mixer calls.
 * load() hands out integer handles that play() maps back to entries of sounds_, with 0 meaning no
 * sound. play(), stop() and playing() split the player number alike: below kPool an effect
 * channel, kVoicePlayer the voice, and otherwise a music stream counted from kMusicA.
 */
#include "game/shell/client/platform_bridge.h"

#include <SDL.h>

#include "core/log.h"
#include "game/shell/shell_input.h"

namespace vo::shell {

void register_actions(input::ActionMap& map) {
  for (const ActionKeys& a : action_table()) {
    map.add_action(a.action);
    for (std::string_view k : a.keys) {
      if (k == "Mouse Left") {
        map.add_mouse_button(a.action, SDL_BUTTON_LEFT);
        continue;
      }
      int sc = input::scancode_from_name(k);
      // An unknown name skips just this key; the action keeps its others.
      if (sc < 0) {
        log::printf("tecla desconhecida: %s", std::string(k).c_str());
        continue;
      }
      map.add_key(a.action, sc);
    }
  }
}

SoundBackend::Sound AudioSoundBackend::load(const std::filesystem::path& file) {
  if (auto it = by_path_.find(file.string()); it != by_path_.end()) return it->second;
  audio::SoundRef s = audio_.load(file);
  // A failure is not remembered in by_path_, so the next call for the file tries again.
  if (!s) return 0;
  sounds_.push_back(std::move(s));
  // Handles are the index plus one: the first sound gets 1 and sits at index 0. sounds_ only
  // grows, so a handle stays valid for the backend's life.
  return by_path_[file.string()] = int(sounds_.size());
}

void AudioSoundBackend::play(int player, Sound sound, double volume_db, double pitch, bool loop) {
  if (sound <= 0 || size_t(sound) > sounds_.size()) return;
  const audio::SoundRef& s = sounds_[size_t(sound - 1)];
  if (player < Sfx::kPool)
    audio_.play_effect(player, s, float(volume_db), float(pitch), loop);
  else if (player == Sfx::kVoicePlayer)
    audio_.play_voice(s, float(volume_db));
  else
    audio_.play_music(player - Sfx::kMusicA, s, float(volume_db), loop);
}

void AudioSoundBackend::stop(int player) {
  if (player < Sfx::kPool)
    audio_.stop_effect(player);
  else if (player == Sfx::kVoicePlayer)
    audio_.stop_voice();
  else
    audio_.stop_music(player - Sfx::kMusicA);
}

void AudioSoundBackend::set_volume(int player, double volume_db) {
  // The voice matches neither branch; its level is given only when play() starts it.
  if (player < Sfx::kPool)
    audio_.set_effect_volume(player, float(volume_db));
  else if (player >= Sfx::kMusicA)
    audio_.set_music_volume(player - Sfx::kMusicA, float(volume_db));
}

bool AudioSoundBackend::playing(int player) {
  if (player < Sfx::kPool) return audio_.effect_playing(player);
  if (player == Sfx::kVoicePlayer) return audio_.voice_playing();
  return audio_.music_playing(player - Sfx::kMusicA);
}

}  // namespace vo::shell
