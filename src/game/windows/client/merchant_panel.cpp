// The inventory overlay's merchant panel: the potion and the visit's stock, bought with gold.
#include <algorithm>
#include <cmath>

#include "game/data/forge.h"
#include "game/data/game_data.h"
#include "game/data/text_format.h"
#include "game/ui/client/skill_icon.h"
#include "game/windows/client/inventory_window.h"
#include "platform/ui/layer.h"

namespace vo::windows {

namespace {

constexpr glm::vec4 kPotionAccent{0.45f, 0.9f, 0.45f, 1.0f};
constexpr glm::vec4 kPriceGold{1.0f, 0.86f, 0.4f, 1.0f};
constexpr int64_t kPotionPrice = 10;
// Rows start 62 units apart (56 high plus a gap of 6), so the potion sits at 0 and the items at
// 62, 124 and so on.
constexpr glm::vec2 kRow{286.0f, 56.0f};
constexpr float kRowGap = 6.0f;

}  // namespace

ShopRow::ShopRow(std::string t, int64_t p, glm::vec4 acc)
    : PressTarget("ShopRow"), title(std::move(t)), price(p), accent(acc) {}

void ShopRow::on_event(ui::UiEvent& e) {
  if (track_hover(e)) return;
  switch (e.type) {
    case ui::UiEvent::PointerDown:
      // A touch only starts a press: the list may be scrolled by dragging it.
      if (e.button != 1) return;
      // `down` remembers that the press began on this row. A touch sets it as well but leaves the
      // event unconsumed, so the list around the row can still see the drag.
      down = true;
      if (!e.is_touch()) e.consumed = true;
      return;
    case ui::UiEvent::PointerUp:
      if (e.button != 1) return;
      // A click needs both the press and the release on this row; letting go outside drops it. The
      // handler may get this row taken out of the list, and the write to `down` below still needs
      // the object, which is why `fill_shop` retires rows instead of freeing them.
      if (down && contains(e.pos) && clicked) clicked();
      down = false;
      return;
    default:
      return;
  }
}

void ShopRow::draw(ui::Painter& p) {
  const ui::Style st{{0.05f, 0.07f, 0.13f, 0.95f}, hover ? accent : ui::darkened(accent, 0.3f), hover ? 2.0f : 1.0f, 5.0f};
  p.panel({0, 0}, size, st);
  // Moves each channel 30% of the way to white: the potion's red of 0.45 becomes 0.45 + 0.55 * 0.3
  // = 0.615.
  const glm::vec4 title_col = accent + (glm::vec4(1.0f) - accent) * 0.3f;
  p.push_clip({0, 0}, size - glm::vec2(6.0f, 0.0f));
  p.text_line(title, {58.0f, 8.0f}, ui::TextStyle{14, title_col});
  p.pop_clip();
  p.text_line(data::fill("◆ %d ouro", {data::whole(price)}), {58.0f, 31.0f}, ui::TextStyle{13, kPriceGold});
}

void InventoryWindow::build_merchant() {
  merchant_ = add<WindowFrame>();
  merchant_->size = kMerchantSize;
  merchant_->visible = false;
  auto* title =
      place(merchant_->add<gameui::PixelLabel>("Title", "MERCADOR", 3.2f), {0, 16}, {kMerchantSize.x, 29});
  title->align = 1;
  title->set_color({0.9f, 0.7f, 0.32f, 1.0f});
  shop_list_ = place(merchant_->add<ui::ScrollArea>("ShopList"), {16, 56}, {298, 400});
  auto* note = place(merchant_->add<ui::Label>("Note",
                                               "Botão direito num item da mochila vende por 1/3 do valor\n"
                                               "(no celular: toque no item com a loja aberta).",
                                               ui::TextStyle{11, {0.6f, 0.62f, 0.68f, 1.0f}}),
                     {16, 468}, {298, 56});
  note->set_wrap(true);
}

void InventoryWindow::open_shop() {
  // Set before `restock`, because `set_stock` fills the list only while the merchant is shown.
  merchant_shown_ = inv_shown_ = true;
  visible = true;
  restock();
  refresh();
}

void InventoryWindow::restock() {
  // Emptied before anything else, so the last visit's items are gone while the server's answer is
  // pending, and also when there is no hero to roll for.
  stock_.clear();
  actors::HeroEvents& ev = events();
  if (ev.online()) {
    // The server rolls the stock and sends it (set_stock).
    ev.econ("stock", {});
    return;
  }
  const actors::HeroState* h = hero();
  if (!h) return;
  for (data::ItemRecord& it : data::merchant_stock(rng_, h->level, h->class_id)) stock_.emplace_back(std::move(it));
}

void InventoryWindow::set_stock(const Value& list) {
  stock_.clear();
  for (const Value& v : list.as_list()) stock_.push_back(data::ItemRecord::from_value(v));
  // With the merchant closed the stock is just stored; no rows are built for it.
  if (merchant_shown_) fill_shop();
}

void InventoryWindow::fill_shop() {
  ui::Widget* content = shop_list_->content();
  // The old rows live on until the next frame: a row's own click may have asked for this.
  while (!content->children().empty()) retired_.push_back(content->remove_child(content->children().back().get()));
  rows_.clear();
  float y = 0.0f;
  auto add_row = [&](std::string title, int64_t price, glm::vec4 accent, int index) {
    auto* row = content->add<ShopRow>(std::move(title), price, accent);
    row->stock_index = index;
    row->set_rect({0.0f, y}, kRow);
    y += kRow.y + kRowGap;
    rows_.push_back(row);
    return row;
  };
  ShopRow* potion = add_row("Poção de vida", kPotionPrice, kPotionAccent, -1);
  potion->add<gameui::SkillIcon>("pocao", false)->set_rect(glm::vec2(6.0f), glm::vec2(44.0f));
  potion->clicked = [this] { buy_potion(); };
  for (size_t i = 0; i < stock_.size(); ++i) {
    // A sold entry stays as an empty place. The entries after it keep their index, which is what
    // the rows hold and what `buy_stock` sends to the server.
    if (!stock_[i]) continue;
    const data::ItemRecord& it = *stock_[i];
    ShopRow* row = add_row(data::display_name(it), data::price(it), glm::vec4(data::rarity_color(it.rarity), 1.0f),
                           int(i));
    auto* icon = row->add<gameui::ItemIcon>();
    icon->item = it;
    icon->set_rect(glm::vec2(6.0f), glm::vec2(44.0f));
    const int index = int(i);
    row->clicked = [this, index] { buy_stock(index); };
    row->hovered = [this, index](bool on) {
      // Looked up again at hover time, since the stock can be cleared or replaced while this row
      // still exists.
      if (on && size_t(index) < stock_.size() && stock_[size_t(index)])
        show_tip(&*stock_[size_t(index)], plain_hint("Clique: comprar"));
      else hide_tip();
    };
  }
  // The height counts the gap after the last row: the potion and three items give 4 * 62 = 248,
  // and from seven rows on (434) the content is taller than the 400-unit list.
  content->size.y = y;
}

void InventoryWindow::buy_potion() {
  actors::HeroState* h = hero();
  if (!h || h->gold < kPotionPrice) return;
  // Unlike a stock item, the potion is also paid for and added here while online, without waiting
  // for the answer.
  econ("buy_potion", {});
  h->gold -= kPotionPrice;
  h->potions = std::min(h->potions + 1, actors::MAX_COUNT);
  refresh();
}

void InventoryWindow::buy_stock(int i) {
  actors::HeroState* h = hero();
  if (!h || i < 0 || size_t(i) >= stock_.size() || !stock_[size_t(i)]) return;
  // A copy, so the item does not depend on its place in `stock_`, which is emptied below.
  const data::ItemRecord it = *stock_[size_t(i)];
  const int64_t cost = data::price(it);
  actors::HeroEvents& ev = events();
  bool bought = false;
  if (ev.online()) {
    // The gold and the item arrive with the server's answer.
    bought = h->gold >= cost && actors::free_bag_slots(*h) > 0;
    if (bought) ev.econ("buy_stock", {Value(i)});
  } else if (h->gold >= cost && actors::add_item(*h, it, ev)) {
    h->gold -= cost;
    bought = true;
  }
  if (!bought) {
    log("Ouro insuficiente ou mochila cheia.", world::kLogColor);
    return;
  }
  // Done online too, before the answer comes, so the row's handler finds an empty place and cannot
  // order the same entry twice.
  stock_[size_t(i)].reset();
  hide_tip();
  refresh();
}

}  // namespace vo::windows
