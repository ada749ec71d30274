/*
 * Connects bosses to the rest of the world. A boss is made under the hub with this node as its
 * world; during the fight it calls back here, and the questions about the hero are mostly passed
 * on to the monsters. On death it reports to boss_died, which pays out experience and drops, frees
 * the active slot and, for a golem, restarts the timer. That slot and the timer live in the shared
 * place and loop state, not in this node.
 */
#include "game/world/client/world_bosses.h"

#include <cmath>

#include "core/clock.h"
#include "core/log.h"
#include "game/actors/client/boss_look.h"
#include "game/actors/hero_body.h"
#include "game/data/forge.h"
#include "game/data/items.h"
#include "game/world/client/world_hub.h"
#include "game/world/client/world_monsters.h"

namespace vo::world {

// Seeded from the clock in microseconds, so drops and spawn spots differ from run to run.
WorldBosses::WorldBosses(Parts parts)
    : Node("Bosses"), p_(std::move(parts)), rng_(uint64_t(mono_time() * 1e6) ^ 0x626f7373ull) {}

// The boss becomes a sibling of this node, not a child, and the hub owns it. Returns null while
// this node has no parent.
actors::Boss* WorldBosses::make_boss(std::string_view kind, glm::vec3 home) {
  Node* hub = parent();
  if (!hub) return nullptr;
  auto b = std::make_unique<actors::Boss>(std::string(kind));
  b->world = this;
  b->home = home;
  actors::Boss* boss = hub->add_child(std::move(b));
  // Set after add_child, once the boss has the parent its global position is relative to.
  boss->set_global_position(home + glm::vec3(0.0f, 1.0f, 0.0f));
  boss->add<actors::BossLook>(p_.tele_mat);
  return boss;
}

actors::Boss* WorldBosses::spawn_world_boss(glm::vec3 pos) {
  actors::Boss* b = make_boss("golem", pos);
  if (!b) return nullptr;
  b->active = true;
  // A weak reference: a boss freed by other means leaves the slot invalid, not dangling.
  p_.place.active_boss = b->weak();
  actors::HeroEvents& ev = p_.hero.hero_events();
  if (ev.has_hud()) {
    ev.banner("Chefe de mundo: o Golem de Musgo despertou nos campos!", 4.0);
    if (services::Sounds* snd = p_.services.sounds) {
      snd->play("golem");
      snd->voice("narr_boss");
    }
  }
  log::printf("chefe de mundo: Golem de Musgo em (%.1f, %.1f, %.1f)", pos.x, pos.y, pos.z);
  return b;
}

// Searches the boss group instead of the active slot, since a golem can live on after the slot has
// been cleared or taken by another boss.
bool WorldBosses::golem_alive() const {
  if (!tree()) return false;
  for (Node* n : tree()->group(actors::kBossGroup))
    if (auto* b = dynamic_cast<actors::Boss*>(n); b && b->alive() && b->kind() == "golem") return true;
  return false;
}

void WorldBosses::world_boss_timer(double delta) {
  // The countdown stands still in a dungeon and during a boss fight; it is not reset.
  if (p_.place.in_dungeon || p_.place.active_boss.valid()) return;
  p_.loop.world_boss_t -= delta;
  // At most one world golem: an expired timer waits while one still lives.
  if (p_.loop.world_boss_t > 0 || golem_alive()) return;
  // Without a generated world, or without spots, the timer stays expired and the next frame tries
  // again.
  if (!p_.streaming.vox || !p_.streaming.vox->has_world()) return;
  std::vector<glm::vec3> spots = p_.streaming.vox->world().campos_spots();
  if (spots.empty()) return;
  // The upper bound is size - 1 because the range includes both ends: 5 spots draw 0 to 4.
  // Spawning does not reset the timer; boss_died does that for a golem.
  spawn_world_boss(spots[size_t(rng_.randi_range(0, int64_t(spots.size()) - 1))]);
}

// The hero's answers are the monsters' (both fight the same local hero on the same ground).
actors::HeroTarget* WorldBosses::hero() { return p_.monsters ? p_.monsters->hero() : nullptr; }

// A missing body counts as standing on the floor.
bool WorldBosses::hero_on_floor() const {
  const actors::HeroBody* h = p_.hero.body();
  return !h || h->is_on_floor();
}

// Adds to the current velocity, so several pushes in one frame add up.
void WorldBosses::push_hero(glm::vec3 dv) {
  if (actors::HeroBody* h = p_.hero.body()) h->velocity += dv;
}

// Without monsters the hero's answers are neutral: no target, level 1, no damage, an empty spec,
// and ground that counts as loaded.
int WorldBosses::hero_level() const { return p_.monsters ? p_.monsters->hero_level() : 1; }

double WorldBosses::hero_damage() const { return p_.monsters ? p_.monsters->hero_damage() : 0.0; }

std::string_view WorldBosses::hero_spec() const { return p_.monsters ? p_.monsters->hero_spec() : std::string_view(); }

bool WorldBosses::ground_loaded(glm::vec3 at) const { return !p_.monsters || p_.monsters->ground_loaded(at); }

void WorldBosses::spawn_add(std::string_view kind, glm::vec3 pos, int level, bool deep) {
  if (!p_.monsters) return;
  actors::Monster* m = p_.monsters->spawn_enemy(pos, true, kind, true, level);
  // spawn_enemy may return null, so the mark is set only on a monster that was really made.
  if (m && deep) m->set_meta("deep", Value(true));
}

void WorldBosses::banner(std::string_view text, double dur) {
  actors::HeroEvents& ev = p_.hero.hero_events();
  if (ev.has_hud()) ev.banner(text, dur);
}

void WorldBosses::log(std::string_view text, glm::vec3 color) {
  actors::HeroEvents& ev = p_.hero.hero_events();
  if (ev.has_hud()) ev.log(text, color);
}

void WorldBosses::play(std::string_view sound, glm::vec3 at) {
  if (p_.services.sounds) p_.services.sounds->play(sound, at, 0.0, 0.08);
}

// The order matters: experience is granted before the drops are rolled, so boss_drops reads the
// hero's level as it stands afterwards. The kill count, the drops and the slot do not depend on a
// HUD being there; only the messages do.
void WorldBosses::boss_died(actors::Boss& b) {
  const glm::vec3 at = b.global_position();
  actors::HeroEvents& ev = p_.hero.hero_events();
  ++p_.loop.kills;
  // The hourly server events' multipliers are 1 while none runs.
  const int64_t gained = b.xp;
  if (ev.has_hud()) {
    ev.banner(b.boss_name + " derrotado!", 4.0);
    ev.log(vo::format("Vitória sobre %s (+%lld XP)", b.boss_name.c_str(), (long long)gained), {1.0f, 0.85f, 0.3f});
  }
  if (actors::HeroState* s = p_.hero.hero_state()) actors::gain_xp(*s, gained, ev);
  boss_drops(b, at);
  if (services::Sounds* snd = p_.services.sounds; snd && b.is_titan()) {
    snd->play("quest_done");
    snd->voice("narr_quest");
  }
  // Compared by identity, so the death of some other boss leaves the active one in its slot.
  if (p_.place.active_boss.get() == &b) p_.place.active_boss.reset();
  if (b.kind() == "golem") p_.loop.world_boss_t = kWorldBossAgain;
}

// Leaving pays nothing and does not touch the golem timer; only the slot is cleared.
void WorldBosses::boss_left(actors::Boss& b) {
  if (p_.place.active_boss.get() == &b) p_.place.active_boss.reset();
  log::printf("chefe: %s saiu do mundo e foi removido", b.boss_name.c_str());
}

// Needs both the monsters, which place the drops, and the hero's state, which sets level and
// class; without either nothing drops.
void WorldBosses::boss_drops(const actors::Boss& b, glm::vec3 at) {
  const actors::HeroState* s = p_.hero.hero_state();
  if (!p_.monsters || !s) return;
  const bool king = b.kind() == "rei_goblin", titan = b.is_titan();
  // Boss items are always of rarity 2 or better.
  for (int i = 0, n = king ? 2 : 3; i < n; ++i) {
    // Items are rolled one level above the hero: at level 9 they are made for level 10.
    data::ItemRecord it = data::random_drop(rng_, s->level + 1, s->class_id, king ? 0.25 : 0.35);
    // A roll below rarity 2 is made anew with the same kind at exactly rarity 2; better rolls are
    // kept.
    if (it.rarity < 2) it = data::make(rng_, it.kind, 2, s->level + 1, s->class_id);
    glm::vec3 off(float(rng_.randf_range(-1.5, 1.5)), 0.0f, float(rng_.randf_range(-1.5, 1.5)));
    p_.monsters->drop_item(std::move(it), at + off);
  }
  // The goblin king pays least and a titan most; any other boss, such as the golem, gets the last
  // value of each line.
  p_.monsters->drop_gold(at, king ? 60 : titan ? 600 : 120);
  p_.monsters->drop_ether(at, king ? 8 : titan ? 40 : 15);
  p_.monsters->drop_rune(at, king ? 2 : titan ? 4 : 3);
  std::string_view set = data::titan_set(b.kind());
  // A titan with a set drops a piece every time, two levels above the hero; other bosses with a
  // set do so one time in four, at the hero's own level. The chance is not rolled for titans.
  if (!set.empty() && (titan || rng_.chance(0.25)))
    p_.monsters->drop_item(data::random_set_piece(rng_, set, titan ? s->level + 2 : s->level, s->class_id),
                           at + glm::vec3(0.0f, 0.0f, 1.5f));
}

}  // namespace vo::world
