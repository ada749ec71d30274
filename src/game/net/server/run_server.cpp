#include "game/net/server/run_server.h"

#include <sodium.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "game/net/server/econ.h"
#include "game/net/server/market.h"
#include "game/net/server/pve.h"

namespace vo::net {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

bool parse_number(const std::string& text, double lo, double hi, double& out) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

}  // namespace

const char* server_usage() {
  return "Uso: volmir-server [opções]   (ou: volmir --server [opções])\n"
         "  --port=N               porta do jogo, UDP (padrão 7272; 0 escolhe uma livre)\n"
         "  --testserver           dados em \"server_test\" em vez de \"server\"\n"
         "  --login-fail-window=S  segundos em que uma senha errada conta (padrão 300)\n"
         "  --market-tick=S        segundos entre as rodadas do mercado (padrão 20)\n"
         "  --help                 mostra estas opções\n";
}

bool parse_server_args(const std::vector<std::string>& args, ServerOptions& opt, std::string* error) {
  bool test = false;
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  for (const auto& a : args) {
    auto value = [&](const char* key) -> const char* {
      size_t n = std::char_traits<char>::length(key);
      return a.compare(0, n, key) == 0 ? a.c_str() + n : nullptr;
    };
    double v = 0;
    if (const char* p = value("--port=")) {
      if (!parse_number(p, 0, 65535, v) || v != double(int(v)))
        return fail("porta inválida: " + std::string(p) + " (um número de 1 a 65535, ou 0)");
      opt.port = uint16_t(v);
    } else if (const char* w = value("--login-fail-window=")) {
      if (!parse_number(w, 0.001, 86400.0, v)) return fail("janela inválida: " + std::string(w));
      opt.fail_window = v;
    } else if (const char* m = value("--market-tick=")) {
      if (!parse_number(m, 0.01, 3600.0, v)) return fail("intervalo do mercado inválido: " + std::string(m));
      opt.market_tick = v;
    } else if (a == "--testserver") {
      test = true;
    } else if (a != "--server") {  // "--server" chooses this program inside the client's
      return fail("opção desconhecida: " + a);
    }
  }
  opt.save_dir = files::data_dir() / (test ? "server_test" : "server");
  return true;
}

void run_loop(SceneTree& tree, NetServer& server, const std::function<bool()>& stop) {
  constexpr double frame = 1.0 / 60.0;
  double last = mono_time();
  while (!stop()) {
    double now = mono_time();
    double wait = frame - (now - last);
    server.poll(wait > 0 ? uint32_t(wait * 1000.0) : 0);
    now = mono_time();
    if (now - last >= frame) {
      tree.step(now - last);
      last = now;
    }
  }
}

int run_server(int argc, char** argv) {
  // A stop request during start-up is honoured once the loop begins.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::fputs(server_usage(), stdout);
    return 0;
  }
  ServerOptions opt;
  std::string err;
  if (!parse_server_args(args, opt, &err)) {
    log::line("SERVIDOR " + err + " (--help mostra as opções)");
    return 2;
  }
  SceneTree tree;
  auto* net = static_cast<NetServer*>(tree.set_scene(std::make_unique<NetServer>()));
  NetServer& server = *net;
  // The economy and the monsters roll (stock, forge, remade items, rewards) from seeds no client
  // can guess.
  uint64_t seed[3] = {0, 0, 0};
  randombytes_buf(seed, sizeof seed);
  auto* econ = server.add_child(std::make_unique<Econ>(server, seed[0]));
  server.add_child(std::make_unique<Pve>(server, *econ, seed[1]));
  server.add_child(std::make_unique<Market>(server, *econ, seed[2], opt.market_tick));
  if (server.start(opt) != 0) return 1;
  std::error_code ec;
  log::line("Dados em: " + std::filesystem::absolute(opt.save_dir, ec).string());

  run_loop(tree, server, [] { return g_stop != 0; });
  server.persist();
  log::line("SERVIDOR encerrado");
  return 0;
}

}  // namespace vo::net
