/*
 * Builds each class's talent tree from constant tables and keeps it for later calls. A tree has
 * three branches: the class's first specialisation, a core shared by all classes, and the second
 * specialisation. Every branch lays its own effects over one common shape, and node names, icons
 * and descriptions are derived from those effects. branches() does this on the first request for a
 * class and stores the result under a mutex; find_talent searches that stored tree. Node ids come
 * from a prefix and the node's position, so the order of rows in the tables is part of each
 * talent's identity.
 */
#include "game/data/talents.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "game/data/table.h"
#include "game/data/text_format.h"

namespace vo::data {
namespace {

// The first number is the parent's index, -1 for the root, and each parent comes before its child.
// Nodes 4, 9 and 11 are dead ends; the last node is reached through 0, 1, 3, 5, 7, 10, 12 and 13.
// The 'd' rows (5, 12 and 14) are the keystones, which take their names from a branch's three key
// names.
constexpr ShapeRow kShape[kBranchNodes] = {
    {-1, 1, 3, 'c', 0.0, 0.0},     {0, 5, 5, 'c', -0.55, 0.9},   {0, 5, 5, 'c', 0.55, 0.9},
    {1, 15, 3, 'c', -0.75, 1.9},   {2, 15, 3, 'c', 0.75, 1.9},   {3, 25, 1, 'd', 0.0, 2.6},
    {5, 35, 5, 'c', -0.85, 3.3},   {5, 35, 5, 'c', 0.0, 3.5},    {5, 45, 3, 'c', 0.85, 3.3},
    {6, 55, 5, 'c', -0.85, 4.4},   {7, 65, 5, 'c', 0.0, 4.6},    {8, 75, 3, 'c', 0.85, 4.4},
    {10, 90, 1, 'd', 0.0, 5.6},    {12, 105, 5, 'c', -0.6, 6.4}, {13, 125, 1, 'd', 0.35, 7.1},
};

// Three names for ordinary nodes with the same main effect, used in order of appearance within a
// branch.
struct EffNames {
  std::string_view k;
  std::string_view names[3];
};
// The skill effects s0 to s3 are absent because build_branch tries kSkillNames first. An id found
// in neither table gives a node called "Talento".
constexpr EffNames kEffNames[] = {
    {"hp", {"Vigor", "Sangue Forte", "Coração de Pedra"}},
    {"dmg", {"Força Bruta", "Golpes Firmes", "Fúria Contida"}},
    {"crit", {"Olho Clínico", "Ponto Fraco", "Precisão"}},
    {"cdr", {"Fôlego", "Mente Ágil", "Ritmo"}},
    {"speed", {"Passo Leve", "Vento nos Pés", "Corrida"}},
    {"armor", {"Couraça", "Pele de Ferro", "Muralha"}},
    {"regen", {"Recuperação", "Respiro", "Fonte Interior"}},
    {"lifesteal", {"Sede de Sangue", "Dreno", "Vampirismo"}},
};
// These names are not numbered, so nodes with the same skill effect share one: nodes 4 and 9 of
// k_bastiao are both "Técnica III".
constexpr std::pair<std::string_view, std::string_view> kSkillNames[] = {
    {"s0", "Técnica I"}, {"s1", "Técnica II"}, {"s2", "Técnica III"}, {"s3", "Suprema"}};
// regen is the one format without a percent sign, because eff_text passes its value as it is and
// multiplies the others by 100. The two must change together.
constexpr std::pair<std::string_view, std::string_view> kEffDesc[] = {
    {"hp", "%s%% de vida máxima"},
    {"dmg", "%s%% de dano"},
    {"crit", "%s%% de chance de crítico"},
    {"cdr", "habilidades %s%% mais rápidas"},
    {"speed", "%s%% de velocidade"},
    {"armor", "%s%% de armadura"},
    {"regen", "%s de regeneração de vida/s"},
    {"lifesteal", "%s%% de roubo de vida"},
    {"s0", "%s%% de dano da habilidade 1"},
    {"s1", "%s%% de dano da habilidade 2"},
    {"s2", "%s%% de dano da habilidade 3"},
    {"s3", "%s%% de dano da Suprema"},
};

// Names for nodes 5, 12 and 14 of the core branch, in that order.
constexpr std::string_view kCoreKeys[] = {"Determinação", "Alma do Herói", "Lenda de Volmir"};

using NodeTable = std::array<NodeEffects, kBranchNodes>;
// Node effects per branch, nodes 0..14.
constexpr NodeTable k_bastiao = {{
    {{{"armor", 0.03}}},
    {{{"hp", 0.02}}},
    {{{"s1", 0.04}}},
    {{{"armor", 0.04}}},
    {{{"s2", 0.05}}},
    {{{"armor", 0.1}, {"hp", 0.06}}},
    {{{"hp", 0.02}}},
    {{{"armor", 0.025}}},
    {{{"regen", 1.0}}},
    {{{"s2", 0.04}}},
    {{{"hp", 0.02}}},
    {{{"cdr", 0.03}}},
    {{{"armor", 0.12}, {"s1", 0.25}}},
    {{{"hp", 0.02}}},
    {{{"hp", 0.15}, {"armor", 0.2}}},
}};
constexpr NodeTable k_paladino = {{
    {{{"dmg", 0.02}}},
    {{{"regen", 0.8}}},
    {{{"s0", 0.05}}},
    {{{"lifesteal", 0.01}}},
    {{{"dmg", 0.02}}},
    {{{"dmg", 0.06}, {"lifesteal", 0.02}}},
    {{{"s0", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"regen", 1.0}}},
    {{{"dmg", 0.015}}},
    {{{"lifesteal", 0.01}}},
    {{{"crit", 0.015}}},
    {{{"dmg", 0.08}, {"s3", 0.25}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.15}, {"lifesteal", 0.04}}},
}};
constexpr NodeTable k_furia = {{
    {{{"lifesteal", 0.01}}},
    {{{"speed", 0.015}}},
    {{{"s1", 0.05}}},
    {{{"dmg", 0.02}}},
    {{{"s3", 0.05}}},
    {{{"lifesteal", 0.03}, {"dmg", 0.05}}},
    {{{"s1", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"speed", 0.02}}},
    {{{"lifesteal", 0.008}}},
    {{{"dmg", 0.015}}},
    {{{"crit", 0.015}}},
    {{{"s3", 0.3}, {"dmg", 0.06}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.15}, {"lifesteal", 0.04}}},
}};
// The order of effects inside a node sets the order of its description, not its icon: node 12
// lists crit first, but s0 weighs more (0.25 against 0.05) and gives the icon.
constexpr NodeTable k_quebra_escudo = {{
    {{{"dmg", 0.02}}},
    {{{"armor", 0.03}}},
    {{{"s0", 0.05}}},
    {{{"crit", 0.015}}},
    {{{"armor", 0.03}}},
    {{{"dmg", 0.06}, {"armor", 0.06}}},
    {{{"s0", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"hp", 0.02}}},
    {{{"crit", 0.01}}},
    {{{"dmg", 0.015}}},
    {{{"armor", 0.03}}},
    {{{"crit", 0.05}, {"s0", 0.25}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.14}, {"hp", 0.1}}},
}};
constexpr NodeTable k_piromante = {{
    {{{"s0", 0.04}}},
    {{{"dmg", 0.02}}},
    {{{"s3", 0.05}}},
    {{{"cdr", 0.02}}},
    {{{"s0", 0.05}}},
    {{{"dmg", 0.06}, {"s0", 0.1}}},
    {{{"s3", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"cdr", 0.02}}},
    {{{"s0", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"crit", 0.015}}},
    {{{"s3", 0.3}, {"dmg", 0.05}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.16}, {"cdr", 0.06}}},
}};
constexpr NodeTable k_criomante = {{
    {{{"s1", 0.05}}},
    {{{"armor", 0.03}}},
    {{{"s2", 0.05}}},
    {{{"crit", 0.015}}},
    {{{"armor", 0.03}}},
    {{{"s1", 0.12}, {"armor", 0.06}}},
    {{{"s2", 0.04}}},
    {{{"crit", 0.01}}},
    {{{"hp", 0.02}}},
    {{{"s1", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"cdr", 0.03}}},
    {{{"s2", 0.25}, {"crit", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.14}, {"hp", 0.1}}},
}};
constexpr NodeTable k_atirador = {{
    {{{"crit", 0.01}}},
    {{{"s0", 0.05}}},
    {{{"s3", 0.05}}},
    {{{"speed", 0.02}}},
    {{{"crit", 0.01}}},
    {{{"crit", 0.04}, {"dmg", 0.05}}},
    {{{"s0", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"speed", 0.02}}},
    {{{"crit", 0.01}}},
    {{{"dmg", 0.015}}},
    {{{"s3", 0.04}}},
    {{{"s3", 0.3}, {"crit", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.14}, {"crit", 0.06}}},
}};
// Regen values are flat amounts, not fractions: the 1.0 of nodes 3 and 8 is one point of
// regeneration, where 0.02 of hp is 2%.
constexpr NodeTable k_domador = {{
    {{{"dmg", 0.02}}},
    {{{"hp", 0.02}}},
    {{{"s1", 0.05}}},
    {{{"regen", 1.0}}},
    {{{"hp", 0.02}}},
    {{{"dmg", 0.05}, {"hp", 0.06}}},
    {{{"s1", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"regen", 1.0}}},
    {{{"hp", 0.02}}},
    {{{"dmg", 0.015}}},
    {{{"speed", 0.02}}},
    {{{"dmg", 0.08}, {"s1", 0.25}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.14}, {"hp", 0.12}}},
}};
constexpr NodeTable k_assassino = {{
    {{{"dmg", 0.02}}},
    {{{"crit", 0.01}}},
    {{{"s3", 0.05}}},
    {{{"lifesteal", 0.01}}},
    {{{"crit", 0.01}}},
    {{{"crit", 0.04}, {"dmg", 0.05}}},
    {{{"s3", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"lifesteal", 0.008}}},
    {{{"crit", 0.01}}},
    {{{"dmg", 0.015}}},
    {{{"speed", 0.02}}},
    {{{"s3", 0.3}, {"crit", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.15}, {"crit", 0.05}}},
}};
constexpr NodeTable k_ilusionista = {{
    {{{"cdr", 0.02}}},
    {{{"s1", 0.05}}},
    {{{"speed", 0.015}}},
    {{{"hp", 0.02}}},
    {{{"cdr", 0.02}}},
    {{{"cdr", 0.05}, {"s1", 0.1}}},
    {{{"s1", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"speed", 0.02}}},
    {{{"cdr", 0.015}}},
    {{{"dmg", 0.015}}},
    {{{"hp", 0.02}}},
    {{{"s1", 0.25}, {"cdr", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.13}, {"speed", 0.06}}},
}};
// Nodes 10 to 14 of the two cleric branches follow the shape of the other classes' branches:
// a 1.5% damage node, a three-point node, a two-effect keystone, a 1.5% damage node and a
// two-effect capstone.
constexpr NodeTable k_sacerdote = {{
    {{{"regen", 1.0}}},
    {{{"hp", 0.02}}},
    {{{"s0", 0.05}}},
    {{{"cdr", 0.02}}},
    {{{"regen", 1.0}}},
    {{{"regen", 3.0}, {"hp", 0.06}}},
    {{{"s0", 0.04}}},
    {{{"hp", 0.015}}},
    {{{"regen", 1.0}}},
    {{{"cdr", 0.015}}},
    {{{"dmg", 0.015}}},
    {{{"hp", 0.02}}},
    {{{"s0", 0.25}, {"regen", 4.0}}},
    {{{"dmg", 0.015}}},
    {{{"hp", 0.14}, {"regen", 5.0}}},
}};
constexpr NodeTable k_inquisidor = {{
    {{{"dmg", 0.02}}},
    {{{"s2", 0.05}}},
    {{{"crit", 0.01}}},
    {{{"armor", 0.03}}},
    {{{"s2", 0.04}}},
    {{{"dmg", 0.06}, {"crit", 0.03}}},
    {{{"s2", 0.04}}},
    {{{"dmg", 0.015}}},
    {{{"armor", 0.03}}},
    {{{"crit", 0.01}}},
    {{{"dmg", 0.015}}},
    {{{"crit", 0.015}}},
    {{{"s2", 0.25}, {"dmg", 0.06}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.15}, {"crit", 0.05}}},
}};
// Nodes 5 and 14 hold two equal values, so main_key takes the one written first, dmg; swapping the
// pair would change the icon.
constexpr NodeTable k_core = {{
    {{{"dmg", 0.02}}},
    {{{"hp", 0.02}}},
    {{{"crit", 0.01}}},
    {{{"cdr", 0.02}}},
    {{{"speed", 0.015}}},
    {{{"dmg", 0.05}, {"hp", 0.05}}},
    {{{"armor", 0.03}}},
    {{{"dmg", 0.015}}},
    {{{"regen", 1.0}}},
    {{{"hp", 0.02}}},
    {{{"crit", 0.01}}},
    {{{"lifesteal", 0.01}}},
    {{{"dmg", 0.06}, {"crit", 0.04}, {"cdr", 0.05}}},
    {{{"dmg", 0.015}}},
    {{{"dmg", 0.12}, {"hp", 0.12}}},
}};
// The two rows of a class must be adjacent and start at an even index, since specs_of steps
// through the table in pairs. Their order matters too: the first row becomes branch "_a" and the
// second "_b", so swapping them makes existing node ids point at the other specialisation's
// talents. The description is plain text, not built from the effects at the end of the row, so
// "+20% de armadura" and the 0.2 of armor have to be edited together.
constexpr SpecDef kSpecs[] = {
    {"guardiao", "bastiao", "Bastião",
     "+20% de armadura e +15% de vida. Provocar reduz 60% do dano recebido.",
     {"Muralha Viva", "Fortaleza", "Inabalável"}, &k_bastiao, {{{"hp", 0.15}, {"armor", 0.2}}}},
    {"guardiao", "paladino", "Paladino", "+10% de dano e cada golpe do martelo cura 2% da vida.",
     {"Martelo Bento", "Cruzada", "Avatar da Luz"}, &k_paladino, {{{"dmg", 0.1}, {}}}},
    {"arcanista", "piromante", "Piromante",
     "Queimaduras 50% mais fortes, Bola de Fogo com área maior e magias de fogo +20%.",
     {"Chama Viva", "Inferno", "Sol Negro"}, &k_piromante, {}},
    {"arcanista", "criomante", "Criomante",
     "Congelamento dura +1 s e inimigos congelados sofrem +25% de dano.",
     {"Inverno", "Zero Absoluto", "Era do Gelo"}, &k_criomante, {}},
    {"cacador", "atirador", "Atirador", "+15% de crítico e as flechas normais atravessam inimigos.",
     {"Mira Fina", "Tempestade", "Olho de Águia"}, &k_atirador, {{{"crit", 0.15}, {}}}},
    {"cacador", "domador", "Domador", "Um lobo espiritual acompanha e luta ao seu lado.",
     {"Matilha", "Vínculo", "Rei das Feras"}, &k_domador, {}},
    {"berserker", "furia", "Fúria", "Fúria acumula até 15 cargas e cada uma dá +4% de dano.",
     {"Sangue Quente", "Frenesi", "Carnificina"}, &k_furia, {}},
    {"berserker", "quebra_escudo", "Quebra-Escudo",
     "+20% de dano contra chefes; golpes têm 10% de chance de atordoar.",
     {"Machado Pesado", "Esmagador", "Rompe-Muralhas"}, &k_quebra_escudo, {}},
    {"sombra", "assassino", "Assassino", "Golpes pelas costas causam 2x de dano e +10% de crítico.",
     {"Lâmina Oculta", "Pontos Vitais", "Mil Lâminas"}, &k_assassino, {{{"crit", 0.1}, {}}}},
    {"sombra", "ilusionista", "Ilusionista",
     "Véu das Sombras dura +2 s; Passo Sombrio confunde (deixa lentos) os inimigos em volta.",
     {"Névoa", "Sombra Dupla", "Mestre das Ilusões"}, &k_ilusionista, {}},
    {"clerigo", "sacerdote", "Sacerdote", "Curas 40% mais fortes e +5 de regeneração de vida.",
     {"Graça", "Devoção", "Santo"}, &k_sacerdote, {{{"regen", 5.0}, {}}}},
    {"clerigo", "inquisidor", "Inquisidor", "+20% de dano; o Martelo Sagrado atordoa +1 s e queima.",
     {"Zelo", "Julgamento", "Ira Divina"}, &k_inquisidor, {{{"dmg", 0.2}, {}}}},
};

// Branch colours: green for the first specialisation, gold for the core, red for the second.
const glm::vec3 kFirstColor{0.35f, 0.95f, 0.4f};
const glm::vec3 kCoreColor{1.0f, 0.85f, 0.2f};
const glm::vec3 kSecondColor{1.0f, 0.25f, 0.25f};

// Turns the fixed-size rows into lists that own their strings. Every row yields one entry, even if
// it has no effects, so the index in the result is still the node number.
std::vector<EffectMap> to_maps(const NodeTable& table) {
  std::vector<EffectMap> out;
  for (const NodeEffects& n : table) {
    EffectMap m;
    // Unused slots of the fixed array have an empty id and are dropped; otherwise they would
    // compete in main_key and add text to the description.
    for (const EffectDef& e : n.e)
      if (!e.k.empty()) m.emplace_back(std::string(e.k), e.v);
    out.push_back(std::move(m));
  }
  return out;
}

TalentBranch make_branch(std::string name, std::string spec, glm::vec3 color, std::string_view prefix,
                         const NodeTable& table, std::span<const std::string_view> keys) {
  // The vector from to_maps is a temporary that lives until this full expression ends, long enough
  // for the span build_branch reads; the nodes keep their own copies.
  return {std::move(name), std::move(spec), color, build_branch(prefix, to_maps(table), keys)};
}

// Finished trees by class id. The lock guards the map, and std::less<> lets it be searched with a
// string_view without building a string.
struct TreeCache {
  std::mutex lock;
  std::map<std::string, std::vector<TalentBranch>, std::less<>> trees;
};

// A function-local static is created on first use, and the language makes that creation
// thread-safe.
TreeCache& cache() {
  static TreeCache c;
  return c;
}

}  // namespace

std::span<const ShapeRow, kBranchNodes> talent_shape() { return std::span<const ShapeRow, kBranchNodes>(kShape); }

// Compares only the first row of each pair and returns both rows, or an empty span for an unknown
// class.
std::span<const SpecDef> specs_of(std::string_view class_id) {
  for (size_t i = 0; i + 1 < std::size(kSpecs); i += 2)
    if (kSpecs[i].cls == class_id) return std::span<const SpecDef>(&kSpecs[i], 2);
  return {};
}

// Searches only the given class's pair, so "furia" asked for under "guardiao" gives nullptr.
const SpecDef* find_spec(std::string_view class_id, std::string_view spec_id) {
  return find_by_id(specs_of(class_id), spec_id);
}

// One point for each level after the first: level 10 gives 9, and level 1 or below gives 0.
int points_for_level(int level) { return level > 1 ? level - 1 : 0; }

// Picks the effect with the greatest weight, which becomes the node's icon and decides its name.
// Ties keep the earlier effect, and an empty list gives an empty string.
std::string main_key(const EffectMap& eff) {
  std::string best;
  double best_w = 0.0;
  for (const auto& [k, v] : eff) {
    // Dividing regen by 10 brings its flat amounts near the fractions of the others. In node 14 of
    // k_sacerdote, regen 5.0 weighs 0.5 and beats hp at 0.14; a regen of 1.0 weighs 0.1 and would
    // lose to it.
    const double w = k == "regen" ? v / 10.0 : v;
    // The empty test accepts the first effect whatever its weight, so a list holding only zeros
    // still gets a key.
    if (best.empty() || w > best_w) {
      best = k;
      best_w = w;
    }
  }
  return best;
}

// Joins the effects with commas in list order, each with a leading plus. A fraction is shown as a
// percentage, so 0.15 of hp is passed on as 15.
std::string eff_text(const EffectMap& eff) {
  std::string out;
  for (const auto& [k, v] : eff) {
    const std::string num = short_decimal(k == "regen" ? v : v * 100.0);
    // An id without a format is not an error: the text falls back to the raw id followed by the
    // number.
    const std::string_view fmt = lookup(kEffDesc, k);
    if (!out.empty()) out += ", ";
    out += "+";
    out += fmt.empty() ? k + " " + num : fill(fmt, {num});
  }
  return out;
}

// Makes one node per shape row, whatever the length of effs: missing entries become nodes without
// effects and extra ones are ignored.
std::vector<TalentNode> build_branch(std::string_view prefix, std::span<const EffectMap> effs,
                                     std::span<const std::string_view> keys) {
  std::vector<TalentNode> nodes;
  std::map<std::string, int, std::less<>> seen;  // earlier ordinary nodes per main id
  size_t next_key = 0;
  const std::string pre(prefix);
  for (int i = 0; i < kBranchNodes; ++i) {
    const ShapeRow& row = kShape[i];
    TalentNode n;
    n.eff = size_t(i) < effs.size() ? effs[size_t(i)] : EffectMap{};
    n.icon = main_key(n.eff);
    if (row.shape == 'd') {
      // Keystones beyond the last key name reuse it. The empty check must come first, because
      // size() - 1 would wrap around on an empty span.
      if (!keys.empty()) n.name = std::string(keys[std::min(next_key, keys.size() - 1)]);
      ++next_key;
    } else {
      n.name = std::string(lookup(kSkillNames, n.icon));
      if (n.name.empty()) {
        // Counts only ordinary nodes of this branch, as keystones take the other path and the map
        // is local. In k_domador the dmg nodes 0, 7, 10 and 13 become "Força Bruta", "Golpes
        // Firmes", "Fúria Contida" and "Força Bruta II"; keystones 5 and 12 do not use up a name.
        const int count = seen[n.icon]++;
        n.name = "Talento";
        for (const EffNames& en : kEffNames)
          if (en.k == n.icon) n.name = std::string(en.names[count % 3]) + (count >= 3 ? " II" : "");
      }
    }
    n.id = pre + "_" + whole(i);
    // Built the same way as the id above, so that it equals the parent's id exactly; the root has
    // an empty requirement. Change both lines together.
    n.req = row.parent < 0 ? std::string() : pre + "_" + whole(row.parent);
    n.max = row.max;
    n.lvl = row.lvl;
    n.shape = std::string(1, row.shape);
    n.x = row.x;
    n.y = row.y;
    // The effect is stated for a single point, so nodes that take several say "(por ponto)": node
    // 0 of k_bastiao, with 0.03 of armor and a maximum of 3, describes 3% a point.
    n.desc = (row.shape == 'd' ? "Pedra-chave: " : "") + eff_text(n.eff) + (row.max > 1 ? " (por ponto)" : "");
    nodes.push_back(std::move(n));
  }
  return nodes;
}

// Returns the branches in a fixed order: first specialisation, core, second specialisation. An
// unknown class gets a shared empty list.
const std::vector<TalentBranch>& branches(std::string_view class_id) {
  static const std::vector<TalentBranch> kNone;
  auto sp = specs_of(class_id);
  // Checked before the cache is touched, so unknown class ids leave no entries in it.
  if (sp.size() != 2) return kNone;
  TreeCache& c = cache();
  // Held through the build as well, so two threads asking for the same class cannot both build it.
  // The mutex is not recursive: nothing called below may call branches().
  std::lock_guard<std::mutex> guard(c.lock);
  auto found = c.trees.find(class_id);
  if (found != c.trees.end()) return found->second;
  const std::string cls(class_id);
  std::vector<TalentBranch> tree;
  tree.push_back(make_branch(std::string(sp[0].name), std::string(sp[0].id), kFirstColor, cls + "_a",
                             *sp[0].eff, sp[0].keys));
  // The prefix is "core" for every class, so core node ids are the same in all trees, although
  // each tree has its own copy of the nodes.
  tree.push_back(make_branch("Fundamentos", "", kCoreColor, "core", k_core, kCoreKeys));
  tree.push_back(make_branch(std::string(sp[1].name), std::string(sp[1].id), kSecondColor, cls + "_b",
                             *sp[1].eff, sp[1].keys));
  // std::map never moves its values, so the returned reference stays valid.
  return c.trees.emplace(cls, std::move(tree)).first->second;
}

// Builds the class's tree if this is the first request for it. The pointer leads into the cached
// tree and outlives the call. A core id is found under any known class, but an id of another
// class's specialisation gives nullptr.
const TalentNode* find_talent(std::string_view class_id, std::string_view talent_id) {
  for (const TalentBranch& b : branches(class_id))
    for (const TalentNode& n : b.talents)
      if (n.id == talent_id) return &n;
  return nullptr;
}

}  // namespace vo::data
