/*
 * Lays out, paints and handles input for the kit's widgets. Positions and sizes are in a widget's
 * own units, while text is laid out in device pixels and divided back by the scale. Input changes
 * state in on_event, containers place their children in update, and draw paints from what those
 * left. A label keeps its layout until its text, width or scale changes; a text field edits a list
 * of characters and copies it to UTF-8 after an edit. The modal box is assembled from these
 * labels, fields and buttons, and its choices end in one method that hides it, then reports.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include "core/utf8.h"
#include "platform/input/input.h"
#include "platform/ui/layer.h"

namespace vo::ui {

// ---- Panel, Drawn, Picture ----

Panel::Panel(std::string n, Style s) : Widget(std::move(n)), style(s) {}
void Panel::draw(Painter& p) { p.panel({0, 0}, size, style); }

Drawn::Drawn(std::string n, std::function<void(Painter&, Drawn&)> f) : Widget(std::move(n)), paint(std::move(f)) {}
void Drawn::draw(Painter& p) {
  // Calling an empty std::function throws, so a widget without a paint function draws nothing.
  if (paint) paint(p, *this);
}

Picture::Picture(std::string n, render::TextureRef t) : Widget(std::move(n)), texture(std::move(t)) {}
void Picture::draw(Painter& p) {
  if (texture) p.image(texture, {0, 0}, size, modulate, uv);
}

// ---- Label ----

Label::Label(std::string n, std::string t, TextStyle st) : Widget(std::move(n)), text_(std::move(t)), style_(st) {}

void Label::set_text(std::string t) {
  // The same text again keeps the layout, so callers may set it every frame at little cost.
  if (t == text_) return;
  text_ = std::move(t);
  dirty_ = true;
}
void Label::set_style(const TextStyle& st) {
  if (st.size != style_.size || st.bold != style_.bold) dirty_ = true;
  style_ = st;
}
void Label::set_color(glm::vec4 c) { style_.color = c; }
void Label::set_font_size(int s) {
  if (s == style_.size) return;
  style_.size = s;
  dirty_ = true;
}
void Label::set_rich(bool on) {
  if (on != rich_) dirty_ = true;
  rich_ = on;
}
void Label::set_wrap(bool on) {
  if (on != wrap_) dirty_ = true;
  wrap_ = on;
}

// Rebuilds spans and glyph layout when something they depend on changed. draw passes its painter;
// min_size and line_count pass null and take the scale and atlas from the layer, or 1 and the
// shared atlas when there is none. If both scales agree, measuring and then drawing lays out once.
void Label::relayout(Painter* p) {
  const float sc = p ? p->scale() : (layer() ? layer()->scale() * global_scale() : 1.0f);
  // Without wrapping the width counts as 0, so resizing the label does not cause a new layout.
  const float w = wrap_ ? size.x : 0.0f;
  if (!dirty_ && sc == laid_scale_ && w == laid_width_) return;
  GlyphAtlas& atlas = p ? p->atlas() : (layer() ? layer()->atlas() : GlyphAtlas::shared());
  spans_ = rich_ ? parse_markup(text_, style_.color) : plain_spans(text_, style_.color);
  if (style_.bold)
    for (Span& s : spans_) s.bold = true;
  // Glyphs are laid out at a whole pixel size of at least 1: size 15 at scale 1.5 is 22.5, which
  // rounds to 23.
  const int px = std::max(1, int(std::lround(float(style_.size) * sc)));
  lay_ = layout_text(atlas, spans_, px, w * sc);
  laid_scale_ = sc;
  laid_width_ = w;
  dirty_ = false;
  // The layout is in device pixels and size is in units, hence the division. A wrapped label is
  // left out because its width is an input to the layout.
  if (autosize && !wrap_) size = lay_.size / sc;
}

// For a wrapped label the answer depends on size.x, so the width has to be set before asking.
glm::vec2 Label::min_size() {
  relayout(nullptr);
  return lay_.size / (laid_scale_ > 0 ? laid_scale_ : 1.0f);
}

int Label::line_count() {
  relayout(nullptr);
  return text_.empty() ? 0 : int(lay_.line_widths.size());
}

void Label::draw(Painter& p) {
  relayout(&p);
  if (text_.empty()) return;
  const glm::vec2 ts = lay_.size / p.scale();
  // The spare height is shared out by valign: a text 18 high in a label 24 high at 0.5 starts at
  // 3. Text taller than the label gives a negative offset unless valign is 0.
  const glm::vec2 at{0.0f, std::round((size.y - ts.y) * valign)};
  if (clip) p.push_clip({0, 0}, size);
  // A label with no width of its own aligns within the width of its text.
  p.text(lay_, spans_, at, style_, align, size.x > 0 ? size.x : ts.x);
  if (clip) p.pop_clip();
}

// ---- Bar ----

Bar::Bar(std::string n, glm::vec4 f) : Widget(std::move(n)), fill(f) {}

float Bar::ratio() const {
  // Written as a negated comparison so that a NaN maximum is caught along with zero and negative
  // ones.
  if (!(max_value > 0.0) || !std::isfinite(value)) return 0.0f;
  // 30 of 120 gives 0.25, and 150 of 120 stops at 1.
  return float(std::clamp(value / max_value, 0.0, 1.0));
}

void Bar::draw(Painter& p) {
  p.panel({0, 0}, size, back);
  const float inset = back.border_width;
  const float w = (size.x - 2 * inset) * ratio();
  // The radius is held to half the filled width, so a sliver 3 wide gets 1.5 instead of the
  // default 2. An empty bar shows just its back.
  if (w > 0.0f) p.panel({inset, inset}, {w, size.y - 2 * inset}, {fill, {0, 0, 0, 0}, 0.0f, std::min(fill_radius, w * 0.5f)});
}

// ---- Button ----

Button::Button(std::string n, std::string t) : Widget(std::move(n)), text(std::move(t)) {
  mouse_filter = MouseFilter::Stop;
}

void Button::on_event(UiEvent& e) {
  // The state kept in hover and down is what draw picks its style from. The callback is optional,
  // hence the second test.
  if (track_press(*this, e, hover, down, !disabled) == PressStep::Pressed && pressed) pressed();
}

void Button::draw(Painter& p) {
  // The order decides when several states hold: disabled wins over down, and down over hover.
  const Style& st = disabled ? disabled_style : down ? down_style : hover ? hover_style : normal;
  p.panel({0, 0}, size, st);
  TextStyle ts = text_style;
  if (disabled) ts.color = with_alpha(ts.color, ts.color.a * 0.5f);
  const glm::vec2 m = p.measure(text, ts.size, ts.bold);
  // The text is centred even when too wide, so the clip cuts both ends: 130 wide on a button of
  // 110 starts at -10.
  p.push_clip({2, 0}, {size.x - 4, size.y});
  p.text_line(text, glm::round((size - m) * 0.5f) + glm::vec2(0, down ? 1 : 0), ts);
  p.pop_clip();
}

// ---- TextField ----

TextField::TextField(std::string n) : Widget(std::move(n)) {
  mouse_filter = MouseFilter::Stop;
  cursor = Cursor::Text;
  focusable = true;
}

// Brings the UTF-8 copy in line with chars_ and reports the edit. Every edit from the user has to
// end here, or text() and the submitted callback would see the old text.
void TextField::sync_text() {
  text_ = utf8::encode(chars_);
  if (changed) changed(text_);
}

// Sets the text from code: the changed callback does not fire, and the caret goes to the end with
// nothing selected.
void TextField::set_text(std::string t) {
  chars_ = utf8::decode(utf8::strip_control(t));
  if (max_chars && chars_.size() > max_chars) chars_.resize(max_chars);
  text_ = utf8::encode(chars_);
  caret_ = anchor_ = chars_.size();
}

// Both ends are clamped to the text but not sorted; a caret before its anchor is a valid
// selection.
void TextField::select(size_t a, size_t c) {
  anchor_ = std::min(a, chars_.size());
  caret_ = std::min(c, chars_.size());
}

std::string TextField::selected_text() const {
  // The selection is half open: anchor 5 and caret 2 give characters 2, 3 and 4.
  const size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  return utf8::encode(std::vector<char32_t>(chars_.begin() + long(a), chars_.begin() + long(b)));
}

// Removes the selected characters and leaves both ends at the gap; with nothing selected it
// changes nothing. It does not call sync_text, which is left to the caller.
void TextField::erase_selection() {
  const size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  chars_.erase(chars_.begin() + long(a), chars_.begin() + long(b));
  caret_ = anchor_ = a;
}

void TextField::insert(std::string_view s) {
  const auto add = utf8::decode(utf8::strip_control(s));
  // Erasing comes before counting the room, so replaced characters free their places: a full field
  // of 10 with 3 selected accepts 3 new ones.
  erase_selection();
  // The inner test keeps the unsigned subtraction from wrapping when max_chars was lowered below
  // the present length.
  size_t room = max_chars ? (max_chars > chars_.size() ? max_chars - chars_.size() : 0) : add.size();
  const size_t n = std::min(room, add.size());
  chars_.insert(chars_.begin() + long(caret_), add.begin(), add.begin() + long(n));
  caret_ = anchor_ = caret_ + n;
  blink_ = 0.0;
  sync_text();
}

std::string TextField::shown_text() const {
  if (!secret) return text_;
  std::string s;
  // One dot per character keeps glyph positions matched to character indices, which char_at and
  // draw rely on.
  for (size_t i = 0; i < chars_.size(); ++i) s += "•";
  return s;
}

size_t TextField::char_at(float x) {
  // The character boundary nearest to x (field units, text starting at 6 - scroll).
  GlyphAtlas& atlas = layer() ? layer()->atlas() : GlyphAtlas::shared();
  const float sc = layer() ? layer()->scale() * global_scale() : 1.0f;
  const auto lay = layout_text(atlas, plain_spans(shown_text()), std::max(1, int(std::lround(text_style.size * sc))));
  // Undoes the offset draw applies, then converts to device pixels, the unit of the glyph pens.
  const float tx = (x - 6.0f + scroll_) * sc;
  size_t best = 0;
  float best_d = std::abs(tx);
  for (size_t i = 0; i < lay.glyphs.size(); ++i) {
    const float edge = i + 1 < lay.glyphs.size() ? lay.glyphs[i + 1].pen.x : lay.size.x;
    // Each glyph's right edge is tried against the best so far, starting from the left edge of the
    // text. With edges at 0, 10, 20 and 30, a press at 14 gives boundary 1; a tie stays with the
    // earlier one.
    if (std::abs(tx - edge) < best_d) {
      best_d = std::abs(tx - edge);
      best = i + 1;
    }
  }
  return std::min(best, chars_.size());
}

void TextField::on_event(UiEvent& e) {
  switch (e.type) {
    case UiEvent::PointerDown:
      if (e.button != 1) return;
      caret_ = char_at(e.local.x);
      // Shift keeps the old anchor, so a shifted click extends the selection. Dragging then moves
      // the caret alone.
      if (!(e.mods & KMOD_SHIFT)) anchor_ = caret_;
      dragging_ = true;
      blink_ = 0.0;
      e.consumed = true;
      return;
    case UiEvent::PointerMove:
      if (dragging_) caret_ = char_at(e.local.x);
      return;
    case UiEvent::PointerUp:
      dragging_ = false;
      e.consumed = true;
      return;
    case UiEvent::Text:
      insert(e.text);
      e.consumed = true;
      return;
    case UiEvent::Key:
      break;
    default:
      return;
  }
  if (!e.pressed) return;
  // The GUI modifier counts as Ctrl, so Command shortcuts work on macOS.
  const bool shift = e.mods & KMOD_SHIFT, ctrl = e.mods & (KMOD_CTRL | KMOD_GUI);
  auto move = [&](size_t to) {
    // Clamping here lets the right arrow ask for caret_ + 1 at the end of the text.
    caret_ = std::min(to, chars_.size());
    if (!shift) anchor_ = caret_;
  };
  blink_ = 0.0;
  // Key presses are taken by default; the branches below that let a key through clear this again.
  e.consumed = true;
  switch (e.scancode) {
    case SDL_SCANCODE_LEFT:
      // With a selection, a plain arrow goes to its near end instead of stepping: for characters 2
      // to 6, left gives 2 and right gives 6.
      if (!shift && caret_ != anchor_) move(std::min(caret_, anchor_));
      else move(caret_ > 0 ? caret_ - 1 : 0);
      return;
    case SDL_SCANCODE_RIGHT:
      if (!shift && caret_ != anchor_) move(std::max(caret_, anchor_));
      else move(caret_ + 1);
      return;
    case SDL_SCANCODE_HOME:
      move(0);
      return;
    case SDL_SCANCODE_END:
      move(chars_.size());
      return;
    case SDL_SCANCODE_BACKSPACE:
      // With nothing selected, the character before the caret is selected first, so one erase
      // serves both cases. Delete does the same with the character after it.
      if (caret_ == anchor_ && caret_ > 0) anchor_ = caret_ - 1;
      erase_selection();
      sync_text();
      return;
    case SDL_SCANCODE_DELETE:
      if (caret_ == anchor_ && caret_ < chars_.size()) anchor_ = caret_ + 1;
      erase_selection();
      sync_text();
      return;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (submitted) submitted(text_);
      return;
    case SDL_SCANCODE_ESCAPE:
      release_focus();
      e.consumed = false;  // windows still see the cancel key
      return;
    default:
      break;
  }
  if (ctrl && e.scancode == SDL_SCANCODE_A) {
    anchor_ = 0;
    caret_ = chars_.size();
  } else if (ctrl && (e.scancode == SDL_SCANCODE_C || e.scancode == SDL_SCANCODE_X)) {
    if (!secret && caret_ != anchor_) input::Input::set_clipboard(selected_text());
    if (e.scancode == SDL_SCANCODE_X && caret_ != anchor_) {
      erase_selection();
      sync_text();
    }
  } else if (ctrl && e.scancode == SDL_SCANCODE_V) {
    insert(input::Input::clipboard());
  } else {
    // Printable keys arrive as text events; the key itself is still the field's.
    e.consumed = !ctrl;
  }
}

void TextField::on_focus(bool gained) {
  blink_ = 0.0;
  // Text events are wanted just while a field has focus, so text input is switched along with it.
  if (gained) input::Input::start_text_input();
  else input::Input::stop_text_input();
}

// The phase runs from 0 to 1 second and the caret shows in the first half. Edits and caret moves
// reset it so that the caret is visible at once.
void TextField::update(double dt) { blink_ = std::fmod(blink_ + dt, 1.0); }

void TextField::draw(Painter& p) {
  const bool focused = has_focus();
  p.panel({0, 0}, size, focused ? focus_style : style);
  const std::string shown = shown_text();
  const float sc = p.scale();
  auto spans = plain_spans(shown.empty() ? placeholder : shown, text_style.color);
  const TextLayout lay = layout_text(p.atlas(), spans, p.device_px(text_style.size));
  auto edge = [&](size_t i) {
    // With the placeholder showing, the laid out glyphs are not the field's characters, so the
    // caret stays at the start.
    if (shown.empty()) return 0.0f;
    if (i == 0) return 0.0f;
    return i < lay.glyphs.size() ? lay.glyphs[i].pen.x / sc : lay.size.x / sc;
  };
  const float room = size.x - 12.0f;
  const float cx = edge(caret_);
  // Scrolls just enough to keep the caret in view, 6 units from either side. In a field 200 wide
  // the room is 188, so a caret at 250 sets the scroll to 62.
  if (cx - scroll_ > room) scroll_ = cx - room;
  if (cx - scroll_ < 0) scroll_ = cx;
  const float ty = std::round((size.y - lay.line_height / sc) * 0.5f);
  p.push_clip({3, 0}, {size.x - 6, size.y});
  // The highlight is painted before the text so that the glyphs lie on top of it.
  if (focused && caret_ != anchor_ && !shown.empty()) {
    const float a = edge(std::min(caret_, anchor_)), b = edge(std::max(caret_, anchor_));
    p.rect({6 + a - scroll_, ty}, {b - a, lay.line_height / sc}, {0.35f, 0.45f, 0.75f, 0.7f});
  }
  TextStyle ts = text_style;
  if (shown.empty()) ts.color = with_alpha(ts.color, 0.45f);
  p.text(lay, spans, {6 - scroll_, ty}, ts);
  if (focused && blink_ < 0.5) p.rect({6 + cx - scroll_, ty}, {1.5f, lay.line_height / sc}, text_style.color);
  p.pop_clip();
}

// ---- Stack, Grid ----

Stack::Stack(std::string n, bool v, float s) : Widget(std::move(n)), vertical(v), spacing(s) {}

// Places visible children along one axis. Heights 20 and 30 with spacing 5 go to 0 and 25 and make
// the stack 55 high. Across that axis the stack grows to its widest child but does not shrink
// again.
void Stack::arrange() {
  float at = 0.0f, across = 0.0f;
  bool first = true;
  for (const auto& c : children()) {
    if (!c->visible) continue;
    if (!first) at += spacing;
    first = false;
    // A child takes the larger of its set size and its minimum, but its own size is not written
    // here.
    const glm::vec2 m = glm::max(c->size, c->min_size());
    c->pos = vertical ? glm::vec2(0, at) : glm::vec2(at, 0);
    at += vertical ? m.y : m.x;
    across = std::max(across, vertical ? m.x : m.y);
  }
  size = vertical ? glm::vec2(std::max(size.x, across), at) : glm::vec2(at, std::max(size.y, across));
}

void Stack::update(double) { arrange(); }

Grid::Grid(std::string n, int cols, glm::vec2 c, float s) : Widget(std::move(n)), columns(cols), cell(c), spacing(s) {}

void Grid::arrange() {
  // At least one column, since the count is a divisor below.
  const int cols = std::max(1, columns);
  int i = 0;
  for (const auto& c : children()) {
    if (!c->visible) continue;
    c->pos = {float(i % cols) * (cell.x + spacing), float(i / cols) * (cell.y + spacing)};
    c->size = cell;
    ++i;
  }
  const int rows = (i + cols - 1) / cols;
  // Each cell brings one gap and the last is taken off: 7 children in 4 columns of 48 with spacing
  // 4 give 204 by 100. Without visible children both sides are 0.
  size = {float(std::min(i, cols)) * (cell.x + spacing) - (i ? spacing : 0), float(rows) * (cell.y + spacing) - (rows ? spacing : 0)};
}

void Grid::update(double) { arrange(); }

// ---- ScrollArea ----

ScrollArea::ScrollArea(std::string n) : Widget(std::move(n)) {
  mouse_filter = MouseFilter::Stop;
  clip_children = true;
  content_ = add<Widget>("content");
}

float ScrollArea::max_scroll() const { return std::max(0.0f, content_->size.y - size.y); }

void ScrollArea::scroll_to(float y) {
  scroll_ = std::clamp(y, 0.0f, max_scroll());
  content_->pos.y = -scroll_;
}

void ScrollArea::on_event(UiEvent& e) {
  if (e.type == UiEvent::Wheel) {
    scroll_to(scroll_ - e.wheel.y * wheel_step);
    e.consumed = true;
  } else if (e.type == UiEvent::PointerDown && e.is_touch()) {
    // Stores the sum of finger position and scroll, so the content stays under the finger: a touch
    // at 300 with scroll 50 keeps 350, and moving to 280 scrolls to 70.
    drag_from_ = e.pos.y + scroll_;
  } else if (e.type == UiEvent::PointerMove && e.is_touch() && drag_from_) {
    scroll_to(*drag_from_ - e.pos.y);
  } else if (e.type == UiEvent::PointerUp && e.is_touch()) {
    drag_from_.reset();
  }
}

void ScrollArea::update(double) {
  content_->size.x = size.x;
  // Clamps again each update, because the content may have shrunk or the view grown since the last
  // scroll.
  scroll_to(scroll_);
}

void ScrollArea::draw_over(Painter& p) {
  const float ms = max_scroll();
  if (ms <= 0.0f) return;
  // The bar's share of the view equals the view's share of the content, 50 for a view of 200 over
  // 800, but at least 16 so it stays visible.
  const float h = std::max(16.0f, size.y * size.y / content_->size.y);
  const float y = (size.y - h) * scroll_ / ms;
  p.panel({size.x - 5, y}, {4, h}, {bar_color, {0, 0, 0, 0}, 0, 2});
}

// ---- ModalBox ----

ModalBox::ModalBox(std::string title, std::string text, std::vector<std::string> names, glm::vec2 sz, bool with_field)
    : Widget("ModalBox") {
  size = sz;
  visible = false;
  mouse_filter = MouseFilter::Stop;
  z = 100;
  TextStyle ts{18, {1.0f, 0.88f, 0.55f, 1.0f}};
  ts.bold = true;
  title_ = add<Label>("title", std::move(title), ts);
  title_->set_rect({0, 10}, {sz.x, 24});
  title_->align = 0.5f;
  text_ = add<Label>("text", std::move(text), TextStyle{15, {0.96f, 0.9f, 0.74f, 1.0f}});
  text_->set_wrap(true);
  text_->align = 0.5f;
  const float field_h = with_field ? 34.0f : 0.0f;
  // The text ends above what follows: at height 160 it spans 40 to 104, or 40 to 70 with a field,
  // which then takes 74 to 102. The buttons start at 116.
  text_->set_rect({16, 40}, {sz.x - 32, sz.y - 96 - field_h});
  if (with_field) {
    field_ = add<TextField>("field");
    field_->set_rect({20, sz.y - 52 - field_h}, {sz.x - 40, 28});
    // A focused field consumes Enter itself, so it has to pass the first choice on.
    field_->submitted = [this](const std::string&) { choose(0); };
  }
  const float bw = 110.0f, gap = 12.0f;
  // The empty case is split off because size() - 1 would wrap. Two buttons need 232, so in a box
  // 420 wide they start at 94 and 216.
  const float total = float(names.size()) * bw + float(names.empty() ? 0 : names.size() - 1) * gap;
  for (size_t i = 0; i < names.size(); ++i) {
    Button* b = add<Button>("button" + std::to_string(i), names[i]);
    b->set_rect({(sz.x - total) * 0.5f + float(i) * (bw + gap), sz.y - 44}, {bw, 32});
    b->pressed = [this, i] { choose(int(i)); };
    buttons_.push_back(b);
  }
}

void ModalBox::popup() {
  visible = true;
  if (layer()) {
    layer()->push_modal(this);
    if (field_) field_->grab_focus();
    else layer()->set_focus(this);
  }
  focusable = true;
}

void ModalBox::hide() {
  visible = false;
  if (layer()) {
    layer()->pop_modal(this);
    // Focus is dropped only if the box or its field holds it; focus held elsewhere is left alone.
    if (layer()->focus() == this || (field_ && field_->has_focus())) layer()->set_focus(nullptr);
  }
}

void ModalBox::choose(int i) {
  // Hiding comes first so that the callback may open this box again without it being closed
  // afterwards.
  hide();
  if (chosen) chosen(i);
}

void ModalBox::on_event(UiEvent& e) {
  // Repeats are ignored, so a key still held from before the box opened does not choose a button.
  if (e.type != UiEvent::Key || !e.pressed || e.repeat) return;
  if (e.scancode == SDL_SCANCODE_ESCAPE && !buttons_.empty()) {
    choose(int(buttons_.size()) - 1);
    e.consumed = true;
  } else if ((e.scancode == SDL_SCANCODE_RETURN || e.scancode == SDL_SCANCODE_KP_ENTER) && !buttons_.empty()) {
    choose(0);
    e.consumed = true;
  }
}

void ModalBox::update(double) {
  // Centred anew each update, so the box follows a resized parent: 420 by 160 in 1280 by 720 sits
  // at 430, 280.
  if (parent()) pos = glm::round((parent()->size - size) * 0.5f);
}

// Painting is relative to the box, so a rectangle from -pos starts at the parent's corner and
// covers all of it.
void ModalBox::draw(Painter& p) {
  // Dim what lies under the box, then the box.
  p.rect(-pos, parent() ? parent()->size : size, {0, 0, 0, 0.45f});
  p.panel({0, 0}, size, style);
}

}  // namespace vo::ui
