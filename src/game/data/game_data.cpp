/*
 * Keeps the game's shared tables in constant arrays and answers lookups on them with linear scans.
 * Callers get spans, pointers and string views into that static storage, so nothing has to be
 * freed and results stay valid for the whole run. Position carries meaning: class_index and
 * slot_index turn an id into an index that other per-class and per-slot arrays use. An id that is
 * not found gives null, -1, the caller's own default or an empty view, while rarities are clamped
 * instead of refused.
 */
#include "game/data/game_data.h"

#include <algorithm>

#include "game/data/table.h"

namespace vo::data {
namespace {

// Row order is a contract: class_index returns the row number, and base_name in items.cpp uses it
// to index the weapon and off-hand names. Moving or inserting a row means changing those tables
// too. The first row also serves unknown classes wherever 0 is passed as the fallback.
const ClassDef kClasses[] = {
    {"guardiao", "Guardião", "Tanque", 120.0, 12.0, 5.3, "for", "Golpe",
     "Martelo e escudo. Provoca, bloqueia e empurra inimigos.",
     {{{"investida", "Investida", 6.0, "Avança com o escudo, atordoa quem estiver no caminho."},
       {"provocar", "Provocar", 10.0, "Atrai inimigos em 9 m e reduz o dano recebido em 40% por 5 s."},
       {"sismico", "Golpe Sísmico", 9.0, "Golpe no chão em área: dano e atordoamento de 1,5 s."},
       {"bastiao", "Fúria do Bastião", 40.0,
        "Suprema: +50% de dano e 60% menos dano recebido por 8 s."}}}},
    {"arcanista", "Arcanista", "Dano mágico em área", 85.0, 14.0, 5.4, "int", "Seta Arcana",
     "Cajado. Fogo, gelo e raio; combos de estado.",
     {{{"bola_fogo", "Bola de Fogo", 6.0, "Explode em área e queima por 3 s."},
       {"nova_gelo", "Nova de Gelo", 10.0,
        "Congela inimigos em volta por 2 s. Martelo em congelado = estilhaçar."},
       {"raio_cadeia", "Raio em Cadeia", 8.0, "Raio que salta entre até 4 inimigos."},
       {"meteoros", "Chuva de Meteoros", 40.0, "Suprema: 6 meteoros caem na área mirada."}}}},
    {"cacador", "Caçador", "Dano à distância", 95.0, 11.0, 5.8, "agi", "Flecha",
     "Arco. Mira manual, armadilhas e mobilidade.",
     {{{"perfurante", "Tiro Perfurante", 6.0, "Flecha que atravessa todos os inimigos na linha."},
       {"armadilha", "Armadilha", 10.0, "Prende e fere o primeiro inimigo que pisar (até 2)."},
       {"salto", "Salto Evasivo", 8.0, "Salta para trás e dispara 3 flechas em leque."},
       {"chuva_flechas", "Chuva de Flechas", 35.0, "Suprema: flechas caem na área por 3 s."}}}},
    {"berserker", "Berserker", "Dano corpo a corpo", 110.0, 11.0, 5.6, "for", "Machados",
     "Machado duplo. Mais forte com pouca vida; fúria acumulada por golpe.",
     {{{"salto_brutal", "Salto Brutal", 7.0,
        "Salta até o alvo e esmaga a área ao cair, deixando lentos."},
       {"redemoinho", "Redemoinho", 9.0, "Gira os machados por 2 s acertando tudo em volta."},
       {"grito_guerra", "Grito de Guerra", 14.0, "+40% de velocidade de ataque e roubo de vida por 6 s."},
       {"massacre", "Massacre", 45.0, "Suprema: +60% de dano e cura a cada golpe por 8 s."}}}},
    {"sombra", "Sombra", "Dano furtivo", 85.0, 10.0, 6.0, "agi", "Adagas",
     "Adagas. Furtividade, crítico pelas costas e teleporte curto.",
     {{{"passo_sombrio", "Passo Sombrio", 10.0,
        "Teleporta para as costas de um alvo a até 5 m; o próximo golpe é crítico."},
       {"leque_adagas", "Leque de Adagas", 6.0, "Arremessa 5 adagas em leque."},
       {"veu_sombras", "Véu das Sombras", 15.0,
        "Fica invisível por 4 s; o primeiro golpe causa 2,5x de dano."},
       {"mil_cortes", "Mil Cortes", 40.0, "Suprema: corta até 6 inimigos próximos, 3 vezes cada."}}}},
    {"clerigo", "Clérigo", "Suporte e cura", 100.0, 10.0, 5.4, "esp", "Maça",
     "Maça e tomo. Cura em área, escudos e bônus para o grupo.",
     {{{"luz_sagrada", "Luz Sagrada", 5.0, "Raio de luz que fere inimigos e cura você em 15%."},
       {"escudo_fe", "Escudo de Fé", 12.0, "Escudo que absorve 30% da vida máxima por 6 s."},
       {"martelo_sagrado", "Martelo Sagrado", 9.0, "Martelo de luz cai na área: dano e atordoamento."},
       {"santuario", "Santuário", 45.0,
        "Suprema: área sagrada por 8 s que cura você e fere inimigos."}}}},
};

// The position here is also the index into the item array of Equipment, and kSlotNames must follow
// the same order.
constexpr std::string_view kSlots[kSlotCount] = {"arma",  "secundaria", "elmo",  "ombreiras",
                                                 "peitoral", "luvas",  "botas", "anel1",
                                                 "anel2", "amuleto",    "capa"};
// Both ring slots share one display name, so a name cannot be turned back into a slot id.
constexpr std::string_view kSlotNames[kSlotCount] = {
    "Arma principal", "Mão secundária", "Elmo", "Ombreiras", "Peitoral", "Luvas",
    "Botas",          "Anel",           "Anel", "Amuleto",   "Capa"};

// Sized kMaxRarity + 1 so that any result of clamp_rarity is a valid index.
constexpr std::string_view kRarityNames[kMaxRarity + 1] = {"Comum", "Incomum",  "Raro",
                                                           "Épico", "Lendário", "Mítico"};
const glm::vec3 kRarityColors[kMaxRarity + 1] = {{0.82f, 0.82f, 0.8f}, {0.4f, 0.88f, 0.4f},
                                                 {0.4f, 0.62f, 1.0f},  {0.75f, 0.45f, 1.0f},
                                                 {1.0f, 0.78f, 0.25f}, {1.0f, 0.3f, 0.25f}};

// make() copies these ids in this order before shuffling them, so reordering the rows changes
// which stats a given generator state yields.
constexpr StatDef kStats[] = {
    {"for", "Força"}, {"agi", "Agilidade"}, {"int", "Intelecto"}, {"vig", "Vigor"}, {"esp", "Espírito"}};

}  // namespace

std::span<const ClassDef> classes() { return kClasses; }

const ClassDef* find_class(std::string_view id) { return find_by_id(classes(), id); }

int class_index(std::string_view id, int unknown) {
  const ClassDef* c = find_class(id);
  // The subtraction is valid because find_class returns a pointer into kClasses itself; "cacador"
  // gives 2.
  return c ? int(c - kClasses) : unknown;
}

// The first match in class order wins, so skill ids must stay unique across all classes, not just
// within one.
const SkillDef* find_skill(std::string_view id) {
  for (const ClassDef& c : kClasses)
    for (const SkillDef& s : c.skills)
      if (s.id == id) return &s;
  return nullptr;
}

std::span<const std::string_view> slots() { return kSlots; }

// Matches the exact text. "anel" gives -1 because only "anel1" and "anel2" are slots.
int slot_index(std::string_view id) {
  for (int i = 0; i < kSlotCount; ++i)
    if (kSlots[i] == id) return i;
  return -1;
}

bool is_slot(std::string_view id) { return slot_index(id) >= 0; }

std::string_view slot_name(std::string_view slot) {
  int i = slot_index(slot);
  return i < 0 ? std::string_view() : kSlotNames[i];
}

// Clamps at full width before narrowing to int. The other way round, 4294967296 could wrap to 0,
// whereas here it becomes 5.
int clamp_rarity(long long rarity) { return int(std::clamp<long long>(rarity, 0, kMaxRarity)); }
std::string_view rarity_name(long long rarity) { return kRarityNames[clamp_rarity(rarity)]; }
glm::vec3 rarity_color(long long rarity) { return kRarityColors[clamp_rarity(rarity)]; }

std::span<const StatDef> stats() { return kStats; }

std::string_view stat_name(std::string_view id) {
  const StatDef* s = find_by_id(stats(), id);
  return s ? s->name : std::string_view();
}

}  // namespace vo::data
