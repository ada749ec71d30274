// Test harness: the real server process on a free loopback port with a temporary data folder,
// and scripted raw clients speaking the call table.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "game/net/protocol.h"
#include "game/net/srp.h"
#include "platform/transport/host.h"

namespace vo::net::test {

namespace fs = std::filesystem;

// A fresh temporary folder, removed at destruction.
struct TempDir {
  fs::path path;
  TempDir();
  ~TempDir();
};

// The server program, started with --testserver and VOLMIR_DATA_DIR pointing at `data`.
class ServerProcess {
 public:
  ServerProcess(const fs::path& data, std::vector<std::string> args = {});
  ~ServerProcess();
  bool running() const { return pid_ > 0; }
  // Whether the process is still there (it may have crashed).
  bool alive();
  uint16_t port() const { return port_; }
  // Everything printed so far (reads what is waiting).
  const std::string& output();
  // Waits until the output holds `text` (counting from `from`); true when it does.
  bool wait_output(const std::string& text, double seconds = 5.0, size_t from = 0);
  // SIGTERM (clean stop, the accounts are written) or SIGKILL; returns the exit status.
  int stop(bool kill = false);
  fs::path save_dir() const { return data_ / "server_test"; }

 private:
  void read_some(int wait_ms);
  fs::path data_;
  int pid_ = -1;
  int out_fd_ = -1;
  uint16_t port_ = 0;
  std::string out_;
  bool closed_ = false;
};

// A scripted client on its own transport.
class RawClient {
 public:
  explicit RawClient(uint16_t port, bool wait_connected = true);
  bool connected() const { return host_->is_connected(1); }
  void send(uint16_t id, const ValueList& args);
  void send_raw(std::span<const uint8_t> bytes, transport::Channel ch = transport::Channel::Reliable);
  // Services the transport for `seconds`, keeping every call received.
  void pump(double seconds);
  // Waits for the next call with that id (received calls of other ids are kept); nullopt on time-out.
  std::optional<ValueList> wait(uint16_t id, double seconds = 3.0);
  // Whether a call with that id arrives within `seconds` (it is consumed).
  bool got(uint16_t id, double seconds) { return wait(id, seconds).has_value(); }
  std::vector<ValueList> take_all(uint16_t id);
  void clear() { inbox_.clear(); }

  // The three-step login (or creation); answers s_login_result's (ok, msg, char_data).
  struct Result {
    bool ok = false;
    std::string msg;
    Value data;
  };
  Result login(const std::string& acc, const std::string& pw, bool create = false);
  // Creates (when needed) a logged-in account with a character in slot 0 and enters the world.
  bool enter(const std::string& acc, const std::string& name, const std::string& cls = "guardiao");
  Value create_char(const std::string& name, const std::string& cls, int slot, Value app = Value::dict());

  transport::Host& host() { return *host_; }

 private:
  std::unique_ptr<transport::Host> host_;
  std::vector<std::pair<uint16_t, ValueList>> inbox_;
};

// Sends the economy operation `name` and waits for the economy state that answers it (null when
// none came).
Value econ_op(RawClient& c, const std::string& name, ValueList args);

// The accounts file once it holds the account `acc` (the server writes it in the background, a
// moment after the change); null when there is no readable file.
Value accounts_holding(const fs::path& save_dir, const std::string& acc);

// How many places of an economy state's bag hold an item.
inline int bag_items(const Value& econ) {
  int n = 0;
  for (const Value& v : econ.get("bag").as_list()) n += v.is_dict();
  return n;
}

// Argon2id results, cached per account, password and salt (tests log in many times).
srp::Bytes private_value(const std::string& acc, const std::string& pw, const std::string& salt);

}  // namespace vo::net::test
