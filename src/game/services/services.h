// The services the game parts are handed at construction: the player's options and the sound
// service. The shell implements them (the options store and the sound players); a part that is
// given none reads every option as its default and plays nothing.
#pragma once
#include <optional>
#include <string_view>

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
};

// What a part is given; either may be null.
struct Services {
  Options* options = nullptr;
  Sounds* sounds = nullptr;

  // The option's value, or null (every reader's default) without an options service.
  Value option(std::string_view id) const { return options ? options->get_v(id) : Value(); }
  bool is_mobile() const { return options && options->is_mobile(); }
  bool few_lights() const { return options && options->few_lights(); }
};

}  // namespace vo::services
