#include "game/world/client/world_net.h"

#include <cmath>

#include "core/log.h"
#include "game/world/client/world_hub.h"

namespace vo::world {

std::string instance_tag(const InstanceState& s) {
  if (!s.in_dungeon) return {};
  if (s.in_house) return "casa";
  if (s.in_arena) return "arena";
  if (s.in_raid) return "raide";
  if (!s.deep_id.empty()) return format("abismo:%s:%d", s.deep_id.c_str(), s.deep_floor);
  return "masmorra";
}

bool HubNetLink::has_player() const { return hub_.built(); }

Value HubNetLink::player_field(std::string_view key) const {
  const Value* v = hub_.hero_fields.find(key);
  return v ? *v : Value();
}

void HubNetLink::set_player_field(std::string_view key, const Value& v) { hub_.hero_fields[key] = v; }

glm::vec3 HubNetLink::player_position() const { return hub_.hero_position(); }

bool HubNetLink::in_instance() const { return hub_.in_dungeon; }

void HubNetLink::teleport_player(glm::vec3 pos) { hub_.teleport_player(pos); }

std::string HubNetLink::instance_tag() const {
  InstanceState s;
  s.in_dungeon = hub_.in_dungeon;
  s.in_house = hub_.in_house;
  s.in_arena = hub_.in_arena;
  s.in_raid = hub_.in_raid;
  return world::instance_tag(s);
}

std::string HubNetLink::region() const { return hub_.region; }

// The server already holds this position: it is not announced back as a teleport (which would
// open the server's free-move window after every refused move).
void HubNetLink::correct_player(glm::vec3 pos) { hub_.place_hero(pos); }

void HubNetLink::set_hour(double h) { hub_.set_hour(h); }

// Entries of another shape than MobState's are skipped.
void HubNetLink::mobs_update(const Value& batch) {
  for (const net::MobState& e : net::batch_entries<net::MobState>(batch)) {
    NetMobState m;
    m.hp = e.hp;
    m.max_hp = e.max_hp;
    m.alive = e.alive;
    m.night = e.night;
    hub_.net_mobs[e.id] = m;
  }
}

// The state is marked dead so that the monster is not shown again before the server says alive.
// The kill reward goes to the hero, which is not part of this build yet.
void HubNetLink::mob_dead(int64_t id, const Value&) {
  auto it = hub_.net_mobs.find(id);
  if (it != hub_.net_mobs.end()) it->second.alive = false;
}

void HubNetLink::add_remote(int64_t id, const Value& info) {
  RemotePlayer r;
  r.info = info.as_dict();
  hub_.remotes[id] = std::move(r);
}

void HubNetLink::remove_remote(int64_t id) { hub_.remotes.erase(id); }

void HubNetLink::remote_state(int64_t id, glm::vec3 pos, double yaw, int anim, const std::string& mount) {
  auto it = hub_.remotes.find(id);
  if (it == hub_.remotes.end()) return;
  // A position or facing that is not a finite number keeps the last good one.
  RemotePlayer& r = it->second;
  if (std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z)) {
    r.pos = pos;
    r.has_state = true;
  }
  if (std::isfinite(yaw)) r.yaw = yaw;
  r.anim = anim;
  r.mount = mount;
}

}  // namespace vo::world
