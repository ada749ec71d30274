// Pinned outputs of the noise and of the record codec. The terrain generator and stored saves
// depend on these exact bits: a change that moves a digest moves every generated world.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/hash.h"
#include "core/log.h"
#include "core/noise.h"
#include "core/value.h"

namespace {

struct NoiseCase {
  const char* name;
  int64_t seed;
  double frequency;
  int octaves;
  double lacunarity;
  double gain;
  double cx, cy, span;  // samples cover [c - span, c + span] on both axes
  uint64_t simplex_digest;
  uint64_t fbm_digest;
};

// Coordinates of sample k: a 61x61 grid with an irrational jitter, so that cells are hit at
// lattice points, on cell edges and everywhere in between; the first rows use exact halves.
constexpr int kSamples = 61 * 61;
void sample_at(const NoiseCase& c, int k, double& x, double& y) {
  int gx = k % 61, gy = k / 61;
  double fx = (gx - 30) / 30.0, fy = (gy - 30) / 30.0;
  double jitter = gy < 8 ? 0.0 : 0.618033988749895 * ((k * 7) % 13) / 13.0;
  x = c.cx + c.span * fx + jitter;
  y = c.cy + c.span * fy - jitter * 0.5;
  if (gy < 4) {  // exact lattice-aligned coordinates, including -0.0
    x = double(gx - 30) * 0.5;
    y = gy == 0 ? -0.0 : double(gy) * 0.5;
  }
}

vo::Noise2 make(const NoiseCase& c) {
  vo::Noise2::Params p;
  p.frequency = c.frequency;
  p.octaves = c.octaves;
  p.lacunarity = c.lacunarity;
  p.gain = c.gain;
  return vo::Noise2(c.seed, p);
}

const NoiseCase kNoiseCases[] = {
    {"default seed 0", 0, 0.01, 5, 2.0, 0.5, 0.0, 0.0, 500.0,
     0xc9c1a167901b8022ULL, 0xa3bd24c8d5369d28ULL},
    {"terrain-like", 20261114, 0.01, 5, 2.0, 0.5, 1234.5, -987.25, 5000.0,
     0x8d204f436022a377ULL, 0x6e78ccc7ae7c5b17ULL},
    {"negative seed, 3 octaves", -1, 0.05, 3, 2.0, 0.5, -300.0, 200.0, 300.0,
     0x62d7c427c0417554ULL, 0xb3378f74d69c7d4dULL},
    {"wide seed, 1 octave", 0x123456789abcdefLL, 1.0, 1, 2.0, 0.5, 17.0, -4.0, 40.0,
     0x9f4099f46fc7269eULL, 0x9f4099f46fc7269eULL},
    {"8 octaves, odd lacunarity", 42, 0.003, 8, 1.9, 0.55, -20000.0, 35000.0, 8000.0,
     0x0388252c2afc0b4fULL, 0x94500abecc1a043bULL},
    {"octaves below 1 clamp", 7, 0.02, 0, 2.0, 0.5, 0.0, 0.0, 100.0,
     0xe41ecaf705535a06ULL, 0xe41ecaf705535a06ULL},
    {"large coordinates", 99, 0.01, 5, 2.0, 0.5, -1.0e8, 3.0e7, 2.0e6,
     0x1d8372e717989ceeULL, 0xef242c6bdcdbc849ULL},
    {"13 octaves", INT64_MIN, 0.001, 13, 2.0, 0.5, 5.0e4, 5.0e4, 6.0e4,
     0x3160cfcc429bb09cULL, 0x81dd7a0ae6d981f2ULL},
    {"negative gain, lacunarity 3", 5, 0.01, 4, 3.0, -0.7, 10.0, 10.0, 800.0,
     0x513ca4387bd55da0ULL, 0xed8c89f911e8cd78ULL},
    {"zero gain", 11, 0.07, 6, 2.0, 0.0, -50.0, -50.0, 60.0,
     0x54f1fb4e52865c77ULL, 0x54f1fb4e52865c77ULL},
    {"beyond the vector reach", 3, 1.0, 5, 2.0, 0.5, 4.0e7, -4.0e7, 1.0e6,
     0xc434bd027af4b9bbULL, 0x46fe75fa1b86bca7ULL},
    {"tiny frequency", INT64_MAX, 1.0e-5, 7, 2.5, 0.45, 1.0e5, -1.0e5, 1.0e5,
     0xb0a37424eb201b2dULL, 0xca1fdbfd6c098c36ULL},
};

}  // namespace

// Every case pins both the single-octave and the fractal digest; the plain path and the
// vector path (when this CPU has one) must give the same bits sample by sample.
TEST(NoiseGolden, DigestsArePinnedAndPathsAgree) {
  bool print = std::getenv("VOLMIR_PRINT_GOLDEN") != nullptr;
  for (const NoiseCase& c : kNoiseCases) {
    SCOPED_TRACE(c.name);
    vo::Noise2 n = make(c);
    vo::Fnv64 ds, df;
    std::vector<double> xs(kSamples), ys(kSamples), many(kSamples);
    for (int k = 0; k < kSamples; ++k) sample_at(c, k, xs[size_t(k)], ys[size_t(k)]);
    n.fbm_many(xs.data(), ys.data(), many.data(), many.size());  // not a multiple of four
    for (size_t k = 0; k < size_t(kSamples); ++k) {
      double x = xs[k], y = ys[k];
      ds.f64(n.simplex(x * c.frequency, y * c.frequency));
      double f = n.fbm(x, y);
      df.f64(f);
      double ref = n.fbm_reference(x, y);
      ASSERT_EQ(std::memcmp(&f, &ref, sizeof f), 0) << "fbm paths differ at " << x << ", " << y;
      ASSERT_EQ(std::memcmp(&many[k], &ref, sizeof f), 0) << "fbm_many differs at " << x << ", " << y;
    }
    if (print) std::printf("0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL  // %s\n", ds.h, df.h, c.name);
    EXPECT_EQ(ds.h, c.simplex_digest);
    EXPECT_EQ(df.h, c.fbm_digest);
  }
}

// Changing the parameters after construction is seen by the next sample.
TEST(NoiseGolden, ParameterChangesApplyAtOnce) {
  vo::Noise2 n(3);
  double before = n.fbm(123.4, 56.7);
  n.params().octaves = 2;
  double two = n.fbm(123.4, 56.7);
  EXPECT_NE(before, two);
  EXPECT_EQ(two, n.fbm_reference(123.4, 56.7));
  n.set_seed(4);
  EXPECT_NE(two, n.fbm(123.4, 56.7));
  EXPECT_EQ(n.fbm(123.4, 56.7), n.fbm_reference(123.4, 56.7));
}

namespace {

// A bag record of the game's usual shape, with every kind of value in it.
vo::Value golden_record() {
  vo::Value bag = vo::Value::list();
  for (int i = 0; i < 24; ++i) {
    vo::Value it = vo::Value::dict({{"kind", "arma"}, {"slot", "weapon"}, {"rarity", i % 6}, {"ilvl", 10 + i}});
    it["stats"] = vo::Value::dict({{"forca", 5 + i}, {"vida", 40}, {"crit", 1.5 + i * 0.1}});
    it["runes"] = vo::Value::list({"fogo", vo::Value(), i % 2 == 0});
    it["enchants"] = vo::Value::list();
    it["pos"] = glm::vec3(float(i) * 0.25f, -3.5f, 1e6f);
    it["nome longo"] = std::string(size_t(i) * 3, char('a' + i));
    bag.push(it);
  }
  vo::Value rec = vo::Value::dict({{"gold", int64_t(1) << 40}, {"ether", -50}, {"nome", "Ação Ünica"}});
  rec["bag"] = bag;
  rec.dict_mut().set(vo::Value(7), 0.1);
  rec.dict_mut().set(vo::Value(-2), vo::Value::dict());
  return rec;
}

}  // namespace

// The wire bytes of a record are pinned, and decoding then encoding gives them back exactly.
TEST(CodecGolden, RecordBytesArePinned) {
  std::vector<uint8_t> bytes = vo::encode(golden_record());
  vo::Fnv64 d;
  d.bytes(bytes.data(), bytes.size());
  if (std::getenv("VOLMIR_PRINT_GOLDEN"))
    std::printf("codec: %zu bytes, 0x%016" PRIx64 "ULL\n", bytes.size(), d.h);
  EXPECT_EQ(bytes.size(), 6630u);
  EXPECT_EQ(d.h, 0x76f250b05881063eULL);
  // The start of the encoding spelt out: a dict of 6 entries, key "gold", int 2^40.
  const std::vector<uint8_t> head = {7, 6, 0, 0, 0, 4, 4, 0, 0, 0, 'g', 'o', 'l', 'd',
                                     2, 0, 0, 0, 0, 0, 1, 0, 0};
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(head.size())), head);

  auto back = vo::decode(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, golden_record());
  EXPECT_EQ(vo::encode(*back), bytes);
  std::vector<uint8_t> appended = {0xAB};
  vo::encode_into(*back, appended);  // appends after what is already there
  ASSERT_EQ(appended.size(), bytes.size() + 1);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), appended.begin() + 1));
}

// A dict on the wire may repeat a key: the entry keeps its first place and takes the last value,
// as ValueDict::set does, for small dicts and for large ones (found through a hash set).
TEST(CodecGolden, RepeatedKeysKeepFirstPlaceAndTakeLastValue) {
  struct Case {
    const char* name;
    std::vector<std::pair<vo::Value, vo::Value>> pairs;
    std::vector<std::pair<vo::Value, vo::Value>> expected;  // empty: as ValueDict::set gives
  };
  std::vector<Case> cases = {
      {"small texts", {{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}, {"b", 5}}, {}},
      {"int and text apart", {{1, "int"}, {"1", "text"}, {1, "int again"}}, {}},
      {"zero and minus zero are one key", {{0.0, 1}, {-0.0, 2}, {vo::Value(), 3}, {vo::Value(), 4}}, {}},
  };
  Case big{"large dict", {}, {}};
  for (int i = 0; i < 100000; ++i)
    big.pairs.emplace_back(i % 2 ? vo::Value(i) : vo::Value(vo::format("k%d", i)), i);
  big.expected = big.pairs;
  big.expected[0].second = "last";
  big.expected[99999].second = -1;
  big.expected.emplace_back(glm::vec3(0.0f, -0.0f, 1.0f), 2);
  big.expected.emplace_back(-0.0, 4);
  for (auto p : std::vector<std::pair<vo::Value, vo::Value>>{{"k0", "last"},
                                                             {99999, -1},
                                                             {glm::vec3(0.0f, -0.0f, 1.0f), 1},
                                                             {glm::vec3(-0.0f, 0.0f, 1.0f), 2},
                                                             {-0.0, 3},
                                                             {0.0, 4}})
    big.pairs.push_back(p);
  cases.push_back(big);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(5);
    bytes[0] = uint8_t(vo::Value::Type::Dict);
    uint32_t n = uint32_t(c.pairs.size());
    std::memcpy(&bytes[1], &n, 4);
    vo::ValueDict oracle;
    for (const auto& [k, v] : c.pairs) {
      vo::encode_into(k, bytes);
      vo::encode_into(v, bytes);
      if (c.expected.empty()) oracle.set(k, v);
    }
    if (c.expected.empty()) c.expected = oracle.entries();
    auto back = vo::decode(bytes);
    ASSERT_TRUE(back.has_value());
    const vo::ValueDict& d = back->as_dict();
    ASSERT_EQ(d.size(), c.expected.size());
    for (size_t i = 0; i < d.size(); ++i) {
      ASSERT_EQ(d.entries()[i].first, c.expected[i].first) << i;
      ASSERT_EQ(d.entries()[i].second, c.expected[i].second) << i;
    }
  }
}
