// Talent trees: per class a branch for each of its two specialisations and the shared core
// branch, fifteen nodes each in one layout. The node records are built once and shared
// read-only for the rest of the run.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace vo::data {

inline constexpr int kSpecLevel = 20;
inline constexpr int kBranchNodes = 15;

// Effect id -> value per point, in display order.
using EffectMap = std::vector<std::pair<std::string, double>>;

struct TalentNode {
  std::string id;    // prefix "_" index: core_7, guardiao_a_12
  std::string name;
  int max = 1;
  int lvl = 1;
  std::string req;   // id of the node it hangs from; "" for the root
  std::string shape; // "c" ordinary node, "d" keystone
  double x = 0.0, y = 0.0;
  EffectMap eff;
  std::string icon;  // main effect id
  std::string desc;
};

struct TalentBranch {
  std::string name;
  std::string spec;  // empty on the core branch
  glm::vec3 color;
  std::vector<TalentNode> talents;
};

struct EffectDef {
  std::string_view k;
  double v;
};
// Up to three effects of one node; an empty id ends the list.
struct NodeEffects {
  EffectDef e[3];
};

struct SpecDef {
  std::string_view cls;
  std::string_view id;
  std::string_view name;
  std::string_view desc;
  std::array<std::string_view, 3> keys;
  const std::array<NodeEffects, kBranchNodes>* eff;
  // The plain stat part of the passive, in talent effect units.
  std::array<EffectDef, 2> passive;
};

struct ShapeRow {
  int parent;  // -1 for the root
  int lvl;
  int max;
  char shape;
  double x, y;
};

std::span<const ShapeRow, kBranchNodes> talent_shape();
// The two specialisations of a class (first, second); empty for an unknown class.
std::span<const SpecDef> specs_of(std::string_view class_id);
const SpecDef* find_spec(std::string_view class_id, std::string_view spec_id);

// First specialisation, core, second specialisation; empty for an unknown class.
const std::vector<TalentBranch>& branches(std::string_view class_id);
// The node with that id in the class's tree, or nullptr.
const TalentNode* find_talent(std::string_view class_id, std::string_view talent_id);
inline const TalentNode* find(std::string_view class_id, std::string_view talent_id) {
  return find_talent(class_id, talent_id);
}
int points_for_level(int level);
std::string eff_text(const EffectMap& eff);
std::string main_key(const EffectMap& eff);
std::vector<TalentNode> build_branch(std::string_view prefix, std::span<const EffectMap> effs,
                                     std::span<const std::string_view> keys);

}  // namespace vo::data
