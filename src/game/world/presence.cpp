/*
 * Mirrors the server's news in maps keyed by id. Monster news is stored first and then passed to
 * the sink if one is set, while player news drives an optional avatar whose node is freed along
 * with its record.
 */
#include "game/world/presence.h"

#include <cmath>

#include "game/net/payloads.h"

namespace vo::world {

void OnlinePresence::net_mobs_update(const Value& batch) {
  for (const net::MobState& e : net::batch_entries<net::MobState>(batch)) {
    NetMobState m;
    m.hp = e.hp;
    m.max_hp = e.max_hp;
    m.alive = e.alive;
    m.night = e.night;
    net_mobs[e.id] = m;
    if (mobs) mobs->mob_state(e.id, m);
  }
}

void OnlinePresence::net_mob_dead(int64_t id, const Value& reward) {
  auto it = net_mobs.find(id);
  // An unknown id gets no record, yet the death and its reward are still handed on.
  if (it != net_mobs.end()) it->second.alive = false;
  if (mobs) mobs->mob_dead(id, reward);
}

namespace {
// The node may already be gone, hence the check before queueing it.
void free_body(RemotePlayer& r) {
  if (RemoteBody* b = r.body.get()) b->queue_free();
  r.body.reset();
}
}  // namespace

void OnlinePresence::add_remote(int64_t id, const Value& info) {
  // Starting afresh also clears has_state, so a new avatar waits for its own first position.
  remove_remote(id);
  RemotePlayer r;
  r.info = info.as_dict();
  if (make_body) r.body = Ref<RemoteBody>(make_body(r.info));
  remotes[id] = std::move(r);
}

void OnlinePresence::remove_remote(int64_t id) {
  auto it = remotes.find(id);
  if (it == remotes.end()) return;
  free_body(it->second);
  remotes.erase(it);
}

void OnlinePresence::remote_state(int64_t id, glm::vec3 pos, double yaw, int anim, const std::string& mount) {
  auto it = remotes.find(id);
  if (it == remotes.end()) return;
  RemotePlayer& r = it->second;
  // One bad coordinate rejects the whole position, so old and new axes are never mixed.
  if (std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z)) {
    r.pos = pos;
    r.has_state = true;
  }
  if (std::isfinite(yaw)) r.yaw = yaw;
  r.anim = anim;
  r.mount = mount;
  if (RemoteBody* b = r.body.get(); b && r.has_state) b->set_state(r.pos, r.yaw, r.anim, r.mount);
}

void OnlinePresence::add_chat(std::string ch, std::string who, std::string text) {
  // Makes room before adding: at 100 lines one is erased, and the push restores 100.
  if (chat.size() >= CHAT_KEEP) chat.erase(chat.begin(), chat.begin() + long(chat.size() - CHAT_KEEP + 1));
  chat.push_back({std::move(ch), std::move(who), std::move(text)});
}

void OnlinePresence::clear() {
  for (auto& [id, r] : remotes) free_body(r);
  remotes.clear();
  net_mobs.clear();
  chat.clear();
}

}  // namespace vo::world
