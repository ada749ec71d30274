// Core costs: noise samples and the Value codec on records of the game's typical shapes.
#include <benchmark/benchmark.h>

#include "core/noise.h"
#include "core/value.h"

// One noise sample per iteration along a diagonal line, through the given call.
template <class Sample>
static void sample_line(benchmark::State& state, const vo::Noise2& n, double step, Sample sample) {
  // The y coordinate follows x on a slanted line, so both inputs change at each step: with a step
  // of 0.37 the samples go (0, 13), (0.37, 13.259), (0.74, 13.518). Benchmarks that pass the same
  // step visit the same points and can be compared.
  double x = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sample(n, x, x * 0.7 + 13.0));
    x += step;
  }
}

// One fixed seed for all octave counts, so that only the number of octaves differs between runs.
static vo::Noise2 with_octaves(int octaves) {
  vo::Noise2::Params p;
  p.octaves = octaves;
  return vo::Noise2(20261114, p);
}

static void BM_NoiseFbm5(benchmark::State& state) {
  sample_line(state, vo::Noise2(20261114), 0.37,
              [](const vo::Noise2& n, double x, double y) { return n.fbm(x, y); });
}
BENCHMARK(BM_NoiseFbm5);

// The plain path that the vector one must match, and other octave counts.
static void BM_NoiseFbmReference(benchmark::State& state) {
  // The temporary noise object lives until sample_line returns, so binding it to a const reference
  // there is enough. It is built once, before the timed loop.
  sample_line(state, with_octaves(int(state.range(0))), 0.37,
              [](const vo::Noise2& n, double x, double y) { return n.fbm_reference(x, y); });
}
BENCHMARK(BM_NoiseFbmReference)->Arg(1)->Arg(5);

static void BM_NoiseFbmOctaves(benchmark::State& state) {
  // Same seed, line and step as the reference benchmark, so the two runs with argument 1 compare
  // directly.
  sample_line(state, with_octaves(int(state.range(0))), 0.37,
              [](const vo::Noise2& n, double x, double y) { return n.fbm(x, y); });
}
BENCHMARK(BM_NoiseFbmOctaves)->Arg(1)->Arg(4)->Arg(8);

// A row of samples through fbm_many; items per second is samples per second.
static void BM_NoiseFbm5Many(benchmark::State& state) {
  vo::Noise2 n(20261114);
  constexpr size_t kRow = 64;
  double xs[kRow], ys[kRow], out[kRow];
  double x = 0.0;
  for (auto _ : state) {
    // x carries on from row to row, so the second row starts at 64 * 0.37 = 23.68 and the points
    // are those sample_line would visit. Filling the inputs is part of the measured time.
    for (size_t k = 0; k < kRow; ++k, x += 0.37) {
      xs[k] = x;
      ys[k] = x * 0.7 + 13.0;
    }
    n.fbm_many(xs, ys, out, kRow);
    benchmark::DoNotOptimize(out);
  }
  // An iteration is a whole row, so its time must be divided by 64 before it is set against the
  // single-sample benchmarks.
  state.SetItemsProcessed(int64_t(state.iterations() * kRow));
}
BENCHMARK(BM_NoiseFbm5Many);

static void BM_NoiseSimplex(benchmark::State& state) {
  sample_line(state, vo::Noise2(20261114), 0.0037,
              [](const vo::Noise2& n, double x, double y) { return n.simplex(x, y); });
}
BENCHMARK(BM_NoiseSimplex);

static vo::Value bag_record() {
  vo::Value bag = vo::Value::list();
  for (int i = 0; i < 24; ++i) {
    // The fields cycle at different lengths so that the items differ: item 13 has rarity 1, ilvl
    // 23 and plus 3.
    vo::Value it = vo::Value::dict({{"kind", "arma"}, {"slot", "weapon"}, {"rarity", i % 6}, {"ilvl", 10 + i}});
    it["stats"] = vo::Value::dict({{"forca", 5 + i}, {"vida", 40}, {"crit", 1.5}});
    it["plus"] = i % 10;
    it["runes"] = vo::Value::list({"fogo"});
    it["enchants"] = vo::Value::list();
    bag.push(it);
  }
  return vo::Value::dict({{"gold", 12345}, {"ether", 50}, {"bag", bag}});
}

static vo::Value market_record() {
  vo::Value l = vo::Value::list();
  for (int i = 0; i < 40; ++i) {
    vo::Value e = vo::Value::dict({{"id", 1000 + i}, {"seller", "Vendedor"}, {"price", 250 + i}, {"left", 3600.0}, {"mine", false}});
    // The bag holds 24 items for 40 listings, so the index wraps: listing 30 carries item 6.
    e["item"] = bag_record().get("bag").at(size_t(i % 24));
    l.push(e);
  }
  return vo::Value::dict({{"listings", l}});
}

static void BM_Codec(benchmark::State& state, vo::Value v) {
  std::vector<uint8_t> buf;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so later iterations can reuse the memory of the first
    // instead of growing the buffer again.
    buf.clear();
    vo::encode_into(v, buf);
    auto back = vo::decode(buf);
    benchmark::DoNotOptimize(back);
  }
  // The buffer is cleared at the start of an iteration, not at its end, so it still holds the last
  // encoding here.
  state.counters["bytes"] = double(buf.size());
}
BENCHMARK_CAPTURE(BM_Codec, bag24, bag_record());
BENCHMARK_CAPTURE(BM_Codec, market40, market_record());

// The two halves of the codec on their own.
static void BM_Encode(benchmark::State& state, vo::Value v) {
  std::vector<uint8_t> buf;
  for (auto _ : state) {
    buf.clear();
    vo::encode_into(v, buf);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK_CAPTURE(BM_Encode, bag24, bag_record());
BENCHMARK_CAPTURE(BM_Encode, market40, market_record());

static void BM_Decode(benchmark::State& state, vo::Value v) {
  // Encoded once outside the loop, so that only decoding is timed.
  std::vector<uint8_t> buf = vo::encode(v);
  for (auto _ : state) {
    auto back = vo::decode(buf);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK_CAPTURE(BM_Decode, bag24, bag_record());
BENCHMARK_CAPTURE(BM_Decode, market40, market_record());
