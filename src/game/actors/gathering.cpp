/*
 * Runs one gathering at a time on the hero's state: a start stores a weak link to the node and
 * zeroes the progress, and the physics step then advances it until it is cancelled or pays out.
 * The link itself marks that a gathering is under way, so clearing it ends the work. Skill sets
 * the entry condition, the duration and the yield.
 */
#include "game/actors/gathering.h"

#include "game/actors/hero_combat.h"
#include "game/data/text_format.h"

namespace vo::actors {

namespace {

// Null both when no node is linked and when the linked one has been freed.
GatherSource* source_of(const HeroState& h) { return dynamic_cast<GatherSource*>(h.gather_node.get()); }

void stop(HeroState& h, HeroEvents& ev) {
  h.gather_node.reset();
  ev.cast_bar("", -1.0);
}

}  // namespace

bool start_gather(HeroState& h, Node* node, HeroEvents& ev) {
  auto* src = dynamic_cast<GatherSource*>(node);
  if (!src) return false;
  const data::NodeDef& info = src->info();
  if (prof_skill(h, info.prof) < info.skill) {
    const data::ProfessionDef* p = data::find_profession(info.prof);
    if (ev.has_hud())
      ev.banner(data::fill("Requer %s %d", {p ? p->name : info.prof, std::to_string(info.skill)}), 2.5);
    return false;
  }
  h.gather_node = node->weak();
  h.gather_t = 0.0;
  if (h.cart_on) toggle_cart(h, ev);
  return true;
}

double gather_time(const HeroState& h) {
  const GatherSource* src = source_of(h);
  if (!src) return kGatherBase;
  return kGatherBase - kGatherPerSkill * prof_skill(h, src->info().prof);
}

GatherYield roll_gather_yield(int s, int need, bool mining, Pcg32& rng) {
  GatherYield y;
  y.mat = 1 + (s >= need + 25 ? 1 : 0);
  if (rng.chance(0.15)) ++y.mat;
  if (mining && rng.chance(0.12)) y.scrap = 1;
  // For need 10, skill 29 earns 2 points, 30 to 59 earn 1, and 60 or more earn none.
  y.skill = s < need + 20 ? 2 : s < need + 50 ? 1 : 0;
  return y;
}

void tick_gathering(HeroState& h, double dt, bool moving, Pcg32& rng, HeroEvents& ev) {
  // The raw pointer tells whether a node was ever linked. A freed node must get past this test, so
  // that the cancel below still hides the cast bar.
  if (!h.gather_node.unsafe_ptr()) return;
  GatherSource* src = source_of(h);
  if (!src || moving || h.since_hurt < 0.001 || h.attacking()) return stop(h, ev);
  const bool idle = h.anim.empty() || h.anim_t >= h.anim_len;
  // Zero progress means the first step, which replaces whatever animation was playing; later the
  // short kneel restarts each time it runs out.
  if (h.gather_t == 0.0 || idle) play_anim(h, "kneel", 0.6);
  h.gather_t += dt;
  const double total = gather_time(h);
  const data::NodeDef& info = src->info();
  ev.cast_bar(std::string(info.action) + "…", h.gather_t / total);
  if (h.gather_t < total) return;
  const bool mining = info.prof == "mineracao";
  // Rolled before the skill gain below, so the points earned here count only from the next
  // gathering.
  const GatherYield y = roll_gather_yield(prof_skill(h, info.prof), info.skill, mining, rng);
  add_mat(h, info.mat, y.mat, ev);
  add_mat(h, "sucata", y.scrap, ev);
  gain_skill(h, info.prof, y.skill, ev);
  ev.sound(mining ? "mine" : "herb");
  stop(h, ev);
  src->harvest();
}

}  // namespace vo::actors
