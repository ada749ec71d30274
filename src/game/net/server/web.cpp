#include "game/net/server/web.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <vector>

#include "core/files.h"
#include "core/log.h"
#include "core/utf8.h"
#include "core/value_json.h"
#include "game/net/server/rate.h"

namespace vo::net {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Download {
  const char* key;
  const char* file;
  const char* type;
};
constexpr Download DOWNLOADS[] = {
    {"windows", "VolmirOnline-Windows.zip", "application/zip"},
    {"android", "VolmirOnline.apk", "application/vnd.android.package-archive"},
};

constexpr const char* NOT_FOUND_PAGE =
    "<h1>404</h1><p>Página não encontrada. <a href=\"/\">Voltar</a></p>";
constexpr const char* JSON_TYPE = "application/json; charset=utf-8";

std::string mime_of(const fs::path& p) {
  std::string ext = utf8::to_lower(p.extension().string());
  if (!ext.empty()) ext.erase(0, 1);
  static const std::map<std::string, std::string> types = {
      {"html", "text/html; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
      {"js", "application/javascript"},     {"png", "image/png"},
      {"jpg", "image/jpeg"},                {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},              {"json", "application/json"}};
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

double wall() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// One request's socket: reads wait no longer than the request's deadline and stop past the
// request size; once either happens nothing more is written by the library (such a request is
// closed without its answer, or with the 413 written here).
class LimitedStream : public httplib::Stream {
 public:
  LimitedStream(int sock, Clock::time_point deadline, size_t cap) : sock_(sock), deadline_(deadline), cap_(cap) {}

  bool is_readable() const override { return pos_ < raw_.size() || ready(POLLIN, 0); }
  bool is_writable() const override { return ready(POLLOUT, 30000); }

  ssize_t read(char* ptr, size_t size) override {
    if (pos_ >= raw_.size() && !fill()) return -1;
    const size_t n = std::min(size, raw_.size() - pos_);
    std::memcpy(ptr, raw_.data() + pos_, n);
    pos_ += n;
    return ssize_t(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (timed_out_ || too_large_) return ssize_t(size);
    wrote_ = true;
    return send_all(ptr, size) ? ssize_t(size) : -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { name_of(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { name_of(false, ip, port); }
  socket_t socket() const override { return sock_; }

  // Bytes of the head, its empty line included; 0 while it has not all arrived.
  size_t head_size() const {
    const size_t e = raw_.find("\r\n\r\n");
    return e == std::string::npos ? 0 : e + 4;
  }
  bool too_large() const { return too_large_; }
  bool wrote() const { return wrote_; }
  void refuse_writes() { too_large_ = true; }
  bool send_all(const char* p, size_t n) {
    while (n > 0) {
      if (!ready(POLLOUT, 30000)) return false;
      const ssize_t w = ::send(sock_, p, n, MSG_NOSIGNAL);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      p += w;
      n -= size_t(w);
    }
    return true;
  }

 private:
  bool ready(short what, int ms) const {
    pollfd p{sock_, what, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & what);
  }
  bool fill() {
    if (too_large_ || timed_out_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0 || !ready(POLLIN, int(std::min<int64_t>(left, 1 << 30)))) {
      timed_out_ = true;
      return false;
    }
    char buf[4096];
    const ssize_t n = ::recv(sock_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    raw_.append(buf, size_t(n));
    if (raw_.size() > cap_) {
      too_large_ = true;
      return false;
    }
    return true;
  }
  void name_of(bool remote, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    int r = remote ? ::getpeername(sock_, reinterpret_cast<sockaddr*>(&a), &len)
                   : ::getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len);
    char text[INET6_ADDRSTRLEN] = "";
    port = 0;
    if (r != 0) return;
    if (a.ss_family == AF_INET) {
      auto* s = reinterpret_cast<sockaddr_in*>(&a);
      ::inet_ntop(AF_INET, &s->sin_addr, text, sizeof text);
      port = ntohs(s->sin_port);
    } else if (a.ss_family == AF_INET6) {
      auto* s = reinterpret_cast<sockaddr_in6*>(&a);
      ::inet_ntop(AF_INET6, &s->sin6_addr, text, sizeof text);
      port = ntohs(s->sin6_port);
    }
    ip = text;
  }

  int sock_;
  Clock::time_point deadline_;
  size_t cap_;
  std::string raw_;
  size_t pos_ = 0;
  bool timed_out_ = false, too_large_ = false, wrote_ = false;
};

thread_local LimitedStream* t_stream = nullptr;

// One thread per open connection (up to a bound above the connection limit), so a connection
// that dawdles never holds up another and the connection limit is what refuses new ones.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(size_t most) : most_(most) {}
  ~ConnectionThreads() override { shutdown(); }
  void enqueue(std::function<void()> fn) override {
    std::lock_guard l(mu_);
    jobs_.push_back(std::move(fn));
    if (idle_ == 0 && threads_.size() < most_) threads_.emplace_back([this] { run(); });
    cv_.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard l(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_)
      if (t.joinable()) t.join();
    threads_.clear();
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock l(mu_);
        ++idle_;
        cv_.wait(l, [&] { return stop_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
      }
      fn();
    }
  }
  size_t most_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  bool stop_ = false;
};

class HttpServer : public httplib::Server {
 public:
  double timeout = WEB_TIMEOUT;
  std::atomic<int> open{0};

 private:
  bool process_and_close_socket(socket_t sock) override {
    if (open.fetch_add(1) >= WEB_MAX_CONN) {
      ::close(sock);
      --open;
      return false;
    }
    LimitedStream s(sock, Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout)),
                    WEB_MAX_REQ);
    t_stream = &s;
    bool closed = false;
    process_request(s, true, closed, nullptr);
    t_stream = nullptr;
    if (s.too_large() && !s.wrote()) {
      const std::string a =
          "HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain\r\nContent-Length: 13\r\n"
          "Connection: close\r\nCache-Control: public, max-age=3600\r\n\r\ngrande demais";
      s.send_all(a.data(), a.size());
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    --open;
    return true;
  }
};

bool valid_email(const std::string& e) {
  if (std::count(e.begin(), e.end(), '@') != 1) return false;
  for (unsigned char c : e)
    if (std::isspace(c)) return false;
  const size_t at = e.find('@');
  if (at == 0) return false;
  const std::string host = e.substr(at + 1);
  const size_t dot = host.find('.', 1);
  return !host.empty() && dot != std::string::npos && dot + 1 < host.size();
}

// A file name from a text: only letters, digits, '-', '_' and '.' stay.
std::string file_safe(const std::string& s) {
  std::string out;
  for (char32_t c : utf8::decode(utf8::cut(s, 60))) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    out += ok ? char(c) : '_';
  }
  return out;
}

std::string text_of(const Value& v, size_t most) {
  if (v.is_null()) return {};
  return utf8::cut(v.is_text() ? v.as_text() : to_json_text(v), most);
}

}  // namespace

struct Web::Impl {
  WebOptions opt;
  fs::path site_root;  // canonical
  HttpServer http;
  std::thread th;
  bool listening = false;
  int port = 0;
  fs::path save_dir;
  MainQueue* queue = nullptr;
  LifeToken token;
  NetServer* net = nullptr;
  std::atomic<bool> stopping{false};

  // What the main thread lets the site see, refreshed once a second.
  std::mutex mu;
  int64_t online = 0, accounts = 0;
  Value players = Value::list();
  // Rate logs by client address.
  RateLimit reg{WEB_REG_LIMIT, WEB_REG_WINDOW}, crash{WEB_CRASH_LIMIT, WEB_CRASH_WINDOW};
  std::map<std::string, int> reg_running;

  void json(httplib::Response& res, const Value& v, int status = 200) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(to_json_text(v), JSON_TYPE);
  }
  void text(httplib::Response& res, int status, const std::string& body, const std::string& type) {
    res.status = status;
    res.set_header("Cache-Control", "public, max-age=3600");
    res.set_content(body, type);
  }
  void not_found(httplib::Response& res) { text(res, 404, NOT_FOUND_PAGE, "text/html; charset=utf-8"); }

  std::string client_address(const httplib::Request& req) {
    std::string a = req.remote_addr;
    if (a == "127.0.0.1" || a == "::1" || a == "::ffff:127.0.0.1") {
      std::string f = req.get_header_value("X-Real-IP");
      if (f.empty()) f = req.get_header_value("X-Forwarded-For");
      if (!f.empty()) a = utf8::trim(f.substr(0, f.find(',')));
    }
    return utf8::cut(clean_text(a), 64);
  }

  void site_file(const std::string& rel, httplib::Response& res) {
    // Only a plain relative path that stays under the site's root once resolved.
    if (rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos ||
        rel.find("..") != std::string::npos)
      return not_found(res);
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(site_root / rel, ec);
    const std::string root = site_root.string() + "/";
    if (ec || full.string().compare(0, root.size(), root) != 0) return not_found(res);
    if (!fs::is_regular_file(full, ec)) return text(res, 404, "não encontrado", "text/plain");
    auto body = files::read_text(full);
    if (!body) return text(res, 404, "não encontrado", "text/plain");
    res.status = 200;
    const bool html = full.extension() == ".html";
    res.set_header("Cache-Control", html ? "no-store" : "public, max-age=3600");
    res.set_content(*body, mime_of(full));
  }

  fs::path download_path(const Download& d) const { return opt.downloads_dir / d.file; }

  Value status() {
    Value dl = Value::dict();
    for (const auto& d : DOWNLOADS) {
      std::error_code ec;
      const auto n = fs::file_size(download_path(d), ec);
      dl[d.key] = Value(int64_t(ec ? 0 : n));
    }
    std::lock_guard l(mu);
    return Value::dict({{"online", Value(online)},
                        {"accounts", Value(accounts)},
                        {"server", Value(opt.public_addr)},
                        {"downloads", dl},
                        {"version", Value(VOLMIR_VERSION)},
                        {"protocol", Value(PROTOCOL)}});
  }

  void download(const std::string& key, httplib::Response& res) {
    const Download* d = nullptr;
    for (const auto& e : DOWNLOADS)
      if (key == e.key) d = &e;
    if (!d) return text(res, 404, "não existe", "text/plain");
    auto file = std::make_shared<std::ifstream>(download_path(*d), std::ios::binary);
    std::error_code ec;
    const auto size = fs::file_size(download_path(*d), ec);
    if (!*file || ec) return text(res, 404, "<p>Arquivo ainda não publicado no servidor.</p>", "text/html; charset=utf-8");
    res.status = 200;
    res.set_header("Content-Disposition", std::string("attachment; filename=\"") + d->file + "\"");
    res.set_header("Cache-Control", "public, max-age=3600");
    res.set_content_provider(size_t(size), d->type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
      std::vector<char> buf(std::min(length, WEB_CHUNK));
      file->seekg(std::streamoff(offset));
      file->read(buf.data(), std::streamsize(buf.size()));
      const auto got = file->gcount();
      if (got <= 0) return false;
      return sink.write(buf.data(), size_t(got));
    });
  }

  void register_account(const httplib::Request& req, httplib::Response& res) {
    auto fail = [&](const std::string& m, int status = 200) {
      json(res, Value::dict({{"ok", Value(false)}, {"msg", Value(m)}}), status);
    };
    // Only a JSON request: a form another site posts cannot create accounts here.
    const std::string type = utf8::to_lower(req.get_header_value("Content-Type"));
    if (type.compare(0, 16, "application/json") != 0) return fail("Pedido inválido.", 415);
    auto body = parse_json_text(req.body);
    if (!body || !body->is_dict()) return fail("Pedido inválido.");
    const std::string addr = client_address(req);
    {
      std::lock_guard l(mu);
      if (reg.recent(addr, wall()) + reg_running[addr] >= WEB_REG_LIMIT)
        return fail("Muitas contas criadas daqui. Tente de novo mais tarde.");
      ++reg_running[addr];
    }
    auto release = [&](bool made) {
      std::lock_guard l(mu);
      if (--reg_running[addr] <= 0) reg_running.erase(addr);
      if (made) reg.add(addr, wall());
    };
    const std::string acc = utf8::to_lower(utf8::trim(body->get_text("conta")));
    const std::string pw = body->get_text("senha");
    const std::string email = utf8::trim(body->get_text("email"));
    if (!email.empty() && !valid_email(email)) {
      release(false);
      return fail("E-mail inválido.");
    }
    // The accounts belong to the main thread: the creation is handed to it and answered here.
    auto answer = std::make_shared<std::promise<std::string>>();
    auto got = answer->get_future();
    queue->post(token, [net = net, acc, pw, email, answer] {
      net->create_account(acc, pw, email, [answer](std::string m) { answer->set_value(std::move(m)); });
    });
    std::string result = "Tente de novo mais tarde.";
    for (int i = 0; i < 600 && !stopping; ++i) {
      if (got.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) continue;
      try {
        result = got.get();
      } catch (...) {
      }
      break;
    }
    release(result.empty());
    if (!result.empty()) return fail(result);
    log::printf("SITE conta criada: %s", acc.c_str());
    json(res, Value::dict({{"ok", Value(true)}, {"msg", Value("Conta " + acc + " criada! Baixe o jogo e entre com ela.")}}));
  }

  void crash_report(const httplib::Request& req, httplib::Response& res) {
    const std::string addr = client_address(req);
    auto answer = [&](bool ok) { json(res, Value::dict({{"ok", Value(ok)}})); };
    {
      std::lock_guard l(mu);
      if (!crash.take(addr, wall())) return answer(false);
    }
    auto body = parse_json_text(req.body);
    if (!body || !body->is_dict()) return answer(false);
    const fs::path dir = save_dir / "fechamentos";
    files::ensure_dir(dir);
    const std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &lt);
    const std::string model = body->get("model").is_null() ? "?" : text_of(body->get("model"), 300);
    std::string name = std::string(stamp) + "_" + file_safe(model);
    fs::path file = dir / (name + ".txt");
    for (int n = 2; fs::exists(file) && n < 1000; ++n) file = dir / (name + "-" + std::to_string(n) + ".txt");
    std::string out;
    for (const char* k : {"version", "model", "gpu", "renderer", "mem_gb", "cores", "android", "settings"})
      out += std::string(k) + ": " + clean_text(text_of(body->get(k), 300)) + "\n";
    out += "---- fim do log ----\n";
    out += text_of(body->get("log"), 14000);
    files::write_atomic(file, out, 0600);
    auto shown = [&](const char* k) {
      return body->get(k).is_null() ? std::string("?") : clean_text(text_of(body->get(k), 300));
    };
    log::printf("SITE fechamento recebido: %s · %s · %s", shown("model").c_str(), shown("gpu").c_str(),
                shown("version").c_str());
    answer(true);
  }

  void route(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    const bool get = req.method == "GET" || req.method == "HEAD";
    const bool post = req.method == "POST";
    if (get && (path == "/" || path == "/index.html")) return site_file("index.html", res);
    if (get && path.rfind("/static/", 0) == 0 && path.find("..") == std::string::npos)
      return site_file("static/" + path.substr(8), res);
    if (get && path == "/api/status") return json(res, status());
    if (get && path == "/api/online") {
      std::lock_guard l(mu);
      return json(res, Value::dict({{"players", players}}));
    }
    if (post && path == "/api/register") return register_account(req, res);
    if (post && path == "/api/crash") return crash_report(req, res);
    if (get && path.rfind("/download/", 0) == 0) return download(path.substr(10), res);
    if (get && path == "/favicon.ico") {
      res.status = 204;
      res.set_header("Cache-Control", "public, max-age=3600");
      res.set_content("", "text/plain");
      return;
    }
    not_found(res);
  }
};

namespace {

fs::path program_dir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : exe.parent_path();
}

}  // namespace

Web::Web(NetServer& net, WebOptions opt) : Node("Web"), net_(net), impl_(std::make_unique<Impl>()) {
  impl_->opt = std::move(opt);
  WebOptions& o = impl_->opt;
  if (o.downloads_dir.empty()) o.downloads_dir = program_dir() / "downloads";
  if (o.site_dir.empty()) {
    std::error_code ec;
    o.site_dir = fs::is_directory(program_dir() / "site", ec) ? program_dir() / "site" : fs::path(VOLMIR_SOURCE_DIR) / "site";
  }
  std::error_code ec;
  impl_->site_root = fs::weakly_canonical(fs::absolute(o.site_dir, ec), ec);
}

Web::~Web() {
  impl_->stopping = true;
  if (impl_->listening) impl_->http.stop();
  if (impl_->th.joinable()) impl_->th.join();
}

bool Web::listening() const { return impl_->listening; }
int Web::port() const { return impl_->port; }
const fs::path& Web::site_dir() const { return impl_->site_root; }

bool Web::start() {
  Impl& w = *impl_;
  if (w.opt.port <= 0) return false;
  if (!tree()) return false;
  w.net = &net_;
  w.queue = &tree()->main_queue();
  w.token = life_token();
  w.save_dir = net_.save_dir();
  w.http.timeout = w.opt.timeout;
  w.http.new_task_queue = [] { return new ConnectionThreads(WEB_MAX_CONN + 16); };
  w.http.set_keep_alive_max_count(1);
  w.http.set_payload_max_length(WEB_MAX_REQ);
  w.http.set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(w.opt.timeout)));
  w.http.set_write_timeout(30, 0);
  // Head and body together: a request whose declared body would pass the limit is refused
  // before the body is read.
  w.http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    const size_t head = t_stream ? t_stream->head_size() : 0;
    const std::string len = req.get_header_value("Content-Length");
    const size_t body = len.empty() ? 0 : size_t(std::strtoull(len.c_str(), nullptr, 10));
    if (head + body <= WEB_MAX_REQ) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 413;
    res.set_header("Cache-Control", "public, max-age=3600");
    res.set_content("grande demais", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  });
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->route(req, res); };
  w.http.Get(".*", handler);
  w.http.Post(".*", handler);
  w.http.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 400) return impl_->text(res, 400, "pedido inválido", "text/plain");
    if (res.status == 413) return impl_->text(res, 413, "grande demais", "text/plain");
    impl_->not_found(res);
  });
  if (!w.http.bind_to_port(w.opt.bind, w.opt.port)) {
    log::printf("Site: não consegui abrir a porta %d", w.opt.port);
    return false;
  }
  w.listening = true;
  w.port = w.opt.port;
  refresh();
  w.th = std::thread([this] { impl_->http.listen_after_bind(); });
  log::printf("SITE do jogo em http://0.0.0.0:%d (downloads em %s)", w.port, w.opt.downloads_dir.string().c_str());
  return true;
}

void Web::refresh() {
  ValueList list;
  int64_t online = 0;
  std::vector<const ServerPlayer*> in;
  for (const auto& [id, p] : net_.players())
    if (p.in_world) in.push_back(&p);
  std::stable_sort(in.begin(), in.end(), [](auto* a, auto* b) { return a->level > b->level; });
  for (const ServerPlayer* p : in) {
    ++online;
    list.push_back(Value::dict({{"name", Value(p->name)}, {"level", Value(std::max<int64_t>(1, p->level))}, {"cls", Value(p->cls)}}));
  }
  std::lock_guard l(impl_->mu);
  impl_->online = online;
  impl_->accounts = int64_t(net_.accounts().size());
  impl_->players = Value(std::move(list));
}

void Web::process(double dt) {
  if (!impl_->listening) return;
  refresh_t_ += dt;
  if (refresh_t_ < 1.0) return;
  refresh_t_ = 0.0;
  refresh();
}

}  // namespace vo::net
