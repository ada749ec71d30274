/*
 * Holds a constant table of ordinary monsters, looks rows up by id and scales their level 1 values
 * to a given level. The rows live in static storage, so the spans, pointers, references and string
 * views handed out stay valid for the whole run and nothing has to be freed. Lookups go through
 * find_monster_kind, and its callers differ in what a miss gives: the first row or an empty string
 * instead of null. The scaling functions take plain base numbers and share clamp_level, so they
 * need no table row.
 */
#include "game/data/monster_kinds.h"

#include "game/data/table.h"
#include "game/data/text_format.h"

namespace vo::data {
namespace {

// id, name, hp, xp, dmg, speed, radius, model, snd, scale, h
constexpr MonsterKind kKinds[] = {
    {"goblin", "Goblin", 40.0, 25, 1.0, 3.4, 0.0, "goblin", "", 0.0, 0.0},
    {"javali", "Javali Selvagem", 55.0, 28, 1.1, 4.4, 0.2, "javali", "m_javali", 1.0, 0.0},
    {"slime", "Gosma Verde", 34.0, 22, 0.9, 2.6, 0.1, "slime", "m_slime", 0.0, 0.75},
    {"bruto", "Goblin Bruto", 90.0, 45, 1.4, 3.0, 0.2, "goblin", "", 0.0, 0.0},
    {"urso", "Urso Pardo", 120.0, 50, 1.5, 3.6, 0.4, "urso", "m_urso", 1.05, 1.15},
    {"vespa", "Vespa Gigante", 45.0, 36, 1.2, 5.0, 0.1, "vespa", "m_vespa", 0.95, 1.1},
    {"lobo", "Lobo Cinzento", 50.0, 32, 1.15, 5.2, 0.2, "lobo", "wolf", 0.0, 0.0},
    {"aranha", "Aranha da Mata", 60.0, 38, 1.3, 4.6, 0.3, "aranha", "m_aranha", 1.05, 0.0},
    {"ent", "Guardião de Casca", 150.0, 55, 1.6, 2.4, 0.4, "ent", "m_ent", 1.1, 1.5},
    {"carnical", "Carniçal", 75.0, 40, 1.3, 2.8, 0.1, "carnical", "", 0.0, 0.0},
    {"esqueleto", "Esqueleto Errante", 60.0, 40, 1.35, 3.4, 0.0, "esqueleto", "m_esqueleto", 0.0, 0.0},
    {"gargula", "Gárgula de Pedra", 110.0, 52, 1.5, 3.2, 0.2, "gargula", "m_gargula", 1.1, 1.15},
    {"sapo", "Sapo do Brejo", 80.0, 44, 1.3, 3.8, 0.3, "sapo", "m_sapo", 1.1, 0.0},
    {"troll", "Troll do Pântano", 170.0, 60, 1.7, 2.8, 0.4, "troll", "m_troll", 1.15, 1.45},
    {"lodo", "Lodo Vivo", 130.0, 50, 1.4, 2.2, 0.3, "lodo", "m_lodo", 0.0, 0.95},
    {"yeti", "Yeti", 160.0, 60, 1.7, 3.6, 0.4, "yeti", "m_yeti", 1.15, 1.45},
    {"elemental_gelo", "Elemental de Gelo", 110.0, 56, 1.6, 3.2, 0.2, "elemental_gelo", "m_gelo", 1.05, 1.25},
    {"golem_brasa", "Golem de Brasa", 150.0, 60, 1.6, 2.6, 0.3, "golem_brasa", "m_brasa", 1.05, 1.3},
    {"salamandra", "Salamandra de Lava", 90.0, 52, 1.5, 4.4, 0.2, "salamandra", "m_salamandra", 1.1, 0.8},
    {"diabrete", "Diabrete das Cinzas", 70.0, 48, 1.5, 4.8, 0.0, "diabrete", "m_diabrete", 0.9, 0.0},
    {"espectro", "Espectro da Fenda", 115.0, 66, 1.8, 3.9, 0.1, "espectro", "m_espectro", 1.05, 0.0},
    {"olho_vazio", "Olho do Vazio", 95.0, 62, 1.8, 3.0, 0.2, "olho_vazio", "rift", 1.1, 1.15},
    {"leao", "Leão Dourado", 120.0, 62, 1.7, 5.0, 0.3, "leao", "m_leao", 1.1, 0.0},
    {"rinoceronte", "Rinoceronte de Pedra", 200.0, 72, 1.9, 3.6, 0.5, "rinoceronte", "m_rinoceronte", 1.15, 1.2},
    {"escorpiao", "Escorpião Rubro", 110.0, 64, 1.8, 4.2, 0.4, "escorpiao", "m_escorpiao", 1.2, 1.1},
    {"mumia", "Múmia do Deserto", 140.0, 66, 1.8, 2.8, 0.1, "mumia", "m_mumia", 0.0, 0.0},
    {"mamute", "Mamute Lanoso", 260.0, 80, 2.0, 3.2, 0.6, "mamute", "m_mamute", 1.2, 1.6},
    {"gigante_gelo", "Gigante de Gelo", 230.0, 78, 2.1, 2.8, 0.5, "gigante_gelo", "m_gigante_gelo", 1.15, 1.7},
    {"cervo_ancestral", "Cervo Ancestral", 150.0, 72, 1.9, 5.2, 0.3, "cervo_ancestral", "m_cervo", 1.15, 1.5},
    {"druida", "Druida Corrompido", 140.0, 74, 2.0, 3.2, 0.1, "druida", "m_druida", 0.0, 1.25},
    {"pantera", "Pantera da Selva", 150.0, 76, 2.1, 5.6, 0.2, "pantera", "m_pantera", 1.1, 0.0},
    {"serpente", "Serpente Rei", 180.0, 80, 2.2, 3.8, 0.4, "serpente", "m_serpente", 1.15, 1.4},
    {"harpia", "Harpia dos Cânions", 150.0, 80, 2.2, 5.0, 0.1, "harpia", "m_harpia", 0.0, 1.2},
    {"basilisco", "Basilisco", 220.0, 86, 2.3, 3.6, 0.4, "basilisco", "m_basilisco", 1.2, 0.0},
    {"cavaleiro_morto", "Cavaleiro Morto", 230.0, 88, 2.4, 3.2, 0.2, "cavaleiro_morto", "m_cavaleiro", 1.1, 1.15},
    {"lich", "Lich da Necrópole", 180.0, 90, 2.6, 3.0, 0.1, "lich", "m_lich", 1.1, 1.2},
    {"abominacao", "Abominação do Vazio", 300.0, 98, 2.6, 2.8, 0.6, "abominacao", "m_abominacao", 1.2, 1.4},
    {"arauto", "Arauto Sombrio", 220.0, 96, 2.8, 4.2, 0.1, "arauto", "m_arauto", 1.1, 1.6},
    {"devorador", "Devorador da Fenda", 160.0, 70, 1.9, 4.2, 0.3, "devorador", "m_devorador", 1.1, 0.0},};

// Keeps the factor level - 1 from going negative in the three formulas below. Without it level 0
// would scale health by 0.75, and level -3 by 1 + (-4) * 0.25 = 0, a monster with no health. There
// is no upper bound.
int clamp_level(int level) { return level < 1 ? 1 : level; }

}  // namespace

std::span<const MonsterKind> monster_kinds() { return kKinds; }

const MonsterKind* find_monster_kind(std::string_view id) { return find_by_id(monster_kinds(), id); }

const MonsterKind& monster_kind(std::string_view id) {
  const MonsterKind* k = find_monster_kind(id);
  // The fallback is picked by position, so the goblin row has to stay first in kKinds; a row put
  // above it would become the answer for unknown ids.
  return k ? *k : kKinds[0];
}

// Asks find_monster_kind rather than monster_kind, so an unknown id does not borrow the first
// row's cry. An empty result therefore means either a silent kind, such as "carnical", or an
// unknown id.
std::string_view monster_cry(std::string_view id) {
  const MonsterKind* k = find_monster_kind(id);
  return k ? k->snd : std::string_view();
}

// Growth is linear, a quarter of the base per level above 1: base 40 at level 5 gives 40 * (1 + 4
// * 0.25) = 80.
double monster_hp_at(double base_hp, int level) {
  return base_hp * (1.0 + double(clamp_level(level) - 1) * 0.25);
}

// The product is made whole once, at the end, so fractions do not pile up per level: base 25 at
// level 2 is 25 * 1.3 = 32.5 before trunc_whole.
int64_t monster_xp_at(int base_xp, int level) {
  return trunc_whole(double(base_xp) * (1.0 + double(clamp_level(level) - 1) * 0.3));
}

// The result is still a multiplier and keeps its fraction: 1.5 at level 11 gives 1.5 * 2.2 = 3.3.
// Health grows faster, by 3.5 over the same levels.
double monster_dmg_at(double base_dmg, int level) {
  return base_dmg * (1.0 + double(clamp_level(level) - 1) * 0.12);
}

}  // namespace vo::data
