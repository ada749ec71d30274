// The continent is the same, draw for draw, in every generation and every process: the server
// numbers its monsters by spot index, so client and server must agree entry for entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "game/terrain/world.h"
#include "world_fixture.h"

using namespace vo::terrain;

namespace {
// Pinned result of generate(20261114). A change that moves it must say why in its commit.
constexpr uint64_t GOLDEN_DIGEST = 0x8396dc70bfdf050aULL;
constexpr const char* CHILD_ENV = "VOLMIR_TERRAIN_PRINT_DIGEST";

void expect_same_spots(const World& a, const World& b) {
  ASSERT_EQ(a.enemy_spots().size(), b.enemy_spots().size());
  for (size_t i = 0; i < a.enemy_spots().size(); ++i) {
    const EnemySpot &x = a.enemy_spots()[i], &y = b.enemy_spots()[i];
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.pos, y.pos);
    EXPECT_EQ(x.region, y.region);
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.level, y.level);
  }
  ASSERT_EQ(a.gather_spots().size(), b.gather_spots().size());
  for (size_t i = 0; i < a.gather_spots().size(); ++i) {
    EXPECT_EQ(a.gather_spots()[i].pos, b.gather_spots()[i].pos);
    EXPECT_EQ(a.gather_spots()[i].kind, b.gather_spots()[i].kind);
  }
}
}  // namespace

// Run in a child process by the test below: prints the digest of a fresh generation.
TEST(Determinism, ChildPrintsDigest) {
  if (!std::getenv(CHILD_ENV)) GTEST_SKIP() << "only run as the child of SameInEveryRunAndProcess";
  auto w = generate(WORLD_SEED);
  std::printf("terrain-digest=%016llx\n", static_cast<unsigned long long>(w->digest()));
}

TEST(Determinism, SameInEveryRunAndProcess) {
  const World& first = test::shared_world();
  const uint64_t d = first.digest();
  EXPECT_EQ(d, GOLDEN_DIGEST) << std::hex << "digest moved to 0x" << d;

  auto second = generate(WORLD_SEED);
  EXPECT_EQ(second->digest(), d);
  expect_same_spots(first, *second);
  const auto ea = first.extra_blocks(), eb = second->extra_blocks();
  ASSERT_EQ(ea.size(), eb.size());
  for (size_t i = 0; i < ea.size(); ++i) {
    ASSERT_EQ(ea[i].cell, eb[i].cell) << "placed block " << i;
    ASSERT_EQ(ea[i].block, eb[i].block) << "placed block " << i;
  }

  std::string cmd = std::string(CHILD_ENV) + "=1 /proc/" + std::to_string(getpid()) +
                    "/exe --gtest_filter=Determinism.ChildPrintsDigest 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  unsigned long long child = 0;
  bool found = false;
  int ms = -1, enemies = -1, falls = -1, towers = -1, houses = -1, decks = -1;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    if (std::sscanf(line, "terrain-digest=%llx", &child) == 1) found = true;
    std::sscanf(line, "mundo preparado em %d ms (%d pontos de inimigos, %d cachoeiras)", &ms, &enemies, &falls);
    std::sscanf(line, "Valmont: muralha, %d torres e %d casas", &towers, &houses);
    std::sscanf(line, "pontes: %d tábuas", &decks);
  }
  EXPECT_EQ(pclose(p), 0);
  ASSERT_TRUE(found) << "the child printed no digest";
  EXPECT_EQ(child, d);
  // The generation's console lines.
  EXPECT_GE(ms, 0);
  EXPECT_EQ(enemies, int(first.enemy_spots().size()));
  EXPECT_EQ(falls, int(first.falls().size()));
  EXPECT_EQ(towers, 12);
  EXPECT_EQ(houses, first.house_count());
  EXPECT_EQ(decks, first.bridge_decks());
}
