// The game clock and the outdoor lighting it drives: day keys, night, the sun's arc and the tint
// of the region under the hero. Graphics-free; the world hub copies the result into the
// environment, the sky material and the sun.
#pragma once
#include <array>
#include <string_view>

#include <glm/vec3.hpp>

namespace vo::world {

struct DayKey {
  float hour;
  glm::vec3 sun_color;
  float sun_energy;
  glm::vec3 ambient;
  float ambient_energy;
  glm::vec3 sky_top, sky_horizon, fog_light;
};
extern const std::array<DayKey, 10> DAY_KEYS;

struct RegionFx {
  float weight;     // W
  glm::vec3 color;  // C
  float fog;        // extra fog density F
  float sat_cut;    // saturation cut S (negative raises saturation)
};
// The tint of a region key; weight 0 and grey for regions without a row.
RegionFx region_fx_of(std::string_view region);

// Night from 18.5 (included) to 5.5 (excluded).
bool is_night(double hour);

struct KeyPair {
  int a = 0, b = 1;
  double t = 0.0;
};
// The first pair of rows with key[a].hour <= hour <= key[b].hour, and the blend between them.
KeyPair key_pair(double hour);

struct Lighting {
  glm::vec3 sun_color{1.0f};
  float sun_energy = 1.0f;
  glm::vec3 ambient{0.5f};
  float ambient_energy = 1.0f;
  glm::vec3 sky_top{0.2f}, sky_horizon{0.6f}, ground_horizon{0.6f}, ground_bottom{0.2f};
  glm::vec3 fog_light{0.5f};
  float fog_density = 0.0015f;
  float saturation = 1.1f;
  glm::vec3 sun_euler_deg{0.0f};  // pitch, yaw, roll of the sun, degrees
  bool dark = false;              // the fixed darkness of the crypt, deep dungeons and raid
};

// Sun orientation for an hour: pitch -E with E = 12 + 50 sin(p pi), yaw lerp(-80, 80, p) - 35.
glm::vec3 sun_euler(double hour);

// The clock and the lighting state of the world hub.
class DayNight {
 public:
  double hour = 17.0;
  int day = 1;
  double day_length = 2880.0;  // seconds per game day
  float region_fx = 0.0f;      // current tint weight

  // Advances the clock by delta seconds and lights the scene. `dark` selects the instance
  // darkness; `region` is the region key under the hero (empty without a hero: tint unchanged).
  Lighting update(double delta, bool dark, std::string_view region);
  bool is_night() const { return world::is_night(hour); }

 private:
  Lighting last_;
};

}  // namespace vo::world
