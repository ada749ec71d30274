// The skill icons' table: for each skill id (and the dodge, potion and bow icons) the glyph drawn
// and its colour, which is also the colour of the skill's combat effects; and the basic attacks'
// icon ids by their names.
#pragma once
#include <span>
#include <string_view>

#include <glm/vec3.hpp>

namespace vo::data {

struct SkillIconDef {
  std::string_view id;
  std::string_view glyph;
  glm::vec3 color;
};

std::span<const SkillIconDef> skill_icons();
// The row of an icon id, or nullptr.
const SkillIconDef* find_skill_icon(std::string_view id);
// The icon id of a class's basic attack by its name ("Golpe" -> "golpe"); empty when unknown.
std::string_view basic_icon(std::string_view basic_name);

}  // namespace vo::data
