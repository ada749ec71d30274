// Monsters in their own regions through the real client: the hero stands just over 10 units
// from a spawn spot of each kind, so the spawn pass of the world's build brings the monster in
// and it comes for the hero. The pictures stay in the build folder's "shots" to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <glm/vec2.hpp>

#include "core/log.h"
#include "game/data/monster_kinds.h"
#include "game/shell/client_process.h"
#include "game/terrain/world.h"
#include "platform/render/image.h"

namespace fs = std::filesystem;

namespace {

const vo::terrain::World& world() {
  static const std::unique_ptr<vo::terrain::World> w = vo::terrain::generate();
  return *w;
}

// Dry ground near the spot's own height, 10.5 units from the first spot of `kind` (in the
// spots' order). Tried first: the spot on the screen's left of the hero, so the monster walks
// across the picture towards it; then 15 more directions, nearest that one first.
struct Stand {
  glm::vec2 at;
  vo::terrain::RegionId region;  // the spot's
};
std::optional<Stand> stand_near(std::string_view kind) {
  const vo::terrain::World& w = world();
  for (const vo::terrain::EnemySpot& s : w.enemy_spots()) {
    if (s.kind != kind) continue;
    for (int i = 0; i < 16; ++i) {
      const int turn = (i + 1) / 2 * (i % 2 ? 1 : -1);
      const double a = 5.49778714 + turn * 0.39269908;
      const double x = s.pos.x + 10.5 * std::cos(a), z = s.pos.z + 10.5 * std::sin(a);
      const int cx = int(std::floor(x)), cz = int(std::floor(z));
      if (w.is_ocean(x, z) || w.water_level(cx, cz) || std::abs(w.height_at(cx, cz) - s.pos.y) > 2.5) continue;
      return Stand{glm::vec2(float(x), float(z)), s.region};
    }
  }
  return std::nullopt;
}

struct RegionCase {
  const char* kind;
  vo::terrain::RegionId region;
  friend void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.kind; }
};

class MonsterInRegion : public ClientProcess, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(MonsterInRegion, ComesForTheHero) {
  const RegionCase c = GetParam();
  const std::optional<Stand> stand = stand_near(c.kind);
  ASSERT_TRUE(stand) << c.kind;
  EXPECT_EQ(stand->region, c.region) << c.kind;
  const glm::vec2 at = stand->at;
  const fs::path shots = fs::path(VOLMIR_BUILD_DIR) / "shots";
  fs::create_directories(shots);
  const fs::path shot = shots / ("monster_" + std::string(c.kind) + ".png");
  fs::remove(shot);
  // A strong hero in daylight, the camera close in, no HUD over the picture; the picture is
  // taken about when the monster has come 6 units of the way (the world opens after ~1 s).
  const double delay = 1.0 + 6.0 / vo::data::monster_kind(c.kind).speed;
  ProcessResult r = run(vo::format("--class=guardiao --level=100 --hour=12 --zoom=12 --nohud --at=%.2f,%.2f --delay=%.2f --shot=%s",
                                   at.x, at.y, delay, shot.string().c_str()));
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("screenshot: " + shot.string()), std::string::npos) << r.out;
  vo::render::Image img = vo::render::Image::load(shot);
  ASSERT_FALSE(img.empty()) << r.out;
  EXPECT_GT(lit_points(img, 40, 30), 100);
}

using vo::terrain::RegionId;
INSTANTIATE_TEST_SUITE_P(Kinds, MonsterInRegion,
                         ::testing::Values(RegionCase{"javali", RegionId::Campos}, RegionCase{"urso", RegionId::Vale},
                                           RegionCase{"lobo", RegionId::Bosque},
                                           RegionCase{"esqueleto", RegionId::Charneca},
                                           RegionCase{"sapo", RegionId::Pantano}, RegionCase{"yeti", RegionId::Picos},
                                           RegionCase{"golem_brasa", RegionId::Forjas},
                                           RegionCase{"leao", RegionId::Savana},
                                           RegionCase{"escorpiao", RegionId::Deserto},
                                           RegionCase{"mamute", RegionId::Geleira}),
                         [](const auto& info) { return std::string(info.param.kind); });

}  // namespace
