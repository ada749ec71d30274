// The clock and the sky: the game hour and day, the environment (sky, fog, glow, ambient
// occlusion) and the sun, lit from the clock and the region under the hero every frame.
#pragma once
#include <string>
#include <string_view>

#include "game/services/services.h"
#include "game/world/sky.h"
#include "game/world/start_values.h"
#include "platform/render/nodes.h"

namespace vo::world {

class SkyClock {
 public:
  explicit SkyClock(const StartValues& start);

  // Adds the environment and the sun under `parent` (phones get the shorter shadow distance).
  void build(Node3D& parent, const services::Services& services);
  // Advances the clock and lights the scene; `region` is the region key under the hero, or
  // empty to keep the current one (inside dark instances and without a terrain).
  void step(double delta, bool dark, std::string_view region = {});

  double hour() const { return clock.hour; }
  // Moves the clock (wrapped into 0..24); a value that is not a finite number changes nothing.
  void set_hour(double h);
  int day() const { return clock.day; }
  bool is_night() const { return clock.is_night(); }
  const Lighting& lighting() const { return light_; }

  DayNight clock;  // hour, day, day length, region tint weight
  std::string region = "campos";
  render::WorldEnvironment* env_node = nullptr;  // children of the hub: they live as long as it
  render::EnvironmentRef env;
  render::DirectionalLight3D* sun = nullptr;

 private:
  void apply();
  Lighting light_;
};

}  // namespace vo::world
