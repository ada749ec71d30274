/*
 * Lets the player edit a look held as a dictionary in app_, which the hero and the tab's rows are
 * both drawn from. A press in a row writes its key in app_, refreshes the hero and sets
 * tab_dirty_; the next frame then rebuilds the rows from app_. build_tab also measures the rows,
 * and layout needs that height to size the panel and place all that stands below the body. The
 * finished look leaves through the done signal.
 */
#include "game/frontend/client/char_creator.h"

#include <algorithm>

#include "core/log.h"
#include "core/utf8.h"
#include "game/data/game_data.h"
#include "game/frontend/presentation.h"
#include "game/frontend/screen_rules.h"
#include "game/models/appearance.h"

namespace vo::frontend {

namespace {

constexpr float kPanelW = 470, kPad = 18, kInnerW = kPanelW - 2 * kPad;
// Ten swatches and nine gaps of 4 fill the inner width: (434 - 36) / 10 = 39.8.
constexpr float kSwatch = (kInnerW - 9 * 4) / 10;

template <size_t N>
std::vector<std::string_view> names_of(const char* const (&t)[N]) {
  return std::vector<std::string_view>(t, t + N);
}
template <size_t N>
std::vector<std::string_view> names_of(const models::NamedColor (&t)[N]) {
  std::vector<std::string_view> out;
  for (const auto& c : t) out.push_back(c.name);
  return out;
}
template <size_t N>
std::vector<glm::vec4> colors_of(const models::NamedColor (&t)[N]) {
  std::vector<glm::vec4> out;
  for (const auto& c : t) out.push_back(c.color);
  return out;
}
// The views point into the strings of `v`, so the result may be used only while `v` lives.
std::vector<std::string_view> names_of(const std::vector<std::string>& v, size_t max = 1000) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < v.size() && i < max; ++i) out.push_back(v[i]);
  return out;
}

// A row of the tab body knows its label, so that tests and the layout can find it.
class RowBox : public ui::Widget {
 public:
  // A row without a key or arrows is a plain notice; its pointers stay null, and callers have to
  // test them.
  RowBox(std::string label, std::string key) : ui::Widget("Row"), label(std::move(label)), key(std::move(key)) {}
  std::string label, key;
  ui::Label* text = nullptr;
  ui::Button *prev = nullptr, *next = nullptr;
  std::vector<std::pair<int, ui::Button*>> swatches;
};

// The row of the tab body with this label (each label stands once in a tab); null without one.
RowBox* find_row(const ui::Widget& body, std::string_view label) {
  for (auto& c : body.children())
    if (auto* r = dynamic_cast<RowBox*>(c.get()); r && r->label == label) return r;
  return nullptr;
}

}  // namespace

CharCreator::CharCreator(std::string class_id, Value app, int tab, bool mobile)
    : Screen("CharCreator"), class_id_(std::move(class_id)), app_(std::move(app)), tab_(std::clamp(tab, 0, 3)) {
  // Anything but a filled dictionary is replaced by the class's default look, so the rows have
  // keys to read.
  if (!app_.is_dict() || app_.as_dict().size() == 0) app_ = models::default_appearance(class_id_);
  backdrop_ = root().add<ui::Panel>("Backdrop", ui::Style{NAVY});
  stage_ = add<HeroStage>(mobile);
  view_ = root().add<StageView>(stage_);
  panel_ = root().add<ui::Panel>("CreatorPanel", ui::Style{{0.05f, 0.07f, 0.13f, 0.95f}, GOLD4, 3.0f, 8.0f});
  panel_->mouse_filter = ui::MouseFilter::Stop;
  title_ = add_label(panel_, "CRIAR PERSONAGEM", 22, CREAM);
  const data::ClassDef* c = data::find_class(class_id_);
  cls_line_ = add_label(panel_, c ? std::string(c->name) + "  ·  " + std::string(c->role) : class_id_, 15, GOLD4);
  for (int i = 0; i < 4; ++i) tabs_.push_back(add_button(panel_, std::string(TABS[size_t(i)]), false, [this, i] { set_tab(i); }, 14));
  body_ = panel_->add<ui::Widget>("TabBody");
  name_label_ = add_label(panel_, "Nome", 15, CREAM);
  name_ = panel_->add<ui::TextField>("Name");
  name_->max_chars = 16;
  name_->set_text(app_.get_text("name").empty() ? std::string(DEFAULT_NAME) : app_.get_text("name"));
  // Attached after the starting text is set, so filling the field does not write the look. A
  // default name shown in place of an empty one reaches app_ through typing, randomize or finish.
  name_->changed = [this](const std::string& t) { app_["name"] = Value(t); };
  back_btn_ = add_button(panel_, "Voltar", false, [this] { back.emit(); });
  random_ = add_button(panel_, "Aleatório", false, [this] { randomize(); });
  start_ = add_button(panel_, "Começar aventura", true, [this] { finish(); }, 16);
  hint_ = add_label(panel_, "Arraste a prévia para girar o personagem.", 12, {0.6f, 0.62f, 0.68f, 1});
  build_tab();
  refresh_model();
}

void CharCreator::frame(double) {
  // The tab is rebuilt after the press that changed the look has finished (its button goes).
  if (!tab_dirty_) return;
  tab_dirty_ = false;
  build_tab();
}

// Rebuilds at once, unlike a press inside a row: the tab buttons belong to the panel, so no button
// is removed during its own press. The look is unchanged and the hero stays as it is.
void CharCreator::set_tab(int t) {
  tab_ = std::clamp(t, 0, 3);
  build_tab();
}

void CharCreator::refresh_model() {
  // The last argument is true for the first build alone, so the counter has to rise after this
  // call.
  stage_->show_class(class_id_, app_, accent(class_id_, GOLD), builds_ == 0);
  ++builds_;
}

void CharCreator::randomize() {
  // The random look replaces the whole dictionary, so the name is taken out before and put back
  // after; the text field is not touched.
  const std::string name = app_.get_text("name", DEFAULT_NAME);
  app_ = models::random_appearance(class_id_);
  app_["name"] = Value(name);
  refresh_model();
  build_tab();
}

void CharCreator::finish() {
  // The name is read from the field, not from app_, and goes through finish_name before the look
  // is sent.
  app_["name"] = Value(finish_name(name_->text()));
  done.emit(app_);
}

void CharCreator::arrow_row(const std::string& label, const std::string& key, const std::vector<std::string_view>& names) {
  auto* row = body_->add<RowBox>(label, key);
  const int count = int(names.size());
  const int i = row_index(app_, key, count);
  add_label(row, label, 14, CREAM)->set_rect({0, 0}, {kInnerW, 18});
  // The handler outlives this call, so it holds copies of the key and the count, while the name
  // views are needed only until the label is made. It marks the tab instead of rebuilding it,
  // since the rebuild removes the very button being pressed.
  auto step = [this, key, count](int d) {
    row_step(app_, key, count, d);
    refresh_model();
    tab_dirty_ = true;
  };
  row->prev = add_button(row, "<", false, [step] { step(-1); }, 16);
  row->prev->set_rect({0, 20}, {36, 30});
  row->next = add_button(row, ">", false, [step] { step(1); }, 16);
  row->next->set_rect({kInnerW - 36, 20}, {36, 30});
  // An empty list shows no name, which also keeps the index off an empty vector.
  const std::string shown = count ? std::string(names[size_t(i)]) : std::string();
  // Positions are shown from one: index 0 of 5 reads "(1/5)".
  row->text = add_label(row, vo::format("%s   (%d/%d)", shown.c_str(), i + 1, count), 14, {0.92f, 0.9f, 0.84f, 1});
  row->text->align = 0.5f;
  row->text->set_rect({40, 26}, {kInnerW - 80, 20});
  row->size = {kInnerW, 56};
}

void CharCreator::swatches(const std::string& label, const std::string& key, const std::vector<glm::vec4>& colors,
                           const std::vector<std::string_view>& names, bool with_none) {
  auto* row = body_->add<RowBox>(label, key);
  const int64_t v = app_.get_int(key);
  row->text = add_label(row, swatch_heading(app_, label, key, names, with_none), 14, CREAM);
  row->text->set_rect({0, 0}, {kInnerW, 18});
  // Used only inside this call, so it may capture by reference; the press handler it makes lives
  // on and copies its key and value.
  auto add = [&](int value, glm::vec4 fill, const std::string& tip, const std::string& caption) {
    auto* b = row->add<TipButton>(tip);
    b->text = caption;
    b->text_style = ui::TextStyle{12, {0.8f, 0.8f, 0.82f, 1}};
    b->focusable = false;
    const bool on = value == v;
    const ui::Style st{fill, on ? glm::vec4(1, 1, 1, 1) : glm::vec4(0.02f, 0.02f, 0.03f, 1), on ? 3.0f : 1.0f, 2.0f};
    b->normal = b->down_style = st;
    b->hover_style = st;
    b->hover_style.bg = lightened(fill, 0.12f);
    b->pressed = [this, key, value] {
      app_[key] = Value(value);
      refresh_model();
      tab_dirty_ = true;
    };
    // The count before this swatch is added is its cell number. Cell 12 falls in column 2 of the
    // second line, at x = 2 * 43.8 = 87.6 and y = 22 + 43.8 = 65.8.
    const int n = int(row->swatches.size());
    b->set_rect({float(n % 10) * (kSwatch + 4), 22 + float(n / 10) * (kSwatch + 4)}, {kSwatch, kSwatch});
    row->swatches.emplace_back(value, b);
  };
  // With this cell, value 0 means the default and each colour moves up by one: the colour at index
  // 3 is stored as 4, without the cell as 3.
  if (with_none) add(0, {0.22f, 0.25f, 0.3f, 1}, "Padrão", "—");
  // `names` needs at least as many entries as `colors`, as both are read with the same index.
  for (size_t i = 0; i < colors.size(); ++i)
    add(int(i) + (with_none ? 1 : 0), glm::vec4(glm::vec3(colors[i]), 1.0f), std::string(names[i]), "");
  const int cells = int(row->swatches.size());
  // Adding 9 before the division rounds the lines up: 21 cells take 3 lines.
  row->size = {kInnerW, 22 + float((cells + 9) / 10) * (kSwatch + 4) + 4};
}

void CharCreator::build_tab() {
  for (int i = 0; i < 4; ++i) sty(tabs_[size_t(i)], i == tab_);
  while (!body_->children().empty()) body_->remove_child(body_->children().back().get());
  using namespace models;
  switch (tab_) {
    case 0:
      arrow_row("Sexo", "sex", names_of(kSexes));
      arrow_row("Corpo", "body", names_of(kBodies));
      swatches("Pele", "skin", colors_of(kSkins), names_of(kSkins), false);
      break;
    case 1:
      arrow_row("Estilo", "hair_style", names_of(kHairStyles));
      swatches("Cor do cabelo", "hair_color", colors_of(kHairColors), names_of(kHairColors), false);
      swatches("Mechas (pontas)", "hair_tips", colors_of(kHairColors), names_of(kHairColors), true);
      break;
    case 2:
      swatches("Olhos", "eyes", colors_of(kEyes), names_of(kEyes), false);
      // The notice stands in for the arrow row and writes nothing, so a beard value already in
      // app_ stays there.
      if (app_.get_text("sex", "m") == "f") {
        auto* row = body_->add<RowBox>("Barba: só para personagens homens", "");
        add_label(row, "Barba: só para personagens homens", 14, {0.55f, 0.56f, 0.6f, 1})->set_rect({0, 4}, {kInnerW, 18});
        row->size = {kInnerW, 28};
      } else {
        arrow_row("Barba", "beard", names_of(kBeards));
      }
      arrow_row("Marca no rosto", "marks", names_of(kMarks));
      break;
    default: {
      arrow_row("Chapéu / elmo", "hat", names_of(hats(class_id_)));
      arrow_row("Modelo da roupa", "armor", names_of(armors(class_id_)));
      std::vector<std::string_view> sets;
      const auto& outs = outfits(class_id_);
      // At most three outfits are offered, and the count in the arrow row follows from that.
      for (size_t i = 0; i < outs.size() && i < 3; ++i) sets.push_back(outs[i].name);
      arrow_row("Conjunto", "outfit", sets);
      swatches("Cor principal", "cloth_a", colors_of(kCloth), names_of(kCloth), true);
      swatches("Cor de detalhe", "cloth_b", colors_of(kCloth), names_of(kCloth), true);
      break;
    }
  }
  float y = 0;
  // The rows are stacked by the heights they set themselves, with 8 after each one, the last
  // included.
  for (auto& c : body_->children()) {
    c->pos = {0, y};
    y += c->size.y + 8;
  }
  body_h_ = y;
  body_->size = {kInnerW, y};
  // The body height may differ between tabs, and the panel and the controls under the body depend
  // on it, so the remembered size is set to one no window has.
  laid_ = {-1, -1};
}

// The terms are the steps that y takes in layout: title, class line, tabs, body, name, buttons and
// hint. A step changed there has to change here too, or the panel no longer fits its content.
float CharCreator::column_height() const { return 34 + 24 + 40 + body_h_ + 44 + 52 + 22; }

void CharCreator::layout(glm::vec2 s) {
  // The extra 28 covers the 16 above the title and the rest of the margin below the hint.
  const float ph = column_height() + 28;
  const CreatorLayout l = creator_layout(s, ph);
  backdrop_->set_rect({0, 0}, s);
  panel_->set_rect(l.panel.pos, {kPanelW, ph});
  // The children are placed in unscaled units, and the scale from creator_layout fits the whole
  // panel to the window.
  panel_->scale = l.k;
  view_->set_rect(l.stage.pos, l.stage.size);
  float y = 16;
  title_->set_rect({kPad, y}, {kInnerW, 28});
  y += 34;
  cls_line_->set_rect({kPad, y}, {kInnerW, 20});
  y += 24;
  const float tw = (kInnerW - 3 * 6) / 4;
  for (int i = 0; i < 4; ++i) tabs_[size_t(i)]->set_rect({kPad + float(i) * (tw + 6), y}, {tw, 32});
  y += 40;
  body_->pos = {kPad, y};
  y += body_h_;
  name_label_->set_rect({kPad, y + 8}, {60, 20});
  name_->set_rect({kPad + 64, y + 2}, {kInnerW - 64, 32});
  y += 44;
  back_btn_->set_rect({kPad, y}, {100, 40});
  random_->set_rect({kPad + 108, y}, {110, 40});
  // Takes what the other two buttons leave: 434 - 226 = 208, which ends at the right margin.
  start_->set_rect({kPad + 226, y}, {kInnerW - 226, 40});
  y += 52;
  hint_->set_rect({kPad, y}, {kInnerW, 16});
}

std::string CharCreator::row_text(std::string_view label) const {
  const RowBox* r = find_row(*body_, label);
  if (!r) return {};
  // A notice has no value text, so its label is returned.
  return r->text ? r->text->text() : r->label;
}

bool CharCreator::click(ui::Button& b) {
  // A copy: the press may rebuild the row that holds the button.
  auto fn = b.pressed;
  fn();
  // Does the postponed rebuild now, so a caller finds the new rows on return. The button and its
  // row may be gone after this.
  frame(0.0);
  return true;
}

bool CharCreator::press_arrow(std::string_view label, int step) {
  RowBox* r = find_row(*body_, label);
  // Swatch grids and notices have no arrows and give false.
  if (!r || !r->prev) return false;
  return click(step < 0 ? *r->prev : *r->next);
}

bool CharCreator::press_swatch(std::string_view label, int value) {
  // Returns straight from the click, because the rebuild destroys the row and the swatch list
  // being walked.
  if (RowBox* r = find_row(*body_, label))
    for (auto& [v, b] : r->swatches)
      if (v == value) return click(*b);
  return false;
}

}  // namespace vo::frontend
