/*
 * Turns a running clock into the lighting of the moment. Each update advances the hour, then
 * either applies fixed dark values or blends the two day keys around the hour and tints the result
 * by region. The last lighting and the region strength persist between calls, so results depend on
 * call order and on the deltas passed.
 */
#include "game/world/sky.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vo::world {
namespace {

using V = glm::vec3;
constexpr V MOON{0.55f, 0.65f, 0.95f};
constexpr V NIGHT_AMB{0.16f, 0.24f, 0.36f};
constexpr V NIGHT_TOP{0.01f, 0.02f, 0.06f};
constexpr V NIGHT_HOR{0.05f, 0.09f, 0.16f};
constexpr V NIGHT_FOG{0.05f, 0.1f, 0.14f};

V lerp(V a, V b, double t) { return a + (b - a) * float(t); }
float lerpf(float a, float b, double t) { return float(a + (b - a) * t); }

struct FxRow {
  std::string_view key;
  RegionFx fx;
};
constexpr std::array<FxRow, 14> REG_FX{{
    {"charneca", {1.0f, {0.42f, 0.43f, 0.42f}, 0.0038f, 0.35f}},
    {"bosque", {0.45f, {0.2f, 0.3f, 0.24f}, 0.0015f, 0.05f}},
    {"forjas", {0.9f, {0.55f, 0.28f, 0.18f}, 0.003f, 0.1f}},
    {"fendas", {0.9f, {0.36f, 0.24f, 0.5f}, 0.0032f, 0.15f}},
    {"pantano", {0.85f, {0.32f, 0.4f, 0.28f}, 0.0036f, 0.25f}},
    {"picos", {0.7f, {0.78f, 0.86f, 0.95f}, 0.0026f, 0.1f}},
    {"deserto", {0.6f, {0.9f, 0.6f, 0.4f}, 0.0018f, 0.0f}},
    {"geleira", {0.75f, {0.8f, 0.88f, 0.98f}, 0.0026f, 0.1f}},
    {"ancestral", {0.5f, {0.25f, 0.4f, 0.3f}, 0.0018f, 0.0f}},
    {"selva", {0.55f, {0.35f, 0.55f, 0.35f}, 0.0022f, -0.1f}},
    {"canions", {0.5f, {0.85f, 0.55f, 0.35f}, 0.0014f, 0.0f}},
    {"necropole", {1.0f, {0.35f, 0.32f, 0.4f}, 0.004f, 0.4f}},
    {"vazio", {1.0f, {0.22f, 0.12f, 0.35f}, 0.0042f, 0.3f}},
    {"savana", {0.4f, {0.95f, 0.8f, 0.5f}, 0.0012f, -0.05f}},
}};

}  // namespace

// Hours must ascend, since key_pair scans neighbours. The keys at 0 and 24 are equal, so midnight
// shows no seam, and the light is constant from 19.5 to 5. The sun's energy drops to 0.08 at 6 and
// 18, the hours at which sun_euler jumps from one arc to the other.
const std::array<DayKey, 10> DAY_KEYS{{
    {0.0f, MOON, 0.45f, NIGHT_AMB, 0.75f, NIGHT_TOP, NIGHT_HOR, NIGHT_FOG},
    {5.0f, MOON, 0.45f, NIGHT_AMB, 0.75f, NIGHT_TOP, NIGHT_HOR, NIGHT_FOG},
    {6.0f, {0.9f, 0.6f, 0.45f}, 0.08f, {0.3f, 0.28f, 0.35f}, 0.8f, {0.12f, 0.16f, 0.32f},
     {0.85f, 0.5f, 0.35f}, {0.45f, 0.35f, 0.35f}},
    {7.0f, {1.0f, 0.72f, 0.5f}, 0.85f, {0.42f, 0.4f, 0.42f}, 0.65f, {0.22f, 0.38f, 0.7f},
     {0.95f, 0.72f, 0.52f}, {0.6f, 0.55f, 0.5f}},
    {9.0f, {1.0f, 0.95f, 0.85f}, 1.1f, {0.45f, 0.52f, 0.62f}, 0.6f, {0.2f, 0.42f, 0.85f},
     {0.62f, 0.78f, 0.95f}, {0.45f, 0.58f, 0.7f}},
    {16.0f, {1.0f, 0.93f, 0.8f}, 1.1f, {0.45f, 0.52f, 0.62f}, 0.6f, {0.2f, 0.42f, 0.85f},
     {0.62f, 0.78f, 0.95f}, {0.45f, 0.58f, 0.7f}},
    {17.5f, {1.0f, 0.68f, 0.4f}, 0.95f, {0.5f, 0.42f, 0.4f}, 0.65f, {0.25f, 0.3f, 0.6f},
     {1.0f, 0.6f, 0.35f}, {0.7f, 0.5f, 0.4f}},
    {18.0f, {0.95f, 0.45f, 0.35f}, 0.08f, {0.32f, 0.26f, 0.36f}, 0.8f, {0.12f, 0.12f, 0.3f},
     {0.75f, 0.35f, 0.35f}, {0.35f, 0.25f, 0.3f}},
    {19.5f, MOON, 0.45f, NIGHT_AMB, 0.75f, NIGHT_TOP, NIGHT_HOR, NIGHT_FOG},
    {24.0f, MOON, 0.45f, NIGHT_AMB, 0.75f, NIGHT_TOP, NIGHT_HOR, NIGHT_FOG},
}};

RegionFx region_fx_of(std::string_view region) {
  for (const FxRow& r : REG_FX)
    if (r.key == region) return r.fx;
  // Zero weight makes update fade the regional tint out for a name not in the table.
  return {0.0f, {0.745f, 0.745f, 0.745f}, 0.0f, 0.0f};
}

bool is_night(double hour) { return hour >= 18.5 || hour < 5.5; }

// Hour 8 lies between keys 3 (7.0) and 4 (9.0), giving t = 0.5. An hour exactly on an inner key
// matches the earlier pair with t = 1, which blends to the same values.
KeyPair key_pair(double hour) {
  for (int i = 0; i + 1 < int(DAY_KEYS.size()); ++i) {
    const double a = DAY_KEYS[size_t(i)].hour, b = DAY_KEYS[size_t(i + 1)].hour;
    if (a <= hour && hour <= b) return {i, i + 1, (hour - a) / std::max(0.001, b - a)};
  }
  return {0, 1, (hour - DAY_KEYS[0].hour) / std::max(0.001, double(DAY_KEYS[1].hour - DAY_KEYS[0].hour))};
}

glm::vec3 sun_euler(double hour) {
  // Day and night each run p from 0 to 1 over twelve hours. Noon gives p = 0.5, a pitch of -62 and
  // a yaw of -35. At 18 the yaw is 45, and just after it restarts near -115, while the pitch stays
  // about -12.
  double p = (hour >= 6.0 && hour <= 18.0) ? (hour - 6.0) / 12.0 : std::fmod(hour - 18.0 + 24.0, 24.0) / 12.0;
  double e = 12.0 + std::sin(p * std::numbers::pi) * 50.0;
  return {float(-e), float(-80.0 + 160.0 * p - 35.0), 0.0f};
}

Lighting DayNight::update(double delta, bool dark, std::string_view region) {
  // A day of zero or negative length would stop or reverse time: take one second as the floor.
  const double len = std::max(1.0, day_length);
  const double old = hour;
  hour = std::fmod(hour + delta * 24.0 / len, 24.0);
  // fmod keeps the sign of its input, so a negative hour is brought back into the day.
  if (hour < 0.0) hour += 24.0;
  // A smaller hour means midnight was passed: 23.9 plus 0.2 gives 0.1. One call adds at most one
  // day.
  if (hour < old) ++day;

  // Starting from the last result keeps what a branch doesn't set: the dark one leaves sun colour,
  // sun angle, fog density and saturation alone, and an empty region leaves the last two.
  Lighting L = last_;
  if (dark) {
    L.dark = true;
    L.sun_energy = 0.0f;
    L.ambient = {0.22f, 0.2f, 0.28f};
    L.ambient_energy = 0.55f;
    L.sky_top = L.ground_bottom = V(0.0f);
    L.sky_horizon = L.ground_horizon = L.fog_light = {0.02f, 0.02f, 0.03f};
    last_ = L;
    return L;
  }
  L.dark = false;
  const KeyPair kp = key_pair(hour);
  const DayKey& a = DAY_KEYS[size_t(kp.a)];
  const DayKey& b = DAY_KEYS[size_t(kp.b)];
  L.sun_color = lerp(a.sun_color, b.sun_color, kp.t);
  L.sun_energy = lerpf(a.sun_energy, b.sun_energy, kp.t);
  L.ambient = lerp(a.ambient, b.ambient, kp.t);
  L.ambient_energy = lerpf(a.ambient_energy, b.ambient_energy, kp.t);
  L.sky_top = lerp(a.sky_top, b.sky_top, kp.t);
  L.sky_horizon = lerp(a.sky_horizon, b.sky_horizon, kp.t);
  L.fog_light = lerp(a.fog_light, b.fog_light, kp.t);
  L.ground_horizon = L.sky_horizon;
  L.ground_bottom = L.sky_top;

  if (!region.empty()) {
    const RegionFx fx = region_fx_of(region);
    const float step = float(delta * 0.5);
    // Moves toward the region's weight by 0.5 per second without overshooting: from 1.0 down to
    // 0.45 takes 1.1 seconds. Only the strength is eased; colour, fog and saturation cut switch to
    // the new region at once.
    if (region_fx < fx.weight) region_fx = std::min(fx.weight, region_fx + step);
    else region_fx = std::max(fx.weight, region_fx - step);
    if (region_fx > 0.0f) {
      L.fog_light = lerp(L.fog_light, fx.color, region_fx * 0.7);
      L.ambient = lerp(L.ambient, fx.color, region_fx * 0.35);
      L.sun_energy *= 1.0f - region_fx * 0.25f;
    }
    // At full strength "charneca" gives 0.0015 + 0.0038 = 0.0053 and a saturation of 0.75. A
    // negative cut, as in "selva", raises saturation above 1.1.
    L.fog_density = 0.0015f + region_fx * fx.fog;
    L.saturation = 1.1f - region_fx * fx.sat_cut;
  }
  L.sun_euler_deg = sun_euler(hour);
  last_ = L;
  return L;
}

}  // namespace vo::world
