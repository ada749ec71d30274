// The network self-test as players run it: the real server on loopback and two real clients,
// "a" and "b", each logging in, creating its hero, meeting the other and trying the server's
// authority. The clients draw into off-screen windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/net/harness.h"
#include "game/shell/client_process.h"
#include "platform/render/image.h"

namespace vo::net::test {
namespace {

// Starts a client in the background; its output is read by `finish`.
FILE* start_client(const fs::path& data, uint16_t port, const std::string& letter, int seconds,
                   const std::string& extra = "") {
  return popen(client_command(data, "--nettest=" + letter + " --online=127.0.0.1:" + std::to_string(port) + " " + extra,
                              "timeout " + std::to_string(seconds) + " ")
                   .c_str(),
               "r");
}

std::string finish(FILE* p) { return finish_process(p).out; }

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The integer after `key` on the line that holds it, -1 when absent.
long long after(const std::string& out, const std::string& key) {
  const size_t at = out.find(key);
  return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + key.size());
}

TEST(NetSelfTest, TwoClientsMeetAndTheServerHoldsTheEconomy) {
  TempDir dir;
  ServerProcess server(dir.path / "srv");
  ASSERT_NE(server.port(), 0) << server.output();
  // The walk ends with the jump; the clients then keep playing until the time-out.
  FILE* a = start_client(dir.path / "a", server.port(), "a", 45);
  FILE* b = start_client(dir.path / "b", server.port(), "b", 45);
  const std::string out_a = finish(a), out_b = finish(b);
  for (const auto& [letter, out] : {std::pair{std::string("a"), out_a}, std::pair{std::string("b"), out_b}}) {
    SCOPED_TRACE(letter + ":\n" + out);
    EXPECT_TRUE(has(out, "NETTEST login " + letter + ": true"));
    EXPECT_TRUE(has(out, "NETTEST personagem: true"));
    // Each sees the other and both greetings on the world channel.
    EXPECT_TRUE(has(out, "NETTEST " + letter + " vê 1 jogador(es)"));
    EXPECT_TRUE(has(out, "TesteAzinho: Olá, sou o cliente a!"));
    EXPECT_TRUE(has(out, "TesteBzinho: Olá, sou o cliente b!"));
    // The free gold is held to the server's grant; the forged purse is not the server's.
    const long long before = after(out, "pediu 999999 de ouro: ");
    const std::string grant = "pediu 999999 de ouro: " + std::to_string(before) + " -> ";
    ASSERT_GE(before, 0);
    EXPECT_LE(after(out, grant) - before, 400);
    const long long official = after(out, "ouro falso 777777 -> oficial ");
    EXPECT_GE(official, 0);
    EXPECT_NE(official, 777777);
    // The jump the server never heard of is pulled back.
    EXPECT_TRUE(has(out, "NETTEST " + letter + " anti-trapaça: voltou=true"));
  }
  EXPECT_TRUE(server.wait_output("CHAT [Mundo] TesteBzinho: Olá, sou o cliente b!", 1.0));
}

TEST(NetSelfTest, TheSecondClientsPictureShowsTheFirstPlayer) {
  TempDir dir;
  ServerProcess server(dir.path / "srv");
  ASSERT_NE(server.port(), 0) << server.output();
  // Client b takes its picture once a's greeting arrived: a counted b before greeting and stands
  // beside the spawn point for some seconds after it heard b, however slowly either client runs.
  FILE* a = start_client(dir.path / "a", server.port(), "a", 40);
  ASSERT_TRUE(server.wait_output("SERVIDOR entrou no mundo: TesteAzinho", 60.0)) << server.output();
  const fs::path shot = dir.path / "b.png";
  FILE* b = start_client(dir.path / "b", server.port(), "b", 60, "--shot=" + shot.string());
  const std::string out_b = finish(b), out_a = finish(a);
  EXPECT_TRUE(has(out_a, "NETTEST a vê 1 jogador(es)")) << out_a;
  render::Image img = render::Image::load(shot);
  ASSERT_FALSE(img.empty()) << out_b;
  // The other player's name label is drawn in its light blue (the hero's own label is white).
  int blue = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      auto c = img.pixel(x, y);
      blue += c.b > 200 && c.g > 170 && c.r < 170;
    }
  EXPECT_GT(blue, 40) << out_b;
}

}  // namespace
}  // namespace vo::net::test
