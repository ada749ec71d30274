/*
 * Connects the hero to the things in the world that can be used, and draws the guides on the
 * ground. The build steps create characters and portals under a parent node; the interact key, the
 * button or a tap then picks one and ends in talk() or interact(). Portal actions read `links`
 * only when they run, so `links` may be filled after the portals are built. The step functions
 * keep their own clocks from the frame delta, refresh quest markers and place the arrows around
 * the hero. The waypoint value belongs to the hub and is shared by reference, while its arrow,
 * label and beam are made here on first use.
 */
#include "game/world/client/world_interaction.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "core/log.h"
#include "game/activities/deep_dungeons.h"
#include "game/data/voices.h"
#include "game/models/client/floating_label.h"
#include "game/world/client/hud.h"
#include "game/world/interaction_rules.h"
#include "game/world/npc_places.h"

namespace vo::world {

namespace {

render::Label3D* distance_label(Node3D* parent, const char* name, glm::vec3 tint) {
  auto* l = models::floating_label(parent, name, 0.0016f, 26, 8);
  l->set_modulate({tint, 1.0f});
  // Top level, so the label ignores its parent's transform and place_guide() can give it world
  // coordinates directly.
  l->set_top_level(true);
  return l;
}

render::MeshInstance3D* top_level_mesh(Node3D* parent, render::MeshRef mesh, const char* name) {
  auto* m = parent->add<render::MeshInstance3D>(std::move(mesh), nullptr, name);
  m->set_top_level(true);
  m->cast_shadow = false;
  return m;
}

glm::vec3 lightened(glm::vec3 c, float k) { return c + (glm::vec3(1.0f) - c) * k; }

// Cuts the fraction instead of rounding: 12.9 shows as "12 m".
std::string meters(float d) { return std::to_string(int(d)) + " m"; }

// Where a guide arrow and its label stand for a flattened offset `to` from the hero.
void place_guide(render::MeshInstance3D* arrow, render::Label3D* label, glm::vec3 hero, glm::vec3 dir, float d,
                 float radius, float arrow_y, float label_r, float label_y, double bob) {
  // `dir` must be a flat unit vector: the arrow stands `radius` along it, pushed in and out by
  // `bob`, and the label stands further out on the same line without the bob.
  arrow->set_position(hero + dir * (radius + float(bob)) + glm::vec3(0.0f, arrow_y, 0.0f));
  // The mesh points toward -z at zero yaw, hence both minus signs. For dir (1, 0, 0) the angle is
  // -90 degrees, which turns the tip from -z to +x.
  arrow->set_rotation({0.0f, float(std::atan2(-dir.x, -dir.z)), 0.0f});
  label->set_position(hero + dir * label_r + glm::vec3(0.0f, label_y, 0.0f));
  label->set_text(meters(d));
}

}  // namespace

render::MeshRef arrow_mesh(glm::vec3 color) {
  MeshData d;
  // Two triangles share the edge from the tip (z -0.55) to the notch (z 0.02); the wings end at z
  // 0.2. place_guide() relies on the tip lying toward -z.
  d.positions = {{0.0f, 0.0f, -0.55f}, {0.32f, 0.0f, 0.2f}, {0.0f, 0.0f, 0.02f},
                 {0.0f, 0.0f, -0.55f}, {0.0f, 0.0f, 0.02f}, {-0.32f, 0.0f, 0.2f}};
  d.normals.assign(6, glm::vec3(0.0f, 1.0f, 0.0f));
  // Drawn with the blended pass, after the opaque world it shows through.
  auto mat = render::make_unshaded({color * 1.4f, 1.0f}, render::Blend::Alpha);
  mat->double_sided = true;
  // Without the depth test a hill between camera and arrow cannot hide the guide.
  mat->no_depth_test = true;
  mat->render_priority = 5;
  mat->cast_shadow = false;
  return render::Mesh::from_data(std::move(d), mat);
}

WorldInteraction::WorldInteraction(Parts parts) : Node3D("Interaction"), p_(std::move(parts)) {}

// ---- building ------------------------------------------------------------------------------------

void WorldInteraction::build_npcs(Node3D& parent) {
  // The streamer must already hold its world here, since the places are set on its terrain.
  const terrain::World& w = p_.streaming.vox->world();
  for (const NpcPlace& place : npc_places()) {
    auto n = std::make_unique<Npc>();
    n->hero = &p_.hero;
    n->npc_id = std::string(place.id);
    n->role = std::string(place.role);
    n->npc_name = npc_display_name(place);
    n->hero_class = std::string(place.cls);
    n->hero_app = npc_appearance(place);
    n->set_position(npc_world_position(place, w));
    // The parent owns the character; `npcs` keeps a reference that can come back null, so users of
    // the list test it. The order of the list also decides which of several near characters is
    // found first.
    npcs.push_back(Ref<Npc>(parent.add_child(std::move(n))));
  }
}

// Fills in the portal before handing it to `parent`, which owns it from then on; the returned
// pointer is only borrowed.
Portal* WorldInteraction::add_portal(Node3D& parent, std::string label, std::string subtitle, glm::vec3 color,
                                     bool arch, glm::vec3 pos, std::function<void()> action) {
  auto pt = std::make_unique<Portal>();
  pt->hero = &p_.hero;
  pt->sounds = p_.services.sounds;
  pt->label_text = std::move(label);
  pt->subtitle = std::move(subtitle);
  pt->color = color;
  pt->arch = arch;
  pt->action = std::move(action);
  pt->set_position(pos);
  return parent.add_child(std::move(pt));
}

void WorldInteraction::build_crypt_portal(Node3D& parent) {
  const terrain::World& w = p_.streaming.vox->world();
  // Cells are (x, z) pairs, so e.y is a world z. Adding 0.5 centres the portal in its cell and
  // adding 1.0 lifts it above the height read from the terrain.
  const glm::ivec2 e = ENTRANCE;
  add_portal(parent, "[F] Entrar na Cripta do Musgo", "Masmorra · 1–4 jogadores · Normal ou Mítica+",
             {0.6f, 0.4f, 1.0f}, true, {e.x + 0.5f, float(w.height_at(e.x, e.y)) + 1.0f, e.y + 0.5f}, [this] {
               // Tested when the portal is used, not when it is built. The action captures `this`,
               // so the portal must not be used after this part is gone.
               if (links.open_crypt) links.open_crypt();
               else logged("portal: a cripta não está disponível aqui", "Entrada indisponível: Cripta do Musgo");
             });
}

void WorldInteraction::build_home_portal(Node3D& parent) {
  const terrain::World& w = p_.streaming.vox->world();
  add_portal(parent, "[F] Pedra do Lar", "Sua casa · terreno da guilda", {0.45f, 0.85f, 0.45f}, false,
             {9.5f, float(w.height_at(9, 8)) + 1.0f, 8.5f}, [this] {
               if (links.open_house) links.open_house();
               else logged("portal: a casa não está disponível aqui", "Entrada indisponível: Pedra do Lar");
             });
}

void WorldInteraction::build_raid_portal(Node3D& parent) {
  const terrain::World& w = p_.streaming.vox->world();
  const glm::ivec2 m = terrain::RIFT_MONUMENT;
  // Stands 12 cells from the monument along +z. The height is read at that same cell, not at the
  // monument, as the ground may differ between them.
  add_portal(parent, "[F] Entrar no Coração da Fenda", "Raide · 10 jogadores · chefe: Arauto do Vazio",
             {0.7f, 0.4f, 1.0f}, true, {m.x + 0.5f, float(w.height_at(m.x, m.y + 12)) + 1.0f, m.y + 12.5f}, [this] {
               if (links.enter_raid) links.enter_raid();
               else logged("portal: a raide não está disponível aqui", "Entrada indisponível: Coração da Fenda");
             });
}

void WorldInteraction::build_deep_entrances(Node3D& parent) {
  terrain::World& w = p_.streaming.vox->world();
  for (const activities::DeepDungeonDef& d : activities::deep_dungeons()) {
    // The dry cell found near the wished entry, not the entry itself, is what gets stored, cleared
    // and used for the portal, so the three agree.
    const glm::ivec2 entry = dry_spot(w, d.entry);
    deep_entries[std::string(d.id)] = entry;
    // Chunks built later place no props there, and later searches avoid the cell.
    w.add_clear_zone({glm::dvec2(entry), 5.0});
    // Level 1 stands in when the dungeon's region id is not known.
    int low = 1;
    if (auto r = terrain::region_from_id(d.region)) low = terrain::region_info(*r).low;
    // Copies for the action to capture by value, since it runs long after this loop has ended.
    const std::string id(d.id), name(d.name);
    add_portal(parent, "[F] Entrar: " + name, "Masmorra de 4 andares · Titã no fim · Nv " + std::to_string(low) + "+",
               d.glow, true, {entry.x + 0.5f, float(w.height_at(entry.x, entry.y)) + 1.0f, entry.y + 0.5f},
               [this, id, name] {
                 if (links.enter_deep) links.enter_deep(id);
                 else logged("portal: " + id + " não está disponível aqui", "Entrada indisponível: " + name);
               });
  }
}

// ---- using things --------------------------------------------------------------------------------

std::vector<WorldInteractable*> WorldInteraction::interactables() const {
  std::vector<WorldInteractable*> out;
  // Outside the tree there are no groups to search, so the list is empty.
  if (!tree()) return out;
  for (Node* n : tree()->group(kInteractableGroup))
    if (auto* i = dynamic_cast<WorldInteractable*>(n)) out.push_back(i);
  return out;
}

void WorldInteraction::try_interact() {
  // choose_interact() sees only these flags and answers with an index, so each flag list must
  // match its object list entry for entry.
  std::vector<bool> npc_near, other_near;
  std::vector<Npc*> live;
  for (const Ref<Npc>& r : npcs)
    if (Npc* n = r.get()) {
      // Gone characters are skipped in both lists. With npcs [A, gone, C], index 1 means C in
      // `live` but the empty entry in `npcs`.
      live.push_back(n);
      npc_near.push_back(n->near_player());
    }
  // Fetched once and kept, so that the chosen index still refers to the same list.
  const std::vector<WorldInteractable*> others = interactables();
  for (WorldInteractable* i : others) other_near.push_back(i->near_player());
  const InteractChoice c = choose_interact(npc_near, other_near);
  if (c.kind == InteractChoice::Npc) talk(*live[c.index]);
  else if (c.kind == InteractChoice::Interactable) others[c.index]->interact();
}

void WorldInteraction::interact_with(Node* target) {
  // Characters are matched by pointer first because they open through talk(), with its quest and
  // window handling, instead of interact(). A null or unusable target falls through and does
  // nothing.
  for (const Ref<Npc>& r : npcs)
    if (r.get() == target && target) return talk(*r.get());
  if (auto* i = dynamic_cast<WorldInteractable*>(target)) i->interact();
}

std::string WorldInteraction::interact_label() const {
  if (!p_.hero.has_hero()) return "";
  // Characters come before interactables, and the first one in reach gives the word.
  for (const Ref<Npc>& r : npcs)
    if (Npc* n = r.get(); n && n->near_player()) return std::string(npc_verb(n->role));
  for (WorldInteractable* i : interactables())
    if (i->near_player()) return std::string(interactable_verb(i->label(), i->action_name()));
  return "";
}

// Writes one text to the log and another to the player's HUD. Both the HUD getter and the HUD it
// returns may be missing; the log line is written regardless.
void WorldInteraction::logged(const std::string& console, const std::string& shown) {
  log::printf("%s", console.c_str());
  if (Hud* h = p_.hud ? p_.hud() : nullptr) h->log_msg(shown);
}

void WorldInteraction::talk(Npc& n) {
  Hud* h = p_.hud ? p_.hud() : nullptr;
  const TalkOpens opens = talk_opens(n.role);
  // Reported before the HUD test, so a talk counts for quests even when there is no window to show
  // it.
  if (opens == TalkOpens::Dialog && quests) quests->on_talk(n.npc_id);
  if (!h) return;
  // The window of the role, when the HUD holds it; otherwise what it would open is logged and the
  // character greets (its line is looked up in the voice table, never built from the id).
  struct Opening {
    HudWin win;
    const char* what;
    // Null for the dialog, whose opener needs the character's id and so does not fit this
    // signature; the code below calls open_dialog() in that case.
    void (Hud::*open)();
  };
  Opening o{};
  switch (opens) {
    case TalkOpens::Shop: o = {HudWin::windows, "loja do mercador", &Hud::open_shop}; break;
    case TalkOpens::Forge: o = {HudWin::forge_ui, "forja", &Hud::open_forge}; break;
    case TalkOpens::Auction: o = {HudWin::auction_ui, "casa de leilões", &Hud::open_auction}; break;
    case TalkOpens::Arena: o = {HudWin::arena_ui, "arena", &Hud::open_arena}; break;
    case TalkOpens::Dialog: o = {HudWin::dialog_ui, "diálogo", nullptr}; break;
  }
  if (h->window(o.win)) {
    if (o.open) (h->*o.open)();
    else h->open_dialog(n.npc_id);
    return;
  }
  logged("interação: " + n.npc_id + " abriria a janela de " + o.what, n.npc_name + ": janela de " + o.what);
  if (auto line = data::character_voice(n.npc_id, data::kVoiceGreet))
    if (services::Sounds* s = p_.services.sounds) s->voice(*line);
}

// Projects every character and interactable onto the canvas, lets pick_tap() choose one, then uses
// it if it is near or sends the hero toward it.
bool WorldInteraction::tap_at(glm::vec2 canvas_pos, glm::vec2 canvas_size) {
  render::Camera3D* cam = p_.rig.camera;
  render::RenderTarget* rt = p_.target ? p_.target() : nullptr;
  if (!cam || !rt || !p_.hero.has_hero()) return false;
  const glm::vec2 rt_size(rt->size());
  if (rt_size.x <= 0.0f || rt_size.y <= 0.0f) return false;
  // Scales render-target pixels to canvas pixels. A 1920-wide canvas over a 960-wide target gives
  // 2, so a point at pixel 300 is compared with the tap at 600.
  const glm::vec2 k = canvas_size / rt_size;
  std::vector<Node3D*> nodes;
  std::vector<TapCandidate> cands;
  const glm::vec3 cam_pos = cam->global_position(), fwd = cam->forward();
  auto add = [&](Node3D* n) {
    TapCandidate c;
    c.usable = n && n->is_inside_tree() && n->is_visible_in_tree();
    if (c.usable) {
      // Aims 0.9 above the node's origin, so a tap on the body counts rather than one at the feet.
      c.aim = n->global_position() + glm::vec3(0.0f, 0.9f, 0.0f);
      // A point behind the camera, or level with it, has no meaningful place on the screen, so it
      // is flagged and not projected.
      c.behind = glm::dot(c.aim - cam_pos, fwd) <= 0.0f;
      if (!c.behind) c.canvas = cam->world_to_pixel(c.aim, rt->size()) * k;
    }
    // Unusable entries are pushed too, null ones included, because the picked index must mean the
    // same thing in `nodes` and `cands`.
    nodes.push_back(n);
    cands.push_back(c);
  };
  for (const Ref<Npc>& r : npcs) add(r.get());
  for (WorldInteractable* i : interactables()) add(dynamic_cast<Node3D*>(i));
  const auto pick = pick_tap(cands, canvas_pos, p_.hero.position());
  if (!pick) return false;
  Node3D* t = nodes[*pick];
  // Both characters and portals can answer near_player() through this cast. A target out of reach
  // is walked to, and the tap counts as taken either way.
  auto* use = dynamic_cast<actors::Interactable*>(t);
  if (use && use->near_player()) interact_with(t);
  else if (actors::HeroBody* b = p_.hero.body()) b->walk_to(t);
  return true;
}

Npc* WorldInteraction::npc(const std::string& id) const {
  for (const Ref<Npc>& r : npcs)
    if (Npc* n = r.get(); n && n->npc_id == id) return n;
  return nullptr;
}

std::optional<glm::vec3> WorldInteraction::npc_position(const std::string& id) const {
  if (Npc* n = npc(id)) return n->global_position();
  return std::nullopt;
}

std::optional<glm::vec3> WorldInteraction::quest_target() const {
  // Nothing registered and nothing tracked look the same to callers: no value.
  return p_.parts.quest_target ? p_.parts.quest_target() : std::nullopt;
}

// ---- markers, waypoint and quest arrow -----------------------------------------------------------

void WorldInteraction::step_markers(double delta) {
  marker_acc_ += delta;
  if (marker_acc_ < 0.5) return;
  // Restarts from zero and drops the excess: steps of 0.3 s refresh at 0.6, and the next count
  // begins at 0, not 0.1.
  marker_acc_ = 0.0;
  for (const Ref<Npc>& r : npcs)
    if (Npc* n = r.get())
      n->set_marker(quests && talk_opens(n->role) == TalkOpens::Dialog ? quests->marker_for(n->npc_id) : "");
}

// Moves the mark if there is one. The nodes are built on the first call and reused later; after
// clear_waypoint() they stay hidden until update_waypoint() shows them again.
void WorldInteraction::set_waypoint(glm::vec2 p) {
  const terrain::World& w = p_.streaming.vox->world();
  // p.y is the world z. Floor matters for negative points: -0.5 lies in cell -1, while a plain int
  // cast would give cell 0.
  p_.waypoint = glm::vec3(p.x, float(w.height_at(int(std::floor(p.x)), int(std::floor(p.y)))) + 1.0f, p.y);
  if (!way_arrow) {
    way_arrow = top_level_mesh(this, arrow_mesh(WAY_COL), "WayArrow");
    way_dist = distance_label(this, "WayDist", lightened(WAY_COL, 0.3f));
    auto beam_mat = render::make_unshaded({WAY_COL, 0.4f}, render::Blend::Alpha);
    beam_mat->cast_shadow = false;
    way_beam = top_level_mesh(this, render::Mesh::from_data(render::mesh_box({0.35f, 40.0f, 0.35f}), beam_mat), "WayBeam");
  }
  way_beam->set_position(*p_.waypoint + glm::vec3(0.0f, 19.0f, 0.0f));
  if (Hud* h = p_.hud ? p_.hud() : nullptr)
    h->log_msg("Ponto marcado no mapa: siga a seta verde-água.", {WAY_COL, 1.0f});
}

void WorldInteraction::clear_waypoint() {
  p_.waypoint.reset();
  // Must be hidden here, because update_waypoint() returns at once when no point is set and would
  // leave them on screen.
  if (way_arrow) way_arrow->hide();
  if (way_dist) way_dist->hide();
  if (way_beam) way_beam->hide();
}

void WorldInteraction::step_guides(double delta) {
  now_ms_ += delta * 1000.0;
  update_waypoint(now_ms_);
  update_quest_arrow(now_ms_);
}

void WorldInteraction::update_waypoint(double now_ms) {
  if (!p_.waypoint || !way_arrow || !p_.hero.has_hero()) return;
  const glm::vec3 hero = p_.hero.position();
  glm::vec3 to = *p_.waypoint - hero;
  to.y = 0.0f;
  const float d = glm::length(to);
  const actors::HeroState* hs = p_.hero.hero_state();
  // A missing hero state counts as alive.
  const bool alive = !hs || hs->alive;
  const bool open_world = !p_.place.in_dungeon;
  // In a dungeon the point is kept but all three guides are hidden, so they come back once the
  // hero is outside again.
  const bool show = open_world && alive && d > 3.0f;
  way_arrow->set_visible(show);
  way_dist->set_visible(show);
  way_beam->set_visible(open_world);
  // Arrival at 4 comes before the arrow's own limit of 3, so at 3.5 the arrow just made visible is
  // hidden again by clear_waypoint() in the same step.
  if (open_world && d <= 4.0f) {
    if (Hud* h = p_.hud ? p_.hud() : nullptr) h->message("Você chegou ao ponto marcado", 2.5);
    clear_waypoint();
    return;
  }
  if (!show) return;
  // One swing takes about 1050 ms (2 pi / 0.006) and moves 0.08 each way. The 1.5 shifts it
  // against the quest arrow, so the two do not bob in step.
  const double bob = std::sin(now_ms * 0.006 + 1.5) * 0.08;
  // `d` is above 4 here, so the division cannot meet zero.
  place_guide(way_arrow, way_dist, hero, to / d, d, 2.3f, 0.14f, 3.4f, 1.1f, bob);
}

// Needed once before the quest arrow can appear; further calls do nothing. Both nodes start hidden
// until update_quest_arrow() finds a target.
void WorldInteraction::setup_quest_arrow() {
  if (quest_arrow) return;
  quest_arrow = top_level_mesh(this, arrow_mesh(QUEST_ARROW_COL), "QuestArrow");
  quest_dist = distance_label(this, "QuestDist", {1.0f, 0.88f, 0.5f});
  quest_arrow->hide();
  quest_dist->hide();
}

void WorldInteraction::update_quest_arrow(double now_ms) {
  if (!quest_arrow) return;
  // Asked anew each step, so the arrow follows a change of target without being told. There is no
  // dungeon test as for the waypoint: any target given is pointed at.
  const std::optional<glm::vec3> t = quest_target();
  const actors::HeroState* hs = p_.hero.hero_state();
  if (!t || !p_.hero.has_hero() || (hs && !hs->alive)) {
    quest_arrow->hide();
    quest_dist->hide();
    return;
  }
  const glm::vec3 hero = p_.hero.position();
  glm::vec3 to = *t - hero;
  to.y = 0.0f;
  const float d = glm::length(to);
  const bool show = d > 3.0f;
  quest_arrow->set_visible(show);
  quest_dist->set_visible(show);
  if (!show) return;
  const double bob = std::sin(now_ms * 0.006) * 0.08;
  // Drawn closer to the hero than the waypoint arrow, 1.9 against 2.3.
  place_guide(quest_arrow, quest_dist, hero, to / d, d, 1.9f, 0.12f, 2.7f, 0.5f, bob);
}

void WorldInteraction::step_keys() {
  const services::Controls* c = p_.services.controls;
  if (!c || !c->just_pressed("interact")) return;
  // An open window keeps the key from also acting on the world behind it.
  if (Hud* h = p_.hud ? p_.hud() : nullptr; h && h->ui_open()) return;
  try_interact();
}

}  // namespace vo::world
