// The continent's world model: block ids, regions, the world square and chunk constants, the
// stored overrides and the ground queries. The model is filled once by generate() (on the
// caller's thread) and is read-only afterwards, so any number of threads may query it.
//
// Storage: every per-column field of the world square lives in dense arrays indexed by column
// (1200 x 1200), including the procedural height and top computed once at generation; only the
// placed blocks (`extra`) use a hash index, guarded by a per-column flag so that most lookups
// never touch it. Columns outside the square are answered procedurally.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/noise.h"
#include "core/rng.h"
#include "platform/scene/ref.h"

namespace vo::terrain {

// ---- constants ---------------------------------------------------------------------------------
inline constexpr int X_MIN = -600, X_MAX = 600;
inline constexpr int Z_MIN = -600, Z_MAX = 600;
inline constexpr int WORLD_W = X_MAX - X_MIN;  // columns per side
inline constexpr int CHUNK = 32;
inline constexpr int CHUNK_MIN = -19, CHUNK_MAX = 18;  // chunk coordinates, both ends included
inline constexpr int CHUNKS_PER_SIDE = CHUNK_MAX - CHUNK_MIN + 1;
inline constexpr int CORE = 240;
inline constexpr double COAST_R = 555.0;
inline constexpr int CITY_R = 34;
inline constexpr int CITY_LAND = CITY_R + 3;  // the capital's flat land reaches this far
inline constexpr int MAP_STEP = 3;
inline constexpr int MAP_SIZE = WORLD_W / MAP_STEP;  // 400
inline constexpr int TOWN_R = 24;
inline constexpr int64_t WORLD_SEED = 20261114;
// Lowest and highest y a water cell can take; the water level scans 10 down to -4.
inline constexpr int WATER_Y_MIN = -8, WATER_Y_MAX = 23;

// ---- blocks ------------------------------------------------------------------------------------
enum BlockId : uint8_t {
  AIR = 0, GRASS, DIRT, STONE, LOG, LEAVES, BRICK, SAND, MOSS, PATH,
  FOREST, HEATH, PLANK, BASALT, ASH, LAVA, RIFT, CRYSTAL, ROOF, COBBLE,
  PLASTER, SNOW, MUD, REDSAND, ICE, JUNGLE, CANYON, NECRO, VOID, SAVANA,
};
inline constexpr int BLOCK_COUNT = 30;
// Tops on which props, trees, crystals and spots may stand.
bool is_ground_type(BlockId b);
std::string_view block_name(BlockId b);  // "GRASS", ...

// ---- regions -----------------------------------------------------------------------------------
enum class RegionId : uint8_t {
  Campos, Vale, Bosque, Charneca, Pantano, Picos, Forjas, Fendas,
  Savana, Deserto, Geleira, Ancestral, Selva, Canions, Necropole, Vazio, Mar,
};
inline constexpr int REGION_COUNT = 17;

struct RegionInfo {
  RegionId region;
  std::string_view id;    // "campos"
  std::string_view name;  // display name
  int low, high;          // level range
  bool outer() const { return low >= 80; }
};
// The regions table in its fixed order.
extern const std::array<RegionInfo, REGION_COUNT> REGIONS;
const RegionInfo& region_info(RegionId r);
inline std::string_view region_id(RegionId r) { return region_info(r).id; }
std::optional<RegionId> region_from_id(std::string_view id);

struct OuterSector {
  RegionId region;
  double angle_deg;  // centre of the 45-degree sector, atan2(z, x)
};
// The eight outer regions in ring order.
extern const std::array<OuterSector, 8> OUTER;

struct TownPost {
  RegionId region;
  glm::ivec2 site;  // (x, z)
};
// One town per listed region, in build order.
extern const std::array<TownPost, 10> POSTS;

struct KindWeight {
  std::string_view kind;  // monster kind id
  int weight;
};
// Monster kinds of each land region (index by RegionId; mar is empty).
std::span<const KindWeight> region_kinds(RegionId r);
// The first region whose kinds name `kind`; campos when none does.
RegionId region_of_kind(std::string_view kind);

struct TownStyle {
  std::string_view name;
  BlockId wall, tower, ground, fill, base, frame, roof;
};
// The style of the town of a region, or nullptr for regions without a town.
const TownStyle* town_style(RegionId r);

// Fixed landmark sites.
inline constexpr glm::dvec2 OUTPOST{0.0, -170.0};
inline constexpr glm::ivec2 CITADEL{-175, -30};
inline constexpr glm::ivec2 RIFT_MONUMENT{125, 175};
inline constexpr glm::ivec2 FORGE_HOLD{-120, 172};
inline constexpr std::array<glm::ivec2, 3> GOBLIN_CAMPS{{{130, -30}, {175, 15}, {215, -45}}};

// ---- records -----------------------------------------------------------------------------------
struct ZoneRecord {
  glm::dvec2 centre{0.0};
  double radius = 0.0;
  // Strictly inside: a point on the radius is outside.
  bool contains(double x, double z) const;
};

struct DecorRecord {
  std::string model;      // voxel model id in the city prop folder
  glm::vec3 pos{0.0f};    // (x, 0, z); the chunk builder sets the ground height
  float yaw = 0.0f;       // radians
  float voxel_size = 0.06f;
  float collider = 0.0f;  // collider radius, 0 = none
};

// Voxel size and collider radius of a decoration model (0.06 and none when not listed).
float decor_voxel_size(std::string_view model);
float decor_collider(std::string_view model);

struct NoteRecord {
  glm::vec3 pos{0.0f};  // (x, 0, z)
  std::string text;
};

struct FallRecord {
  glm::vec3 top{0.0f};  // midpoint of the step at the upper water level + 0.85
  glm::vec3 dir{0.0f};  // flow direction, y = 0
  float drop = 0.0f;    // cells
};

struct EnemySpot {
  int id = 0;            // index in enemy_spots; the monster id on the wire
  glm::vec3 pos{0.0f};   // spawn point
  RegionId region = RegionId::Campos;
  std::string kind;      // monster kind id
  int level = 1;
  // Run time, written by the spawner.
  WeakRef enemy;         // the live monster spawned for this spot, empty when none
  double respawn = 0.0;  // seconds left before the spot may spawn again
};

struct GatherSpot {
  glm::vec3 pos{0.0f};
  std::string kind;      // gather-node kind id
  // Run time, written by the spawner and the gather node.
  WeakRef node;          // the live gather node at this spot, empty when none
  double respawn = 0.0;
};

struct Cell {
  int x = 0, y = 0, z = 0;
  bool operator==(const Cell&) const = default;
};

struct ExtraBlock {
  Cell cell;
  BlockId block = AIR;
};

struct RoadEntry {
  glm::ivec2 col{0};
  glm::dvec2 dir{0.0};  // unit direction across the road
};

// A chunk's coordinate of a column: floor(x / 32).
inline constexpr int chunk_of(int v) { return v >= 0 ? v / CHUNK : -((-v + CHUNK - 1) / CHUNK); }
inline constexpr bool in_bounds(int x, int z) { return x >= X_MIN && x < X_MAX && z >= Z_MIN && z < Z_MAX; }
inline constexpr bool in_chunk_range(int cx, int cz) {
  return cx >= CHUNK_MIN && cx <= CHUNK_MAX && cz >= CHUNK_MIN && cz <= CHUNK_MAX;
}
// |x| <= 37 and |z| <= 37.
inline bool in_city(double x, double z) { return (x < 0 ? -x : x) <= CITY_LAND && (z < 0 ? -z : z) <= CITY_LAND; }

class Generator;

// ---- the world model ---------------------------------------------------------------------------
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Builds the whole continent (synchronously, once). Prints the generation lines.
  void generate(int64_t seed = WORLD_SEED);
  bool generated() const { return generated_; }
  int64_t seed() const { return seed_; }

  // Noise fields (valid after generate, or after seed_fields()).
  const Noise2& noise() const { return noise_; }
  const Noise2& forest() const { return forest_; }
  const Noise2& warp() const { return warp_; }
  const Noise2& biome() const { return biome_; }
  // Seeds the generator and the noise fields only (the procedural queries then answer).
  void seed_fields(int64_t seed);

  // -- procedural field (no overrides)
  double coast_r(double x, double z) const;
  bool is_ocean(double x, double z) const;
  bool is_shore(double x, double z) const;
  RegionId region_at(double x, double z) const;
  std::string_view biome_at(double x, double z) const;
  bool lava_at(int x, int z) const;
  int procedural_height(int x, int z) const;
  BlockId procedural_top(int x, int z) const;

  // -- model queries
  int height_at(int x, int z) const;
  BlockId top_at(int x, int z) const;
  bool solid_at(int x, int y, int z) const;
  bool solid_at(const Cell& c) const { return solid_at(c.x, c.y, c.z); }
  // The block placed at a cell (AIR when none).
  BlockId block_at(int x, int y, int z) const;
  bool has_extra(int x, int y, int z) const { return block_at(x, y, z) != AIR; }
  // True when any block is placed in the column (a fast pre-test for block_at).
  bool column_has_extra(int x, int z) const;
  bool has_hov(int x, int z) const;
  bool has_tov(int x, int z) const;
  bool is_water(int x, int y, int z) const;
  // Highest water cell in y = 10 down to -4, or none.
  std::optional<int> water_level(int x, int z) const;
  // The water cells of a column as a bit mask, bit (y - WATER_Y_MIN).
  uint32_t water_mask(int x, int z) const;
  bool is_wet(int x, int z) const;
  bool is_lake(int x, int z) const;
  bool is_road(int x, int z) const;
  std::optional<glm::dvec2> road_dir(int x, int z) const;
  bool in_clear_zone(double x, double z) const;
  bool is_safe(double x, double z) const;
  bool is_safe(const glm::vec3& p) const { return is_safe(p.x, p.z); }

  // -- lists, in insertion order
  // Live placed blocks (removed entries skipped) in insertion order.
  std::vector<ExtraBlock> extra_blocks() const;
  size_t extra_count() const { return extra_live_; }
  // Live road entries in the order the columns were recorded.
  std::vector<RoadEntry> road_entries() const;
  const std::vector<FallRecord>& falls() const { return falls_; }
  const std::vector<glm::vec3>& fires() const { return fires_; }
  const std::vector<ZoneRecord>& safe_zones() const { return safe_zones_; }
  const std::vector<ZoneRecord>& clear_zones() const { return clear_zones_; }
  // The world hub adds a clear zone per deep-dungeon entrance while it sets up.
  void add_clear_zone(const ZoneRecord& z) { clear_zones_.push_back(z); }
  const std::vector<DecorRecord>& decor() const { return decor_; }
  const std::vector<NoteRecord>& notes() const { return notes_; }
  // Chunk indexes (chunk coordinates CHUNK_MIN..CHUNK_MAX; empty outside).
  std::span<const ExtraBlock> extra_in_chunk(int cx, int cz) const;
  std::span<const DecorRecord> decor_in_chunk(int cx, int cz) const;

  std::vector<EnemySpot>& enemy_spots() { return enemy_spots_; }
  const std::vector<EnemySpot>& enemy_spots() const { return enemy_spots_; }
  std::vector<GatherSpot>& gather_spots() { return gather_spots_; }
  const std::vector<GatherSpot>& gather_spots() const { return gather_spots_; }
  // The pos of every campos monster spot, in list order.
  std::vector<glm::vec3> campos_spots() const;
  glm::vec3 spawn_point() const { return spawn_point_; }
  int house_count() const { return house_count_; }
  int bridge_decks() const { return bridge_decks_; }

  // 64-bit digest of heights, tops, placed blocks, water, roads, decoration, notes, falls, fires,
  // zones and both spot lists; equal worlds give equal digests.
  uint64_t digest() const;

  static constexpr size_t col_index(int x, int z) {
    return size_t(z - Z_MIN) * size_t(WORLD_W) + size_t(x - X_MIN);
  }

 private:
  friend class Generator;
  static constexpr int8_t NO_HOV = INT8_MIN;
  static uint64_t cell_key(int x, int y, int z) {
    return (uint64_t(uint32_t(x + 4096)) << 40) | (uint64_t(uint32_t(y + 4096)) << 20) |
           uint64_t(uint32_t(z + 4096));
  }

  // The coast radius of one column, computed on first use (several rules of a column need it).
  struct Coast {
    const World* w;
    double x, z;
    double v = -1.0;
    double get() {
      if (v < 0.0) v = w->coast_r(x, z);
      return v;
    }
  };
  RegionId region_raw(double x, double z, Coast& coast) const;
  int procedural_height_raw(int x, int z, RegionId reg, Coast& coast) const;
  BlockId procedural_top_raw(int x, int z, RegionId reg, int h, int hx, int hz, Coast& coast) const;
  double inner_ramp(int x, int z) const;

  bool generated_ = false;
  int64_t seed_ = 0;
  int generation_ms_ = 0;
  Pcg32 rng_;
  Noise2 noise_, hill_, forest_, warp_, biome_;

  // Dense per-column arrays over the world square.
  std::vector<int8_t> proc_h_;     // procedural height
  std::vector<uint8_t> proc_top_;  // procedural top
  std::vector<uint8_t> region_;    // region of the column
  std::vector<int8_t> hov_;        // height override (NO_HOV = none)
  std::vector<uint8_t> tov_;       // top override (AIR = none)
  std::vector<uint32_t> water_;    // water cells, bit (y - WATER_Y_MIN)
  std::vector<uint8_t> flags_;     // WET, LAKE, EXTRA
  std::vector<int32_t> road_idx_;  // index into roads_, -1 = none

  // Placed blocks: insertion-ordered entries with tombstones, and a hash index.
  std::vector<ExtraBlock> extra_;
  std::vector<uint8_t> extra_alive_;
  std::unordered_map<uint64_t, uint32_t> extra_index_;
  size_t extra_live_ = 0;

  std::vector<RoadEntry> roads_;
  std::vector<uint8_t> road_alive_;

  std::vector<FallRecord> falls_;
  std::vector<glm::vec3> fires_;
  std::vector<ZoneRecord> safe_zones_, clear_zones_;
  std::vector<DecorRecord> decor_;
  std::vector<NoteRecord> notes_;
  std::vector<std::vector<ExtraBlock>> extra_chunks_;
  std::vector<std::vector<DecorRecord>> decor_chunks_;
  std::vector<EnemySpot> enemy_spots_;
  std::vector<GatherSpot> gather_spots_;
  glm::vec3 spawn_point_{0.5f, 1.5f, 3.5f};
  int house_count_ = 0;
  int bridge_decks_ = 0;
};

// Builds and returns a finished world for `seed`.
std::unique_ptr<World> generate(int64_t seed = WORLD_SEED);

}  // namespace vo::terrain
