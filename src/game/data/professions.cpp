/*
 * Keeps the profession data in constant tables and answers lookups by id, by region and by
 * profession. The tables are joined by id text: a node names its profession and material, a region
 * lists node ids with counts, and a recipe names its materials and what it makes. Nothing checks
 * these links at compile time, so an id has to be changed in every table that repeats it. Results
 * are views or pointers into static arrays and stay valid for the whole run; only recipes_of and
 * cost_text build something new for the caller.
 */
#include "game/data/professions.h"

#include "game/data/table.h"
#include "game/data/text_format.h"

namespace vo::data {
namespace {

// The type column has to agree with kGather and kProduction below, which list the same ids by
// hand. A new profession needs a row here and an entry in one of those lists.
constexpr ProfessionDef kProfs[] = {
    {"mineracao", "Mineração", "coleta", "Extraia minérios e cristais dos veios de rocha."},
    {"coleta", "Coleta", "coleta", "Colha ervas e flores dos campos e bosques."},
    {"caca", "Caça", "coleta", "Esfole feras abatidas: couro e carne de lobos e carniçais."},
    {"forja", "Forja", "producao", "Forje armas e armaduras com minérios e couro."},
    {"alquimia", "Alquimia", "producao", "Prepare poções e elixires com ervas."},
    {"culinaria", "Culinária", "producao", "Cozinhe pratos que dão bônus longos."},
    {"engenharia", "Engenharia de Éter", "producao",
     "Monte engenhocas: bombas, torretas e a carroça de Éter."},
};
// Same ids and order as the "coleta" rows of kProfs. Note that "coleta" is both a type and the id
// of one profession, so the two must not be mixed up in a comparison.
constexpr std::string_view kGather[] = {"mineracao", "coleta", "caca"};
// Same ids and order as the "producao" rows of kProfs; these are also the professions that own
// rows in kRecipes.
constexpr std::string_view kProduction[] = {"forja", "alquimia", "culinaria", "engenharia"};

// The first six materials come from the nodes in kNodes. Leather, thick leather, meat and scrap
// have no node there, so a search through the nodes will not find a source for them.
const MaterialDef kMats[] = {
    {"cobre", "Minério de Cobre", {0.85f, 0.5f, 0.3f}},
    {"ferro", "Minério de Ferro", {0.62f, 0.6f, 0.62f}},
    {"cristal", "Cristal de Éter", {0.45f, 0.9f, 1.0f}},
    {"musgo", "Musgo-de-sangue", {0.8f, 0.25f, 0.25f}},
    {"flor", "Flor-lunar", {0.75f, 0.75f, 1.0f}},
    {"raiz", "Raiz Cinzenta", {0.6f, 0.55f, 0.45f}},
    {"couro", "Couro", {0.6f, 0.4f, 0.24f}},
    {"couro_grosso", "Couro Grosso", {0.42f, 0.3f, 0.22f}},
    {"carne", "Carne Crua", {0.85f, 0.4f, 0.4f}},
    {"sucata", "Sucata de Éter", {0.55f, 0.7f, 0.75f}},
};

// Each of the two professions has three nodes, opening at skill 0, 25 and 50. The limit is
// inclusive, so skill 25 is enough for "veio_ferro" and 24 is not.
constexpr NodeDef kNodes[] = {
    {"veio_cobre", "Veio de Cobre", "mineracao", "cobre", 0, "Minerar"},
    {"veio_ferro", "Veio de Ferro", "mineracao", "ferro", 25, "Minerar"},
    {"veio_cristal", "Veio de Cristal", "mineracao", "cristal", 50, "Minerar"},
    {"erva_musgo", "Musgo-de-sangue", "coleta", "musgo", 0, "Colher"},
    {"erva_flor", "Flor-lunar", "coleta", "flor", 25, "Colher"},
    {"erva_raiz", "Raiz Cinzenta", "coleta", "raiz", 50, "Colher"},
};

using N = std::pair<std::string_view, int>;
// One array per region, each pair being a node id from kNodes and its number of spots. The order
// of the pairs is part of the data, since the generator follows it; sorting them is not a neutral
// change.
constexpr N kCampos[] = {{"veio_cobre", 8}, {"erva_musgo", 10}};
constexpr N kVale[] = {{"veio_cobre", 10}, {"veio_ferro", 10}, {"erva_musgo", 10}, {"erva_flor", 4}};
constexpr N kBosque[] = {{"veio_ferro", 10}, {"erva_flor", 16}, {"erva_musgo", 6}};
constexpr N kCharneca[] = {{"veio_cristal", 12}, {"veio_ferro", 6}, {"erva_raiz", 16}};
constexpr N kForjas[] = {{"veio_ferro", 14}, {"veio_cristal", 10}};
constexpr N kFendas[] = {{"veio_cristal", 16}, {"erva_raiz", 12}, {"erva_flor", 4}};
constexpr N kPantano[] = {{"erva_raiz", 14}, {"erva_musgo", 10}, {"veio_ferro", 6}};
constexpr N kPicos[] = {{"veio_cristal", 12}, {"veio_ferro", 12}, {"erva_flor", 6}};
constexpr N kSavana[] = {{"veio_ferro", 10}, {"erva_flor", 12}};
constexpr N kDeserto[] = {{"veio_cristal", 12}, {"veio_ferro", 8}};
constexpr N kGeleira[] = {{"veio_cristal", 14}, {"veio_ferro", 8}};
constexpr N kAncestral[] = {{"erva_flor", 14}, {"erva_musgo", 12}};
constexpr N kSelva[] = {{"erva_flor", 16}, {"erva_raiz", 10}};
constexpr N kCanions[] = {{"veio_ferro", 14}, {"veio_cobre", 10}};
constexpr N kNecropole[] = {{"erva_raiz", 16}, {"veio_cristal", 8}};
constexpr N kVazio[] = {{"veio_cristal", 18}, {"erva_raiz", 8}};

// Each row views one of the arrays above, and the span takes its length from the array, so a pair
// can be added there without touching this table. A new region array has no effect until it gets a
// row here.
const RegionNodes kNodesByRegion[] = {
    {"campos", kCampos},     {"vale", kVale},       {"bosque", kBosque},   {"charneca", kCharneca},
    {"forjas", kForjas},     {"fendas", kFendas},   {"pantano", kPantano}, {"picos", kPicos},
    {"savana", kSavana},     {"deserto", kDeserto}, {"geleira", kGeleira}, {"ancestral", kAncestral},
    {"selva", kSelva},       {"canions", kCanions}, {"necropole", kNecropole}, {"vazio", kVazio},
};

using C = MaterialCount;
// Recipe costs as material id and amount for one craft. They are named arrays because RecipeDef
// holds only a span: the amounts need storage that outlives the row.
constexpr C kFArma[] = {{"cobre", 4}, {"couro", 1}};
constexpr C kFBotas[] = {{"cobre", 3}, {"couro", 2}};
constexpr C kFElmo[] = {{"ferro", 4}, {"cobre", 2}};
constexpr C kFPeito[] = {{"ferro", 6}, {"couro_grosso", 2}};
constexpr C kFAmuleto[] = {{"cristal", 3}, {"ferro", 2}};
constexpr C kAPocao[] = {{"musgo", 2}};
constexpr C kAForca[] = {{"flor", 2}, {"musgo", 1}};
constexpr C kAPedra[] = {{"raiz", 2}, {"ferro", 1}};
constexpr C kAVento[] = {{"flor", 2}, {"cristal", 1}};
constexpr C kCEspeto[] = {{"carne", 2}};
constexpr C kCEnsopado[] = {{"carne", 2}, {"musgo", 1}, {"flor", 1}};
constexpr C kCTorta[] = {{"carne", 1}, {"raiz", 2}};
constexpr C kEBomba[] = {{"sucata", 2}, {"cobre", 1}};
constexpr C kETorreta[] = {{"sucata", 4}, {"ferro", 2}, {"cristal", 1}};
constexpr C kECarroca[] = {{"sucata", 8}, {"ferro", 4}, {"couro", 3}, {"cristal", 2}};

using O = RecipeDef::Out;
// Rows are grouped by profession and rise in skill inside each group, an order that recipes_of
// passes on. The meaning of the last column depends on the one before it: for O::Use it must be an
// id in kUses, for O::Item it is an item kind, and for O::Cart it stays empty.
const RecipeDef kRecipes[] = {
    {"forja", "f_arma", "Arma Forjada", 0, kFArma, O::Item, "arma"},
    {"forja", "f_botas", "Botas Forjadas", 0, kFBotas, O::Item, "botas"},
    {"forja", "f_elmo", "Elmo de Ferro", 20, kFElmo, O::Item, "elmo"},
    {"forja", "f_peito", "Peitoral de Ferro", 35, kFPeito, O::Item, "peitoral"},
    {"forja", "f_amuleto", "Amuleto de Éter", 55, kFAmuleto, O::Item, "amuleto"},
    {"alquimia", "a_pocao", "Poção de Vida", 0, kAPocao, O::Use, "pocao"},
    {"alquimia", "a_forca", "Elixir de Força", 20, kAForca, O::Use, "elixir_forca"},
    {"alquimia", "a_pedra", "Elixir de Pele de Pedra", 40, kAPedra, O::Use, "elixir_pedra"},
    {"alquimia", "a_vento", "Elixir do Vento", 55, kAVento, O::Use, "elixir_vento"},
    {"culinaria", "c_espeto", "Espetinho de Lobo", 0, kCEspeto, O::Use, "espeto"},
    {"culinaria", "c_ensopado", "Ensopado do Caçador", 20, kCEnsopado, O::Use, "ensopado"},
    {"culinaria", "c_torta", "Torta de Raiz", 40, kCTorta, O::Use, "torta"},
    {"engenharia", "e_bomba", "Bomba de Éter", 0, kEBomba, O::Use, "bomba"},
    {"engenharia", "e_torreta", "Torreta de Éter", 25, kETorreta, O::Use, "torreta"},
    {"engenharia", "e_carroca", "Carroça de Éter", 45, kECarroca, O::Cart, ""},
};

// The description repeats the buff's numbers by hand, so both have to change together: {"elixir",
// "dmg_pct", 15, 300} is +15% for 300 s, shown as 5 minutes. Amounts are percentage points, not
// fractions, except for "regen", which is a flat number. Empty braces leave the slot empty, which
// makes has_buff false; the potion, bomb and turret act in other ways.
constexpr UseDef kUses[] = {
    {"pocao", "Poção de Vida", "+1 poção no cinto (Q).", {}},
    {"elixir_forca", "Elixir de Força", "+15% de dano por 5 min.", {"elixir", "dmg_pct", 15, 300}},
    {"elixir_pedra", "Elixir de Pele de Pedra", "+25% de armadura por 5 min.",
     {"elixir", "armor_pct", 25, 300}},
    {"elixir_vento", "Elixir do Vento", "+12% de velocidade por 5 min.",
     {"elixir", "speed_pct", 12, 300}},
    {"espeto", "Espetinho de Lobo", "+5 de regeneração por 10 min.", {"comida", "regen", 5, 600}},
    {"ensopado", "Ensopado do Caçador", "+12% de vida máxima por 10 min.",
     {"comida", "hp_pct", 12, 600}},
    {"torta", "Torta de Raiz", "+5% de crítico por 10 min.", {"comida", "crit", 5, 600}},
    {"bomba", "Bomba de Éter", "Explode no inimigo mais próximo (dano em área).", {}},
    {"torreta", "Torreta de Éter", "Torreta que atira nos inimigos por 25 s.", {}},
};

}  // namespace

std::span<const ProfessionDef> professions() { return kProfs; }
const ProfessionDef* find_profession(std::string_view id) { return find_by_id(professions(), id); }
std::span<const std::string_view> gather_professions() { return kGather; }
std::span<const std::string_view> production_professions() { return kProduction; }
std::span<const MaterialDef> materials() { return kMats; }
namespace {
// Covers the same ten ids as kMats. A material added there without a price here gets nullopt from
// market_price and so may not be listed.
constexpr MarketPrice kMarketPrices[] = {{"cobre", 4},  {"ferro", 9}, {"cristal", 22},      {"musgo", 3},
                                         {"flor", 8},   {"raiz", 18}, {"couro", 6},         {"couro_grosso", 14},
                                         {"carne", 3},  {"sucata", 7}};
}  // namespace

std::span<const MarketPrice> market_prices() { return kMarketPrices; }

std::optional<int64_t> market_price(std::string_view id) {
  for (const auto& m : kMarketPrices)
    if (m.id == id) return m.price;
  // A missing price is kept apart from a price of 0, so the caller must test the result before
  // using it as a number.
  return std::nullopt;
}

const MaterialDef* find_material(std::string_view id) { return find_by_id(materials(), id); }
std::span<const NodeDef> gather_nodes() { return kNodes; }
const NodeDef* find_node(std::string_view id) { return find_by_id(gather_nodes(), id); }
std::span<const RegionNodes> nodes_by_region() { return kNodesByRegion; }

std::span<const std::pair<std::string_view, int>> region_nodes(std::string_view region) {
  for (const RegionNodes& r : kNodesByRegion)
    if (r.region == region) return r.nodes;
  // An unknown region looks the same as one without spots: an empty span, which a loop can walk
  // without a special case.
  return {};
}

std::span<const RecipeDef> recipes() { return kRecipes; }

// Collects pointers into kRecipes, not copies, so they outlive the returned vector. "culinaria"
// gives three recipes in rising skill; a gathering profession or an unknown id gives an empty
// vector.
std::vector<const RecipeDef*> recipes_of(std::string_view prof) {
  std::vector<const RecipeDef*> out;
  for (const RecipeDef& r : kRecipes)
    if (r.prof == prof) out.push_back(&r);
  return out;
}

const RecipeDef* find_recipe(std::string_view id) { return find_by_id(recipes(), id); }
std::span<const UseDef> uses() { return kUses; }
const UseDef* find_use(std::string_view id) { return find_by_id(uses(), id); }

std::string cost_text(std::span<const MaterialCount> cost) {
  std::string out;
  for (const auto& [id, n] : cost) {
    // The separator goes before every entry but the first. Testing the text built so far is
    // enough, because each entry adds at least a count and a space. An empty cost gives an empty
    // string.
    if (!out.empty()) out += ", ";
    const MaterialDef* m = find_material(id);
    // The name is a string_view, so it is turned into a std::string before being joined with +.
    out += whole(n) + " " + std::string(m ? m->name : id);
  }
  return out;
}

}  // namespace vo::data
