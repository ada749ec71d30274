// The class selection: the six classes listed on the left, a showcase hero of the selected class
// on the hero stage in its accent light, and a parchment panel with the class's name, role tags,
// description, three skills, the ultimate, three stat bars and "JOGAR".
#pragma once
#include <map>
#include <string>

#include "game/frontend/client/front_kit.h"
#include "game/frontend/client/hero_stage.h"
#include "game/ui/client/skill_icon.h"
#include "platform/scene/signal.h"

namespace vo::frontend {

class ClassSelect : public Screen {
 public:
  // `start`: the class selected first (guardiao for an id that is not a class).
  explicit ClassSelect(std::string start = "guardiao", bool mobile = false);

  Signal<std::string> chosen;
  Signal<> back;

  void select(const std::string& cls);
  const std::string& current() const { return cur_; }
  HeroStage* stage() const { return stage_; }
  ui::Button* row(const std::string& cls) const;
  ui::Button* play_button() const { return play_; }
  ui::Label* ultimate() const { return ult_text_; }
  const std::vector<ui::Bar*>& bars() const { return bars_; }
  int stage_builds() const { return builds_; }

 protected:
  void layout(glm::vec2 size) override;
  // Places the panel's controls in a panel `pw` x `ph` (its own units); returns the height they need.
  float place_panel(float pw, float ph);
  void frame(double dt) override;

 private:
  std::string start_, cur_;
  bool first_ = true;
  int builds_ = 0;
  HeroStage* stage_ = nullptr;
  StageView* view_ = nullptr;
  ScreenBars edge_bars_;
  ui::Button *close_ = nullptr, *back_btn_ = nullptr;
  ui::Label* hint_ = nullptr;
  ui::Widget* list_ = nullptr;
  std::map<std::string, ui::Button*> rows_;
  ui::Drawn* panel_ = nullptr;
  // The panel's controls, scaled down together when they would not fit its height.
  ui::Widget* content_ = nullptr;
  gameui::PixelLabel* name_ = nullptr;
  ui::Label *tags_ = nullptr, *desc_ = nullptr, *ult_text_ = nullptr;
  ui::Drawn* sep_ = nullptr;
  ui::Widget* skills_ = nullptr;
  gameui::SkillIcon* ult_icon_ = nullptr;
  ui::Widget* stats_ = nullptr;
  std::vector<ui::Bar*> bars_;
  ui::Button* play_ = nullptr;
};

}  // namespace vo::frontend
