/*
 * Connects the hero's rules to the HUD, the network client, the sounds and the terrain. WorldHero
 * overrides outputs of its base class, while its nested Link answers the base through the world
 * pointer set in the constructor. The HUD and the network client are fetched through callbacks at
 * each use, because the hub builds the hero before the HUD and can go online or offline later.
 * Output for one that is absent is dropped.
 */
#include "game/world/client/world_hero.h"

#include "core/log.h"
#include "game/world/client/hud.h"
#include "game/world/client/screen_flash.h"

namespace vo::world {

WorldHero::WorldHero(const StartValues& start, Parts parts)
    : actors::Hero(start.player_class, Value(start.player_appearance)), parts_(std::move(parts)), demo_(start.demo) {
  // The link is a member that refers back to this hero, so the pointer stays good for as long as
  // the hero stays at its address.
  world = &link_;
  controls = parts_.services.controls;
}

glm::vec3 WorldHero::aim_point() const {
  const glm::vec3 feet = global_position();
  const glm::vec3 miss = feet + hero.facing;
  const services::Controls* c = parts_.services.controls;
  // Without controls there is no pointer to aim with, so the result is the same as for a ray that
  // misses the plane.
  if (!c) return miss;
  return parts_.rig.aim_point_window(c->pointer(), c->window_size(), feet.y + 0.5f, miss, parts_.target);
}

bool WorldHero::has_hud() const { return parts_.hud && parts_.hud(); }

void WorldHero::log(std::string_view text, glm::vec3 color) {
  // The demo plays unattended: its log (kills, experience, levels) goes to the console too.
  if (demo_) log::line("demo: " + std::string(text));
  if (Hud* h = parts_.hud ? parts_.hud() : nullptr) h->log_msg(std::string(text), glm::vec4(color, 1.0f));
}

bool WorldHero::online() const {
  const net::NetClient* n = parts_.net ? parts_.net() : nullptr;
  return n && n->online();
}

void WorldHero::econ(std::string_view op, ValueList args) {
  // Offline the operation is dropped and nothing is queued for a later connection.
  if (net::NetClient* n = parts_.net ? parts_.net() : nullptr) n->econ(std::string(op), Value(std::move(args)));
}

void WorldHero::banner(std::string_view text, double seconds) {
  if (Hud* h = parts_.hud ? parts_.hud() : nullptr) h->message(std::string(text), seconds);
}

void WorldHero::cast_bar(std::string_view text, double frac) {
  if (Hud* h = parts_.hud ? parts_.hud() : nullptr) h->show_cast(std::string(text), frac);
}

void WorldHero::gear_changed() {
  // The base handles the change before the portrait is refreshed.
  Hero::gear_changed();
  if (Hud* h = parts_.hud ? parts_.hud() : nullptr) h->refresh_portrait();
}

void WorldHero::look_changed() {
  Hero::look_changed();
  if (Hud* h = parts_.hud ? parts_.hud() : nullptr) h->refresh_portrait();
}

// Null until the terrain has a world, so callers must check. The first successful call builds the
// adapter inside the link and later calls return that same one; the terrain checks still run each
// time.
const actors::HeroGround* WorldHero::Link::ground() const {
  const terrain::VoxelTerrain* vox = h_.parts_.streaming.vox;
  if (!vox || !vox->has_world()) return nullptr;
  if (!ground_) ground_.emplace(vox->world());
  return &*ground_;
}

// Moves nothing, unlike teleport_player, which goes through the move callback with announce set.
void WorldHero::Link::note_teleport() {
  if (h_.parts_.note_teleport) h_.parts_.note_teleport();
}

void WorldHero::Link::play(std::string_view sound, float db, float pitch_var) {
  if (services::Sounds* s = h_.parts_.services.sounds) s->play(sound, h_.global_position(), db, pitch_var);
}

void WorldHero::Link::play_at(std::string_view sound, glm::vec3 at, float db, float pitch_var) {
  if (services::Sounds* s = h_.parts_.services.sounds) s->play(sound, at, db, pitch_var);
}

void WorldHero::Link::listener(glm::vec3 pos) {
  if (services::Sounds* s = h_.parts_.services.sounds) s->set_listener(pos);
}

}  // namespace vo::world

namespace vo::world {

void WorldHero::Link::screen_flash(glm::vec3 color, double alpha, double dur) {
  // The namespace is spelled out because this method's own name would otherwise hide the free
  // function.
  if (Hud* h = h_.parts_.hud ? h_.parts_.hud() : nullptr) world::screen_flash(*h, color, alpha, dur);
}

}  // namespace vo::world
