/*
 * Feeds the hour, a darkness flag and a region key into the day clock, keeps the lighting it
 * returns and copies that onto the environment and the sun. build creates those two; step then
 * runs once per frame and may run before build, in which case only the clock moves.
 */
#include "game/world/client/sky_clock.h"

#include <cmath>

#include <glm/trigonometric.hpp>

namespace vo::world {

SkyClock::SkyClock(const StartValues& s) {
  set_hour(usable(s.hour, 17.0));
  clock.day_length = s.day_length;
}

void SkyClock::set_hour(double h) {
  if (!std::isfinite(h)) return;
  // The inner fmod keeps the sign of h, so 24 is added and wrapped again: -1 gives 23, 25 gives 1,
  // and 24 gives 0.
  clock.hour = std::fmod(std::fmod(h, 24.0) + 24.0, 24.0);
}

void SkyClock::build(Node3D& parent, const services::Services& services) {
  env = std::make_shared<render::Environment>();
  env->background = render::Background::Sky;
  env->tonemap = render::Tonemap::Filmic;
  env->exposure = 1.05f;
  env->glow_enabled = true;
  env->glow_intensity = 0.55f;
  env->glow_bloom = 0.06f;
  env->glow_threshold = 0.95f;
  env->ssao_enabled = true;
  env->ssao_radius = 1.2f;
  env->ssao_intensity = 1.6f;
  env->fog_enabled = true;
  env->fog_mode = render::FogMode::Exponential;
  env->fog_density = 0.0015f;
  env->adjust_enabled = true;
  env->saturation = 1.1f;
  env_node = parent.add<render::WorldEnvironment>("Env", env);
  sun = parent.add<render::DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->shadow_max_distance = services.is_mobile() ? 48.0f : 80.0f;
}

void SkyClock::step(double delta, bool dark, std::string_view here) {
  // In the dark, or with an empty key, the last region stays and goes on tinting the light.
  if (!dark && !here.empty()) region = std::string(here);
  light_ = clock.update(delta, dark, region);
  apply();
}

void SkyClock::apply() {
  if (!env || !sun) return;
  sun->color = light_.sun_color;
  sun->energy = light_.sun_energy;
  env->ambient_color = light_.ambient;
  env->ambient_energy = light_.ambient_energy;
  env->sky_top = light_.sky_top;
  env->sky_horizon = light_.sky_horizon;
  env->ground_horizon = light_.ground_horizon;
  env->ground_bottom = light_.ground_bottom;
  env->fog_color = light_.fog_light;
  // Dark lighting leaves fog density, saturation and the sun's angle at their last values.
  if (!light_.dark) {
    env->fog_density = light_.fog_density;
    env->saturation = light_.saturation;
    sun->set_rotation(glm::radians(light_.sun_euler_deg));
  }
}

}  // namespace vo::world
