/*
 * Fills one chunk with everything that stands on its terrain: trees, crystals, lava sparks,
 * flowers, rocks, placed decorations, notes and grass blades. The layout comes from random draws
 * on the caller's generator, so the order and number of draws decide it, and one draw added or
 * removed shifts whatever is placed after it. Candidate cells go through free_ground, which reads
 * both the world and the chunk's block map. Accepted ones become matrices grouped per model, and
 * ModelCache then turns each group's id into a mesh. Biome and region tables at the top supply the
 * densities and species.
 */
#include "game/terrain/client/chunk_props.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

namespace vo::terrain {
namespace {

// Weights are relative within one mix and need not add up to 100: with 3, 3, 2, 1 the last entry
// comes up once in nine picks.
struct Weighted {
  std::string_view id;
  int weight;
};
using Mix = std::vector<Weighted>;

struct BiomeRow {
  std::string_view biome;
  // A target for trees actually placed; chunk_props keeps trying until it is met or its attempts
  // run out.
  int trees;
  Mix tree_mix;
  // Unlike trees, this counts attempts, so rejected cells lower the number of flowers that appear.
  int flowers;
  Mix flower_mix;  // empty: the campo mix
};

const Mix CAMPO_FLOWERS{{"flor_vermelha", 3}, {"flor_amarela", 3}, {"flor_branca", 2}, {"flor_azul", 1}};

const std::vector<BiomeRow>& biome_rows() {
  static const std::vector<BiomeRow> rows{
      {"campo", 6, {{"carvalho", 45}, {"arvore", 35}, {"betula", 10}, {"arvore_seca", 10}}, 12, CAMPO_FLOWERS},
      {"flores", 3, {{"carvalho", 50}, {"cerejeira", 30}, {"betula", 20}}, 46,
       {{"flor_vermelha", 3}, {"flor_amarela", 3}, {"flor_azul", 2}, {"flor_branca", 2}, {"lavanda", 3}}},
      {"bosquete", 22, {{"carvalho", 60}, {"arvore", 25}, {"betula", 15}}, 5, {{"flor_branca", 1}}},
      {"vale", 7, {{"carvalho", 60}, {"arvore", 20}, {"betula", 20}}, 12,
       {{"flor_amarela", 3}, {"flor_azul", 2}, {"lavanda", 2}}},
      {"betulas", 18, {{"betula", 80}, {"carvalho", 20}}, 10, {{"flor_branca", 3}, {"flor_azul", 2}}},
      {"cerejeiras", 12, {{"cerejeira", 75}, {"carvalho", 25}}, 16,
       {{"flor_branca", 2}, {"lavanda", 3}, {"flor_vermelha", 1}}},
      {"pinhal", 26, {{"arvore", 80}, {"carvalho", 20}}, 3, {{"flor_azul", 1}}},
      {"outono", 24, {{"outono", 75}, {"carvalho", 15}, {"arvore", 10}}, 5, {{"flor_amarela", 1}}},
      {"cogumelos", 16, {{"cogumelo_gigante", 45}, {"arvore", 40}, {"outono", 15}}, 2, {{"flor_azul", 1}}},
      {"charneca", 6, {{"arvore_seca", 1}}, 3, {{"flor_branca", 1}}},
      {"pantano", 12, {{"salgueiro", 55}, {"cogumelo_gigante", 25}, {"arvore_seca", 20}}, 16, {{"junco", 1}}},
      {"picos", 14, {{"pinheiro_neve", 90}, {"arvore_seca", 10}}, 0, {}},
      {"forjas", 4, {{"arvore_brasa", 1}}, 0, {}},
      {"fendas", 3, {{"arvore_seca", 1}}, 0, {}},
      {"savana", 6, {{"acacia", 80}, {"arvore_seca", 20}}, 22, {{"arbusto_seco", 3}, {"flor_amarela", 2}}},
      {"deserto", 6, {{"cacto", 70}, {"palmeira", 30}}, 14, {{"arbusto_seco", 1}}},
      {"geleira", 12, {{"pinheiro_neve", 55}, {"espinho_gelo", 45}}, 6, {{"flor_branca", 1}}},
      {"ancestral", 18, {{"sequoia", 70}, {"carvalho", 20}, {"cogumelo_gigante", 10}}, 16,
       {{"samambaia", 4}, {"flor_azul", 1}}},
      {"selva", 26, {{"arvore_selva", 70}, {"palmeira", 30}}, 28,
       {{"samambaia", 4}, {"flor_vermelha", 2}, {"flor_amarela", 1}}},
      {"canions", 5, {{"cacto", 60}, {"arvore_seca", 40}}, 12, {{"arbusto_seco", 1}}},
      {"necropole", 10, {{"arvore_seca", 50}, {"lapide", 50}}, 8, {{"flor_branca", 1}, {"arbusto_seco", 2}}},
      {"vazio", 4, {{"arvore_seca", 1}}, 4, {{"arbusto_seco", 1}}},
      {"mar", 0, {{"arvore", 1}}, 0, {}},
  };
  return rows;
}

// Returns a pointer into the static table, or null for an unknown biome. The four lookups below
// each turn null into a default of their own: 6 trees, 0 flowers, plain arvore, the campo flowers.
const BiomeRow* biome_row(std::string_view b) {
  for (const BiomeRow& r : biome_rows())
    if (r.biome == b) return &r;
  return nullptr;
}
int trees_per_chunk(std::string_view b) {
  const BiomeRow* r = biome_row(b);
  return r ? r->trees : 6;
}
int flowers_per_chunk(std::string_view b) {
  const BiomeRow* r = biome_row(b);
  return r ? r->flowers : 0;
}
const Mix& tree_mix(std::string_view b) {
  // Static because the function returns a reference, which must outlive the call.
  static const Mix arvore{{"arvore", 1}};
  const BiomeRow* r = biome_row(b);
  return r && !r->tree_mix.empty() ? r->tree_mix : arvore;
}
const Mix& flower_mix(std::string_view b) {
  const BiomeRow* r = biome_row(b);
  // The empty case does get used: the number of attempts comes from the chunk's centre but the mix
  // from the flower's own cell, so a flowery chunk reaching into picos picks campo flowers there.
  return r && !r->flower_mix.empty() ? r->flower_mix : CAMPO_FLOWERS;
}

// Attempts per kind, not guaranteed counts; chunk_props drops those that land on unsuitable cells.
struct Scatter {
  int rocks, bushes, mushrooms;
};
Scatter scatter_of(RegionId r) {
  switch (r) {
    case RegionId::Campos: return {3, 5, 7};
    case RegionId::Vale: return {3, 7, 4};
    case RegionId::Bosque: return {2, 6, 12};
    case RegionId::Charneca: return {6, 1, 0};
    case RegionId::Pantano: return {2, 6, 10};
    case RegionId::Picos: return {6, 1, 0};
    case RegionId::Forjas: return {9, 0, 0};
    case RegionId::Fendas: return {4, 0, 0};
    case RegionId::Deserto: return {8, 0, 0};
    case RegionId::Geleira: return {8, 0, 0};
    case RegionId::Canions: return {10, 0, 0};
    case RegionId::Savana: return {5, 0, 0};
    case RegionId::Necropole: return {6, 0, 0};
    case RegionId::Vazio: return {6, 0, 0};
    default: return {3, 0, 0};
  }
}

// Holds each id used in the tree mixes above. A new tree id must be added here too, or its batch
// is built without the shadow flag.
constexpr std::array<std::string_view, 17> TREE_IDS{
    "arvore", "carvalho", "arvore_seca", "betula", "cerejeira", "outono", "salgueiro", "pinheiro_neve",
    "cogumelo_gigante", "arvore_brasa", "cacto", "palmeira", "sequoia", "arvore_selva", "acacia",
    "espinho_gelo", "lapide"};

constexpr double TAU = 2.0 * std::numbers::pi;

// Weighted choice with a single draw: subtract weights until the number reaches zero or less. With
// weights 3 and 2, a draw of 4 leaves 1 after the first entry and -1 after the second, so the
// second wins. The mix must not be empty, which tree_mix and flower_mix ensure.
std::string_view pick(const Mix& mix, Pcg32& rng) {
  int total = 0;
  for (const Weighted& w : mix) total += w.weight;
  int64_t r = rng.randi_range(1, total);
  for (const Weighted& w : mix) {
    r -= w.weight;
    if (r <= 0) return w.id;
  }
  return mix.back().id;
}

int rand_col(Pcg32& rng) { return int(rng.randi_range(0, 31)); }

// The matrix scales first, then turns, then moves, so p is where the model's own origin ends up
// whatever the yaw and scale.
glm::mat4 place(glm::vec3 p, double yaw, double scale) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  m = glm::rotate(m, float(yaw), glm::vec3(0, 1, 0));
  return glm::scale(m, glm::vec3(float(scale)));
}

double dist0(int x, int z) { return std::sqrt(double(x) * x + double(z) * z); }

// Tops that carry grass blades. Apart from GRASS, each has its own tint in chunk_grass; a block
// added only here would get the default meadow tint.
bool is_grass_top(BlockId b) {
  switch (b) {
    case GRASS: case FOREST: case HEATH: case RIFT: case MUD: case JUNGLE: case SAVANA: case NECRO: case MOSS:
      return true;
    default:
      return false;
  }
}

// Collects transforms per model id in order of first use.
struct Batches {
  // A vector rather than a map, since the decoration code in chunk_props matches its meshes to
  // these entries by index.
  std::vector<std::pair<std::string, std::vector<glm::mat4>>> list;
  void add(std::string_view id, const glm::mat4& m) {
    for (auto& [k, v] : list)
      if (k == id) {
        v.push_back(m);
        return;
      }
    list.push_back({std::string(id), {m}});
  }
};

}  // namespace

bool is_tree_id(std::string_view id) {
  return std::find(TREE_IDS.begin(), TREE_IDS.end(), id) != TREE_IDS.end();
}

// The loader runs with the mutex released, so a slow load does not hold up other lookups. Two
// threads may then load the same key at once; emplace keeps the first entry and both callers get
// that one. A null result is stored as well, so a failed load is not tried again.
PropMeshPtr ModelCache::get(const std::string& id, float voxel_size) {
  // The size is part of the key because one model can be wanted at several voxel sizes; to_string
  // writes six decimals, 1/16 becoming 0.062500.
  const std::string key = id + "|" + std::to_string(voxel_size);
  {
    std::lock_guard lock(mu_);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
  }
  PropMeshPtr mesh = loader_ ? loader_(id, voxel_size) : nullptr;
  std::lock_guard lock(mu_);
  return cache_.emplace(key, std::move(mesh)).first->second;
}

PropMeshPtr ModelCache::model(std::string_view id) {
  return get(std::string(id), 1.0f / 16.0f);
}

PropMeshPtr ModelCache::decor(std::string_view name, float voxel_size) {
  return get("ravo/" + std::string(name), voxel_size);
}

size_t ModelCache::size() const {
  std::lock_guard lock(mu_);
  return cache_.size();
}

// Tests whether a prop can stand on the column at (x, z): in bounds, dry, a suitable top block,
// and nothing in the cell just above it.
bool free_ground(const World& w, const ChunkBlocks& cb, int x, int z, bool grass_only) {
  if (!in_bounds(x, z) || w.is_wet(x, z)) return false;
  const BlockId top = w.top_at(x, z);
  if (grass_only ? !is_grass_top(top) : !is_ground_type(top)) return false;
  const int y = w.height_at(x, z) + 1;
  // in_columns has to come first, because the block map computes its index from chunk-local
  // coordinates and would read a wrong cell for a column outside the chunk.
  if (cb.in_columns(x, z) && cb.has(x, y, z)) return false;
  return !w.has_extra(x, y, z);
}

ChunkProps chunk_props(const World& w, const ChunkBlocks& cb, Pcg32& crng, ModelCache& models) {
  ChunkProps out;
  Batches batches;
  const int x0 = cb.x0(), z0 = cb.z0();
  // The chunk's centre decides the densities and region for the whole chunk, while species are
  // chosen by the biome of each cell, so mixes change smoothly across a biome border.
  const double mx = x0 + 16, mz = z0 + 16;
  const std::string_view centre_biome = w.biome_at(mx, mz);
  const RegionId centre_region = w.region_at(mx, mz);

  // Trees.
  {
    int n = trees_per_chunk(centre_biome);
    std::vector<glm::ivec2> placed;
    // The cap of 260 attempts ends the loop in chunks with little or no free ground, where n would
    // never reach zero.
    for (int attempt = 0; attempt < 260 && n > 0; ++attempt) {
      const int x = x0 + rand_col(crng);
      const int z = z0 + rand_col(crng);
      if (dist0(x, z) < 15.0 || !free_ground(w, cb, x, z) || w.is_safe(double(x), double(z)) ||
          w.in_clear_zone(x, z))
        continue;
      const std::string_view b = w.biome_at(x, z);
      // Leaves clearings in campo: where the noise is negative, 85% of candidates are dropped. The
      // randf is drawn only when both earlier tests hold.
      if (b == "campo" && w.forest().fbm(x, z) < 0.0 && crng.randf() < 0.85) continue;
      // Dense biomes let trees stand closer: bosquete with 22 uses 2.6 blocks, vale with 7 uses
      // 3.5.
      const double gap = trees_per_chunk(b) >= 16 ? 2.6 : 3.5;
      bool crowded = false;
      for (glm::ivec2 t : placed)
        if (std::hypot(double(t.x - x), double(t.y - z)) < gap) crowded = true;
      if (crowded) continue;
      --n;
      placed.push_back({x, z});
      const double u = crng.randf_range(0.3, 0.7), v = crng.randf_range(0.3, 0.7);
      const glm::vec3 base(float(x + u), float(w.height_at(x, z) + 1), float(z + v));
      const double yaw = crng.randf_range(0.0, TAU);
      const double scale = crng.randf_range(0.85, 1.25);
      const std::string_view id = pick(tree_mix(b), crng);
      ++out.trees;
      batches.add(id, place(base, yaw, scale));
      // The centre sits 2 above the ground and the height is 4, so the collider starts at ground
      // level. It stays the same size whatever the tree's scale.
      out.colliders.push_back({base + glm::vec3(0, 2, 0), id == "cogumelo_gigante" ? 0.5f : 0.3f, 4.0f});
    }
  }

  // Crystal prisms in the rift lands and the void; sparks over the forge region's lava.
  if (centre_region == RegionId::Fendas || centre_region == RegionId::Vazio) {
    for (int i = 0; i < 4; ++i) {
      const int x = x0 + rand_col(crng);
      const int z = z0 + rand_col(crng);
      if (!free_ground(w, cb, x, z) || w.in_clear_zone(x, z)) continue;
      const double h = crng.randf_range(1.2, 3.2);
      const double ax = crng.randf_range(-0.3, 0.3);
      const double ay = crng.randf() * TAU;
      const double az = crng.randf_range(-0.3, 0.3);
      // Centred at 0.4 h rather than half, which sinks the foot so that a tilted prism shows no
      // gap: with h = 2 an upright one reaches from 0.2 below the ground to 1.8 above.
      const glm::vec3 c(float(x + 0.5), float(w.height_at(x, z) + 1 + 0.4 * h), float(z + 0.5));
      glm::mat4 m = glm::translate(glm::mat4(1.0f), c);
      m = glm::rotate(m, float(ay), glm::vec3(0, 1, 0));
      m = glm::rotate(m, float(ax), glm::vec3(1, 0, 0));
      m = glm::rotate(m, float(az), glm::vec3(0, 0, 1));
      out.crystals.push_back({m, {0.45f, float(h), 0.45f}});
      out.colliders.push_back({c, 0.3f, float(h)});
    }
  } else if (centre_region == RegionId::Forjas) {
    for (int i = 0; i < 3; ++i) {
      const int x = x0 + rand_col(crng);
      const int z = z0 + rand_col(crng);
      if (!w.lava_at(x, z)) continue;
      out.lava.push_back({{float(x + 0.5), 1.1f, float(z + 0.5)}});
    }
  }

  // Flowers.
  {
    const int attempts = flowers_per_chunk(centre_biome);
    for (int i = 0; i < attempts; ++i) {
      const int x = x0 + rand_col(crng);
      const int z = z0 + rand_col(crng);
      if (dist0(x, z) < 9.0 || !free_ground(w, cb, x, z) || in_city(x, z)) continue;
      // The pick is made even when the next line replaces it, so its draw is part of the sequence
      // either way.
      std::string_view id = pick(flower_mix(w.biome_at(x, z)), crng);
      // The cell itself is dry, as free_ground demands; a wet neighbour on any of four sides makes
      // it a shore, which gets reeds.
      if (w.is_wet(x + 1, z) || w.is_wet(x - 1, z) || w.is_wet(x, z + 1) || w.is_wet(x, z - 1)) id = "junco";
      const double yaw = crng.randf_range(0.0, TAU);
      const double scale = crng.randf_range(1.3, 1.9);
      const double u = crng.randf(), v = crng.randf();
      ++out.flowers;
      batches.add(id, place({float(x + u), float(w.height_at(x, z) + 1), float(z + v)}, yaw, scale));
    }
  }

  // Rocks, bushes and mushrooms.
  {
    const Scatter s = scatter_of(centre_region);
    const int total = s.rocks + s.bushes + s.mushrooms;
    for (int i = 0; i < total; ++i) {
      const int x = x0 + rand_col(crng);
      const int z = z0 + rand_col(crng);
      if (dist0(x, z) < 10.0 || !free_ground(w, cb, x, z) || w.in_clear_zone(x, z)) continue;
      const double u = crng.randf(), v = crng.randf();
      const glm::vec3 p(float(x + u), float(w.height_at(x, z) + 1), float(z + v));
      const double sc = crng.randf_range(0.7, 1.3);
      const double yaw = crng.randf_range(0.0, TAU);
      // The attempt index selects the kind. For Campos (3, 5, 7), 0 to 2 are rocks, 3 to 7 bushes
      // and 8 to 14 mushrooms.
      const char* id = i < s.rocks ? "pedra" : (i < s.rocks + s.bushes ? "arbusto" : "cogumelo");
      if (i < s.rocks) {
        ++out.rocks;
        // Small rocks can be walked through. The centre height is half the collider's height, so
        // it rests on the ground at any scale.
        if (sc > 0.9) out.colliders.push_back({p + glm::vec3(0, float(0.4 * sc), 0), float(0.55 * sc), float(0.8 * sc)});
      } else if (i < s.rocks + s.bushes) {
        ++out.bushes;
      } else {
        ++out.mushrooms;
      }
      batches.add(id, place(p, yaw, sc));
    }
  }

  // Instanced batches of the plain models; missing models are left out.
  for (auto& [id, xf] : batches.list) {
    PropMeshPtr mesh = models.model(id);
    if (!mesh) continue;
    const bool shadows = is_tree_id(id) || id == "pedra";
    out.batches.push_back({id, std::move(mesh), shadows, std::move(xf)});
  }

  // Decoration models filed under this chunk.
  Batches decor;
  // Runs parallel to decor.list: entry i is the mesh for key i.
  std::vector<PropMeshPtr> decor_mesh;
  for (const DecorRecord& d : w.decor_in_chunk(cb.cx(), cb.cz())) {
    PropMeshPtr mesh = models.decor(d.model, d.voxel_size);
    if (!mesh) continue;
    const glm::vec3 size = mesh->hi - mesh->lo;
    // floor, not a plain cast, which would round -0.5 to column 0 instead of -1.
    const int gx = int(std::floor(d.pos.x)), gz = int(std::floor(d.pos.z));
    const glm::vec3 ground(d.pos.x, float(w.height_at(gx, gz) + 1), d.pos.z);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), ground);
    m = glm::rotate(m, d.yaw, glm::vec3(0, 1, 0));
    // Moves the bottom centre of the model's box to the origin before the yaw applies, so the
    // model turns about its own axis and stands on the ground.
    m = glm::translate(m, -glm::vec3(mesh->lo.x + size.x / 2, mesh->lo.y, mesh->lo.z + size.z / 2));
    const std::string key = "ravo/" + d.model + "|" + std::to_string(d.voxel_size);
    auto it = std::find_if(decor.list.begin(), decor.list.end(), [&](auto& e) { return e.first == key; });
    // Must happen before decor.add, which appends a new key; after it the key would always be
    // found and no mesh stored.
    if (it == decor.list.end()) decor_mesh.push_back(mesh);
    decor.add(key, m);
    if (d.collider > 0.0f) out.colliders.push_back({ground + glm::vec3(0, size.y / 2, 0), d.collider, size.y});
  }
  for (size_t i = 0; i < decor.list.size(); ++i) {
    auto& [key, xf] = decor.list[i];
    // Cuts the voxel size off the key again, leaving the model name; two sizes of one model remain
    // separate batches.
    out.batches.push_back({key.substr(0, key.find('|')), decor_mesh[i], true, std::move(xf)});
  }

  // Floating notes standing in the chunk's columns.
  for (const NoteRecord& n : w.notes()) {
    const int nx = int(std::floor(n.pos.x)), nz = int(std::floor(n.pos.z));
    if (!cb.in_columns(nx, nz)) continue;
    out.notes.push_back({{n.pos.x, float(w.height_at(nx, nz)) + 2.6f, n.pos.z}, n.text});
  }
  return out;
}

// The blades are generated in full for any positive density, and grass only sets how many are
// visible, so changing it thins the same layout instead of making a new one.
ChunkGrass chunk_grass(const World& w, const ChunkBlocks& cb, Pcg32& crng, float grass) {
  ChunkGrass out;
  if (grass <= 0.0f) return out;
  const int x0 = cb.x0(), z0 = cb.z0();
  // Spread over 32 x 32 cells, this is about five tries per cell.
  for (int i = 0; i < 5200; ++i) {
    const double x = x0 + 32.0 * crng.randf();
    const double z = z0 + 32.0 * crng.randf();
    const int cx = int(std::floor(x)), cz = int(std::floor(z));
    if (!free_ground(w, cb, cx, cz, true)) continue;
    if (std::hypot(x, z) < 7.0 && crng.randf() < 0.8) continue;
    const double h = crng.randf_range(0.35, 0.8);
    const double yaw = crng.randf_range(0.0, TAU);
    const double tilt = crng.randf_range(-0.25, 0.25);
    // One offset is added to all three channels, varying a blade's brightness more than its hue.
    const float g = float(crng.randf_range(0.0, 0.2));
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(float(x), float(w.height_at(cx, cz) + 1), float(z)));
    // Scaling is applied after both rotations, so it stretches the leaning blade along the world's
    // vertical; the root stays at the ground point.
    m = glm::scale(m, glm::vec3(1.0f, float(h), 1.0f));
    m = glm::rotate(m, float(yaw), glm::vec3(0, 1, 0));
    m = glm::rotate(m, float(tilt), glm::vec3(1, 0, 0));
    glm::vec3 tint;
    switch (w.top_at(cx, cz)) {
      case FOREST: tint = {0.62f + g, 0.8f + g, 0.62f + g}; break;
      case HEATH: tint = (glm::vec3(1.1f + g, 0.92f + g, 0.7f + g) + glm::vec3(0.85f, 0.85f, 0.8f)) * 0.5f; break;
      case RIFT: tint = {0.95f + g, 0.62f + g, 1.25f + g}; break;
      case MUD: tint = {0.72f + g, 0.78f + g, 0.42f + g}; break;
      case JUNGLE: tint = {0.55f + g, 0.95f + g, 0.5f + g}; break;
      case SAVANA: tint = {1.35f + g, 1.15f + g, 0.55f + g}; break;
      case NECRO: tint = {0.8f + g, 0.78f + g, 0.85f + g}; break;
      case MOSS: tint = {0.7f + g, 0.95f + g, 0.6f + g}; break;
      default: {
        // Noise of -0.1 or less gives 0 and 0.4 or more gives 1, blending from green to a yellower
        // tint. World coordinates are used, so patches run on across chunk borders.
        const float k = std::clamp(float(2.0 * w.forest().fbm(2.5 * x, 2.5 * z) + 0.2), 0.0f, 1.0f);
        tint = {0.9f + 0.35f * k + g, 1.0f + 0.05f * k + g, 0.85f - 0.4f * k + g};
      }
    }
    out.xforms.push_back(m);
    out.tints.push_back(tint);
  }
  // Needed before the shuffle, where size() - 1 would wrap to a huge index on an empty list.
  if (out.xforms.empty()) return out;
  // Store the blades in a random order so that a visible count thins them evenly.
  for (size_t i = out.xforms.size() - 1; i >= 1; --i) {
    // Each position swaps with one at or below it, a Fisher-Yates shuffle; both arrays take the
    // same swap so a blade keeps its tint.
    const size_t j = size_t(crng.randi_range(0, int64_t(i)));
    std::swap(out.xforms[i], out.xforms[j]);
    std::swap(out.tints[i], out.tints[j]);
  }
  // Rounded down: 2001 blades at 0.5 show the first 1000.
  out.visible = int(double(out.xforms.size()) * double(grass));
  return out;
}

// One triangle of height 1 with its root at y = 0, so the vertical scale in chunk_grass is the
// blade's height in blocks. The normals point up rather than out of the triangle, which lights
// both sides like the ground.
MeshData grass_blade_mesh() {
  MeshData m;
  m.positions = {{-0.045f, 0.0f, 0.0f}, {0.045f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  m.normals.assign(3, glm::vec3(0, 1, 0));
  m.colors.assign(3, glm::vec4(1.0f));  // the instance tint multiplies this
  return m;
}

}  // namespace vo::terrain
