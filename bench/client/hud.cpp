// One HUD frame with every panel shown (region, quest tracker, event panel, minimap, menu, bottom
// block, boss bar, a full log, cast bar and banner, both layouts): the HUD's step, drawing it
// into the canvas and the canvas's flush into an off-screen window.
#include <benchmark/benchmark.h>

#include "core/log.h"
#include "game/actors/boss_view.h"
#include "game/actors/combatant.h"
#include "game/world/client/hud.h"
#include "game/world/client/world_hub.h"
#include "platform/render/canvas.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace {

using namespace vo;

render::GraphicsContext& gl_context() {
  log::set_quiet(true);
  static render::GraphicsContext g(render::WindowOptions::offscreen(1280, 720));
  return g;
}

// The timed rounds: `before`, the HUD's step of 1/60 s (its banner held up), the draw into a
// 1280 x 720 canvas and, when the second argument is 1, the flush into the window (else the
// canvas is dropped). Counts the vertices sent and the indices (three a triangle) of the last draw.
template <class Before>
void time_hud_frames(benchmark::State& state, world::Hud& hud, render::Renderer* renderer, Before before) {
  render::Canvas2D canvas;
  size_t verts = 0, indices = 0;
  for (auto _ : state) {
    before();
    hud.step(1.0 / 60.0);
    hud.msg_t = 5.0;
    canvas.begin({1280, 720});
    hud.draw(canvas);
    verts = canvas.vertex_count();
    indices = canvas.index_count();
    if (state.range(1)) canvas.flush(renderer); else canvas.begin({1, 1});
  }
  state.counters["vertices"] = double(verts);
  state.counters["indices"] = double(indices);
}

void BM_HudFrame(benchmark::State& state) {
  render::GraphicsContext& g = gl_context();
  world::Hud hud(state.range(0) ? "mobile" : "pc");
  hud.set_view({1280, 720}, 1.0f);
  hud.set_region("Floresta Sombria", false);
  hud.region_sub->set_text("Floresta Sombria  ·  noite");
  hud.region_stats->set_text("Ouro 12840   ·   Abates 311");
  hud.level_text->set_text("Nv 12–20");
  hud.safety_text->set_text("PERIGO");
  hud.quest_chapter->set_text("CAPÍTULO 2");
  hud.quest_title->set_text("As raízes podres");
  hud.quest_desc->set_text("Derrote os lobos corrompidos perto do velho moinho e traga as presas para Elara.");
  hud.quest_bar->value = 0.4;
  hud.quest_reward->set_text("Recompensa: 850 XP · 120 ouro");
  hud.event_panel->visible = true;
  hud.event_title->set_text("EVENTO  ·  Invasão goblin  ·  Nv 14");
  hud.event_obj->set_text("Derrote 30 goblins   ·   4:12");
  hud.event_bar->value = 0.6;
  hud.clock_label->set_text("Dia 3  ·  21:40  ·  Noite");
  hud.name_label->set_text("NV 18  ·  GUARDIÃO");
  hud.hp_bar->max_value = 1420;
  hud.hp_bar->value = 980;
  hud.hp_text->set_text("980 / 1420");
  hud.xp_bar->value = 0.7;
  hud.xp_text->set_text("XP 14500 / 21000");
  hud.boss_panel->visible = true;
  hud.boss_text->set_text("Rei Goblin   5200 / 8000   ·   ENFURECIDO");
  hud.boss_bar->value = 0.65;
  for (int i = 0; i < 6; ++i) hud.log_msg("Você derrotou: Lobo Corrompido Nv 15 (+120 XP)");
  hud.show_cast("Coletando…", 0.5);
  hud.message("Nível 18!", 5.0);
  time_hud_frames(state, hud, g.renderer.get(), [] {});
}
// A boss beside the hero: the boss bar and a violet minimap marker.
class BenchBoss : public Node3D, public actors::Combatant, public actors::BossView {
 public:
  BenchBoss() : Node3D("Boss") {
    add_to_group(actors::kEnemyGroup);
    add_to_group("boss");
  }
  Node3D& node() override { return *this; }
  bool alive() const override { return true; }
  float hit_radius() const override { return 1.0f; }
  glm::vec3 facing() const override { return {0, 0, 1}; }
  std::string_view kind() const override { return "golem"; }
  double hp() const override { return 5200; }
  double max_hp() const override { return 8000; }
  void take_hit(double, glm::vec3, double, bool, std::string_view) override {}
  void apply_status(std::string_view, double) override {}
  std::string shown_name() const override { return "Golem de Musgo"; }
  bool aggressive() const override { return true; }
  bool is_enraged() const override { return true; }
};

// One frame of the HUD of a real world with every panel shown: the hub's update_player and the
// HUD's step (layout, controls, minimap window and markers, boss bar, quest tracker, server
// event), then drawing it and flushing the canvas into an off-screen window.
void BM_HudFrameInWorld(benchmark::State& state) {
  render::GraphicsContext& g = gl_context();
  SceneTree tree;
  world::StartValues sv;
  sv.hud_mode = state.range(0) ? "mobile" : "pc";
  sv.sevent = "xp2";
  sv.castat = 1;  // four goblins on the minimap
  auto* hub = tree.root()->add<world::WorldHub>(std::move(sv));
  world::Hud& hud = *hub->hud();
  hud.set_view({1280, 720}, 1.0f);
  auto* boss = hub->add<BenchBoss>();
  boss->set_position(hub->hero().position() + glm::vec3(6, 0, 0));
  hub->place().active_boss = WeakRef(boss);
  hub->waypoint = hub->hero().position() + glm::vec3(300, 0, 40);
  for (int i = 0; i < 6; ++i) hud.log_msg("Você derrotou: Lobo Corrompido Nv 15 (+120 XP)");
  hud.show_cast("Coletando…", 0.5);
  actors::HeroState& h = *hub->hero().hero_state();
  h.cds = {3.0, 1.0, 0.0, 20.0};
  h.attack_cd = 0.2;
  time_hud_frames(state, hud, g.renderer.get(), [&] { hud.update_player(h, hub->hero().position(), 42); });
  state.counters["boss_bar"] = hud.boss_panel->visible;
  state.counters["event"] = hud.event_panel->visible;
  tree.root()->remove_child(hub);
}
BENCHMARK(BM_HudFrameInWorld)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"mobile", "flush"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_HudFrame)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"mobile", "flush"})->Unit(benchmark::kMicrosecond);

}  // namespace
