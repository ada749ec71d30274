#include "game/world/client/net_test_walk.h"

#include <cmath>
#include <limits>

#include "core/log.h"
#include "game/actors/hero_rules.h"
#include "game/actors/loot.h"
#include "game/data/forge.h"
#include "game/data/items.h"
#include "game/net/client.h"
#include "game/world/client/world_hub.h"

namespace vo::world {

namespace {

const char* flag(bool b) { return b ? "true" : "false"; }

}  // namespace

NetTestWalk::NetTestWalk(WorldHub& hub, net::NetClient& net, std::string letter, std::function<void()> met)
    : Node("NetTestWalk"), hub_(hub), net_(net), letter_(std::move(letter)), met_(std::move(met)) {
  build_script();
}

void NetTestWalk::then(double wait, std::function<void()> fn) {
  script_.push_back({wait, [fn = std::move(fn)] {
                       fn();
                       return -1.0;
                     }});
}

void NetTestWalk::repeat(double wait, std::function<double()> fn) { script_.push_back({wait, std::move(fn)}); }

void NetTestWalk::say(const std::string& line) { log::line(line); }

glm::vec3 NetTestWalk::side_offset() const {
  return letter_ == "a" ? glm::vec3(2.0f, 0.3f, 2.0f) : glm::vec3(-2.0f, 0.3f, 2.0f);
}

void NetTestWalk::process(double dt) {
  if (finished()) return;
  wait_ -= dt;
  if (wait_ > 0.0) return;
  const double again = script_[size_t(step_)].act();
  if (again >= 0.0) {
    wait_ = again;
    return;
  }
  tries_ = 0;
  if (++step_ < int(script_.size())) wait_ = script_[size_t(step_)].wait;
}

// Among the alive server monsters, the one whose spawn spot lies nearest the world's origin; on
// equal distance the first found stays.
int64_t NetTestWalk::pick_target() const {
  const terrain::VoxelTerrain* vox = hub_.streaming().vox;
  if (!vox || !vox->has_world()) return -1;
  const auto& spots = vox->world().enemy_spots();
  int64_t best = -1;
  float best_d = std::numeric_limits<float>::max();
  for (const auto& [id, st] : hub_.presence().net_mobs) {
    if (!st.alive || id < 0 || id >= int64_t(spots.size())) continue;
    const float d = glm::length(spots[size_t(id)].pos);
    if (d < best_d) best_d = d, best = id;
  }
  return best;
}

std::string NetTestWalk::target_entry() const {
  auto it = hub_.presence().net_mobs.find(target_);
  if (it == hub_.presence().net_mobs.end()) return "{}";
  return format("{id: %lld, hp: %lld, max: %lld, alive: %s}", static_cast<long long>(target_),
                     static_cast<long long>(it->second.hp), static_cast<long long>(it->second.max_hp),
                     flag(it->second.alive));
}

bool NetTestWalk::target_alive() const {
  auto it = hub_.presence().net_mobs.find(target_);
  return it != hub_.presence().net_mobs.end() && it->second.alive;
}

int NetTestWalk::bag_count() const {
  const actors::HeroState* h = hub_.hero().hero_state();
  int n = 0;
  if (h)
    for (const auto& s : h->inventory) n += s ? 1 : 0;
  return n;
}

std::string NetTestWalk::greeting() const { return format("Olá, sou o cliente %s!", letter_.c_str()); }

// Whether the world channel holds another line than this client's own greeting.
bool NetTestWalk::heard_other() const {
  const std::string own = greeting();
  for (const auto& [ch, who, text] : hub_.presence().chat)
    if (ch == "Mundo" && text != own) return true;
  return false;
}

void NetTestWalk::build_script() {
  const char* L = letter_.c_str();
  auto hero = [this] { return hub_.hero().hero_state(); };
  // 1. Beside the spawn point, each client on its own side.
  then(2.0, [this] { hub_.teleport_player(hub_.place().spawn_point + side_offset()); });
  // 2. The other client: up to 60 looks, a second apart.
  repeat(0.0, [this] { return net_.remotes().empty() && ++tries_ < 60 ? 1.0 : -1.0; });
  // 3. Who is seen, counted before the greeting: the other client hears the greeting only after
  // this count, so a client that leaves once it heard it never leaves before it was counted.
  then(2.0, [this, L] {
    say(format("NETTEST %s vê %d jogador(es)", L, int(net_.remotes().size())));
    net_.send_chat("Mundo", greeting());
  });
  // 4. The other's greeting: up to 60 looks, half a second apart; then what the channel said.
  repeat(0.0, [this] { return !heard_other() && ++tries_ < 60 ? 0.5 : -1.0; });
  then(0.5, [this, L] {
    std::string chat;
    for (const auto& [ch, who, text] : hub_.presence().chat)
      if (ch == "Mundo") chat += (chat.empty() ? "" : " | ") + who + ": " + text;
    say(format("NETTEST %s chat: %s", L, chat.c_str()));
    if (met_) met_();
  });
  // 5. The target: the alive server monster nearest the world's origin.
  then(4.0, [this] { target_ = pick_target(); });
  // 6. The fight and the economy's checks, when there is a target.
  then(0.0, [this] {
    if (target_ < 0) return;
    const auto& spots = hub_.streaming().vox->world().enemy_spots();
    hub_.teleport_player(spots[size_t(target_)].pos + glm::vec3(1.5f, 0.5f, 1.5f));
  });
  then(1.5, [this, hero] {
    if (target_ < 0) return;
    kills0_ = hub_.loop().kills;
    if (const actors::HeroState* h = hero()) level0_ = h->level, xp0_ = h->xp;
    net_.send_hit(target_, 99999.0);
  });
  then(0.6, [this, L] {
    if (target_ >= 0) say(format("NETTEST %s golpe absurdo: vida do monstro %s", L, target_entry().c_str()));
  });
  repeat(0.0, [this] {
    if (target_ < 0 || !target_alive() || tries_++ >= 40) return -1.0;
    net_.send_hit(target_, 25.0);
    return 0.25;
  });
  then(1.0, [this, L, hero] {
    if (target_ < 0) return;
    const actors::HeroState* h = hero();
    say(format("NETTEST %s monstro %lld morto=%s  abates %d->%d  xp %d/%lld -> %d/%lld", L,
                    static_cast<long long>(target_), flag(!target_alive()), kills0_, hub_.loop().kills, level0_,
                    static_cast<long long>(xp0_), h ? h->level : 0, static_cast<long long>(h ? h->xp : 0)));
    // The server's loot lying about, visited one after another.
    loot_at_.clear();
    for (const auto& c : hub_.children())
      if (auto* p = dynamic_cast<const actors::LootPickup*>(c.get()); p && p->loot_id >= 0)
        loot_at_.push_back(p->global_position());
    loot_i_ = 0;
  });
  repeat(0.0, [this] {
    if (target_ < 0 || loot_i_ >= loot_at_.size()) return -1.0;
    hub_.teleport_player(loot_at_[loot_i_++] + glm::vec3(0.0f, 0.2f, 0.0f));
    return 0.8;
  });
  then(1.5, [this, L, hero] {
    if (target_ < 0) return;
    const actors::HeroState* h = hero();
    say(format("NETTEST %s loot pego: ouro=%lld éter=%lld mochila=%d itens", L,
                    static_cast<long long>(h ? h->gold : 0), static_cast<long long>(h ? h->ether : 0), bag_count()));
    gold0_ = h ? h->gold : 0;
    net_.econ("grant", Value::list({Value("local"), Value::dict({{"gold", Value(999999)}, {"ether", Value(10)}})}));
  });
  then(1.0, [this, L, hero] {
    if (target_ < 0) return;
    actors::HeroState* h = hero();
    say(format("NETTEST %s pediu 999999 de ouro: %lld -> %lld (éter %lld)", L, static_cast<long long>(gold0_),
                    static_cast<long long>(h ? h->gold : 0), static_cast<long long>(h ? h->ether : 0)));
    gold0_ = h ? h->gold : 0;
    // A forged purse on the client only: the next save and purchase show that the server's holds.
    if (h) h->gold = 777777;
    net_.save_now();
    net_.econ("buy_potion");
  });
  then(1.0, [this, L, hero] {
    if (target_ < 0) return;
    const actors::HeroState* h = hero();
    say(format("NETTEST %s ouro falso 777777 -> oficial %lld (antes %lld, poção custa 10)", L,
                    static_cast<long long>(h ? h->gold : 0), static_cast<long long>(gold0_)));
    if (actors::HeroState* hs = hero())
      if (data::ItemRecord* w = hs->equipment.get("arma")) forge_text_ = actors::upgrade_item(*hs, *w, rng_, hub_.hero().hero_events());
  });
  then(1.0, [this, L, hero] {
    if (target_ < 0) return;
    actors::HeroState* h = hero();
    const data::ItemRecord* w = h ? h->equipment.get("arma") : nullptr;
    say(format("NETTEST %s forja: '%s' -> arma +%d, éter %lld", L, forge_text_.c_str(),
                    w ? int(data::plus_of(*w)) : 0, static_cast<long long>(h ? h->ether : 0)));
  });
  // 7 and 8. The jump that the server never heard of.
  then(2.0, [this] {
    jump_from_ = hub_.hero().position();
    hub_.place_hero(jump_from_ + glm::vec3(200.0f, 0.0f, 0.0f));
  });
  then(1.0, [this, L] {
    const bool back = glm::length(hub_.hero().position() - jump_from_) <= 20.0f;
    say(format("NETTEST %s anti-trapaça: voltou=%s", L, flag(back)));
    net_.save_now();
  });
}

}  // namespace vo::world
