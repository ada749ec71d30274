/*
 * Turns hero state, region facts and plain numbers into the texts, colours, fractions and pixel
 * positions of the HUD. The functions keep no state between calls, so their order is free.
 * `button_defs` and `button_cooldowns` must agree on one index order: 0 basic attack, 1 to 4
 * skills, 5 dodge, 6 potion. For the minimap, `window_origin` gives the corner that
 * `map_view_rect` and `to_overlay` measure from.
 */
#include "game/world/hud_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/trigonometric.hpp>

#include "core/utf8.h"
#include "game/actors/hero_rules.h"
#include "game/data/skill_icons.h"
#include "game/data/table.h"
#include "game/data/text_format.h"
#include "game/terrain/world.h"

namespace vo::world {

namespace {
constexpr glm::vec4 kGold{0.86f, 0.68f, 0.32f, 1.0f};

constexpr std::pair<std::string_view, glm::vec4> kAccents[] = {
    {"guardiao", {0.9f, 0.7f, 0.3f, 1.0f}},  {"arcanista", {0.5f, 0.7f, 1.0f, 1.0f}},
    {"cacador", {0.5f, 0.82f, 0.38f, 1.0f}}, {"berserker", {0.95f, 0.4f, 0.25f, 1.0f}},
    {"sombra", {0.72f, 0.48f, 1.0f, 1.0f}},  {"clerigo", {1.0f, 0.9f, 0.55f, 1.0f}},
};

std::string printf_text(const char* fmt, auto... args) {
  // Longer text is cut to 159 characters plus the terminator, so this suits short numeric captions
  // only.
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}
}  // namespace

glm::vec4 class_accent(std::string_view class_id) { return data::lookup(kAccents, class_id, kGold); }

std::array<ButtonDef, kSkillButtons> button_defs(std::string_view class_id) {
  std::array<ButtonDef, kSkillButtons> d;
  // An unknown class id leaves `c` null: the attack button falls back to a generic title and the
  // four skill buttons keep only their keys.
  const data::ClassDef* c = data::find_class(class_id);
  const glm::vec4 accent = class_accent(class_id);
  d[0] = {c ? std::string(c->basic) : "Ataque", "Clique", true, accent,
          c ? std::string(data::basic_icon(c->basic)) : ""};
  static constexpr std::string_view keys[4] = {"1", "2", "3", "R"};
  for (int i = 0; i < 4; ++i) {
    const data::SkillDef* s = c ? &c->skills[size_t(i)] : nullptr;
    d[size_t(i) + 1] = {s ? std::string(s->name) : "", std::string(keys[i]), false,
                        i == 3 ? glm::vec4(1.0f, 0.55f, 0.3f, 1.0f) : accent, s ? std::string(s->id) : ""};
  }
  d[5] = {"Esquiva", "Espaço", false, {0.5f, 0.8f, 1.0f, 1.0f}, "esquiva"};
  d[6] = {"Poção", "Q", false, {0.45f, 0.9f, 0.45f, 1.0f}, "pocao"};
  return d;
}

Cooldown cooldown_of(double left, double total) {
  Cooldown c;
  // The floor of 0.01 avoids dividing by zero when no total is known. With 3 s left of 12 the
  // ratio is 0.25; a remainder above its total stays at 1.
  c.ratio = float(std::clamp(left / std::max(total, 0.01), 0.0, 1.0));
  c.secs = total > 1.0 ? left : 0.0;
  return c;
}

std::array<Cooldown, kSkillButtons> button_cooldowns(const actors::HeroState& h) {
  std::array<Cooldown, kSkillButtons> out;
  out[0] = cooldown_of(h.attack_cd, h.attack_max);
  // Without class data the total is 0, so any skill with 0.01 s or more left shows a full sweep
  // and no number.
  for (int i = 0; i < 4; ++i)
    out[size_t(i) + 1] = cooldown_of(h.cds[size_t(i)], h.cdata ? h.cdata->skills[size_t(i)].cd : 0.0);
  // Recharge runs while charges remain too, but it is passed on only when none is left, so a
  // usable dodge never looks blocked.
  out[5] = cooldown_of(h.dodge_charges > 0 ? 0.0 : h.dodge_recharge, 3.0);
  out[6] = cooldown_of(h.potion_cd, 10.0);
  return out;
}

std::string seconds_caption(double secs) {
  // Written as a negated comparison so that NaN also gives an empty caption instead of reaching
  // the integer cast. 2.1 shows 3.
  if (!(secs > 0.05)) return {};
  return data::whole(int64_t(std::ceil(secs)));
}

Stick stick_at(glm::vec2 d) {
  const float l = std::sqrt(d.x * d.x + d.y * d.y);
  // A point without a finite length gives the centred stick, so no NaN reaches the output.
  if (!std::isfinite(l)) return {};
  // Only the length is cut and the direction stays: (144, 0) becomes knob (72, 0) and output (1,
  // 0), while (36, 0) gives output (0.5, 0).
  if (l > kJoyTravel) d *= kJoyTravel / l;
  return {d, d / kJoyTravel};
}

Gesture classify_gesture(glm::vec2 d, double seconds) {
  const float l = std::sqrt(d.x * d.x + d.y * d.y);
  if (l > 70.0f && seconds < 0.45) return Gesture::Swipe;
  if (l < 20.0f && seconds < 0.4) return Gesture::Tap;
  return Gesture::None;
}

glm::vec2 cluster_centre(glm::vec2 screen) { return screen - glm::vec2(86.0f); }

glm::vec2 arc_slot(glm::vec2 centre, int skill) {
  // Skills sit 36 degrees apart on a circle of radius 112: skill 1 at 180 degrees, offset (-112,
  // 0), and skill 4 at 288 degrees, about (35, -107).
  const float a = glm::radians(180.0f + 36.0f * float(skill - 1));
  return centre + 112.0f * glm::vec2(std::cos(a), std::sin(a));
}

std::string name_line(const actors::HeroState& h) {
  std::string s = "NV " + data::whole(h.level) + "  ·  " + utf8::to_upper(h.cdata ? h.cdata->name : h.class_id);
  if (h.ether_level > 0) s += "  ·  ÉTER " + data::whole(h.ether_level);
  return s;
}

std::string health_caption(double hp, double max_hp) {
  // Rounding up keeps a hero with 0.3 health from reading as 0; a value that is not finite shows
  // 0.
  const double shown = std::isfinite(hp) ? std::max(0.0, std::ceil(hp)) : 0.0;
  return data::whole(int64_t(shown)) + " / " + data::whole(data::trunc_whole(max_hp));
}

BarText xp_line(const actors::HeroState& h) {
  if (h.level < actors::MAX_LEVEL) {
    const int64_t need = actors::xp_needed(h);
    return {double(h.xp), double(need), "XP " + data::whole(h.xp) + " / " + data::whole(need)};
  }
  const int64_t need = actors::ether_needed(h);
  return {double(h.ether_xp), double(need),
          "Éter " + data::whole(h.ether_level) + "  ·  " + data::whole(h.ether_xp) + " / " + data::whole(need)};
}

std::string stats_line(int64_t gold, int kills) {
  return "Ouro " + data::whole(gold) + "   ·   Abates " + data::whole(kills);
}

std::string_view period_name(double hour) {
  if (hour >= 5.5 && hour < 7.5) return "Amanhecer";
  if (hour >= 7.5 && hour < 17.0) return "Dia";
  if (hour >= 17.0 && hour < 19.0) return "Entardecer";
  return "Noite";
}

std::string clock_text(int day, double hour, std::string_view weather) {
  if (!std::isfinite(hour)) hour = 0.0;
  // The hour is floored on its own, so minutes must not reach 60: for 18.99999999 the allowance
  // below lifts them to 60 and the cap holds the clock at 18:59.
  const int h = int(std::floor(hour));
  // Cut to whole minutes; the small allowance keeps 18.7 at 18:42 despite its binary form.
  const int m = std::min(59, int((hour - std::floor(hour)) * 60.0 + 1e-6));
  const std::string_view period = weather.empty() ? period_name(hour) : weather;
  return printf_text("Dia %d  ·  %02d:%02d  ·  ", day, h, m) + std::string(period);
}

RegionLine region_line(const RegionFacts& f) {
  constexpr glm::vec4 kDungeon{0.55f, 0.3f, 0.85f, 1.0f};
  // The first matching flag wins, in the order house, arena, raid, deep dungeon; an instance with
  // none of them is an ordinary or mythic dungeon. `deep_floor` counts from 0, so 0 reads as floor
  // 1 of 4.
  if (f.instance) {
    if (f.house) return {"Construção livre · salva no aparelho", "Lar", "LAR", {0.3f, 0.6f, 0.3f, 1.0f}};
    if (f.arena)
      return {"Arena · PvP " + f.arena_mode, "Rating " + data::whole(f.arena_rating.value_or(1500)), "ARENA",
              {0.8f, 0.4f, 0.15f, 1.0f}};
    if (f.raid) return {"Raide · 10 jogadores", "Nv 45–50", "RAIDE", {0.6f, 0.25f, 0.9f, 1.0f}};
    if (f.deep)
      return {"Andar " + data::whole(f.deep_floor + 1) + " de 4", "Nv " + data::whole(f.deep_level) + "+", "ABISMO",
              kDungeon};
    return {f.mythic > 0 ? "Mítica +" + data::whole(f.mythic) + " · 1–4 jogadores" : "Instância · 1–4 jogadores",
            "Nv 1–10", "MASMORRA", kDungeon};
  }
  const std::string range = "Nv " + data::whole(f.low) + "–" + data::whole(f.high);
  // Tested before the PvP region, so a safe place inside it still gets the safe badge.
  if (f.safe) {
    const std::string post = f.region_id == "campos"   ? "Ponta de Valmont"
                             : f.region_id == "forjas" ? "Fortaleza de Khazrun"
                                                       : "Posto de Sylvar";
    return {post, range, "SEGURO", {0.25f, 0.6f, 0.3f, 1.0f}};
  }
  if (f.region_id == "charneca") return {"Zona PvP aberta", range, "PVP", {0.75f, 0.15f, 0.35f, 1.0f}};
  return {f.region_name + (f.night ? "  ·  noite" : ""), range, "PERIGO", {0.7f, 0.22f, 0.2f, 1.0f}};
}

std::string minutes_seconds(double left) {
  const int64_t s = std::max<int64_t>(0, data::trunc_whole(left));
  return printf_text("%lld:%02lld", (long long)(s / 60), (long long)(s % 60));
}

bool boss_bar_shown(bool alive, bool aggro, float distance) { return alive && aggro && distance < 35.0f; }

std::string boss_caption(std::string_view name, double hp, double max_hp, bool enraged) {
  return std::string(name) + "   " + data::whole(std::max<int64_t>(0, data::trunc_whole(hp))) + " / " +
         data::whole(data::trunc_whole(max_hp)) + (enraged ? "   ·   ENFURECIDO" : "");
}

glm::vec2 window_origin(glm::vec2 p) {
  const float w = float(140);
  // The vector's y holds the world z. A coordinate that is not finite counts as 0, since clamping
  // would let NaN through.
  const float x = std::isfinite(p.x) ? p.x : 0.0f, z = std::isfinite(p.y) ? p.y : 0.0f;
  // Near a border the window stops and the player leaves its centre: 10 units from X_MIN, the
  // window starts at X_MIN itself.
  return {std::clamp(x - w * 0.5f, float(terrain::X_MIN), float(terrain::X_MAX) - w),
          std::clamp(z - w * 0.5f, float(terrain::Z_MIN), float(terrain::Z_MAX) - w)};
}

glm::vec4 map_view_rect(glm::vec2 o) {
  const float step = float(terrain::MAP_STEP);
  return {(o.x - float(terrain::X_MIN)) / step, (o.y - float(terrain::Z_MIN)) / step, 140.0f / step, 140.0f / step};
}

glm::vec2 to_overlay(glm::vec2 world_xz, glm::vec2 origin, float n, float width) {
  // With 140 units on 200 pixels, a point 35 units from the origin lands at pixel 50. Points
  // outside the window are not clamped here.
  return (world_xz - origin) * (width / std::max(n, 1.0f));
}

glm::vec2 clamp_into(glm::vec2 p, float side, float margin) {
  // The margin must not exceed half the side, or the bounds cross. Side 200 with margin 8 keeps
  // points within 8 to 192.
  return glm::clamp(p, glm::vec2(margin), glm::vec2(side - margin));
}

bool inside(glm::vec2 p, float side) { return p.x >= 0.0f && p.y >= 0.0f && p.x <= side && p.y <= side; }

}  // namespace vo::world
