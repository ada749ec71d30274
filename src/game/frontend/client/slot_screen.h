// The character slot screen: the account's three slots as cards on the left, the chosen
// character on the hero stage and its details on a parchment panel at the right, with "JOGAR" /
// "CRIAR" and "Apagar personagem" (confirmed by typing the name).
#pragma once
#include <string>
#include <vector>

#include "core/value.h"
#include "game/frontend/client/front_kit.h"
#include "game/frontend/client/hero_stage.h"
#include "platform/scene/signal.h"

namespace vo::net {
class NetClient;
}

namespace vo::frontend {

class SlotScreen : public Screen {
 public:
  // Shows `slots` (the Net service's list, or a list of its own) and deletes through `net`.
  SlotScreen(net::NetClient* net, Value slots, bool mobile = false);

  Signal<int> play;
  Signal<int> create;
  Signal<> back;

  void set_slots(const Value& list);
  // Presses card i (a second press on the chosen card acts as the main button).
  void choose(int i, bool forced = false);
  void press_main();
  // Opens the confirmation box; `confirm_delete` answers it with the typed name.
  void ask_delete();
  void confirm_delete(const std::string& typed);
  int current() const { return cur_; }
  const std::vector<Value>& slots() const { return slots_; }
  HeroStage* stage() const { return stage_; }
  gameui::PixelLabel* name() const { return name_; }
  ui::Label* info() const { return info_; }
  ui::Label* message() const { return msg_; }
  ui::Button* delete_button() const { return del_; }
  ui::Button* main_button() const { return main_; }
  ui::ModalBox* delete_box() const { return box_; }
  const std::string& main_caption() const { return caption_; }

 protected:
  void layout(glm::vec2 size) override;
  // Places the panel's controls in a panel `pw` x `ph` (its own units); returns the height they need.
  float place_panel(float pw, float ph);
  void frame(double dt) override;

 private:
  void fill_card(int i);
  net::NetClient* net_;
  std::vector<Value> slots_;
  int cur_ = 0;
  bool first_ = true;
  std::string caption_;
  HeroStage* stage_ = nullptr;
  StageView* view_ = nullptr;
  ScreenBars edge_bars_;
  ui::Button* exit_ = nullptr;
  ui::Label* msg_ = nullptr;
  std::vector<ui::Button*> cards_;
  ui::Panel* backdrop_ = nullptr;
  ui::Drawn* panel_ = nullptr;
  // The panel's controls, scaled down together when they would not fit its height.
  ui::Widget* content_ = nullptr;
  gameui::PixelLabel* name_ = nullptr;
  ui::Label* info_ = nullptr;
  ui::Button *del_ = nullptr, *main_ = nullptr;
  ui::ModalBox* box_ = nullptr;
};

}  // namespace vo::frontend
