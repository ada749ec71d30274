// The services the game parts are handed at construction: the player's options and the sound
// service. The shell implements them (the options store and the sound players); a part that is
// given none reads every option as its default and plays nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/value.h"

namespace vo::services {

// The player's options by id ("grass", "lights", "outline", ...): the value at the chosen index.
class Options {
 public:
  virtual ~Options() = default;
  virtual Value get_v(std::string_view id) = 0;
  // A phone platform (lighter shaders, shorter shadows).
  virtual bool is_mobile() const = 0;
  // The "lights" option off: few dynamic lights.
  bool few_lights() { return !get_v("lights").as_bool(true); }
};

// Effects, voice lines and music by name; a name without a sound file plays nothing.
class Sounds {
 public:
  virtual ~Sounds() = default;
  // `position`: where the effect sounds; gain in dB; pitch spread around 1.0.
  virtual void play(std::string_view name, std::optional<glm::vec3> position = std::nullopt,
                    double gain_db = 0.0, double spread = 0.08) = 0;
  virtual void voice(std::string_view name) = 0;
  // Asks for a track; the service cross-fades only when the name changes.
  virtual void music(std::string_view name) = 0;
  // True while the menu music holds (loading): the world asks for no track then.
  virtual bool menu_hold() const = 0;
  // Where the listener stands (effects fade with the distance from it); none: no fall-off.
  virtual void set_listener(std::optional<glm::vec3> pos) {}
};

// The player's input as the world reads it: the named actions of the shell's action map, the
// mouse pointer and the window.
class Controls {
 public:
  virtual ~Controls() = default;
  // The action went down in the current input frame.
  virtual bool just_pressed(std::string_view action) const = 0;
  // The action is held down.
  virtual bool held(std::string_view action) const { return false; }
  // The movement actions as a vector: x = right - left, y = down - up, length at most 1.
  virtual glm::vec2 move_vector() const = 0;
  // The input frame's number (a press counts once per frame).
  virtual uint64_t frame() const = 0;
  // The mouse pointer and the window's size, both in drawable pixels.
  virtual glm::vec2 pointer() const = 0;
  virtual glm::ivec2 window_size() const = 0;
};

// What a part is given; any may be null.
struct Services {
  Options* options = nullptr;
  Sounds* sounds = nullptr;
  Controls* controls = nullptr;

  // The option's value, or null (every reader's default) without an options service.
  Value option(std::string_view id) const { return options ? options->get_v(id) : Value(); }
  bool is_mobile() const { return options && options->is_mobile(); }
  bool few_lights() const { return options && options->few_lights(); }
};

}  // namespace vo::services
