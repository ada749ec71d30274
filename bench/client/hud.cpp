// One HUD frame with every panel shown (region, quest tracker, event panel, minimap, menu, bottom
// block, boss bar, a full log, cast bar and banner, both layouts): the HUD's step, drawing it
// into the canvas and the canvas's flush into an off-screen window.
#include <benchmark/benchmark.h>

#include "core/log.h"
#include "game/world/client/hud.h"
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
  render::Canvas2D canvas;
  size_t verts = 0;
  for (auto _ : state) {
    hud.step(1.0 / 60.0);
    hud.msg_t = 5.0;
    canvas.begin({1280, 720});
    hud.draw(canvas);
    verts = canvas.vertex_count();
    if (state.range(1)) canvas.flush(g.renderer.get()); else canvas.begin({1, 1});
  }
  state.counters["vertices"] = double(verts);
}
BENCHMARK(BM_HudFrame)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"mobile", "flush"})->Unit(benchmark::kMicrosecond);

}  // namespace
