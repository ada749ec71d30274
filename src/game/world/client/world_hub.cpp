#include "game/world/client/world_hub.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/log.h"
#include "game/world/client/hud.h"
#include "game/actors/hero_body.h"
#include "platform/scene/timers.h"
#include "game/actors/hero_hooks.h"
#include "game/world/client/remote_avatar.h"
#include "game/world/client/showcase.h"
#include "game/world/client/world_hero.h"
#include "game/world/music.h"
#include "game/world/start_modes.h"

namespace vo::world {

namespace {
// The `castat` hook's wait from the build to the hero's attack or skill.
constexpr double kCastatDelay = 4.6;
}  // namespace

WorldHub::WorldHub(StartValues s, services::Services services, HudWindowMaker windows)
    : Node3D("World"),
      start_(std::move(s)),
      services_(services),
      make_windows_(std::move(windows)),
      sky_(start_),
      rig_(start_),
      hero_(start_),
      net_link_(hero_, place_, sky_, presence_, parts_, [this](glm::vec3 pos, bool announce) {
        if (announce) teleport_player(pos);
        else place_hero(pos);
      }) {
  // Other players are drawn by avatars under the hub.
  presence_.make_body = [this](const ValueDict& info) -> RemoteBody* { return add<RemoteAvatar>(info); };
}

WorldHub::~WorldHub() { go_offline(); }

void WorldHub::exit() { go_offline(); }

void WorldHub::go_online(net::NetClient& n, const Value& char_data) {
  if (net_ && net_ != &n) go_offline();
  net_ = &n;
  // Every market state the server sends replaces the auction's.
  market_link_.disconnect();
  if (auction_)
    market_link_ = n.market_updated.connect(auction_, [a = auction_](Value st, std::string msg) { a->on_server(st, msg); });
  n.enter_world(&net_link_, char_data);
}

void WorldHub::go_offline() {
  // Net must stop calling into the hub before any of it goes away.
  if (net_) net_->leave_world();
  market_link_.disconnect();
  net_ = nullptr;
  presence_.clear();
}

void WorldHub::place_hero(glm::vec3 pos) {
  if (hero_.put(pos)) rig_.jump_to(hero_.position());
}

void WorldHub::teleport_player(glm::vec3 pos) {
  if (net_) net_->note_teleport();
  place_hero(pos);
}

render::RenderTarget* WorldHub::target() const {
  for (Node* p = parent(); p; p = p->parent())
    if (auto* t = dynamic_cast<render::RenderTarget*>(p)) return t;
  return nullptr;
}

void WorldHub::ready() {
  // 1. Environment, sky and sun, lit once for the start hour.
  sky_.build(*this, services_);
  step_sky(0.0);
  // 2. The terrain, generated from the fixed seed, with the chunks around the start point.
  streaming_.build(*this, services_);
  place_.spawn_point = streaming_.vox->world().spawn_point();
  start_point_ = place_.spawn_point;
  if (auto at = start_column(start_)) {
    const double x = at->x, z = at->y;
    start_point_ = {float(x), float(streaming_.vox->world().height_at(int(std::floor(x)), int(std::floor(z)))) + 1.5f,
                    float(z)};
  }
  hero_.put(start_point_);
  streaming_.load_now(start_point_, 9);
  // 3. Camera rig.
  rig_.build(*this, target(), start_point_ + glm::vec3(0.0f, 0.8f, 0.0f), services_);
  // 4. The shared telegraph material.
  tele_mat = fx::telegraph_mat();
  fx_ = add_child(std::make_unique<WorldEffects>(rig_, services_, tele_mat));
  // 5. The hero, a part handed the terrain, the place, the camera rig and the services; the hub's
  // move tells the server of its teleports.
  build_hero();
  // 6. The characters, in the order of their table.
  build_interaction();
  // The first night check after the build fires nothing.
  loop_.was_night = sky_.is_night();
  // 9, 11, 14, 15. The crypt entrance, the home stone, the raid portal and the deep-dungeon
  // entrances.
  build_portals();
  // 16. The hero stands at the spawn point or the `test_at` column; the focus starts on it.
  hero_.put(start_point_);
  rig_.cam_focus = hero_.has_hero() ? hero_.position() : start_point_ + glm::vec3(0.0f, 0.8f, 0.0f);
  hero_.in_world = true;
  // 17. The quest arrow.
  interaction_->setup_quest_arrow();
  // The developer hooks that set the hero up, run after the build order.
  run_hero_hooks();
  // The auction house, once the hero exists: its simulated sellers sell near the hero's level.
  build_auction();
  // The monsters' and the bosses' parts; the `castat` hook's goblins around the hero.
  build_monsters();
  build_bosses();
  // 18. The showcase in its start mode, else one spawn pass: monsters stand from the first frame.
  if (start_effect(start_.start_mode) == StartEffect::showcase) build_showcase();
  else monsters_->spawn_pass();
  if (start_.castat) {
    monsters_->spawn_castat_goblins();
    // Four level-3 goblins take a level-1 hero's 120 health in under 4.6 s of 60 Hz play: the
    // hero is shielded until its attack, so the scene reaches the attack it is there to show.
    if (actors::HeroState* s = hero_.hero_state()) s->invuln = std::max(s->invuln, kCastatDelay);
  }
  // 19. The HUD, the overlay layer over the world picture, bound to the hub.
  build_hud();
  if (start_.castat) castat_attack();
  if (start_.auctiontest) auction_test();
  // 20. The start mode.
  apply_start_mode();
  if (start_.waypoint && std::isfinite(start_.waypoint->x) && std::isfinite(start_.waypoint->y))
    interaction_->set_waypoint(glm::vec2(*start_.waypoint));
  if (start_.taptest) run_taptest();
  open_start_window();
  built_ = true;
  log::printf("mundo: pronto em (%.1f, %.1f, %.1f), %zu chunks", start_point_.x, start_point_.y, start_point_.z,
              streaming_.vox->chunk_count());
}

void WorldHub::build_hero() {
  WorldHero::Parts parts{streaming_, place_, rig_, services_, target(),
                         [this](glm::vec3 pos, bool announce) {
                           if (announce) teleport_player(pos);
                           else place_hero(pos);
                         },
                         [this] {
                           if (net_) net_->note_teleport();
                         },
                         [this] { return hud(); },
                         fx_,
                         [this] { return respawn_point(); },
                         [this](Node* target) {
                           if (interaction_) interaction_->interact_with(target);
                         }};
  parts.net = [this] { return net_; };
  auto* h = add_child(std::make_unique<WorldHero>(start_, std::move(parts)));
  if (start_.level) actors::set_level(h->hero, *start_.level, *h);
  hero_.player = Ref<Node3D>(h);
  hero_.state = &h->hero;
  hero_.events = h;
}

void WorldHub::build_interaction() {
  interaction_ = add_child(std::make_unique<WorldInteraction>(WorldInteraction::Parts{
      hero_, place_, parts_, rig_, streaming_, services_, [this] { return hud(); }, [this] { return target(); },
      waypoint}));
  interaction_->build_npcs(*this);
  const Owner owner = interaction_->life_token();
  parts_.add_step(LoopPhase::Quests, [i = interaction_](double delta) { i->step_markers(delta); }, owner);
  parts_.add_step(LoopPhase::Guides, [i = interaction_](double delta) { i->step_guides(delta); }, owner);
  parts_.add_step(LoopPhase::Hotkeys, [i = interaction_](double) { i->step_keys(); }, owner);
  // The HUD's talk button and tap gesture (a tap comes in window pixels).
  parts_.interaction.label = [i = interaction_] { return i->interact_label(); };
  parts_.interaction.use = [i = interaction_] { i->try_interact(); };
  parts_.interaction.tap = [this](glm::vec2 window_px) {
    if (Hud* h = hud()) interaction_->tap_at(window_px, h->size() * h->scale());
  };
}

void WorldHub::build_portals() {
  interaction_->build_crypt_portal(*this);
  interaction_->build_home_portal(*this);
  interaction_->build_raid_portal(*this);
  interaction_->build_deep_entrances(*this);
}

void WorldHub::build_hud() {
  auto* hud = add_child(std::make_unique<Hud>(start_.hud_mode));
  parts_.hud = WeakRef(hud);
  if (make_windows_) make_windows_(*hud);
  hud->setup(*this);
  // The window hotkeys toggle their windows (a window the HUD does not hold does nothing).
  parts_.add_step(
      LoopPhase::Hotkeys,
      [this, hud](double) {
        static constexpr std::pair<const char*, void (Hud::*)()> kWindowKeys[] = {
            {"inventory", &Hud::toggle_inventory},
            {"professions", &Hud::toggle_professions},
        };
        if (const services::Controls* c = services_.controls)
          for (const auto& [action, toggle] : kWindowKeys)
            if (c->just_pressed(action)) (hud->*toggle)();
      },
      hud->life_token());
  // Last in the loop, with a hero: the HUD's panels follow the hero.
  parts_.add_step(
      LoopPhase::Hud,
      [this, hud](double) {
        if (const actors::HeroState* h = hero_.hero_state()) hud->update_player(*h, hero_.position(), loop_.kills);
      },
      hud->life_token());
}

Hud* WorldHub::hud() const { return dynamic_cast<Hud*>(parts_.hud.get()); }

void WorldHub::build_monsters() {
  monsters_ = add_child(std::make_unique<WorldMonsters>(WorldMonsters::Parts{
      hero_, sky_, place_, streaming_, loop_, presence_, services_, tele_mat, [this] { return net_; }, fx_}));
  parts_.add_step(LoopPhase::Spawning, [m = monsters_](double delta) { m->step(delta); }, monsters_->life_token());
  // Dusk and dawn in the open world.
  parts_.add_step(LoopPhase::OpenWorld, [m = monsters_](double) { m->night_events(); }, monsters_->life_token());
  // The server's monster states and deaths go on to them.
  presence_.mobs = monsters_;
}

void WorldHub::build_bosses() {
  bosses_ = add_child(std::make_unique<WorldBosses>(
      WorldBosses::Parts{hero_, place_, streaming_, loop_, services_, tele_mat, monsters_, fx_}));
  // The world-boss timer runs with the night events, in the open world only.
  parts_.add_step(LoopPhase::OpenWorld, [b = bosses_](double delta) { b->world_boss_timer(delta); },
                  bosses_->life_token());
}

void WorldHub::build_showcase() {
  const terrain::World& w = streaming_.vox->world();
  Pcg32 rng(uint64_t(std::random_device{}()));
  Showcase sc = world::build_showcase(*this, float(w.height_at(0, 0)) + 1.0f, start_.showcase_side, rng);
  // The hero stands hidden in front of the line-up; the camera looks at it.
  place_hero(sc.hero_at);
  if (Node3D* h = hero_.player.get()) h->hide();
}

void WorldHub::apply_start_mode() {
  switch (start_effect(start_.start_mode)) {
    case StartEffect::worldboss:
      bosses_->spawn_world_boss(hero_.position() + glm::vec3(9.0f, 0.0f, 0.0f));
      break;
    case StartEffect::instance:
      log::printf("modo de início \"%s\": não está disponível aqui; jogo normal", start_.start_mode.c_str());
      break;
    case StartEffect::normal:
    case StartEffect::showcase:
      break;
  }
}

void WorldHub::build_auction() {
  AuctionLinks links;
  links.hero = [this] { return hero_.hero_state(); };
  links.online = [this] { return net_ && net_->online(); };
  links.market_op = [this](const std::string& op, const Value& args) { return net_ && net_->market_op(op, args); };
  links.log = [this](const std::string& text, std::optional<glm::vec4> colour) {
    if (Hud* h = hud()) colour ? h->log_msg(text, *colour) : h->log_msg(text);
  };
  links.sounds = services_.sounds;
  auction_ = add_child(std::make_unique<Auction>(std::move(links), uint64_t(std::random_device{}())));
}

void WorldHub::auction_test() {
  actors::HeroState* h = hero_.hero_state();
  if (!h || !auction_) return;
  Auction& a = *auction_;
  // The hook lists the first bag slot's item: an empty slot gets a fresh drop for the hero first.
  if (!h->inventory[0]) {
    Pcg32 rng(uint64_t(std::random_device{}()));
    h->inventory[0] = data::random_drop(rng, std::max(1, h->level), h->class_id, 0.0);
    log::line("auctiontest: primeiro espaço da mochila vazio; um item novo foi posto nele");
  }
  ListingRecord probe;
  probe.item = *h->inventory[0];
  const bool listed = a.list_item(0, int64_t(double(Auction::fair_price(probe)) * 0.9));
  log::printf("anunciou: %s", listed ? "true" : "false");
  int64_t id = -1;
  for (const auto& l : a.listings)
    if (!l.mine) {
      id = l.id;
      break;
    }
  const int64_t before = h->gold;
  const std::string msg = a.buy(id);
  log::printf("compra: '%s' ouro %lld -> %lld", msg.c_str(), (long long)before, (long long)h->gold);
  for (int i = 0; i < 90; ++i) a.step(Auction::STEP);
  std::string sales;
  for (const auto& s : a.sold_log) sales += (sales.empty() ? "\"" : ", \"") + s + "\"";
  log::printf("a coletar: %lld vendas: [%s]", (long long)a.to_collect, sales.c_str());
}

void WorldHub::castat_attack() {
  // 4.6 s after the build the hero faces +z and casts the skill of the index (its cooldown
  // cleared), or for a negative index attacks from the chosen combo step.
  Ref<Node3D> player = hero_.player;
  const std::optional<int> step = start_.combostep;
  const int index = start_.castat.value_or(-1);
  if (!tree()) return;
  tree()->timers().after(this, kCastatDelay, [player, step, index] {
    auto* h = dynamic_cast<actors::HeroBody*>(player.get());
    if (!h || !h->hero.alive) return;
    h->hero.facing = {0.0f, 0.0f, 1.0f};
    if (index >= 0) {
      const actors::SkillSlot s = actors::skill_slot(h->hero, index);
      h->hero.cds[size_t(index)] = 0.0;
      h->use_skill(index, glm::vec3(0.0f, 0.0f, 1.0f));
      log::printf("castat: habilidade %d (%s)", index, std::string(s.id).c_str());
      return;
    }
    if (step) {
      h->hero.combo = *step - 1;
      h->hero.combo_timer = 1.0;
    }
    h->basic_attack(glm::vec3(0.0f, 0.0f, 1.0f));
    log::printf("castat: ataque básico, passo %d do combo", h->hero.combo);
  });
}

void WorldHub::run_taptest() {
  // The touch layout; the hero 8 units from the forge keeper, who is then tapped on screen.
  Hud* h = hud();
  Npc* hilda = interaction_->npc("hilda");
  if (!h || !hilda || !tree()) return;
  h->set_mode("mobile");
  teleport_player(hilda->global_position() + glm::vec3(7.0f, 0.0f, 4.0f));
  Ref<Npc> keeper(hilda);
  tree()->timers().after(this, 0.5, [this, keeper] {
    Npc* n = keeper.get();
    Hud* hd = hud();
    render::RenderTarget* rt = target();
    if (!n || !hd || !rt || !rig_.camera) return;
    const glm::vec2 px = rig_.camera->world_to_pixel(n->global_position() + glm::vec3(0.0f, 0.9f, 0.0f), rt->size());
    const glm::vec2 canvas = hd->size() * hd->scale();
    const bool found = interaction_->tap_at(px * (canvas / glm::vec2(rt->size())), canvas);
    const actors::HeroState* s = hero_.hero_state();
    log::printf("toque: achou=%s andando_para=%s", found ? "true" : "false",
                s && s->walk_target.valid() ? "true" : "false");
    tree()->timers().after(this, 3.0, [this, keeper] {
      Npc* n2 = keeper.get();
      Hud* hd2 = hud();
      const HudWindow* forge = hd2 ? hd2->window(HudWin::forge_ui) : nullptr;
      log::printf("toque: perto=%s janela_forja=%s", n2 && n2->near_player() ? "true" : "false",
                  forge && forge->is_open() ? "true" : "false");
      actors::HeroBody* b = hero_.body();
      const bool rolled = b && b->dodge_swipe({1.0f, 0.0f});
      log::printf("deslizar: esquiva=%s", rolled && b->hero.dodge_t > 0.0 ? "true" : "false");
    });
  });
}

void WorldHub::open_start_window() {
  // The `open` hook's professions window; with the tap check it waits for the check's 3.5 s.
  if (!start_.open_prof) return;
  const int tab = *start_.open_prof;
  auto open = [this, tab] {
    if (Hud* h = hud())
      if (HudWindow* w = h->window(HudWin::prof_ui)) w->open_tab(tab);
  };
  if (start_.taptest && tree()) tree()->timers().after(this, 3.5, open);
  else open();
}

void WorldHub::run_hero_hooks() {
  actors::HeroState* s = hero_.hero_state();
  if (!s) return;
  Pcg32 rng(uint64_t(std::random_device{}()));
  actors::run_start_hooks(*s, start_.hero_hooks, rng, hero_.hero_events());
  if (start_.hero_hooks.open_sets) actors::wear_test_set(*s, rng, hero_.hero_events());
}

glm::vec3 WorldHub::aim_point() const {
  if (auto* h = dynamic_cast<WorldHero*>(hero_.player.get())) return h->aim_point();
  return aim_point_at(glm::vec2(0.0f));
}

int WorldHub::loaded_chunks() const { return streaming_.loaded_chunks(hero_.position(), place_.in_dungeon); }

glm::vec3 WorldHub::aim_point_at(glm::vec2 pixel) const {
  const glm::vec3 base = hero_.position();
  const actors::HeroState* h = hero_.hero_state();
  const glm::vec3 miss = base + (h ? h->facing : glm::vec3(0.0f, 0.0f, -1.0f));
  return rig_.aim_point(pixel, base.y + 0.5f, miss, target());
}

void WorldHub::step_sky(double delta) {
  // The region under the hero (under its stand-in without one); none inside the dark instances.
  const bool dark = place_.dark();
  sky_.step(delta, dark, dark ? std::string_view() : streaming_.region_at(hero_.position()));
}

void WorldHub::process(double dt) {
  if (built_) step(dt);
}

void WorldHub::step(double delta) {
  const bool hero = hero_.has_hero();
  const bool open_world = !place_.in_dungeon;
  // Clock and lighting.
  step_sky(delta);
  // Music: the track is asked for every frame; the sound service fades only on a change.
  services::Sounds* snd = services_.sounds;
  if (hero && snd && !snd->menu_hold()) snd->music(music_choice(place_.in_dungeon, place_.boss_alive(), sky_.is_night()));
  // Quests and markers, then the guide arrows.
  if (hero) parts_.run(LoopPhase::Quests, delta);
  parts_.run(LoopPhase::Guides, delta);
  // Streaming and the hero's physics gate, then the spawn pass.
  streaming_.step(hero_, place_.in_dungeon);
  if (open_world && hero) parts_.run(LoopPhase::Spawning, delta);
  // Night events and the world-boss timer.
  if (open_world) parts_.run(LoopPhase::OpenWorld, delta);
  if (parts_.hud) parts_.run(LoopPhase::Hotkeys, delta);
  // The camera turns by the "cam_left" and "cam_right" actions (Z, X).
  if (const services::Controls* c = services_.controls) {
    if (c->just_pressed("cam_left")) rig_.turn(-1);
    if (c->just_pressed("cam_right")) rig_.turn(1);
  }
  // Camera: yaw, zoom, focus, pixel snap and shake.
  rig_.step(delta, hero_.position(), target());
  // Terrain shader parameters, then the HUD.
  if (hero) streaming_.feed_materials(hero_.position(), rig_.forward());
  if (parts_.hud && hero) parts_.run(LoopPhase::Hud, delta);
}

}  // namespace vo::world
