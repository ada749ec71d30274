// Login cost (client key derivation and server SRP arithmetic) and the server under load:
// 1000 and 4000 clients on loopback logging in and sending their state ten times a second, and a
// crowd of 20 alone.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "core/files.h"
#include "core/log.h"
#include "core/rng.h"
#include "core/value_json.h"
#include "game/net/server/accounts.h"
#include "game/net/server/econ.h"
#include "game/net/server/pve.h"
#include "game/net/server/run_server.h"
#include "game/net/server/server.h"
#include "game/net/srp.h"
#include "game/terrain/world.h"

using namespace vo;
using namespace vo::net;

namespace {

double thread_cpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The client's key derivation from the password (Argon2id, interactive limits).
void BM_ClientArgon2id(benchmark::State& state) {
  const std::string salt = srp::random_hex(12);
  for (auto _ : state) benchmark::DoNotOptimize(srp::derive_private("ana", "segredo123", salt));
}
BENCHMARK(BM_ClientArgon2id)->Unit(benchmark::kMillisecond);

// What the server computes for one login: the stand-in verifier, the challenge's B, then the
// check of A and M1.
void BM_ServerLoginArithmetic(benchmark::State& state) {
  const std::string salt = srp::random_hex(12);
  const srp::Bytes x = srp::derive_private("ana", "segredo123", salt);
  const std::string v = srp::make_verifier(x);
  srp::ClientSession client;
  const std::string a = client.public_hex();
  const std::string m1(64, 'a');
  for (auto _ : state) {
    benchmark::DoNotOptimize(srp::make_verifier(x));  // the stand-in verifier made for every name
    srp::ServerSession s(v);
    benchmark::DoNotOptimize(s.verify("ana", salt, a, m1));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));  // logins per second on one core
}
BENCHMARK(BM_ServerLoginArithmetic)->Unit(benchmark::kMillisecond);

std::string letters(int i) {
  std::string s;
  for (int k = 0; k < 3; ++k, i /= 26) s.push_back(char('a' + i % 26));
  return s;
}

// Clients log in to prepared accounts, enter the world and send c_state at 10 Hz: the first
// `crowd` stand together in the capital's square, the rest are spread evenly over the
// continent's land. The server runs its economy and monsters too. Reports the server thread's
// CPU time (not wall time) per 0.1 s tick, the transport pump thread's and both together, the bytes per client per second in each direction,
// the wire bytes a spread client and a crowd member receive per second, the crowd's call bytes
// by call and the largest state batch any client received.
void BM_ServerClients(benchmark::State& state) {
  const int n = int(state.range(0));
  const int crowd = int(state.range(1));
  const double seconds = 5.0;
  log::set_quiet(true);
  auto dir = std::filesystem::temp_directory_path() / ("volmir-load-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ServerOptions opt;
  opt.port = 0;
  opt.bind_address = "127.0.0.1";
  opt.hello_limit = 0;  // every client comes from the same address
  opt.save_dir = dir / "server";
  files::ensure_dir(opt.save_dir);

  // Prepared accounts with one character each (the client side picks x at random, as any
  // client may: the server only ever sees the verifier).
  std::vector<srp::Bytes> xs(static_cast<size_t>(n));
  std::vector<std::string> salts(static_cast<size_t>(n));
  Value doc = Value::dict();
  for (int i = 0; i < n; ++i) {
    salts[i] = srp::random_hex(12);
    srp::from_hex(srp::random_hex(32), xs[i]);
    Value ch = Value::dict({{"name", Value("Carga" + letters(i))}, {"cls", Value("guardiao")},
                            {"app", Value::dict()}, {"save", Value("")}, {"level", Value(1)}});
    doc[vo::format("load%04d", i)] = Value::dict(
        {{"salt", Value(salts[i])}, {"verifier", Value(srp::make_verifier(xs[i]))},
         {"created", Value(0.0)}, {"chars", Value::list({ch, Value::dict(), Value::dict()})},
         {"slot", Value(0)}});
  }
  files::write_atomic(opt.save_dir / "accounts.json", to_json_text(doc), 0600);

  for (auto _ : state) {
    SceneTree tree;
    auto& server = *static_cast<NetServer*>(tree.set_scene(std::make_unique<NetServer>()));
    auto* econ = server.add_child(std::make_unique<Econ>(server, 1));
    server.add_child(std::make_unique<Pve>(server, *econ, 2));
    if (server.start(opt) != 0) {
      state.SkipWithError("server did not start");
      break;
    }
    std::atomic<bool> stop{false};
    std::atomic<double> cpu{0.0}, pump_cpu{0.0};
    // The server's datagrams and bytes, taken on its thread between two turns of its pump.
    std::mutex traffic_m;
    transport::Traffic traffic;
    server.host()->count_kinds(true);
    std::thread th([&] {
      pthread_setname_np(pthread_self(), "vo-server");  // for profilers
      run_loop(tree, server, [&] {
        cpu = thread_cpu();
        pump_cpu = server.pump_cpu_seconds();
        {
          std::lock_guard lk(traffic_m);
          traffic = server.host()->traffic();
        }
        return stop.load();
      });
    });

    // The crowd stands in the capital's square; the others are spread evenly over the
    // continent's land (the server's own generated world), where players walk. Like a real
    // client, each reports its place as soon as it is in.
    const terrain::World& land = *server.world();
    auto on_land = [&](const glm::vec3& p) {
      return std::fabs(p.x) < 598.0f && std::fabs(p.z) < 598.0f && !land.is_ocean(p.x, p.z);
    };
    Pcg32 rng(7);
    std::vector<glm::vec3> pos(static_cast<size_t>(n)), dir(static_cast<size_t>(n));
    auto in_crowd = [&](int i) { return i < crowd; };
    for (int i = 0; i < n; ++i) {
      const float r = in_crowd(i) ? 6.0f : 598.0f;
      do pos[i] = glm::vec3(float(rng.randf_range(-r, r)), 20.0f, float(rng.randf_range(-r, r)));
      while (!in_crowd(i) && !on_land(pos[i]));
      float a = float(rng.randf_range(0, 6.283));
      dir[i] = glm::vec3(std::cos(a), 0, std::sin(a)) * (in_crowd(i) ? 0.2f : 0.5f);
    }
    // The clients run on threads of their own, each group with a client host of its own: the
    // crowd on one, so that what reaches it on the wire (the transport's headers and
    // acknowledgements included) is counted apart, and the spread clients in groups of at most
    // 1000, so that every client keeps its ten states a second.
    using clock = std::chrono::steady_clock;
    struct Group {
      int first = 0, count = 0;
      bool crowd = false;
      std::unique_ptr<transport::Host> host;
      int in_world = 0;
      // What it received while counting.
      double wire0 = 0.0, wire1 = 0.0, call_bytes = 0.0, entries = 0.0, corrections = 0.0;
      transport::Traffic traffic0, traffic1;
      std::map<uint16_t, double> by_call;
      size_t largest_batch = 0, most_states = 0;
    };
    std::vector<Group> groups;
    auto add_group = [&](int first, int count, bool in_crowd_group) {
      Group& g = groups.emplace_back();
      g.first = first, g.count = count, g.crowd = in_crowd_group;
      g.host = transport::Host::client(size_t(count));
      g.host->count_kinds(true);
    };
    if (crowd > 0) add_group(0, crowd, true);
    for (int at = crowd; at < n; at += 1000) add_group(at, std::min(1000, n - at), false);
    const auto& t = calls();
    const auto t0 = clock::now();
    std::atomic<int> logged_in_groups{0};
    // The barrier's completion marks the ends of the login, the warm-up and the counted seconds.
    double login_s = 0.0, cpu0 = 0.0, cpu1 = 0.0;
    transport::Traffic tr0, tr1;
    double pump0 = 0.0, pump1 = 0.0;
    clock::time_point start, w0, w1;
    int phase = 0;
    std::barrier sync(std::ptrdiff_t(groups.size()), [&]() noexcept {
      const auto now = clock::now();
      if (phase == 0) {
        login_s = std::chrono::duration<double>(now - t0).count();
        start = now;
      } else if (phase == 1) {
        std::lock_guard lk(traffic_m);
        cpu0 = cpu, pump0 = pump_cpu, tr0 = traffic, w0 = now;
      } else {
        std::lock_guard lk(traffic_m);
        cpu1 = cpu, pump1 = pump_cpu, tr1 = traffic, w1 = now;
      }
      ++phase;
    });
    const int rounds = int(seconds * 10);
    auto run_group = [&](Group& g) {
      transport::Host& host = *g.host;
      std::vector<uint32_t> peer(static_cast<size_t>(g.count));
      std::unordered_map<uint32_t, int> index;  // peer id -> place in the group
      std::vector<std::unique_ptr<srp::ClientSession>> sess(static_cast<size_t>(g.count));
      std::vector<int> stage(static_cast<size_t>(g.count), 0);  // 0 connecting .. 5 in world
      auto report = [&](int k, int anim) {
        const int i = g.first + k;
        t.send(host, peer[k], call::c_state, {Value(pos[i]), Value(0.0), Value(anim), Value(""), Value("")});
      };
      // Clients join in waves so that the handshakes do not overflow the socket buffers (about
      // 50 at a time in all).
      const int wave = std::max(4, 50 / int(groups.size()));
      int started = 0;
      // Like a real client, one in the world reports its state ten times a second from its
      // entry on (states travel unreliably: a lost first one must not leave it at the entry
      // point). A group that is in waits, still answering, for the others.
      auto report_at = t0;
      bool done = false;
      while (logged_in_groups.load() < int(groups.size()) && clock::now() - t0 < std::chrono::seconds(300)) {
        while (started < g.count && started - g.in_world < wave) {
          peer[started] = host.connect("127.0.0.1", server.port(), TIMEOUT_STANDING);
          index[peer[started]] = started;
          ++started;
        }
        if (clock::now() >= report_at) {
          report_at += std::chrono::milliseconds(100);
          for (int k = 0; k < started; ++k)
            if (stage[k] == 5) report(k, 0);
        }
        transport::Event ev;
        while (host.poll(ev, 1)) {
          auto it = index.find(ev.peer);
          if (it == index.end()) continue;
          const int k = it->second, i = g.first + k;
          if (ev.kind == transport::Event::Kind::Connect) {
            t.send(host, ev.peer, call::c_hello, {Value(vo::format("load%04d", i)), Value(false), Value(PROTOCOL)});
            stage[k] = 1;
            continue;
          }
          if (ev.kind != transport::Event::Kind::Receive) continue;
          transport::Call c;
          if (t.decode(ev.data, transport::Dir::ToClient, c) != transport::Refusal::None) continue;
          if (c.id == call::s_challenge && stage[k] == 1) {
            sess[k] = std::make_unique<srp::ClientSession>();
            std::string acc = vo::format("load%04d", i);
            std::string m1 = sess[k]->prove(acc, c.args[0].as_text(), c.args[1].as_text(), xs[i]);
            t.send(host, ev.peer, call::c_login, {Value(acc), Value(sess[k]->public_hex() + ":" + m1), Value("")});
            stage[k] = 2;
          } else if (c.id == call::s_login_result && stage[k] == 2 && c.args[0].as_bool()) {
            t.send(host, ev.peer, call::c_select_char, {Value(0)});
            stage[k] = 3;
          } else if (c.id == call::s_char_result && stage[k] == 3) {
            t.send(host, ev.peer, call::c_enter, {});
            stage[k] = 4;
          } else if (c.id == call::s_clock && stage[k] == 4) {
            report(k, 0);
            stage[k] = 5;
            ++g.in_world;
          }
        }
        host.flush();
        if (!done && g.in_world == g.count) {
          done = true;
          ++logged_in_groups;
        }
      }
      sync.arrive_and_wait();

      // Steady state: every client reports its state every 0.1 s, walking at 5 units a second;
      // a walker turns back at the crowd's edge or the coast.
      bool counting = false;
      auto drain_until = [&](clock::time_point until) {
        transport::Event ev;
        while (clock::now() < until) {
          if (!host.poll(ev, 1) || ev.kind != transport::Event::Kind::Receive || !index.count(ev.peer)) continue;
          if (counting && g.crowd) {
            g.call_bytes += double(ev.data.size());
            if (ev.data.size() >= 2) g.by_call[uint16_t(ev.data[0] | ev.data[1] << 8)] += double(ev.data.size());
          }
          transport::Call c;
          if (t.decode(ev.data, transport::Dir::ToClient, c) != transport::Refusal::None) continue;
          if (counting && c.id == call::s_correct) ++g.corrections;
          if (ev.channel != transport::Channel::Unreliable || c.id != call::s_states) continue;
          if (counting && g.crowd) g.entries += double(c.args[0].size());
          g.largest_batch = std::max(g.largest_batch, ev.data.size());
          g.most_states = std::max(g.most_states, c.args[0].size());
        }
      };
      auto next = start;
      for (int r = 0; r < 10 + rounds; ++r) {  // a warm-up second first
        if (r == 10) {
          sync.arrive_and_wait();
          g.traffic0 = host.traffic();
          g.wire0 = double(g.traffic0.bytes_received);
          counting = true;
        }
        for (int k = 0; k < g.count; ++k) {
          const int i = g.first + k;
          const glm::vec3 step = pos[i] + dir[i];
          const bool blocked = g.crowd ? std::fabs(step.x) > 8.0f || std::fabs(step.z) > 8.0f : !on_land(step);
          if (blocked) dir[i] = -dir[i];
          else pos[i] = step;
          report(k, 1);
        }
        host.flush();
        drain_until(next += std::chrono::milliseconds(100));
      }
      sync.arrive_and_wait();
      g.traffic1 = host.traffic();
      g.wire1 = double(g.traffic1.bytes_received);
    };
    std::vector<std::thread> threads;
    for (auto& g : groups) threads.emplace_back(run_group, std::ref(g));
    for (auto& th_g : threads) th_g.join();
    stop = true;
    th.join();

    const double wall = std::chrono::duration<double>(w1 - w0).count();
    int in_world = 0;
    double corrections = 0.0, spread_wire = 0.0;
    size_t largest_batch = 0, most_states = 0;
    for (const auto& g : groups) {
      in_world += g.in_world;
      corrections += g.corrections;
      if (!g.crowd) spread_wire += g.wire1 - g.wire0;
      largest_batch = std::max(largest_batch, g.largest_batch);
      most_states = std::max(most_states, g.most_states);
    }
    state.counters["clients_in_world"] = in_world;
    // The clients' rounds of states per second (10 when the load is the one asked for) and the
    // states the server refused.
    state.counters["state_rounds_per_s"] = rounds / wall;
    state.counters["corrections_per_s"] = corrections / wall;
    state.counters["logins_per_s"] = in_world / login_s;
    state.counters["server_cpu_ms_per_tick"] = (cpu1 - cpu0) * 1000.0 / (wall / TICK);
    state.counters["server_cpu_share"] = (cpu1 - cpu0) / wall;
    // The transport's pump thread (sends, receives, the kernel's work for each datagram) and the
    // server's two threads together.
    state.counters["pump_cpu_ms_per_tick"] = (pump1 - pump0) * 1000.0 / (wall / TICK);
    state.counters["server_and_pump_cpu_ms_per_tick"] = (cpu1 - cpu0 + pump1 - pump0) * 1000.0 / (wall / TICK);
    state.counters["down_bytes_per_client_s"] = double(tr1.bytes_sent - tr0.bytes_sent) / n / wall;
    state.counters["up_bytes_per_client_s"] = double(tr1.bytes_received - tr0.bytes_received) / n / wall;
    // Datagrams per client and tick each way (one state up and one batch down are the least),
    // by kind: what the server received, and what the clients received from it.
    const double peer_ticks = n * (wall / TICK);
    state.counters["down_datagrams_per_client_tick"] = double(tr1.datagrams_sent - tr0.datagrams_sent) / peer_ticks;
    state.counters["up_datagrams_per_client_tick"] = double(tr1.datagrams_received - tr0.datagrams_received) / peer_ticks;
    // Datagrams per system call each way (the server's socket takes them in batches; a receive
    // call that finds the socket empty counts too), and those the kernel refused to send.
    if (tr1.send_calls > tr0.send_calls)
      state.counters["down_datagrams_per_send_call"] =
          double(tr1.datagrams_sent - tr0.datagrams_sent) / double(tr1.send_calls - tr0.send_calls);
    if (tr1.receive_calls > tr0.receive_calls)
      state.counters["up_datagrams_per_receive_call"] =
          double(tr1.datagrams_received - tr0.datagrams_received) / double(tr1.receive_calls - tr0.receive_calls);
    state.counters["down_send_failed_per_client_tick"] = double(tr1.send_failed - tr0.send_failed) / peer_ticks;
    // The share of datagrams lost on the way (on loopback only a full socket buffer loses any): a
    // run that lost many did not carry the load it reports.
    double clients_sent = 0.0, clients_received = 0.0;
    for (const auto& g : groups) {
      clients_sent += double(g.traffic1.datagrams_sent - g.traffic0.datagrams_sent);
      clients_received += double(g.traffic1.datagrams_received - g.traffic0.datagrams_received);
    }
    if (clients_sent > 0.0)
      state.counters["up_lost_share"] = 1.0 - double(tr1.datagrams_received - tr0.datagrams_received) / clients_sent;
    if (tr1.datagrams_sent > tr0.datagrams_sent)
      state.counters["down_lost_share"] = 1.0 - clients_received / double(tr1.datagrams_sent - tr0.datagrams_sent);
    for (size_t k = 0; k < transport::DATAGRAM_KINDS; ++k) {
      const std::string kind = transport::datagram_kind_name(transport::DatagramKind(k));
      double down = 0.0;
      for (const auto& g : groups) down += double(g.traffic1.received[k] - g.traffic0.received[k]);
      state.counters["down_" + kind + "_per_client_tick"] = down / peer_ticks;
      state.counters["up_" + kind + "_per_client_tick"] = double(tr1.received[k] - tr0.received[k]) / peer_ticks;
    }
    // What reaches a spread client on the wire (calls and the transport's headers).
    if (n > crowd) state.counters["spread_wire_bytes_per_client_s"] = spread_wire / (n - crowd) / wall;
    if (crowd > 0) {
      const Group& g = groups.front();
      state.counters["crowd_call_bytes_per_client_s"] = g.call_bytes / crowd / wall;
      state.counters["crowd_states_per_client_s"] = g.entries / crowd / wall;
      // The datagrams' payloads as they reach the crowd: calls and the transport's own headers
      // (the 28 bytes of IP and UDP headers of each datagram not counted).
      state.counters["crowd_wire_bytes_per_client_s"] = (g.wire1 - g.wire0) / crowd / wall;
      for (const auto& [id, bytes] : g.by_call)
        if (const auto* spec = t.find(id)) state.counters["crowd_" + spec->name + "_bytes_s"] = bytes / crowd / wall;
    }
    state.counters["largest_batch_bytes"] = double(largest_batch);
    state.counters["most_states_in_a_batch"] = double(most_states);
    for (auto& g : groups) g.host.reset();
  }
  std::filesystem::remove_all(dir);
}
// range(0) clients, the first range(1) of them the capital's crowd: 1000 spread; 4000 with a
// crowd of 20 that also sees the spread players near the capital; a crowd of 20 alone, whose
// members see only each other.
BENCHMARK(BM_ServerClients)
    ->Args({1000, 0})
    ->Args({4000, 20})
    ->Args({20, 20})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// One account or character change at 3,000 characters (1,000 accounts with three each), saves of
// range(0) bytes of Base64 text: the time the main loop spends on it. range(1) 0: the whole write
// on the loop (how every change was written before the background writer, and still the clean
// stop); 1: the change handed to the background writer (snapshot and hand-off), the write itself
// waited for off the clock.
void BM_AccountChangeBlocksLoop(benchmark::State& state) {
  const size_t save_bytes = size_t(state.range(0));
  const bool background = state.range(1) != 0;
  log::set_quiet(true);
  auto dir = std::filesystem::temp_directory_path() / ("volmir-store-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  files::ensure_dir(dir);
  {
    AccountStore store(dir / "accounts.json");
    Pcg32 rng(3);
    std::string save(save_bytes, 'A');
    for (auto& ch : save) ch = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[rng.below(64)];
    for (int i = 0; i < 1000; ++i) {
      std::string acc = vo::format("conta%04d", i);
      store.create(acc, srp::random_hex(12), std::string(512, 'a'), 0.0);
      for (int s = 0; s < SLOTS; ++s) {
        save[size_t(i * 3 + s) % save.size()] = 'x';  // every save its own text
        store.put_character(acc, s, Value::dict({{"name", Value("Carga" + letters(i * 3 + s))},
                                                 {"cls", Value("guardiao")}, {"app", Value::dict()},
                                                 {"save", Value(save)}, {"level", Value(1)}}));
      }
    }
    double worst = 0.0;
    int k = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      const std::string acc = vo::format("conta%04d", k++ % 1000);
      (*store.character(acc, 0))["level"] = Value(int64_t(k % 140 + 1));
      if (background) {
        store.write_soon();
        store.service();
      } else {
        store.persist();
      }
      worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      if (background) {
        state.PauseTiming();
        while (store.writing()) {  // the loop's later frames: changes meanwhile copy what they touch
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          store.service();
        }
        state.ResumeTiming();
      }
    }
    state.counters["worst_ms"] = worst * 1000.0;
    std::error_code ec;
    state.counters["file_mb"] = double(std::filesystem::file_size(dir / "accounts.json", ec)) / 1e6;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AccountChangeBlocksLoop)
    ->Args({10 << 10, 0})->Args({10 << 10, 1})->Args({256 << 10, 0})->Args({256 << 10, 1})
    ->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
