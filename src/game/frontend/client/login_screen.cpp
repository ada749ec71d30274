/*
 * Runs the login form over an animated backdrop. The constructor builds the widgets, layout places
 * them for the window size, and frame moves the backdrop's clock, the embers and the watch on the
 * connection. A login goes from start_login, which checks the input and sets busy_, to the net
 * client, and comes back through on_result, which clears busy_ and either shows the message or
 * emits logged_in. The local failures, no client and a dropped connection, end in on_result too.
 */
#include "game/frontend/client/login_screen.h"

#include <algorithm>
#include <cmath>

#include "game/frontend/screen_rules.h"
#include "game/net/client.h"
#include "game/net/protocol.h"
#include "game/ui/pixel_font.h"

namespace vo::frontend {

namespace {
// The picture index steps modulo 4 in frame and draw_back, so the list's length and those two
// places must change together.
const char* const kBackdrops[4] = {"campos", "bosque", "forjas", "fendas"};
constexpr float kPanelW = 400, kPanelH = 392;
}  // namespace

LoginScreen::LoginScreen(net::NetClient* net, std::filesystem::path file)
    : Screen("LoginScreen"), net_(net), file_(std::move(file)) {
  // net_ may be null: the address then stays empty and start_login answers with the no-connection
  // message.
  address_ = net_ ? net_->default_server() : std::string();
  // A missing picture still takes its place in the list, which keeps the indices valid; draw_back
  // skips it.
  for (const char* id : kBackdrops) pictures_.push_back(optional_picture(std::string("assets/ui/loading/") + id + ".png"));
  logo_tex_ = optional_picture("assets/ui/logo.png");
  back_ = root().add<ui::Drawn>("Backdrop", [this](ui::Painter& p, ui::Drawn& w) { draw_back(p, w.size); });
  logo_ = root().add<ui::Drawn>("Logo", [this](ui::Painter& p, ui::Drawn& w) {
    const float pulse = float(0.5 + 0.5 * std::sin(1.5 * timer_));
    // Channels are cut at 1 below, so on the logo picture just the blue moves, between 1 and 0.9.
    // The red and green gains matter for the gold lettering, whose green rises from 0.78 to about
    // 0.82.
    const glm::vec4 tint{1.0f + 0.15f * pulse, 1.0f + 0.05f * pulse, 1.0f - 0.1f * pulse, 1.0f};
    if (logo_tex_) {
      const float aspect = float(logo_tex_->width()) / float(std::max(1, logo_tex_->height()));
      // The largest size that fits both the width and the height at the picture's own proportions,
      // resting on the box's lower edge.
      const float h = std::min(w.size.y, w.size.x / aspect), lw = h * aspect;
      p.image(logo_tex_, {(w.size.x - lw) * 0.5f, w.size.y - h}, {lw, h}, glm::min(tint, glm::vec4(1)));
      return;
    }
    const float s = std::min(w.size.y / 14.0f, w.size.x / 36.0f);
    const glm::vec4 gold = glm::min(glm::vec4(1.0f, 0.78f, 0.36f, 1) * tint, glm::vec4(1));
    const float y0 = w.size.y - 11.5f * s;
    pixel_text(p, {(w.size.x - gameui::pixel_font::width("VOLMIR", s)) * 0.5f, y0}, "VOLMIR", s, gold);
    const float s2 = s * 0.4f;
    pixel_text(p, {(w.size.x - gameui::pixel_font::width("ONLINE", s2)) * 0.5f, y0 + 8.2f * s}, "ONLINE", s2, CREAM);
  });
  panel_ = root().add<ui::Panel>("LoginPanel", ui::Style{{0.05f, 0.07f, 0.13f, 0.94f}, GOLD4, 3.0f, 8.0f});
  panel_->mouse_filter = ui::MouseFilter::Stop;
  panel_->size = {kPanelW, kPanelH};
  auto* title = add_pixel(panel_, "BEM-VINDO, AVENTUREIRO", 2.6f, {1.0f, 0.82f, 0.45f, 1});
  title->pos = {(kPanelW - title->size.x) * 0.5f, 22};
  auto* line = add_label(panel_, "Entre com sua conta (crie no site ou aqui)", 14, {0.8f, 0.8f, 0.86f, 1});
  line->align = 0.5f;
  line->set_rect({20, 52}, {kPanelW - 40, 20});
  add_label(panel_, "Conta", 14, CREAM)->set_rect({28, 84}, {200, 18});
  acc_ = panel_->add<ui::TextField>("Account");
  acc_->placeholder = "ex.: aventureiro_01";
  acc_->set_rect({28, 104}, {kPanelW - 56, 32});
  add_label(panel_, "Senha", 14, CREAM)->set_rect({28, 144}, {200, 18});
  pw_ = panel_->add<ui::TextField>("Password");
  pw_->placeholder = "mínimo 6 caracteres";
  pw_->secret = true;
  pw_->set_rect({28, 164}, {kPanelW - 56, 32});
  // Submitting the password field logs in; creating an account takes its own button.
  pw_->submitted = [this](const std::string&) { start_login(false); };
  // Two equal buttons with a gap of 12 between margins of 28: (400 - 56 - 12) / 2 = 166, so the
  // second starts at 206 and ends at 372.
  const float bw = (kPanelW - 56 - 12) / 2;
  enter_ = add_button(panel_, "Entrar", true, [this] { start_login(false); }, 16);
  enter_->set_rect({28, 210}, {bw, 38});
  create_ = add_button(panel_, "Criar conta", false, [this] { start_login(true); }, 15);
  create_->set_rect({28 + bw + 12, 210}, {bw, 38});
  status_ = add_label(panel_, "", 14, {1.0f, 0.86f, 0.6f, 1}, true);
  status_->align = 0.5f;
  status_->set_rect({24, 256}, {kPanelW - 48, 56});
  auto* sep = panel_->add<ui::Panel>("Separator", ui::Style{with_alpha(GOLD4, 0.5f)});
  sep->set_rect({28, 318}, {kPanelW - 56, 1});
  offline_btn_ = add_button(panel_, "Jogar offline", false, [this] { offline.emit(); }, 15);
  offline_btn_->set_rect({28, 332}, {kPanelW - 56, 38});
  version_ = add_label(&root(), std::string("versão ") + VOLMIR_VERSION, 12, {0.75f, 0.75f, 0.8f, 0.8f});
  version_->autosize = true;

  acc_->set_text(read_last_account(file_));
  if (net_) net_->login_result.connect(life_token(), [this](bool ok, std::string m, Value d) { on_result(ok, m, d); });
  // The embers get their places in layout, since spawning needs the window's size.
  embers_.resize(60);
}

LoginScreen::~LoginScreen() = default;

// Steps a 32-bit generator that wraps on overflow and returns a number from 0 up to but not
// including 1. The upper 24 bits fit a float exactly, so the result can't round up to 1. The seed
// is fixed, so the sequence repeats for each new screen.
float LoginScreen::rnd() {
  seed_ = seed_ * 1664525u + 1013904223u;
  return float(seed_ >> 8) / float(1u << 24);
}

void LoginScreen::spawn_ember(Ember& e, glm::vec2 size, bool anywhere) {
  // Sprayed upwards within 25 degrees at 18..45 px/s, sized 1.5..3.5, living 7 s.
  const float a = (rnd() * 2 - 1) * 25.0f * 3.14159f / 180.0f, speed = 18 + 27 * rnd();
  // Born 4 pixels below the window's lower edge, so an ember rises into view.
  e.pos = {rnd() * size.x, size.y + 4};
  e.vel = {std::sin(a) * speed, -std::cos(a) * speed};
  e.size = 1.5f + 2.0f * rnd();
  e.age = anywhere ? rnd() * 7.0f : 0.0f;
  // Moves an ember of random age along its path: 5 s old and rising at 30 px/s, it starts 150
  // pixels higher up.
  if (anywhere) e.pos += e.vel * e.age;
}

void LoginScreen::layout(glm::vec2 s) {
  back_->set_rect({0, 0}, s);
  // The embers are already under way over the window's first size.
  if (!embers_placed_) {
    for (Ember& e : embers_) spawn_ember(e, s, true);
    embers_placed_ = true;
  }
  const LoginLayout l = login_layout(s, {kPanelW, kPanelH});
  logo_->set_rect(l.logo.pos, l.logo.size);
  panel_->pos = l.panel.pos;
  // The panel keeps its 400 x 392 layout units and is scaled as a whole, so the positions set in
  // the constructor hold at any window size.
  panel_->scale = l.k;
  const glm::vec2 vs = version_->min_size();
  version_->pos = {s.x - vs.x - 12, s.y - vs.y - 8};
}

void LoginScreen::frame(double dt) {
  timer_ += dt;
  // Every 9 s a cross-fade begins. For 2 s draw_back lays the next picture over the current one;
  // pic_ moves on when that picture is fully opaque, and fade_ = -1 marks that no fade is running.
  if (timer_ > 9.0) {
    timer_ = 0.0;
    fade_ = 0.0;
  }
  if (fade_ >= 0.0) {
    fade_ += dt;
    if (fade_ >= 2.0) {
      fade_ = -1.0;
      pic_ = (pic_ + 1) % 4;
    }
  }
  const glm::vec2 s = size();
  for (Ember& e : embers_) {
    e.age += float(dt);
    e.vel.y -= 2.0f * float(dt);  // a slight upward pull
    e.pos += e.vel * float(dt);
    if (e.age >= 7.0f) spawn_ember(e, s, false);
  }
  // A connection that drops in the middle of the login answers nothing: the screen says so.
  if (busy_ && net_) {
    // Just after start_login the connection may not be up yet, so being unconnected counts as a
    // drop once it has been seen up. on_result clears busy_, so the drop is reported once.
    if (net_->connected()) seen_connected_ = true;
    else if (seen_connected_) on_result(false, MSG_DROPPED, Value::dict());
  }
}

void LoginScreen::draw_back(ui::Painter& p, glm::vec2 size) {
  // This gradient is what shows when a backdrop picture is missing.
  p.gradient({0, 0}, size, {0.07f, 0.09f, 0.2f, 1}, {0.16f, 0.08f, 0.1f, 1});
  auto layer_pic = [&](int index, int layer, float alpha) {
    const render::TextureRef& tex = pictures_[size_t(index)];
    if (!tex || alpha <= 0) return;
    draw_cover(p, tex, size, float(1.06 + 0.06 * std::sin(0.08 * (timer_ + 4.5 * layer))),
               float(0.5 + 0.3 * std::sin(0.05 * timer_)), alpha);
  };
  layer_pic(pic_, 0, 1.0f);
  if (fade_ >= 0.0) layer_pic((pic_ + 1) % 4, 1, float(std::min(1.0, fade_ / 2.0)));
  // The shade: clear in the middle, dark towards the edges.
  p.gradient({0, 0}, {size.x, size.y * 0.35f}, {0, 0, 0, 0.6f}, {0, 0, 0, 0});
  p.gradient({0, size.y * 0.65f}, {size.x, size.y * 0.35f}, {0, 0, 0, 0}, {0, 0, 0, 0.65f});
  // Eight strips on either side, each 3% of the width, darken from 0.07 alpha inside to 0.56 at
  // the edge.
  for (int i = 0; i < 8; ++i) {
    const float w = size.x * 0.03f, a = 0.07f * float(8 - i);
    p.rect({w * float(i), 0}, {w, size.y}, {0, 0, 0, a});
    p.rect({size.x - w * float(i + 1), 0}, {w, size.y}, {0, 0, 0, a});
  }
  for (const Ember& e : embers_) {
    const float life = e.age / 7.0f;
    // Fades in over the first fifth of the life and out over the last third: at 0.7 s life is 0.1
    // and the factor is 0.5.
    const float a = std::min(1.0f, life * 5.0f) * std::min(1.0f, (1.0f - life) * 3.0f);
    p.circle(e.pos, e.size, {1.0f, 0.55f + 0.2f * (1 - life), 0.18f, 0.85f * a}, 8);
  }
}

void LoginScreen::start_login(bool create) {
  // One request at a time: Enter or a button press during a login does nothing.
  if (busy_) return;
  const std::string acc = account_key(acc_->text());
  const std::string refusal = check_login(acc, pw_->text());
  if (!refusal.empty()) {
    status_->set_text(refusal);
    return;
  }
  busy_ = true;
  seen_connected_ = false;
  status_->set_text(create ? "Criando a conta..." : "Conectando...");
  // The name is kept as soon as it passes the local check, so it is filled in next time even if
  // the login fails.
  write_last_account(file_, acc);
  if (!net_) {
    // This works because busy_ is already set; on_result drops any result that arrives while it is
    // false.
    on_result(false, net::msg::NO_CONNECT, Value::dict());
    return;
  }
  net_->login(address_, acc, pw_->text(), create);
}

void LoginScreen::on_result(bool ok, const std::string& msg, const Value& data) {
  // Ignores an answer that comes after the attempt has ended, for example after a drop was already
  // reported.
  if (!busy_) return;
  busy_ = false;
  if (!ok) {
    status_->set_text(msg);
    return;
  }
  status_->set_text("Conectado!");
  pw_->set_text("");
  // Emitted last, so a listener finds busy() false and the password field empty.
  logged_in.emit(data);
}

}  // namespace vo::frontend
