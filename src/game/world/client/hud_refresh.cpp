// The HUD's panels filled from the game every frame: the hero's lines and bars, the region panel,
// the cooldowns and the clock (update_player), and the boss bar, quest tracker and event panel
// (the HUD's own step).
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "core/clock.h"
#include "game/activities/server_events.h"
#include "game/actors/boss_view.h"
#include "core/utf8.h"
#include "game/actors/combatant.h"
#include "game/actors/hero_rules.h"
#include "game/models/client/vox_loader.h"
#include "game/world/client/hud.h"
#include "game/world/client/world_hub.h"

namespace vo::world {

void Hud::update_player(const actors::HeroState& h, glm::vec3 pos, int kills) {
  name_label->set_text(name_line(h));
  hp_bar->max_value = h.max_hp;
  hp_bar->value = h.hp;
  hp_text->set_text(health_caption(h.hp, h.max_hp));
  const BarText xp = xp_line(h);
  xp_bar->max_value = xp.max;
  xp_bar->value = xp.value;
  xp_text->set_text(xp.caption);
  region_stats->set_text(stats_line(h.gold, kills));
  // Region sub line, level range and badge.
  RegionFacts f;
  f.instance = in_dungeon;
  if (world) {
    const PlaceState& pl = world->place();
    f.house = pl.in_house;
    f.arena = pl.in_arena;
    f.raid = pl.in_raid;
    f.deep = pl.deep.valid();
    f.night = world->sky().is_night();
    if (!in_dungeon && world->streaming().vox) {
      const terrain::World& tw = world->streaming().vox->world();
      const terrain::RegionInfo& r = terrain::region_info(tw.region_at(pos.x, pos.z));
      f.region_id = r.id;
      f.region_name = r.name;
      f.low = r.low;
      f.high = r.high;
      f.safe = tw.is_safe(pos);
      region_title->set_text(utf8::to_upper(r.name));
    }
  }
  const RegionLine line = region_line(f);
  region_sub->set_text(line.sub);
  level_text->set_text(line.range);
  safety_text->set_text(line.badge);
  safety_badge->style = {line.badge_color, {0, 0, 0, 0}, 0.0f, 3.0f};
  // Cooldowns; on touch screens the buttons follow them 20 times a second.
  if (skill_btns.size() == size_t(kSkillButtons) && (mode != "mobile" || redraw_tick_)) {
    const auto cds = button_cooldowns(h);
    for (int i = 0; i < kSkillButtons; ++i) {
      skill_btns[size_t(i)]->ratio = cds[size_t(i)].ratio;
      skill_btns[size_t(i)]->secs = cds[size_t(i)].secs;
    }
  }
  if (potion_label) potion_label->set_text("x" + std::to_string(h.potions));
  // The clock under the minimap.
  if (world) clock_label->set_text(clock_text(world->sky().day(), world->sky().hour()));
}

void Hud::refresh_panels() {
  if (!world) return;
  // Boss bar: a live, aggressive boss less than 35 units away.
  Node* boss = world->place().active_boss.get();
  const actors::Combatant* c = actors::as_combatant(boss);
  const auto* view = dynamic_cast<const actors::BossView*>(boss);
  const bool show =
      c && view &&
      boss_bar_shown(c->alive(), view->aggressive(), glm::distance(c->world_position(), world->hero().position()));
  boss_panel->visible = show;
  if (show) {
    boss_bar->max_value = c->max_hp();
    boss_bar->value = c->hp();
    boss_text->set_text(boss_caption(view->shown_name(), c->hp(), c->max_hp(), view->is_enraged()));
  }
  // Quest tracker.
  const QuestTracker q = world->parts().quest_info ? world->parts().quest_info() : QuestTracker{};
  quest_chapter->set_text(q.chapter);
  quest_title->set_text(q.title);
  quest_desc->set_text(q.desc);
  quest_bar->max_value = std::max(1, q.goal);
  quest_bar->value = q.progress;
  quest_reward->set_text(q.reward);
  // Event panel: the server event while it runs.
  const activities::CalendarEvent ev = activities::current(unix_time(), world->start().sevent.value_or(""));
  event_panel->visible = ev.active && !ev.name.empty();
  if (event_panel->visible) {
    event_title->set_text("SERVIDOR  ·  " + ev.name);
    event_title->set_color({1.0f, 0.82f, 0.38f, 1.0f});
    event_obj->set_text(ev.desc + "   ·   " + minutes_seconds(ev.left));
    event_bar->max_value = activities::LENGTH;
    event_bar->value = ev.left;
  }
}

}  // namespace vo::world

namespace vo::world {

void Hud::refresh_portrait() {
  for (Node* n : portrait_nodes)
    if (n) remove_child(n);
  portrait_nodes.clear();
  portrait->texture = nullptr;
  if (!world) return;
  const actors::HeroState* h = world->hero().hero_state();
  if (!h) return;
  // A 76 x 76 picture of its own world, drawn once: the hero's model turned toward the viewer
  // in its class pose, an orthographic camera, one light and a grey ambient on a clear ground.
  auto* target = add<render::RenderTarget>("Portrait", glm::ivec2(76, 76));
  target->own_world = true;
  target->transparent_bg = true;
  target->shadows = false;
  target->request_frame();
  auto env = std::make_shared<render::Environment>();
  env->background = render::Background::ClearColor;
  env->clear_color = {0, 0, 0, 0};
  env->ambient_color = {0.62f, 0.62f, 0.66f};
  env->ambient_energy = 0.9f;
  target->environment = env;
  auto* model = target->add<Node3D>("PortraitModel");
  model->set_rotation_y(glm::pi<float>() + 0.45f);
  models::Joints joints = models::rig_hero(h->class_id, actors::dressed_appearance(*h), model, portrait_mats_);
  models::poses::apply(joints, h->class_id);
  auto* cam = target->add<render::Camera3D>("PortraitCamera");
  cam->projection = render::Projection::Orthographic;
  cam->size = 1.05f;
  cam->set_position({0.0f, 1.45f, 3.0f});
  cam->set_rotation({glm::radians(-6.0f), 0.0f, 0.0f});
  target->set_camera(cam);
  auto* sun = target->add<render::DirectionalLight3D>("PortraitLight");
  sun->set_rotation({glm::radians(-35.0f), glm::radians(25.0f), 0.0f});
  sun->energy = 1.1f;
  render::TextureRef tex = target->texture();
  tex->filter = render::Filter::Nearest;
  portrait->texture = tex;
  portrait_nodes.push_back(target);
}

}  // namespace vo::world
