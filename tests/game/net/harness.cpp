/*
 * Runs the server binary as a child process and drives it over loopback with scripted clients. The
 * child's output comes back through a pipe, and the port is read from that output before a client
 * can be built on it. No thread works in the background here: output is gathered only while a
 * ServerProcess method reads, and calls arrive only while a RawClient pumps. Received calls rest
 * in an inbox in arrival order until they are taken, so a test may ask for answers in another
 * order than they came.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "core/files.h"
#include "core/value_json.h"

namespace vo::net::test {

using clk = std::chrono::steady_clock;

TempDir::TempDir() {
  std::random_device rd;
  path = fs::temp_directory_path() / ("volmir-net-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(path);
}
TempDir::~TempDir() {
  // The error_code form does not throw on a failed removal; an exception leaving a destructor
  // would end the test program.
  std::error_code ec;
  fs::remove_all(path, ec);
}

ServerProcess::ServerProcess(const fs::path& data, std::vector<std::string> args) : data_(data) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    setenv("VOLMIR_DATA_DIR", data.c_str(), 1);
    // The site stays closed unless a test opens it (a later --web-port= wins).
    std::vector<std::string> all = {VOLMIR_SERVER_BIN, "--testserver", "--port=0", "--no-web"};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must stay unchanged until execv; the
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test program.
    _exit(127);
  }
  // While the parent held this write end, read could not return 0 after the child's exit, and
  // closed_ would stay false.
  close(fds[1]);
  out_fd_ = fds[0];
  fcntl(out_fd_, F_SETFL, O_NONBLOCK);
  const std::string key = "aberto na porta ";
  // With --port=0 the number is known only from the output: after "aberto na porta 40123" atoi
  // starts behind the key and gives 40123. port_ stays 0 when the text does not come within 20 s
  // or the pipe closes first.
  if (wait_output(key, 20.0)) port_ = uint16_t(std::atoi(out_.c_str() + out_.find(key) + key.size()));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop(true);
  if (out_fd_ >= 0) close(out_fd_);
}

void ServerProcess::read_some(int wait_ms) {
  if (out_fd_ < 0) return;
  pollfd p{out_fd_, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = read(out_fd_, buf, sizeof buf);
    // Zero means that no write end is open any more; -1 with nothing waiting just ends the loop,
    // which needs the descriptor to be non-blocking.
    if (n == 0) closed_ = true;
    if (n <= 0) break;
    out_.append(buf, size_t(n));
  }
}

bool ServerProcess::alive() {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG gives 0 while the child runs. Once it has ended this call reaps it, so pid_ is cleared
  // and stop cannot signal a number the system may have given to another process.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

const std::string& ServerProcess::output() {
  read_some(0);
  return out_;
}

bool ServerProcess::wait_output(const std::string& text, double seconds, size_t from) {
  auto until = clk::now() + std::chrono::duration<double>(seconds);
  while (clk::now() < until) {
    read_some(20);
    // Looked for before closed_ is tested, so text printed just before the exit still counts. Text
    // that was there before the call matches too, unless `from` lies past it.
    if (out_.find(text, from) != std::string::npos) return true;
    if (closed_) return false;
  }
  return false;
}

int ServerProcess::stop(bool kill) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, kill ? SIGKILL : SIGTERM);
  // This is the raw wait status, not the exit code: on Linux an exit with code 1 gives 256 and a
  // SIGKILL gives 9.
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  read_some(0);
  return status;
}

Value econ_op(RawClient& c, const std::string& name, ValueList args) {
  c.send(call::c_econ, {Value(name), Value(std::move(args))});
  // Takes the oldest economy state in the inbox, so one left over from before must be consumed
  // first or it passes for the answer.
  auto r = c.wait(call::s_econ);
  return r ? (*r)[0] : Value();
}

Value accounts_holding(const fs::path& save_dir, const std::string& acc) {
  auto read = [&] {
    auto text = files::read_text(save_dir / "accounts.json");
    return text ? parse_json_text(*text).value_or(Value()) : Value();
  };
  Value file = read();
  // After 5 s the last reading is returned even without the account, so the caller has to check
  // for it.
  for (auto until = clk::now() + std::chrono::seconds(5); !file.has(acc) && clk::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    file = read();
  }
  return file;
}

// ---- raw client ------------------------------------------------------------------------------

RawClient::RawClient(uint16_t port, bool wait_connected) {
  host_ = transport::Host::client(1);
  host_->connect("127.0.0.1", port, transport::Timeout{8, 500, 2000});
  if (!wait_connected) return;
  auto until = clk::now() + std::chrono::seconds(5);
  while (!connected() && clk::now() < until) pump(0.01);
}

void RawClient::send(uint16_t id, const ValueList& args) {
  calls().send(*host_, 1, id, args);
  host_->flush();
}

void RawClient::send_raw(std::span<const uint8_t> bytes, transport::Channel ch) {
  host_->send(1, ch, bytes);
  host_->flush();
}

void RawClient::pump(double seconds) {
  auto until = clk::now() + std::chrono::duration<double>(seconds);
  // The body runs before the clock is looked at, so even pump(0) services the transport once.
  do {
    transport::Event ev;
    while (host_->poll(ev, 2)) {
      if (ev.kind != transport::Event::Kind::Receive) continue;
      transport::Call c;
      // A call that does not decode is dropped without a word; a test sees it only as a time-out
      // in wait.
      if (calls().decode(ev.data, transport::Dir::ToClient, c) == transport::Refusal::None)
        inbox_.emplace_back(c.id, std::move(c.args));
    }
  } while (clk::now() < until);
}

std::optional<ValueList> RawClient::wait(uint16_t id, double seconds) {
  auto until = clk::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // The inbox is searched before the time is checked, so a wait of 0 seconds still finds a call
    // received earlier, without pumping.
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it)
      if (it->first == id) {
        ValueList a = std::move(it->second);
        inbox_.erase(it);
        return a;
      }
    if (clk::now() >= until) return std::nullopt;
    pump(0.005);
  }
}

std::vector<ValueList> RawClient::take_all(uint16_t id) {
  std::vector<ValueList> out;
  for (auto it = inbox_.begin(); it != inbox_.end();)
    if (it->first == id) {
      out.push_back(std::move(it->second));
      it = inbox_.erase(it);
    } else {
      ++it;
    }
  return out;
}

srp::Bytes private_value(const std::string& acc, const std::string& pw, const std::string& salt) {
  static std::map<std::string, srp::Bytes> cache;
  // The line breaks keep the parts apart: "ab" with "c" and "a" with "bc" give different keys.
  std::string key = acc + "\n" + pw + "\n" + salt;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  return cache[key] = srp::derive_private(acc, pw, salt);
}

RawClient::Result RawClient::login(const std::string& acc_in, const std::string& pw, bool create) {
  std::string acc = acc_in;
  send(call::c_hello, {Value(acc), Value(create), Value(PROTOCOL)});
  Result r;
  std::optional<ValueList> ch;
  auto until = clk::now() + std::chrono::seconds(5);
  // The hello is answered by a challenge or directly by a refusal, so both are looked for in turn.
  while (clk::now() < until) {
    if ((ch = wait(call::s_challenge, 0.01))) break;
    if (auto res = wait(call::s_login_result, 0.0)) {
      r.ok = (*res)[0].as_bool();
      r.msg = (*res)[1].as_text();
      r.data = (*res)[2];
      return r;
    }
  }
  if (!ch) return r;
  // The name goes into both the derived value and the proof, so creation and later logins need one
  // form: " Ana " becomes "ana".
  std::string norm = acc;
  for (auto& c : norm) c = char(std::tolower(c));
  while (!norm.empty() && norm.front() == ' ') norm.erase(norm.begin());
  while (!norm.empty() && norm.back() == ' ') norm.pop_back();
  const std::string salt = (*ch)[0].as_text();
  srp::Bytes x = private_value(norm, pw, salt);
  srp::ClientSession session;
  if (create) {
    // Creation sends only the verifier made from the private value; the password itself is not
    // sent.
    send(call::c_login, {Value(norm), Value(""), Value(srp::make_verifier(x))});
  } else {
    std::string m1 = session.prove(norm, salt, (*ch)[1].as_text(), x);
    send(call::c_login, {Value(norm), Value(session.public_hex() + ":" + m1), Value("")});
  }
  auto res = wait(call::s_login_result, 5.0);
  if (!res) return r;
  r.ok = (*res)[0].as_bool();
  r.msg = (*res)[1].as_text();
  r.data = (*res)[2];
  if (r.ok && !create) {
    // The server must prove its side as well. Creation ran no key exchange, so there is no proof
    // to check.
    EXPECT_TRUE(session.verify_server(r.data.get_text("proof")));
  }
  return r;
}

Value RawClient::create_char(const std::string& name, const std::string& cls, int slot, Value app) {
  send(call::c_create_char, {Value(name), Value(cls), app, Value(slot)});
  auto r = wait(call::s_char_result);
  if (!r) return Value();
  return Value::list({(*r)[0], (*r)[1], (*r)[2]});
}

bool RawClient::enter(const std::string& acc, const std::string& name, const std::string& cls) {
  auto r = login(acc, "segredo123", true);
  // Creation is tried first; when the account exists already, the ordinary login follows, so the
  // same call works again on a kept data folder.
  if (!r.ok) r = login(acc, "segredo123", false);
  if (!r.ok) return false;
  if (r.data.get("slots").at(0).as_dict().empty()) {
    Value c = create_char(name, cls, 0);
    if (!c.at(0).as_bool()) return false;
  } else {
    send(call::c_select_char, {Value(0)});
    auto s = wait(call::s_char_result);
    if (!s || !(*s)[0].as_bool()) return false;
  }
  send(call::c_enter, {});
  // Consumes the clock only; other calls sent on entry, such as the economy state, stay in the
  // inbox.
  return got(call::s_clock, 3.0);
}

}  // namespace vo::net::test
