// Tables, the procedural field and the read-only queries of the world model.
#include "game/terrain/world.h"

#include <algorithm>
#include <cmath>

#include "core/hash.h"

namespace vo::terrain {

namespace {
constexpr double PI = 3.14159265358979323846;
// Bits of one flags_ entry, so a column can be wet, a lake and hold placed blocks at the same
// time.
constexpr uint8_t F_WET = 1, F_LAKE = 2, F_EXTRA = 4;

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Indexed by BlockId, so the order must follow the enum. SAND, STONE and ICE are false, which
// keeps beaches, steep rock faces and frozen lakes from counting as ground.
constexpr bool GROUND[BLOCK_COUNT] = {
    false, true,  true,  false, false, false, false, false, true,  false,  // AIR..PATH
    true,  true,  false, false, true,  false, true,  false, false, false,  // FOREST..COBBLE
    false, true,  true,  true,  false, true,  true,  true,  true,  true,   // PLASTER..SAVANA
};
constexpr std::string_view BLOCK_NAMES[BLOCK_COUNT] = {
    "AIR",    "GRASS",  "DIRT",    "STONE", "LOG",   "LEAVES",  "BRICK",   "SAND",
    "MOSS",   "PATH",   "FOREST",  "HEATH", "PLANK", "BASALT",  "ASH",     "LAVA",
    "RIFT",   "CRYSTAL", "ROOF",   "COBBLE", "PLASTER", "SNOW", "MUD",     "REDSAND",
    "ICE",    "JUNGLE", "CANYON",  "NECRO", "VOID",  "SAVANA",
};

using R = RegionId;
constexpr KindWeight K_CAMPOS[] = {{"goblin", 5}, {"javali", 3}, {"slime", 3}};
constexpr KindWeight K_VALE[] = {{"bruto", 4}, {"urso", 3}, {"vespa", 4}};
constexpr KindWeight K_BOSQUE[] = {{"lobo", 5}, {"aranha", 4}, {"ent", 2}};
constexpr KindWeight K_CHARNECA[] = {{"carnical", 4}, {"esqueleto", 4}, {"gargula", 2}};
constexpr KindWeight K_PANTANO[] = {{"sapo", 4}, {"troll", 2}, {"lodo", 3}};
constexpr KindWeight K_PICOS[] = {{"yeti", 3}, {"elemental_gelo", 3}};
constexpr KindWeight K_FORJAS[] = {{"golem_brasa", 3}, {"salamandra", 4}, {"diabrete", 4}};
constexpr KindWeight K_FENDAS[] = {{"espectro", 4}, {"olho_vazio", 3}, {"devorador", 3}};
constexpr KindWeight K_SAVANA[] = {{"leao", 4}, {"rinoceronte", 2}};
constexpr KindWeight K_DESERTO[] = {{"escorpiao", 4}, {"mumia", 3}};
constexpr KindWeight K_GELEIRA[] = {{"mamute", 2}, {"gigante_gelo", 3}};
constexpr KindWeight K_ANCESTRAL[] = {{"cervo_ancestral", 3}, {"druida", 3}};
constexpr KindWeight K_SELVA[] = {{"pantera", 4}, {"serpente", 3}};
constexpr KindWeight K_CANIONS[] = {{"harpia", 4}, {"basilisco", 3}};
constexpr KindWeight K_NECROPOLE[] = {{"cavaleiro_morto", 4}, {"lich", 2}};
constexpr KindWeight K_VAZIO[] = {{"abominacao", 3}, {"arauto", 3}};
// Indexed by RegionId, so the rows must keep the enum's order. The spans point at the static
// arrays above and stay valid for the whole program; the last, empty row is Mar.
const std::span<const KindWeight> KINDS_BY_REGION[REGION_COUNT] = {
    K_CAMPOS, K_VALE,    K_BOSQUE,    K_CHARNECA, K_PANTANO, K_PICOS,     K_FORJAS, K_FENDAS,
    K_SAVANA, K_DESERTO, K_GELEIRA,   K_ANCESTRAL, K_SELVA,  K_CANIONS,   K_NECROPOLE, K_VAZIO,
    {},
};

struct StyleRow {
  RegionId region;
  TownStyle style;
};
// Found by searching on region, so row order is free. The rows cover the same ten regions as
// POSTS; a post added there needs a row here, or town_style returns nullptr for it.
const StyleRow TOWN_STYLES[] = {
    {R::Pantano, {"Vila de Morrow", LOG, MOSS, PLANK, PLANK, MOSS, LOG, LEAVES}},
    {R::Picos, {"Forte das Neves", STONE, STONE, COBBLE, PLASTER, STONE, LOG, SNOW}},
    {R::Savana, {"Kalari", PLASTER, SAND, PATH, PLASTER, SAND, LOG, SAVANA}},
    {R::Deserto, {"Oásis de Sahra", SAND, CANYON, SAND, SAND, CANYON, PLANK, PLANK}},
    {R::Geleira, {"Gelhar", ICE, STONE, COBBLE, STONE, STONE, LOG, SNOW}},
    {R::Ancestral, {"Raiz-Mãe", LOG, LOG, PLANK, PLANK, MOSS, LOG, LEAVES}},
    {R::Selva, {"Itzá", MOSS, MOSS, PATH, PLANK, MOSS, LOG, JUNGLE}},
    {R::Canions, {"Pedra Alta", CANYON, CANYON, REDSAND, PLASTER, CANYON, PLANK, ROOF}},
    {R::Necropole, {"Vigília Sombria", BRICK, BASALT, COBBLE, BRICK, BASALT, BASALT, BASALT}},
    {R::Vazio, {"Último Bastião", BASALT, BASALT, COBBLE, BASALT, BASALT, CRYSTAL, RIFT}},
};
}  // namespace

// region_info indexes this table by RegionId, so row order must match the enum. The low level also
// drives terrain: outer() tests low >= 80, so Savana to Vazio use the outer height and top rules,
// and lowering Savana's 80 would move it to the inner ones.
const std::array<RegionInfo, REGION_COUNT> REGIONS = {{
    {R::Campos, "campos", "Campos de Musgo", 1, 10},
    {R::Vale, "vale", "Vale de Vel", 10, 20},
    {R::Bosque, "bosque", "Bosque de Sylvar", 20, 30},
    {R::Charneca, "charneca", "Charneca Cinzenta", 30, 40},
    {R::Pantano, "pantano", "Pântano de Morrow", 40, 50},
    {R::Picos, "picos", "Picos Gelados", 50, 60},
    {R::Forjas, "forjas", "Forjas de Khazrun", 60, 70},
    {R::Fendas, "fendas", "Terras das Fendas", 70, 80},
    {R::Savana, "savana", "Planícies Douradas", 80, 88},
    {R::Deserto, "deserto", "Deserto Rubro", 88, 96},
    {R::Geleira, "geleira", "Geleira Eterna", 96, 104},
    {R::Ancestral, "ancestral", "Floresta Ancestral", 104, 112},
    {R::Selva, "selva", "Selva Esmeralda", 112, 120},
    {R::Canions, "canions", "Cânions de Ocre", 120, 128},
    {R::Necropole, "necropole", "Necrópole de Ossos", 128, 134},
    {R::Vazio, "vazio", "Coração do Vazio", 134, 140},
    {R::Mar, "mar", "Mar de Volmir", 1, 1},
}};

// region_raw picks an entry by its index and does not read the angle, so entry i must stay the
// sector centred on i * 45 degrees.
const std::array<OuterSector, 8> OUTER = {{
    {R::Deserto, 0.0}, {R::Vazio, 45.0}, {R::Savana, 90.0}, {R::Necropole, 135.0},
    {R::Canions, 180.0}, {R::Selva, 225.0}, {R::Ancestral, 270.0}, {R::Geleira, 315.0},
}};

// Each outer site lies on the centre line of its region's sector in OUTER: (290, 290) is at 45
// degrees, which is Vazio. Moving an entry in one table means moving it in the other.
const std::array<TownPost, 10> POSTS = {{
    {R::Pantano, {-148, -128}}, {R::Picos, {150, -132}},    {R::Savana, {0, 395}},
    {R::Deserto, {395, 0}},     {R::Geleira, {290, -290}},  {R::Ancestral, {0, -395}},
    {R::Selva, {-290, -290}},   {R::Canions, {-395, 0}},    {R::Necropole, {-290, 290}},
    {R::Vazio, {290, 290}},
}};

// A BlockId is a plain byte and can hold values past SAVANA, so the range is tested before the
// table is read.
bool is_ground_type(BlockId b) { return b < BLOCK_COUNT && GROUND[b]; }
std::string_view block_name(BlockId b) { return b < BLOCK_COUNT ? BLOCK_NAMES[b] : "?"; }

// An out-of-range id gets the Campos row, so the returned reference is always valid.
const RegionInfo& region_info(RegionId r) { return REGIONS[size_t(r) < REGIONS.size() ? size_t(r) : 0]; }

std::optional<RegionId> region_from_id(std::string_view id) {
  for (const auto& r : REGIONS)
    if (r.id == id) return r.region;
  return std::nullopt;
}

std::span<const KindWeight> region_kinds(RegionId r) {
  return size_t(r) < size_t(REGION_COUNT) ? KINDS_BY_REGION[size_t(r)] : std::span<const KindWeight>{};
}

// Searches the regions in table order. An unknown kind gives the same answer as "goblin", so a
// caller cannot tell the two apart from the result.
RegionId region_of_kind(std::string_view kind) {
  for (const auto& r : REGIONS)
    for (const auto& k : region_kinds(r.region))
      if (k.kind == kind) return r.region;
  return R::Campos;
}

const TownStyle* town_style(RegionId r) {
  for (const auto& row : TOWN_STYLES)
    if (row.region == r) return &row.style;
  return nullptr;
}

// The centre is a 2D vector, so its y member holds the world z.
bool ZoneRecord::contains(double x, double z) const {
  double dx = x - centre.x, dz = z - centre.y;
  return std::sqrt(dx * dx + dz * dz) < radius;
}

// ---- World -------------------------------------------------------------------------------------

World::World() = default;
World::~World() = default;

// Gives each field its own offset from the seed, so the fields differ from one another while the
// same seed still reproduces them all. It fills no per-column array; while those are empty, the
// procedural queries compute their answers from these fields.
void World::seed_fields(int64_t seed) {
  seed_ = seed;
  rng_.seed(uint64_t(seed));
  auto field = [](int64_t s, double freq, int octaves) {
    Noise2::Params p;
    p.frequency = freq;
    // Zero octaves means keeping the default of Noise2::Params.
    if (octaves > 0) p.octaves = octaves;
    return Noise2(s, p);
  };
  noise_ = field(seed, 0.012, 3);
  hill_ = field(seed + 7, 0.02, 0);
  forest_ = field(seed + 13, 0.03, 0);
  warp_ = field(seed + 21, 0.02, 0);
  biome_ = field(seed + 31, 0.009, 0);
}

// The radius depends on the direction of the point, not its distance. The warp is sampled on a
// circle of radius 180, so the coast closes without a seam where atan2 jumps from pi to -pi; the
// factor 3 in the sine must stay a whole number for the same reason. With noise within [-1, 1] the
// result stays between 491 and 619.
double World::coast_r(double x, double z) const {
  double a = std::atan2(z, x);
  return COAST_R + warp_.get(180.0 * std::cos(a), 180.0 * std::sin(a)) * 50.0 + std::sin(3.0 * a + 1.0) * 14.0;
}

bool World::is_ocean(double x, double z) const { return std::sqrt(x * x + z * z) > coast_r(x, z); }
// True from 14 cells inland of the coast outwards, so every ocean point counts as shore too.
bool World::is_shore(double x, double z) const { return std::sqrt(x * x + z * z) > coast_r(x, z) - 14.0; }

RegionId World::region_at(double x, double z) const {
  // Whole columns of the square were computed once at generation.
  if (!region_.empty() && x >= X_MIN && x < X_MAX && z >= Z_MIN && z < Z_MAX && x == std::floor(x) &&
      z == std::floor(z))
    return RegionId(region_[col_index(int(x), int(z))]);
  // Positions may come from outside (a peer's report): a point that is not a number is sea.
  if (!std::isfinite(x) || !std::isfinite(z)) return R::Mar;
  // Starts without a value; coast_r runs only if a rule asks for it, and then once for this point.
  Coast coast{this, x, z};
  return region_raw(x, z, coast);
}

RegionId World::region_raw(double x, double z, Coast& coast) const {
  // The warp moves a point by at most 10 cells on each axis, which settles two cases without
  // sampling it: deep inside the meadow, and beyond the inner square over the sea.
  const double mx = std::max(std::fabs(x), std::fabs(z));
  // 70 plus the 10 cells of warp cannot pass the 80-cell meadow limit tested further down, so this
  // shortcut gives the same answer as the full rule.
  if (mx <= 70.0) return R::Campos;
  if (mx > CORE + 10.0 && std::sqrt(x * x + z * z) > coast.get()) return R::Mar;
  // The second sample is shifted by 500 so that the x and z offsets do not move together, which
  // would push every border along one diagonal.
  double wx = x + 10.0 * warp_.get(x, z);
  double wz = z + 10.0 * warp_.get(x + 500.0, z);
  double ax = std::fabs(wx), az = std::fabs(wz);
  if (std::max(ax, az) > CORE) {
    // The coast test uses the unwarped point, so the sea border here agrees with is_ocean.
    if (std::sqrt(x * x + z * z) > coast.get()) return R::Mar;
    // Adding 22.5 degrees makes sectors start half a width before their centres: without wobble, a
    // point at 45 degrees becomes 67.5, and 67.5 / 45 floors to 1, Vazio. The last term bends the
    // borders by up to 8 degrees.
    double a = std::atan2(wz, wx) * 180.0 / PI + 22.5 + 8.0 * warp_.get(0.5 * x, 0.5 * z);
    a = std::fmod(a, 360.0);
    // fmod keeps the sign, so angles from the negative z side need a full turn added: -90 becomes
    // -67.5, then 292.5, index 6, Ancestral.
    if (a < 0.0) a += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360, which would select a ninth
    // sector.
    if (a >= 360.0) a -= 360.0;
    int idx = std::clamp(int(std::floor(a / 45.0)), 0, 7);
    return OUTER[size_t(idx)].region;
  }
  if (ax <= 80 && az <= 80) return R::Campos;
  // The two corner regions come before the side regions, which would otherwise claim them. Past
  // them the longer axis decides: a warped point (150, 120) is Vale, while (120, 150) falls
  // through to Fendas.
  if (wz < -100 && wx < -100) return R::Pantano;
  if (wz < -100 && wx > 100) return R::Picos;
  if (wx > 80 && wx >= az) return R::Vale;
  if (wz < -80 && -wz >= ax) return R::Bosque;
  if (wx < -80 && -wx >= az) return R::Charneca;
  if (wz > 80) return wx < 0 ? R::Forjas : R::Fendas;
  return wx > 0 ? R::Vale : R::Charneca;
}

// Campos, Vale and Bosque split into three variants by the biome noise, with the plain one in the
// middle band: in Campos 0.25 gives "flores" and 0 gives "campo". Other regions answer with their
// own id.
std::string_view World::biome_at(double x, double z) const {
  RegionId r = region_at(x, z);
  double b = biome_.get(x, z);
  switch (r) {
    case R::Campos: return b > 0.22 ? "flores" : (b < -0.3 ? "bosquete" : "campo");
    case R::Vale: return b > 0.18 ? "betulas" : (b < -0.28 ? "cerejeiras" : "vale");
    case R::Bosque: return b > 0.22 ? "outono" : (b < -0.32 ? "cogumelos" : "pinhal");
    default: return region_id(r);
  }
}

// Rises with the square distance from the origin: 0 up to 80 cells, 0.5 at 92 and 1 from 104 on.
// The many tests for more than 0.9 therefore hold from 102 cells outwards, which leaves a flat
// belt around the meadow.
double World::inner_ramp(int x, int z) const {
  int m = std::max(std::abs(x), std::abs(z));
  return clamp01((m - 80) / 24.0);
}

// The ramp limit, the 0.7 scale and the -0.5 threshold are repeated in procedural_height_raw and
// procedural_top_raw. Change them together, or lava tops, flat lava beds and this answer stop
// matching.
bool World::lava_at(int x, int z) const {
  return region_at(x, z) == R::Forjas && inner_ramp(x, z) > 0.9 && forest_.get(0.7 * x, 0.7 * z) < -0.5;
}

// Expects the region that region_raw gives for this column, since the rules trust it and do not
// check it. Coordinates must be small enough that the int arithmetic cannot overflow;
// procedural_height and procedural_top filter far ones first.
int World::procedural_height_raw(int x, int z, RegionId reg, Coast& coast) const {
  const double dist = std::sqrt(double(x) * x + double(z) * z);
  // The sea bed lies at -1 for the first 6 cells past the coast and at -2 beyond.
  if (reg == R::Mar) return dist - coast.get() < 6.0 ? -1 : -2;
  if (region_info(reg).outer()) {
    int m = std::max(std::abs(x), std::abs(z));
    // K fades relief in over 30 cells from the inner square and out over the last 28 cells before
    // the coast. At square distance 255 and 14 cells from the coast it is 0.5 * 0.5 = 0.25. Relief
    // thus meets both borders at height 0.
    double K = clamp01((m - 240) / 30.0);
    if (K <= 0.0) return 0;
    K *= clamp01((coast.get() - dist) / 28.0);
    if (K <= 0.0) return 0;
    // Lambdas, so a region pays only for the noise it uses. This one maps noise from [-1, 1] to
    // [0, 1].
    auto n = [&] { return noise_.get(0.7 * x, 0.7 * z) * 0.5 + 0.5; };
    auto h = [&] { return hill_.get(x, z); };
    switch (reg) {
      case R::Savana: return (K > 0.8 && h() > 0.5) ? 1 : 0;
      case R::Deserto:
        // Plateaus jump straight to 5 while the dunes below reach 2 at most, which lets
        // procedural_top_raw recognise a plateau by h >= 4.
        if (K > 0.9 && hill_.get(0.5 * x, 0.5 * z) > 0.5) return 5;
        return int(std::floor((std::sin(0.08 * x + 4.0 * noise_.get(x, z)) * 0.5 + 0.5) * 2.6 * K));
      case R::Geleira:
        // Frozen lakes are kept flat; procedural_top_raw repeats this exact test to give them ICE.
        if (forest_.get(0.6 * x, 0.6 * z) > 0.48) return 0;
        return int(std::floor(n() * 4.5 * K));
      case R::Ancestral: return (K > 0.8 && h() > 0.45) ? 1 : 0;
      case R::Selva: return int(std::floor(n() * 2.4 * K));
      case R::Canions: return int(std::floor(n() * 9.0 * K));
      case R::Necropole: return (K > 0.8 && h() > 0.55) ? 1 : 0;
      case R::Vazio: {
        if (K <= 0.8) return 0;
        double hv = h();
        return hv > 0.62 ? 2 : (hv > 0.45 ? 1 : 0);
      }
      default: return 0;
    }
  }
  double k = inner_ramp(x, z);
  if (k <= 0.0) return 0;
  switch (reg) {
    case R::Vale: return int(std::floor((noise_.get(0.8 * x, 0.8 * z) * 0.5 + 0.5) * 4.0 * k));
    case R::Bosque: return (k > 0.9 && hill_.get(x, z) > 0.45) ? 1 : 0;
    case R::Charneca: {
      if (k <= 0.9) return 0;
      double h = hill_.get(x, z);
      return h > 0.62 ? 2 : (h > 0.48 ? 1 : 0);
    }
    case R::Forjas: {
      if (k <= 0.9) return 0;
      if (forest_.get(0.7 * x, 0.7 * z) < -0.5) return 0;  // lava (region and ramp already hold)
      double h = hill_.get(x, z);
      // Height is 1, 2 or 3 here, so the lava columns at 0 lie at least one step below the ground
      // around them.
      return 1 + (h > 0.5 ? 2 : (h > 0.3 ? 1 : 0));
    }
    case R::Fendas: return (k > 0.9 && hill_.get(0.8 * x, 0.8 * z) > 0.55) ? 1 : 0;
    case R::Picos: {
      // Relief grows with the smaller of the distances along +x and -z, so it rises from both
      // edges of the corner. At (120, -115) that is 115, so c is 0.5; with both noises at 0 the
      // height is floor(0.5 * 7 * 0.5) = 1.
      double c = clamp01((std::min(x, -z) - 100) / 30.0);
      return int(std::floor((noise_.get(0.7 * x, 0.7 * z) * 0.5 + 0.5) * 7.0 * c + hill_.get(x, z) * 1.2 * c));
    }
    default: return 0;
  }
}

// Takes the column's own height h and the heights of its +x and +z neighbours, hx and hz, used for
// slopes. All must come from the same procedural rules, as several tops are chosen by height.
BlockId World::procedural_top_raw(int x, int z, RegionId reg, int h, int hx, int hz, Coast& coast) const {
  if (reg == R::Mar) return SAND;
  // The patch value: a fine noise plus a per-column jitter in [-0.12, 0.12).
  double dn_v = 2.0;
  // Computed on first use and then kept; 2.0 marks it as not yet known. Real values stay near 1.12
  // at most, below the 1.5 test.
  auto dnf = [&] {
    if (dn_v > 1.5) dn_v = hill_.get(2.2 * x, 2.2 * z) + (double(hash_pair(x, z) % 100u) / 100.0 - 0.5) * 0.24;
    return dn_v;
  };
  // Sums the steps to the two neighbours: with h 3, hx 2 and hz 4 the sum is 2, so the column
  // counts as steep.
  auto steep = [&] { return std::abs(hx - h) + std::abs(hz - h) >= 2; };
  if (region_info(reg).outer()) {
    // A sand beach as wide as the band of is_shore; it comes before the region rules, so it
    // replaces their tops.
    if (std::sqrt(double(x) * x + double(z) * z) > coast.get() - 14.0) return SAND;
    switch (reg) {
      case R::Savana: return dnf() > 0.6 ? DIRT : SAVANA;
      case R::Deserto: return h >= 4 ? CANYON : (dnf() > 0.5 ? SAND : REDSAND);
      case R::Geleira:
        if (forest_.get(0.6 * x, 0.6 * z) > 0.48) return ICE;
        return steep() ? STONE : SNOW;
      case R::Ancestral: return dnf() > 0.55 ? MOSS : FOREST;
      case R::Selva: return dnf() > 0.62 ? MUD : JUNGLE;
      case R::Canions: return (h == 0 && dnf() > 0.2) ? REDSAND : CANYON;
      case R::Necropole: return dnf() > 0.55 ? DIRT : NECRO;
      case R::Vazio:
        // Noise close to zero occurs along thin winding lines, so this draws narrow crystal veins
        // instead of patches.
        if (std::fabs(hill_.get(1.4 * x, 1.4 * z)) < 0.03) return CRYSTAL;
        return dnf() > 0.5 ? RIFT : VOID;
      default: return SAND;
    }
  }
  switch (reg) {
    case R::Campos: return dnf() > 0.42 ? DIRT : GRASS;
    case R::Vale: return dnf() > 0.55 ? DIRT : GRASS;
    case R::Bosque: return dnf() > 0.5 ? DIRT : FOREST;
    case R::Charneca: return h >= 1 ? STONE : (dnf() > 0.45 ? DIRT : HEATH);
    case R::Forjas: {
      double k = inner_ramp(x, z);
      // Tested before the ground rules, because a lava column would otherwise get ASH or BASALT.
      if (k > 0.9 && forest_.get(0.7 * x, 0.7 * z) < -0.5) return LAVA;
      if (k <= 0.9) return dnf() > 0.4 ? DIRT : HEATH;
      return (h >= 2 || dnf() > 0.5) ? BASALT : ASH;
    }
    case R::Fendas: {
      if (inner_ramp(x, z) <= 0.9) return dnf() > 0.4 ? DIRT : HEATH;
      if (std::fabs(hill_.get(1.6 * x, 1.6 * z)) < 0.03) return CRYSTAL;
      return dnf() > 0.58 ? STONE : RIFT;
    }
    case R::Pantano:
      // The outer edge of the corner keeps grass and dirt, so the change from the neighbouring
      // regions is gradual. Picos does the same up to 110.
      if (std::min(-x, -z) < 112) return dnf() > 0.3 ? DIRT : GRASS;
      return dnf() > 0.62 ? DIRT : MUD;
    case R::Picos:
      if (std::min(x, -z) < 110) return dnf() > 0.3 ? DIRT : GRASS;
      if (steep()) return STONE;
      return dnf() > 0.6 ? STONE : SNOW;
    default: return GRASS;
  }
}

namespace {
// Beyond 700 cells on either axis every rule answers "deep sea" (the coast never passes 619);
// answering directly also keeps extreme coordinates away from integer overflow.
bool far_sea(int x, int z) { return x < -700 || x > 700 || z < -700 || z > 700; }
}  // namespace

// Reads the array inside the square once it is filled. Otherwise the column is computed from the
// noise fields, which need seed_fields to have run.
int World::procedural_height(int x, int z) const {
  if (!proc_h_.empty() && in_bounds(x, z)) return proc_h_[col_index(x, z)];
  if (far_sea(x, z)) return -2;
  Coast coast{this, double(x), double(z)};
  return procedural_height_raw(x, z, region_raw(x, z, coast), coast);
}

BlockId World::procedural_top(int x, int z) const {
  if (!proc_top_.empty() && in_bounds(x, z)) return BlockId(proc_top_[col_index(x, z)]);
  if (far_sea(x, z)) return SAND;
  Coast coast{this, double(x), double(z)};
  RegionId reg = region_raw(x, z, coast);
  // The neighbours go through procedural_height because x + 1 or z + 1 may lie outside the square,
  // where no array entry exists.
  return procedural_top_raw(x, z, reg, procedural_height_raw(x, z, reg, coast), procedural_height(x + 1, z),
                            procedural_height(x, z + 1), coast);
}

int World::height_at(int x, int z) const {
  if (in_bounds(x, z) && !hov_.empty()) {
    size_t i = col_index(x, z);
    // The marker is INT8_MIN and not 0, because 0 is an ordinary height that an override may set.
    int8_t o = hov_[i];
    if (o != NO_HOV) return o;
  }
  return procedural_height(x, z);
}

BlockId World::top_at(int x, int z) const {
  if (in_bounds(x, z) && !tov_.empty()) {
    uint8_t o = tov_[col_index(x, z)];
    // AIR marks a column without an override, so a stored top cannot itself be AIR.
    if (o != AIR) return BlockId(o);
  }
  return procedural_top(x, z);
}

bool World::has_hov(int x, int z) const { return in_bounds(x, z) && !hov_.empty() && hov_[col_index(x, z)] != NO_HOV; }
bool World::has_tov(int x, int z) const { return in_bounds(x, z) && !tov_.empty() && tov_[col_index(x, z)] != AIR; }

bool World::column_has_extra(int x, int z) const {
  return in_bounds(x, z) && !flags_.empty() && (flags_[col_index(x, z)] & F_EXTRA);
}

BlockId World::block_at(int x, int y, int z) const {
  // The cell key packs y into 20 bits: a y beyond them would alias a stored cell far below.
  if (y < -4096 || y >= (1 << 20) - 4096 || !column_has_extra(x, z)) return AIR;
  // The index gives a position in extra_, and extra_alive_ is not looked at here. An entry that is
  // removed must therefore leave the index as well, or its block would still be found.
  auto it = extra_index_.find(cell_key(x, y, z));
  return it == extra_index_.end() ? AIR : extra_[it->second].block;
}

// A placed block is solid at any height; otherwise the ground fills everything up to and including
// height_at. With height 3, y = 3 is solid and y = 4 is not. Outside the square the ground counts
// as flat at 0, not at the procedural sea bed. Water plays no part.
bool World::solid_at(int x, int y, int z) const {
  if (block_at(x, y, z) != AIR) return true;
  if (!in_bounds(x, z)) return y <= 0;
  return y <= height_at(x, z);
}

uint32_t World::water_mask(int x, int z) const {
  return (in_bounds(x, z) && !water_.empty()) ? water_[col_index(x, z)] : 0u;
}

bool World::is_water(int x, int y, int z) const {
  // Also keeps the shift below within 0 to 31; shifting a 32-bit value by a negative count or by
  // 32 is undefined. For example, y = 0 reads bit 8.
  if (y < WATER_Y_MIN || y > WATER_Y_MAX) return false;
  return (water_mask(x, z) >> (y - WATER_Y_MIN)) & 1u;
}

std::optional<int> World::water_level(int x, int z) const {
  uint32_t m = water_mask(x, z);
  if (!m) return std::nullopt;
  // Scans downwards, so the topmost cell wins: with water at 2 and 3 the answer is 3. Water
  // outside this range is not reported, though is_water still sees it.
  for (int y = 10; y >= -4; --y)
    if ((m >> (y - WATER_Y_MIN)) & 1u) return y;
  return std::nullopt;
}

bool World::is_wet(int x, int z) const { return in_bounds(x, z) && !flags_.empty() && (flags_[col_index(x, z)] & F_WET); }
bool World::is_lake(int x, int z) const { return in_bounds(x, z) && !flags_.empty() && (flags_[col_index(x, z)] & F_LAKE); }

bool World::is_road(int x, int z) const { return in_bounds(x, z) && !road_idx_.empty() && road_idx_[col_index(x, z)] >= 0; }

std::optional<glm::dvec2> World::road_dir(int x, int z) const {
  // This check also guards the lookup below: it rules out columns outside the square and the index
  // -1. road_alive_ is not consulted, so a removed road must have its column reset to -1.
  if (!is_road(x, z)) return std::nullopt;
  return roads_[size_t(road_idx_[col_index(x, z)])].dir;
}

// The city is a square and the zones are circles; a point in either is clear. is_safe works the
// same way with its own list.
bool World::in_clear_zone(double x, double z) const {
  if (in_city(x, z)) return true;
  for (const auto& c : clear_zones_)
    if (c.contains(x, z)) return true;
  return false;
}

bool World::is_safe(double x, double z) const {
  if (in_city(x, z)) return true;
  for (const auto& s : safe_zones_)
    if (s.contains(x, z)) return true;
  return false;
}

// Returns copies, so the result stays usable by itself. Removed entries remain in extra_ as dead
// slots, which keeps the positions held by extra_index_ valid.
std::vector<ExtraBlock> World::extra_blocks() const {
  std::vector<ExtraBlock> out;
  out.reserve(extra_live_);
  for (size_t i = 0; i < extra_.size(); ++i)
    if (extra_alive_[i]) out.push_back(extra_[i]);
  return out;
}

std::vector<RoadEntry> World::road_entries() const {
  std::vector<RoadEntry> out;
  for (size_t i = 0; i < roads_.size(); ++i)
    if (road_alive_[i]) out.push_back(roads_[i]);
  return out;
}

std::span<const ExtraBlock> World::extra_in_chunk(int cx, int cz) const {
  if (!in_chunk_range(cx, cz) || extra_chunks_.empty()) return {};
  // Chunks are stored row by row along x, 38 to a row: chunk (-19, -19) is entry 0 and (18, 18) is
  // 37 * 38 + 37 = 1443. The span views the stored vector and must not outlive the world.
  return extra_chunks_[size_t(cz - CHUNK_MIN) * CHUNKS_PER_SIDE + size_t(cx - CHUNK_MIN)];
}

std::span<const DecorRecord> World::decor_in_chunk(int cx, int cz) const {
  if (!in_chunk_range(cx, cz) || decor_chunks_.empty()) return {};
  return decor_chunks_[size_t(cz - CHUNK_MIN) * CHUNKS_PER_SIDE + size_t(cx - CHUNK_MIN)];
}

std::vector<glm::vec3> World::campos_spots() const {
  std::vector<glm::vec3> out;
  for (const auto& s : enemy_spots_)
    if (s.region == R::Campos) out.push_back(s.pos);
  return out;
}

// The order of the sections and of the fields within them is part of the result, so reordering
// anything changes the digest of an unchanged world. Heights and tops include the overrides.
uint64_t World::digest() const {
  Fnv64 f;
  std::vector<int8_t> hs(static_cast<size_t>(WORLD_W));
  std::vector<uint8_t> ts(static_cast<size_t>(WORLD_W));
  for (int z = Z_MIN; z < Z_MAX; ++z) {
    for (int x = X_MIN; x < X_MAX; ++x) {
      hs[size_t(x - X_MIN)] = int8_t(height_at(x, z));
      // Block ids stay below 64, so the two top bits of the byte are free for the wet and lake
      // flags. A block id of 64 or more would collide with them.
      ts[size_t(x - X_MIN)] = uint8_t(top_at(x, z)) | uint8_t((is_wet(x, z) ? 64 : 0) | (is_lake(x, z) ? 128 : 0));
    }
    f.bytes(hs.data(), hs.size());
    f.bytes(ts.data(), ts.size());
  }
  // Hashed as raw memory, so the value depends on the machine's byte order.
  if (!water_.empty()) f.bytes(water_.data(), water_.size() * sizeof(uint32_t));
  for (size_t i = 0; i < extra_.size(); ++i) {
    // Dead slots are skipped, so a block that was placed and removed leaves no trace, but the
    // order of the live ones does count.
    if (!extra_alive_[i]) continue;
    const auto& e = extra_[i];
    f.i32(e.cell.x); f.i32(e.cell.y); f.i32(e.cell.z); f.u8(e.block);
  }
  for (const auto& r : road_entries()) { f.i32(r.col.x); f.i32(r.col.y); f.f64(r.dir.x); f.f64(r.dir.y); }
  for (const auto& d : decor_) { f.text(d.model); f.f32(d.pos.x); f.f32(d.pos.z); f.f32(d.yaw); f.f32(d.voxel_size); f.f32(d.collider); }
  for (const auto& n : notes_) { f.f32(n.pos.x); f.f32(n.pos.z); f.text(n.text); }
  for (const auto& fl : falls_) { f.f32(fl.top.x); f.f32(fl.top.y); f.f32(fl.top.z); f.f32(fl.dir.x); f.f32(fl.dir.z); f.f32(fl.drop); }
  for (const auto& p : fires_) { f.f32(p.x); f.f32(p.y); f.f32(p.z); }
  for (const auto* zl : {&safe_zones_, &clear_zones_}) {
    // The length separates the two lists; without it, moving the last safe zone to the front of
    // the clear zones would give the same bytes. Zones added later through add_clear_zone change
    // the digest.
    f.u32(uint32_t(zl->size()));
    for (const auto& zr : *zl) { f.f64(zr.centre.x); f.f64(zr.centre.y); f.f64(zr.radius); }
  }
  // The live handle and the respawn time are left out, so the spawner's writes to them do not
  // alter the digest.
  for (const auto& s : enemy_spots_) { f.i32(s.id); f.f32(s.pos.x); f.f32(s.pos.y); f.f32(s.pos.z); f.u8(uint8_t(s.region)); f.text(s.kind); f.i32(s.level); }
  for (const auto& g : gather_spots_) { f.f32(g.pos.x); f.f32(g.pos.y); f.f32(g.pos.z); f.text(g.kind); }
  return f.h;
}

// World cannot be copied, so it is built on the heap and ownership passes to the caller.
std::unique_ptr<World> generate(int64_t seed) {
  auto w = std::make_unique<World>();
  w->generate(seed);
  return w;
}

}  // namespace vo::terrain
