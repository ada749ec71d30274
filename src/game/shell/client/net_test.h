// The scripted network self-test's front half: a test client ("a", "b", ...) logs in to a server
// with its test account (created on the first run), picks the hero of slot 1 or creates it, and
// hands the chosen character to the world entry. Every step prints a "NETTEST" line; a failed
// login or character step ends the test where it stands and the client stays on the console.
#pragma once
#include <functional>
#include <string>

#include "core/value.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace vo::net {
class NetClient;
}

namespace vo::shell {

// The test account of a client letter: "teste_" and the letter.
std::string net_test_account(const std::string& letter);
// The test hero: a guardian for client "a", a mage for any other letter, named "Teste", the
// letter in upper case and "zinho".
std::string net_test_class(const std::string& letter);
std::string net_test_hero_name(const std::string& letter);
// The self-test password: the "volmir/test_password" setting when it is not empty, else a
// random key made once for this installation and kept in the user folder (owner-only).
std::string net_test_password();

class NetTestLogin : public Node {
 public:
  // Called with the class, appearance and character record when the hero is chosen.
  using Ready = std::function<void(const std::string& cls, ValueDict app, const Value& char_data)>;

  NetTestLogin(net::NetClient& net, std::string letter, std::string address, Ready ready);

  // The last "NETTEST" line printed.
  const std::string& last_line() const { return last_; }

 protected:
  void ready() override;

 private:
  void on_login(bool ok, const std::string& msg, const Value& data);
  void on_char(bool ok, const std::string& msg, const Value& data);
  void say(const std::string& line);

  net::NetClient& net_;
  std::string letter_, address_, pw_;
  Ready ready_;
  bool retried_ = false, selecting_ = false;
  std::string last_;
  ScopedConnection login_c_, char_c_;
};

}  // namespace vo::shell
