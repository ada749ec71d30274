/*
 * Holds the fixed table of deep dungeons and hands it out as a read-only span, or one entry by its
 * id.
 */
#include "game/activities/deep_dungeons.h"

#include "game/data/table.h"

namespace vo::activities {

namespace {
// Constant data with static lifetime, so spans, entry pointers and the text views inside them stay
// valid for the whole run.
constexpr DeepDungeonDef kDeep[] = {
    {"catacumbas", "Catacumbas de Malachar", "necropole", {-262, 318}, {3400, 0, 0}, "titan_lich",
     {0.45f, 0.6f, 1.0f}, {0.5f, 0.65f, 1.0f}},
    {"abismo_gelido", "Abismo Gélido de Ymir", "geleira", {318, -262}, {3800, 0, 0}, "titan_gelo",
     {0.6f, 0.85f, 1.0f}, {0.55f, 0.9f, 1.0f}},
    {"forja_abissal", "Forja Abissal", "deserto", {420, 30}, {4200, 0, 0}, "titan_brasa",
     {1.0f, 0.55f, 0.25f}, {1.0f, 0.5f, 0.2f}},
    {"abismo_vazio", "Fenda Primordial", "vazio", {262, 318}, {4600, 0, 0}, "titan_vazio",
     {0.75f, 0.4f, 1.0f}, {0.7f, 0.35f, 1.0f}},
};
}  // namespace

std::span<const DeepDungeonDef> deep_dungeons() { return kDeep; }

const DeepDungeonDef* find_deep_dungeon(std::string_view id) { return data::find_by_id(deep_dungeons(), id); }

}  // namespace vo::activities
