/*
 * Runs the game server as a program, from command line to final save. run_server() parses the
 * options, builds the node tree, starts the server and then the site, and hands control to
 * run_loop(). Signals only raise a flag that the loop checks between rounds, so saving happens in
 * ordinary code after the last step. The exit code is 0 after help or a normal stop, 2 for a bad
 * option and 1 when the server fails to start.
 */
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
#include "game/net/server/web.h"

namespace vo::net {

namespace {

// A handler may interrupt any code midway, so it does no more than set this flag, whose type the
// language allows a handler to write.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// Writes `out` only on success. The whole text must be a number: "72x" leaves `end` at the x and
// fails, while empty text needs its own test because `end` then points at the terminator. The
// range test is written negated so that "nan", which strtod accepts, fails too.
bool parse_number(const std::string& text, double lo, double hi, double& out) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

}  // namespace

// The defaults quoted here are plain text, not read from ServerOptions, so a changed default must
// be changed here as well.
const char* server_usage() {
  return "Uso: volmir-server [opções]   (ou: volmir --server [opções])\n"
         "  --port=N               porta do jogo, UDP (padrão 7272; 0 escolhe uma livre)\n"
         "  --testserver           dados em \"server_test\" em vez de \"server\"\n"
         "  --login-fail-window=S  segundos em que uma senha errada conta (padrão 300)\n"
         "  --market-tick=S        segundos entre as rodadas do mercado (padrão 20)\n"
         "  --web-port=N           porta do site, TCP (padrão 8091; 0 desliga o site)\n"
         "  --no-web               sem site\n"
         "  --public=ENDEREÇO      endereço do servidor que o status do site mostra\n"
         "  --downloads=PASTA      pasta dos downloads (padrão: \"downloads\" ao lado do programa)\n"
         "  --site=PASTA           pasta do site (padrão: \"site\" ao lado do programa, ou a do projeto)\n"
         "  --web-timeout=S        segundos para um pedido ao site chegar inteiro (padrão 15)\n"
         "  --help                 mostra estas opções\n";
}

// Stops at the first bad option, leaving those before it already stored in `opt`; callers should
// use `opt` only after true. A repeated option overrides the earlier one, and `error` may be null.
bool parse_server_args(const std::vector<std::string>& args, ServerOptions& opt, std::string* error) {
  bool test = false;
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  for (const auto& a : args) {
    // Gives the text after the prefix, or null when the argument is another option. "--port="
    // alone gives empty text, not null, so it reaches parse_number and is refused there.
    auto value = [&](const char* key) -> const char* {
      size_t n = std::char_traits<char>::length(key);
      return a.compare(0, n, key) == 0 ? a.c_str() + n : nullptr;
    };
    double v = 0;
    if (const char* p = value("--port=")) {
      // The cast comes after the range check and catches fractions: 7272.5 becomes 7272 and no
      // longer matches.
      if (!parse_number(p, 0, 65535, v) || v != double(int(v)))
        return fail("porta inválida: " + std::string(p) + " (um número de 1 a 65535, ou 0)");
      opt.port = uint16_t(v);
    } else if (const char* w = value("--login-fail-window=")) {
      if (!parse_number(w, 0.001, 86400.0, v)) return fail("janela inválida: " + std::string(w));
      opt.fail_window = v;
    } else if (const char* m = value("--market-tick=")) {
      if (!parse_number(m, 0.01, 3600.0, v)) return fail("intervalo do mercado inválido: " + std::string(m));
      opt.market_tick = v;
    } else if (const char* w = value("--web-port=")) {
      // Text that is no number, or 0 or less, means no site.
      opt.web_port = parse_number(w, -1e9, 65535, v) && v == double(int(v)) ? int(v) : 0;
    } else if (a == "--no-web") {
      opt.web_port = 0;
    } else if (const char* pub = value("--public=")) {
      opt.web_public = pub;
    } else if (const char* d = value("--downloads=")) {
      opt.web_downloads = d;
    } else if (const char* site = value("--site=")) {
      std::string dir = site;
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      opt.web_site = dir;
    } else if (const char* t = value("--web-timeout=")) {
      if (!parse_number(t, 0.05, 600.0, v)) return fail("tempo do site inválido: " + std::string(t));
      opt.web_timeout = v;
    } else if (a == "--testserver") {
      test = true;
    } else if (a != "--server") {  // "--server" chooses this program inside the client's
      return fail("opção desconhecida: " + a);
    }
  }
  // Chosen after the loop, so --testserver counts wherever it stands among the arguments.
  opt.save_dir = files::data_dir() / (test ? "server_test" : "server");
  return true;
}

// Polls the network for what remains of the frame, then steps the tree with the time that really
// passed. With 4 ms gone of 16.67, the poll gets 12 ms; the lost fraction is made up by polls of 0
// until the frame is due. After a stall there is one long step, not several short ones.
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
  // Otherwise writing to a connection the other end has closed could kill the whole process;
  // ignored, the write just returns an error.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  // Checked before parsing, which would refuse --help as unknown.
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
  // Econ is made first because Pve and Market take a reference to it.
  auto* econ = server.add_child(std::make_unique<Econ>(server, seed[0]));
  server.add_child(std::make_unique<Pve>(server, *econ, seed[1]));
  server.add_child(std::make_unique<Market>(server, *econ, seed[2], opt.market_tick));
  WebOptions web_opt;
  web_opt.port = opt.web_port;
  web_opt.public_addr = opt.web_public;
  web_opt.downloads_dir = opt.web_downloads;
  web_opt.site_dir = opt.web_site;
  web_opt.timeout = opt.web_timeout;
  auto* web = server.add_child(std::make_unique<Web>(server, web_opt));
  // Returns before the loop and persist(), so a failed start saves nothing from here.
  if (server.start(opt) != 0) return 1;
  // The site opens last; when its port cannot be opened the game server runs on without it.
  web->start();
  std::error_code ec;
  log::line("Dados em: " + std::filesystem::absolute(opt.save_dir, ec).string());

  run_loop(tree, server, [] { return g_stop != 0; });
  server.persist();
  log::line("SERVIDOR encerrado");
  return 0;
}

}  // namespace vo::net
