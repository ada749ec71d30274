// The shell's links to the platform's input and audio: the action map registration and the
// sound service's backend over the mixer.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/services/services.h"
#include "game/shell/sfx.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/render/window.h"

namespace vo::shell {

// Adds every action of the game with its keys (actions already defined keep theirs).
void register_actions(input::ActionMap& map);

// Sound players over the platform audio: 0..13 effect channels, 14 the voice, 15 and 16 the
// two music streams. Bus volumes stay at 1; the sound service sets every level itself.
class AudioSoundBackend : public SoundBackend {
 public:
  explicit AudioSoundBackend(audio::Audio& a) : audio_(a) {}
  std::vector<std::string> list(const std::filesystem::path& dir) override { return lister_.list(dir); }
  bool exists(const std::filesystem::path& file) override { return audio_.exists(file); }
  Sound load(const std::filesystem::path& file) override;
  void play(int player, Sound sound, double volume_db, double pitch, bool loop) override;
  void stop(int player) override;
  void set_volume(int player, double volume_db) override;
  bool playing(int player) override;

 private:
  audio::Audio& audio_;
  NullSoundBackend lister_;
  std::vector<audio::SoundRef> sounds_;
  std::map<std::string, Sound> by_path_;
};

// The player's input as the world reads it: the actions, the mouse and the window's size.
class InputControls : public services::Controls {
 public:
  InputControls(const input::Input& in, const render::Window* window) : in_(in), window_(window) {}
  bool just_pressed(std::string_view action) const override { return in_.just_pressed(action); }
  bool held(std::string_view action) const override { return in_.is_pressed(action); }
  glm::vec2 move_vector() const override { return in_.vector("left", "right", "up", "down"); }
  uint64_t frame() const override { return in_.frame(); }
  glm::vec2 pointer() const override { return in_.mouse_position(); }
  glm::ivec2 window_size() const override { return window_ ? window_->size() : glm::ivec2(0); }

 private:
  const input::Input& in_;
  const render::Window* window_;
};

}  // namespace vo::shell
