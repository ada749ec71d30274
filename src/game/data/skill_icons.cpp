/*
 * Keeps the skill icon rows as compile-time constants and answers lookups on them. A basic attack
 * takes two steps: basic_icon turns its display name into an icon id, and find_skill_icon turns
 * that id into the row with glyph and colour. Returned pointers and views refer to static data, so
 * they stay valid for the whole run.
 */
#include "game/data/skill_icons.h"

#include <array>
#include <utility>

#include "game/data/table.h"

namespace vo::data {

namespace {
// The size is written out and must follow the rows: an extra row fails to compile, while a missing
// one leaves a row without an id at the end.
constexpr std::array<SkillIconDef, 33> kIcons = {{
    {"golpe", "hammer", {0.85f, 0.65f, 0.3f}},
    {"investida", "shield_dash", {0.9f, 0.7f, 0.3f}},
    {"provocar", "taunt", {0.95f, 0.45f, 0.25f}},
    {"sismico", "quake", {0.75f, 0.55f, 0.3f}},
    {"bastiao", "shield_star", {1.0f, 0.8f, 0.35f}},
    {"seta_arcana", "bolt_orb", {0.6f, 0.55f, 1.0f}},
    {"bola_fogo", "fire", {1.0f, 0.45f, 0.15f}},
    {"nova_gelo", "snow", {0.5f, 0.85f, 1.0f}},
    {"raio_cadeia", "lightning", {0.7f, 0.6f, 1.0f}},
    {"meteoros", "meteor", {1.0f, 0.4f, 0.2f}},
    {"flecha", "arrow", {0.55f, 0.85f, 0.35f}},
    {"perfurante", "arrow_pierce", {0.6f, 0.9f, 0.4f}},
    {"armadilha", "trap", {0.7f, 0.6f, 0.35f}},
    {"salto", "leap", {0.5f, 0.85f, 0.6f}},
    {"chuva_flechas", "arrow_rain", {0.55f, 0.85f, 0.35f}},
    {"machados", "axe", {0.95f, 0.4f, 0.25f}},
    {"salto_brutal", "slam", {0.95f, 0.45f, 0.25f}},
    {"redemoinho", "whirl", {1.0f, 0.5f, 0.3f}},
    {"grito_guerra", "horn", {1.0f, 0.6f, 0.25f}},
    {"massacre", "skull", {0.95f, 0.25f, 0.2f}},
    {"adagas", "dagger", {0.75f, 0.5f, 1.0f}},
    {"passo_sombrio", "shadow_step", {0.6f, 0.4f, 0.95f}},
    {"leque_adagas", "dagger_fan", {0.75f, 0.5f, 1.0f}},
    {"veu_sombras", "eye", {0.55f, 0.35f, 0.9f}},
    {"mil_cortes", "slashes", {0.85f, 0.45f, 1.0f}},
    {"maca", "mace", {1.0f, 0.85f, 0.45f}},
    {"luz_sagrada", "sun", {1.0f, 0.9f, 0.5f}},
    {"escudo_fe", "shield_cross", {1.0f, 0.88f, 0.5f}},
    {"martelo_sagrado", "holy_hammer", {1.0f, 0.8f, 0.4f}},
    {"santuario", "sanctuary", {1.0f, 0.92f, 0.6f}},
    {"esquiva", "dodge", {0.5f, 0.8f, 1.0f}},
    {"pocao", "potion", {0.45f, 0.9f, 0.45f}},
    {"arco", "bow", {0.55f, 0.85f, 0.35f}},
}};

// Names match byte for byte, accents and capitals included: "Maça" finds "maca", "Maca" finds
// nothing. Each value must be an id in kIcons.
constexpr std::pair<std::string_view, std::string_view> kBasic[] = {
    {"Golpe", "golpe"}, {"Seta Arcana", "seta_arcana"}, {"Flecha", "flecha"},
    {"Machados", "machados"}, {"Adagas", "adagas"},     {"Maça", "maca"},
};
}  // namespace

std::span<const SkillIconDef> skill_icons() { return kIcons; }

// Goes through skill_icons() because find_by_id deduces its row type from a span, not from an
// array.
const SkillIconDef* find_skill_icon(std::string_view id) { return find_by_id(skill_icons(), id); }

std::string_view basic_icon(std::string_view basic_name) { return lookup(kBasic, basic_name, std::string_view()); }

}  // namespace vo::data
