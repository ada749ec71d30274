// Professions: the three gathering and four production professions, materials, gather-node
// kinds and their spots per region, recipes and the consumables recipes make. Read-only.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace vo::data {

inline constexpr int kMaxSkill = 100;
inline constexpr int kMaxProduction = 2;

struct ProfessionDef {
  std::string_view id;
  std::string_view name;
  std::string_view type;  // "coleta" or "producao"
  std::string_view desc;
};

struct MaterialDef {
  std::string_view id;
  std::string_view name;
  glm::vec3 color;
};

struct NodeDef {
  std::string_view id;
  std::string_view name;
  std::string_view prof;
  std::string_view mat;
  int skill;  // lowest skill that may harvest it (inclusive)
  std::string_view action;
};

using MaterialCount = std::pair<std::string_view, int>;

struct RegionNodes {
  std::string_view region;
  std::span<const std::pair<std::string_view, int>> nodes;  // node kind, spot count
};

struct RecipeDef {
  enum class Out { Item, Use, Cart };
  std::string_view prof;
  std::string_view id;
  std::string_view name;
  int skill;  // lowest skill that may craft it (inclusive)
  std::span<const MaterialCount> cost;
  Out out;
  std::string_view target;  // the item kind (Item) or consumable id (Use); empty for the cart
};

struct BuffDef {
  std::string_view slot;  // "elixir" or "comida"; empty: no buff
  std::string_view k;     // bonus id
  double v;
  double t;  // seconds
};

struct UseDef {
  std::string_view id;
  std::string_view name;
  std::string_view desc;
  BuffDef buff;
  bool has_buff() const { return !buff.slot.empty(); }
};

std::span<const ProfessionDef> professions();
const ProfessionDef* find_profession(std::string_view id);
std::span<const std::string_view> gather_professions();
std::span<const std::string_view> production_professions();
std::span<const MaterialDef> materials();
const MaterialDef* find_material(std::string_view id);
// The market's reference unit prices: the ten materials that may be listed, with the gold one
// unit is worth in simulated listings and fair prices.
struct MarketPrice {
  std::string_view id;
  int64_t price;
};
std::span<const MarketPrice> market_prices();
// A material's market price; nullopt for a material that may not be listed.
std::optional<int64_t> market_price(std::string_view id);
std::span<const NodeDef> gather_nodes();
const NodeDef* find_node(std::string_view id);
// Gather spots per region in the generator's order; regions without spots are absent.
std::span<const RegionNodes> nodes_by_region();
// The node kinds and counts of one region (empty for a region without spots, such as the sea).
std::span<const std::pair<std::string_view, int>> region_nodes(std::string_view region);
std::span<const RecipeDef> recipes();  // every recipe, professions in order
std::vector<const RecipeDef*> recipes_of(std::string_view prof);
// The recipe with this id, or nullptr (a refusal for the crafter).
const RecipeDef* find_recipe(std::string_view id);
inline const RecipeDef* recipe(std::string_view id) { return find_recipe(id); }
std::span<const UseDef> uses();
const UseDef* find_use(std::string_view id);

// "2 Carne Crua, 1 Musgo-de-sangue"; an id that is not a material shows as the id itself.
std::string cost_text(std::span<const MaterialCount> cost);

}  // namespace vo::data
