/*
 * Runs a login and a hero choice with no player, as a chain of server answers. ready() connects
 * both result signals before it sends the login, on_login() retries once or asks for a character,
 * and on_char() passes the result to the ready_ callback. Each connection is cut at its final
 * answer, so later results from the same client do not enter the chain again.
 */
#include "game/shell/client/net_test.h"

#include <cctype>

#include "core/files.h"
#include "core/log.h"
#include "core/utf8.h"
#include "game/models/appearance.h"
#include "game/net/client.h"
#include "game/net/settings.h"
#include "game/net/srp.h"

namespace vo::shell {

namespace {

constexpr const char* kKeyFile = "nettest.key";

const char* flag(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string net_test_account(const std::string& letter) { return "teste_" + letter; }

std::string net_test_class(const std::string& letter) { return letter == "a" ? "guardiao" : "arcanista"; }

std::string net_test_hero_name(const std::string& letter) {
  std::string up = letter;
  // toupper is undefined for negative values, hence the cast; "b" gives "TesteBzinho".
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return "Teste" + up + "zinho";
}

std::string net_test_password() {
  std::string set = utf8::trim(net::project_setting("volmir/test_password").value_or(""));
  if (!set.empty()) return set;
  // No password is built into the program: each installation makes its own test key.
  const files::fs::path path = files::user_path(kKeyFile);
  if (auto kept = files::read_text(path)) {
    std::string k = utf8::trim(*kept);
    // A kept key shorter than 16 characters, such as one from an emptied file, is passed over and
    // replaced below.
    if (k.size() >= 16) return k;
  }
  std::string key = net::srp::random_hex(16);
  files::ensure_dir(path.parent_path());
  // A failed write is only logged: the key still serves this run, but the next run makes a
  // different one.
  if (!files::write_atomic(path, key + "\n", 0600)) log::printf("NETTEST chave de teste não gravada em %s", path.c_str());
  return key;
}

NetTestLogin::NetTestLogin(net::NetClient& net, std::string letter, std::string address, Ready ready)
    : Node("NetTest"), net_(net), letter_(std::move(letter)), address_(std::move(address)), ready_(std::move(ready)) {}

void NetTestLogin::ready() {
  pw_ = net_test_password();
  login_c_ = net_.login_result.connect(this, [this](bool ok, std::string m, Value d) { on_login(ok, m, d); });
  char_c_ = net_.char_result.connect(this, [this](bool ok, std::string m, Value d) { on_char(ok, m, d); });
  net_.login(address_, net_test_account(letter_), pw_, false);
}

void NetTestLogin::say(const std::string& line) {
  last_ = line;
  log::line(line);
}

void NetTestLogin::on_login(bool ok, const std::string& msg, const Value& data) {
  // Any first failure leads to the retry, whatever its cause; a second one falls through and is
  // reported.
  if (!ok && !retried_) {
    // The first run against a server: the account is made now.
    retried_ = true;
    net_.login(address_, net_test_account(letter_), pw_, true);
    return;
  }
  login_c_.disconnect();
  say(format("NETTEST login %s: %s %s", letter_.c_str(), flag(ok), msg.c_str()));
  if (!ok) return;
  const Value& slots = net_.slots();
  say(format("NETTEST espaços: %d", int(slots.size())));
  // An empty list and an empty first record both mean that the first slot is free.
  const bool first_empty = slots.size() == 0 || slots.at(0).as_dict().empty();
  if (first_empty) {
    // create_char() takes no slot, so the client must be told the slot first.
    net_.set_slot(0);
    const std::string cls = net_test_class(letter_);
    net_.create_char(net_test_hero_name(letter_), cls, models::default_appearance(cls));
  } else {
    // Set before the request, because on_char() reads it to tell a selection from a creation.
    selecting_ = true;
    net_.select_char(0);
  }
  (void)data;
}

void NetTestLogin::on_char(bool ok, const std::string& msg, const Value& data) {
  char_c_.disconnect();
  if (selecting_) say(format("NETTEST escolheu espaço 1: %s %s", flag(ok), msg.c_str()));
  else say(format("NETTEST personagem: %s %s", flag(ok), msg.c_str()));
  if (!ok || !ready_) return;
  const std::string cls = data.get_text("cls", net_test_class(letter_));
  ValueDict app = data.get("app").as_dict();
  // Moved to a local so the callback runs at most once and stays alive even if the call destroys
  // this node.
  auto go = std::move(ready_);
  go(cls, std::move(app), data);
}

}  // namespace vo::shell
