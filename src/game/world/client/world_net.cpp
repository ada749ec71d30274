#include "game/world/client/world_net.h"

#include <cmath>

#include "game/actors/hero_anim.h"
#include "game/actors/hero_body.h"
#include "game/actors/hero_rules.h"
#include "game/world/client/hud.h"

namespace vo::world {

bool HubNetLink::has_player() const { return hero_.in_world; }

// The hero's saved fields live in its state (checked and clamped on the way in); the stand-in's
// in the slot's dictionary.
Value HubNetLink::player_field(std::string_view key) const {
  if (const actors::HeroState* s = hero_.hero_state()) return actors::save_field(*s, key);
  const Value* v = hero_.hero_fields.find(key);
  return v ? *v : Value();
}

void HubNetLink::set_player_field(std::string_view key, const Value& v) {
  if (actors::HeroState* s = hero_.hero_state()) actors::load_field(*s, key, v);
  else hero_.hero_fields[key] = v;
}

void HubNetLink::recalc_and_heal() {
  if (actors::HeroState* s = hero_.hero_state()) actors::recalc_and_heal(*s, hero_.hero_events());
}

glm::vec3 HubNetLink::player_position() const { return hero_.position(); }

bool HubNetLink::in_instance() const { return place_.in_dungeon; }

void HubNetLink::teleport_player(glm::vec3 pos) { move_(pos, true); }

// The model's yaw (0 without a model), the animation code and the mount while riding.
double HubNetLink::player_yaw() const {
  const actors::HeroState* s = hero_.hero_state();
  return s && s->model ? double(s->model->rotation().y) : 0.0;
}

int HubNetLink::anim_code() const {
  const actors::HeroBody* b = hero_.body();
  return b ? actors::anim_code(b->hero, std::hypot(b->velocity.x, b->velocity.z)) : 0;
}

std::string HubNetLink::mount_id() const {
  const actors::HeroState* s = hero_.hero_state();
  return s && s->mounted ? s->mount_active : std::string();
}

std::string HubNetLink::instance_tag() const { return world::instance_tag(place_.instance()); }

std::string HubNetLink::region() const { return sky_.region; }

// The server already holds this position: it is not announced back as a teleport (which would
// open the server's free-move window after every refused move).
void HubNetLink::correct_player(glm::vec3 pos) { move_(pos, false); }

void HubNetLink::set_hour(double h) { sky_.set_hour(h); }

void HubNetLink::say(const std::string& ch, const std::string& who, const std::string& text) {
  presence_.add_chat(ch, who, text);
}

void HubNetLink::apply_econ(const Value& st, const std::string& msg) {
  actors::HeroState* h = hero_.hero_state();
  if (!h) return;
  actors::HeroEvents& ev = hero_.hero_events();
  actors::apply_econ(*h, st, msg, ev);
  // The open inventory and forge windows show the server's values.
  if (auto* hud = dynamic_cast<Hud*>(parts_.hud.get()))
    for (HudWin w : {HudWin::windows, HudWin::forge_ui})
      if (HudWindow* win = hud->window(w); win && win->is_open()) win->refresh();
  if (msg.empty()) return;
  const bool ok = msg.rfind("ok:", 0) == 0;
  ev.banner(ok ? std::string_view(msg).substr(3) : std::string_view(msg), 3.0);
  if (ok) ev.sound("upgrade_ok");
  else if (msg.rfind("Falhou", 0) == 0) ev.sound("upgrade_fail");
}

void HubNetLink::set_stock(const Value& list) {
  if (auto* hud = dynamic_cast<Hud*>(parts_.hud.get()))
    if (HudWindow* win = hud->window(HudWin::windows)) win->set_stock(list);
}

void HubNetLink::mobs_update(const Value& batch) { presence_.net_mobs_update(batch); }

// The world's monsters carry the death out and pay the reward (the stand-in takes none).
void HubNetLink::mob_dead(int64_t id, const Value& reward) { presence_.net_mob_dead(id, reward); }

void HubNetLink::add_remote(int64_t id, const Value& info) { presence_.add_remote(id, info); }

void HubNetLink::remove_remote(int64_t id) { presence_.remove_remote(id); }

void HubNetLink::remote_state(int64_t id, glm::vec3 pos, double yaw, int anim, const std::string& mount) {
  presence_.remote_state(id, pos, yaw, anim, mount);
}

void HubNetLink::message(const std::string& text, double seconds) {
  if (auto* hud = dynamic_cast<Hud*>(parts_.hud.get())) hud->message(text, seconds);
}

void HubNetLink::log_msg(const std::string& text, glm::vec3 colour) {
  if (auto* hud = dynamic_cast<Hud*>(parts_.hud.get())) hud->log_msg(text, glm::vec4(colour, 1.0f));
}

}  // namespace vo::world
