// The widget kit: markup, wrapping, input routing (press and drag, filters, modal boxes, focus),
// text editing, scaled subtrees, and a real off-screen picture of panels, labels, bars and buttons.
#include <gtest/gtest.h>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include "core/utf8.h"
#include "gl_env.h"
#include "layer_shot.h"
#include "press_rules.h"
#include "platform/render/canvas.h"
#include "platform/ui/layer.h"
#include "platform/ui/widgets.h"

namespace vo::ui {
namespace {

using render::testing::GlEnv;

// Each case lists the spans expected in order, with their bold flag. An unknown tag, an unclosed
// bracket or a colour that isn't hex stays in the text as typed, closing tag included, as one
// plain span.
TEST(UiText, MarkupSpansAndEscapedPlayerText) {
  const glm::vec4 base{1, 1, 1, 1};
  struct Case {
    std::string in;
    std::vector<std::pair<std::string, bool>> spans;  // text, bold
  } cases[] = {
      {"plain", {{"plain", false}}},
      {"a [b]forte[/b] c", {{"a ", false}, {"forte", true}, {" c", false}}},
      {"[color=ff0000]red[/color]!", {{"red", false}, {"!", false}}},
      {"[x] stays", {{"[x] stays", false}}},
      {"open [b", {{"open [b", false}}},
      {utf8::escape_markup("[b]eu[/b]"), {{"[b]eu[/b]", false}}},
      {"[color=zz0000]bad[/color]", {{"[color=zz0000]bad[/color]", false}}},
  };
  for (const Case& c : cases) {
    const auto spans = parse_markup(c.in, base);
    // Stops here on a mismatch, because the loop below indexes the expected spans by the parsed
    // count and would read past their end.
    ASSERT_EQ(spans.size(), c.spans.size()) << c.in;
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].text, c.spans[i].first) << c.in;
      EXPECT_EQ(spans[i].bold, c.spans[i].second) << c.in;
    }
  }
  // Hex 80 is 128, so green comes to 128/255, about 0.502. The "y" after the closing tag must lose
  // the colour flag again.
  const auto red = parse_markup("[color=ff8000]x[/color]y", base);
  EXPECT_TRUE(red[0].colored);
  EXPECT_NEAR(red[0].color.g, 128.0f / 255.0f, 1e-3);
  EXPECT_FALSE(red[1].colored);
}

TEST(UiText, WrapKeepsLinesWithinTheWidth) {
  GlyphAtlas& atlas = GlyphAtlas::shared();
  ASSERT_TRUE(atlas.ok()) << "DejaVu Sans missing (fonts-dejavu-core)";
  const auto one = layout_text(atlas, plain_spans("Caminho das Pedras Antigas"), 16);
  EXPECT_EQ(one.line_widths.size(), 1u);
  // Being wider than 130 on one line is what forces a wrap at each of the three widths tried next.
  EXPECT_GT(one.size.x, 130.0f);
  for (float w : {60.0f, 90.0f, 130.0f}) {
    const auto lay = layout_text(atlas, plain_spans("Caminho das Pedras Antigas"), 16, w);
    EXPECT_GT(lay.line_widths.size(), 1u) << w;
    // Half a unit of slack allows for rounding in the summed glyph widths.
    for (float lw : lay.line_widths) EXPECT_LE(lw, w + 0.5f) << w;
  }
  // A word longer than the width breaks between characters.
  const auto word = layout_text(atlas, plain_spans("Supercalifragilistico"), 16, 50);
  // The word has no space to break at, so more than one line can come only from breaks inside it.
  EXPECT_GT(word.line_widths.size(), 2u);
  // An explicit line break always starts a line.
  EXPECT_EQ(layout_text(atlas, plain_spans("a\nb"), 16).line_widths.size(), 2u);
}

// Feeds events straight into a layer without a window. The view scale of 1 keeps event positions
// equal to layer units, and the returned bool tells whether the layer took the event.
struct Fixture {
  Layer layer;
  Fixture() { layer.set_view({800, 600}, 1.0f); }
  bool send(UiEvent::Type t, glm::vec2 p, int pointer = -1, int button = 1) {
    UiEvent e;
    e.type = t;
    e.pos = p;
    e.pointer = pointer;
    e.button = button;
    return layer.route(e);
  }
  // Sends the key alone, with no text event after it, so a plain letter key types nothing here;
  // typed characters come through text().
  bool key(int scancode, uint16_t mods = 0) {
    UiEvent e;
    e.type = UiEvent::Key;
    e.scancode = scancode;
    e.mods = mods;
    return layer.route(e);
  }
  void text(const std::string& t) {
    UiEvent e;
    e.type = UiEvent::Text;
    e.text = t;
    layer.route(e);
  }
};

TEST(UiInput, ButtonPressAndDragRules) {
  testing::check_press_rules<Button>([](Layer& layer, int& presses) {
    auto* b = layer.root().add<Button>("b", "OK");
    b->set_rect({10, 10}, {150, 30});
    // The capture refers to the caller's counter, so it goes on counting after this builder has
    // returned.
    b->pressed = [&presses] { ++presses; };
    return b;
  });
}

TEST(UiInput, FiltersOrderModalAndFocus) {
  Fixture f;
  auto* back = f.layer.root().add<Panel>("back");
  back->set_rect({0, 0}, {400, 400});
  back->mouse_filter = MouseFilter::Stop;
  auto* deco = f.layer.root().add<Label>("deco", "x");
  deco->set_rect({0, 0}, {400, 400});  // ignores the pointer
  auto* low = f.layer.root().add<Button>("low", "low");
  low->set_rect({10, 10}, {100, 30});
  // Both buttons share one rectangle and this one is added first, so without its z the later
  // sibling would win the hit.
  low->z = 5;
  auto* high = f.layer.root().add<Button>("high", "high");
  high->set_rect({10, 10}, {100, 30});
  EXPECT_EQ(f.layer.hit({20, 20}), low) << "higher z is on top whatever the child order";
  EXPECT_EQ(f.layer.hit({200, 200}), back) << "the label lets the pointer through";
  EXPECT_EQ(f.layer.hit({500, 500}), nullptr);
  EXPECT_FALSE(f.send(UiEvent::PointerDown, {500, 500}));
  EXPECT_TRUE(f.send(UiEvent::PointerDown, {200, 200}));

  auto* field = f.layer.root().add<TextField>("field");
  field->set_rect({10, 300}, {200, 28});
  f.send(UiEvent::PointerDown, {20, 310});
  f.send(UiEvent::PointerUp, {20, 310});
  EXPECT_EQ(f.layer.focus(), field);
  EXPECT_TRUE(f.key(SDL_SCANCODE_A));
  // The point lies in the back panel but outside the field, so the press is taken by another
  // widget and still clears the focus.
  f.send(UiEvent::PointerDown, {200, 200});
  EXPECT_EQ(f.layer.focus(), nullptr) << "a click elsewhere takes the focus away";
  EXPECT_FALSE(f.key(SDL_SCANCODE_A)) << "keys without a focus go on to the world";

  auto* box = f.layer.root().add<ModalBox>("Sair?", "Tem certeza?", std::vector<std::string>{"Sim", "Não"});
  // Starts at -1, which is no button's index, so the value checked later proves the callback ran.
  int chosen = -1;
  box->chosen = [&](int i) { chosen = i; };
  box->popup();
  box->update(0);
  // No other widget reaches this point: the back panel ends at 400, and a press at (500, 500) was
  // refused earlier. Only the box can have taken it.
  EXPECT_TRUE(f.send(UiEvent::PointerDown, {700, 590})) << "a modal box takes clicks anywhere";
  EXPECT_EQ(f.layer.hit({20, 20}), nullptr) << "nothing under the box is reached";
  EXPECT_TRUE(f.key(SDL_SCANCODE_ESCAPE));
  // Escape answers with index 1, the "Não" button, and closes the box, after which the widgets
  // below can be hit again.
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(box->showing());
  EXPECT_EQ(f.layer.hit({20, 20}), low);
}

TEST(UiInput, ScaledSubtreeTakesThePointerWhereItIsDrawn) {
  // A panel at (100, 50) scaled by 0.5 holds a button at (40, 20) sized 100 x 30 in its own
  // units: it covers (120, 60) to (170, 75) in the layer, and events arrive in the button's units.
  Fixture f;
  auto* panel = f.layer.root().add<Panel>("p");
  panel->set_rect({100, 50}, {400, 200});
  panel->scale = 0.5f;
  panel->mouse_filter = MouseFilter::Stop;
  auto* b = panel->add<Button>("b", "OK");
  b->set_rect({40, 20}, {100, 30});
  glm::vec2 local{-1};
  b->on_input = [&](UiEvent& e) { local = e.local; };
  EXPECT_EQ(b->global_pos(), glm::vec2(120, 60));
  EXPECT_FLOAT_EQ(b->global_scale(), 0.5f);
  // The panel's 400 x 200 halves to 200 x 100, so it spans (100, 50) to (300, 150). The points sit
  // a unit or so either side of the button's and the panel's edges.
  struct Case {
    glm::vec2 at;
    Widget* hit;
  } cases[] = {
      {{121, 61}, b}, {{169, 74}, b}, {{171, 61}, panel}, {{200, 60}, panel}, {{299, 149}, panel}, {{301, 151}, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(f.layer.hit(c.at), c.hit) << c.at.x << "," << c.at.y;
  f.send(UiEvent::PointerMove, {130, 70});
  // (130 - 120) / 0.5 and (70 - 60) / 0.5 both give 20.
  EXPECT_EQ(local, glm::vec2(20, 20));
  int presses = 0;
  b->pressed = [&] { ++presses; };
  // The on_input hook is still set, so this also shows that watching events doesn't keep the
  // button from being pressed.
  f.send(UiEvent::PointerDown, {150, 65});
  f.send(UiEvent::PointerUp, {150, 65});
  EXPECT_EQ(presses, 1);
}

TEST(UiInput, TextFieldEditing) {
  struct Case {
    const char* what;
    std::function<void(Fixture&, TextField&)> act;
    std::string text;
    // Counted in characters, not bytes: "olá" takes four bytes in UTF-8 but leaves the caret at 3.
    size_t caret;
  } cases[] = {
      {"typing", [](Fixture& f, TextField&) { f.text("olá"); }, "olá", 3},
      {"backspace", [](Fixture& f, TextField&) { f.text("abc"); f.key(SDL_SCANCODE_BACKSPACE); }, "ab", 2},
      {"left then insert", [](Fixture& f, TextField&) { f.text("ac"); f.key(SDL_SCANCODE_LEFT); f.text("b"); }, "abc", 2},
      {"shift selection replaced",
       [](Fixture& f, TextField&) {
         f.text("abcd");
         // Two steps left from 4 select "cd" and put the caret at 2; the typed X replaces both
         // letters and ends at 3.
         f.key(SDL_SCANCODE_LEFT, KMOD_LSHIFT);
         f.key(SDL_SCANCODE_LEFT, KMOD_LSHIFT);
         f.text("X");
       },
       "abX", 3},
      {"select all and delete",
       [](Fixture& f, TextField&) { f.text("abcd"); f.key(SDL_SCANCODE_A, KMOD_LCTRL); f.key(SDL_SCANCODE_DELETE); }, "", 0},
      {"limit", [](Fixture& f, TextField& t) { t.max_chars = 4; f.text("Volmir"); }, "Volm", 4},
      {"control characters dropped", [](Fixture& f, TextField&) { f.text("a\nb\x07"); }, "ab", 2},
      {"home and delete", [](Fixture& f, TextField&) { f.text("xab"); f.key(SDL_SCANCODE_HOME); f.key(SDL_SCANCODE_DELETE); }, "ab", 0},
  };
  for (const Case& c : cases) {
    // A new layer and field for each case, so text, selection and max_chars don't carry over.
    Fixture f;
    auto* t = f.layer.root().add<TextField>("t");
    t->set_rect({0, 0}, {200, 28});
    // Keys and text go to the focused widget, so the field needs the focus before the case acts.
    t->grab_focus();
    c.act(f, *t);
    EXPECT_EQ(t->text(), c.text) << c.what;
    EXPECT_EQ(t->caret(), c.caret) << c.what;
  }
}

TEST(UiPicture, KitOverTheWindowAtTwoScales) {
  REQUIRE_GL();
  render::Renderer& r = *GlEnv::get().renderer;
  for (float scale : {1.0f, 1.5f}) {
    Layer layer;
    auto* panel = layer.root().add<Panel>("p", Style{{0.06f, 0.06f, 0.08f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, 2.0f, 4.0f});
    panel->set_rect({10, 10}, {200, 100});
    auto* lbl = panel->add<Label>("l", "Olá [b]Volmir[/b] [color=55ff55]verde[/color]",
                                  TextStyle{16, {1, 1, 1, 1}, {0, 0, 0, 1}, 3});
    // Turns the markup on; the green pixels counted below depend on it.
    lbl->set_rich(true);
    lbl->set_rect({8, 8}, {184, 40});
    auto* bar = panel->add<Bar>("bar", glm::vec4{0.0f, 0.0f, 1.0f, 1.0f});
    bar->set_rect({8, 60}, {184, 14});
    bar->value = 0.5;
    // The same bar in a panel drawn at half size.
    auto* half = layer.root().add<Panel>("half", Style{{0.06f, 0.06f, 0.08f, 1.0f}});
    half->set_rect({300, 10}, {200, 100});
    half->scale = 0.5f;
    auto* small_bar = half->add<Bar>("bar", glm::vec4{0.0f, 0.0f, 1.0f, 1.0f});
    small_bar->set_rect({8, 60}, {184, 14});
    small_bar->value = 1.0;
    auto* btn = layer.root().add<Button>("btn", "Continuar");
    btn->set_rect({10, 130}, {120, 32});
    const render::Image img =
        render::testing::shoot_layer(r, layer, scale == 1.0f ? "ui_kit_1x.png" : "ui_kit_15x.png", scale);
    // Takes layer units and turns them into picture pixels, so the same sample points serve both
    // scales.
    auto at = [&](float x, float y) { return img.pixel(int(x * scale), int(y * scale)); };
    // Half a unit below the panel's top edge at y 10, and midway along it, away from the corners.
    // At scale 1.5 this is row 15, the panel's first.
    EXPECT_GT(at(110, 10.5f).r, 200) << "border";
    // The bar runs from x 18 to 202 and y 70 to 84, so a value of 0.5 fills it up to x 110. The
    // samples at 58 and 168 lie on either side of that.
    EXPECT_GT(at(18 + 40, 77).b, 200) << "bar fill at 25%";
    EXPECT_LT(at(18 + 150, 77).b, 60) << "bar empty at 80%";
    // Halved, the bar covers (304, 40) to (396, 47), and y 43.5 is its middle. Drawn at full size
    // it would cover y 70 to 84, where the next line looks.
    EXPECT_GT(at(300 + 50, 10 + 33.5f).b, 200) << "half-size bar";
    EXPECT_LT(at(300 + 50, 10 + 67).b, 60) << "nothing where the unscaled bar would be";
    // The label's text: white letters and the green word.
    auto in_label = [&](auto pred) {
      return render::testing::count_in(img, int(18 * scale), int(18 * scale), int(200 * scale), int(40 * scale), pred);
    };
    EXPECT_GT(in_label([](glm::u8vec4 p) { return p.r > 200 && p.g > 200; }), 40) << scale;
    // The green word has red 0x55, or 85, which passes here and fails the white test above.
    // Blended edges of white letters keep red close to green, so they aren't counted as green.
    EXPECT_GT(in_label([](glm::u8vec4 p) { return p.g > 200 && p.r < 150; }), 10) << scale;
  }
}

}  // namespace
}  // namespace vo::ui
