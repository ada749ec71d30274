/*
 * Puts a hero into a prepared state mostly through the functions of hero_rules, so their limits
 * and refusals apply here too. run_start_hooks is the driver: it reads each option and hands the
 * hero and one shared random generator to the helpers. Order matters, since later hooks build on
 * earlier ones (gear supplies the weapon that forge_demo improves) and each draw shifts the random
 * numbers that follow.
 */
#include "game/actors/hero_hooks.h"

#include "game/actors/hero_rules.h"

#include <algorithm>

#include "core/log.h"
#include "game/data/forge.h"
#include "game/data/professions.h"
#include "game/data/text_format.h"

namespace vo::actors {
namespace {

using data::fixed;

std::string say(std::vector<std::string>& out, std::string line) {
  log::line(line);
  out.push_back(line);
  return line;
}

// Gives the lowest bag index holding a rune, or -1 when there is none.
int first_rune(const HeroState& h) {
  for (int i = 0; i < BAG_SIZE; ++i)
    if (h.inventory[size_t(i)] && h.inventory[size_t(i)]->is_rune()) return i;
  return -1;
}

// Full gear of one rarity: the nine worn kinds at the hero's level, a ring of item level 1 in
// "anel1"; from rarity 3 the weapon is +8.
void gear_hook(HeroState& h, int rarity, Pcg32& rng, HeroEvents& ev) {
  rarity = data::clamp_rarity(rarity);
  const int ilvl = std::max(1, h.level);
  for (const char* kind : {"arma", "secundaria", "elmo", "ombreiras", "peitoral", "luvas", "botas", "amuleto", "capa"}) {
    data::ItemRecord it = data::make(rng, kind, rarity, ilvl, h.class_id);
    // Written straight into the record, so no attempt is rolled and no gold or ether is needed.
    if (rarity >= 3 && it.kind == "arma") it.plus = 8;
    h.equipment.put(kind, std::move(it));
  }
  h.equipment.put("anel1", data::make(rng, "anel", rarity, 1, h.class_id));
  recalc(h, ev);
}

void forge_demo(HeroState& h, Pcg32& rng, HeroEvents& ev, std::vector<std::string>& out) {
  // The purse is filled first because the upgrades and enchantments below refuse when it runs
  // short.
  h.ether = 999;
  h.gold = 99999;
  if (data::ItemRecord* w = h.equipment.get("arma")) {
    // Attempt after attempt; a refusal (no cost left, or the server deciding) ends the climb.
    while (data::plus_of(*w) < 7) {
      const std::string r = upgrade_item(h, *w, rng, ev);
      // The outcome is told by text alone, so this prefix has to match the failure message in
      // upgrade_item.
      if (r != "ok" && !r.starts_with("Falhou")) break;
    }
    for (int slot = 0; slot < data::kMaxEnchants; ++slot) enchant_item(h, *w, slot, rng, ev);
  }
  h.equipment.put("elmo", data::make(rng, "elmo", 2, 5, h.class_id));
  recalc(h, ev);
  add_item(h, data::make_rune(rng, 3), ev);
  // This may find a rune that was in the bag earlier, or none if the bag was full; hence the check
  // on the index below.
  const int rune = first_rune(h);
  if (data::ItemRecord* helm = h.equipment.get("elmo"); helm && rune >= 0) socket_rune(h, *helm, rune, ev);
  say(out, "forgedemo: dano=" + fixed(h.damage, 1) + " crit=" + fixed(h.crit, 3) + " hp=" + fixed(h.max_hp, 0) +
               " armor=" + fixed(h.armor, 1) + " speed=" + fixed(h.speed, 2) + " ls=" + fixed(h.lifesteal, 3) +
               " eter=" + data::whole(h.ether));
}

// Every profession at skill 60, alchemy and engineering learned, 12 of each listed material, an
// elixir, a bomb and the cart crafted, two skewers held; the elixir and a skewer are used.
void prof_demo(HeroState& h, Pcg32& rng, HeroEvents& ev) {
  for (const data::ProfessionDef& p : data::professions()) {
    auto e = std::find_if(h.prof.begin(), h.prof.end(), [&](const auto& x) { return x.first == p.id; });
    if (e == h.prof.end()) h.prof.emplace_back(std::string(p.id), 60);
    else e->second = 60;
  }
  // craft returns an empty name unless the profession is learned, the skill is high enough and the
  // materials are held, so these steps come before it.
  learn_profession(h, "alquimia");
  learn_profession(h, "engenharia");
  for (const char* m : {"cobre", "ferro", "cristal", "musgo", "flor", "raiz", "couro", "carne", "sucata"})
    add_mat(h, m, 12, ev);
  for (const char* r : {"a_forca", "e_bomba", "e_carroca"}) craft(h, r, rng, ev);
  const int64_t skewers = consumable_count(h, "espeto");
  // Tops up to two: a hero with one gets one more, a hero with five keeps five.
  if (skewers < 2) data::add_stat(h.consumables, "espeto", 2 - skewers);
  use_consumable(h, "elixir_forca", ev);
  use_consumable(h, "espeto", ev);
}

}  // namespace

void set_level(HeroState& h, int level, HeroEvents& ev) {
  h.level = std::clamp(level, 1, MAX_LEVEL);
  // Experience stays below the threshold of the level just set, so a hero moved down does not hold
  // enough for a further level. At MAX_LEVEL it is 0.
  h.xp = std::clamp<int64_t>(h.xp, 0, h.level >= MAX_LEVEL ? 0 : data::xp_at(h.level) - 1);
  recalc_and_heal(h, ev);
}

std::vector<std::string> run_start_hooks(HeroState& h, const HeroHooks& hooks, Pcg32& rng, HeroEvents& ev) {
  std::vector<std::string> out;
  if (hooks.gold) h.gold = std::clamp<int64_t>(*hooks.gold, 0, MAX_COUNT);
  // A count of zero or less adds nothing, and the first drop that finds the bag full ends the
  // loop.
  if (hooks.loot)
    for (int i = 0; i < *hooks.loot; ++i)
      if (!add_item(h, data::random_drop(rng, 3, h.class_id, 0.3), ev)) break;
  if (hooks.gear) gear_hook(h, *hooks.gear, rng, ev);
  // choose_spec refuses a hero below the required level or with a spec already chosen; the hook
  // then has no effect.
  if (hooks.spec) choose_spec(h, *hooks.spec, ev);
  if (hooks.ether) {
    h.ether = std::clamp<int64_t>(*hooks.ether, 0, MAX_COUNT);
    add_item(h, data::make_rune(rng, 1), ev);
    add_item(h, data::make_rune(rng, 2), ev);
  }
  if (hooks.forgedemo) forge_demo(h, rng, ev, out);
  if (hooks.profdemo) prof_demo(h, rng, ev);
  if (hooks.outfit && *hooks.outfit >= 0 && *hooks.outfit < 5) {
    const int o = *hooks.outfit;
    // set_outfit refuses a locked palette, so it is unlocked first, and only once to keep the list
    // free of duplicates.
    if (std::find(h.outfits.begin(), h.outfits.end(), int64_t(o)) == h.outfits.end()) h.outfits.push_back(o);
    set_outfit(h, o, ev);
  }
  return out;
}

std::string wear_test_set(HeroState& h, Pcg32& rng, HeroEvents& ev) {
  const int ilvl = std::max(1, h.level);
  for (const char* kind : {"elmo", "ombreiras", "peitoral", "luvas"})
    h.equipment.put(kind, data::make_set(rng, "malachar", kind, ilvl, h.class_id));
  // The boots go to the bag, so they add nothing to the printed figures.
  add_item(h, data::make_set(rng, "malachar", "botas", ilvl, h.class_id), ev);
  recalc(h, ev);
  // say needs a list to append to; only its return value is used here.
  std::vector<std::string> out;
  return say(out, "SETTEST dano=" + fixed(h.damage, 0) + " vida=" + fixed(h.max_hp, 0) + " crit=" + fixed(h.crit, 2) +
                      " roubo=" + fixed(h.lifesteal, 2));
}

}  // namespace vo::actors
