// The position relay alone, in one process: range(0) players in the world, the first range(1) of
// them crowded in the capital's square and the rest spread over the continent's land (the
// places and walks of the load tool, fixed seed), each reporting a state every tick. Measures
// one tick's work of the server thread for the relay: the states accepted into it and the
// broadcast, whose packets are copied out as the transport copies them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "core/rng.h"
#include "game/net/payloads.h"
#include "game/net/protocol.h"
#include "game/net/server/relay.h"
#include "game/terrain/world.h"

using namespace vo;
using namespace vo::net;

namespace {

// Takes each packet as the transport does (a copy into a block of its own) and counts them.
struct CopyOut final : Relay::Out {
  void send(uint32_t, transport::Channel ch, std::span<const uint8_t> packet) override {
    std::memcpy(block, packet.data(), std::min(packet.size(), sizeof block));
    bytes += double(packet.size());
    const uint16_t id = uint16_t(packet[0] | packet[1] << 8);
    if (id == call::s_states) {
      ++batches;
      largest = std::max(largest, packet.size());
    } else if (id == call::s_player_info) {
      ++infos;
    } else {
      ++gones;
    }
  }
  uint8_t block[4096];
  double bytes = 0.0, batches = 0.0, infos = 0.0, gones = 0.0;
  size_t largest = 0;
};

void BM_RelayTick(benchmark::State& state) {
  const int n = int(state.range(0)), crowd = int(state.range(1));
  static const terrain::World* land = [] {
    auto* w = new terrain::World();
    w->seed_fields(terrain::WORLD_SEED);
    return w;
  }();
  auto on_land = [&](const glm::vec3& p) {
    return std::fabs(p.x) < 598.0f && std::fabs(p.z) < 598.0f && !land->is_ocean(p.x, p.z);
  };
  Pcg32 rng(7);
  std::vector<glm::vec3> pos(static_cast<size_t>(n)), dir(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const bool in_crowd = i < crowd;
    const float r = in_crowd ? 6.0f : 598.0f;
    do pos[i] = glm::vec3(float(rng.randf_range(-r, r)), 20.0f, float(rng.randf_range(-r, r)));
    while (!in_crowd && !on_land(pos[i]));
    const float a = float(rng.randf_range(0, 6.283));
    dir[i] = glm::vec3(std::cos(a), 0, std::sin(a)) * (in_crowd ? 0.2f : 0.5f);
  }
  Relay relay;
  std::vector<uint32_t> slot(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Value info = Value::dict({{"name", Value("Carga" + std::to_string(i))}, {"cls", Value("guardiao")},
                                    {"app", Value::dict()}, {"level", Value(1)}});
    slot[i] = relay.join(uint32_t(i + 2), info);
  }
  CopyOut out;
  auto step = [&] {
    for (int i = 0; i < n; ++i) {
      const glm::vec3 next = pos[i] + dir[i];
      const bool blocked = i < crowd ? std::fabs(next.x) > 8.0f || std::fabs(next.z) > 8.0f : !on_land(next);
      if (blocked) dir[i] = -dir[i];
      else pos[i] = next;
    }
  };
  auto one_tick = [&] {
    for (int i = 0; i < n; ++i) relay.place(slot[i], PlayerState{int64_t(i + 2), pos[i], 0.0, 1, ""}, true);
    relay.tick(out);
  };
  // The walks are worked out off the clock; the first ticks fill every viewer's known set.
  for (int t = 0; t < 10; ++t) {
    step();
    one_tick();
  }
  out = CopyOut{};
  for (auto _ : state) {
    state.PauseTiming();
    step();
    state.ResumeTiming();
    one_tick();
  }
  const double ticks = double(state.iterations());
  state.counters["batches_per_tick"] = out.batches / ticks;
  state.counters["infos_per_tick"] = out.infos / ticks;
  state.counters["gones_per_tick"] = out.gones / ticks;
  state.counters["bytes_per_tick"] = out.bytes / ticks;
  state.counters["largest_batch_bytes"] = double(out.largest);
}
BENCHMARK(BM_RelayTick)->Args({1000, 0})->Args({4000, 20})->Unit(benchmark::kMillisecond);

}  // namespace
