// The item icon: one item drawn inside a square as a flat glyph of its kind and name, over a
// rarity backdrop (animated from rarity 3 up: a pulsing disc, and from rarity 4 eight turning
// rays), with the upgrade label and a dot for a socketed rune. Without an item it draws the faint
// outline of `empty_kind`. It lets the pointer through to the button that holds it.
#pragma once
#include <optional>
#include <string>

#include "game/data/items.h"
#include "platform/ui/widget.h"

namespace vo::gameui {

// Draws an item's glyph (or, with `ghost`, the faint outline of a kind) in the square of side `s`
// at `o`, with `accent` as its accent colour.
void draw_item_glyph(ui::Painter& p, glm::vec2 o, float s, std::string_view kind, std::string_view name,
                     glm::vec4 accent, bool ghost, int64_t rarity = 0, std::string_view rune_k = {});
// The colour of a rune by its kind of bonus.
glm::vec4 rune_color(std::string_view rune_k);

class ItemIcon : public ui::Widget {
 public:
  ItemIcon();
  std::optional<data::ItemRecord> item;
  std::string empty_kind;  // with no item, the kind whose outline is drawn ("" draws nothing)
  bool show_plus = true;
  double time() const { return t_; }
  void update(double dt) override { t_ += dt; }
  void draw(ui::Painter& p) override;

 private:
  double t_ = 0.0;
};

}  // namespace vo::gameui
