// The inventory overlay: one HUD window that covers the screen and lets the pointer through,
// holding the inventory panel (the hero on its plinth between two columns of equipment slots,
// the 24-place bag, the purse and the figures) and the item tooltip that follows the pointer.
// Every change the player makes here is applied to the hero at once and, online, sent to the
// server as an economy operation; the server's answer refreshes the open window.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/rng.h"
#include "game/actors/hero_rules.h"
#include "game/frontend/client/doll_stage.h"
#include "game/ui/client/item_icon.h"
#include "game/ui/client/pixel_label.h"
#include "game/windows/inventory_rules.h"
#include "game/world/client/hud.h"
#include "platform/ui/widgets.h"

namespace vo::windows {

// What the window reaches of the world; `bind` fills it from the world hub.
struct InventoryLinks {
  std::function<actors::HeroState*()> hero;
  std::function<actors::HeroEvents&()> events;
  std::function<void(const std::string&, glm::vec4)> log;
  std::function<void(const std::string&)> sound;
  // The HUD's mode ("pc" or "mobile") and whether the cancel action was pressed this frame.
  std::function<std::string()> mode;
  std::function<bool()> cancel;
};

// A widget that takes the pointer (with the hand cursor), shows it over itself and a press held
// on it, and reports the pointer's coming and going through `hovered`; each kind decides what a
// press does.
class PressTarget : public ui::Widget {
 public:
  explicit PressTarget(std::string name);
  bool hover = false, down = false;
  std::function<void(bool)> hovered;

 protected:
  // The pointer's coming and going as `ui::track_hover`, each reported to `hovered`; true for either.
  bool track_hover(const ui::UiEvent& e);
};

// A square slot button holding an item icon; it reports clicks by mouse button and the
// pointer's coming and going.
class ItemSlot : public PressTarget {
 public:
  ItemSlot();
  gameui::ItemIcon* icon = nullptr;
  // The look by rarity, destroy mode and pick, set at each refresh.
  ui::Style look;
  bool red = false;  // the destroy mode's look holds also while hovered
  std::function<void(int button)> clicked;
  void on_event(ui::UiEvent& e) override;
  void draw(ui::Painter& p) override;
};

// The item tooltip: coloured lines in a dark gold-framed box that never takes the pointer.
class ItemTooltip : public ui::Widget {
 public:
  ItemTooltip();
  void set_lines(std::vector<TipLine> lines);
  const std::vector<TipLine>& lines() const { return lines_; }
  void update(double dt) override;
  void draw(ui::Painter& p) override;

 private:
  void relayout();
  std::vector<TipLine> lines_;
  std::vector<ui::Span> spans_;
  ui::TextLayout lay_;
  float laid_scale_ = 0.0f;
  bool dirty_ = true;
};

// The windows' frame: a navy panel with a gold border, a soft drop shadow and a small violet
// diamond in each corner; the title sits centred along its top in the pixel font.
class WindowFrame : public ui::Panel {
 public:
  WindowFrame();
  void draw(ui::Painter& p) override;
};

// One row of the merchant's list: an icon, the title in the accent blended toward white and the
// price in gold, framed in the darkened accent (the full accent while hovered).
class ShopRow : public PressTarget {
 public:
  ShopRow(std::string title, int64_t price, glm::vec4 accent);
  std::string title;
  int64_t price;
  glm::vec4 accent;
  int stock_index = -1;  // -1 for the potion
  std::function<void()> clicked;
  void on_event(ui::UiEvent& e) override;
  void draw(ui::Painter& p) override;
};

class InventoryWindow : public world::HudWindow {
 public:
  // The preview's stage joins `host` (the HUD's node) as a child, so it renders with the HUD.
  explicit InventoryWindow(Node& host);
  InventoryLinks links;

  // Reaches the world through `links`; on phones the preview draws without multisampling.
  void bind(world::WorldHub& world) override;
  void toggle() override { toggle_inventory(); }
  void open() override;
  // "shop" opens the inventory as the merchant's counterpart.
  void open_for(const std::string& id) override;
  bool is_open() const override;
  void refresh() override;

  void toggle_inventory();
  void close_all();
  // Shows the merchant with the inventory and rolls (offline) or asks for (online) a new stock.
  void open_shop();
  void set_stock(const Value& list) override;
  void buy_potion();
  void buy_stock(int i);

  // The parts, for the per-frame layout and for tests.
  ui::Panel* panel() const { return panel_; }
  frontend::DollStage* stage() const { return stage_.get(); }
  frontend::StageView* preview() const { return preview_; }
  ItemSlot* equip_slot(std::string_view slot) const;
  ItemSlot* bag_slot(int i) const { return bag_[size_t(i)]; }
  ui::Button* trash_button() const { return trash_btn_; }
  ui::Label* purse() const { return purse_; }
  ui::Label* figures() const { return figures_; }
  ItemTooltip* tooltip() const { return tip_; }
  const TrashMode& trash() const { return trash_; }
  bool merchant_shown() const { return merchant_shown_; }
  ui::Panel* merchant() const { return merchant_; }
  const std::vector<std::optional<data::ItemRecord>>& stock() const { return stock_; }
  // The merchant's rows as last filled: the potion, then one per stock entry still for sale.
  const std::vector<ShopRow*>& shop_rows() const { return rows_; }
  // The scale both panels are drawn at.
  float layout_k() const { return k_; }

  // The slots' actions, as the pointer triggers them.
  void equip_click(std::string_view slot);
  void bag_click(int i);
  void bag_right_click(int i);
  void flip_trash();
  // Lays the panels out for a screen of `screen` units (every frame while shown).
  void layout(glm::vec2 screen);

  void update(double dt) override;

 private:
  // A child at its place in its panel's own units (the panels draw scaled by k).
  template <class T>
  static T* place(T* w, glm::vec2 pos, glm::vec2 size) {
    w->set_rect(pos, size);
    return w;
  }
  void build();
  void build_merchant();
  void fill_shop();
  void restock();
  void style_slot(ItemSlot* s, const std::optional<data::ItemRecord>& it, int bag_index);
  void style_trash();
  void show_tip(const data::ItemRecord* it, const Hint& hint);
  void hide_tip();
  void sell(int i);
  void destroy(int i);
  void log(const std::string& text, glm::vec4 col);
  // The hero through `links` (null without one); its events, quiet without them.
  actors::HeroState* hero() const { return links.hero ? links.hero() : nullptr; }
  actors::HeroEvents& events();
  // Sends an economy operation while online (offline the local change is final).
  void econ(std::string_view op, ValueList args);

  Ref<frontend::DollStage> stage_;
  ui::Panel* panel_ = nullptr;
  frontend::StageView* preview_ = nullptr;
  std::array<ItemSlot*, 11> equip_{};  // in the order of the left, then the right column
  std::array<ItemSlot*, actors::BAG_SIZE> bag_{};
  ui::Button* trash_btn_ = nullptr;
  ui::Label *purse_ = nullptr, *figures_ = nullptr;
  ItemTooltip* tip_ = nullptr;
  ui::Panel* merchant_ = nullptr;
  ui::ScrollArea* shop_list_ = nullptr;
  std::vector<ShopRow*> rows_;
  std::vector<std::unique_ptr<ui::Widget>> retired_;  // rows taken out, freed at the next update
  std::vector<std::optional<data::ItemRecord>> stock_;
  Pcg32 rng_;
  TrashMode trash_;
  bool inv_shown_ = false, merchant_shown_ = false;
  float k_ = 0.0f;
};

}  // namespace vo::windows
