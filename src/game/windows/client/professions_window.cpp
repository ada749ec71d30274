/*
 * Builds and runs the window where the hero learns and forgets production professions, crafts from
 * recipes, and uses consumables and the cart. `refresh` throws the rows away and rebuilds them
 * from the hero's state: the materials beside the list, then the current tab, each row placed at
 * the running height `y_`. The buttons call the actions near the end, which change the hero
 * through the `actors` rules, set the status line and mostly finish with another `refresh`. Since
 * that can remove the very button being pressed, old rows wait in `retired_` until `update` frees
 * them.
 */
#include "game/windows/client/professions_window.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "game/actors/hero_body.h"
#include "game/actors/hero_rules.h"
#include "game/data/professions.h"
#include "game/data/text_format.h"
#include "game/ui/client/pixel_label.h"
#include "game/world/client/world_hub.h"
#include "platform/input/input.h"

namespace vo::windows {
namespace {

using world::GOLD;
using world::INK;
using world::QUIET;

constexpr glm::vec4 kBody{0.14f, 0.1f, 0.07f, 1.0f};
constexpr glm::vec4 kBronze{0.55f, 0.45f, 0.28f, 1.0f};
constexpr glm::vec4 kKnownBar{0.5f, 0.85f, 1.0f, 1.0f};
constexpr glm::vec4 kOtherBar{0.45f, 0.45f, 0.48f, 1.0f};
constexpr glm::vec4 kCostOk{0.6f, 0.9f, 0.6f, 1.0f};
constexpr glm::vec4 kCostShort{0.9f, 0.55f, 0.5f, 1.0f};
constexpr glm::vec4 kEffect{0.6f, 1.0f, 0.6f, 1.0f};
constexpr glm::vec3 kCraftBurst{1.0f, 0.85f, 0.4f};
constexpr const char* kTabs[] = {"Profissões", "Fabricar", "Bolsa"};
constexpr const char* kGreeting = "Coleta é livre para todos; escolha até 2 profissões de produção.";
// The row buttons span 430 to 546, inside the 560-wide list and clear of the skill bars, which end
// at 390.
constexpr float kListW = 560.0f, kRowButtonX = 430.0f, kRowButtonW = 116.0f;

std::string num(int64_t v) { return data::whole(v); }

bool chosen(const actors::HeroState& h, std::string_view id) {
  return std::find(h.prod_chosen.begin(), h.prod_chosen.end(), id) != h.prod_chosen.end();
}

// The tab and profession toggles: pressed shows as the gold-framed, lit face.
void set_toggled(ui::Button& b, bool on) {
  b.normal = on ? ui::Style{{0.34f, 0.25f, 0.12f, 0.98f}, GOLD, 2.0f, 4.0f}
                : ui::Style{{0.12f, 0.11f, 0.14f, 0.95f}, kBronze, 1.0f, 4.0f};
  // A pressed toggle keeps its lit face under the pointer; the others gain a gold border and a
  // lighter fill.
  b.hover_style = on ? b.normal : ui::Style{{0.18f, 0.16f, 0.2f, 0.95f}, GOLD, 1.0f, 4.0f};
  b.text_style.color = on ? glm::vec4(1.0f, 0.9f, 0.55f, 1.0f) : INK;
}

}  // namespace

// Whole seconds left as minutes and two-digit seconds: 125 -> "2:05".
std::string minutes_left(double t) {
  // Negative times count as zero, giving "0:00", and fractions are cut, so 59.9 gives "0:59".
  // Hours are not split off: 3725 seconds read "62:05".
  const int64_t s = std::max<int64_t>(0, data::trunc_whole(t));
  const int64_t sec = s % 60;
  return num(s / 60) + ":" + (sec < 10 ? "0" : "") + num(sec);
}

ProfessionsWindow::ProfessionsWindow() : HudWindow("ProfessionsWindow"), rng_(uint64_t(std::random_device{}())) {
  size = kSize;
  mouse_filter = ui::MouseFilter::Stop;
  title_ = add<gameui::PixelLabel>("Title", "PROFISSÕES", 3.0f);
  title_->pos = {20, 14};
  title_->set_color(GOLD);
  close_ = add<ui::Button>("close", "Fechar");
  close_->set_rect({kSize.x - 116.0f, 12.0f}, {100.0f, 30.0f});
  close_->pressed = [this] { visible = false; };
  for (int i = 0; i < 3; ++i) {
    auto* b = add<ui::Button>("tab_" + std::to_string(i), kTabs[i]);
    b->set_rect({20.0f + 148.0f * float(i), 52.0f}, {140.0f, 32.0f});
    b->pressed = [this, i] {
      tab = i;
      refresh();
    };
    tabs_.push_back(b);
  }
  list_ = add<ui::ScrollArea>("List");
  list_->set_rect({20, 96}, {kListW, 420});
  mats_panel_ = add<ui::Panel>("MaterialsPanel", ui::Style{{0.08f, 0.06f, 0.05f, 0.9f}, {0.35f, 0.28f, 0.18f, 1.0f}, 1.0f, 4.0f});
  mats_panel_->set_rect({600, 96}, {260, 420});
  mats_ = mats_panel_->add<ui::Widget>("Materials");
  mats_->set_rect({10, 8}, {240, 404});
  status_ = add<ui::Label>("Status", "", ui::TextStyle{14, GOLD, {0.02f, 0.02f, 0.03f, 1.0f}, 2});
  status_->set_rect({20, 528}, {840, 22});
  status_->clip = true;
}

// Null until the window has a world; the builders and actions stop on a null hero.
actors::HeroState* ProfessionsWindow::hero() const { return world_ ? world_->hero().hero_state() : nullptr; }

actors::HeroEvents& ProfessionsWindow::events() const {
  return world_ ? world_->hero().hero_events() : actors::quiet_events();
}

void ProfessionsWindow::set_status(std::string text) { status_->set_text(std::move(text)); }

void ProfessionsWindow::toggle() {
  visible = !visible;
  if (!visible) return;
  // Each opening puts the greeting back, replacing the result of the last action.
  set_status(kGreeting);
  refresh();
}

void ProfessionsWindow::open() {
  if (!visible) toggle();
}

void ProfessionsWindow::open_tab(int t) {
  // Set before the window is shown, since `toggle` builds whichever tab is current. Numbers out of
  // range go to the nearest tab: 7 opens the bag, -1 the professions.
  tab = std::clamp(t, 0, 2);
  if (visible) refresh();
  else toggle();
}

ui::Widget* ProfessionsWindow::find(const std::string& name) const {
  // Walks the tree with its own stack, taking the last child first, so of several siblings with
  // one name (the headings share theirs) the last is found. The window itself never matches, and
  // retired rows are no longer in the tree.
  std::vector<const ui::Widget*> todo{this};
  while (!todo.empty()) {
    const ui::Widget* w = todo.back();
    todo.pop_back();
    if (w != this && w->name == name) return const_cast<ui::Widget*>(w);
    for (const auto& c : w->children()) todo.push_back(c.get());
  }
  return nullptr;
}

// ---- building -----------------------------------------------------------------------------------

ui::Label* ProfessionsWindow::line(const std::string& name, const std::string& text, glm::vec4 color, int size,
                                   float x, float width) {
  auto* l = list_->content()->add<ui::Label>(name, text, ui::TextStyle{size, color, {0.02f, 0.02f, 0.03f, 1.0f}, 2});
  l->set_wrap(true);
  // The width has to be set before measuring, because it decides where the text wraps and so how
  // tall the label becomes.
  l->set_rect({x, y_}, {width, 0.0f});
  l->size.y = l->min_size().y;
  y_ += l->size.y + 2.0f;
  return l;
}

ui::Label* ProfessionsWindow::heading(const std::string& text) {
  gap(6.0f);
  ui::Label* l = line("Heading", text, GOLD, 17, 4.0f, kListW - 20.0f);
  l->set_style({17, GOLD, {0.02f, 0.02f, 0.03f, 1.0f}, 2, {0, 0, 0, 0}, {1, 1}, true});
  gap(4.0f);
  return l;
}

ui::Button* ProfessionsWindow::row_button(const std::string& name, const std::string& text, float top, bool disabled,
                                          std::function<void()> act) {
  auto* b = list_->content()->add<ui::Button>(name, text);
  b->set_rect({kRowButtonX, top + 2.0f}, {kRowButtonW, 30.0f});
  b->disabled = disabled;
  // The closure belongs to the button it captures, so `b` is valid whenever it runs. It checks
  // `disabled` itself before acting.
  b->pressed = [b, act = std::move(act)] {
    if (!b->disabled) act();
  };
  // Keeps the next row below the button even when this row's text is short: with `top` at 100 the
  // button covers 102 to 132 and `y_` ends at 136 or more.
  y_ = std::max(y_, top + 36.0f);
  return b;
}

void ProfessionsWindow::refresh() {
  for (int i = 0; i < int(tabs_.size()); ++i) set_toggled(*tabs_[size_t(i)], i == tab);
  // The old rows are kept until the next frame: the button being pressed may be among them.
  for (ui::Widget* from : {list_->content(), mats_})
    while (!from->children().empty()) retired_.push_back(from->remove_child(from->children().front().get()));
  y_ = 4.0f;
  const actors::HeroState* h = hero();
  // Without a hero both lists stay empty.
  if (!h) return;
  build_materials(*h);
  if (tab == 0) build_professions(*h);
  else if (tab == 1) build_crafting(*h);
  else build_bag(*h);
  list_->content()->size = {kListW, y_ + 8.0f};
  // Applies the current scroll position again now that the content has its new height, so a
  // rebuild keeps the player's place in the list.
  list_->scroll_to(list_->scroll());
}

void ProfessionsWindow::build_materials(const actors::HeroState& h) {
  const ui::TextStyle head{17, GOLD, {0.02f, 0.02f, 0.03f, 1.0f}, 2, {0, 0, 0, 0}, {1, 1}, true};
  auto* t = mats_->add<ui::Label>("Heading", "Materiais", head);
  t->autosize = true;
  // A height of its own, apart from `y_`: this column stands beside the list and is rebuilt
  // whatever the tab.
  float y = 28.0f;
  bool any = false;
  for (const data::MaterialDef& m : data::materials()) {
    const int64_t n = actors::mat_count(h, m.id);
    if (n <= 0) continue;
    any = true;
    const glm::vec4 c = ui::lightened(glm::vec4(m.color, 1.0f), 0.2f);
    auto* l = mats_->add<ui::Label>("mat_" + std::string(m.id), data::fill("%s  ×%d", {m.name, num(n)}),
                                     ui::TextStyle{14, c, {0.02f, 0.02f, 0.03f, 1.0f}, 2});
    l->set_rect({0, y}, {240, 20});
    y += 22.0f;
  }
  if (!any) {
    auto* l = mats_->add<ui::Label>("MaterialsHint", "Nenhum ainda. Mine veios, colha ervas e cace feras.",
                                     ui::TextStyle{14, QUIET, {0.02f, 0.02f, 0.03f, 1.0f}, 2});
    l->set_wrap(true);
    l->set_rect({0, y}, {240, 60});
  }
}

void ProfessionsWindow::build_professions(const actors::HeroState& h) {
  auto row = [&](std::string_view id, bool production) {
    const data::ProfessionDef* p = data::find_profession(id);
    if (!p) return;
    // Gathering professions are always known; a production one only once chosen. The unknown ones
    // show their name without figures and a grey bar.
    const bool known = !production || chosen(h, id);
    const int skill = actors::prof_skill(h, id);
    const float top = y_;
    if (known)
      line("name_" + std::string(id), data::fill("%s   %d/%d", {p->name, num(skill), num(data::kMaxSkill)}), INK, 15);
    else
      line("name_" + std::string(id), std::string(p->name), QUIET, 15);
    auto* bar = list_->content()->add<ui::Bar>("bar_" + std::string(id), known ? kKnownBar : kOtherBar);
    bar->set_rect({10, y_ + 1.0f}, {380, 8});
    bar->max_value = data::kMaxSkill;
    bar->value = skill;
    y_ += 12.0f;
    line("desc_" + std::string(id), std::string(p->desc), QUIET, 13);
    if (production) {
      const std::string sid(id);
      if (chosen(h, id))
        row_button("forget_" + sid, "Esquecer", top, false, [this, sid] { forget(sid); });
      else
        row_button("learn_" + sid, "Aprender", top, int(h.prod_chosen.size()) >= data::kMaxProduction,
                   [this, sid] { learn(sid); });
    }
    gap(8.0f);
  };
  heading("Coleta (livre)");
  for (std::string_view id : data::gather_professions()) row(id, false);
  heading(data::fill("Produção  (%d/%d)", {num(int64_t(h.prod_chosen.size())), num(data::kMaxProduction)}));
  for (std::string_view id : data::production_professions()) row(id, true);
}

void ProfessionsWindow::build_crafting(const actors::HeroState& h) {
  if (h.prod_chosen.empty()) {
    line("CraftHint", "Aprenda uma profissão de produção na aba Profissões.", QUIET, 15, 10.0f, 520.0f);
    return;
  }
  // The profession shown last may have been forgotten since, so the first chosen one takes over.
  // The list is not empty here, as that case returned above.
  if (!chosen(h, craft_prof)) craft_prof = h.prod_chosen.front();
  // The chosen professions in the order learned.
  float x = 10.0f;
  for (const std::string& id : h.prod_chosen) {
    const data::ProfessionDef* p = data::find_profession(id);
    auto* b = list_->content()->add<ui::Button>("prof_" + id,
                                                data::fill("%s (%d)", {p ? p->name : id, num(actors::prof_skill(h, id))}));
    b->set_rect({x, y_}, {250.0f, 32.0f});
    set_toggled(*b, id == craft_prof);
    b->pressed = [this, id] {
      craft_prof = id;
      refresh();
    };
    // Buttons are 250 wide with 8 between them, so two take 10 to 518 of the list's 560.
    x += 258.0f;
  }
  y_ += 40.0f;
  const int skill = actors::prof_skill(h, craft_prof);
  for (const data::RecipeDef* r : data::recipes_of(craft_prof)) {
    const float top = y_;
    const bool skilled = skill >= r->skill;
    const bool mats = actors::has_mats(h, r->cost);
    const std::string rid(r->id);
    std::string name(r->name);
    // The skill a recipe asks for is shown only while the hero falls short of it.
    if (!skilled) name += data::fill("   (perícia %d)", {num(r->skill)});
    line("recipe_" + rid, name, skilled ? INK : QUIET, 15);
    line("cost_" + rid, data::cost_text(r->cost), mats ? kCostOk : kCostShort, 13);
    std::string desc;
    if (r->out == data::RecipeDef::Out::Item) desc = "Equipamento do seu nível; raridade melhora com a perícia.";
    else if (r->out == data::RecipeDef::Out::Cart) desc = "+45% de velocidade fora de combate (montar/desmontar na Bolsa).";
    else if (const data::UseDef* u = data::find_use(r->target)) desc = std::string(u->desc);
    line("desc_" + rid, desc, QUIET, 13);
    const bool owned = r->out == data::RecipeDef::Out::Cart && h.has_cart;
    // Three things block crafting: a cart the hero already has, too little skill, or missing
    // materials. The label changes only for the cart; the grey name and the red cost show the
    // other two.
    row_button("craft_" + rid, owned ? "Já possui" : "Fabricar", top, owned || !skilled || !mats,
               [this, rid] { make(rid); });
    gap(8.0f);
  }
}

void ProfessionsWindow::build_bag(const actors::HeroState& h) {
  heading("Consumíveis");
  bool any = false;
  for (const auto& [id, n] : h.consumables) {
    // Entries can remain with a count of zero; they get no row and do not keep the hint below from
    // showing.
    if (n <= 0) continue;
    any = true;
    const data::UseDef* u = data::find_use(id);
    const float top = y_;
    line("item_" + id, data::fill("%s  ×%d", {u ? u->name : std::string_view(id), num(n)}), INK, 15);
    line("desc_" + id, u ? std::string(u->desc) : std::string(), QUIET, 13);
    // The handler keeps its own copy of the id, so it does not rely on the entry in `consumables`
    // when the item is used.
    const std::string cid = id;
    row_button("use_" + id, "Usar", top, false, [this, cid] { use(cid); });
    gap(8.0f);
  }
  if (!any) line("BagHint", "Nenhum. Fabrique elixires, comidas e engenhocas.", QUIET, 14, 10.0f, 520.0f);
  heading("Efeitos ativos");
  if (h.buffs.empty()) line("EffectsHint", "Nenhum (um de comida e um de elixir por vez).", QUIET, 14, 10.0f, 520.0f);
  for (const actors::TimedBuff& b : h.buffs)
    line("effect_" + b.slot, data::fill("%s — %s", {b.name, minutes_left(b.t)}), kEffect, 14, 10.0f, 520.0f);
  // The vehicle section comes last, so a hero without a cart ends the tab here.
  if (!h.has_cart) return;
  heading("Veículo");
  auto* b = list_->content()->add<ui::Button>("cart", h.cart_on ? "Desmontar da Carroça de Éter" : "Montar na Carroça de Éter");
  b->set_rect({10, y_}, {520, 34});
  b->pressed = [this] { cart(); };
  y_ += 40.0f;
}

// ---- actions ------------------------------------------------------------------------------------

void ProfessionsWindow::learn(const std::string& id) {
  actors::HeroState* h = hero();
  if (!h) return;
  if (actors::learn_profession(*h, id)) {
    const data::ProfessionDef* p = data::find_profession(id);
    set_status(data::fill("Você aprendeu %s.", {p ? p->name : id}));
    // The crafting tab will open on the profession just learned. When learning is refused, both
    // this and the status stay as they were.
    craft_prof = id;
  }
  refresh();
}

void ProfessionsWindow::forget(const std::string& id) {
  actors::HeroState* h = hero();
  if (!h) return;
  // `craft_prof` is left alone even if it names this profession; `build_crafting` picks another
  // when it next runs.
  actors::forget_profession(*h, id);
  const data::ProfessionDef* p = data::find_profession(id);
  set_status(data::fill("Você esqueceu %s (perícia zerada).", {p ? p->name : id}));
  refresh();
}

void ProfessionsWindow::make(const std::string& rid) {
  actors::HeroState* h = hero();
  if (!h) return;
  // `craft` returns the name of what was made, or an empty string on failure, which decides
  // between the two messages.
  const std::string made = actors::craft(*h, rid, rng_, events());
  if (!made.empty()) {
    set_status("Fabricado: " + made);
    events().burst(10, kCraftBurst, 1.0, 0.8);
  } else {
    set_status("Não foi possível (mochila cheia?).");
  }
  refresh();
}

void ProfessionsWindow::use(const std::string& id) {
  actors::HeroState* h = hero();
  if (!h) return;
  // The hero's body places the turret and throws the bomb; the other consumables are buffs.
  actors::HeroBody* body = world_->hero().body();
  // Without a body the item goes straight to the hero's rules.
  const bool used = body ? body->use_item(id) : actors::use_consumable(*h, id, events());
  if (used) {
    const data::UseDef* u = data::find_use(id);
    set_status(data::fill("Usou: %s", {u ? u->name : std::string_view(id)}));
    // The player sees the bomb and the turret at work.
    if (id == "bomba" || id == "torreta") visible = false;
  }
  refresh();
}

void ProfessionsWindow::cart() {
  actors::HeroState* h = hero();
  if (!h) return;
  actors::toggle_cart(*h, events());
  // The window closes, so no rebuild is needed; `toggle` refreshes at the next opening.
  visible = false;
}

// ---- frame --------------------------------------------------------------------------------------

void ProfessionsWindow::update(double) {
  // By the next frame the press that removed these rows has returned, so their closures are no
  // longer running and can be destroyed.
  retired_.clear();
  // Centred anew each frame, so the window follows a change of the layer's size; rounding keeps it
  // at whole units, an offset of 210.3 becoming 210.
  if (const ui::Layer* l = layer()) pos = glm::round((l->size() - size) * 0.5f);
  if (!world_) return;
  if (const services::Controls* c = world_->services().controls; c && c->just_pressed(input::kCancel)) visible = false;
}

void ProfessionsWindow::draw(ui::Painter& p) { p.panel({0, 0}, size, {kBody, kBronze, 2.0f, 6.0f}); }

}  // namespace vo::windows
