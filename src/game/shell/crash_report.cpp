/*
 * Detects an abrupt end of the previous run by a leftover flag file and posts a JSON report about
 * it. CrashReporter::start gathers the old log's tail, the settings text and the device facts into
 * one body and hands it to the sender, then writes the flag for this run. Pause, close and
 * destruction take the flag away, and resume puts it back. BackgroundPost does the network work on
 * its own thread and shares just a small atomic state with its owner.
 */
#include "game/shell/crash_report.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/log.h"
#include "core/utf8.h"

namespace vo::shell {

namespace fs = std::filesystem;

// Names are compared as plain strings and the greatest one counts as newest, so log file names
// must sort in time order.
std::string previous_log_tail(const fs::path& log_dir, const fs::path& current, size_t max_chars) {
  std::error_code ec;
  fs::directory_iterator it(log_dir, ec);
  if (ec) return "";
  const std::string current_name = current.filename().string();
  std::string best;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name == current_name || !name.ends_with(".log")) continue;
    if (name > best) best = name;
  }
  if (best.empty()) return "";
  auto text = files::read_text(log_dir / best);
  if (!text) return "";
  // Cut on a character boundary so the tail stays valid text.
  size_t n = utf8::length(*text);
  return n <= max_chars ? *text : utf8::substr(*text, n - max_chars);
}

std::string crash_report_body(const CrashFacts& f, std::string_view settings_text,
                              std::string_view log) {
  // The ordered variant keeps members in insertion order, so the order of the assignments below is
  // the order in the report.
  nlohmann::ordered_json j;
  j["version"] = f.version;
  j["model"] = f.model;
  j["gpu"] = f.gpu;
  j["renderer"] = f.renderer;
  // Bytes become GiB as text with one decimal: 8053063680 gives "7.5".
  j["mem_gb"] = vo::format("%.1f", double(f.mem_bytes) / 1073741824.0);
  j["cores"] = f.cores;
  j["android"] = f.os;
  j["settings"] = std::string(settings_text);
  j["log"] = std::string(log);
  // A log may hold bytes that are not UTF-8; they are replaced rather than failing the report.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string crash_endpoint(std::string_view default_server) {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("VOLMIR_CRASH_URL"); env && *env) return env;
  std::string host(default_server);
  // The server's own port is dropped, since the report goes to a fixed one: "host:7777" becomes
  // "host".
  if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(']') == std::string::npos)
    host.resize(colon);
  if (host.empty()) host = "127.0.0.1";
  return "http://" + host + ":8091/api/crash";
}

namespace {
// "http://host:port/path" -> ("http://host:port", "/path").
std::pair<std::string, std::string> split_url(const std::string& url) {
  size_t scheme = url.find("://");
  // The search for the path begins after "://", otherwise the slashes of the scheme would be taken
  // for the path.
  size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  size_t slash = url.find('/', start);
  if (slash == std::string::npos) return {url, "/"};
  return {url.substr(0, slash), url.substr(slash)};
}
}  // namespace

BackgroundPost::BackgroundPost(std::string url, std::string body, int timeout_s)
    : state_(std::make_shared<State>()) {
  // The thread captures the shared state by value and not `this`, which lets the object be
  // destroyed while the request still runs.
  thread_ = std::thread([state = state_, url = std::move(url), body = std::move(body), timeout_s] {
    auto [base, path] = split_url(url);
    httplib::Client cli(base);
    cli.set_connection_timeout(timeout_s, 0);
    cli.set_read_timeout(timeout_s, 0);
    cli.set_write_timeout(timeout_s, 0);
    // The time-outs above hold for each step; the whole request gets the same limit, so an
    // answer that trickles in is cut off too (stop() shuts the socket from this watcher).
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::thread watcher([&] {
      std::unique_lock lock(m);
      // The wait returns false only if the time ran out with `finished` still unset.
      if (!cv.wait_for(lock, std::chrono::seconds(timeout_s), [&] { return finished; })) cli.stop();
    });
    if (cli.is_valid())
      if (auto res = cli.Post(path, body, "application/json")) state->status = res->status;
    {
      // Setting the flag under the mutex keeps the wake-up from slipping in between the watcher's
      // test and its sleep.
      std::lock_guard lock(m);
      finished = true;
    }
    cv.notify_all();
    // The watcher refers to locals of this thread, so it must end before they go out of scope.
    watcher.join();
    // Stored last, so whoever sees done() true also reads the final status.
    state->done = true;
  });
}

BackgroundPost::~BackgroundPost() {
  if (!thread_.joinable()) return;
  if (state_->done)
    thread_.join();
  else
    thread_.detach();  // the state is shared, so the thread may outlive this object
}

CrashReporter::CrashReporter(Config cfg, CrashFacts facts, std::function<std::string()> settings_text,
                             Sender send)
    : cfg_(std::move(cfg)), facts_(std::move(facts)), settings_text_(std::move(settings_text)),
      send_(std::move(send)) {}

CrashReporter::~CrashReporter() { remove_flag(); }

bool CrashReporter::flag_present() const {
  std::error_code ec;
  return fs::exists(cfg_.flag_file, ec);
}

void CrashReporter::write_flag() {
  files::write_atomic(cfg_.flag_file, std::string_view(facts_.version));
}

void CrashReporter::remove_flag() {
  // The error code swallows a missing file, so removing the flag twice is harmless.
  std::error_code ec;
  fs::remove(cfg_.flag_file, ec);
}

bool CrashReporter::start(bool headless) {
  if (headless) return false;
  bool sent = false;
  // The old flag must be tested before write_flag() below, which would make each start look like
  // one after a crash.
  if (flag_present()) {
    std::string body = crash_report_body(facts_, settings_text_ ? settings_text_() : "",
                                         previous_log_tail(cfg_.log_dir, cfg_.current_log));
    if (send_) send_(cfg_.endpoint, body);
    sent = true;
  }
  write_flag();
  return sent;
}

// With the flag gone, a process that the system ends in the background is not reported as a crash.
void CrashReporter::on_pause() { remove_flag(); }
void CrashReporter::on_resume() { write_flag(); }
void CrashReporter::on_close() { remove_flag(); }

CrashReporter::Sender CrashReporter::background_sender(std::unique_ptr<BackgroundPost>& keep) {
  // `keep` is captured by reference and must outlive the returned sender. A second send replaces
  // the first post, whose destructor then joins or detaches its thread.
  return [&keep](const std::string& url, const std::string& body) {
    keep = std::make_unique<BackgroundPost>(url, body);
  };
}

}  // namespace vo::shell
