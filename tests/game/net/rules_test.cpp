// The login arithmetic, the naming rules, the save limits, the account layout, the batched
// payloads and the network settings.
#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

#include <filesystem>

#include "core/files.h"
#include "core/rng.h"
#include "core/value_json.h"
#include "game/net/char_save.h"
#include "game/net/payloads.h"
#include "game/net/protocol.h"
#include "game/net/server/accounts.h"
#include "game/net/server/run_server.h"
#include "game/net/server/save_check.h"
#include "game/net/server/srp_server.h"
#include "game/net/settings.h"

using namespace vo;
using namespace vo::net;

// The verifier v is made once and every block opens its own sessions against it, so a refused
// login in one block cannot colour the next. The server session is given only v, while x goes only
// to the client's prove.
TEST(Srp, BothSidesAgreeOnlyWithTheRightPassword) {
  const std::string salt = srp::random_hex(12);
  const srp::Bytes x = srp::derive_private("rita", "segredo123", salt);
  ASSERT_EQ(x.size(), 32u);
  const std::string v = srp::make_verifier(x);
  ASSERT_TRUE(srp::valid_verifier(v));
  // Deriving again must give the same 32 bytes, or a stored verifier would stop matching at the
  // next login. The name is part of the derivation as well as the password, so changing one letter
  // of either gives another key.
  EXPECT_EQ(srp::derive_private("rita", "segredo123", salt), x);
  EXPECT_NE(srp::derive_private("rita", "segredo124", salt), x);
  EXPECT_NE(srp::derive_private("rito", "segredo123", salt), x);

  {  // right password: both proofs check
    srp::ServerSession server(v);
    srp::ClientSession client;
    // The order is fixed by what each side needs: prove takes the server's public value, and
    // verify then takes the client's public value along with the proof made from it. The server's
    // own proof is asked for last, once it has accepted the client.
    std::string m1 = client.prove("rita", salt, server.public_hex(), x);
    ASSERT_TRUE(server.verify("rita", salt, client.public_hex(), m1));
    EXPECT_TRUE(client.verify_server(server.server_proof()));
    // The client checks the server in turn, so a text of zeros in place of the proof must fail
    // even after a login that went well.
    EXPECT_FALSE(client.verify_server(std::string(64, '0')));
  }
  {  // wrong password
    srp::ServerSession server(v);
    srp::ClientSession client;
    std::string m1 = client.prove("rita", salt, server.public_hex(), srp::derive_private("rita", "errada999", salt));
    EXPECT_FALSE(server.verify("rita", salt, client.public_hex(), m1));
    // A refused client gets an empty server proof, so the reply to a wrong password carries
    // nothing to check guesses against.
    EXPECT_TRUE(server.server_proof().empty());
  }
  {  // degenerate or malformed public values
    srp::ServerSession server(v);
    srp::ClientSession client;
    std::string m1 = client.prove("rita", salt, server.public_hex(), x);
    // m1 is the right proof for this session and each call spoils one argument: a public value of
    // zero, one that is not hexadecimal, then a proof of three characters. Zero matters because in
    // SRP it would make the server's secret the same whatever the password.
    EXPECT_FALSE(server.verify("rita", salt, std::string(512, '0'), m1));
    EXPECT_FALSE(server.verify("rita", salt, "zz", m1));
    EXPECT_FALSE(server.verify("rita", salt, client.public_hex(), "abc"));
    // The client keeps the same rule for the server's public value: given zero it returns an empty
    // text instead of a proof.
    EXPECT_TRUE(srp::ClientSession().prove("rita", salt, std::string(512, '0'), x).empty());
  }
  struct Case {
    std::string v;
    bool ok;
  };
  // A verifier is 512 hexadecimal digits with a value from 2 up to below N. Most bad rows break
  // one rule only: 0 and 1 have the right length, the 64 letters are valid digits but too few, and
  // the last row has 512 characters of which just the final G is wrong.
  for (auto& c : std::vector<Case>{{v, true},
                                   {std::string(512, '0'), false},
                                   {std::string(511, '0') + "1", false},
                                   {std::string(511, '0') + "2", true},
                                   {std::string(512, 'f'), false},  // above N
                                   {std::string(64, 'a'), false},
                                   {v.substr(0, 511) + "G", false}})
    EXPECT_EQ(srp::valid_verifier(c.v), c.ok) << c.v.substr(0, 16);
}

TEST(Rules, AccountAndCharacterNames) {
  struct Acc {
    const char* in;
    const char* out;  // nullptr: refused
  };
  // Spaces at the ends are trimmed and capitals lowered before the check, so "  ANA_9 " becomes
  // "ana_9". The length limits are tried on both sides: 3 characters pass and 2 do not, 20 pass
  // and 21 do not. Letters beyond ASCII are refused, unlike in character names.
  for (auto& c : std::vector<Acc>{{"ana", "ana"}, {"  ANA_9 ", "ana_9"}, {"ab", nullptr},
                                  {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
                                  {"abcdefghijklmnopqrstu", nullptr}, {"a-b-c", nullptr},
                                  {"joão", nullptr}, {"", nullptr}}) {
    auto r = normalize_account(c.in);
    EXPECT_EQ(r.has_value(), c.out != nullptr) << c.in;
    // The line above already reports a wrong verdict without stopping the test, so both sides must
    // be present before the texts are compared; otherwise an empty optional or a null pointer
    // would be read.
    if (r && c.out) {
      EXPECT_EQ(*r, c.out);
    }
  }
  struct Name {
    const char* name;
    bool ok;
  };
  // Names run from 3 to 16 letters, accented Latin ones included. The signs × and ÷ sit in the
  // middle of the Latin-1 letters without being letters, so a plain range check would let them in;
  // "A×b" has three characters and is refused for the sign alone. "\xff" by itself is not valid
  // UTF-8.
  for (auto& c : std::vector<Name>{{"Ana", true}, {"Ândré", true}, {"ÿÀÖØ", true}, {"An", false},
                                   {"Abcdefghijklmnop", true}, {"Abcdefghijklmnopq", false},
                                   {"A×b", false}, {"A÷b", false}, {"Ana1", false}, {"An a", false},
                                   {"Ana\xff", false}, {"Ana€", false}})
    EXPECT_EQ(valid_char_name(c.name), c.ok) << c.name;
}

TEST(Rules, SavesAreCutToTheLimits) {
  const Value none = Value::dict();
  const Value stored = Value::dict({{"level", Value(10)}, {"ether_level", Value(4)}});
  struct Case {
    const char* what;
    Value data;
    // The record stored before. The limits are relative to it, so the same claim may give
    // different results for different players.
    const Value* prev;
    int64_t level, xp, ether;
  };
  // Growth is counted from the stored record: level 10 claiming 40 gets 10 + 5 = 15, and ether
  // level 4 claiming 90 gets 4 + 20 = 24. Without a stored level a claim of 50 gives 3. A value of
  // the wrong kind does not fall back to the stored one: the text "99" gives level 1 although 10
  // was stored, and an ether level that is not sent reads 0 although 4 was stored.
  std::vector<Case> cases = {
      {"first save claiming 50", Value::dict({{"level", Value(50)}}), &none, 3, 0, 0},
      {"rises by five at most", Value::dict({{"level", Value(40)}, {"xp", Value(9)}}), &stored, 15, 9, 0},
      {"level below 1 and negative xp", Value::dict({{"level", Value(-4)}, {"xp", Value(-1)}}), &stored, 1, 0, 0},
      {"real numbers are floored", Value::dict({{"level", Value(12.9)}, {"xp", Value(3.7)}}), &stored, 12, 3, 0},
      {"not a number", Value::dict({{"level", Value("99")}, {"ether_level", Value(NAN)}}), &stored, 1, 0, 0},
      {"ether level capped", Value::dict({{"level", Value(11)}, {"ether_level", Value(90)}}), &stored, 11, 0, 24},
      {"140 at most", Value::dict({{"level", Value(500)}}), nullptr, 3, 0, 0},
  };
  // Fills in the last row, whose null pointer and level 3 are only placeholders. That row has to
  // stay last: with another one after it, the null would still be there when the loop dereferences
  // prev. Here 139 + 5 would be 144, so the cap of 140 decides.
  Value high = Value::dict({{"level", Value(139)}});
  cases.back().prev = &high;
  cases.back().level = 140;
  for (auto& c : cases) {
    Value out = validate_save(c.data, *c.prev, "guardiao");
    EXPECT_EQ(out.get_int("level"), c.level) << c.what;
    EXPECT_EQ(out.get_int("xp"), c.xp) << c.what;
    EXPECT_EQ(out.get_int("ether_level"), c.ether) << c.what;
  }
  Value rich = Value::dict({{"gold", Value(999999)}, {"ether", Value(5)}, {"potions", Value(9)},
                            {"inventory", Value::list()}, {"equipment", Value::dict()},
                            {"quests", Value::dict({{"a", Value(1)}})},
                            {"pos", Value(glm::vec3(NAN, 0, 0))}});
  Value out = validate_save(rich, none, "guardiao");
  // These fields are removed outright rather than cut to a limit, so a client's claim about its
  // gold or items never reaches the result. The position goes because one of its components is not
  // a number, while the quests pass through unchanged.
  for (auto k : {"gold", "ether", "potions", "inventory", "equipment", "pos"}) EXPECT_FALSE(out.has(k)) << k;
  EXPECT_EQ(out.get("quests").get_int("a"), 1);
  EXPECT_EQ(rich.get_int("gold"), 999999);  // the caller's record is not touched

  // Stored form round trip; garbage decodes to nothing.
  auto back = decode_blob(encode_blob(out));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, out);
  EXPECT_FALSE(decode_blob("").has_value());
  EXPECT_FALSE(decode_blob("!!!!").has_value());
  EXPECT_FALSE(decode_blob("AAAA").has_value());
}

// The fields the client keeps are checked against the game's tables; what fails is dropped
// and named. A guardian of level 10 (9 talent points), or 20 where the case says so.
TEST(Rules, SavedClientFieldsAreCheckedAgainstTheTables) {
  auto L = [](std::initializer_list<Value> v) { return Value::list(v); };
  auto D = [](std::initializer_list<std::pair<std::string_view, Value>> v) { return Value::dict(v); };
  struct Case {
    const char* key;
    Value sent;
    Value kept;  // null: the field is dropped
    // Only the rows that depend on level set this; it is used for both the stored and the sent
    // record.
    int level = 10;
  };
  // Two kinds of failure are told apart. A bad entry drops alone: of the materials only cobre and
  // cristal remain, the latter as the whole number 2, and if no talent survives the field stays as
  // an empty dictionary. A field that breaks a rule as a whole is dropped entirely: three
  // professions chosen, a talent whose parent has no points, or 3 + 5 + 5 = 13 talent points where
  // level 10 gives 9. The same 13 points pass at level 20.
  const Case cases[] = {
      {"materials", D({{"cobre", Value(4)}, {"ouro_falso", Value(2)}, {"ferro", Value(100000)},
                       {"flor", Value(-1)}, {"cristal", Value(2.0)}, {"raiz", Value("3")}}),
       D({{"cobre", Value(4)}, {"cristal", Value(2)}})},
      {"materials", Value(7), Value()},
      {"prof", D({{"mineracao", Value(50)}, {"forja", Value(101)}, {"nada", Value(3)}, {"caca", Value(0)}}),
       D({{"mineracao", Value(50)}, {"caca", Value(0)}})},
      {"prod_chosen", L({Value("forja"), Value("mineracao"), Value("forja")}), L({Value("forja")})},
      {"prod_chosen", L({Value("forja"), Value("alquimia"), Value("culinaria")}), Value()},
      {"talents", D({{"core_0", Value(3)}, {"core_1", Value(5)}}), D({{"core_0", Value(3)}, {"core_1", Value(5)}})},
      {"talents", D({{"core_0", Value(4)}, {"nada_1", Value(1)}, {"core_3", Value(1)}}), D({})},
      {"talents", D({{"core_1", Value(2)}}), Value()},  // hangs from a node without points
      {"talents", D({{"core_0", Value(3)}, {"core_1", Value(5)}, {"core_2", Value(5)}}), Value()},  // 13 > 9
      {"talents", D({{"core_0", Value(3)}, {"core_1", Value(5)}, {"core_2", Value(5)}}),
       D({{"core_0", Value(3)}, {"core_1", Value(5)}, {"core_2", Value(5)}}), 20},
      {"spec", Value("bastiao"), Value()},
      {"spec", Value("bastiao"), Value("bastiao"), 20},
      {"spec", Value("xama"), Value(), 20},
      {"spec", Value(""), Value("")},
      {"has_cart", Value("sim"), Value()},
      {"has_cart", Value(true), Value(true)},
      {"mounts_owned", L({Value("cavalo"), Value("unicornio_falso"), Value("cavalo"), Value(3)}),
       L({Value("cavalo")})},
  };
  for (const Case& c : cases) {
    // Stored and sent level are equal, so the limit on rising levels never cuts the level on which
    // the talent points and the specialisation depend.
    const Value prev = D({{"level", Value(c.level)}});
    Value sent = D({{"level", Value(c.level)}});
    sent[c.key] = c.sent;
    std::vector<std::string> dropped;
    const Value out = validate_save(sent, prev, "guardiao", &dropped);
    // A dropped field is absent from the result, and get then yields the null value that the row
    // holds as kept.
    EXPECT_EQ(out.get(c.key), c.kept) << c.key << " " << c.sent.to_text();
    // The list of dropped names must be empty exactly when the field came through unchanged.
    // Losing a single entry, such as the repeated forja, therefore has to be reported too.
    EXPECT_EQ(dropped.empty(), out.get(c.key) == c.sent) << c.key << " " << c.sent.to_text();
  }
  // The active mount must be an owned one.
  Value sent = D({{"level", Value(12)}, {"mounts_owned", L({Value("cavalo")})}, {"mount_active", Value("corcel")}});
  // The record serves as both the sent and the stored one, so the level raises no question and
  // only the mount decides: corcel is not in mounts_owned, cavalo is. The list of dropped names
  // may be left out.
  EXPECT_FALSE(validate_save(sent, sent, "guardiao").has("mount_active"));
  sent["mount_active"] = Value("cavalo");
  EXPECT_EQ(validate_save(sent, sent, "guardiao").get_text("mount_active"), "cavalo");
}

namespace {
struct World : SaveWorld {
  Value player = Value::dict({{"level", Value(1)}, {"inventory", Value::list({Value(1)})},
                              {"talents", Value::dict()}});
  bool instance = false;
  int teleports = 0;
  bool has_player() const override { return true; }
  Value player_field(std::string_view k) const override { return player.get(k); }
  void set_player_field(std::string_view k, const Value& v) override { player[k] = v; }
  glm::vec3 player_position() const override { return {1, 2, 3}; }
  bool in_instance() const override { return instance; }
  void recalc_and_heal() override {}
  void teleport_player(glm::vec3) override { ++teleports; }
};
}  // namespace

TEST(Rules, ASaveRestoresOnlyFieldsOfTheRightKind) {
  World w;
  Value d = collect_save(w);
  EXPECT_EQ(d.get("pos").as_vec3(), glm::vec3(1, 2, 3));
  // One entry for each of PLAYER_KEYS, including those this player has no value for, plus the
  // position.
  EXPECT_EQ(d.size(), PLAYER_KEYS.size() + 1);
  w.instance = true;
  // Inside an instance the position is left out, so a save never records a place that belongs to
  // the instance.
  EXPECT_FALSE(collect_save(w).has("pos"));

  // The world is still marked as in an instance from the check above, and the saved position is
  // applied all the same: the flag matters when collecting, not when restoring.
  apply_save(w, Value::dict({{"level", Value(9)}, {"inventory", Value(5)},
                             {"talents", Value::dict({{"x", Value(2)}})}, {"pos", Value(glm::vec3(4, 5, 6))},
                             {"mounts_owned", Value::list({Value("lobo")})}}));
  EXPECT_EQ(w.player.get_int("level"), 9);
  EXPECT_EQ(w.player.get("inventory").size(), 1u);  // a number for a list is skipped
  EXPECT_EQ(w.player.get("talents").get_int("x"), 2);
  EXPECT_EQ(w.player.get("mounts_owned").size(), 1u);  // a field the player lacked is restored
  // Exactly one teleport: the position is applied through teleport_player, not written as a player
  // field.
  EXPECT_EQ(w.teleports, 1);
}

TEST(Rules, OlderAccountLayoutsAreNormalised) {
  struct Case {
    const char* what;
    Value in;
    std::vector<std::string> names;  // per slot, "" for empty
  };
  Value ch = Value::dict({{"name", Value("Velho")}});
  // The result has three slots in every case. An entry keeps its place: the number and the text
  // before "Velho" turn into empty slots instead of moving it forward, so a slot number goes on
  // meaning the same character. A list that is too short is filled up at the end, and chars is
  // used over the single char when both are there.
  std::vector<Case> cases = {
      {"single char", Value::dict({{"char", ch}}), {"Velho", "", ""}},
      {"empty char", Value::dict({{"char", Value::dict()}}), {"", "", ""}},
      {"nothing", Value::dict(), {"", "", ""}},
      {"short chars list", Value::dict({{"chars", Value::list({ch})}}), {"Velho", "", ""}},
      {"chars win over char", Value::dict({{"chars", Value::list({Value::dict(), ch})}, {"char", ch}}), {"", "Velho", ""}},
      {"garbage entries", Value::dict({{"chars", Value::list({Value(3), Value("x"), ch})}}), {"", "", "Velho"}},
  };
  for (auto& c : cases) {
    // normalize changes its argument in place, so it is given a copy.
    Value a = c.in;
    AccountStore::normalize(a);
    EXPECT_FALSE(a.has("char")) << c.what;
    ASSERT_EQ(a.get("chars").size(), 3u) << c.what;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(a.get("chars").at(i).get_text("name"), c.names[i]) << c.what;
    // The default of -1 tells a slot that was never set from one set to 0.
    EXPECT_EQ(a.get_int("slot", -1), 0) << c.what;
  }
}

TEST(Rules, TheAccountsStoreKeepsWhatItCannotWrite) {
  // The process id in the folder's name keeps test processes that run at the same time out of each
  // other's files.
  auto dir = std::filesystem::temp_directory_path() / ("volmir-store-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // A file entry that is not an account survives a write; a failed write stays dirty.
  ASSERT_TRUE(files::write_atomic(dir / "accounts.json", std::string_view("{\"nota\": 5, \"ana\": {\"salt\": \"x\"}}")));
  AccountStore store(dir / "accounts.json");
  ASSERT_EQ(store.load(), AccountStore::Load::Ok);
  // The entry "nota" is not counted as an account, yet the write below has to give it back with
  // its value of 5.
  EXPECT_EQ(store.size(), 1u);
  ASSERT_TRUE(store.persist());
  auto back = parse_json_text(files::read_text(dir / "accounts.json").value_or(""));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get_int("nota"), 5);
  // The account in the file had only a salt; loading gave it the three character slots, and they
  // are written out with it.
  EXPECT_EQ(back->get("ana").get("chars").size(), 3u);

  // The written text is the library's compact JSON, byte for byte, whatever the texts hold,
  // and a background write gives the same file.
  Value odd = Value::dict({{"name", Value("Zélia \"aspas\" \\ \x01\t")},
                           {"save", Value(std::string(3000, 'Q') + "+/=")},
                           {"level", Value(7)},
                           {"real", Value(0.1)},
                           {"huge", Value(1e300)},
                           {"nan", Value(std::nan(""))},
                           {"pos", Value(glm::vec3(1.5f, -2.0f, 3.25f))},
                           {"flag", Value(true)},
                           {"none", Value()},
                           {"nest", Value::list({Value::dict(), Value::list(), Value("ç")})}});
  store.put_character("ana", 1, odd);
  ASSERT_TRUE(store.persist());
  const std::string synced = files::read_text(dir / "accounts.json").value_or("");
  // The expected file is put together apart from the store's writer: the foreign entry, plus the
  // account as the store now holds it, both passed to the general JSON writer.
  Value expected = Value::dict();
  expected["nota"] = Value(5);
  expected["ana"] = *store.find("ana");
  EXPECT_EQ(synced, to_json_text(expected));
  // write_soon only asks for the write; service has to be called to carry it on. The loop goes on
  // until writing() is false, so the file is read when no write is under way.
  store.write_soon();
  store.service();
  while (store.writing()) store.service();
  EXPECT_EQ(files::read_text(dir / "accounts.json").value_or(""), synced);

  ASSERT_TRUE(files::write_atomic(dir / "not_a_folder", std::string_view("x")));
  // The parent of this path is an ordinary file, so nothing can be created below it whatever
  // rights the test runs with. That makes the failure certain on any machine.
  AccountStore broken(dir / "not_a_folder" / "accounts.json");
  broken.create("ana", "00", "00", 0.0);
  broken.mark_dirty();
  std::string err;
  EXPECT_FALSE(broken.persist(&err));
  // Staying dirty is what lets a later write try again; cleared here, the new account would exist
  // in memory only.
  EXPECT_TRUE(broken.dirty());
  EXPECT_FALSE(err.empty());
  std::filesystem::remove_all(dir);
}

TEST(Rules, ServerOptionsFromTheCommandLine) {
  const auto data = std::filesystem::temp_directory_path() / ("volmir-args-" + std::to_string(::getpid()));
  // The save folder is expected under this data folder, so it has to be set before any arguments
  // are parsed.
  files::set_data_dir(data);
  struct Case {
    std::vector<std::string> args;
    bool ok;
    int port;
    const char* folder;
  };
  // When an option is repeated the last one wins, here 9000. Port 0 is accepted, while 70000 is
  // above the 16-bit range. A number must be the whole text, so "12ab" and an empty value fail. An
  // unknown option refuses the whole command line, even next to a valid one, so a slip such as
  // --prot cannot start a server on the default port unnoticed.
  std::vector<Case> cases = {
      {{}, true, PORT, "server"},
      {{"--server", "--port=8000"}, true, 8000, "server"},
      {{"--port=8000", "--port=9000", "--testserver"}, true, 9000, "server_test"},
      {{"--port=0"}, true, 0, "server"},
      {{"--port=70000"}, false, 0, ""},
      {{"--port=12ab"}, false, 0, ""},
      {{"--login-fail-window=-1"}, false, 0, ""},
      {{"--prot=7000"}, false, 0, ""},
      {{"--port=8000", "--verbose"}, false, 0, ""},
      {{"--port="}, false, 0, ""},
  };
  for (auto& c : cases) {
    // Fresh options for each row, so a port or folder from the row before cannot make this one
    // pass.
    ServerOptions opt;
    std::string err;
    EXPECT_EQ(parse_server_args(c.args, opt, &err), c.ok) << c.args.size();
    if (!c.ok) {
      EXPECT_FALSE(err.empty());
      // Port and folder mean something only for an accepted command line; the refused rows hold
      // fillers there.
      continue;
    }
    EXPECT_EQ(opt.port, c.port);
    EXPECT_EQ(opt.save_dir, data / c.folder);
  }
  std::filesystem::remove_all(data);
}

TEST(Rules, BatchedPayloadsAndNetworkSettings) {
  // Entries go to the wire and back; entries of another shape are skipped.
  const std::vector<PlayerState> states = {{4, {1, 2, 3}, 0.5, 2, "cavalo"}, {9, {-7, 0, 8}, -1.0, 0, ""}};
  const auto back = batch_entries<PlayerState>(batch_value(states));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].id, 9);
  EXPECT_EQ(back[0].pos, glm::vec3(1, 2, 3));
  EXPECT_EQ(back[0].mount, "cavalo");
  EXPECT_EQ(back[0].anim, 2);
  const std::vector<MobState> mobs = {{3, 40, 90, true, false}, {5, 0, 60, false, true}};
  const auto mback = batch_entries<MobState>(batch_value(mobs));
  ASSERT_EQ(mback.size(), 2u);
  EXPECT_EQ(mback[0].hp, 40);
  EXPECT_EQ(mback[0].max_hp, 90);
  EXPECT_TRUE(mback[1].night);
  EXPECT_FALSE(mback[1].alive);
  const Value odd = Value::list({Value(1), Value::list({Value(1), Value(2)}),
                                 Value::list({Value("x"), Value(1), Value(2), Value(true), Value(false)})});
  EXPECT_EQ(batch_entries<PlayerState>(odd).size(), 1u);  // any list of five is a state
  // A monster's state checks the kind of each value as well as the count: the last entry would
  // pass as health 1 of 2, alive, by day, but its id is a text.
  EXPECT_TRUE(batch_entries<MobState>(odd).empty());
  EXPECT_TRUE(batch_entries<MobState>(Value("não é lista")).empty());

  // Values inherited from the shell would override the defaults checked below, so both variables
  // are cleared first.
  unsetenv("VOLMIR_DEFAULT_SERVER");
  unsetenv("VOLMIR_FALLBACK_IP");
  // The variable's name is the setting's in capitals, with the slash turned into an underscore.
  EXPECT_EQ(project_setting_env("volmir/fallback_ip"), "VOLMIR_FALLBACK_IP");
  EXPECT_EQ(client_settings().default_server, "127.0.0.1:7272");
  EXPECT_EQ(client_settings().fallback_ip, "");
  EXPECT_FALSE(project_setting("volmir/nada"));
  // The environment is read again at each call of client_settings, so a change shows at once. The
  // spaces around the address are trimmed.
  setenv("VOLMIR_DEFAULT_SERVER", " jogo.exemplo:7300 ", 1);
  setenv("VOLMIR_FALLBACK_IP", "10.0.0.9", 1);
  EXPECT_EQ(client_settings().default_server, "jogo.exemplo:7300");
  EXPECT_EQ(client_settings().fallback_ip, "10.0.0.9");
  setenv("VOLMIR_DEFAULT_SERVER", "", 1);  // an empty address keeps the build's
  EXPECT_EQ(client_settings().default_server, "127.0.0.1:7272");
  // The environment belongs to the whole process, so the overrides are taken away again for the
  // tests that follow.
  unsetenv("VOLMIR_DEFAULT_SERVER");
  unsetenv("VOLMIR_FALLBACK_IP");
}

// A relayed state written straight into its bytes is what the general encoder writes for its
// value, for every form the codec gives its fields.
TEST(Rules, RelayedStatesWrittenDirectlyMatchTheEncoder) {
  // The values sit on both sides of places where an encoding may change size: ids 127 and 128,
  // codes 127 and 128, texts of 15 and 16 bytes. For the yaw, 0.5 is exact as a float, 0.1 is not,
  // 1e300 is too large for one, and the last row holds the largest float. Negative zero must keep
  // its sign.
  const PlayerState cases[] = {
      {2, glm::vec3(1.5f, -2.0f, 300.25f), 0.0, 1, ""},
      {127, glm::vec3(0.0f), 0.5, 0, "cavalo"},
      {128, glm::vec3(-5999.9f, 399.0f, 12.125f), 0.1, 5, std::string(15, 'm')},
      {4095, glm::vec3(1e-3f, 2.0f, 3.0f), -3.0, 7, std::string(16, 'm')},
      {int64_t(1) << 40, glm::vec3(0.0f), 1e300, -1, std::string(300, 'x')},
      {INT64_MIN, glm::vec3(0.0f), -0.0, 127, "lobo cinzento ô"},
      {INT64_MAX, glm::vec3(0.0f), 3.4028234663852886e38, 128, ""},
  };
  for (const PlayerState& st : cases) {
    std::vector<uint8_t> direct{0xAB};  // appended after what is there
    st.encode_into(direct);
    std::vector<uint8_t> want{0xAB};
    encode_into(st.to_value(), want, CodecForm::Wire);
    EXPECT_EQ(direct, want) << st.id << " " << st.yaw << " " << st.mount;
  }
}

// A state read straight from its bytes is the state the table's decoder reads, for every way the
// codec may write its values; whatever the decoder refuses, the direct read declines too.
TEST(Rules, StatesReadFromTheirBytesAsTheDecoderReadsThem) {
  // Builds a packet as it travels: the call's id in two bytes, low byte first, then the arguments
  // encoded as one list.
  auto bytes = [](const ValueList& args, CodecForm form = CodecForm::Wire, uint16_t id = call::c_state) {
    std::vector<uint8_t> out{uint8_t(id & 0xff), uint8_t(id >> 8)};
    encode_into(Value(args), out, form);
    return out;
  };
  auto args = [](Value pos, Value yaw, Value anim, Value mount, Value inst) {
    return ValueList{std::move(pos), std::move(yaw), std::move(anim), std::move(mount), std::move(inst)};
  };
  const Value p(glm::vec3(1.5f, -2.0f, 300.25f));
  const float nan = std::nanf("");
  std::vector<uint8_t> trailing = bytes(args(p, Value(0.5), Value(1), Value(""), Value("")));
  trailing.push_back(0);
  std::vector<uint8_t> cut = bytes(args(p, Value(0.5), Value(1), Value("cavalo"), Value("")));
  // Takes away the final byte, so the last argument ends too early while everything before it is
  // intact.
  cut.pop_back();
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
  };
  // The rows do not say which packets are good. The table's decoder is the judge, so a change to
  // its rules moves the expectation with it, and the direct read has to follow.
  const Case cases[] = {
      {"as a client sends it", bytes(args(p, Value(0.5), Value(1), Value("cavalo"), Value("")))},
      {"a yaw only eight bytes hold", bytes(args(p, Value(0.1), Value(4), Value(""), Value("masmorra")))},
      {"a whole yaw", bytes(args(p, Value(-3), Value(0), Value(""), Value("")))},
      {"codes as varints and eight bytes",
       bytes(args(p, Value(2.0), Value(int64_t(-5000)), Value(std::string(40, 'm')), Value(std::string(300, 'i'))))},
      {"the largest code", bytes(args(p, Value(2.0), Value(INT64_MIN), Value(""), Value("")))},
      {"the stored form", bytes(args(p, Value(0.1), Value(300), Value("lobo"), Value("casa")), CodecForm::Stored)},
      {"a position that is no number", bytes(args(Value(glm::vec3(nan, 0, 0)), Value(0.5), Value(1), Value(""), Value("")))},
      {"an endless yaw", bytes(args(p, Value(INFINITY), Value(1), Value(""), Value("")))},
      {"a real code", bytes(args(p, Value(0.5), Value(1.5), Value(""), Value("")))},
      {"a flag for a mount", bytes(args(p, Value(0.5), Value(1), Value(true), Value("")))},
      {"a list for a position", bytes(args(Value::list({Value(1), Value(2), Value(3)}), Value(0.5), Value(1), Value(""), Value("")))},
      {"four arguments", bytes({p, Value(0.5), Value(1), Value("")})},
      {"a text beyond the decoder's limit",
       bytes(args(p, Value(0.5), Value(1), Value(std::string(SAVE_TEXT_MAX + 1, 'm')), Value("")))},
      {"a trailing byte", trailing},
      {"cut short", cut},
      {"another call", bytes({Value("Mundo"), Value("olá")}, CodecForm::Wire, call::c_chat)},
      {"only a call id", {uint8_t(call::c_state), 0}},
  };
  for (const Case& c : cases) {
    transport::Call call;
    // The decoder also accepts other calls, such as the chat row, so the id is checked too: the
    // direct read is for c_state alone.
    const bool decoded = calls().decode(c.packet, transport::Dir::ToServer, call) == transport::Refusal::None &&
                         call.id == call::c_state;
    // Both readers get the same limits. With others, the text one byte over SAVE_TEXT_MAX could be
    // refused by one and taken by the other.
    const auto direct = StateReport::read(c.packet, calls().limits());
    ASSERT_EQ(direct.has_value(), decoded) << c.what;
    if (!decoded) continue;
    const StateReport want = StateReport::from_args(call.args);
    // Values are compared with ==, so a position that is not a number would fail here even if both
    // readers let it through.
    EXPECT_EQ(direct->pos, want.pos) << c.what;
    EXPECT_EQ(direct->yaw, want.yaw) << c.what;
    EXPECT_EQ(direct->anim, want.anim) << c.what;
    EXPECT_EQ(direct->mount, want.mount) << c.what;
    EXPECT_EQ(direct->inst, want.inst) << c.what;
  }
}

TEST(Rules, MonsterNewsAreCheckedEntryByEntry) {
  // States: whole numbers, an id of 0 or more, health within 0..max (above 0 while alive).
  const struct {
    Value v;
    bool ok;
  } states[] = {
      {Value::list({Value(3), Value(40), Value(90), Value(true), Value(false)}), true},
      {Value::list({Value(3), Value(0), Value(90), Value(false), Value(false)}), true},
      {Value::list({Value(-1), Value(40), Value(90), Value(true), Value(false)}), false},
      {Value::list({Value(3), Value(91), Value(90), Value(true), Value(false)}), false},
      {Value::list({Value(3), Value(-5), Value(90), Value(false), Value(false)}), false},
      {Value::list({Value(3), Value(0), Value(90), Value(true), Value(false)}), false},
      {Value::list({Value(3), Value(NAN), Value(90), Value(true), Value(false)}), false},
      {Value::list({Value(3), Value(40.5), Value(90), Value(true), Value(false)}), false},
      {Value::list({Value(3), Value(40), Value(90), Value(1), Value(false)}), false},
      {Value::list({Value(3), Value(40), Value(90), Value(true)}), false},
  };
  // The values are id, health, maximum, alive and night. Health 0 is right only for a dead
  // monster, so the same 0 of 90 passes with alive false and fails with alive true. Nothing is
  // converted: 40.5 is not rounded and the number 1 does not stand for true.
  for (const auto& c : states) EXPECT_EQ(MobState::from_value(c.v).has_value(), c.ok) << to_json_text(c.v);

  // Rewards: empty means nothing earned; a bad experience reads 0; bad loot entries drop out.
  EXPECT_FALSE(MobReward::from_value(Value::dict()));
  EXPECT_FALSE(MobReward::from_value(Value::list({Value(1)})));
  // A fixed seed makes the same helmet on every run, and to_value gives the item in the very form
  // that the loot entry must be read from.
  Pcg32 rng(7);
  const Value item = data::make(rng, "elmo", 1, 3, "guardiao").to_value();
  // Of the nine loot entries the first three are good, one each of gold, item and ether. The
  // others each have one fault: a negative id, an id as text, negative gold, a fraction of ether,
  // a text for an item, and a bare number. None of them spoils its neighbours, and the order is
  // kept.
  const Value reward = Value::dict(
      {{"xp", Value(-40)},
       {"loot", Value::list({Value::dict({{"id", Value(11)}, {"gold", Value(6)}}),
                             Value::dict({{"id", Value(12)}, {"item", item}}),
                             Value::dict({{"id", Value(13)}, {"ether", Value(2)}}),
                             Value::dict({{"id", Value(-1)}, {"gold", Value(6)}}),
                             Value::dict({{"id", Value("14")}, {"gold", Value(6)}}),
                             Value::dict({{"id", Value(15)}, {"gold", Value(-6)}}),
                             Value::dict({{"id", Value(16)}, {"ether", Value(1.5)}}),
                             Value::dict({{"id", Value(17)}, {"item", Value("espada")}}), Value(18)})}});
  const std::optional<MobReward> r = MobReward::from_value(reward);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->xp, 0);
  ASSERT_EQ(r->loot.size(), 3u);
  EXPECT_EQ(r->loot[0].id, 11);
  EXPECT_EQ(r->loot[0].gold, 6);
  ASSERT_TRUE(r->loot[1].item);
  EXPECT_EQ(r->loot[1].item->kind, "elmo");
  EXPECT_EQ(r->loot[2].ether, 2);
  // Experience without any loot is still a reward; a missing loot list simply reads as an empty
  // one.
  const std::optional<MobReward> xp_only = MobReward::from_value(Value::dict({{"xp", Value(55)}}));
  ASSERT_TRUE(xp_only);
  EXPECT_EQ(xp_only->xp, 55);
  EXPECT_TRUE(xp_only->loot.empty());
}
