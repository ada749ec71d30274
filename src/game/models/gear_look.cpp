/*
 * Derives the hero's visible gear from the equipment. decorate() goes through the slots and writes
 * colours, glows and outfit indices chosen by rarity into the appearance, while signature()
 * reduces the equipment to a text of rarity and plus values for comparison. A slot whose value is
 * not a dictionary counts as empty in both. decorate() adds or overwrites keys but removes none,
 * so each call needs a fresh copy of the appearance, or the look of gear taken off would stay.
 */
#include "game/models/gear_look.h"

#include <algorithm>

#include "core/log.h"
#include "core/utf8.h"
#include "game/data/game_data.h"
#include "game/models/appearance.h"

namespace vo::models::gear_look {

// This table and the two below are indexed by rarity_of(); a further rarity needs an entry in each
// and a wider clamp there.
const Color kMetal[6] = {rgb(0.62f, 0.64f, 0.7f), rgb(0.52f, 0.7f, 0.55f), rgb(0.5f, 0.62f, 0.9f),
                         rgb(0.62f, 0.45f, 0.85f), rgb(0.92f, 0.74f, 0.3f), rgb(0.9f, 0.32f, 0.25f)};
const Color kTrim[6] = {rgb(0.45f, 0.32f, 0.2f), rgb(0.85f, 0.75f, 0.4f), rgb(0.95f, 0.8f, 0.4f),
                        rgb(0.95f, 0.85f, 0.5f), rgb(1.0f, 0.95f, 0.75f), rgb(1.0f, 0.85f, 0.5f)};
const Color kCapeCloth[6] = {rgb(0.4f, 0.32f, 0.25f), rgb(0.25f, 0.45f, 0.25f), rgb(0.2f, 0.3f, 0.6f),
                             rgb(0.35f, 0.18f, 0.5f), rgb(0.6f, 0.45f, 0.12f), rgb(0.55f, 0.1f, 0.1f)};

namespace {

struct GlowEntry {
  const char* key;
  Color color;
};
// Compared byte for byte with the first word of the lower-cased weapon name, which is why one word
// is listed with and without its cedilla.
const GlowEntry kWeaponGlow[] = {
    {"martelo", rgb(1.0f, 0.5f, 0.12f)}, {"cajado", rgb(0.4f, 0.68f, 1.0f)},
    {"arco", rgb(0.4f, 1.0f, 0.45f)},    {"machado", rgb(1.0f, 0.22f, 0.18f)},
    {"adaga", rgb(0.72f, 0.32f, 1.0f)},  {"maça", rgb(1.0f, 0.95f, 0.65f)},
    {"maca", rgb(1.0f, 0.95f, 0.65f)}};
const GlowEntry kRuneGlow[] = {{"dmg_pct", rgb(1.0f, 0.35f, 0.2f)},
                               {"lifesteal", rgb(0.95f, 0.15f, 0.3f)},
                               {"speed_pct", rgb(0.35f, 1.0f, 0.75f)},
                               {"crit", rgb(1.0f, 0.85f, 0.25f)}};
// Headgear index per class (class table order) for helmet rarity 0, 1 and 2 or more.
const int kHelm[6][3] = {{1, 0, 2}, {0, 1, 3}, {0, 1, 1}, {3, 1, 2}, {1, 0, 0}, {1, 0, 2}};

// The pointer is not owned and must not outlive eq.
const Value* item_in(const Value& eq, std::string_view slot) {
  const Value& it = eq.get(slot);
  return it.is_dict() ? &it : nullptr;
}
// Keeps table lookups in bounds: a stored 9 reads as 5, a negative value as 0.
int rarity_of(const Value& item) { return int(std::clamp<int64_t>(item.get_int("rarity"), 0, 5)); }
Value piece(Color col, Color trim, bool glow) {
  return Value::dict({{"col", color_value(col)}, {"trim", color_value(trim)}, {"glow", glow}});
}

}  // namespace

// Empty slots keep their place, so equal texts mean equal values slot by slot. A lone weapon of
// rarity 3 and plus 7 gives "arma3+7" followed by ten times ",-".
std::string signature(const Value& eq) {
  static const char* const order[11] = {"arma",  "secundaria", "elmo",    "ombreiras",
                                        "peitoral", "luvas",   "botas",   "capa",
                                        "amuleto",  "anel1",   "anel2"};
  std::string out;
  for (int i = 0; i < 11; ++i) {
    if (i) out += ',';
    const Value* it = item_in(eq, order[i]);
    if (!it) {
      out += '-';
      continue;
    }
    // The clamp makes the 64-bit values fit the int that %d expects.
    out += vo::format("%s%d+%d", order[i], int(std::clamp<int64_t>(it->get_int("rarity"), -999999, 999999)),
                      int(std::clamp<int64_t>(it->get_int("plus"), -999999, 999999)));
  }
  return out;
}

void decorate(Value& app, const Value& eq, std::string_view cls) {
  for (const auto& [slot, item] : eq.as_dict()) {
    if (!item.is_dict()) continue;
    int64_t r = item.get_int("rarity");
    // Rings and the amulet count here too, though they have no other look. When several items
    // qualify, the last one visited sets the colour.
    if (r >= 4) app["legend_aura"] = color_value(r >= 5 ? rgb(1.0f, 0.3f, 0.25f) : rgb(1.0f, 0.8f, 0.3f));
  }
  int ci = data::class_index(cls);
  if (const Value* helm = item_in(eq, "elmo")) {
    int r = rarity_of(*helm);
    // Rarities 2 to 5 share the last column; an unknown class has a negative index and takes hat
    // 0.
    int hat = ci < 0 ? 0 : kHelm[ci][std::min(r, 2)];
    // hats(cls) must not be empty, because std::clamp needs an upper bound no lower than 0.
    app["hat"] = std::clamp(hat, 0, int(hats(cls).size()) - 1);
    if (r >= 4) app["gear_helm_glow"] = color_value(kTrim[r]);
  }
  if (const Value* chest = item_in(eq, "peitoral")) {
    int r = rarity_of(*chest);
    // Below rarity 2 the appearance keeps its own outfit and armour.
    if (r >= 2) {
      app["outfit"] = r >= 3 ? 4 : 3;
      app["armor"] = r >= 3 ? int(armors(cls).size()) - 1 : 1;
    }
  }
  if (const Value* sh = item_in(eq, "ombreiras")) {
    int r = rarity_of(*sh);
    app["gear_pauldrons"] = piece(kMetal[r], kTrim[r], r >= 4);
  }
  if (const Value* gl = item_in(eq, "luvas")) {
    int r = rarity_of(*gl);
    // Below rarity 2 a fixed brown stands in for the metal colour; the boots follow the same rule.
    app["gear_gloves"] = piece(r >= 2 ? darken(kMetal[r], 0.15f) : rgb(0.45f, 0.3f, 0.18f), kTrim[r], r >= 4);
  }
  if (const Value* bt = item_in(eq, "botas")) {
    int r = rarity_of(*bt);
    app["gear_boots"] = piece(r >= 2 ? darken(kMetal[r], 0.2f) : rgb(0.36f, 0.24f, 0.15f), kTrim[r], r >= 4);
  }
  if (const Value* wp = item_in(eq, "arma")) {
    int r = rarity_of(*wp);
    int64_t p = wp->get_int("plus");
    if (r >= 4) {
      std::string name = utf8::to_lower(wp->get_text("name"));
      // A name without a space is taken whole, since find() then returns npos.
      std::string word = name.substr(0, name.find(' '));
      Color w = rgb(1.0f, 0.8f, 0.3f);
      for (const auto& e : kWeaponGlow)
        if (word == e.key) w = e.color;
      // Read after the name, so a known rune overrides the weapon's colour and an unknown one
      // leaves it.
      const Value& rune = wp->get("rune");
      if (rune.is_dict()) {
        std::string k = rune.get_text("rune_k");
        for (const auto& e : kRuneGlow)
          if (k == e.key) w = e.color;
      }
      app["weapon_skin"] = Value::dict({{"col", color_value(w)}, {"glow", true}, {"strong", true}});
      app["weapon_light"] = color_value(w);
    } else if (r >= 1 || p >= 4) {
      // The lesser tier, without a light. Rarity 1 at plus 0 is tinted but doesn't glow, rarity 0
      // glows from plus 7, and rarity 0 below plus 4 writes nothing.
      app["weapon_skin"] =
          Value::dict({{"col", color_value(lighten(kMetal[r], 0.15f))}, {"glow", r >= 3 || p >= 7}});
    }
  }
  if (const Value* cp = item_in(eq, "capa")) {
    int r = rarity_of(*cp);
    app["cape"] = piece(kCapeCloth[r], kTrim[r], r >= 3);
  }
}

std::string signature(const data::Equipment& eq) { return signature(eq.to_value()); }

// The temporary Value lives until the inner call returns, and app receives no pointer into it.
void decorate(Value& app, const data::Equipment& eq, std::string_view cls) {
  decorate(app, eq.to_value(), cls);
}

}  // namespace vo::models::gear_look
