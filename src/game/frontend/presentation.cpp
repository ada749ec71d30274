/*
 * Answers questions about a class id from two sources: the constant table below for colours, tags
 * and the showcase look, and the game data for stats and the ultimate's text. The table lookups
 * share one linear search that gives null for an unknown id, and each caller turns that null into
 * its own fallback. No state is kept between calls.
 */
#include "game/frontend/presentation.h"

#include <algorithm>

#include "core/utf8.h"
#include "game/data/game_data.h"
#include "game/models/appearance.h"

namespace vo::frontend {

namespace {

struct Row {
  std::string_view id;
  glm::vec3 accent;
  std::string_view tags, tags_long;
  // An initializer_list does not own its pairs. The rows are braced in place inside the static
  // table, which keeps the pairs alive as long as the table; a row filled from a local list would
  // dangle.
  std::initializer_list<std::pair<std::string_view, int>> look;
  const char* sex;
};

const Row kRows[] = {
    {"guardiao", {1.0f, 0.76f, 0.3f}, "Tanque · Proteção", "LINHA DE FRENTE · PROTEÇÃO · CONTROLE",
     {{"outfit", 3}, {"hat", 2}, {"armor", 2}, {"beard", 2}, {"hair_color", 3}}, nullptr},
    {"berserker", {1.0f, 0.45f, 0.3f}, "Corpo a corpo · Fúria", "CORPO A CORPO · FÚRIA · DANO",
     {{"outfit", 1}, {"hat", 1}, {"armor", 1}, {"beard", 1}, {"hair_color", 0}, {"body", 2}}, nullptr},
    {"clerigo", {1.0f, 0.9f, 0.55f}, "Cura · Suporte", "CURA · ESCUDOS · SUPORTE",
     {{"outfit", 3}, {"hat", 1}, {"armor", 1}, {"hair_color", 4}}, "f"},
    {"arcanista", {0.5f, 0.7f, 1.0f}, "Magia · Área", "MAGIA · ÁREA · COMBOS",
     {{"outfit", 0}, {"hat", 1}, {"armor", 1}, {"beard", 3}, {"hair_color", 5}}, nullptr},
    {"cacador", {0.55f, 0.9f, 0.38f}, "Distância · Controle", "À DISTÂNCIA · MOBILIDADE · CONTROLE",
     {{"outfit", 1}, {"hat", 1}, {"armor", 1}, {"hair_color", 2}}, "f"},
    {"sombra", {0.78f, 0.52f, 1.0f}, "Assassino · Mobilidade", "FURTIVIDADE · CRÍTICOS · MOBILIDADE",
     {{"outfit", 2}, {"hat", 1}, {"armor", 1}, {"hair_color", 1}}, nullptr},
};

const Row* row(std::string_view cls) {
  for (const Row& r : kRows)
    if (r.id == cls) return &r;
  return nullptr;
}

}  // namespace

bool has_accent(std::string_view cls) { return row(cls) != nullptr; }

glm::vec3 accent(std::string_view cls, glm::vec3 fallback) {
  const Row* r = row(cls);
  return r ? r->accent : fallback;
}

std::string_view tags(std::string_view cls) {
  const Row* r = row(cls);
  return r ? r->tags : std::string_view();
}

std::string_view tags_long(std::string_view cls) {
  const Row* r = row(cls);
  return r ? r->tags_long : std::string_view();
}

Value showcase_look(std::string_view cls) {
  Value app = models::default_appearance(cls);
  // For "clerigo" the row writes outfit 3 over 0 and hair_color 4 over 3, while keys it does not
  // name, such as beard, keep the default. An unknown id gets the default unchanged.
  if (const Row* r = row(cls)) {
    for (const auto& [k, v] : r->look) app[k] = Value(v);
    if (r->sex) app["sex"] = Value(r->sex);
  }
  return app;
}

std::array<StatBar, 3> stat_bars(std::string_view cls) {
  const data::ClassDef* c = data::find_class(cls);
  auto bar = [](std::string_view label, double v, double max) {
    // Only the share is clamped, not the value. A speed of 3.1 gives 3.1 / 6.2 = 0.5; an unknown
    // class has value 0 and still shows a tenth of the bar.
    return StatBar{label, v, max, std::clamp(v / max, 0.1, 1.0)};
  };
  return {bar("Vida", c ? c->hp : 0.0, 130.0), bar("Dano", c ? c->dmg : 0.0, 16.0),
          bar("Velocidade", c ? c->speed : 0.0, 6.2)};
}

std::string ultimate_text(std::string_view cls) {
  const data::ClassDef* c = data::find_class(cls);
  if (!c) return {};
  const data::SkillDef& s = c->skills[3];
  std::string desc(s.desc);
  const std::string_view prefix = "Suprema: ";
  // The search resumes at the same position because erasing moves the following text there.
  for (size_t at = desc.find(prefix); at != std::string::npos; at = desc.find(prefix, at)) desc.erase(at, prefix.size());
  return "SUPREMA · " + utf8::to_upper(s.name) + "\n" + desc;
}

ButtonLook button_look(bool primary) {
  const glm::vec4 fill = primary ? glm::vec4(0.93f, 0.74f, 0.36f, 1) : glm::vec4(0.1f, 0.15f, 0.27f, 1);
  const glm::vec4 border = primary ? glm::vec4(1.0f, 0.88f, 0.55f, 1) : glm::vec4(0.45f, 0.42f, 0.32f, 1);
  const glm::vec4 lit{1.0f, 0.85f, 0.45f, 1};
  ButtonLook b;
  b.fill[0] = fill;
  b.fill[1] = models::lighten(fill, 0.12f);
  b.fill[2] = models::darken(fill, 0.15f);
  b.border[0] = border;
  // Hover and pressed share this border for both kinds of button, so only the fill tells those two
  // states apart.
  b.border[1] = b.border[2] = lit;
  b.text = primary ? glm::vec4(0.15f, 0.1f, 0.05f, 1) : glm::vec4(0.96f, 0.9f, 0.74f, 1);
  return b;
}

}  // namespace vo::frontend
