/*
 * Builds and runs the hero's inventory window: equipment slots around a turning preview, the bag,
 * the purse and an optional merchant panel beside them. The constructor makes the widgets once,
 * and `bind` then fills the links through which the window reaches the hero, the log, sounds and
 * input. Clicks change the hero's state directly, passing the hero's events along, and end in
 * `refresh`, which repaints the slots from that state. Two flags say which panels show, and the
 * trash mode changes what a bag click means. Each update places the panels for the current screen.
 */
#include "game/windows/client/inventory_window.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "game/data/forge.h"
#include "game/data/game_data.h"
#include "game/data/text_format.h"
#include "game/world/client/world_hub.h"
#include "platform/input/input.h"
#include "platform/ui/layer.h"

namespace vo::windows {

namespace {

constexpr glm::vec4 kFrameBg{0.06f, 0.09f, 0.16f, 0.97f};
constexpr glm::vec4 kFrameGold{0.9f, 0.7f, 0.32f, 1.0f};
constexpr glm::vec4 kViolet{0.62f, 0.4f, 1.0f, 1.0f};
constexpr glm::vec4 kEmptyBorder{0.3f, 0.34f, 0.45f, 1.0f};
constexpr glm::vec4 kEmptyBg{0.07f, 0.09f, 0.15f, 0.95f};
constexpr glm::vec4 kRedBg{0.12f, 0.05f, 0.06f, 0.95f};
constexpr glm::vec4 kRedBorder{0.7f, 0.25f, 0.22f, 1.0f};
constexpr glm::vec4 kPickBg{0.35f, 0.06f, 0.05f, 0.95f};
constexpr glm::vec4 kPickBorder{1.0f, 0.3f, 0.25f, 1.0f};
constexpr glm::vec4 kDestroyed{1.0f, 0.55f, 0.45f, 1.0f};
constexpr float kSlot = 58.0f;
// The tooltip's width is the text width plus a margin of 12 on either side.
constexpr float kTipWidth = 294.0f, kTipText = 270.0f;
constexpr int kTipFont = 13;

ui::Style box(glm::vec4 bg, glm::vec4 border, float width, float radius) { return {bg, border, width, radius}; }

}  // namespace

// ---- the pressable widgets ----

PressTarget::PressTarget(std::string name) : ui::Widget(std::move(name)) {
  mouse_filter = ui::MouseFilter::Stop;
  cursor = ui::Cursor::Hand;
}

// Returns true when the event was about hovering and has been dealt with, so that the caller stops
// there; the callback gets the new hover state.
bool PressTarget::track_hover(const ui::UiEvent& e) {
  if (!ui::track_hover(e, hover, down)) return false;
  if (hovered) hovered(hover);
  return true;
}

// ---- the slot button ----

ItemSlot::ItemSlot() : PressTarget("ItemSlot") {
  icon = add<gameui::ItemIcon>();
}

void ItemSlot::on_event(ui::UiEvent& e) {
  if (track_hover(e)) return;
  switch (e.type) {
    case ui::UiEvent::PointerDown:
      e.consumed = true;
      // The left button only arms the slot here and acts on release; the right button acts at
      // once, on the press.
      if (e.button == 1) down = true;
      else if (e.button == 3 && clicked) clicked(3);
      return;
    case ui::UiEvent::PointerUp:
      e.consumed = true;
      if (e.button == 1 && down) {
        // Disarmed before the callback runs. A release outside the slot calls nothing, so a press
        // can be abandoned by dragging away.
        down = false;
        if (contains(e.pos) && clicked) clicked(1);
      }
      return;
    default:
      return;
  }
}

void ItemSlot::draw(ui::Painter& p) {
  ui::Style st = look;
  // Red slots skip the hover look, so the thick border of the item picked for destruction stays as
  // it is under the pointer.
  if ((hover || down) && !red) {
    st.bg = ui::lightened(st.bg, 0.08f);
    st.border = ui::lightened(st.border, 0.25f);
    st.border_width = 2.0f;
  }
  p.panel({0, 0}, size, st);
}

// ---- the tooltip ----

ItemTooltip::ItemTooltip() : ui::Widget("ItemTooltip") {
  // The tooltip sits near the pointer, so it must not take pointer events from the slots under it.
  mouse_filter = ui::MouseFilter::Ignore;
  visible = false;
  size = {kTipWidth, 22.0f};
}

void ItemTooltip::set_lines(std::vector<TipLine> lines) {
  lines_ = std::move(lines);
  spans_.clear();
  for (size_t i = 0; i < lines_.size(); ++i) {
    ui::Span s;
    // All lines are laid out as one text, so each but the last carries a line break: three lines
    // hold two breaks.
    s.text = lines_[i].text + (i + 1 < lines_.size() ? "\n" : "");
    s.color = glm::vec4(lines_[i].color, 1.0f);
    s.bold = lines_[i].bold;
    s.colored = true;
    spans_.push_back(std::move(s));
  }
  dirty_ = true;
  // Laid out at once, because `show_tip` needs the new size to place the tooltip right after this
  // call.
  relayout();
}

// Lays the text out in real pixels for the layer's scale, then converts the height back to layout
// units. At scale 1.5 the font is 13 * 1.5 = 19.5, rounded to 20, and the wrap width is 405.
// Outside a layer it uses scale 1 and the shared atlas. It returns early unless the text or the
// scale has changed, so calling it every frame costs little.
void ItemTooltip::relayout() {
  ui::Layer* l = layer();
  const float sc = l ? l->scale() : 1.0f;
  if (!dirty_ && sc == laid_scale_) return;
  ui::GlyphAtlas& atlas = l ? l->atlas() : ui::GlyphAtlas::shared();
  lay_ = ui::layout_text(atlas, spans_, std::max(1, int(std::lround(float(kTipFont) * sc))), kTipText * sc);
  laid_scale_ = sc;
  dirty_ = false;
  // The extra 22 is the margin of 11 above and below the text.
  size = {kTipWidth, lay_.size.y / sc + 22.0f};
}

void ItemTooltip::update(double) { relayout(); }

void ItemTooltip::draw(ui::Painter& p) {
  relayout();
  p.panel({0, 0}, size, box({0.04f, 0.05f, 0.1f, 0.97f}, kFrameGold, 2.0f, 6.0f));
  ui::TextStyle st{kTipFont, {0.92f, 0.93f, 0.96f, 1.0f}};
  p.text(lay_, spans_, {12.0f, 11.0f}, st, 0.0f, kTipText);
}

// ---- the frame ----

WindowFrame::WindowFrame() : ui::Panel("WindowFrame", box(kFrameBg, kFrameGold, 3.0f, 8.0f)) {
  mouse_filter = ui::MouseFilter::Stop;
}

void WindowFrame::draw(ui::Painter& p) {
  // Painted from back to front: two translucent shadows shifted down and right, the frame over
  // them, then a small diamond inside each corner.
  p.panel({3.0f, 5.0f}, size + glm::vec2(4.0f, 4.0f), box({0, 0, 0, 0.22f}, {}, 0.0f, 12.0f));
  p.panel({3.0f, 5.0f}, size, box({0, 0, 0, 0.3f}, {}, 0.0f, 8.0f));
  p.panel({0, 0}, size, style);
  const float d = 4.0f, in = 9.0f;
  for (glm::vec2 c : {glm::vec2(in, in), glm::vec2(size.x - in, in), glm::vec2(in, size.y - in),
                      glm::vec2(size.x - in, size.y - in)})
    p.polygon({c + glm::vec2(0, -d), c + glm::vec2(d, 0), c + glm::vec2(0, d), c + glm::vec2(-d, 0)}, kViolet);
}

// ---- the window ----

InventoryWindow::InventoryWindow(Node& host)
    : world::HudWindow("InventoryWindow"), rng_(uint64_t(std::random_device{}())) {
  mouse_filter = ui::MouseFilter::Ignore;
  // The stage becomes a child of the host, not of this window, which only keeps a reference. It
  // must exist before `build`, which hands it to the preview widget.
  stage_ = Ref<frontend::DollStage>(host.add<frontend::DollStage>());
  build();
}

void InventoryWindow::build() {
  panel_ = add<WindowFrame>();
  panel_->size = kInventorySize;
  auto* title = place(panel_->add<gameui::PixelLabel>("Title", "INVENTÁRIO", 3.2f), {0, 16}, {kInventorySize.x, 29});
  title->align = 1;
  title->set_color(kFrameGold);
  auto* close = place(panel_->add<ui::Button>("Close", "✕"), {kInventorySize.x - 46.0f, 12}, {32, 32});
  close->pressed = [this] { close_all(); };

  place(panel_->add<ui::Panel>("Stage", box({0.02f, 0.03f, 0.07f, 0.85f}, {0.2f, 0.24f, 0.36f, 1.0f}, 1.0f, 6.0f)),
        {18, 52}, {474, 474});
  preview_ = place(panel_->add<frontend::StageView>(stage_.get()), {108, 54}, {294, 452});
  preview_->drives = true;
  auto* hint = place(panel_->add<ui::Label>("Hint", "Arraste o herói para girar",
                                            ui::TextStyle{12, world::QUIET, {0, 0, 0, 0.8f}, 2}),
                     {108, 500}, {294, 18});
  hint->align = 0.5f;

  auto make_slot = [this](glm::vec2 at) {
    auto* s = place(panel_->add<ItemSlot>(), at, {kSlot, kSlot});
    place(s->icon, {5, 5}, {kSlot - 10, kSlot - 10});
    return s;
  };
  // Fills one column of equipment slots, 76 units apart, so the third sits at y = 64 + 152 = 216.
  // `first` is where the column starts in `equip_`: the left column comes first and the right one
  // follows, an order `equip_slot` relies on.
  auto column = [&](std::span<const std::string_view> slots, float x, size_t first) {
    for (size_t i = 0; i < slots.size(); ++i) {
      const glm::vec2 at{x, 64.0f + 76.0f * float(i)};
      ItemSlot* s = make_slot(at);
      // An own copy of the id, captured by value, because the callbacks run long after this loop
      // has ended.
      const std::string id(slots[i]);
      s->icon->empty_kind = id;
      s->clicked = [this, id](int button) {
        if (button == 1) equip_click(id);
      };
      s->hovered = [this, id](bool on) {
        // The hero is looked up on every hover instead of being captured, since there may be none
        // yet.
        const actors::HeroState* h = hero();
        if (on && h) show_tip(h->equipment.get(id), plain_hint("Clique: desequipar"));
        else hide_tip();
      };
      equip_[first + i] = s;
      auto* cap = place(panel_->add<ui::Label>("Caption", slot_caption(id), ui::TextStyle{11, world::QUIET}),
                        at + glm::vec2(-12.0f, kSlot + 1.0f), {kSlot + 24.0f, 14});
      cap->align = 0.5f;
    }
  };
  column(kLeftSlots, 34.0f, 0);
  column(kRightSlots, 418.0f, std::size(kLeftSlots));

  auto* heading = place(panel_->add<gameui::PixelLabel>("Heading", "MOCHILA", 2.4f), {512, 60}, {200, 22});
  heading->set_color(kFrameGold);
  trash_btn_ = place(panel_->add<ui::Button>("Trash", "Destruir"), {796, 54}, {94, 28});
  trash_btn_->pressed = [this] { flip_trash(); };
  for (int i = 0; i < actors::BAG_SIZE; ++i) {
    // Six slots to a row, 64 units apart: index 8 falls in column 2 of row 1, at (640, 158).
    ItemSlot* s = make_slot({512.0f + 64.0f * float(i % 6), 94.0f + 64.0f * float(i / 6)});
    s->clicked = [this, i](int button) {
      if (button == 1) bag_click(i);
      else bag_right_click(i);
    };
    s->hovered = [this, i](bool on) {
      const actors::HeroState* h = hero();
      // The hint is built at hover time because it depends on the trash mode and on whether the
      // merchant is showing.
      if (on && h && h->inventory[size_t(i)]) show_tip(&*h->inventory[size_t(i)], bag_hint(trash_.on, merchant_shown_));
      else hide_tip();
    };
    bag_[size_t(i)] = s;
  }
  place(panel_->add<ui::Panel>("Purse", box({0.03f, 0.04f, 0.08f, 0.9f}, {0.26f, 0.3f, 0.42f, 1.0f}, 1.0f, 6.0f)),
        {512, 360}, {378, 104});
  purse_ = place(panel_->add<ui::Label>("PurseLine", "", ui::TextStyle{14, {1.0f, 0.86f, 0.4f, 1.0f}}), {526, 372},
                 {350, 20});
  figures_ = place(panel_->add<ui::Label>("Figures", "", ui::TextStyle{13, world::INK}), {526, 402}, {350, 54});
  build_merchant();
  tip_ = add<ItemTooltip>();
  tip_->z = 5;
  style_trash();
  visible = false;
}

// The links capture the hub by reference, so it must outlive their use. The HUD, sounds and
// controls are fetched on each call and tested for null; without a HUD the mode reads as "pc".
void InventoryWindow::bind(world::WorldHub& w) {
  if (w.services().is_mobile()) stage_->msaa = 0;
  links.hero = [&w] { return w.hero().hero_state(); };
  links.events = [&w]() -> actors::HeroEvents& { return w.hero().hero_events(); };
  links.log = [&w](const std::string& text, glm::vec4 col) {
    if (world::Hud* h = w.hud()) h->log_msg(text, col);
  };
  links.sound = [&w](const std::string& name) {
    if (services::Sounds* s = w.services().sounds) s->play(name);
  };
  links.mode = [&w] {
    world::Hud* h = w.hud();
    return h ? h->mode : std::string("pc");
  };
  links.cancel = [&w] {
    const services::Controls* c = w.services().controls;
    return c && c->just_pressed(input::kCancel);
  };
}

bool InventoryWindow::is_open() const { return inv_shown_ || merchant_shown_; }

// With the inventory hidden this shows it and leaves the merchant flag alone; with it shown, it
// closes both panels and drops the trash mode.
void InventoryWindow::toggle_inventory() {
  if (!inv_shown_) {
    inv_shown_ = true;
  } else {
    inv_shown_ = merchant_shown_ = false;
    trash_.reset();
    hide_tip();
    style_trash();
  }
  visible = is_open();
  // Does nothing after a close, since `refresh` returns when neither panel is shown.
  refresh();
}

// Unlike the toggle, calling this again leaves the window open, and the trash mode is kept.
void InventoryWindow::open() {
  inv_shown_ = true;
  visible = true;
  refresh();
}

void InventoryWindow::open_for(const std::string& id) {
  if (id == "shop") open_shop();
  else open();
}

// Slot looks are not repainted here; opening the window refreshes them. The trash button is
// restyled now because `refresh` does not touch it.
void InventoryWindow::close_all() {
  inv_shown_ = merchant_shown_ = false;
  trash_.reset();
  hide_tip();
  style_trash();
  visible = false;
}

// Maps a slot id to its widget using the order in which `column` filled the array; an unknown id
// gives null.
ItemSlot* InventoryWindow::equip_slot(std::string_view slot) const {
  for (size_t i = 0; i < std::size(kLeftSlots); ++i)
    if (kLeftSlots[i] == slot) return equip_[i];
  for (size_t i = 0; i < std::size(kRightSlots); ++i)
    if (kRightSlots[i] == slot) return equip_[std::size(kLeftSlots) + i];
  return nullptr;
}

// Equipment slots pass -1 as `bag_index`, which keeps them out of the trash mode's red look. The
// flag is cleared first, since the same widget is restyled again and again, and an empty slot
// keeps the plain look even in trash mode.
void InventoryWindow::style_slot(ItemSlot* s, const std::optional<data::ItemRecord>& it, int bag_index) {
  s->icon->item = it;
  s->red = false;
  if (!it) {
    s->look = box(kEmptyBg, kEmptyBorder, 1.0f, 4.0f);
    return;
  }
  if (bag_index >= 0 && trash_.on) {
    const bool picked = bag_index == trash_.pick;
    s->look = picked ? box(kPickBg, kPickBorder, 3.0f, 4.0f) : box(kRedBg, kRedBorder, 2.0f, 4.0f);
    s->red = true;
    return;
  }
  const glm::vec3 rc = data::rarity_color(it->rarity);
  // The background is a dark tint of the rarity colour, 16 to 20 percent of it, and the border is
  // the full colour.
  s->look = box({rc.r * 0.16f, rc.g * 0.16f, rc.b * 0.2f, 0.95f}, glm::vec4(rc, 1.0f), 2.0f, 4.0f);
}

void InventoryWindow::style_trash() {
  if (trash_.on) {
    trash_btn_->text = "Cancelar";
    trash_btn_->normal = box({0.55f, 0.12f, 0.1f, 1.0f}, {0.95f, 0.4f, 0.3f, 1.0f}, 1.0f, 4.0f);
    trash_btn_->hover_style = box({0.65f, 0.16f, 0.13f, 1.0f}, {1.0f, 0.5f, 0.4f, 1.0f}, 1.0f, 4.0f);
    trash_btn_->text_style.color = {1.0f, 0.94f, 0.9f, 1.0f};
  } else {
    // A default button supplies the ordinary look, so leaving trash mode restores whatever the
    // toolkit's defaults are.
    const ui::Button plain;
    trash_btn_->text = "Destruir";
    trash_btn_->normal = plain.normal;
    trash_btn_->hover_style = plain.hover_style;
    trash_btn_->text_style.color = plain.text_style.color;
  }
}

// Repaints everything from the hero's state. Code that changes the bag, equipment or gold has to
// call it, because the widgets hold copies.
void InventoryWindow::refresh() {
  actors::HeroState* h = hero();
  if (!h || !is_open()) return;
  for (std::string_view id : kLeftSlots) style_slot(equip_slot(id), h->equipment.items()[size_t(data::slot_index(id))], -1);
  for (std::string_view id : kRightSlots)
    style_slot(equip_slot(id), h->equipment.items()[size_t(data::slot_index(id))], -1);
  for (int i = 0; i < actors::BAG_SIZE; ++i) style_slot(bag_[size_t(i)], h->inventory[size_t(i)], i);
  purse_->set_text(purse_line(*h));
  figures_->set_text(figures_line(*h));
  if (inv_shown_) stage_->show_hero(h->class_id, actors::dressed_appearance(*h));
  if (merchant_shown_) fill_shop();
}

// Before `bind` has set the link, a stand-by events object is returned, so callers always get a
// valid reference.
actors::HeroEvents& InventoryWindow::events() { return links.events ? links.events() : actors::quiet_events(); }

// Operations are sent only while online; the local change is made by the caller in either case.
void InventoryWindow::econ(std::string_view op, ValueList args) {
  actors::HeroEvents& ev = events();
  if (ev.online()) ev.econ(op, std::move(args));
}

void InventoryWindow::log(const std::string& text, glm::vec4 col) {
  if (links.log) links.log(text, col);
}

void InventoryWindow::show_tip(const data::ItemRecord* it, const Hint& hint) {
  const actors::HeroState* h = hero();
  if (!it || !h) {
    hide_tip();
    return;
  }
  // The lines are set before the position is worked out, because the position depends on the
  // tooltip's new size.
  tip_->set_lines(tooltip_lines(*h, *it, hint));
  tip_->visible = true;
  if (ui::Layer* l = layer()) tip_->pos = tooltip_position(l->pointer(), tip_->size, l->size());
}

void InventoryWindow::hide_tip() { tip_->visible = false; }

void InventoryWindow::equip_click(std::string_view slot) {
  actors::HeroState* h = hero();
  if (!h) return;
  actors::unequip(*h, slot, events());
  hide_tip();
  refresh();
}

// The order of the tests decides what a click does: trash mode comes first, then selling, then
// equipping. Selling by plain click is limited to the mobile mode with the merchant open;
// elsewhere the right button sells.
void InventoryWindow::bag_click(int i) {
  actors::HeroState* h = hero();
  if (!h || i < 0 || i >= actors::BAG_SIZE) return;
  const bool occupied = h->inventory[size_t(i)].has_value();
  if (trash_.on) {
    switch (trash_.tap(i, occupied)) {
      case TrashMode::Tap::Nothing:
        return;
      case TrashMode::Tap::Destroy:
        destroy(i);
        return;
      case TrashMode::Tap::Picked:
        // Reads the item without a test, so the trash mode must report a pick only for an occupied
        // slot, which is why it is told whether the slot is.
        show_tip(&*h->inventory[size_t(i)], destroy_warning());
        refresh();
        return;
    }
  }
  if (merchant_shown_ && occupied && links.mode && links.mode() == "mobile") {
    sell(i);
    return;
  }
  actors::equip_from_bag(*h, i, events());
  hide_tip();
  refresh();
}

void InventoryWindow::bag_right_click(int i) {
  if (merchant_shown_) sell(i);
}

// Any index outside the bag, or an empty slot, is ignored.
void InventoryWindow::sell(int i) {
  actors::HeroState* h = hero();
  if (!h || i < 0 || i >= actors::BAG_SIZE || !h->inventory[size_t(i)]) return;
  econ("sell", {Value(i)});
  const data::ItemRecord it = std::move(*h->inventory[size_t(i)]);
  // Moving the item out leaves the optional still holding a hollow item, so the slot must be reset
  // to become empty.
  h->inventory[size_t(i)].reset();
  const int64_t paid = sell_price(it);
  // Gold stops at the cap: with 5 of room left and a price of 10, it rises by 5, while the log
  // still names the full price.
  h->gold = std::min(h->gold + paid, actors::MAX_COUNT);
  log(data::fill("Vendido: %s (+%d ouro)", {it.name, data::whole(paid)}), world::kLogColor);
  hide_tip();
  refresh();
}

// Relies on `bag_click` having checked the index range; only emptiness is tested here.
void InventoryWindow::destroy(int i) {
  actors::HeroState* h = hero();
  if (!h || !h->inventory[size_t(i)]) return;
  econ("remove", {Value(i)});
  // Copied before the reset, which destroys the item the log line names.
  const std::string name = h->inventory[size_t(i)]->name;
  h->inventory[size_t(i)].reset();
  log(data::fill("Destruído: %s", {name}), kDestroyed);
  if (links.sound) links.sound("upgrade_fail");
  // Only the pick is cleared, so trash mode stays on and another item can be chosen.
  trash_.pick = -1;
  hide_tip();
  refresh();
}

void InventoryWindow::flip_trash() {
  trash_.flip();
  style_trash();
  refresh();
}

// Centres the panels as one group, the merchant on the left and the inventory after the gap, both
// at the same scale. On a screen 1280 wide with 900 of room taken, the group starts at 190.
// Positions are rounded to whole units, and each panel is centred vertically by its own height.
void InventoryWindow::layout(glm::vec2 screen) {
  pos = {0, 0};
  size = screen;
  const float k = layout_scale(screen, merchant_shown_);
  k_ = panel_->scale = merchant_->scale = k;
  const float room = (kInventorySize.x + (merchant_shown_ ? kMerchantSize.x + kPanelGap : 0.0f)) * k;
  const float left = std::round((screen.x - room) * 0.5f);
  const float inv_x = left + (merchant_shown_ ? (kMerchantSize.x + kPanelGap) * k : 0.0f);
  panel_->pos = {inv_x, std::round((screen.y - kInventorySize.y * k) * 0.5f)};
  panel_->visible = inv_shown_;
  merchant_->pos = {left, std::round((screen.y - kMerchantSize.y * k) * 0.5f)};
  merchant_->visible = merchant_shown_;
  // A visible tooltip is placed again on each layout, so it follows the pointer.
  if (tip_->visible) tip_->pos = tooltip_position(layer() ? layer()->pointer() : glm::vec2(0.0f), tip_->size, screen);
}

void InventoryWindow::update(double) {
  retired_.clear();
  // Running the layout on every update picks up changes of screen size or of the panels shown
  // without any notice; outside a layer there is no size to use.
  if (ui::Layer* l = layer()) layout(l->size());
  if (links.cancel && links.cancel()) close_all();
}

}  // namespace vo::windows
