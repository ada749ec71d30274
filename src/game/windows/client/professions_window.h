// The professions window ("PROFISSÕES"): the hero's gathering and production professions with
// learn and forget, the recipes of a chosen production profession with crafting, and the bag of
// crafted consumables with their use, the active timed effects and the ether cart. A column at
// the right lists the hero's materials on every tab and a status line at the bottom reports the
// last action. The rules belong to the hero; the window shows them and calls the hero's
// operations. It is rebuilt only by `refresh`, centred on the screen every frame while shown and
// hidden by the cancel action.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/rng.h"
#include "game/actors/hero_rules.h"
#include "game/world/client/hud.h"
#include "platform/ui/widgets.h"

namespace vo::gameui {
class PixelLabel;
}

namespace vo::windows {

// Whole seconds left as minutes and two-digit seconds: 125 -> "2:05".
std::string minutes_left(double t);

class ProfessionsWindow : public world::HudWindow {
 public:
  static constexpr glm::vec2 kSize{880.0f, 560.0f};

  ProfessionsWindow();

  // The open tab: 0 "Profissões", 1 "Fabricar", 2 "Bolsa" (kept while closed).
  int tab = 0;
  // The production profession whose recipes "Fabricar" lists ("" at first).
  std::string craft_prof;

  void bind(world::WorldHub& world) override { world_ = &world; }
  // Showing sets the greeting status line and refreshes.
  void toggle() override;
  void open() override;
  void open_tab(int t) override;
  // Rebuilds the tab buttons' pressed state, the materials column and the open tab's list.
  void refresh();

  // What tests and the hooks read of the content.
  const std::string& status() const { return status_->text(); }
  ui::ScrollArea* list() const { return list_; }
  ui::Widget* materials() const { return mats_; }
  // The control or line named `name` in the window (the buttons are named after what they act
  // on: "tab_1", "learn_forja", "forget_forja", "craft_e_torreta", "use_torreta", "cart", ...).
  ui::Widget* find(const std::string& name) const;

  void update(double dt) override;
  void draw(ui::Painter& p) override;

 private:
  actors::HeroState* hero() const;
  actors::HeroEvents& events() const;
  void set_status(std::string text);
  void build_materials(const actors::HeroState& h);
  void build_professions(const actors::HeroState& h);
  void build_crafting(const actors::HeroState& h);
  void build_bag(const actors::HeroState& h);
  // The list's rows, placed one under the other from the top of the list's content.
  ui::Label* line(const std::string& name, const std::string& text, glm::vec4 color, int size = 14,
                  float x = 10.0f, float width = 400.0f);
  ui::Label* heading(const std::string& text);
  ui::Button* row_button(const std::string& name, const std::string& text, float top, bool disabled,
                         std::function<void()> act);
  void gap(float h) { y_ += h; }
  void learn(const std::string& id);
  void forget(const std::string& id);
  void make(const std::string& rid);
  void use(const std::string& id);
  void cart();

  world::WorldHub* world_ = nullptr;
  gameui::PixelLabel* title_ = nullptr;
  ui::Button* close_ = nullptr;
  std::vector<ui::Button*> tabs_;
  ui::ScrollArea* list_ = nullptr;
  ui::Panel* mats_panel_ = nullptr;
  ui::Widget* mats_ = nullptr;
  ui::Label* status_ = nullptr;
  float y_ = 0.0f;  // the next row's top in the list's content
  std::vector<std::unique_ptr<ui::Widget>> retired_;  // last refresh's rows, freed next frame
  Pcg32 rng_;
};

}  // namespace vo::windows
