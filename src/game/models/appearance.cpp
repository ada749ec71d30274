/*
 * Holds the choices a character's look is made of and builds, randomises and filters the records
 * that pick from them. A record stores mostly numbers that are positions in these tables, so the
 * order of entries is part of the stored data: a new entry belongs at the end, and the fixed
 * ranges of the random draw have to follow. Per-class tables are reached through the class index
 * from the game data. Outfits also convert to and from records, with the glow as an optional part.
 * The one piece of changing state is a shared random generator behind a lock.
 */
#include "game/models/appearance.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "game/data/game_data.h"

namespace vo::models {

const char* const kSexes[2] = {"Homem", "Mulher"};
const char* const kBodies[3] = {"Magro", "Médio", "Forte"};
// random_appearance draws "hair_style" from 0 to 15, one number per entry. The ranges for body,
// beard, marks, skin, hair colour and eyes are likewise written out by hand there and do not
// follow the array lengths.
const char* const kHairStyles[16] = {
    "Curto",  "Raspado", "Moicano", "Rabo de cavalo",  "Longo",           "Tranças",
    "Coque",  "Franja",  "Espetado", "Afro",           "Ondulado",        "Lateral raspada",
    "Maria-chiquinha", "Coque samurai", "Dreads", "Careca"};
// Entry 0 has to stay the beardless one: random_appearance and row_step write 0 to remove a beard.
const char* const kBeards[8] = {"Sem barba", "Curta",      "Longa",       "Trançada",
                                "Bigode",    "Cavanhaque", "Costeletas", "Lenhador"};
// Entry 0 has to stay "Nenhuma", because random_appearance writes 0 when it gives no mark.
const char* const kMarks[8] = {"Nenhuma", "Cicatriz", "Sardas",  "Pintura de guerra",
                               "Tatuagem rúnica", "Pinta", "Olheiras", "Marca tribal"};
const int kEyeGlow[3] = {7, 8, 13};

const NamedColor kSkins[12] = {
    {"Clara", rgb(0.98f, 0.82f, 0.68f)},       {"Bege", rgb(0.94f, 0.74f, 0.58f)},
    {"Morena clara", rgb(0.84f, 0.62f, 0.45f)}, {"Morena", rgb(0.68f, 0.47f, 0.32f)},
    {"Escura", rgb(0.5f, 0.33f, 0.22f)},       {"Muito escura", rgb(0.36f, 0.24f, 0.17f)},
    {"Porcelana", rgb(1.0f, 0.88f, 0.8f)},     {"Bronzeada", rgb(0.76f, 0.55f, 0.4f)},
    {"Ébano", rgb(0.26f, 0.17f, 0.12f)},       {"Musgo (fantasia)", rgb(0.62f, 0.72f, 0.55f)},
    {"Gélida (fantasia)", rgb(0.62f, 0.7f, 0.86f)},
    {"Lavanda (fantasia)", rgb(0.72f, 0.62f, 0.82f)}};
// "hair_color" counts from 0, but "hair_tips" is drawn from 1 to 20 with 0 kept for no tips, so
// the same colour is stored one higher there.
const NamedColor kHairColors[20] = {
    {"Preto", rgb(0.15f, 0.11f, 0.09f)},       {"Castanho", rgb(0.36f, 0.22f, 0.12f)},
    {"Castanho claro", rgb(0.62f, 0.42f, 0.22f)}, {"Loiro", rgb(0.9f, 0.76f, 0.42f)},
    {"Ruivo", rgb(0.84f, 0.36f, 0.14f)},       {"Branco", rgb(0.92f, 0.92f, 0.9f)},
    {"Grisalho", rgb(0.55f, 0.55f, 0.58f)},    {"Violeta", rgb(0.5f, 0.3f, 0.75f)},
    {"Platinado", rgb(0.96f, 0.94f, 0.82f)},   {"Mel", rgb(0.78f, 0.58f, 0.3f)},
    {"Chocolate", rgb(0.25f, 0.14f, 0.08f)},   {"Cobre", rgb(0.6f, 0.26f, 0.12f)},
    {"Azul", rgb(0.2f, 0.4f, 0.85f)},          {"Verde", rgb(0.2f, 0.62f, 0.32f)},
    {"Rosa", rgb(0.95f, 0.45f, 0.65f)},        {"Laranja", rgb(0.95f, 0.55f, 0.15f)},
    {"Vermelho vivo", rgb(0.8f, 0.1f, 0.12f)}, {"Azul-gelo", rgb(0.6f, 0.85f, 0.98f)},
    {"Lilás", rgb(0.78f, 0.62f, 0.95f)},       {"Turquesa", rgb(0.15f, 0.75f, 0.72f)}};
const NamedColor kEyes[14] = {
    {"Azul", rgb(0.2f, 0.35f, 0.6f)},       {"Verde", rgb(0.25f, 0.45f, 0.2f)},
    {"Castanho", rgb(0.38f, 0.24f, 0.12f)}, {"Cinza", rgb(0.5f, 0.5f, 0.55f)},
    {"Âmbar", rgb(0.65f, 0.45f, 0.15f)},    {"Violeta", rgb(0.55f, 0.25f, 0.7f)},
    {"Mel", rgb(0.72f, 0.52f, 0.22f)},      {"Vermelho", rgb(0.85f, 0.12f, 0.12f)},
    {"Dourado", rgb(1.0f, 0.82f, 0.2f)},    {"Rosa", rgb(0.95f, 0.45f, 0.7f)},
    {"Azul-gelo", rgb(0.6f, 0.88f, 1.0f)},  {"Turquesa", rgb(0.1f, 0.75f, 0.7f)},
    {"Negro", rgb(0.08f, 0.06f, 0.06f)},    {"Brancos (místico)", rgb(0.95f, 0.95f, 1.0f)}};
// "cloth_a" and "cloth_b" are drawn from 1 to 20 and keep 0 for no choice, so a stored 1 stands
// for the first entry and 20 for the last.
const NamedColor kCloth[20] = {
    {"Carmesim", rgb(0.72f, 0.16f, 0.14f)},   {"Azul real", rgb(0.2f, 0.32f, 0.6f)},
    {"Verde floresta", rgb(0.24f, 0.45f, 0.25f)}, {"Aço", rgb(0.5f, 0.56f, 0.66f)},
    {"Ferro", rgb(0.3f, 0.32f, 0.36f)},       {"Ouro", rgb(0.92f, 0.7f, 0.26f)},
    {"Marfim", rgb(0.94f, 0.93f, 0.88f)},     {"Negro", rgb(0.12f, 0.1f, 0.12f)},
    {"Violeta", rgb(0.46f, 0.25f, 0.7f)},     {"Couro", rgb(0.62f, 0.36f, 0.16f)},
    {"Jade", rgb(0.16f, 0.5f, 0.42f)},        {"Rosa", rgb(0.85f, 0.45f, 0.65f)},
    {"Céu", rgb(0.6f, 0.8f, 0.92f)},          {"Vinho", rgb(0.52f, 0.14f, 0.12f)},
    {"Marrom", rgb(0.45f, 0.32f, 0.2f)},      {"Laranja", rgb(0.95f, 0.6f, 0.2f)},
    {"Anil", rgb(0.16f, 0.19f, 0.46f)},       {"Oliva", rgb(0.7f, 0.75f, 0.3f)},
    {"Cinza", rgb(0.55f, 0.55f, 0.58f)},      {"Dourado claro", rgb(1.0f, 0.85f, 0.4f)}};

namespace {

// Without a fifth colour the glow stays empty, and outfit_value then writes no "glow" entry.
Outfit O(const char* n, Color a, Color b, Color c) { return {n, a, b, c, std::nullopt}; }
Outfit O(const char* n, Color a, Color b, Color c, Color g) { return {n, a, b, c, g}; }

// One row per class, in the order of data::class_index; kHats and kArmors are read with the same
// index, so the three have to keep the same class order. Each row has three plain outfits, then
// the "(Raro)" one and the "(Épico)" one, and only the last has a glow. random_appearance relies
// on that order when it draws from 0 to 2.
const std::vector<Outfit> kOutfits[6] = {
    {O("Aço de Valmont", rgb(0.5f, 0.56f, 0.66f), rgb(0.72f, 0.16f, 0.14f), rgb(0.92f, 0.7f, 0.26f)),
     O("Ferro Negro", rgb(0.3f, 0.32f, 0.36f), rgb(0.2f, 0.32f, 0.6f), rgb(0.78f, 0.8f, 0.84f)),
     O("Bronze Antigo", rgb(0.62f, 0.44f, 0.26f), rgb(0.24f, 0.45f, 0.25f), rgb(0.95f, 0.8f, 0.4f)),
     O("Guarda Real (Raro)", rgb(0.82f, 0.84f, 0.88f), rgb(0.18f, 0.22f, 0.5f), rgb(0.98f, 0.84f, 0.36f)),
     O("Égide Solar (Épico)", rgb(0.86f, 0.66f, 0.28f), rgb(0.92f, 0.92f, 0.88f), rgb(1.0f, 0.92f, 0.55f),
       rgb(1.0f, 0.8f, 0.35f))},
    {O("Noite Estrelada", rgb(0.16f, 0.19f, 0.46f), rgb(0.93f, 0.74f, 0.3f), rgb(1.0f, 0.9f, 0.45f)),
     O("Brasa", rgb(0.52f, 0.14f, 0.12f), rgb(0.95f, 0.6f, 0.2f), rgb(1.0f, 0.8f, 0.3f)),
     O("Floresta", rgb(0.18f, 0.36f, 0.24f), rgb(0.85f, 0.82f, 0.6f), rgb(0.7f, 1.0f, 0.6f)),
     O("Gelo Eterno (Raro)", rgb(0.62f, 0.8f, 0.92f), rgb(0.92f, 0.95f, 1.0f), rgb(0.6f, 0.95f, 1.0f)),
     O("Vazio Astral (Épico)", rgb(0.1f, 0.06f, 0.16f), rgb(0.62f, 0.36f, 0.95f), rgb(0.9f, 0.6f, 1.0f),
       rgb(0.75f, 0.45f, 1.0f))},
    {O("Mateiro", rgb(0.28f, 0.44f, 0.22f), rgb(0.47f, 0.32f, 0.18f), rgb(0.85f, 0.2f, 0.18f)),
     O("Outono", rgb(0.62f, 0.36f, 0.16f), rgb(0.38f, 0.25f, 0.14f), rgb(0.95f, 0.85f, 0.4f)),
     O("Neve", rgb(0.86f, 0.88f, 0.9f), rgb(0.42f, 0.42f, 0.46f), rgb(0.3f, 0.55f, 0.85f)),
     O("Guarda-Bosque (Raro)", rgb(0.16f, 0.3f, 0.2f), rgb(0.62f, 0.5f, 0.3f), rgb(0.95f, 0.95f, 0.9f)),
     O("Fênix (Épico)", rgb(0.78f, 0.26f, 0.1f), rgb(0.35f, 0.12f, 0.08f), rgb(1.0f, 0.75f, 0.25f),
       rgb(1.0f, 0.55f, 0.2f))},
    {O("Pele de Urso", rgb(0.5f, 0.36f, 0.22f), rgb(0.36f, 0.22f, 0.12f), rgb(0.2f, 0.45f, 0.85f)),
     O("Lobo Cinzento", rgb(0.58f, 0.58f, 0.6f), rgb(0.25f, 0.2f, 0.18f), rgb(0.8f, 0.15f, 0.12f)),
     O("Sangue e Ouro", rgb(0.45f, 0.12f, 0.1f), rgb(0.3f, 0.18f, 0.1f), rgb(0.95f, 0.75f, 0.3f)),
     O("Urso Branco (Raro)", rgb(0.9f, 0.9f, 0.86f), rgb(0.4f, 0.3f, 0.22f), rgb(0.2f, 0.6f, 0.9f)),
     O("Fúria Rúnica (Épico)", rgb(0.22f, 0.2f, 0.24f), rgb(0.15f, 0.12f, 0.12f), rgb(1.0f, 0.4f, 0.15f),
       rgb(1.0f, 0.45f, 0.15f))},
    {O("Véu Roxo", rgb(0.2f, 0.18f, 0.26f), rgb(0.46f, 0.25f, 0.7f), rgb(0.75f, 0.45f, 1.0f)),
     O("Carmesim", rgb(0.16f, 0.14f, 0.15f), rgb(0.62f, 0.12f, 0.15f), rgb(1.0f, 0.35f, 0.3f)),
     O("Jade", rgb(0.14f, 0.2f, 0.2f), rgb(0.16f, 0.5f, 0.42f), rgb(0.4f, 1.0f, 0.8f)),
     O("Meia-Noite (Raro)", rgb(0.1f, 0.12f, 0.2f), rgb(0.3f, 0.35f, 0.55f), rgb(0.75f, 0.85f, 1.0f)),
     O("Lua Sangrenta (Épico)", rgb(0.08f, 0.06f, 0.07f), rgb(0.75f, 0.1f, 0.14f), rgb(1.0f, 0.25f, 0.25f),
       rgb(1.0f, 0.2f, 0.25f))},
    {O("Aurora", rgb(0.94f, 0.93f, 0.88f), rgb(0.25f, 0.42f, 0.75f), rgb(0.95f, 0.76f, 0.3f)),
     O("Ordem Rubra", rgb(0.9f, 0.86f, 0.8f), rgb(0.62f, 0.15f, 0.16f), rgb(0.95f, 0.76f, 0.3f)),
     O("Peregrino", rgb(0.72f, 0.64f, 0.5f), rgb(0.32f, 0.4f, 0.3f), rgb(0.85f, 0.8f, 0.65f)),
     O("Alvorada (Raro)", rgb(0.98f, 0.95f, 0.85f), rgb(0.85f, 0.55f, 0.2f), rgb(0.98f, 0.85f, 0.4f)),
     O("Luz Celeste (Épico)", rgb(0.92f, 0.95f, 1.0f), rgb(0.3f, 0.6f, 0.95f), rgb(1.0f, 0.95f, 0.7f),
       rgb(0.6f, 0.85f, 1.0f))},
};

// Rows differ in length, so a hat number is only meaningful together with its class. The
// bareheaded entry has no fixed place either: it is first in the fourth row and last in the
// others.
const std::vector<std::string> kHats[6] = {
    {"Elmo com chifres", "Elmo fechado", "Elmo com crista", "Sem elmo"},
    {"Chapéu pontudo", "Aba larga", "Capuz", "Diadema", "Sem chapéu"},
    {"Capuz", "Chapéu com pena", "Bandana", "Sem capuz"},
    {"Sem elmo", "Elmo de chifres", "Capuz de lobo", "Faixa de guerra"},
    {"Capuz e máscara", "Só máscara", "Capuz", "Sem capuz"},
    {"Capuz e mitra", "Capuz simples", "Tiara", "Sem capuz"},
};
const std::vector<std::string> kArmors[6] = {
    {"Placas", "Cota de malha", "Armadura de gala"},
    {"Manto longo", "Túnica curta", "Manto com capa"},
    {"Couro e capa", "Manto de folhas", "Gibão leve"},
    {"Peles", "Couraça de couro", "Peito nu"},
    {"Roupa justa", "Sobretudo", "Faixas"},
    {"Túnica", "Armadura sagrada", "Hábito"},
};

}  // namespace

// These three return references into the static tables, so nothing is copied and callers may keep
// the reference while the program runs. The arrays are not bounds-checked, so the class index has
// to lie between 0 and 5.
const std::vector<Outfit>& outfits(std::string_view cls) { return kOutfits[data::class_index(cls, 0)]; }
const std::vector<std::string>& hats(std::string_view cls) { return kHats[data::class_index(cls, 0)]; }
const std::vector<std::string>& armors(std::string_view cls) { return kArmors[data::class_index(cls, 0)]; }

Value default_appearance(std::string_view cls) {
  // The values for a class without a branch below, such as "cacador": medium body, short brown
  // hair and no beard.
  int body = 1, hair_style = 0, hair_color = 1, beard = 0;
  // The commas join the assignments into one statement, so all of them belong to the branch
  // without braces. For "berserker" that gives braids, a braided beard and the strong body.
  if (cls == "guardiao") hair_color = 4, beard = 2;
  else if (cls == "arcanista") hair_color = 5, beard = 2;
  else if (cls == "berserker") hair_color = 4, hair_style = 5, beard = 3, body = 2;
  else if (cls == "sombra") hair_color = 0, body = 0;
  else if (cls == "clerigo") hair_color = 3;
  // "marks", "hair_tips", "cloth_a" and "cloth_b" are not written here, so code that reads a
  // default record has to cope with their absence.
  return Value::dict({{"sex", "m"},
                      {"body", body},
                      {"skin", 1},
                      {"hair_style", hair_style},
                      {"hair_color", hair_color},
                      {"beard", beard},
                      {"eyes", 0},
                      {"outfit", 0},
                      {"hat", 0},
                      {"armor", 0},
                      {"name", "Andarilho"}});
}

Value random_appearance(std::string_view cls, Pcg32& rng) {
  // Starting from the default supplies the name, which is not randomised below.
  Value a = default_appearance(cls);
  // The draws share one sequence, so the same seed gives the same character only while their order
  // stays as it is. Some draws are conditional: for a woman no beard number is taken, which shifts
  // the values that follow.
  bool female = rng.randi_range(0, 1) == 1;
  a["sex"] = female ? "f" : "m";
  a["body"] = rng.randi_range(0, 2);
  a["skin"] = rng.randi_range(0, 11);
  a["hair_style"] = rng.randi_range(0, 15);
  a["hair_color"] = rng.randi_range(0, 19);
  a["beard"] = female ? int64_t(0) : rng.randi_range(0, 7);
  a["eyes"] = rng.randi_range(0, 13);
  // The draw may itself give 0, so a visible mark appears in 0.4 * 7/8 = 35 % of the cases, not 40
  // %.
  a["marks"] = rng.chance(0.4) ? rng.randi_range(0, 7) : int64_t(0);
  // Here the draw starts at 1, so a hit always gives coloured tips and the chance is the full 20
  // %.
  a["hair_tips"] = rng.chance(0.2) ? rng.randi_range(1, 20) : int64_t(0);
  a["cloth_a"] = rng.chance(0.5) ? rng.randi_range(1, 20) : int64_t(0);
  a["cloth_b"] = rng.chance(0.5) ? rng.randi_range(1, 20) : int64_t(0);
  // Stops at 2 so that a random character does not get the rare or the epic outfit, at 3 and 4.
  a["outfit"] = rng.randi_range(0, 2);
  // The upper bound is inclusive, hence the - 1. It comes from the class's own row: a row of five
  // hats gives 0 to 4.
  a["hat"] = rng.randi_range(0, int64_t(hats(cls).size()) - 1);
  a["armor"] = rng.randi_range(0, int64_t(armors(cls).size()) - 1);
  return a;
}

// Seeds its generator from the clock on the first call, so results differ between runs; use the
// overload with a generator for repeatable ones. Initialising the statics is thread-safe in C++,
// but each draw changes the generator, so the lock is held for the whole character.
Value random_appearance(std::string_view cls) {
  static std::mutex mu;
  static Pcg32 rng(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::lock_guard<std::mutex> g(mu);
  return random_appearance(cls, rng);
}

// clean_appearance copies numbers only for these keys, so a new numeric field has to be listed
// here or it is dropped. "sex" and "name" are text and handled apart.
const char* const kAppearanceNumbers[13] = {"body",  "skin", "hair_style", "hair_color", "beard",
                                            "eyes",  "outfit", "hat",      "armor",      "marks",
                                            "hair_tips", "cloth_a", "cloth_b"};

// Builds a new record instead of editing the old one, so unknown keys disappear.
Value clean_appearance(const Value& app) {
  Value out = Value::dict();
  // Anything other than "f", a missing entry included, becomes "m", so the result always has a
  // sex.
  out["sex"] = app.get_text("sex") == "f" ? "f" : "m";
  if (app.get("name").is_text()) out["name"] = app.get_text("name");
  for (const char* k : kAppearanceNumbers) {
    const Value& v = app.get(k);
    // An entry that is not a number is left out, not set to 0. The bound of 40 is shared by all
    // the keys and is wider than the tables: a skin of 35 stays 35 although kSkins has 12 entries,
    // so an index still needs its own clamp where it is used, as in row_index.
    if (v.is_number()) out[k] = std::clamp<int64_t>(v.as_int(), 0, 40);
  }
  return out;
}

Outfit outfit_from(const Value& rec) {
  Outfit o;
  o.name = rec.get_text("name");
  o.a = color_from(rec.get("a"));
  o.b = color_from(rec.get("b"));
  o.c = color_from(rec.get("c"));
  // A missing "glow" and a null one both leave the outfit without a glow.
  if (rec.has("glow") && !rec.get("glow").is_null()) o.glow = color_from(rec.get("glow"));
  return o;
}

// Uses the same keys as outfit_from, so the two have to change together.
Value outfit_value(const Outfit& o) {
  Value v = Value::dict({{"name", o.name},
                         {"a", color_value(o.a)},
                         {"b", color_value(o.b)},
                         {"c", color_value(o.c)}});
  // Written only when set, so that outfit_from reads an outfit without a glow back as one without.
  if (o.glow) v["glow"] = color_value(*o.glow);
  return v;
}

}  // namespace vo::models
