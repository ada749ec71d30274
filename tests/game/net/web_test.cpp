// The server's web site on the real server process: raw sockets for the request forms and
// limits, an HTTP client for registration, crash reports and downloads.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <fstream>

#include "core/files.h"
#include "core/value_json.h"
#include "harness.h"

using namespace vo;
using namespace vo::net;
using namespace vo::net::test;

namespace {

using clk = std::chrono::steady_clock;

// Binding with port 0 lets the kernel choose an unused port, which getsockname then reads back.
// The socket is closed before returning, so the number is only probably free until the server
// binds it.
int free_tcp_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

// Gives a connected socket that the caller must close, or -1 with the socket already closed. The
// last test also uses it to show that nothing listens on a port.
int connect_to(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// Reads until the server closes (or `seconds` pass); the bytes and whether it closed.
std::pair<std::string, bool> read_all(int s, double seconds) {
  std::string out;
  const auto until = clk::now() + std::chrono::duration_cast<clk::duration>(std::chrono::duration<double>(seconds));
  // Each poll waits at most 50 ms, so the deadline is checked often even when the server sends
  // nothing.
  while (clk::now() < until) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[8192];
    const ssize_t n = ::recv(s, buf, sizeof buf, 0);
    // Zero means the peer closed in order and a negative value means a broken connection. Both
    // count as closed, and the bytes received before that are kept.
    if (n <= 0) return {out, true};
    out.append(buf, size_t(n));
  }
  return {out, false};
}

// One raw request; the whole answer.
std::string raw(int port, const std::string& request) {
  int s = connect_to(port);
  // This text does not start with an HTTP status line, so status_of turns a failed connection into
  // 0 and the caller's check fails.
  if (s < 0) return "(sem conexão)";
  ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
  // The closed flag is not used here: a server that kept the connection open would cost the full 5
  // seconds, but its bytes would still be returned.
  auto [out, closed] = read_all(s, 5.0);
  ::close(s);
  return out;
}

int status_of(const std::string& answer) {
  return answer.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(answer.c_str() + 9) : 0;
}
std::string body_of(const std::string& answer) {
  // The first blank line ends the head, and adding 4 skips its two CRLF pairs. An answer with no
  // complete head and one with an empty body both give "".
  const size_t e = answer.find("\r\n\r\n");
  return e == std::string::npos ? "" : answer.substr(e + 4);
}

// Refused paths and unknown routes get exactly this page, while a missing file under /static/ gets
// the shorter "não encontrado". Comparing bodies therefore tells a refused path from a file that
// is simply absent.
const std::string NOT_FOUND = "<h1>404</h1><p>Página não encontrada. <a href=\"/\">Voltar</a></p>";

// Member order matters: site and downloads are built from tmp, so tmp must come first. Destruction
// runs in reverse, so srv goes before the folder it works in.
struct Site {
  TempDir tmp;
  fs::path site = tmp.path / "site", downloads = tmp.path / "downloads";
  int port = free_tcp_port();
  std::unique_ptr<ServerProcess> srv;

  Site() {
    fs::create_directories(site / "static");
    fs::create_directories(downloads);
    std::ofstream(site / "index.html") << "<h1>Volmir</h1>";
    std::ofstream(site / "static" / "style.css") << "body{}";
    // The secret lies one level above the site root, so a path starting in static has to climb two
    // levels to reach it. The link below reaches the same file without any "..".
    std::ofstream(tmp.path / "secret.txt") << "segredo";
    fs::create_symlink(tmp.path / "secret.txt", site / "static" / "fora.txt");
    // The site root is passed with a trailing slash and the downloads folder without one. The
    // short web timeout keeps the slow-request test brief, and the public address comes back as
    // "server" in /api/status.
    srv = std::make_unique<ServerProcess>(
        tmp.path, std::vector<std::string>{"--web-port=" + std::to_string(port), "--site=" + site.string() + "/",
                                           "--downloads=" + downloads.string(), "--web-timeout=1",
                                           "--public=jogo.exemplo:7272"});
    srv->wait_output("SITE do jogo em", 5.0);
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10, 0);
    return c;
  }
};

}  // namespace

TEST(Web, RoutesAndPathsThatLeaveTheSiteAreRefused) {
  Site s;
  ASSERT_TRUE(s.srv->running());
  struct Case {
    std::string target;
    int status;
    std::string body;  // empty: not compared
  } cases[] = {
      {"/", 200, "<h1>Volmir</h1>"},
      {"/index.html", 200, "<h1>Volmir</h1>"},
      {"/static/style.css", 200, "body{}"},
      {"/static/nada.css", 404, "não encontrado"},
      {"/static/../index.html", 404, NOT_FOUND},
      {"/static/%2e%2e/%2e%2e/secret.txt", 404, NOT_FOUND},
      {"/static/..%2f..%2fsecret.txt", 404, NOT_FOUND},
      {"/static/a%5c..%5c..%5csecret.txt", 404, NOT_FOUND},
      {"/static/style.css%00.png", 404, NOT_FOUND},
      {"/static/fora.txt", 404, NOT_FOUND},  // a link out of the site
      {"/download/linux", 404, "não existe"},
      {"/download/windows", 404, "<p>Arquivo ainda não publicado no servidor.</p>"},
      {"/favicon.ico", 204, ""},
      {"/outra", 404, NOT_FOUND},
  };
  for (const auto& k : cases) {
    // The target goes into the request line byte for byte, so "..", "%2e" and "%00" reach the
    // server as written, with no client library to normalise them first.
    const std::string a = raw(s.port, "GET " + k.target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(status_of(a), k.status) << k.target;
    if (!k.body.empty()) {
      EXPECT_EQ(body_of(a), k.body) << k.target;
    }
    // Closing after each answer is also what lets read_all return at once instead of waiting out
    // its 5 seconds.
    EXPECT_NE(a.find("Connection: close"), std::string::npos) << k.target;
  }
  const std::string css = raw(s.port, "GET /static/style.css HTTP/1.1\r\n\r\n");
  EXPECT_NE(css.find("text/css; charset=utf-8"), std::string::npos);
  EXPECT_NE(css.find("max-age=3600"), std::string::npos);
  EXPECT_EQ(status_of(raw(s.port, "LIXO\r\n\r\n")), 400);

  // The status ignores a query string and names what the server holds.
  const std::string st = raw(s.port, "GET /api/status?x=1 HTTP/1.1\r\n\r\n");
  ASSERT_EQ(status_of(st), 200);
  EXPECT_NE(st.find("no-store"), std::string::npos);
  auto v = parse_json_text(body_of(st));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->get_int("protocol"), PROTOCOL);
  EXPECT_EQ(v->get_text("server"), "jogo.exemplo:7272");
  // The fallback of -1 separates a missing key from a real 0, which is the size reported while the
  // downloads folder is empty.
  EXPECT_EQ(v->get("downloads").get_int("android", -1), 0);
  auto online = parse_json_text(body_of(raw(s.port, "GET /api/online HTTP/1.1\r\n\r\n")));
  ASSERT_TRUE(online);
  EXPECT_TRUE(online->get("players").is_list());
}

TEST(Web, SizeAndTimeLimits) {
  Site s;
  ASSERT_TRUE(s.srv->running());
  // Head and body together: 16384 bytes are taken, 16385 get 413.
  auto post = [&](size_t total) {
    std::string head_start = "POST /api/crash HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: ";
    // The body's length depends on the head's, which holds it: try the lengths near it.
    for (size_t body = total - head_start.size() - 10; body < total; ++body) {
      std::string head = head_start + std::to_string(body) + "\r\n\r\n";
      if (head.size() + body != total) continue;
      // The JSON around the filler takes 12 bytes, 10 before it and 2 after, so b is exactly body
      // bytes long and agrees with Content-Length.
      std::string b = "{\"model\":\"" + std::string(body - 12, 'x') + "\"}";
      return raw(s.port, head + b);
    }
    // If no length fits, the empty answer reads as status 0 and the check on it fails.
    return std::string();
  };
  EXPECT_EQ(status_of(post(16384)), 200);
  const std::string big = post(16385);
  EXPECT_EQ(status_of(big), 413);
  EXPECT_EQ(body_of(big), "grande demais");
  // A head that alone passes the limit.
  EXPECT_EQ(status_of(raw(s.port, "GET / HTTP/1.1\r\n" + std::string(9000, 'a') + ": b\r\nX: " +
                                      std::string(9000, 'c') + "\r\n\r\n")) / 100, 4);

  // A request that never completes is closed without an answer, a trickling one too.
  struct Slow {
    const char* what;
    std::string sent;
  } slow[] = {
      {"cabeça pela metade", "GET /api/status HTTP/1.1\r\nHost: x\r\n"},
      {"corpo curto", "POST /api/crash HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"a\":"},
  };
  // The first case lacks the blank line that ends a head; the second promises 100 body bytes and
  // sends 5. With a timeout of 1 second, the 4 seconds here leave room for the close to arrive.
  for (const auto& k : slow) {
    int c = connect_to(s.port);
    ASSERT_GE(c, 0);
    ::send(c, k.sent.data(), k.sent.size(), MSG_NOSIGNAL);
    auto [out, closed] = read_all(c, 4.0);
    EXPECT_TRUE(closed) << k.what;
    EXPECT_EQ(out, "") << k.what;
    ::close(c);
  }
  int c = connect_to(s.port);
  const auto until = clk::now() + std::chrono::seconds(4);
  bool closed = false;
  // The text has no final blank line, so the request stays incomplete even after its last byte.
  // Bytes go out about 0.1 s apart, a pace at which a timer restarted by each byte would not run
  // out.
  for (char ch : std::string("GET /api/status HTTP/1.1\r\nHost: devagar\r\nX-A: 1\r\n")) {
    if (::send(c, &ch, 1, MSG_NOSIGNAL) <= 0 || clk::now() > until) {
      closed = true;
      break;
    }
    // This short read is both the pause between bytes and the check for a close by the server.
    auto [out, done] = read_all(c, 0.1);
    if (done) {
      EXPECT_EQ(out, "");
      closed = true;
      break;
    }
  }
  if (!closed) closed = read_all(c, 3.0).second;
  EXPECT_TRUE(closed);
  ::close(c);
}

TEST(Web, RegistrationAndCrashReportLimits) {
  Site s;
  ASSERT_TRUE(s.srv->running());
  auto c = s.client();
  // A missing answer fails the check and yields status 0 with an empty Value, so callers can go on
  // without touching a null result.
  auto reg = [&](const std::string& body, httplib::Headers h = {}, const char* type = "application/json") {
    auto r = c.Post("/api/register", h, body, type);
    EXPECT_TRUE(r);
    if (!r) return std::pair<int, Value>{0, Value()};
    auto v = parse_json_text(r->body);
    return std::pair<int, Value>{r->status, v ? *v : Value()};
  };
  // The extra text is spliced in before the closing brace, so it has to begin with its own comma.
  auto acc = [](const std::string& name, const std::string& extra = "") {
    return "{\"conta\":\"" + name + "\",\"senha\":\"segredo123\"" + extra + "}";
  };
  // Only the wrong content type changes the HTTP status, to 415. The other refusals arrive as 200
  // with "ok" false, so the message is what tells them apart.
  struct Case {
    std::string body;
    const char* type;
    int status;
    std::string msg;
  } refused[] = {
      {acc("formulario"), "application/x-www-form-urlencoded", 415, "Pedido inválido."},
      {"[1,2]", "application/json", 200, "Pedido inválido."},
      {"não é json", "application/json", 200, "Pedido inválido."},
      {acc("correio", ",\"email\":\"a@b\""), "application/json", 200, "E-mail inválido."},
      {acc("correio", ",\"email\":\"a b@c.d\""), "application/json", 200, "E-mail inválido."},
      {acc("x"), "application/json", 200, msg::BAD_ACCOUNT},
      {"{\"conta\":\"curta\",\"senha\":\"123\"}", "application/json", 200, msg::BAD_PASSWORD},
  };
  for (const auto& k : refused) {
    auto [status, v] = reg(k.body, {}, k.type);
    EXPECT_EQ(status, k.status) << k.body;
    EXPECT_FALSE(v.get_bool("ok")) << k.body;
    EXPECT_EQ(v.get_text("msg"), k.msg) << k.body;
  }
  // Five accounts from one address within the hour; refusals did not count; a taken name is
  // refused; the sixth is refused.
  for (int i = 0; i < 5; ++i) {
    auto [status, v] = reg(acc("site_" + std::to_string(i), ",\"email\":\"eu@site.com.br\""));
    EXPECT_TRUE(v.get_bool("ok")) << i << " " << v.get_text("msg");
    EXPECT_EQ(v.get_text("msg"), "Conta site_" + std::to_string(i) + " criada! Baixe o jogo e entre com ela.");
  }
  EXPECT_EQ(reg(acc("site_9")).second.get_text("msg"), "Muitas contas criadas daqui. Tente de novo mais tarde.");
  // Behind a proxy on this machine the limits count the address it passes on.
  auto [st, v] = reg(acc("site_0"), {{"X-Real-IP", "10.1.2.3"}});
  EXPECT_EQ(v.get_text("msg"), msg::ACCOUNT_EXISTS);
  // The forwarded list holds a fresh address and the exhausted local one. Success means the
  // request was not counted against 127.0.0.1.
  EXPECT_TRUE(reg(acc("proxy_a"), {{"X-Forwarded-For", "10.9.9.9, 127.0.0.1"}}).second.get_bool("ok"));
  // An account made on the site must also work over the game's own connection, with the same
  // password.
  RawClient game(s.srv->port());
  EXPECT_TRUE(game.login("site_3", "segredo123").ok);

  // Crash reports: ten an hour per address, each a file of its own inside "fechamentos".
  for (int i = 0; i < 11; ++i) {
    // The first model tries to climb out of the folder and is over 100 characters long, in case
    // the model is used in a file name. The log is longer than the part that is kept.
    Value rep = Value::dict({{"version", Value("0.14.0")},
                             {"model", Value(i == 0 ? "../../fora/" + std::string(100, 'm') : "Tel " + std::to_string(i))},
                             {"gpu", Value("Mali")},
                             {"log", Value(std::string(14500, 'l'))}});
    auto r = c.Post("/api/crash", to_json_text(rep), "application/json");
    ASSERT_TRUE(r);
    auto a = parse_json_text(r->body);
    // Reports 0 to 9 are accepted and the eleventh is refused. This address has already reached
    // its registration limit, so the two limits are counted separately.
    EXPECT_EQ(a->get_bool("ok"), i < 10) << i;
  }
  int files = 0;
  for (const auto& f : fs::directory_iterator(s.srv->save_dir() / "fechamentos")) {
    ++files;
    EXPECT_EQ(f.path().extension(), ".txt");
    auto text = files::read_text(f.path());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->compare(0, 16, "version: 0.14.0\n"), 0);
    // Together these two checks fix the kept log at exactly 14000 of the 14500 characters sent: a
    // run of 14000 is found and one of 14001 is not.
    EXPECT_NE(text->find("\n---- fim do log ----\n" + std::string(14000, 'l')), std::string::npos);
    EXPECT_EQ(text->find(std::string(14001, 'l')), std::string::npos);
  }
  // Ten files mean that no accepted report overwrote another and that the refused one left nothing
  // behind.
  EXPECT_EQ(files, 10);
  EXPECT_FALSE(fs::exists(s.tmp.path / "fora"));
}

TEST(Web, DownloadsAndNoSite) {
  Site s;
  ASSERT_TRUE(s.srv->running());
  std::string apk(300000, '\0');
  // The pattern repeats every 251 bytes, which does not line up with power-of-two buffers, so a
  // repeated or swapped block would change the content. It also includes zero bytes.
  for (size_t i = 0; i < apk.size(); ++i) apk[i] = char(i * 7 % 251);
  // The temporary stream is flushed and closed at the end of this statement, before the request.
  // The server is already running, so it must find the file without a restart.
  std::ofstream(s.downloads / "VolmirOnline.apk", std::ios::binary) << apk;
  auto c = s.client();
  auto r = c.Get("/download/android");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(apk.size()));
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/vnd.android.package-archive");
  EXPECT_EQ(r->get_header_value("Content-Disposition"), "attachment; filename=\"VolmirOnline.apk\"");
  // A plain comparison keeps a failure from printing 300000 bytes of binary data.
  EXPECT_TRUE(r->body == apk);
  auto st = parse_json_text(c.Get("/api/status")->body);
  EXPECT_EQ(st->get("downloads").get_int("android"), int64_t(apk.size()));

  // Without the site the game server runs and the port stays closed.
  TempDir other;
  const int port = free_tcp_port();
  // A web port is given as well, so --no-web has to win over it; the nonzero game port shows that
  // the rest of the server still came up.
  ServerProcess quiet(other.path, {"--web-port=" + std::to_string(port), "--no-web"});
  ASSERT_TRUE(quiet.running() && quiet.port() != 0);
  EXPECT_LT(connect_to(port), 0);
}
