/*
 * Runs the open world's monsters on the server: their life, deaths, respawns and rewards. The list
 * is built once from the world's spots and then stays fixed, so a monster's id is its index and a
 * grid of cells finds the ones near a player. Hits are limited by distance and by a damage
 * allowance, and the damage credited to each player decides who is rewarded on death. Players
 * inside an instance take no part in any of this.
 */
#include "game/net/server/pve.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/log.h"
#include "game/activities/server_events.h"
#include "game/data/forge.h"
#include "game/data/items.h"
#include "game/data/monster_kinds.h"
#include "game/net/payloads.h"
#include "game/terrain/world.h"

namespace vo::net {

// Turns server time into an hour from 0 up to but not including 24. At EPOCH it is 17:00; half a
// DAY_LENGTH later 17 + 12 = 29 wraps to 5.
double hour_at(double now) {
  const double h = std::fmod(17.0 + (now - EPOCH) / DAY_LENGTH * 24.0, 24.0);
  // fmod keeps the sign, so times before EPOCH can give a negative hour. Adding 24 to a tiny
  // negative can round to exactly 24, which the next line turns into 0.
  const double r = h < 0.0 ? h + 24.0 : h;
  return r >= 24.0 ? 0.0 : r;
}

bool night_at(double now) {
  const double h = hour_at(now);
  // The night spans midnight, hence "or": it starts at 18:30 and ends just before 5:30.
  return h >= 18.5 || h < 5.5;
}

namespace {

std::pair<int64_t, int64_t> mob_cell(double x, double z) {
  // Rounds down instead of cutting off the fraction, so -0.5 and 0.5 fall in different cells and
  // cell 0 is not twice as wide.
  return {int64_t(std::floor(x / MOB_CELL)), int64_t(std::floor(z / MOB_CELL))};
}

// Ignores height, so a player on a slope above a monster is as near as one beside it.
double flat_dist(glm::vec3 a, glm::vec3 b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

}  // namespace

Pve::Pve(NetServer& net, Econ& econ, uint64_t seed) : Node("Pve"), net_(net), econ_(econ), rng_(seed) {
  net_.add_part(this);
}
Pve::~Pve() { net_.remove_part(this); }

void Pve::server_start() {
  const terrain::World* w = net_.world();
  // Does nothing until the world exists. process calls this again each frame until the build has
  // happened, and built_ keeps it from running twice.
  if (built_ || !w) return;
  built_ = true;
  const double t0 = mono_time();
  // The server's world is generated with the clients' seed, so the spot list is theirs.
  for (const terrain::EnemySpot& s : w->enemy_spots()) {
    Mob m;
    // The id must equal the index: hit and send_states look monsters up by it directly, so the
    // list must not be reordered or shortened.
    m.id = int64_t(mobs_.size());
    m.kind = s.kind;
    m.level = std::max(1, s.level);
    m.pos = s.pos;
    m.region = std::string(terrain::region_id(w->region_at(s.pos.x, s.pos.z)));
    stats(m);
    mobs_.push_back(std::move(m));
  }
  // The spots' cells as one dense table over the cells they cover: each cell's monsters are a
  // run of `cell_mobs_`, in id order.
  if (!mobs_.empty()) {
    int64_t x0 = INT64_MAX, z0 = INT64_MAX, x1 = INT64_MIN, z1 = INT64_MIN;
    for (const Mob& m : mobs_) {
      auto [cx, cz] = mob_cell(m.pos.x, m.pos.z);
      x0 = std::min(x0, cx), z0 = std::min(z0, cz), x1 = std::max(x1, cx), z1 = std::max(z1, cz);
    }
    cells_x0_ = x0, cells_z0_ = z0, cells_w_ = x1 - x0 + 1, cells_h_ = z1 - z0 + 1;
    // One entry more than there are cells, so the run of cell c ends at the start of c + 1, the
    // last cell included.
    cell_start_.assign(size_t(cells_w_ * cells_h_ + 1), 0);
    auto cell_of = [&](const Mob& m) {
      auto [cx, cz] = mob_cell(m.pos.x, m.pos.z);
      return size_t((cx - x0) * cells_h_ + (cz - z0));
    };
    // Counts each cell's monsters one place ahead, then sums them up into starts. Cells with 2, 0
    // and 1 monsters give 0, 2, 0, 1 and then 0, 2, 2, 3.
    for (const Mob& m : mobs_) ++cell_start_[cell_of(m) + 1];
    for (size_t c = 1; c < cell_start_.size(); ++c) cell_start_[c] += cell_start_[c - 1];
    cell_mobs_.resize(mobs_.size());
    // A copy of the starts serves as write positions that advance with each monster placed, while
    // cell_start_ itself stays intact.
    std::vector<uint32_t> fill(cell_start_.begin(), cell_start_.end() - 1);
    for (const Mob& m : mobs_) cell_mobs_[fill[cell_of(m)]++] = uint32_t(m.id);
  }
  log::printf("SERVIDOR PvE: %d monstros do mundo aberto (%d ms)", int(mobs_.size()),
              int((mono_time() - t0) * 1000.0));
}

// Gives a monster full life for a new spawn. Night is fixed here until the next respawn: a level 5
// kind with 100 life has 200 by day and 260 if it appears at night.
void Pve::stats(Mob& m) {
  const data::MonsterKind& k = data::monster_kind(m.kind);
  m.night = is_night();
  m.max = k.hp * (1.0 + (m.level - 1) * 0.25) * (m.night ? 1.3 : 1.0);
  const int64_t xp = int64_t(std::floor(k.xp * (1.0 + (m.level - 1) * 0.3)));
  m.xp = m.night ? int64_t(std::round(double(xp) * 1.3)) : xp;
  m.hp = m.max;
  m.dmg.clear();
}

void Pve::process(double dt) {
  if (!built_) server_start();
  // Looks for due respawns once a second rather than every frame, so a monster may return slightly
  // after its time.
  respawn_t_ += dt;
  if (respawn_t_ >= 1.0) {
    respawn_t_ = 0.0;
    const double t = net_.now();
    for (Mob& m : mobs_)
      if (!m.alive && t >= m.respawn_at) {
        m.alive = true;
        stats(m);
      }
  }
}

void Pve::relay_ticked() {
  if (++relay_ticks_ % MOB_SEND_TICKS == 0) send_states();
}

void Pve::send_states() {
  // Each monster is encoded at most once per round and the bytes are shared by every player who
  // sees it. A length of 0 in entry_at_ means not encoded yet.
  entry_bytes_.clear();
  entry_at_.assign(mobs_.size(), {0, 0});
  for (const auto& [peer, p] : net_.players()) {
    if (!p.in_world || !p.inst.empty()) continue;
    near_.clear();
    auto [cx, cz] = mob_cell(p.pos.x, p.pos.z);
    // Checks the player's cell and its eight neighbours. This finds everything in view only while
    // MOB_VIEW is not larger than MOB_CELL.
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        const int64_t gx = cx + dx - cells_x0_, gz = cz + dz - cells_z0_;
        if (gx < 0 || gx >= cells_w_ || gz < 0 || gz >= cells_h_) continue;
        const size_t c = size_t(gx * cells_h_ + gz);
        for (uint32_t k = cell_start_[c]; k < cell_start_[c + 1]; ++k) {
          const uint32_t id = cell_mobs_[k];
          const Mob& m = mobs_[id];
          if (flat_dist(m.pos, p.pos) > MOB_VIEW) continue;
          auto& at = entry_at_[size_t(id)];
          if (at.second == 0) {
            at.first = uint32_t(entry_bytes_.size());
            // Life is rounded up, so a monster with 0.3 left shows 1 and not 0 while it is alive.
            encode_into(MobState{m.id, int64_t(std::ceil(m.hp)), int64_t(std::ceil(m.max)), m.alive, m.night}.to_value(),
                        entry_bytes_, CodecForm::Wire);
            at.second = uint32_t(entry_bytes_.size() - at.first);
          }
          near_.push_back(id);
        }
      }
    if (near_.empty()) continue;
    batch_.clear();
    for (int64_t id : near_) {
      const auto& at = entry_at_[size_t(id)];
      // Pointers are taken only now, since entry_bytes_ may move while it grows. The batch is sent
      // before the next player's entries are added.
      batch_.push_back({entry_bytes_.data() + at.first, at.second});
    }
    net_.send_list(peer, call::s_mobs, batch_);
  }
}

// Applies one hit a client reports. Refused hits are counted per player and only the 1st, 26th,
// 51st and so on are logged, which keeps the log short.
void Pve::hit(uint32_t peer, int64_t id, double dmg) {
  ServerPlayer* pp = net_.player(peer);
  if (!pp || !pp->in_world || id < 0 || id >= int64_t(mobs_.size())) return;
  ServerPlayer& p = *pp;
  Mob& m = mobs_[size_t(id)];
  if (!p.inst.empty()) {
    if (++p.inst_hits % 25 == 1)
      log::printf("SERVIDOR golpe recusado (instância '%s'): %s mob %d", p.inst.c_str(),
                  clean_text(p.name).c_str(), int(id));
    return;
  }
  if (!m.alive || !std::isfinite(dmg) || !(dmg > 0.0)) return;
  if (flat_dist(m.pos, p.pos) > MAX_DIST) {
    if (++p.far_hits % 25 == 1)
      log::printf("SERVIDOR golpe recusado (longe): %s mob %d em (%.0f, %.0f, %.0f), jogador em (%.0f, %.0f, %.0f)",
                  clean_text(p.name).c_str(), int(id), m.pos.x, m.pos.y, m.pos.z, p.pos.x, p.pos.y, p.pos.z);
    return;
  }
  // The allowance: a bucket per player across all monsters, sized by the player's level.
  const double level = double(std::max<int64_t>(1, p.level));
  // A level 10 player can hold 1700 points of damage and regains 510 per second.
  const double cap = 200.0 + 150.0 * level, rate = 60.0 + 45.0 * level;
  const double t = net_.now();
  auto [b, fresh] = buckets_.try_emplace(peer, Bucket{cap, t});
  Bucket& k = b->second;
  // A new bucket starts full. The elapsed time is not allowed below zero, so a clock set back does
  // not take allowance away.
  if (!fresh) k.tok = std::min(cap, k.tok + std::max(0.0, t - k.t) * rate);
  k.t = t;
  // A hit above the allowance is cut, not refused: at level 1 a first hit of 500 counts as 350.
  const double took = std::min(dmg, k.tok);
  if (took < dmg * 0.5 && ++p.sus % 20 == 1)
    log::printf("SERVIDOR dano cortado: %s pediu %.0f, aceito %.0f", clean_text(p.name).c_str(), dmg, took);
  k.tok -= took;
  if (!(took > 0.0)) return;
  m.hp -= took;
  // Credits the damage accepted, not the damage asked for; these sums decide the shares in die.
  m.dmg[peer] += took;
  if (m.hp <= 0.0) die(m);
}

void Pve::die(Mob& m) {
  m.alive = false;
  m.hp = 0.0;
  m.respawn_at = net_.now() + RESPAWN;
  double sum = 0.0;
  for (const auto& [peer, d] : m.dmg) sum += d;
  for (const auto& [peer, p] : net_.players()) {
    // Reaches a little past the view distance, so players at its edge also learn of the death.
    // Those without a sufficient share get an empty reward.
    if (!p.in_world || !p.inst.empty() || flat_dist(m.pos, p.pos) > MOB_VIEW + 20.0) continue;
    auto d = m.dmg.find(peer);
    Value reward = Value::dict();
    // The share is measured against the damage of players still connected, as peer_left removes
    // the others. Each one who reaches SHARE_MIN gets a full roll of their own; the reward is not
    // split.
    if (d != m.dmg.end() && sum > 0.0 && d->second / sum >= SHARE_MIN) {
      ServerPlayer& pl = *net_.player(peer);
      int64_t xp = 0;
      RolledReward r = roll(m, pl, xp);
      reward = Value::dict({{"xp", Value(xp)}, {"loot", econ_.add_pending(peer, pl, r)}});
    }
    net_.send(peer, call::s_mob_dead, {Value(m.id), std::move(reward)});
  }
  // Cleared only after the loop, which reads the shares for every player.
  m.dmg.clear();
}

RolledReward Pve::roll(const Mob& m, const ServerPlayer& p, int64_t& xp) {
  const double t = net_.now();
  const double xm = activities::xp_mult(t, m.region), gm = activities::gold_mult(t), dm = activities::drop_mult(t);
  // Uses the night flag from the monster's spawn, so one that appeared at night pays the night
  // reward even after dawn.
  const bool night = m.night;
  RolledReward r;
  xp = int64_t(std::floor(double(m.xp) * xm));
  // The night bonus is added before the multiplier: a roll of 5 at night with a multiplier of 1.5
  // gives 8 × 1.5 = 12.
  r.gold = int64_t(std::floor(double(rng_.randi_range(3, 8) + (night ? 3 : 0)) * gm));
  if (rng_.randf() < (night ? 0.45 : 0.35) * dm) {
    // The item level follows the player's level, not the monster's, and does not go below 1.
    const int ilvl = int(std::max<int64_t>(1, p.level + rng_.randi_range(-1, 1)));
    r.items.push_back(data::random_drop(rng_, ilvl, p.cls, night ? 0.05 : 0.0));
  }
  if (rng_.randf() < (night ? 0.3 : 0.2))
    r.ether = int64_t(std::floor(double(rng_.randi_range(1, 2) + (night ? 1 : 0)) * gm));
  // Equipment, ether and the rune are rolled independently, so one kill can give all of them or
  // none.
  if (rng_.randf() < (night ? 0.06 : 0.04)) r.items.push_back(data::make_rune(rng_, data::roll_rarity(rng_, 0.1)));
  return r;
}

// Forgets the connection's allowance and its damage on every monster, so what it dealt no longer
// lowers the shares of those who stay.
void Pve::peer_left(uint32_t peer) {
  buckets_.erase(peer);
  for (Mob& m : mobs_) m.dmg.erase(peer);
}

}  // namespace vo::net
