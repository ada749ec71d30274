/*
 * Describes mounts as data and composes their box models by rule. An id is matched exactly against
 * separate tables for the catalogue, the looks, the skins and the two build lists. layout() takes
 * colours and a look word from them, sizes the body by build, lays down a common four-legged base,
 * adds the extras of the look and ends with the legs on their joints. Positions have the ground at
 * y 0 and the head toward negative z. An id in no table still yields a plain brown mount of normal
 * build.
 */
#include "game/models/mounts.h"

#include <cmath>

namespace vo::models::mounts {

namespace {

// Lookups hand out pointers into this vector, which hold because it is never changed. A new mount
// needs its row here and, for colours or extras, one in kLooks or kSkins.
const std::vector<Entry> kList = {
    {"cavalo", "Cavalo Baio", "Grátis a partir do nível 10 (janela de Montarias)", 0, 10},
    {"corcel", "Corcel de Valmont", "Loja de Valmont (reputação Honrado)"},
    {"cervo", "Cervo de Folhas", "Loja de Sylvar (reputação Honrado)"},
    {"carneiro", "Carneiro de Pedra", "Loja de Khazrun (reputação Honrado)"},
    {"lobo_cristal", "Lobo de Cristal", "Raro: cai do Arauto do Vazio (raide)"},
    {"espectral", "Cavalo Espectral", "Loja (Cristais)"},
    {"javali", "Javali de Guerra", "Loja (Cristais)"},
    {"lobo_sombra", "Lobo Sombrio", "Passe de Temporada (trilha paga, nível 22)"},
    {"tigre", "Tigre Dente-de-Sabre", "História: fim do Capítulo V (Planícies Douradas)"},
    {"camelo", "Camelo das Areias", "História: fim do Capítulo VI (Deserto Rubro)"},
    {"mamute_m", "Mamute de Guerra", "História: fim do Capítulo VII (Floresta Ancestral)"},
    {"lagarto", "Lagarto da Selva", "História: fim do Capítulo VIII (Cânions de Ocre)"},
    {"pesadelo", "Corcel Pesadelo", "História: fim do Capítulo IX (Necrópole)"},
    {"grifo", "Grifo Dourado", "História: fim do Capítulo X (Coração do Vazio)"},
    {"salamandra_m", "Salamandra de Fogo", "Loja (Cristais)"},
    {"unicornio", "Unicórnio Celeste", "Loja (Cristais)"},
    {"corcel_gelo", "Corcel Glacial", "Loja (Cristais)"},
    {"tigre_neve", "Tigre das Neves", "Loja (Cristais)"},
    {"grifo_vazio", "Grifo do Vazio", "Loja (Cristais)"},
    {"draco_lava", "Draco de Lava", "Loja (Cristais)"},
    {"cervo_lunar", "Cervo Lunar", "Loja (Cristais)"},
    {"unicornio_sombra", "Unicórnio Sombrio", "Passe de Temporada (trilha paga, nível 40)"},
    {"lobo_dourado", "Lobo Dourado", "Caixa da Temporada (raro)"},
};

struct Look {
  const char* id;
  const char* look;
  Color body, mane;
};
// The first catalogue entry, cavalo, has no row: it keeps the brown defaults of layout() and gets
// no extras.
const Look kLooks[] = {
    {"corcel", "barding", rgb(0.92f, 0.92f, 0.9f), rgb(0.75f, 0.6f, 0.3f)},
    {"cervo", "antlers", rgb(0.55f, 0.38f, 0.22f), rgb(0.35f, 0.6f, 0.25f)},
    {"carneiro", "horns", rgb(0.82f, 0.8f, 0.74f), rgb(0.45f, 0.42f, 0.4f)},
    {"lobo_cristal", "crystal", rgb(0.6f, 0.75f, 1.0f), rgb(0.85f, 0.65f, 1.0f)},
    {"lobo_sombra", "shadow", rgb(0.16f, 0.15f, 0.2f), rgb(0.35f, 0.1f, 0.12f)},
    {"espectral", "ghost", rgb(0.7f, 0.9f, 0.95f), rgb(0.45f, 1.0f, 0.9f)},
    {"javali", "tusks", rgb(0.42f, 0.28f, 0.18f), rgb(0.22f, 0.15f, 0.1f)},
    {"tigre", "tiger", rgb(0.92f, 0.55f, 0.18f), rgb(0.95f, 0.92f, 0.85f)},
    {"camelo", "hump", rgb(0.82f, 0.66f, 0.42f), rgb(0.6f, 0.45f, 0.28f)},
    {"mamute_m", "mammoth", rgb(0.45f, 0.3f, 0.2f), rgb(0.32f, 0.2f, 0.12f)},
    {"lagarto", "frill", rgb(0.3f, 0.6f, 0.28f), rgb(0.95f, 0.5f, 0.2f)},
    {"pesadelo", "fire", rgb(0.08f, 0.07f, 0.1f), rgb(1.0f, 0.45f, 0.1f)},
    {"grifo", "griffin", rgb(0.85f, 0.65f, 0.3f), rgb(0.95f, 0.95f, 0.9f)},
    {"salamandra_m", "embers", rgb(0.75f, 0.2f, 0.08f), rgb(1.0f, 0.7f, 0.15f)},
    {"unicornio", "unicorn", rgb(0.97f, 0.97f, 1.0f), rgb(0.75f, 0.6f, 1.0f)},
};
// A skin reuses a look word with new colours, but the build does not come along: tigre_neve draws
// the tiger's stripes and still needs its own entry in kLow.
const Skin kSkins[] = {
    {"corcel_gelo", "crystal", rgb(0.7f, 0.88f, 1.0f), rgb(0.95f, 1.0f, 1.0f)},
    {"tigre_neve", "tiger", rgb(0.95f, 0.95f, 0.97f), rgb(0.15f, 0.15f, 0.2f)},
    {"grifo_vazio", "griffin", rgb(0.25f, 0.14f, 0.4f), rgb(0.75f, 0.45f, 1.0f)},
    {"draco_lava", "frill", rgb(0.25f, 0.08f, 0.06f), rgb(1.0f, 0.45f, 0.1f)},
    {"cervo_lunar", "antlers", rgb(0.75f, 0.78f, 0.9f), rgb(0.55f, 0.75f, 1.0f)},
    {"unicornio_sombra", "unicorn", rgb(0.12f, 0.1f, 0.16f), rgb(0.9f, 0.2f, 0.35f)},
    {"lobo_dourado", "crystal", rgb(0.95f, 0.75f, 0.3f), rgb(1.0f, 0.95f, 0.7f)},
};

enum class Build { Low, Normal, Big };
// kLow is asked first, so an id in both lists would count as low.
Build build_of(std::string_view id) { return is_low(id) ? Build::Low : is_big(id) ? Build::Big : Build::Normal; }
// Height of the hip joints above the ground; the body and everything on it are placed from here.
float leg_h_of(Build b) { return b == Build::Low ? 0.5f : b == Build::Big ? 0.78f : 0.62f; }

}  // namespace

// The size must equal the number of ids, here and in kBig: a spare element would be a null
// pointer, which the string comparison can't take.
const char* const kLow[10] = {"carneiro", "lobo_cristal", "lobo_sombra", "javali",     "tigre",
                              "lagarto",  "salamandra_m", "tigre_neve",  "draco_lava", "lobo_dourado"};
const char* const kBig[4] = {"mamute_m", "camelo", "grifo", "grifo_vazio"};

// Ordered left leg, right leg, left arm, right arm, as rider_pose() pairs them. The z turns have
// opposite signs on the two sides, which spreads the legs.
const glm::vec3 kRiderPose[4] = {{-0.35f, 0, -1.0f}, {-0.35f, 0, 1.0f}, {-0.75f, 0, 0.15f}, {-0.75f, 0, -0.15f}};

const std::vector<Entry>& list() { return kList; }
const Entry* find(std::string_view id) {
  for (const auto& e : kList)
    if (id == e.id) return &e;
  return nullptr;
}
bool is_low(std::string_view id) {
  for (const char* s : kLow)
    if (id == s) return true;
  return false;
}
bool is_big(std::string_view id) {
  for (const char* s : kBig)
    if (id == s) return true;
  return false;
}
const Skin* skin(std::string_view id) {
  for (const auto& s : kSkins)
    if (id == s.id) return &s;
  return nullptr;
}

float saddle_top(std::string_view id) {
  Build b = build_of(id);
  return (leg_h_of(b) + 0.22f + (b == Build::Big ? 0.34f : 0.29f)) * kScale;
}
// Fixed numbers per build: they don't follow leg_h_of() and are not multiplied by kScale here.
float seat_height(std::string_view id) {
  Build b = build_of(id);
  return b == Build::Low ? 0.78f : b == Build::Big ? 1.1f : 0.9f;
}

Model layout(std::string_view id) {
  Model m;
  Color body = rgb(0.6f, 0.4f, 0.22f), mane = rgb(0.2f, 0.14f, 0.1f);
  std::string look;
  for (const auto& l : kLooks)
    if (id == l.id) body = l.body, mane = l.mane, look = l.look;
  // Runs after the kLooks search, so a skin would win for an id found in both.
  if (const Skin* s = skin(id)) body = s->body, mane = s->mane, look = s->look;
  m.look = look;
  Color dark = darken(body, 0.25f);
  Build b = build_of(id);
  // The body centre is 0.22 above the hips, a little less than half the body height, so the body
  // covers the leg tops: for a normal build its underside is at 0.84 - 0.225 = 0.615 and the hips
  // at 0.62.
  float leg_h = leg_h_of(b), by = leg_h + 0.22f;
  glm::vec3 body_box = b == Build::Big ? glm::vec3(0.75f, 0.55f, 1.35f) : glm::vec3(0.55f, 0.45f, 1.25f);
  float neck_tilt = b == Build::Low ? -0.2f : -0.45f;
  float lw = b == Build::Big ? 0.2f : 0.13f;
  // Keeps the legs under the body: on a big mount 0.2475 plus half a leg, 0.1, stays within the
  // half width of 0.375.
  float lx = body_box.x * 0.33f;

  // Here the colour comes before the turn, while Box stores the turn first. Joint -1 means a
  // position in mount space; 0 to 3 mean one relative to that joint.
  auto add = [&](glm::vec3 size, glm::vec3 pos, Color c, glm::vec3 turn = glm::vec3(0),
                 glm::vec3 emission = glm::vec3(0), int joint = -1) {
    m.boxes.push_back({size, pos, turn, c, emission, 1.0f, joint});
  };
  auto ec = [](Color c, float k) { return glm::vec3(c.r, c.g, c.b) * k; };

  add(body_box, {0, by, 0}, body);
  add({0.3f, 0.55f, 0.3f}, {0, by + 0.38f, -0.55f}, body, {neck_tilt, 0, 0});
  add({0.3f, 0.3f, 0.5f}, {0, by + 0.62f, -0.8f}, body);
  add({0.24f, 0.2f, 0.2f}, {0, by + 0.55f, -1.08f}, dark);
  // Each pass makes an eye and an ear. The eye's centre at 1.6 * 0.09 = 0.144 lets its 0.05 wide
  // box stick out of the head, whose side is at 0.15.
  for (float x : {-0.09f, 0.09f}) {
    glm::vec3 em = look == "crystal" ? ec(rgb(0.7f, 0.4f, 1.0f), 2.0f) : glm::vec3(0);
    add({0.05f, 0.05f, 0.03f}, {1.6f * x, by + 0.68f, -0.98f}, rgb(0.08f, 0.06f, 0.05f), {}, em);
    add({0.07f, 0.14f, 0.06f}, {x, by + 0.85f, -0.68f}, body);
  }
  add({0.1f, 0.2f, 0.55f}, {0, by + 0.6f, -0.5f}, mane);
  add({0.12f, 0.45f, 0.12f}, {0, by - 0.05f, 0.68f}, mane, {0.4f, 0, 0});
  add({0.6f, 0.08f, 0.45f}, {0, by + 0.25f, 0.05f}, rgb(0.4f, 0.22f, 0.12f));
  add({0.62f, 0.05f, 0.08f}, {0, by + 0.27f, 0.05f}, rgb(0.9f, 0.75f, 0.3f));

  // At most one branch adds extras. A look word without a branch adds nothing here, and a misspelt
  // one would go unnoticed.
  if (look == "barding") {
    add({0.6f, 0.25f, 0.9f}, {0, by - 0.05f, 0}, rgb(0.25f, 0.32f, 0.6f));
    add({0.32f, 0.12f, 0.35f}, {0, by + 0.78f, -0.8f}, rgb(0.75f, 0.78f, 0.85f));
  } else if (look == "antlers") {
    // The sign mirrors the position in x and the turn about z together; flipping just one would
    // lean both antlers the same way.
    for (float s : {-1.0f, 1.0f}) {
      Color bone = rgb(0.85f, 0.8f, 0.65f);
      add({0.05f, 0.45f, 0.05f}, {0.12f * s, by + 1.0f, -0.72f}, bone, {0, 0, -0.4f * s});
      add({0.05f, 0.22f, 0.05f}, {0.25f * s, by + 1.15f, -0.62f}, bone, {0, 0, -0.9f * s});
      add({0.12f, 0.08f, 0.12f}, {0.3f * s, by + 1.25f, -0.7f}, mane, {0, 0.6f, 0});
    }
  } else if (look == "horns") {
    for (float s : {-1.0f, 1.0f}) {
      Color horn = rgb(0.55f, 0.45f, 0.32f);
      add({0.12f, 0.12f, 0.3f}, {0.2f * s, by + 0.75f, -0.7f}, horn, {0, 0.6f * s, 0});
      add({0.1f, 0.18f, 0.1f}, {0.28f * s, by + 0.62f, -0.58f}, horn);
    }
    add({0.62f, 0.3f, 1.0f}, {0, by + 0.05f, 0}, rgb(0.92f, 0.9f, 0.85f));
  } else if (look == "crystal") {
    for (int i = 0; i < 4; ++i)
      add({0.1f, 0.3f, 0.1f}, {0, by + 0.32f, -0.4f + 0.25f * i}, mane, {0.3f, 0, 0},
          ec(rgb(0.6f, 0.35f, 1.0f), 1.2f));
  } else if (look == "shadow") {
    for (int i = 0; i < 3; ++i)
      add({0.08f, 0.22f, 0.08f}, {0, by + 0.3f, -0.3f + 0.25f * i}, mane, {0.4f, 0, 0});
    // These eyes cover the dark ones of the base: 0.01 wider and 0.01 further forward, so the two
    // front faces don't coincide. The fire look does the same.
    for (float x : {-0.09f, 0.09f})
      add({0.06f, 0.05f, 0.03f}, {1.6f * x, by + 0.68f, -0.99f}, rgb(1.0f, 0.2f, 0.15f), {},
          ec(rgb(1.0f, 0.15f, 0.1f), 2.0f));
  } else if (look == "tusks") {
    for (float s : {-1.0f, 1.0f})
      add({0.06f, 0.06f, 0.2f}, {0.14f * s, by + 0.5f, -1.15f}, rgb(0.95f, 0.92f, 0.82f), {-0.6f, 0, 0});
    add({0.6f, 0.22f, 0.85f}, {0, by + 0.12f, 0}, rgb(0.5f, 0.15f, 0.12f));
    add({0.62f, 0.06f, 0.87f}, {0, by + 0.24f, 0}, rgb(0.85f, 0.7f, 0.3f));
  } else if (look == "tiger") {
    // Each stripe is a slab through the whole body, 0.02 wider and 0.01 taller, so just its rim
    // shows. That fits the 0.55 wide body; inside the 0.75 of a big build the slabs would vanish.
    for (int i = 0; i < 5; ++i)
      add({0.57f, 0.46f, 0.06f}, {0, by, -0.45f + 0.22f * i}, rgb(0.12f, 0.08f, 0.06f));
    for (float s : {-1.0f, 1.0f})
      add({0.04f, 0.2f, 0.04f}, {0.07f * s, by + 0.42f, -1.12f}, rgb(0.97f, 0.95f, 0.88f), {0.15f, 0, 0});
    add({0.26f, 0.12f, 0.3f}, {0, by + 0.5f, -1.0f}, mane);
  } else if (look == "hump") {
    // The humps leave the saddle free: they end at z -0.17 and start again at 0.27, around the
    // seat's centre at 0.05.
    add({0.45f, 0.3f, 0.3f}, {0, by + 0.38f, -0.32f}, lighten(body, 0.05f));
    add({0.45f, 0.3f, 0.3f}, {0, by + 0.38f, 0.42f}, lighten(body, 0.05f));
    add({0.8f, 0.06f, 0.5f}, {0, by + 0.3f, 0.05f}, rgb(0.75f, 0.2f, 0.25f));
    add({0.82f, 0.04f, 0.08f}, {0, by + 0.32f, -0.18f}, rgb(0.95f, 0.8f, 0.3f));
  } else if (look == "mammoth") {
    // A skirt wider than the body that hangs past the hips: its lower edge is at 1.0 - 0.25 -
    // 0.125 = 0.625, the hips at 0.78.
    add({0.85f, 0.25f, 1.4f}, {0, by - 0.25f, 0}, mane);
    add({0.7f, 0.3f, 0.5f}, {0, by + 0.38f, -0.25f}, mane);
    add({0.14f, 0.55f, 0.14f}, {0, by + 0.25f, -1.18f}, darken(body, 0.1f), {0.2f, 0, 0});
    for (float s : {-1.0f, 1.0f})
      add({0.07f, 0.07f, 0.55f}, {0.18f * s, by + 0.35f, -1.25f}, rgb(0.96f, 0.93f, 0.82f), {-0.5f, 0, 0});
    add({0.9f, 0.08f, 0.6f}, {0, by + 0.32f, 0.05f}, rgb(0.3f, 0.35f, 0.6f));
  } else if (look == "frill") {
    add({0.62f, 0.36f, 0.06f}, {0, by + 0.68f, -0.6f}, mane);
    for (int i = 0; i < 5; ++i)
      add({0.06f, 0.16f, 0.08f}, {0, by + 0.28f, -0.4f + 0.22f * i}, darken(mane, 0.1f), {0.3f, 0, 0});
  } else if (look == "fire") {
    // Each flame sits 0.05 lower and 0.12 further back than the one before, from the head down the
    // neck.
    for (int i = 0; i < 5; ++i)
      add({0.12f, 0.2f, 0.12f}, {0, by + 0.72f - 0.05f * i, -0.68f + 0.12f * i}, mane, {},
          ec(rgb(1.0f, 0.45f, 0.1f), 2.0f));
    add({0.14f, 0.5f, 0.14f}, {0, by, 0.72f}, mane, {}, ec(rgb(1.0f, 0.4f, 0.08f), 2.0f));
    for (float x : {-0.09f, 0.09f})
      add({0.06f, 0.05f, 0.03f}, {1.6f * x, by + 0.68f, -0.99f}, rgb(1.0f, 0.5f, 0.1f), {},
          ec(rgb(1.0f, 0.4f, 0.1f), 2.5f));
  } else if (look == "griffin") {
    add({0.36f, 0.34f, 0.4f}, {0, by + 0.66f, -0.82f}, mane);
    add({0.14f, 0.12f, 0.22f}, {0, by + 0.6f, -1.08f}, rgb(0.95f, 0.75f, 0.2f), {0.4f, 0, 0});
    // Three slabs a side form a wing. Going outward they get shorter, higher, steeper and lighter:
    // widths 0.75, 0.6 and 0.45 at x 0.55, 0.67 and 0.79.
    for (float s : {-1.0f, 1.0f})
      for (int i = 0; i < 3; ++i)
        add({0.75f - 0.15f * i, 0.06f, 0.32f},
            {s * (0.55f + 0.12f * i), by + 0.42f + 0.1f * i, 0.05f + 0.12f * i},
            lighten(body, 0.08f * i), {0, 0, s * (0.35f + 0.1f * i)});
  } else if (look == "embers") {
    for (int i = 0; i < 6; ++i)
      add({0.08f, 0.18f, 0.08f}, {0, by + 0.3f, -0.5f + 0.2f * i}, mane, {},
          ec(rgb(1.0f, 0.55f, 0.1f), 2.0f));
  } else if (look == "unicorn") {
    add({0.05f, 0.38f, 0.05f}, {0, by + 0.95f, -0.92f}, rgb(1.0f, 0.9f, 0.5f), {-0.5f, 0, 0},
        ec(rgb(1.0f, 0.85f, 0.4f), 1.5f));
    // Fixed colours, so a unicorn skin changes the plain mane box but not these locks.
    const Color locks[5] = {rgb(1.0f, 0.45f, 0.5f), rgb(1.0f, 0.75f, 0.35f), rgb(0.6f, 0.95f, 0.55f),
                            rgb(0.5f, 0.75f, 1.0f), rgb(0.78f, 0.55f, 1.0f)};
    for (int i = 0; i < 5; ++i)
      add({0.11f, 0.18f, 0.11f}, {0, by + 0.66f - 0.04f * i, -0.68f + 0.12f * i}, locks[i]);
  }

  // Front left, front right, back left, back right: the joint order that build() returns to its
  // callers. The second component becomes z.
  const glm::vec2 corners[4] = {{-lx, -0.45f}, {lx, -0.45f}, {-lx, 0.45f}, {lx, 0.45f}};
  for (int j = 0; j < 4; ++j) {
    m.joints[size_t(j)] = {corners[j].x, leg_h, corners[j].y};
    // Centred half a leg below the joint, so a turn of the joint swings the leg from the hip. With
    // 0.62 the box runs from the joint down to the ground.
    add({lw, leg_h, lw}, {0, -leg_h / 2, 0}, dark, {}, {}, j);
    // The hoof's centre is half its height above the ground, and its extra 0.02 of width encloses
    // the end of the leg.
    add({lw + 0.02f, 0.08f, lw + 0.02f}, {0, -leg_h + 0.04f, 0}, rgb(0.15f, 0.12f, 0.1f), {}, {}, j);
  }
  // Runs last so that it reaches the legs too, and replaces any emission set before. build()
  // switches to alpha blending for the 0.7.
  if (look == "ghost")
    for (Box& bx : m.boxes) {
      bx.alpha = 0.7f;
      bx.emission = ec(rgb(0.35f, 0.9f, 0.85f), 0.6f);
    }
  return m;
}

}  // namespace vo::models::mounts
