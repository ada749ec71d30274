/*
 * Lets the player pick one of three character slots, then play, create or delete. Each list, from
 * the constructor or the net client, passes through three_slots into slots_; set_slots then
 * refills the cards and calls choose, which updates the stage, the texts and the main button for
 * cur_. The outcomes leave as the signals play, create and back, while deletion goes to the net
 * client, whose slots_updated brings the new list. layout sizes everything, with place_panel both
 * measuring and placing the panel's controls.
 */
#include "game/frontend/client/slot_screen.h"

#include <algorithm>

#include "core/log.h"
#include "core/utf8.h"
#include "game/data/game_data.h"
#include "game/frontend/presentation.h"
#include "game/frontend/screen_rules.h"
#include "game/net/client.h"

namespace vo::frontend {

namespace {
// An id with no class definition is shown as it stands.
std::string class_name(const std::string& cls) {
  const data::ClassDef* c = data::find_class(cls);
  return c ? std::string(c->name) : cls;
}
// A level that is not a number, or is below 1, reads as 1.
int level_of(const Value& s) { return int(std::max<int64_t>(1, s.get("level").is_number() ? s.get_int("level") : 1)); }
}  // namespace

SlotScreen::SlotScreen(net::NetClient* net, Value slots, bool mobile) : Screen("SlotScreen"), net_(net) {
  backdrop_ = root().add<ui::Panel>("Backdrop", ui::Style{NAVY});
  // The stage is added to the screen itself and steps itself in process(), so view_ leaves
  // `drives` off; stepping it from both would run its motion at double speed.
  stage_ = add<HeroStage>(mobile);
  view_ = root().add<StageView>(stage_);
  edge_bars_.build(&root(), "SEUS PERSONAGENS");
  exit_ = add_pixel_button(edge_bars_.bottom, "SAIR", 2.5f, false, [this] { back.emit(); }, CREAM);
  msg_ = add_label(edge_bars_.bottom, "Até 3 personagens por conta. Cada um tem a sua mochila, ouro e progresso.", 14,
                   {0.78f, 0.78f, 0.84f, 1});
  for (int i = 0; i < 3; ++i) {
    auto* b = root().add<ui::Button>("Card");
    b->focusable = false;
    b->pressed = [this, i] { choose(i); };
    // fill_card and layout find a card's children by these names and cast them to the types
    // created here, so a name or type changed here must change there as well.
    b->add<ui::Drawn>("Portrait");
    add_pixel(b, "", 2.4f, CREAM)->name = "Name";
    add_label(b, "", 13, {0.75f, 0.77f, 0.84f, 1})->name = "Info";
    auto* num = add_label(b, vo::format("ESPAÇO %d", i + 1), 11, {0.6f, 0.62f, 0.7f, 1});
    num->name = "Number";
    num->autosize = true;
    add_pixel(b, "+ CRIAR PERSONAGEM", 2.2f, {0.9f, 0.78f, 0.5f, 1})->name = "Empty";
    cards_.push_back(b);
  }
  panel_ = add_parchment(&root());
  content_ = panel_->add<ui::Widget>("Content");
  name_ = add_pixel(content_, "", 4, INK);
  name_->outline = {0, 0, 0, 0};
  name_->shadow = false;
  name_->align = 1;
  info_ = add_label(content_, "", 14, INK, true);
  del_ = add_button(content_, "Apagar personagem", false, [this] { ask_delete(); }, 14);
  for (ui::Style* st : {&del_->normal, &del_->hover_style, &del_->down_style}) st->bg = {0.86f, 0.8f, 0.66f, 1};
  del_->text_style.color = {0.55f, 0.1f, 0.08f, 1};
  main_ = add_pixel_button(content_, "JOGAR", 4, true, [this] { press_main(); }, INK);
  // The ink-coloured caption is drawn plain, without the outline and shadow of a pixel label.
  for (auto& c : main_->children())
    if (auto* l = dynamic_cast<gameui::PixelLabel*>(c.get())) {
      l->outline = {0, 0, 0, 0};
      l->shadow = false;
    }
  if (net_)
    net_->slots_updated.connect(life_token(), [this](Value list, std::string m) {
      set_slots(list);
      if (!m.empty()) msg_->set_text(m);
    });
  // Just stores the list, so that slots() and press_main work at once; the cards and the stage are
  // filled by the first frame.
  slots_ = three_slots(slots);
}

void SlotScreen::frame(double) {
  if (!first_) return;
  first_ = false;
  // Builds a separate list from slots_, because set_slots overwrites slots_ while using its
  // argument.
  set_slots(Value(ValueList(slots_.begin(), slots_.end())));
}

void SlotScreen::set_slots(const Value& list) {
  slots_ = three_slots(list);
  for (int i = 0; i < 3; ++i) fill_card(i);
  // Forced, because choose_slot may return the card already chosen, and an unforced choice of that
  // card would act as the main button and start the game.
  choose(choose_slot(slots_, cur_), true);
}

void SlotScreen::fill_card(int i) {
  ui::Button* b = cards_[size_t(i)];
  const Value& s = slots_[size_t(i)];
  const bool filled = slot_filled(s);
  const std::string cls = s.get_text("cls");
  for (auto& c : b->children()) {
    if (c->name == "Empty") c->visible = !filled;
    if (c->name == "Portrait") {
      c->visible = filled;
      // The class is captured by value, so the portrait does not depend on slots_, which the next
      // list replaces.
      static_cast<ui::Drawn*>(c.get())->paint = [cls](ui::Painter& p, ui::Drawn& w) { draw_portrait(p, cls, {0, 0}, w.size); };
    }
    if (c->name == "Name") {
      auto* l = static_cast<gameui::PixelLabel*>(c.get());
      l->visible = filled;
      l->set_text(utf8::to_upper(s.get_text("name")));
      l->set_color(has_accent(cls) ? glm::vec4(accent(cls, GOLD), 1) : CREAM);
    }
    if (c->name == "Info") {
      c->visible = filled;
      static_cast<ui::Label*>(c.get())->set_text(vo::format("%s  ·  Nível %d", class_name(cls).c_str(), level_of(s)));
    }
  }
}

void SlotScreen::choose(int i, bool forced) {
  if (i < 0 || i > 2) return;
  // A second press on the chosen card plays or creates, as the main button would.
  if (i == cur_ && !forced) {
    press_main();
    return;
  }
  cur_ = i;
  for (int k = 0; k < 3; ++k) {
    ui::Button* b = cards_[size_t(k)];
    const bool on = k == i;
    const glm::vec4 fill = on ? glm::vec4(0.13f, 0.17f, 0.3f, 0.96f) : glm::vec4(0.07f, 0.09f, 0.16f, 0.92f);
    b->normal = b->hover_style = b->down_style = ui::Style{fill, on ? GOLD4 : GREY_BLUE, on ? 3.0f : 2.0f, 6.0f};
    // Must follow the shared assignment above, which would otherwise overwrite the lighter hover
    // colour.
    b->hover_style.bg = lightened(fill, 0.06f);
  }
  const Value& s = slots_[size_t(i)];
  if (!slot_filled(s)) {
    view_->visible = false;
    // With no hero to show, the stage's picture need not be rendered; the other branch turns
    // rendering on again.
    stage_->update = render::UpdateMode::Disabled;
    name_->set_text("ESPAÇO LIVRE");
    info_->set_text("Crie um novo herói neste espaço. Você escolhe a classe e a aparência na próxima tela.");
    caption_ = "CRIAR";
    del_->visible = false;
  } else {
    const std::string cls = s.get_text("cls");
    view_->visible = true;
    stage_->update = render::UpdateMode::Always;
    stage_->show_class(cls, s.get("app"), accent(cls, GOLD));
    name_->set_text(utf8::to_upper(s.get_text("name")));
    info_->set_text(vo::format("%s\n%s\n\nNível %d", class_name(cls).c_str(), std::string(tags_long(cls)).c_str(), level_of(s)));
    caption_ = "JOGAR";
    del_->visible = true;
  }
  set_pixel_caption(main_, caption_);
  // The new texts change the heights and font scales that layout works out, so the remembered size
  // is set to one no window has and the panel is laid out afresh.
  laid_ = {-1, -1};
}

void SlotScreen::press_main() {
  if (slot_filled(slots_[size_t(cur_)]))
    play.emit(cur_);
  else
    create.emit(cur_);
}

void SlotScreen::ask_delete() {
  const Value& s = slots_[size_t(cur_)];
  if (!slot_filled(s)) return;
  const std::string name = s.get_text("name");
  // An earlier box stays in the tree, hidden, after it is answered, so it is removed here before
  // its replacement takes over box_.
  if (box_) {
    box_->hide();
    root().remove_child(box_);
  }
  box_ = root().add<ui::ModalBox>(
      "Apagar personagem",
      vo::format("Isso apaga %s com toda a mochila, ouro e progresso.\nNão pode ser desfeito. Digite o nome para confirmar:",
                 name.c_str()),
      std::vector<std::string>{"Apagar para sempre", "Cancelar"}, glm::vec2(460, 220), true);
  box_->z = 500;
  box_->field()->placeholder = name;
  box_->chosen = [this](int b) {
    // Button 0 is "Apagar para sempre"; any other answer just closes the box. The typed text is
    // read before the box is hidden.
    if (b == 0) confirm_delete(box_->field()->text());
    box_->hide();
  };
  box_->popup();
}

void SlotScreen::confirm_delete(const std::string& typed) {
  // Nothing changes on the cards here: they are refilled when slots_updated delivers a list.
  // Without a net client the request does nothing.
  if (net_) net_->delete_char(cur_, typed);
}

void SlotScreen::layout(glm::vec2 s) {
  backdrop_->set_rect({0, 0}, s);
  edge_bars_.layout(s);
  exit_->set_rect({14, 9}, {120, 36});
  msg_->set_rect({150, 18}, {s.x - 170, 20});
  const BarsLayout l = slots_layout(s);
  view_->set_rect(l.stage.pos, l.stage.size);
  const float cw = l.list_w, ch = l.row_h;
  for (int i = 0; i < 3; ++i) {
    ui::Button* b = cards_[size_t(i)];
    b->set_rect({16, l.list_top + float(i) * (ch + 12)}, {cw, ch});
    // The portrait is a square with a margin of 8. The text starts 20 after its width and ends 8
    // before the card's edge, hence the 28.
    const float ps = ch - 16, text_w = cw - ps - 28;
    for (auto& c : b->children()) {
      if (c->name == "Portrait") c->set_rect({8, 8}, {ps, ps});
      if (c->name == "Name") {
        fit_pixel(static_cast<gameui::PixelLabel*>(c.get()), 2.4f, text_w);
        c->pos = {ps + 20, ch * 0.5f - 22};
      }
      if (c->name == "Info") {
        auto* info = static_cast<ui::Label*>(c.get());
        // Back to 13 before measuring, so that a text shrunk to 11 on a narrow card grows again
        // when there is room.
        info->set_font_size(13);
        if (info->min_size().x > text_w) info->set_font_size(11);
        c->set_rect({ps + 20, ch * 0.5f + 4}, {text_w, 18});
      }
      if (c->name == "Number") c->pos = {cw - c->min_size().x - 10, 6};
      if (c->name == "Empty") {
        fit_pixel(static_cast<gameui::PixelLabel*>(c.get()), 2.2f, cw - 24);
        c->pos = {(cw - c->min_size().x) * 0.5f, (ch - c->min_size().y) * 0.5f};
      }
    }
  }
  panel_->set_rect(l.panel.pos, l.panel.size);
  // The controls keep their sizes while they fit; on a low window they shrink together.
  const float k = fit_scale(l.panel.size.y, l.panel.size.x, [this](float w) { return place_panel(w, 0.0f); });
  content_->scale = k;
  // The content works in its own units: at k = 0.8 a panel 400 high gives it 500 units, which
  // scale back to 400 on screen.
  content_->size = l.panel.size / k;
  // The measuring calls above left the controls placed for a height of 0, so this last call with
  // the real size is needed.
  place_panel(content_->size.x, content_->size.y);
}

// Stacks name, details and buttons and returns the height they need; a `ph` of 0 therefore just
// measures. With a name 32 high and details 100 high, info_y is 78 and the need is 78 + 100 + 10 +
// 126 = 314. Given ph = 500, the details stretch to 286 and the buttons start at 374 and 420.
float SlotScreen::place_panel(float pw, float ph) {
  fit_pixel(name_, 4.0f, pw - 40);
  name_->set_rect({20, 30}, {pw - 40, name_->min_size().y});
  const float info_y = 30 + name_->size.y + 16;
  // The width has to be set before min_size() is read for the height; the 0 is replaced two steps
  // later.
  info_->set_rect({26, info_y}, {pw - 52, 0});
  const float need = info_y + info_->min_size().y + 10 + 126;
  info_->size.y = std::max(info_->min_size().y, ph - 126 - 10 - info_y);
  // In a panel that is too low the buttons go below its edge rather than over the text; layout
  // avoids this by scaling the content.
  const float bottom = std::max(ph, need);
  // The 126 units at the bottom are 34 for this button, a gap of 12, 54 for the main button and a
  // margin of 26.
  del_->set_rect({26, bottom - 126}, {pw - 52, 34});
  main_->set_rect({26, bottom - 80}, {pw - 52, 54});
  return need;
}

}  // namespace vo::frontend
