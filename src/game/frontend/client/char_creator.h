// The character creator: the hero of the chosen class on the hero stage, and a panel with four
// tabs of look controls (arrow rows and colour swatches), the name field and the buttons
// "Voltar", "Aleatório" and "Começar aventura". Every change rebuilds the hero at once.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "game/frontend/client/front_kit.h"
#include "game/frontend/client/hero_stage.h"
#include "platform/scene/signal.h"

namespace vo::frontend {

class CharCreator : public Screen {
 public:
  // An empty `app` starts from the class's default look; `tab` 0..3 is the first tab.
  CharCreator(std::string class_id = "guardiao", Value app = {}, int tab = 0, bool mobile = false);

  Signal<Value> done;
  Signal<> back;

  const std::string& class_id() const { return class_id_; }
  const Value& app() const { return app_; }
  int tab() const { return tab_; }
  void set_tab(int t);
  void randomize();
  void finish();
  HeroStage* stage() const { return stage_; }
  ui::TextField* name_field() const { return name_; }
  ui::Widget* body() const { return body_; }
  int builds() const { return builds_; }
  // The value text of an arrow row, or the heading of a swatch grid, with this label ("" when
  // the open tab has none).
  std::string row_text(std::string_view label) const;
  // Presses "<" (-1) or ">" (+1) of an arrow row, or the swatch of a value of a grid.
  bool press_arrow(std::string_view label, int step);
  bool press_swatch(std::string_view label, int value);

 protected:
  void layout(glm::vec2 size) override;
  void frame(double dt) override;

 private:
  void build_tab();
  void refresh_model();
  void arrow_row(const std::string& label, const std::string& key, const std::vector<std::string_view>& names);
  void swatches(const std::string& label, const std::string& key, const std::vector<glm::vec4>& colors,
                const std::vector<std::string_view>& names, bool with_none);
  float column_height() const;
  // Runs a button's press as a click does and lays the screen out again; true.
  bool click(ui::Button& b);

  std::string class_id_;
  Value app_;
  int tab_ = 0;
  int builds_ = 0;
  HeroStage* stage_ = nullptr;
  StageView* view_ = nullptr;
  ui::Panel* backdrop_ = nullptr;
  ui::Panel* panel_ = nullptr;
  ui::Label *title_ = nullptr, *cls_line_ = nullptr, *name_label_ = nullptr, *hint_ = nullptr;
  std::vector<ui::Button*> tabs_;
  ui::Widget* body_ = nullptr;
  ui::TextField* name_ = nullptr;
  ui::Button *back_btn_ = nullptr, *random_ = nullptr, *start_ = nullptr;
  float body_h_ = 0.0f;
  bool tab_dirty_ = false;
};

}  // namespace vo::frontend
