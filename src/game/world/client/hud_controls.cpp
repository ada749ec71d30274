/*
 * Handles input and drawing for the skill buttons and the joystick, and builds, places and serves
 * them for the HUD. `build_controls` replaces the whole set for the current mode and must run
 * before `place_controls`, which returns early without a full row of buttons. A press emits the
 * button's signal, which reaches `fire` with the button's index and from there the hero's body.
 * The joystick instead stores a vector that is read through `joy_vector`. Touches left over by the
 * widgets arrive in `unclaimed`, which pairs press and release by pointer id and turns them into a
 * swipe dodge or a tap.
 */
#include "game/world/client/hud_controls.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "game/actors/hero_body.h"
#include "game/ui/client/skill_icon.h"
#include "game/world/client/hud.h"
#include "game/world/client/world_hub.h"

namespace vo::world {

namespace {
constexpr glm::vec4 kBody{0.05f, 0.05f, 0.07f, 0.88f};
constexpr glm::vec4 kBlack{0, 0, 0, 1};
constexpr glm::vec4 kWhite{1, 1, 1, 1};
}  // namespace

// The round form drops the key caption and the square form drops `big`, so the drawing code can
// test `key` and `big` without asking for the layout again.
SkillButton::SkillButton(std::string name, const ButtonDef& def, bool sq, glm::vec2 sz)
    : ui::Widget(std::move(name)), title(def.title), key(sq ? def.key : ""), accent(def.accent), big(def.big && !sq),
      square(sq), icon_id(def.icon_id) {
  mouse_filter = ui::MouseFilter::Stop;
  cursor = ui::Cursor::Hand;
  size = sz;
}

void SkillButton::on_event(ui::UiEvent& e) {
  if (e.type == ui::UiEvent::Leave) {
    // Leaving ends a mouse hold, but a finger that slides off keeps the button held until that
    // same finger lifts.
    if (touch_id < 0) held = false;
    return;
  }
  if (e.type != ui::UiEvent::PointerDown && e.type != ui::UiEvent::PointerUp) {
    // Moves of a finger or the mouse over the button stay with it.
    if (e.type == ui::UiEvent::PointerMove) e.consumed = true;
    return;
  }
  // Consumed before the checks below, so a second finger or another mouse button counts as handled
  // here even though it changes nothing.
  e.consumed = true;
  const bool down = e.type == ui::UiEvent::PointerDown;
  if (e.is_touch()) {
    if (down) {
      // A second finger on a held button is ignored.
      if (touch_id >= 0) return;
      touch_id = e.pointer;
      held = true;
      pressed.emit();
    } else if (e.pointer == touch_id) {
      // The release is matched by pointer id: with finger 0 holding the button, lifting finger 1
      // leaves it held.
      touch_id = -1;
      held = false;
    }
    return;
  }
  if (e.button != 1) return;
  held = down;
  if (down) pressed.emit();
}

void SkillButton::draw(ui::Painter& p) {
  const glm::vec2 c = size * 0.5f;
  const float r = std::min(size.x, size.y) * 0.5f;
  // Shared by the round icon form and the text form, so both backgrounds keep the same tint.
  const glm::vec4 dark_accent = ui::darkened(accent, 0.6f);
  if (!icon_id.empty()) {
    // Icon form: the framed icon fills the square button; a bare one sits in a centred square of
    // 0.66 of the round button, over a dark body tinted with the darkened accent.
    if (square) {
      gameui::draw_skill_icon(p, {0, 0}, std::min(size.x, size.y), icon_id, true, accent);
    } else {
      p.circle(c, r, kBody, 32);
      p.circle(c, r * 0.9f, ui::with_alpha(dark_accent, 0.7f), 32);
      const float s = size.x * 0.66f;
      gameui::draw_skill_icon(p, c - glm::vec2(s * 0.5f), s, icon_id, false, accent);
    }
  } else {
    draw_title(p, c, r, dark_accent);
  }
  draw_cover(p, c, r);
}

void SkillButton::draw_title(ui::Painter& p, glm::vec2 c, float r, glm::vec4 dark_accent) {
  // Text form: a dark square or disc with an inner field of the darkened accent, the title on it.
  if (square) {
    p.rect({0, 0}, size, kBody);
    p.rect({4, 4}, size - glm::vec2(8), ui::with_alpha(dark_accent, 0.85f));
  } else {
    p.circle(c, r, kBody, 32);
    p.circle(c, r * 0.82f, ui::with_alpha(dark_accent, 0.85f), 32);
  }
  // A button 108 wide with `big` set gets size 15, one of 70 gets 12, and the 62 and 58 ones get
  // 11.
  const int title_size = big ? 15 : (size.x >= 70 ? 12 : 11);
  const ui::TextStyle ts{title_size, {0.97f, 0.94f, 0.86f, 1.0f}, kBlack, 2};
  // The title breaks at its first space; further words stay together on the second line.
  const size_t cut = title.find(' ');
  const std::string l1 = cut == std::string::npos ? title : title.substr(0, cut);
  const std::string l2 = cut == std::string::npos ? "" : title.substr(cut + 1);
  const float lh = p.measure("Ag", title_size).y;
  // One line starts half a line height above the centre and two lines a full one. The 5 pixels
  // lift the title clear of the key box: with a centre of 29 and a line height of 14, a single
  // line with a key starts at 29 - 7 - 5 = 17.
  const float top = c.y - (l2.empty() ? lh * 0.5f : lh) - (square && !key.empty() ? 5.0f : 0.0f);
  for (int i = 0; i < (l2.empty() ? 1 : 2); ++i) {
    const std::string& line = i == 0 ? l1 : l2;
    const glm::vec2 m = p.measure(line, title_size);
    p.text_line(line, {c.x - m.x * 0.5f, top + float(i) * lh}, ts);
  }
}

// Drawn after the icon or title, in the order cover, frame, seconds, key, so the seconds and the
// key stay readable over the dark cover.
void SkillButton::draw_cover(ui::Painter& p, glm::vec2 c, float r) {
  // The cooldown cover: a band from the top in the square form, a clockwise pie from twelve
  // o'clock in the round form.
  if (ratio > 0.0f) {
    const glm::vec4 cover{0, 0, 0, 0.62f};
    if (square) {
      p.rect({0, 0}, {size.x, size.y * std::min(ratio, 1.0f)}, cover);
    } else {
      // The segment count follows the ratio to keep the arc smooth: 0.5 gives 20 slices of 9
      // degrees. Two is the floor for a nearly finished cooldown.
      const int seg = std::max(2, int(std::ceil(40.0f * ratio)));
      // With y pointing down, minus a quarter turn is straight up and growing angles run
      // clockwise. The span is capped at a full circle for ratios above 1.
      const float a0 = -glm::half_pi<float>(), span = glm::two_pi<float>() * std::min(ratio, 1.0f);
      for (int i = 0; i < seg; ++i) {
        const float a = a0 + span * float(i) / float(seg), b = a0 + span * float(i + 1) / float(seg);
        p.triangle(c, c + r * glm::vec2(std::cos(a), std::sin(a)), c + r * glm::vec2(std::cos(b), std::sin(b)), cover);
      }
    }
  }
  // The frame: the accent when ready, darkened by 40 % while cooling down.
  const glm::vec4 frame = ready() ? accent : ui::darkened(accent, 0.4f);
  if (square) p.rect_outline({0, 0}, size, frame, 2.0f);
  else p.ring(c, r - 1.0f, frame, 2.5f, 32);
  if (!square && held) p.circle(c, r * 0.8f, {1, 1, 1, 0.12f}, 32);
  // The seconds left, rounded up.
  if (const std::string s = seconds_caption(secs); !s.empty()) {
    const int fs = big ? 30 : 20;
    const glm::vec2 m = p.measure(s, fs, true);
    p.text_line(s, c - m * 0.5f, {fs, kWhite, kBlack, 3, {0, 0, 0, 0}, {1, 1}, true});
  }
  // The key caption in a small box at the bottom centre.
  if (!key.empty()) {
    const glm::vec2 m = p.measure(key, 10);
    // The box grows with the text but not below 16 pixels: a 6-pixel key gets 16, a 20-pixel one
    // gets 28.
    const glm::vec2 box{std::max(16.0f, m.x + 8.0f), 13.0f};
    const glm::vec2 at{c.x - box.x * 0.5f, size.y - box.y - 2.0f};
    p.panel(at, box, {{0.02f, 0.02f, 0.03f, 0.9f}, ui::with_alpha(frame, 0.8f), 1.0f, 2.0f});
    p.text_line(key, {c.x - m.x * 0.5f, at.y + (box.y - m.y) * 0.5f}, {10, ui::lightened(accent, 0.3f)});
  }
}

Joystick::Joystick(std::string name) : ui::Widget(std::move(name)) {
  mouse_filter = ui::MouseFilter::Stop;
  size = {200, 200};
}

// Takes a position in the widget's own coordinates; `stick_at` gets the offset from the centre and
// yields both the drawn knob and the output vector.
void Joystick::move_knob(glm::vec2 local) {
  const Stick s = stick_at(local - centre());
  knob = s.knob;
  vec = s.vec;
}

// Zeroing the vector with the knob matters: `joy_vector` reads it directly, so a leftover value
// would keep reporting movement.
void Joystick::release() {
  touch_id = -2;
  knob = vec = glm::vec2(0.0f);
}

void Joystick::on_event(ui::UiEvent& e) {
  // The mouse is mapped to -1, which differs from the free mark -2, so one comparison with
  // `touch_id` serves both mouse and fingers.
  const int who = e.is_touch() ? e.pointer : -1;
  switch (e.type) {
    case ui::UiEvent::PointerDown:
      if (!e.is_touch() && e.button != 1) return;
      e.consumed = true;
      // The first pointer down owns the stick until it is released; later ones are consumed
      // without moving the knob.
      if (touch_id == -2) {
        touch_id = who;
        move_knob(e.local);
      }
      break;
    case ui::UiEvent::PointerUp:
      if (!e.is_touch() && e.button != 1) return;
      e.consumed = true;
      if (touch_id == who) release();
      break;
    case ui::UiEvent::PointerMove:
      // The owner keeps steering, other fingers are just consumed, and a mouse that does not hold
      // the stick passes over it unconsumed.
      if (touch_id == who) {
        move_knob(e.local);
        e.consumed = true;
      } else if (e.is_touch()) {
        e.consumed = true;
      }
      break;
    default:
      break;
  }
}

void Joystick::draw(ui::Painter& p) {
  const glm::vec2 c = centre();
  p.circle(c, kJoyTravel, {0.02f, 0.02f, 0.04f, 0.35f}, 40);
  p.ring(c, kJoyTravel, {0.95f, 0.92f, 0.85f, 0.35f}, 2.0f, 40);
  p.circle(c + knob, 30.0f, {0.92f, 0.9f, 0.84f, 0.55f}, 28);
  p.ring(c + knob, 30.0f, {0.86f, 0.68f, 0.32f, 0.95f}, 2.5f, 28);
}

}  // namespace vo::world

// ---- the HUD's controls ------------------------------------------------------------------------

namespace vo::world {

namespace {
// Null without a world, without a player, or when the player is not a `HeroBody`; callers must
// check the result.
actors::HeroBody* hero_body(WorldHub* w) { return w ? dynamic_cast<actors::HeroBody*>(w->hero().player.get()) : nullptr; }
}  // namespace

// The pointers are cleared along with the removal, because `place_controls` and `joy_vector` take
// null to mean that the layout has no such control.
void Hud::free_controls() {
  ui::Widget& r = root();
  for (SkillButton* b : skill_btns) r.remove_child(b);
  skill_btns.clear();
  potion_label = nullptr;  // a child of button 6
  for (ui::Widget* w : {static_cast<ui::Widget*>(joystick), static_cast<ui::Widget*>(interact_btn),
                        static_cast<ui::Widget*>(jump_btn)})
    if (w) r.remove_child(w);
  joystick = nullptr;
  interact_btn = jump_btn = nullptr;
}

void Hud::build_controls() {
  free_controls();
  const bool touch = mode == "mobile";
  ui::Widget& r = root();
  for (int i = 0; i < kSkillButtons; ++i) {
    const ButtonDef& d = button_defs[size_t(i)];
    const glm::vec2 sz = !touch ? glm::vec2(58) : d.big ? glm::vec2(108) : glm::vec2(70);
    auto* b = r.add<SkillButton>("SkillButton" + std::to_string(i), d, !touch, sz);
    // The index is captured by value, so the handler keeps its own number after the loop moves on.
    b->pressed.connect([this, i] { fire(i); });
    skill_btns.push_back(b);
  }
  // The potion count, light green near button 6's top right corner.
  potion_label = skill_btns[6]->add<ui::Label>("PotionCount", "", ui::TextStyle{11, {0.6f, 1.0f, 0.6f, 1.0f}, {0, 0, 0, 1}, 2});
  potion_label->autosize = true;
  if (touch) {
    joystick = r.add<Joystick>();
    interact_btn = r.add<SkillButton>("TalkButton", ButtonDef{"Falar", "", false, GOLD, ""}, false, glm::vec2(74));
    // The hook is looked up at press time, so it may be set or replaced after the button is built.
    interact_btn->pressed.connect([this] {
      if (world && world->parts().interaction.use) world->parts().interaction.use();
    });
    // Stays hidden until `place_controls` gets a non-empty label.
    interact_btn->visible = false;
    jump_btn = r.add<SkillButton>("JumpButton", ButtonDef{"Pular", "", false, {0.6f, 0.85f, 1.0f, 1.0f}, "salto"}, false,
                                  glm::vec2(62));
    // Sets a request flag on the hero's state instead of moving the hero here.
    jump_btn->pressed.connect([this] {
      if (world)
        if (actors::HeroState* h = world->hero().hero_state()) h->jump_req = true;
    });
  }
  // The bag button's text, then the log, the banner and the windows to the end of the list.
  bag_btn->set_text(touch ? "Mochila" : "Mochila  ·  I");
  // The new controls were just added to the root, so the log, banner and windows must be moved
  // behind them in the child list again after a rebuild.
  r.move_to_end(log_box);
  r.move_to_end(banner);
  for (HudWin w : {HudWin::windows, HudWin::talents_ui, HudWin::dialog_ui, HudWin::quest_log, HudWin::forge_ui,
                   HudWin::prof_ui, HudWin::settings_ui, HudWin::auction_ui, HudWin::chat_ui, HudWin::social_ui,
                   HudWin::trade_ui, HudWin::arena_ui, HudWin::mounts_ui, HudWin::travel_ui, HudWin::shop_ui,
                   HudWin::windows})
    if (HudWindow* win = window(w)) r.move_to_end(win);
}

void Hud::place_controls(glm::vec2 S) {
  if (skill_btns.size() != size_t(kSkillButtons)) return;
  if (mode != "mobile") {
    // A row under the bars of the bottom block, 6 pixels apart.
    const float row = float(kSkillButtons) * 58.0f + float(kSkillButtons - 1) * 6.0f;
    // Seven buttons make a row of 7 * 58 + 6 * 6 = 442 pixels, which ends 4 pixels short of the
    // block's right edge.
    glm::vec2 at = bottom_block->pos + glm::vec2(bottom_block->size.x - row - 4.0f, 86.0f);
    for (SkillButton* b : skill_btns) {
      b->pos = at;
      at.x += 64.0f;
    }
  } else {
    const glm::vec2 c = cluster_centre(S);
    // Rounds the corner to whole pixels: a 70-pixel button centred on x = 500.3 lands at 465.
    auto centre_on = [](ui::Widget* w, glm::vec2 p) { w->pos = glm::round(p - w->size * 0.5f); };
    centre_on(skill_btns[0], c);
    for (int i = 1; i <= 4; ++i) centre_on(skill_btns[size_t(i)], arc_slot(c, i));
    // Dodge, jump and potion further out, on the left and above the arc, clear of the bottom
    // block and the minimap.
    centre_on(skill_btns[5], c + glm::vec2(-200.0f, -60.0f));
    if (jump_btn) centre_on(jump_btn, c + glm::vec2(-150.0f, -165.0f));
    centre_on(skill_btns[6], c + glm::vec2(-255.0f, -150.0f));
    if (joystick) joystick->pos = {16.0f, S.y - joystick->size.y - 16.0f};
    if (interact_btn) {
      centre_on(interact_btn, {S.x * 0.5f + 236.0f, S.y - 56.0f});
      // The label is asked for on every placement, so the button appears, disappears and changes
      // its text with what the hero can use.
      const std::string label =
          world && world->parts().interaction.label ? world->parts().interaction.label() : std::string();
      interact_btn->visible = !label.empty();
      if (!label.empty()) interact_btn->title = label;
    }
  }
  // Measured from the button's own width: x is 36 on the 58-pixel button and 48 on the 70-pixel
  // one.
  if (potion_label) potion_label->pos = {skill_btns[6]->size.x - 22.0f, 2.0f};
}

glm::vec2 Hud::joy_vector() const { return joystick ? joystick->vec : glm::vec2(0.0f); }

bool Hud::attack_held() const { return mode == "mobile" && !skill_btns.empty() && skill_btns[0]->held; }

void Hud::fire(int i) {
  actors::HeroBody* body = hero_body(world);
  if (!body || !body->hero.alive) return;
  switch (i) {
    case 0:
      // The basic attack's cooldown is tested here; the other actions are handed to the body
      // without a cooldown test at this point.
      if (body->hero.attack_cd <= 0.0) body->basic_attack();
      break;
    case 1:
    case 2:
    case 3:
    case 4:
      // Buttons 1 to 4 map to skill indices 0 to 3.
      body->use_skill(i - 1);
      break;
    case 5:
      body->dodge_now();
      break;
    case 6:
      body->drink_potion();
      break;
    default:
      break;
  }
}

void Hud::unclaimed(ui::UiEvent& e) {
  if (!e.is_touch() || mode != "mobile" || !world || !world->hero().has_hero()) return;
  const int64_t now = int64_t(time_ * 1000.0);
  if (e.type == ui::UiEvent::PointerDown) {
    // Overwrites an older entry under the same pointer id, so a start whose release did not arrive
    // cannot distort the next gesture.
    touches[e.pointer] = {e.pos, now};
    return;
  }
  if (e.type != ui::UiEvent::PointerUp) return;
  auto it = touches.find(e.pointer);
  if (it == touches.end()) return;
  const TouchStart start = it->second;
  // Erased before the window check, so a touch that ends while a window is open leaves no entry
  // behind.
  touches.erase(it);
  if (ui_open()) return;
  const glm::vec2 d = e.pos - start.at;
  // The clock is in milliseconds and the classifier takes seconds: a touch from 12500 to 12730 is
  // passed as 0.23.
  switch (classify_gesture(d, double(now - start.ms) / 1000.0)) {
    case Gesture::Swipe:
      if (actors::HeroBody* body = hero_body(world)) body->dodge_swipe(d);
      break;
    case Gesture::Tap:
      // The tap position is multiplied by the layer's scale first: at scale 2, (300, 200) is
      // passed as (600, 400).
      if (world->parts().interaction.tap) world->parts().interaction.tap(e.pos * scale());
      break;
    case Gesture::None:
      break;
  }
}

}  // namespace vo::world
