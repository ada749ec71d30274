// What the front-end screens show of each class: the list order, accent colours, short and long
// role tags, the showcase look, the stat bars and the ultimate's line; and the shared button
// colours of the front end.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/value.h"

namespace vo::frontend {

// The class ids in the order of the class list.
inline constexpr std::array<std::string_view, 6> ORDER{"guardiao", "berserker", "clerigo",
                                                       "arcanista", "cacador", "sombra"};

// The class's accent colour; nothing for an id outside the table.
bool has_accent(std::string_view cls);
glm::vec3 accent(std::string_view cls, glm::vec3 fallback);
std::string_view tags(std::string_view cls);
std::string_view tags_long(std::string_view cls);
// The class's default appearance with its showcase entries written over it.
Value showcase_look(std::string_view cls);

// The three stat bars of a class: label, value, maximum and the shown share (value / maximum
// clamped to 0.1..1).
struct StatBar {
  std::string_view label;
  double value, max, share;
};
std::array<StatBar, 3> stat_bars(std::string_view cls);
// "SUPREMA · NAME\ndesc" of the class's fourth skill, every "Suprema: " removed from the text.
std::string ultimate_text(std::string_view cls);

// Gold used where a class has no accent of its own.
inline constexpr glm::vec3 GOLD{0.86f, 0.68f, 0.32f};

// The shared button look of the front end: three states, primary (gold) or secondary (navy).
struct ButtonLook {
  glm::vec4 fill[3];    // normal, hover, pressed
  glm::vec4 border[3];
  glm::vec4 text;
};
ButtonLook button_look(bool primary);

}  // namespace vo::frontend
