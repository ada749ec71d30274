#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/terrain/client/chunk_stream.h"

namespace vo::terrain {
namespace {

glm::vec3 centre_of(ChunkCoord c) { return {c.x * 32.0f + 16.0f, 0.0f, c.z * 32.0f + 16.0f}; }

// A fake executor: records the submitted, built and freed chunks; results are delivered by hand.
struct Fake {
  std::vector<ChunkCoord> built, submitted, freed;
  ChunkStreamer s{ChunkStreamer::Hooks{
      [this](ChunkCoord c) { built.push_back(c); },
      [this](ChunkCoord c) { submitted.push_back(c); },
      [this](ChunkCoord c) { freed.push_back(c); },
  }};
};

int d2(ChunkCoord a, ChunkCoord b) { return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z); }

TEST(ChunkStream, ChunkOfRoundsDownAndValidRange) {
  EXPECT_EQ(chunk_of({-0.1f, 0, 31.9f}), (ChunkCoord{-1, 0}));
  EXPECT_EQ(chunk_of({-32.0f, 0, -32.5f}), (ChunkCoord{-1, -2}));
  EXPECT_TRUE(chunk_valid({-19, 18}));
  EXPECT_FALSE(chunk_valid({-20, 0}));
  EXPECT_FALSE(chunk_valid({0, 19}));
}

TEST(ChunkStream, SetupBudgetBuildsTheNineNearestFirst) {
  Fake f;
  ChunkCoord cc{2, -3};
  f.s.update(centre_of(cc), 9, false);
  ASSERT_EQ(f.built.size(), 9u);
  EXPECT_EQ(f.built[0], cc);
  for (size_t i = 1; i < f.built.size(); ++i) EXPECT_LE(d2(f.built[i - 1], cc), d2(f.built[i], cc));
  for (ChunkCoord c : f.built) {
    EXPECT_LE(std::abs(c.x - cc.x), 1);
    EXPECT_LE(std::abs(c.z - cc.z), 1);
  }
  EXPECT_EQ(f.s.loaded_around(centre_of(cc), 1), 9);
  EXPECT_TRUE(f.submitted.empty());
}

TEST(ChunkStream, ThreadedSubmitsOneJobAtATimeNearestFirst) {
  Fake f;
  ChunkCoord cc{0, 0};
  f.s.update(centre_of(cc), 9, false);
  f.s.update(centre_of(cc), 1, true);
  ASSERT_EQ(f.submitted.size(), 1u);
  ChunkCoord job = f.submitted[0];
  EXPECT_EQ(d2(job, cc), 4);  // ring of distance sqrt(4) comes right after the 3 x 3 block
  EXPECT_TRUE(f.s.job_busy());
  // Further frames submit nothing while the job runs, and the job's chunk is not wanted again.
  f.s.update(centre_of(cc), 1, true);
  f.s.update(centre_of(cc), 1, true);
  EXPECT_EQ(f.submitted.size(), 1u);
  for (ChunkCoord c : f.s.wanted(cc)) EXPECT_NE(c, job);
  EXPECT_TRUE(f.s.job_done(job));
  EXPECT_TRUE(f.s.is_loaded(job));
  EXPECT_FALSE(f.s.job_busy());
  EXPECT_EQ(f.s.job_chunk(), NO_CHUNK);
  f.s.update(centre_of(cc), 1, true);
  ASSERT_EQ(f.submitted.size(), 2u);
  EXPECT_NE(f.submitted[1], job);
  // Drive to completion: 7 x 7 chunks loaded.
  for (int i = 0; i < 100 && f.s.job_busy(); ++i) {
    f.s.job_done(f.s.job_chunk());
    f.s.update(centre_of(cc), 1, true);
  }
  EXPECT_EQ(f.s.loaded().size(), 49u);
  EXPECT_TRUE(f.freed.empty());
}

TEST(ChunkStream, LateResultsAreDiscarded) {
  struct Case {
    const char* name;
    bool preload;   // the chunk got loaded meanwhile
    int move_to;    // chunks the point moved along x before the result arrived
    bool attached;
  };
  const Case cases[] = {
      {"fresh", false, 0, true},
      {"moved within keep", false, 3, true},
      {"moved beyond keep", false, 7, false},
      {"already loaded", true, 0, false},
  };
  for (const Case& k : cases) {
    Fake f;
    f.s.update(centre_of({0, 0}), 1, true);
    ASSERT_EQ(f.submitted.size(), 1u) << k.name;
    ChunkCoord job = f.submitted[0];
    EXPECT_EQ(job, (ChunkCoord{0, 0}));
    if (k.preload) {
      // A second result for a chunk that is already loaded is freed; the loaded one stays.
      ASSERT_TRUE(f.s.job_done(job));
      EXPECT_FALSE(f.s.job_done(job)) << k.name;
      EXPECT_TRUE(f.s.is_loaded(job));
      continue;
    }
    f.s.update(centre_of({k.move_to, 0}), 0, false);
    EXPECT_EQ(f.s.job_done(job), k.attached) << k.name;
    EXPECT_EQ(f.s.is_loaded(job), k.attached) << k.name;
  }
}

TEST(ChunkStream, UnloadBeyondRadiusWithHysteresis) {
  Fake f;
  f.s.update(centre_of({0, 0}), 49, false);
  EXPECT_EQ(f.s.loaded().size(), 49u);
  // One chunk across the border and back frees nothing: chunks stay up to load_r + 1.
  f.s.update(centre_of({1, 0}), 0, false);
  f.s.update(centre_of({0, 0}), 0, false);
  EXPECT_TRUE(f.freed.empty());
  // Two chunks along +x frees the column at x = -3 (5 > 4).
  f.s.update(centre_of({2, 0}), 0, false);
  EXPECT_EQ(f.freed.size(), 7u);
  for (ChunkCoord c : f.freed) EXPECT_EQ(c.x, -3);
  // Lowering the radius frees every chunk beyond the new radius + 1 at the next call.
  f.freed.clear();
  f.s.set_load_r(2);
  f.s.update(centre_of({2, 0}), 0, false);
  for (ChunkCoord c : f.s.loaded()) {
    EXPECT_LE(std::abs(c.x - 2), 3);
    EXPECT_LE(std::abs(c.z), 3);
  }
  EXPECT_EQ(f.freed.size(), 7u);  // the column x = -2, now 4 > 3 chunks away
}

TEST(ChunkStream, WorldEdgeCutsTheWantedSquare) {
  Fake f;
  ChunkCoord corner{18, -19};
  auto w = f.s.wanted(corner);
  EXPECT_EQ(w.size(), 16u);  // x 15..18, z -19..-16
  for (ChunkCoord c : w) EXPECT_TRUE(chunk_valid(c));
  f.s.update(centre_of(corner), 9, false);
  EXPECT_EQ(f.s.loaded_around(centre_of(corner), 1), 4);
}

}  // namespace
}  // namespace vo::terrain

namespace vo::terrain {
namespace {

TEST(ChunkStream, HeldSubmitWaitsUntilTheOwnerIsReady) {
  bool ready = false;
  std::vector<ChunkCoord> submitted;
  ChunkStreamer s{ChunkStreamer::Hooks{nullptr, [&](ChunkCoord c) { submitted.push_back(c); }, nullptr,
                                       [&] { return ready; }}};
  s.update(centre_of({0, 0}), 1, true);
  EXPECT_TRUE(submitted.empty());
  EXPECT_FALSE(s.job_busy());
  ready = true;
  s.update(centre_of({0, 0}), 1, true);
  EXPECT_EQ(submitted, (std::vector<ChunkCoord>{{0, 0}}));
}

// A burst of results waiting to be shown goes out over several frames: each frame within the
// budget (a piece larger than the byte budget alone), the chunks nearest the centre first and
// each chunk's pieces in order, every piece exactly once.
TEST(ShowQueue, SpreadsABurstOverFramesNearestFirstWithinTheBudget) {
  struct Case {
    const char* name;
    ShowQueue::Budget budget;
    ChunkCoord center;
  };
  const std::vector<std::pair<ChunkCoord, std::vector<int64_t>>> burst = {
      {{3, 0}, {900, 10, 10, 10}},
      {{0, 1}, {500, 500, 500, 40, 40}},
      {{-1, -1}, {5000, 20}},  // its first piece alone is above the byte budget
      {{0, 0}, {300, 300}},
      {{2, 2}, {1}},
  };
  for (const Case& k : {Case{"pieces bound", {2, 1 << 20}, {0, 0}}, Case{"bytes bound", {100, 1000}, {0, 0}},
                        Case{"both, centre elsewhere", {3, 1200}, {3, 1}}}) {
    SCOPED_TRACE(k.name);
    ShowQueue q;
    size_t total = 0;
    for (const auto& [c, bytes] : burst) {
      q.add(c, bytes);
      total += bytes.size();
    }
    std::vector<ShowQueue::Piece> shown;
    int frames = 0;
    while (!q.empty() && frames < 100) {
      const std::vector<ShowQueue::Piece> now = q.take(k.center, k.budget);
      ASSERT_FALSE(now.empty());
      int64_t bytes = 0;
      for (const ShowQueue::Piece& p : now) {
        for (const auto& [c, b] : burst)
          if (c == p.chunk) bytes += b[p.index];
      }
      EXPECT_LE(int(now.size()), k.budget.pieces);
      if (now.size() > 1) EXPECT_LE(bytes, k.budget.bytes);
      shown.insert(shown.end(), now.begin(), now.end());
      ++frames;
    }
    EXPECT_GT(frames, 1);
    ASSERT_EQ(shown.size(), total);
    // The order: by squared distance to the centre, then coordinate; pieces in their order.
    std::vector<ChunkCoord> chunks;
    for (const auto& [c, bytes] : burst) chunks.push_back(c);
    std::sort(chunks.begin(), chunks.end(), [&](ChunkCoord a, ChunkCoord b) {
      return d2(a, k.center) != d2(b, k.center) ? d2(a, k.center) < d2(b, k.center) : a < b;
    });
    size_t at = 0;
    for (ChunkCoord c : chunks) {
      for (const auto& [bc, bytes] : burst) {
        if (bc != c) continue;
        for (size_t i = 0; i < bytes.size(); ++i, ++at) {
          EXPECT_EQ(shown[at].chunk, c);
          EXPECT_EQ(shown[at].index, i);
        }
      }
    }
  }
}

TEST(ShowQueue, DroppedChunksAndANearerArrivalReorderWhatIsLeft) {
  ShowQueue q;
  const ShowQueue::Budget one{1, 1 << 20};
  q.add({2, 0}, {10, 10, 10});
  q.add({4, 0}, {10});
  EXPECT_EQ(q.take({0, 0}, one)[0].chunk, (ChunkCoord{2, 0}));
  // A nearer chunk arriving goes before the rest of the farther one, which then goes on where it
  // stopped.
  q.add({0, 0}, {10});
  EXPECT_EQ(q.take({0, 0}, one)[0].chunk, (ChunkCoord{0, 0}));
  const auto next = q.take({0, 0}, one);
  EXPECT_EQ(next[0].chunk, (ChunkCoord{2, 0}));
  EXPECT_EQ(next[0].index, 1u);
  // A chunk freed while it waits is forgotten.
  q.drop({2, 0});
  EXPECT_FALSE(q.waiting({2, 0}));
  EXPECT_EQ(q.take({0, 0}, one)[0].chunk, (ChunkCoord{4, 0}));
  EXPECT_TRUE(q.empty());
  EXPECT_TRUE(q.take({0, 0}, one).empty());
}

}  // namespace
}  // namespace vo::terrain
