/*
 * Shows the classes as a list of rows beside the hero stage and a parchment describing the chosen
 * one. The constructor builds the fixed widgets with empty texts, and select fills them, swaps the
 * hero and restyles the rows. layout then sizes the parchment through place_panel, which serves
 * both to measure the content and to place it. "JOGAR" sends the current class through the chosen
 * signal.
 */
#include "game/frontend/client/class_select.h"

#include <algorithm>

#include "game/data/game_data.h"
#include "game/frontend/presentation.h"
#include "game/frontend/screen_rules.h"
#include "game/ui/client/skill_icon.h"

namespace vo::frontend {

namespace {
glm::vec4 acc4(const std::string& cls) { return glm::vec4(accent(cls, GOLD), 1.0f); }
}  // namespace

ClassSelect::ClassSelect(std::string start, bool mobile) : Screen("ClassSelect"), start_(std::move(start)) {
  // An unknown starting class falls back to this one, since select ignores ids it cannot find.
  if (!data::find_class(start_)) start_ = "guardiao";
  root().add<ui::Panel>("Backdrop", ui::Style{NAVY})->name = "Backdrop";
  stage_ = add<HeroStage>(mobile);
  view_ = root().add<StageView>(stage_);
  edge_bars_.build(&root(), "ESCOLHA SUA CLASSE");
  close_ = add_button(edge_bars_.top, "✕", false, [this] { back.emit(); }, 18);
  back_btn_ = add_pixel_button(edge_bars_.bottom, "VOLTAR", 2.5f, false, [this] { back.emit(); }, CREAM);
  hint_ = add_label(edge_bars_.bottom, "Selecione uma classe para conhecer seu estilo.  Arraste o herói para girar.", 14,
                    {0.75f, 0.76f, 0.82f, 1});
  list_ = root().add<ui::Widget>("List");
  for (std::string_view id : ORDER) {
    const std::string cls(id);
    const data::ClassDef* c = data::find_class(cls);
    auto* b = list_->add<ui::Button>("Row");
    b->focusable = false;
    b->pressed = [this, cls] { select(cls); };
    b->add<ui::Drawn>("Portrait", [cls](ui::Painter& p, ui::Drawn& w) { draw_portrait(p, cls, {0, 0}, w.size); });
    auto* nm = add_pixel(b, c ? std::string(c->name) : cls, 2.6f, CREAM);
    // select and layout find a row's parts by these names, so a name changed here has to change
    // there.
    nm->name = "Name";
    auto* tg = add_label(b, std::string(tags(cls)), 12, {0.72f, 0.74f, 0.8f, 1});
    tg->name = "Tags";
    auto* mark = add_label(b, "◆", 18, GOLD4);
    mark->name = "Mark";
    mark->visible = false;
    rows_[cls] = b;
  }
  panel_ = add_parchment(&root());
  content_ = panel_->add<ui::Widget>("Content");
  name_ = add_pixel(content_, "", 5, INK);
  name_->outline = {0, 0, 0, 0};
  name_->shadow = false;
  name_->align = 1;
  tags_ = add_label(content_, "", 12, PURPLE, true);
  tags_->align = 0.5f;
  desc_ = add_label(content_, "", 14, INK, true);
  sep_ = content_->add<ui::Drawn>("Separator", [](ui::Painter& p, ui::Drawn& w) {
    p.rect({0, w.size.y * 0.5f}, {w.size.x, 1}, with_alpha(INK, 0.4f));
    diamond(p, w.size * 0.5f, 5, PURPLE);
  });
  skills_ = content_->add<ui::Widget>("Skills");
  ult_icon_ = content_->add<gameui::SkillIcon>();
  ult_text_ = add_label(content_, "", 13, INK, true);
  stats_ = content_->add<ui::Widget>("Stats");
  play_ = add_pixel_button(content_, "JOGAR", 4, true, [this] { chosen.emit(cur_); }, INK);
  play_->name = "Play";
  for (auto& c : play_->children())
    if (auto* l = dynamic_cast<gameui::PixelLabel*>(c.get())) {
      l->outline = {0, 0, 0, 0};
      l->shadow = false;
    }
}

ui::Button* ClassSelect::row(const std::string& cls) const {
  auto it = rows_.find(cls);
  return it == rows_.end() ? nullptr : it->second;
}

void ClassSelect::frame(double) {
  if (!first_) return;
  // The starting class is selected once, on the first frame; until then the parchment has no
  // texts, skills or bars.
  first_ = false;
  select(start_);
}

void ClassSelect::select(const std::string& cls) {
  const data::ClassDef* c = data::find_class(cls);
  // A press on the current row ends here, so the hero and the panel are not built again.
  if (!c || cls == cur_) return;
  cur_ = cls;
  for (auto& [id, b] : rows_) {
    const bool on = id == cls;
    const glm::vec4 fill = on ? glm::vec4(0.12f, 0.16f, 0.28f, 0.96f) : glm::vec4(0.07f, 0.09f, 0.16f, 0.92f);
    b->normal = ui::Style{fill, on ? GOLD4 : GREY_BLUE, on ? 3.0f : 2.0f, 6.0f};
    b->hover_style = ui::Style{fill, on ? GOLD4 : glm::vec4(0.7f, 0.5f, 0.28f, 1), on ? 3.0f : 2.0f, 6.0f};
    b->down_style = ui::Style{fill, GOLD4, 3.0f, 6.0f};
    for (auto& ch : b->children()) {
      // The cast is unchecked and relies on the constructor giving "Name" to a pixel label only.
      if (ch->name == "Name") static_cast<gameui::PixelLabel*>(ch.get())->set_color(on ? acc4(id) : CREAM);
      if (ch->name == "Mark") ch->visible = on;
    }
  }
  const glm::vec4 acc = acc4(cls);
  stage_->show_class(cls, showcase_look(cls), glm::vec3(acc));
  ++builds_;
  name_->set_text(std::string(c->name));
  tags_->set_text(std::string(tags_long(cls)));
  desc_->set_text(std::string(c->desc));
  while (!skills_->children().empty()) skills_->remove_child(skills_->children().back().get());
  // The first three skills get boxes; the fourth, index 3, is the ultimate with its own icon and
  // text below.
  for (int i = 0; i < 3; ++i) {
    const data::SkillDef& s = c->skills[size_t(i)];
    auto* box = skills_->add<TipButton>(std::string(s.desc));
    box->focusable = false;
    box->normal = box->hover_style = box->down_style = ui::Style{};
    const std::string nm(s.name);
    box->add<gameui::SkillIcon>(std::string(s.id))->size = {84, 84};
    auto* l = add_label(box, nm, 12, INK, true);
    l->align = 0.5f;
    // The caption is 92 wide under an 84 box and so hangs over by 4 on each side.
    l->set_rect({-4, 88}, {92, 34});
    box->size = {84, 122};
  }
  ult_icon_->id = std::string(c->skills[3].id);
  ult_text_->set_text(ultimate_text(cls));
  while (!stats_->children().empty()) stats_->remove_child(stats_->children().back().get());
  // These pointers lead to the bars just removed with the children of stats_, and place_panel
  // walks them, so they have to go before new ones are added.
  bars_.clear();
  int i = 0;
  for (const StatBar& sb : stat_bars(cls)) {
    auto* l = add_label(stats_, std::string(sb.label), 13, INK);
    l->set_rect({0, float(i) * 24}, {96, 20});
    auto* bar = stats_->add<ui::Bar>("Stat", darkened(acc, 0.15f));
    bar->max_value = 1.0;
    bar->value = sb.share;
    // The width stays 0 until place_panel knows how wide the panel is.
    bar->set_rect({100, float(i) * 24 + 4}, {0, 12});
    bars_.push_back(bar);
    ++i;
  }
  // The new texts may need other heights, so the remembered size is set to one no window has.
  laid_ = {-1, -1};
}

void ClassSelect::layout(glm::vec2 s) {
  for (auto& c : root().children())
    if (c->name == "Backdrop") c->set_rect({0, 0}, s);
  edge_bars_.layout(s);
  close_->set_rect({s.x - 46, 8}, {36, 36});
  back_btn_->set_rect({14, 9}, {150, 36});
  hint_->set_rect({180, 18}, {s.x - 200, 20});
  const BarsLayout l = select_layout(s);
  view_->set_rect(l.stage.pos, l.stage.size);
  const float lw = l.list_w, rh = l.row_h;
  // Six rows with five gaps of 8 between them.
  list_->set_rect({16, l.list_top}, {lw, 6 * rh + 40});
  int i = 0;
  for (std::string_view id : ORDER) {
    // The constructor made a row for each id in ORDER, so this lookup inserts nothing.
    ui::Button* b = rows_[std::string(id)];
    b->set_rect({0, float(i) * (rh + 8)}, {lw, rh});
    // The name's accents stay inside a low row.
    const float name_y = std::max(5.0f, rh * 0.5f - 24);
    for (auto& ch : b->children()) {
      // The portrait is at most 60 and leaves 5 above and below in a low row: a row of 56 gets one
      // of 46.
      if (ch->name == "Portrait") ch->set_rect({8, (rh - std::min(60.0f, rh - 10)) * 0.5f}, glm::vec2(std::min(60.0f, rh - 10)));
      if (ch->name == "Name") {
        fit_pixel(static_cast<gameui::PixelLabel*>(ch.get()), 2.6f, lw - 110);
        ch->pos = {78, name_y};
      }
      if (ch->name == "Tags") ch->set_rect({78, name_y + 28}, {lw - 110, 18});
      if (ch->name == "Mark") ch->set_rect({lw - 28, rh * 0.5f - 11}, {20, 22});
    }
    ++i;
  }
  panel_->set_rect(l.panel.pos, l.panel.size);
  // The controls keep their sizes while they fit; on a low window they shrink together.
  // Three skill boxes of 84 need 308 across with the margins.
  const float k = std::min(l.panel.size.x / 308.0f, fit_scale(l.panel.size.y, l.panel.size.x,
                                                              [this](float w) { return place_panel(w, 0.0f); }));
  content_->scale = k;
  // Dividing by the scale makes the scaled content cover the panel exactly: at k = 0.75 a panel of
  // 300 by 600 gives content of 400 by 800.
  content_->size = l.panel.size / k;
  // The measuring above runs the same method and moves the widgets, so the call with the real size
  // has to come last.
  place_panel(content_->size.x, content_->size.y);
}

// Stacks the content from the top for a panel `pw` wide and returns the height it needs. That
// height does not depend on `ph`, which only pushes the button down, so measuring can pass 0.
float ClassSelect::place_panel(float pw, float ph) {
  const float iw = pw - 48;
  float y = 26;
  fit_pixel(name_, 5.0f, iw);
  name_->set_rect({24, y}, {iw, name_->min_size().y});
  y += name_->size.y + 6;
  tags_->set_rect({24, y}, {iw, 0});
  // The width is set first and the height read back afterwards, so that the text is measured at
  // the width it will have. The description and the ultimate's text follow the same order.
  tags_->size.y = tags_->min_size().y;
  y += tags_->size.y + 6;
  desc_->set_rect({24, y}, {iw, 0});
  desc_->size.y = desc_->min_size().y;
  y += desc_->size.y + 8;
  sep_->set_rect({24, y}, {iw, 12});
  y += 20;
  const int n = int(skills_->children().size());
  // The gap stays between 4 and 16. With three boxes and iw = 300 the free 48 would give 24, cut
  // to 16; the row is then 284 wide and starts 8 further in. The divisor of at least 1 covers none
  // or one box.
  const float gap = std::max(4.0f, std::min(16.0f, (iw - 84.0f * float(n)) / std::max(1, n - 1)));
  const float sw = 84.0f * float(n) + gap * float(std::max(0, n - 1));
  skills_->set_rect({24 + (iw - sw) * 0.5f, y}, {sw, 122});
  for (int k = 0; k < n; ++k) skills_->children()[size_t(k)]->pos = {float(k) * (84 + gap), 0};
  y += 130;
  ult_icon_->set_rect({24, y}, {58, 58});
  ult_text_->set_rect({90, y + 2}, {iw - 66, 0});
  ult_text_->size.y = std::max(56.0f, ult_text_->min_size().y);
  // A short text leaves the step at 62, enough for the icon; one 80 high makes it 84.
  y += std::max(62.0f, ult_text_->size.y + 4);
  stats_->set_rect({24, y}, {iw, 72});
  // The labels take the first 100 of each line and the bars the rest.
  for (ui::Bar* b : bars_) b->size.x = iw - 100;
  y += 72;
  // "JOGAR" stands at the bottom, below the free space.
  play_->set_rect({24, std::max(y + 8, ph - 70)}, {iw, 48});
  // Counts 8 above the button and 70 from its top to the panel's end; with at least this height
  // the button sits at ph - 70.
  return y + 8 + 70;
}

}  // namespace vo::frontend
