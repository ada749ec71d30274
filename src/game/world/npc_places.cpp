/*
 * Holds the fixed cast as static tables and derives each character's name, look and position from
 * its row. A row's look is a span over one of the key arrays, which share the table's static
 * lifetime, so the returned span stays usable for the whole run. Only the merchant's position asks
 * the terrain for a height; the others take theirs from the row.
 */
#include "game/world/npc_places.h"

#include "game/data/quests_data.h"
#include "game/models/appearance.h"

namespace vo::world {

namespace {

using R = terrain::RegionId;
using A = NpcAnchor;

// The 0 is a filler: npc_appearance reads the text for "sex" and the number for every other key.
constexpr NpcLookKey F{"sex", 0, "f"};
constexpr NpcLookKey M{"sex", 0, "m"};

constexpr NpcLookKey kElara[] = {F, {"body", 1}, {"skin", 2}, {"hair_style", 3}, {"hair_color", 0}, {"beard", 0}, {"eyes", 2}, {"outfit", 0}};
constexpr NpcLookKey kDurga[] = {F, {"body", 2}, {"skin", 3}, {"hair_style", 5}, {"hair_color", 4}, {"beard", 0}, {"eyes", 4}, {"outfit", 2}};
constexpr NpcLookKey kLyra[] = {F, {"body", 0}, {"skin", 0}, {"hair_style", 4}, {"hair_color", 3}, {"beard", 0}, {"eyes", 1}, {"outfit", 0}};
constexpr NpcLookKey kMorra[] = {F, {"skin", 1}, {"hair_color", 5}, {"outfit", 2}};
constexpr NpcLookKey kBjorn[] = {M, {"skin", 0}, {"hair_color", 0}, {"beard", 2}, {"outfit", 1}};
constexpr NpcLookKey kKofi[] = {M, {"skin", 4}, {"hair_color", 1}, {"outfit", 1}};
constexpr NpcLookKey kZahra[] = {F, {"skin", 3}, {"hair_color", 1}, {"outfit", 0}};
constexpr NpcLookKey kIngrid[] = {F, {"skin", 0}, {"hair_color", 3}, {"outfit", 2}};
constexpr NpcLookKey kEldrin[] = {M, {"skin", 1}, {"hair_color", 4}, {"beard", 3}, {"outfit", 1}};
constexpr NpcLookKey kItzel[] = {F, {"skin", 3}, {"hair_color", 1}, {"outfit", 2}};
constexpr NpcLookKey kRex[] = {M, {"skin", 2}, {"hair_color", 2}, {"beard", 1}, {"outfit", 1}};
constexpr NpcLookKey kVela[] = {F, {"skin", 0}, {"hair_color", 4}, {"outfit", 0}};
constexpr NpcLookKey kAldren[] = {M, {"skin", 1}, {"hair_color", 4}, {"beard", 3}, {"outfit", 1}};
constexpr NpcLookKey kHilda[] = {F, {"body", 2}, {"skin", 2}, {"hair_style", 6}, {"hair_color", 6}, {"eyes", 3}, {"outfit", 1}};
constexpr NpcLookKey kOrin[] = {M, {"body", 1}, {"skin", 3}, {"hair_style", 0}, {"hair_color", 6}, {"beard", 1}, {"eyes", 2}, {"outfit", 1}, {"hat", 1}, {"armor", 1}};
constexpr NpcLookKey kVarga[] = {M, {"body", 2}, {"skin", 4}, {"hair_style", 2}, {"hair_color", 0}, {"beard", 1}, {"eyes", 4}, {"outfit", 2}, {"hat", 1}, {"armor", 1}};

// Shared by the outpost and all the town posts: their characters stand at the same spot relative
// to their own site.
constexpr glm::vec3 kTown{3.5f, 1.0f, -2.5f};

// The region is given just for Post rows, the one anchor that reads it; the others keep the
// default. Brann's empty class and look make npc_appearance return an empty dictionary.
const NpcPlace kPlaces[] = {
    {"brann", "shop", "", {}, A::MerchantStall, {3.5f, 1.0f, -2.5f}},
    {"elara", "quest", "guardiao", kElara, A::Capital, {-3.5f, 1.0f, -2.5f}},
    {"durga", "quest", "berserker", kDurga, A::Capital, {-3.5f, 1.0f, 3.0f}},
    {"lyra", "quest", "cacador", kLyra, A::Outpost, kTown},
    {"morra", "quest", "clerigo", kMorra, A::Post, kTown, R::Pantano},
    {"bjorn", "quest", "berserker", kBjorn, A::Post, kTown, R::Picos},
    {"kofi", "quest", "cacador", kKofi, A::Post, kTown, R::Savana},
    {"zahra", "quest", "sombra", kZahra, A::Post, kTown, R::Deserto},
    {"ingrid", "quest", "cacador", kIngrid, A::Post, kTown, R::Geleira},
    {"eldrin", "quest", "clerigo", kEldrin, A::Post, kTown, R::Ancestral},
    {"itzel", "quest", "arcanista", kItzel, A::Post, kTown, R::Selva},
    {"rex", "quest", "guardiao", kRex, A::Post, kTown, R::Canions},
    {"vela", "quest", "clerigo", kVela, A::Post, kTown, R::Necropole},
    {"aldren", "quest", "arcanista", kAldren, A::Post, kTown, R::Vazio},
    {"hilda", "forge", "berserker", kHilda, A::Capital, {3.5f, 1.0f, 3.0f}},
    {"orin", "auction", "arcanista", kOrin, A::Capital, {0.5f, 1.0f, -5.5f}},
    {"varga", "arena", "berserker", kVarga, A::Capital, {-6.5f, 1.0f, 0.5f}},
};

constexpr std::pair<std::string_view, std::string_view> kKeeperNames[] = {
    {"brann", "Brann, Mercador"},
    {"hilda", "Hilda, Mestra Ferreira"},
    {"orin", "Orin, Leiloeiro"},
    {"varga", "Varga, Mestre da Arena"},
};

}  // namespace

std::span<const NpcPlace> npc_places() { return kPlaces; }

std::string npc_display_name(const NpcPlace& p) {
  // Keeper titles are tried first, so they win over a quest entry with the same id. An id found in
  // neither place is shown as it is.
  for (const auto& [id, name] : kKeeperNames)
    if (id == p.id) return std::string(name);
  if (const data::NpcDef* d = data::find_npc(p.id)) return std::string(d->name);
  return std::string(p.id);
}

Value npc_appearance(const NpcPlace& p) {
  if (p.cls.empty()) return Value(ValueDict{});
  Value app = models::default_appearance(p.cls);
  ValueDict& d = app.dict_mut();
  // Keys that a row leaves out keep the class default. Morra lists sex, skin, hair_color and
  // outfit, so her body and eyes are whatever "clerigo" gives.
  for (const NpcLookKey& k : p.look) {
    if (k.key == "sex") d.set(Value(std::string("sex")), Value(std::string(k.text)));
    else d.set(Value(std::string(k.key)), Value(int64_t(k.value)));
  }
  return app;
}

glm::vec3 npc_world_position(const NpcPlace& p, const terrain::World& w) {
  switch (p.anchor) {
    // Column (3, -3) is the one holding x 3.5, z -2.5, as cells are found by rounding down. With a
    // height of 4 he stands at y 5; the y in his row is not read.
    case NpcAnchor::MerchantStall: return {p.offset.x, float(w.height_at(3, -3)) + 1.0f, p.offset.z};
    case NpcAnchor::Capital: return p.offset;
    case NpcAnchor::Outpost:
      // Sites are 2D cells, so their y is the world's z. The height is the offset's own y, not
      // added to anything.
      return {float(terrain::OUTPOST.x) + p.offset.x, p.offset.y, float(terrain::OUTPOST.y) + p.offset.z};
    case NpcAnchor::Post:
      for (const terrain::TownPost& t : terrain::POSTS)
        if (t.region == p.region) return {float(t.site.x) + p.offset.x, p.offset.y, float(t.site.y) + p.offset.z};
      // Leaves the switch when no post has the region; the offset is then used as a world
      // position.
      break;
  }
  return p.offset;
}

}  // namespace vo::world
