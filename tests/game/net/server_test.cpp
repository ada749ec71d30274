// The real server process driven by scripted clients on loopback.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "core/files.h"
#include "core/log.h"
#include "core/value_json.h"
#include "game/net/char_save.h"
#include "game/net/payloads.h"
#include "game/net/server/save_check.h"
#include "game/net/server/server.h"
#include "game/terrain/world.h"
#include "harness.h"

using namespace vo;
using namespace vo::net;
using namespace vo::net::test;

namespace {

Value read_accounts(const fs::path& dir) {
  auto text = files::read_text(dir / "accounts.json");
  if (!text) return Value();
  return parse_json_text(*text).value_or(Value());
}

struct Server : ::testing::Test {
  TempDir tmp;
  std::unique_ptr<ServerProcess> server;
  void start(std::vector<std::string> args = {}) {
    server = std::make_unique<ServerProcess>(tmp.path, std::move(args));
    ASSERT_NE(server->port(), 0) << server->output();
  }
  void SetUp() override { start(); }
  std::unique_ptr<RawClient> client() { return std::make_unique<RawClient>(server->port()); }
};

}  // namespace

TEST_F(Server, AccountsAreCreatedAndLoggedIntoWithoutThePassword) {
  auto a = client();
  auto r = a->login("Ana_1", "segredo123", true);
  ASSERT_TRUE(r.ok) << r.msg;
  ASSERT_EQ(r.data.get("slots").size(), 3u);
  for (auto& s : r.data.get("slots").as_list()) EXPECT_TRUE(s.as_dict().empty());
  EXPECT_TRUE(server->wait_output("SERVIDOR conta criada pelo jogo: ana_1"));

  // The file holds a salt and a verifier, never the password, and is private to the owner.
  Value acc = accounts_holding(server->save_dir(), "ana_1").get("ana_1");
  EXPECT_EQ(acc.get_text("salt").size(), 24u);
  EXPECT_EQ(acc.get_text("verifier").size(), srp::ELEMENT_HEX);
  auto text = files::read_text(server->save_dir() / "accounts.json").value_or("");
  EXPECT_EQ(text.find("segredo123"), std::string::npos);
  EXPECT_EQ(fs::status(server->save_dir() / "accounts.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A second connection of the same account is refused; the first one stays.
  auto b = client();
  EXPECT_EQ(b->login("ana_1", "segredo123").msg, msg::ALREADY_ON);

  struct Case {
    const char* what;
    std::string acc, pw;
    bool create;
    std::string msg;
  };
  std::vector<Case> cases = {
      {"wrong password", "ana_1", "errada999", false, msg::WRONG_LOGIN},
      {"missing account", "ninguem", "segredo123", false, msg::WRONG_LOGIN},
      {"name too short", "ab", "segredo123", false, msg::BAD_ACCOUNT},
      {"name with a sign", "ana-1", "segredo123", false, msg::BAD_ACCOUNT},
      {"creating an existing account", "ANA_1", "outra1234", true, msg::ACCOUNT_EXISTS},
  };
  for (auto& c : cases) {
    auto x = client();
    auto res = x->login(c.acc, c.pw, c.create);
    EXPECT_FALSE(res.ok) << c.what;
    EXPECT_EQ(res.msg, c.msg) << c.what;
    EXPECT_TRUE(res.data.as_dict().empty()) << c.what;
  }

  // Capitals and blanks reach the trimmed lower-case account once the first one has left.
  a.reset();
  ASSERT_TRUE(server->wait_output("SERVIDOR saiu: ana_1"));
  auto c = client();
  EXPECT_TRUE(c->login("  ANA_1 ", "segredo123").ok);
}

TEST_F(Server, APortInUseEndsTheServerWithStatusOne) {
  EXPECT_TRUE(server->wait_output("Dados em: " + fs::absolute(server->save_dir()).string()));
  const std::string port = std::to_string(server->port());
  TempDir other;
  ServerProcess second(other.path, {"--port=" + port});  // the last --port= wins
  EXPECT_EQ(second.port(), 0);
  EXPECT_TRUE(second.wait_output("Não foi possível abrir a porta " + port)) << second.output();
  int status = second.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(server->alive());
}

// --help prints the options and ends with status 0; an unknown or malformed option is named
// and ends the program with status 2, before anything starts.
TEST(ServerCommandLine, HelpAndBadOptionsEndTheProgram) {
  struct Case {
    std::string cmd;
    int status;
    const char* text;
  };
  std::vector<Case> cases = {
      {VOLMIR_SERVER_BIN " --help", 0, "--port=N"},
      {VOLMIR_SERVER_BIN " --prot=7000", 2, "opção desconhecida: --prot=7000"},
      {VOLMIR_SERVER_BIN " --port=70000", 2, "porta inválida: 70000"},
      {VOLMIR_SERVER_BIN " --port=sete --testserver", 2, "porta inválida: sete"},
  };
#ifdef VOLMIR_CLIENT_BIN
  cases.push_back({VOLMIR_CLIENT_BIN " --help", 0, "--server"});
  cases.push_back({VOLMIR_CLIENT_BIN " --server --help", 0, "--testserver"});
  cases.push_back({VOLMIR_CLIENT_BIN " --server --prot=7000", 2, "opção desconhecida: --prot=7000"});
#endif
  TempDir tmp;
  for (const Case& c : cases) {
    const std::string cmd = "VOLMIR_DATA_DIR='" + tmp.path.string() + "' " + c.cmd + " 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    const int status = pclose(f);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << c.cmd << "\n" << out;
    EXPECT_NE(out.find(c.text), std::string::npos) << c.cmd << "\n" << out;
    EXPECT_EQ(out.find("SERVIDOR Volmir aberto"), std::string::npos) << c.cmd;
  }
}

TEST_F(Server, ChallengesDoNotShowWhetherAnAccountExists) {
  auto a = client();
  ASSERT_TRUE(a->login("bruno", "segredo123", true).ok);
  auto hello = [&](const std::string& acc, int version = PROTOCOL) {
    auto x = client();
    x->send(call::c_hello, {Value(acc), Value(false), Value(version)});
    return x->wait(call::s_challenge).value_or(ValueList{});
  };
  auto m1 = hello("fantasma"), m2 = hello("fantasma"), r1 = hello("bruno"), r2 = hello("bruno");
  ASSERT_EQ(m1.size(), 2u);
  ASSERT_EQ(r1.size(), 2u);
  EXPECT_EQ(m1[0], m2[0]);  // a stable derived salt
  EXPECT_EQ(r1[0], r2[0]);
  EXPECT_NE(r1[1], r2[1]);  // fresh one-time values
  for (auto* v : {&m1, &r1}) {
    EXPECT_EQ((*v)[0].as_text().size(), 24u);
    EXPECT_EQ((*v)[1].as_text().size(), srp::ELEMENT_HEX);
  }

  // Another protocol version, of any kind, is refused before anything else.
  for (const Value& version : {Value(PROTOCOL - 1), Value(double(PROTOCOL)), Value(PROTOCOL + 0.5),
                               Value(std::to_string(PROTOCOL)), Value(true), Value()}) {
    auto old = client();
    old->send(call::c_hello, {Value("bruno"), Value(false), version});
    auto res = old->wait(call::s_login_result);
    ASSERT_TRUE(res) << version.to_text();
    EXPECT_EQ((*res)[1].as_text(), msg::OUTDATED) << version.to_text();
  }
  std::optional<ValueList> res;

  // A challenge answers once.
  auto once = client();
  ASSERT_FALSE(once->login("bruno", "errada999").ok);
  once->send(call::c_login, {Value("bruno"), Value("00:00"), Value("")});
  res = once->wait(call::s_login_result);
  ASSERT_TRUE(res);
  EXPECT_EQ((*res)[1].as_text(), msg::RETRY);

  // A forged proof for a challenge is a wrong password, not a crash.
  auto forged = client();
  forged->send(call::c_hello, {Value("bruno"), Value(false), Value(PROTOCOL)});
  ASSERT_TRUE(forged->wait(call::s_challenge));
  forged->send(call::c_login, {Value("bruno"), Value(std::string(512, '0') + ":" + std::string(64, 'a')), Value("")});
  res = forged->wait(call::s_login_result);
  ASSERT_TRUE(res);
  EXPECT_EQ((*res)[1].as_text(), msg::WRONG_LOGIN);

  // A creation whose verifier is not a usable group element is refused and makes nothing.
  const std::string one = std::string(srp::ELEMENT_HEX - 1, '0') + "1";
  for (const std::string& bad : {std::string(), std::string(64, 'a'), one,
                                 std::string(srp::ELEMENT_HEX, 'g'), std::string(srp::ELEMENT_HEX, 'f')}) {
    auto x = client();
    x->send(call::c_hello, {Value("nova"), Value(true), Value(PROTOCOL)});
    ASSERT_TRUE(x->wait(call::s_challenge));
    x->send(call::c_login, {Value("nova"), Value(""), Value(bad)});
    res = x->wait(call::s_login_result);
    ASSERT_TRUE(res) << bad.size();
    EXPECT_EQ((*res)[1].as_text(), msg::CREATE_FAILED) << bad.size();
  }
  EXPECT_FALSE(read_accounts(server->save_dir()).has("nova"));
}

TEST_F(Server, FailureBurstBlocksLoginsUntilItExpires) {
  server.reset();
  start({"--login-fail-window=3"});
  auto a = client();
  ASSERT_TRUE(a->login("carla", "segredo123", true).ok);
  a.reset();
  ASSERT_TRUE(server->wait_output("SERVIDOR saiu: carla"));
  auto c = client();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c->login("carla", "errada999").msg, msg::WRONG_LOGIN) << i;
  EXPECT_EQ(c->login("carla", "segredo123").msg, msg::TOO_MANY);
  // A name without an account counts the same way.
  for (int i = 0; i < 6; ++i) c->login("semconta", "errada999");
  EXPECT_EQ(c->login("semconta", "errada999").msg, msg::TOO_MANY);
  // Refused attempts are not counted, so trying again until the window has passed is safe.
  RawClient::Result r;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
       std::chrono::steady_clock::now() < until;) {
    r = c->login("carla", "segredo123");
    if (r.msg != msg::TOO_MANY) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(r.ok) << r.msg;
}

TEST_F(Server, CharacterSlotsFollowTheNamingRules) {
  auto a = client();
  ASSERT_TRUE(a->login("dora", "segredo123", true).ok);
  auto b = client();
  ASSERT_TRUE(b->login("edu", "segredo123", true).ok);
  ASSERT_TRUE(b->create_char("Zélia", "clerigo", 0).at(0).as_bool());

  struct Case {
    const char* what;
    std::string name, cls;
    int slot;
    std::string msg;  // empty: created
  };
  std::vector<Case> cases = {
      {"slot out of range", "Aldo", "guardiao", 3, msg::BAD_SLOT},
      {"negative slot", "Aldo", "guardiao", -1, msg::BAD_SLOT},
      {"too short", "Al", "guardiao", 0, msg::BAD_NAME},
      {"too long", "Abcdefghijklmnopq", "guardiao", 0, msg::BAD_NAME},
      {"digit", "Aldo2", "guardiao", 0, msg::BAD_NAME},
      {"inner blank", "Al do", "guardiao", 0, msg::BAD_NAME},
      {"multiplication sign", "Al×do", "guardiao", 0, msg::BAD_NAME},
      {"division sign", "Al÷do", "guardiao", 0, msg::BAD_NAME},
      {"taken on another account, other case", "zÉLIA", "guardiao", 0, msg::NAME_TAKEN},
      {"unknown class", "Aldo", "mago", 0, msg::BAD_CLASS},
      {"accented letters, blanks around", "  Ândré ", "guardiao", 0, ""},
      {"slot filled", "Outro", "guardiao", 0, msg::SLOT_TAKEN},
      {"same name on the same account", "ÂNDRÉ", "sombra", 1, msg::NAME_TAKEN},
      {"second slot", "Bia", "arcanista", 1, ""},
      {"third slot", "Caio", "cacador", 2, ""},
  };
  for (auto& c : cases) {
    Value r = a->create_char(c.name, c.cls, c.slot);
    ASSERT_TRUE(r.is_list()) << c.what;
    EXPECT_EQ(r.at(0).as_bool(), c.msg.empty()) << c.what;
    EXPECT_EQ(r.at(1).as_text(), c.msg) << c.what;
  }

  // Appearance: numbers clamped to 0..40, sex "f" or "m", unknown keys dropped, name set.
  auto f = client();
  ASSERT_TRUE(f->login("fabi", "segredo123", true).ok);
  Value app = Value::dict({{"sex", Value("f")}, {"skin", Value(99)}, {"hair_style", Value(-3)},
                           {"eyes", Value(7.9)}, {"gold", Value(1000)}, {"name", Value("X")}});
  Value r = f->create_char("Fabi", "berserker", 0, app);
  ASSERT_TRUE(r.at(0).as_bool());
  Value stored = r.at(2).get("app");
  EXPECT_EQ(stored.get_text("sex"), "f");
  EXPECT_EQ(stored.get_text("name"), "Fabi");
  EXPECT_EQ(stored.get_int("skin"), 40);
  EXPECT_EQ(stored.get_int("hair_style"), 0);
  EXPECT_EQ(stored.get_int("eyes"), 7);
  EXPECT_EQ(stored.get_int("body"), 0);
  EXPECT_FALSE(stored.has("gold"));
  EXPECT_EQ(stored.size(), 15u);
  EXPECT_EQ(r.at(2).get_int("level"), 1);
  EXPECT_EQ(r.at(2).get_text("save"), "");

  // Selecting: an empty slot is refused; a filled one answers its record, twice alike.
  f->send(call::c_select_char, {Value(2)});
  auto sel = f->wait(call::s_char_result);
  ASSERT_TRUE(sel);
  EXPECT_EQ((*sel)[1].as_text(), msg::SLOT_EMPTY);
  a->send(call::c_select_char, {Value(1)});
  auto s1 = a->wait(call::s_char_result);
  a->send(call::c_select_char, {Value(1)});
  auto s2 = a->wait(call::s_char_result);
  ASSERT_TRUE(s1 && s2);
  EXPECT_EQ((*s1)[2].get_text("name"), "Bia");
  EXPECT_EQ((*s1)[2], (*s2)[2]);

  // Deleting needs the typed name (any case, blanks around); the name is free again at once.
  a->send(call::c_delete_char, {Value(0), Value("Andre")});
  auto d = a->wait(call::s_slots);
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)[1].as_text(), msg::NAME_MISMATCH);
  EXPECT_EQ((*d)[0].at(0).get_text("name"), "Ândré");
  a->send(call::c_delete_char, {Value(5), Value("x")});  // invalid slot: no answer
  a->send(call::c_delete_char, {Value(0), Value(" ândrÉ  ")});
  d = a->wait(call::s_slots);
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)[1].as_text(), "");
  EXPECT_TRUE((*d)[0].at(0).as_dict().empty());
  EXPECT_EQ((*d)[0].at(1).get_text("name"), "Bia");
  EXPECT_TRUE(a->take_all(call::s_slots).empty());
  EXPECT_TRUE(b->create_char("Ândré", "guardiao", 1).at(0).as_bool());

  // After a deletion no character is current: entering does nothing.
  a->send(call::c_enter, {});
  EXPECT_FALSE(a->got(call::s_clock, 0.3));

  // The file keeps the slots.
  Value file = read_accounts(server->save_dir());
  EXPECT_EQ(file.get("dora").get("chars").at(2).get_text("name"), "Caio");
  EXPECT_EQ(file.get("edu").get("chars").at(1).get_text("name"), "Ândré");
}

namespace {

// Sends a state with the fields the movement check reads.
void send_state(RawClient& c, glm::vec3 p, const std::string& inst = "") {
  c.send(call::c_state, {Value(p), Value(0.5), Value(1), Value("lobo"), Value(inst)});
}

// The positions `mover` is relayed at to `watcher` while it reports `until` ten times a
// second, as a client does: up to and including the first one equal to `until` (nothing when
// it never comes).
std::optional<std::vector<glm::vec3>> relayed_until(RawClient& watcher, RawClient& mover, glm::vec3 until) {
  std::vector<glm::vec3> seen;
  for (int i = 0; i < 100; ++i) {
    send_state(mover, until);
    watcher.pump(0.1);
    for (const ValueList& st : watcher.take_all(call::s_states))
      for (const PlayerState& e : batch_entries<PlayerState>(st[0])) {
        seen.push_back(e.pos);
        if (e.pos == until) return seen;
      }
  }
  return std::nullopt;
}

}  // namespace

TEST_F(Server, MovesSpendABudgetOverTheServersClock) {
  auto a = client(), w = client();
  ASSERT_TRUE(a->enter("gil", "Gil"));
  ASSERT_TRUE(w->enter("iva", "Iva"));
  const glm::vec3 start{1000, 10, 1000};
  // The entry is a teleport the server made due: the first state anywhere is accepted (the
  // saved position).
  send_state(*w, {1000, 10, 1030});
  ASSERT_TRUE(relayed_until(*w, *a, start));
  // Impossible coordinates and facings are ignored.
  send_state(*a, {7000, 10, 1000});
  a->send(call::c_state, {Value(start), Value(std::nan("")), Value(0), Value(""), Value("")});

  // A burst of 100 states of 3.7 units each: the server takes what its budget allows (one
  // and a half seconds of running plus a little), ignores what comes beyond the state rate,
  // and answers the burst itself with a correction.
  a->clear();
  for (int i = 1; i <= 100; ++i) send_state(*a, start + glm::vec3(3.7f * i, 0, 0));
  auto corr = a->wait(call::s_correct);
  ASSERT_TRUE(corr);
  glm::vec3 at = (*corr)[0].as_vec3();
  EXPECT_GE(at.x, start.x);
  EXPECT_LE(at.x, start.x + MOVE_BUDGET_MAX);
  // Back where the server holds it, the player moves on from there; the other player never
  // saw it beyond the budget.
  const glm::vec3 next = at + glm::vec3(0, 0, 2);
  auto seen = relayed_until(*w, *a, next);
  ASSERT_TRUE(seen);
  for (glm::vec3 p : *seen) EXPECT_LE(p.x, start.x + MOVE_BUDGET_MAX);

  // Cases that must not move the player: each far state is answered with the position held.
  struct Case {
    const char* what;
    std::function<void()> before;
    glm::vec3 to;
    std::string inst;
  };
  const Case cases[] = {
      {"200 units at once", [] {}, next + glm::vec3(200, 0, 0), ""},
      {"a teleport the client asked for", [&] { a->send(call::c_teleport, {}); }, next + glm::vec3(500, 0, 0), ""},
      {"a second entry", [&] { a->send(call::c_enter, {}); }, next + glm::vec3(0, 0, 900), ""},
      {"an instance tag the server did not open", [] {}, next + glm::vec3(-300, 0, 0), "masmorra"},
  };
  for (const Case& c : cases) {
    a->clear();
    c.before();
    corr.reset();
    for (int i = 0; i < 30 && !corr; ++i) {  // a state may be lost on the way, as any
      send_state(*a, c.to, c.inst);
      corr = a->wait(call::s_correct, 0.3);
    }
    ASSERT_TRUE(corr) << c.what;
    EXPECT_EQ((*corr)[0].as_vec3(), next) << c.what;
  }
  // The second entry changed nothing: no new clock or hour was sent for it (a chat line sent
  // after it comes back first), and the player is still relayed in the open world.
  a->send(call::c_chat, {Value("Mundo"), Value("oi")});
  ASSERT_TRUE(a->wait(call::s_chat));
  EXPECT_TRUE(a->take_all(call::s_time).empty());
  EXPECT_TRUE(a->take_all(call::s_clock).empty());
  const glm::vec3 last = next + glm::vec3(1, 0, 1);
  seen = relayed_until(*w, *a, last);
  ASSERT_TRUE(seen);
  for (glm::vec3 p : *seen) EXPECT_LE(glm::length(p - next), 2.0f);
  EXPECT_TRUE(server->wait_output("SERVIDOR movimento recusado: Gil ("));
}

TEST_F(Server, TeleportNoticeOpensOnlyTheWayBackToTheSpawnPoint) {
  auto a = client(), w = client();
  ASSERT_TRUE(a->enter("gil", "Gil"));
  ASSERT_TRUE(w->enter("iva", "Iva"));
  // Both stand near the spawn point, the mover farther from it than one budget.
  const glm::vec3 held{0.5f, 10, 60};
  send_state(*w, {0.5f, 10, 40});
  ASSERT_TRUE(relayed_until(*w, *a, held));
  // The world's spawn point (0.5, 3.5); only its x and z are checked.
  const glm::vec3 spawn{0.5f, 2.0f, 3.5f};
  struct Case {
    const char* what;
    bool notice;
    glm::vec3 to;
    std::string inst;
  };
  const Case refused[] = {
      {"the spawn point without a notice", false, spawn, ""},
      {"the spawn point inside an instance", true, spawn, "masmorra"},
      {"beside the spawn point", true, spawn + glm::vec3(10, 0, 0), ""},
  };
  for (const Case& c : refused) {
    a->clear();
    if (c.notice) a->send(call::c_teleport, {});
    std::optional<ValueList> corr;
    for (int i = 0; i < 30 && !corr; ++i) {
      send_state(*a, c.to, c.inst);
      corr = a->wait(call::s_correct, 0.3);
    }
    ASSERT_TRUE(corr) << c.what;
    EXPECT_EQ((*corr)[0].as_vec3(), held) << c.what;
  }
  // A hero that comes back at the spawn point after the notice is taken there.
  a->send(call::c_teleport, {});
  EXPECT_TRUE(relayed_until(*w, *a, spawn));
}

TEST_F(Server, SavesAreCutAndOversizedOnesRefused) {
  auto a = client();
  ASSERT_TRUE(a->enter("gil", "Gil"));
  // Saves: the first claims level 50 and gold; it is stored with level 3 and no gold.
  Value save = Value::dict({{"level", Value(50)}, {"xp", Value(-5)}, {"gold", Value(999999)},
                            {"ether_level", Value(99)}, {"inventory", Value::list({Value(1)})},
                            {"materials", Value::dict({{"cobre", Value(4)}, {"nada", Value(1)}})}});
  a->send(call::c_save, {save});
  // A save right after waits for the minimum interval; only the newest is kept.
  save["level"] = Value(100);
  a->send(call::c_save, {save});
  // An oversized save is refused with a notice the client shows and logs; it replaces neither
  // the stored save nor the waiting one.
  Value big = Value::dict({{"level", Value(1)}});
  big["blob"] = Value(vo::ValueList(12000, Value(std::string(20, 'x'))));  // about 300 KB
  a->send(call::c_save, {big});
  // A large reliable packet can take a few seconds on a loaded machine.
  auto notice = a->wait(call::s_notice_log, 15.0);
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)[0].as_text(), msg::SAVE_TOO_BIG);
  EXPECT_TRUE(server->wait_output("SERVIDOR salvamento de Gil: descartado materials.nada"));

  // The stored save, read back through a fresh login.
  a.reset();
  ASSERT_TRUE(server->wait_output("SERVIDOR saiu: Gil"));
  auto b = client();
  ASSERT_TRUE(b->login("gil", "segredo123").ok);
  b->send(call::c_select_char, {Value(0)});
  auto sel = b->wait(call::s_char_result);
  ASSERT_TRUE(sel);
  auto stored = decode_blob((*sel)[2].get_text("save"));
  ASSERT_TRUE(stored);
  // The waiting save (level 100, ether level 99) went in after the first: capped by it.
  EXPECT_EQ(stored->get_int("level"), 8);
  EXPECT_EQ((*sel)[2].get_int("level"), 8);
  EXPECT_EQ(stored->get_int("xp"), 0);
  EXPECT_EQ(stored->get_int("ether_level"), 40);  // 0 + 20, then 20 + 20
  EXPECT_FALSE(stored->has("gold"));
  EXPECT_FALSE(stored->has("inventory"));
  EXPECT_FALSE(stored->has("blob"));
  EXPECT_EQ(stored->get("materials"), Value::dict({{"cobre", Value(4)}}));
}

namespace {

// A save whose stored form is exactly `bytes` long for a character whose stored save is
// `prev` (level 1, so nothing is cut).
Value save_of_size(size_t bytes, const Value& prev) {
  Value d = Value::dict({{"level", Value(1)}, {"xp", Value(0)}, {"ether_level", Value(0)},
                         {"pad", Value("")}, {"fill", Value("")}});
  size_t pad = bytes;
  for (int i = 0; i < 8; ++i) {
    d["pad"] = Value(std::string(pad, 'p'));
    const size_t now = encode(validate_save(d, prev, "guardiao")).size();
    if (now == bytes) return d;
    pad = pad + bytes - now;
    if (now > bytes && pad > bytes) pad = 0;
  }
  // A length header that grows a byte at the boundary: one more small text makes up for it.
  for (size_t extra = 0; extra < 16; ++extra) {
    d["fill"] = Value(std::string(extra, 'f'));
    if (encode(validate_save(d, prev, "guardiao")).size() == bytes) return d;
  }
  ADD_FAILURE() << "no save of " << bytes << " bytes";
  return d;
}

}  // namespace

// Every save the server accepts loads again after a restart, at the sizes around each limit
// on the way (the old Base64 text limit at 49,152 bytes, the cap); one over the cap is refused
// with the notice and the save before it loads.
TEST_F(Server, SavesAtEverySizeLimitLoadAgainAfterARestart) {
  const Value none = Value::dict();
  const size_t sizes[] = {49152, 49153, 65536, SAVE_MAX_BYTES - 1, SAVE_MAX_BYTES};
  std::vector<Value> sent;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    auto c = client();
    const std::string acc = vo::format("tam%d", int(i));
    ASSERT_TRUE(c->enter(acc, vo::format("Tam%c", char('a' + i))));
    sent.push_back(save_of_size(sizes[i], none));
    c->send(call::c_save, {sent.back()});  // the first save of the character: stored at once
    c->send(call::c_chat, {Value("Mundo"), Value("pronto")});
    ASSERT_TRUE(c->wait(call::s_chat, 15.0)) << sizes[i];
    EXPECT_TRUE(c->take_all(call::s_notice_log).empty()) << sizes[i];
  }
  // Over the cap, after a save that fits: refused with the notice; the one before stays.
  auto over = client();
  ASSERT_TRUE(over->enter("tamx", "Tamx"));
  const Value small = Value::dict({{"level", Value(1)}, {"xp", Value(0)}, {"ether_level", Value(0)},
                                   {"pad", Value("antes")}});
  over->send(call::c_save, {small});
  over->send(call::c_save, {save_of_size(SAVE_MAX_BYTES + 1, small)});
  auto notice = over->wait(call::s_notice_log, 15.0);
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)[0].as_text(), msg::SAVE_TOO_BIG);

  ASSERT_EQ(server->stop(), 0);
  start();
  auto load = [&](const std::string& acc) -> std::optional<Value> {
    auto c = client();
    if (!c->login(acc, "segredo123").ok) return std::nullopt;
    c->send(call::c_select_char, {Value(0)});
    auto sel = c->wait(call::s_char_result, 15.0);  // the record holds the whole save
    if (!sel || !(*sel)[0].as_bool()) return std::nullopt;
    return decode_blob((*sel)[2].get_text("save"));
  };
  for (size_t i = 0; i < std::size(sizes); ++i) {
    auto back = load(vo::format("tam%d", int(i)));
    ASSERT_TRUE(back) << sizes[i];
    EXPECT_EQ(encode(*back).size(), sizes[i]);
    EXPECT_EQ(back->get("pad"), sent[i].get("pad")) << sizes[i];
  }
  auto before = load("tamx");
  ASSERT_TRUE(before);
  EXPECT_EQ(before->get_text("pad"), "antes");
}

TEST_F(Server, ChatIsRelayedByChannelWithItsRules) {
  auto a = client(), b = client(), c = client();
  ASSERT_TRUE(a->enter("hugo", "Hugo"));
  ASSERT_TRUE(b->enter("iris", "Iris"));
  ASSERT_TRUE(c->enter("joao", "Joao"));
  // The region comes from where each one stands: Iris and Joao in another region than Hugo,
  // who names theirs in vain.
  auto world = terrain::generate();
  const auto home = world->region_at(0, 0);
  glm::vec3 away{0.0f};
  for (int x = 50; x < 3000 && away.x == 0.0f; x += 50)
    if (world->region_at(x, 0) != home) away = glm::vec3(float(x), 5, 0);
  ASSERT_NE(away.x, 0.0f);
  send_state(*a, {0, 5, 0});
  send_state(*b, away);
  send_state(*c, away + glm::vec3(1, 0, 0));
  a->send(call::c_region, {Value(std::string(terrain::region_id(world->region_at(away.x, away.z))))});
  a->pump(0.3);

  auto heard = [](RawClient& x, double s = 0.4) {
    std::vector<std::string> out;
    x.pump(s);
    for (auto& m : x.take_all(call::s_chat)) out.push_back(m[0].as_text() + "|" + m[1].as_text() + "|" + m[2].as_text());
    return out;
  };
  // The second line follows too soon after the first (sent together, so a slow machine
  // cannot stretch the gap): a notice, and only the first is relayed.
  a->send(call::c_chat, {Value("Mundo"), Value("  olá\x01 a\ttodos  ")});
  a->send(call::c_chat, {Value("Mundo"), Value("de novo")});
  auto n = a->wait(call::s_notice);
  ASSERT_TRUE(n);
  EXPECT_EQ((*n)[0].as_text(), msg::CHAT_SLOW);
  std::vector<std::string> want = {"Mundo|Hugo|olá atodos"};
  EXPECT_EQ(heard(*a), want);
  EXPECT_EQ(heard(*b, 0.01), want);
  EXPECT_EQ(heard(*c, 0.01), want);

  // "Região" reaches only the same region; "Grupo" is never relayed; long lines are cut.
  b->send(call::c_chat, {Value("Região"), Value(std::string(200, 'a'))});
  auto got_b = heard(*b);
  ASSERT_EQ(got_b.size(), 1u);
  EXPECT_EQ(got_b[0], "Região|Iris|" + std::string(140, 'a'));
  EXPECT_EQ(heard(*c, 0.01), got_b);
  EXPECT_TRUE(heard(*a, 0.01).empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(850));
  c->send(call::c_chat, {Value("Grupo"), Value("segredo")});
  EXPECT_TRUE(heard(*a).empty());
  EXPECT_TRUE(heard(*b, 0.01).empty());
  EXPECT_TRUE(server->wait_output("CHAT [Mundo] Hugo: olá atodos"));
}

TEST_F(Server, PlayersSeeEachOtherAndLeaveOnce) {
  auto a = client(), b = client();
  ASSERT_TRUE(a->enter("kara", "Kara"));
  ASSERT_TRUE(b->enter("lia", "Lia"));
  a->send(call::c_state, {Value(glm::vec3(10, 5, 10)), Value(0.0), Value(1), Value(""), Value("")});
  b->send(call::c_state, {Value(glm::vec3(60, 5, 10)), Value(0.0), Value(1), Value(""), Value("")});
  auto info = a->wait(call::s_player_info);
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)[1].get_text("name"), "Lia");
  auto st = a->wait(call::s_states);
  ASSERT_TRUE(st);
  EXPECT_EQ((*st)[0].at(0).at(0), (*info)[0]);
  b.reset();
  auto gone = a->wait(call::s_player_gone);
  ASSERT_TRUE(gone);
  EXPECT_EQ((*gone)[0], (*info)[0]);
  a->pump(0.3);
  EXPECT_TRUE(a->take_all(call::s_player_gone).empty());
}

// A player who entered but sent no state yet stands nowhere: nobody is shown it at the world's
// origin, and it is shown nobody, until its first state places it.
TEST_F(Server, APlayerIsRelayedFromItsFirstState) {
  auto a = client(), b = client();
  ASSERT_TRUE(a->enter("olga", "Olga"));
  send_state(*a, {10, 5, 10});
  ASSERT_TRUE(b->enter("paulo", "Paulo"));
  for (int i = 0; i < 6; ++i) {
    send_state(*a, {10, 5, 10});
    a->pump(0.05);
    b->pump(0.05);
  }
  EXPECT_TRUE(a->take_all(call::s_player_info).empty());
  EXPECT_TRUE(b->take_all(call::s_player_info).empty());
  send_state(*b, {20, 5, 10});
  auto info = a->wait(call::s_player_info);
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)[1].get_text("name"), "Paulo");
  EXPECT_TRUE(b->wait(call::s_player_info));
}

// Pairs of players placed once (each entry into the world lets the first state land anywhere):
// who sees whom follows the horizontal distance and the interest cells, and a claimed instance
// tag the server did not open hides nobody.
TEST_F(Server, ViewFollowsDistanceCellsAndInstanceTags) {
  struct Case {
    const char* what;
    glm::vec3 a, b;
    std::string b_inst;
    bool seen;
  };
  const Case cases[] = {
      {"69 units apart in neighbouring cells", {50, 5, 10}, {119, 5, 10}, "", true},
      {"71 units apart", {50, 5, 10}, {121, 5, 10}, "", false},
      {"50 units apart with cells two apart", {95, 5, 200}, {145, 5, 200}, "", false},
      {"close by on the diagonal", {47, 5, 47}, {49, 5, 49}, "", true},
      {"69 units apart across the origin", {-40, 5, -10}, {29, 5, -10}, "", true},
      {"50 units apart with cells two apart below zero", {-150, 5, -49}, {-150, 5, 1}, "", false},
      {"a dungeon tag the server never opened", {300, 5, 300}, {310, 5, 300}, "masmorra", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    auto a = client(), b = client();
    const std::string an = "vera" + std::to_string(n), bn = "zeca" + std::to_string(n++);
    ASSERT_TRUE(a->enter(an, "Vera" + std::string(size_t(n), 'a'))) << c.what;
    send_state(*a, c.a);  // where the save put it, within the entry's teleport
    ASSERT_TRUE(b->enter(bn, "Zeca" + std::string(size_t(n), 'a'))) << c.what;
    send_state(*b, c.b);
    // The server holds both places: a state far beyond the budget is answered with the
    // position held.
    for (auto [cl, at] : {std::pair{a.get(), c.a}, std::pair{b.get(), c.b}}) {
      send_state(*cl, at + glm::vec3(400, 0, 0));
      auto held = cl->wait(call::s_correct);
      ASSERT_TRUE(held) << c.what;
      ASSERT_EQ((*held)[0].as_vec3(), at) << c.what;
    }
    // Both stand still and report as a client does; a watcher sees the other within a few ticks
    // or never.
    bool a_saw = false, b_saw = false;
    for (int i = 0; i < 15 || (c.seen && !(a_saw && b_saw) && i < 100); ++i) {
      send_state(*a, c.a);
      send_state(*b, c.b, c.b_inst);
      a->pump(0.05);
      b->pump(0.05);
      a_saw = a_saw || !a->take_all(call::s_player_info).empty();
      b_saw = b_saw || !b->take_all(call::s_player_info).empty();
    }
    EXPECT_EQ(a_saw, c.seen) << c.what;
    EXPECT_EQ(b_saw, c.seen) << c.what;
  }
}

// Twenty-eight players crowded together: every state batch fits one datagram, nearest first,
// every other player arrives in a following tick, and each info comes before that player's first
// state.
// Their yaw is one that takes eight bytes and their mount ids are long, so that the states do not
// fit one datagram together.
TEST_F(Server, CrowdedStatesSplitIntoDatagramsNearestFirst) {
  constexpr int N = 28;
  auto place = [](int i) { return glm::vec3(500.0f + 2.0f * float(i), 5, 500); };
  std::vector<std::unique_ptr<RawClient>> cs;
  auto report_one = [&](int i) {
    cs[size_t(i)]->send(call::c_state, {Value(place(i)), Value(0.1), Value(1), Value(std::string(20, 'm')), Value("")});
  };
  for (int i = 0; i < N; ++i) {
    cs.push_back(client());
    ASSERT_TRUE(cs.back()->enter("povo" + std::to_string(i), "Povo" + std::string{char('a' + i % 26), char('a' + i / 26)}));
    report_one(i);  // where the save put it, within the entry's teleport
  }
  auto report = [&] {
    for (int i = 0; i < N; ++i) report_one(i);
  };
  // The crowd's states do not fit one datagram together.
  std::vector<PlayerState> all(N - 1, PlayerState{2, place(1), 0.1, 1, std::string(20, 'm')});
  ASSERT_GT(calls().encode(call::s_states, {batch_value(all)}).size(), transport::MAX_DATAGRAM);
  RawClient& w = *cs[0];
  std::set<int64_t> informed, stated;
  bool order_ok = true, size_ok = true, nearest_ok = true;
  size_t most = 0;
  for (int round = 0; round < 100 && stated.size() < size_t(N - 1); ++round) {
    report();
    for (auto& c : cs) c->pump(0.01);
    w.pump(0.06);
    for (const ValueList& info : w.take_all(call::s_player_info)) informed.insert(info[0].as_int());
    for (const ValueList& st : w.take_all(call::s_states)) {
      const size_t bytes = calls().encode(call::s_states, st).size();
      most = std::max(most, bytes);
      size_ok = size_ok && bytes <= transport::MAX_DATAGRAM;
      double last = -1.0;
      for (const PlayerState& e : batch_entries<PlayerState>(st[0])) {
        order_ok = order_ok && informed.count(e.id);
        const double d = glm::length(e.pos - place(0));
        nearest_ok = nearest_ok && d >= last - 1e-3;
        last = d;
        if (e.mount == std::string(20, 'm')) stated.insert(e.id);
      }
    }
  }
  EXPECT_EQ(stated.size(), size_t(N - 1));
  EXPECT_TRUE(size_ok) << most;
  EXPECT_TRUE(order_ok);
  EXPECT_TRUE(nearest_ok);
}

TEST_F(Server, RestartKeepsAccountsAndLegacyAccountsMigrate) {
  auto a = client();
  ASSERT_TRUE(a->login("marta", "segredo123", true).ok);
  ASSERT_TRUE(a->create_char("Marta", "sombra", 1).at(0).as_bool());
  a.reset();
  ASSERT_TRUE(server->wait_output("SERVIDOR saiu: marta"));
  ASSERT_EQ(server->stop(), 0);

  // An account of the older layout: one character under "char", no "chars".
  Value file = read_accounts(tmp.path / "server_test");
  Value legacy = file.get("marta").clone();
  legacy.dict_mut().erase("chars");
  legacy["char"] = Value::dict({{"name", Value("Velho")}, {"cls", Value("guardiao")},
                                {"app", Value::dict()}, {"save", Value("")}, {"level", Value(12)}});
  legacy["verifier"] = Value(srp::make_verifier(private_value("nina", "segredo123", legacy.get_text("salt"))));
  file["nina"] = legacy;
  ASSERT_TRUE(files::write_atomic(tmp.path / "server_test" / "accounts.json", to_json_text(file), 0600));

  start();
  EXPECT_TRUE(server->output().find("2 contas") != std::string::npos) << server->output();
  auto m = client();
  auto r = m->login("marta", "segredo123");
  ASSERT_TRUE(r.ok) << r.msg;
  EXPECT_EQ(r.data.get("slots").at(1).get_text("name"), "Marta");
  auto n = client();
  r = n->login("nina", "segredo123");
  ASSERT_TRUE(r.ok) << r.msg;
  const Value& slots = r.data.get("slots");
  EXPECT_EQ(slots.at(0).get_text("name"), "Velho");
  EXPECT_EQ(slots.at(0).get_int("level"), 12);
  EXPECT_TRUE(slots.at(1).as_dict().empty());
  EXPECT_TRUE(slots.at(2).as_dict().empty());
  // The migrated name is owned.
  EXPECT_EQ(m->create_char("velho", "guardiao", 0).at(1).as_text(), msg::NAME_TAKEN);
  n.reset();
  ASSERT_TRUE(server->wait_output("SERVIDOR saiu: nina"));
  Value after;
  for (int i = 0; i < 100 && !after.has("chars"); ++i) {  // the write follows the line
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    after = read_accounts(server->save_dir()).get("nina");
  }
  EXPECT_FALSE(after.has("char"));
  EXPECT_EQ(after.get("chars").size(), 3u);
  EXPECT_EQ(after.get("chars").at(0).get_text("name"), "Velho");
}

TEST_F(Server, AnUnreadableAccountsFileIsKeptAndNotOverwritten) {
  ASSERT_EQ(server->stop(), 0);
  const fs::path file = tmp.path / "server_test" / "accounts.json";
  ASSERT_TRUE(files::write_atomic(file, std::string_view("{\"ana\": {\"salt\": trunc"), 0600));
  ServerProcess again(tmp.path);
  EXPECT_EQ(again.port(), 0);
  int status = again.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << again.output();
  bool kept = false;
  for (auto& e : fs::directory_iterator(tmp.path / "server_test"))
    if (e.path().filename().string().rfind("accounts.json.bad", 0) == 0)
      kept = files::read_text(e.path()).value_or("") == "{\"ana\": {\"salt\": trunc";
  EXPECT_TRUE(kept);
  EXPECT_NE(again.output().find("não pôde ser lido"), std::string::npos);
}

TEST_F(Server, AKillDuringWritesLeavesAValidFile) {
  // A large file, so that each write takes a while and the kill lands in the middle of one.
  server->stop();
  Value big = Value::dict();
  for (int i = 0; i < 3000; ++i)
    big[vo::format("enchimento%04d", i)] = Value::dict({{"salt", Value(std::string(24, '0'))},
                                                        {"verifier", Value(std::string(512, '1'))},
                                                        {"chars", Value::list()}});
  ASSERT_TRUE(files::write_atomic(tmp.path / "server_test" / "accounts.json", to_json_text(big), 0600));
  start();
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<RawClient>> cs;
    for (int i = 0; i < 6; ++i) {
      cs.push_back(client());
      cs.back()->login(vo::format("k%d_%d", round, i), "segredo123", true);
    }
    // Disconnections write at once; kill the server in the middle of them.
    cs.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + round * 3));
    server->stop(true);
    Value file = read_accounts(tmp.path / "server_test");
    ASSERT_TRUE(file.is_dict()) << "round " << round;
    EXPECT_GE(file.size(), size_t(3000 + round * 6));
    start();
  }
}

TEST_F(Server, LoginOpeningsFromOneAddressAreLimited) {
  auto a = client();
  int challenges = 0;
  for (int i = 0; i < 120; ++i) {
    a->send(call::c_hello, {Value(vo::format("nome%d", i)), Value(false), Value(PROTOCOL)});
    if (a->wait(call::s_challenge)) ++challenges;
  }
  EXPECT_EQ(challenges, 120);
  a->send(call::c_hello, {Value("mais"), Value(false), Value(PROTOCOL)});
  auto r = a->wait(call::s_login_result);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[1].as_text(), msg::TOO_MANY);
  EXPECT_TRUE(a->take_all(call::s_challenge).empty());
  // The checks that come before the challenge still answer in their order.
  a->send(call::c_hello, {Value("mais"), Value(false), Value(PROTOCOL + 1)});
  r = a->wait(call::s_login_result);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[1].as_text(), msg::OUTDATED);
}

TEST_F(Server, WrongPasswordsForOtherAccountsLeaveACorrectLoginThrough) {
  {
    auto a = client();
    ASSERT_TRUE(a->login("gil", "segredo123", true).ok);
  }
  ASSERT_TRUE(server->wait_output("SERVIDOR saiu: gil"));
  // 100 wrong answers from this address, five for each of twenty other names.
  auto c = client();
  for (int i = 0; i < 100; ++i) {
    const std::string name = vo::format("outra%02d", i % 20);
    c->send(call::c_hello, {Value(name), Value(false), Value(PROTOCOL)});
    ASSERT_TRUE(c->wait(call::s_challenge)) << i;
    c->send(call::c_login, {Value(name), Value("00:00"), Value("")});
    auto r = c->wait(call::s_login_result);
    ASSERT_TRUE(r) << i;
    EXPECT_EQ((*r)[1].as_text(), msg::WRONG_LOGIN) << i;
  }
  auto r = c->login("gil", "segredo123");
  EXPECT_TRUE(r.ok) << r.msg;
}

TEST_F(Server, CreationsAndDeletionsAreLimitedPerConnection) {
  auto a = client();
  ASSERT_TRUE(a->login("hugo", "segredo123", true).ok);  // the first change of this connection
  for (int i = 0; i < 9; i += 2) {
    ASSERT_TRUE(a->create_char("Hugo", "guardiao", 0).at(0).as_bool()) << i;
    if (i == 8) break;
    a->send(call::c_delete_char, {Value(0), Value("Hugo")});
    auto d = a->wait(call::s_slots);
    ASSERT_TRUE(d);
    ASSERT_EQ((*d)[1].as_text(), "") << i;
  }
  // Ten changes within the minute: the next one is refused and changes nothing.
  Value r = a->create_char("Outro", "guardiao", 1);
  EXPECT_EQ(r.at(1).as_text(), msg::TOO_FAST);
  a->send(call::c_delete_char, {Value(0), Value("Hugo")});
  auto d = a->wait(call::s_slots);
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)[1].as_text(), msg::TOO_FAST);
  EXPECT_EQ((*d)[0].at(0).get_text("name"), "Hugo");
  // Another connection from the same address is still far from the address's ceiling.
  auto b = client();
  ASSERT_TRUE(b->login("iris", "segredo123", true).ok);
  EXPECT_TRUE(b->create_char("Iris", "clerigo", 0).at(0).as_bool());
}

TEST_F(Server, KillsDuringCreationsAndSavesLoseNothingOlderThanTenSeconds) {
  // Rounds of creations and saves, each ended by a kill at a random moment; every file must
  // load and hold every change made more than 10 s before the kill. VOLMIR_KILL_ROUNDS sets the
  // number of rounds (tools/kill_loop.sh runs many).
  const char* env = std::getenv("VOLMIR_KILL_ROUNDS");
  const int rounds = env ? std::max(1, std::atoi(env)) : 4;
  constexpr double window = 10.0;
  using clk = std::chrono::steady_clock;
  struct Change {
    std::string acc;
    int64_t xp;  // -1: the account's creation with its character
    clk::time_point t;
  };
  std::vector<Change> changes;
  std::mt19937 rng(20261231);
  int kills = 0;
  long old_checked = 0, young_lost = 0;
  for (int round = 0; round < rounds; ++round) {
    if (round > 0) start();
    std::vector<std::unique_ptr<RawClient>> cs;
    std::vector<std::string> accs;
    for (int i = 0; i < 3; ++i) {
      accs.push_back(vo::format("k%03d_%d", round, i));
      cs.push_back(client());
      ASSERT_TRUE(cs.back()->enter(accs.back(), vo::format("Kap%c%c%c", 'a' + round / 26 % 26, 'a' + round % 26, 'a' + i)))
          << accs.back() << server->output();
      changes.push_back({accs.back(), -1, clk::now()});
    }
    // Saves ten times a second until the kill lands, somewhere within 0.2 to 1.5 s.
    const auto kill_at = clk::now() + std::chrono::milliseconds(200 + rng() % 1300);
    for (int64_t xp = 1; clk::now() < kill_at; ++xp) {
      for (size_t i = 0; i < cs.size(); ++i) {
        cs[i]->send(call::c_save, {Value::dict({{"level", Value(1)}, {"xp", Value(xp)}})});
        changes.push_back({accs[i], xp, clk::now()});
      }
      for (auto& c : cs) c->pump(0.03);
    }
    const auto killed = clk::now();
    server->stop(true);
    ++kills;

    Value file = read_accounts(tmp.path / "server_test");
    ASSERT_TRUE(file.is_dict()) << "round " << round;
    auto stored_xp = [&](const std::string& acc) -> int64_t {
      const Value& ch = file.get(acc).get("chars").at(0);
      if (!ch.is_dict() || ch.as_dict().empty()) return -2;
      auto save = decode_blob(ch.get_text("save"));
      return save && save->is_dict() ? save->get_int("xp", 0) : 0;
    };
    std::vector<Change> kept;
    for (auto& c : changes) {
      const bool present = stored_xp(c.acc) >= c.xp;
      const bool old = std::chrono::duration<double>(killed - c.t).count() > window;
      EXPECT_TRUE(present || !old) << c.acc << " xp " << c.xp << " lost at kill " << kills;
      old_checked += old;
      young_lost += !present && !old;
      if (present) kept.push_back(c);  // a younger change may be lost; then it is forgotten
    }
    changes = std::move(kept);
  }
  // A clean stop loses nothing, not even a save still waiting for its interval.
  start();
  {
    RawClient c(server->port());
    ASSERT_TRUE(c.enter("termo", "Termo"));
    c.send(call::c_save, {Value::dict({{"level", Value(1)}, {"xp", Value(1)}})});  // stored at once
    c.send(call::c_save, {Value::dict({{"level", Value(1)}, {"xp", Value(2)}})});  // waits
    c.send(call::c_chat, {Value("Mundo"), Value("fim")});  // its echo follows the saves
    ASSERT_TRUE(c.got(call::s_chat, 5.0));
    ASSERT_EQ(server->stop(), 0);
  }
  Value file = read_accounts(tmp.path / "server_test");
  auto save = decode_blob(file.get("termo").get("chars").at(0).get_text("save"));
  ASSERT_TRUE(save);
  EXPECT_EQ(save->get_int("xp"), 2);
  std::printf("kill loop: %d kills, %ld checks of changes older than %.0f s (none lost), %ld younger "
              "changes lost\n", kills, old_checked, window, young_lost);
  // The last file loads: the server starts on it, and clears what cut-short writes left.
  start();
  EXPECT_TRUE(server->alive());
  for (auto& e : fs::directory_iterator(server->save_dir()))
    EXPECT_NE(e.path().filename().string().rfind("accounts.json.tmp", 0), 0u) << e.path();
}
