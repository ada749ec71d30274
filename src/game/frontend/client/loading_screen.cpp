/*
 * Draws the picture that covers the window during loading and fades it out once loading is over.
 * The constructor picks the artwork and tip and adds one canvas, whose paint callback is draw_ui.
 * Callers feed set_progress and finally close. frame advances the clocks that draw_ui reads: t_
 * for the zoom and the gleam, prog_ for the bar, close_t_ for the fade. A negative close_t_ means
 * that no closing has begun.
 */
#include "game/frontend/client/loading_screen.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/rng.h"
#include "game/ui/pixel_font.h"

namespace vo::frontend {


LoadingScreen::LoadingScreen(int art, int tip) : Screen("LoadingScreen") {
  order = 50;
  // The seed is the clock in whole seconds, so two screens made within the same second with the
  // same arguments pick the same art and tip.
  Pcg32 rng(uint64_t(std::time(nullptr)) ^ 0x10ad);
  art_ = &ARTS[size_t(art >= 0 && art < 6 ? art : rng.randi_range(0, 5))];
  tip_ = std::string(DICAS[size_t(tip >= 0 && tip < 8 ? tip : rng.randi_range(0, 7))]);
  // The picture may be missing; draw_ui tests picture_ and logo_ before it uses them.
  picture_ = optional_picture("assets/ui/loading/" + std::string(art_->id) + ".png");
  logo_ = optional_picture("assets/ui/logo.png");
  auto* canvas = root().add<ui::Drawn>("Canvas", [this](ui::Painter& p, ui::Drawn& w) { draw_ui(p, w.size); });
  canvas->mouse_filter = ui::MouseFilter::Ignore;
  set_progress(0.0);
}

// An empty `text` keeps the tip on show; any other text replaces it, so callers can report
// progress alone.
void LoadingScreen::set_progress(double v, const std::string& text) {
  prog_.set(v);
  if (!text.empty()) tip_ = text;
}

void LoadingScreen::close() {
  // A second call must not set close_t_ back to 0, which would start the fade again.
  if (closing_) return;
  closing_ = true;
  close_t_ = 0.0;
  set_progress(1.0);
}

void LoadingScreen::frame(double dt) {
  t_ += dt;
  prog_.step(dt);
  for (auto& c : root().children()) c->size = size();
  if (close_t_ < 0.0) return;
  close_t_ += dt;
  // Full opacity holds for the first 0.35 s, leaving the filled bar a moment on screen, then falls
  // to 0 over 0.5 s. At close_t_ = 0.6 it is 1 - 0.25 / 0.5 = 0.5.
  root().opacity = float(std::clamp(1.0 - (close_t_ - 0.35) / 0.5, 0.0, 1.0));
  if (close_t_ >= 0.85 && !is_queued_for_deletion()) queue_free();
}

void LoadingScreen::draw_ui(ui::Painter& p, glm::vec2 size) {
  const float W = size.x, H = size.y;
  const float k = float(loading_scale(H));
  p.rect({0, 0}, size, {0.03f, 0.04f, 0.08f, 1});
  // The zoom grows by 0.004 a second and stops at 1.08 after 20 s, however long the loading takes.
  if (picture_) draw_cover(p, picture_, size, float(1.0 + 0.004 * std::min(t_, 20.0)));
  p.gradient({0, H * 0.45f}, {W, H * 0.55f}, {0, 0, 0, 0}, {0, 0, 0, 0.85f});
  p.gradient({0, 0}, {W, H * 0.22f}, {0, 0, 0, 0.7f}, {0, 0, 0, 0});
  // The logo at the top left, 360 wide (the game's name in the pixel font without a picture).
  if (logo_) {
    const float lw = 360 * k, lh = lw * float(logo_->height()) / float(std::max(1, logo_->width()));
    p.image(logo_, {24 * k, 18 * k}, {lw, lh});
  } else {
    pixel_text(p, {30 * k, 26 * k}, "VOLMIR", 7 * k, {1.0f, 0.8f, 0.4f, 1});
    pixel_text(p, {34 * k, 26 * k + 60 * k}, "ONLINE", 3.2f * k, CREAM);
  }
  const float left = 46 * k;
  float y = H - 250 * k;
  pixel_text(p, {left, y}, "◆ CARREGANDO O REINO", 2.6f * k, {0.8f, 0.66f, 1.0f, 1});
  y += 34 * k;
  const float ts = float(title_scale(art_->title, W - 2 * left, k));
  pixel_text(p, {left, y}, art_->title, ts * k, CREAM);
  y += 8 * ts * k + 12 * k;
  const ui::TextStyle sub{int(std::lround(17 * k)), {0.92f, 0.88f, 0.8f, 1}, {0, 0, 0, 0.9f}, 2};
  p.text_line(art_->sub, {left, y}, sub);
  y += 36 * k;
  // The bar: trough, violet fill, highlight, the gleam and the diamond at the fill's end.
  const float bw = std::min(W - 92 * k, 760 * k), bh = 22 * k;
  p.panel({left, y}, {bw, bh}, ui::Style{{0.05f, 0.04f, 0.09f, 0.9f}, {0.55f, 0.45f, 0.7f, 0.9f}, 1.5f, 4.0f});
  const float fw = float(std::clamp(prog_.shown, 0.0, 1.0)) * bw;
  if (fw > 1) {
    p.gradient({left + 2, y + 2}, {std::max(0.0f, fw - 4), bh - 4}, {0.62f, 0.4f, 1.0f, 1}, {0.36f, 0.18f, 0.7f, 1});
    p.rect({left + 2, y + 3}, {std::max(0.0f, fw - 4), 3 * k}, {1, 1, 1, 0.18f});
    // The gleam runs at 260 * k pixels a second from 40 * k before the bar to 40 * k past the
    // fill, then starts over. With k = 1 and fw = 200 a round is 280 pixels, about 1.1 s. The next
    // line cuts it to the fill, and nothing is drawn while it is wholly outside.
    const float gx = float(std::fmod(260.0 * k * t_, double(fw + 80 * k))) - 40 * k;
    const float g0 = std::max(0.0f, gx), g1 = std::min(fw, gx + 14 * k);
    if (g1 > g0) p.rect({left + g0, y + 2}, {g1 - g0, bh - 4}, {1, 1, 1, 0.22f});
  }
  diamond(p, {left + fw, y + bh * 0.5f}, 10 * k, {0.55f, 0.35f, 0.95f, 1});
  diamond(p, {left + fw, y + bh * 0.5f}, 5 * k, CREAM);
  y += bh + 16 * k;
  const std::string line = stage_line(prog_.shown);
  pixel_text(p, {left, y}, line, 2.6f * k, CREAM);
  // The tip beside the stage line, clipped at the bar's end plus 120 and inside the window; on a
  // window too narrow to leave it a third of the bar there, below the stage line, wrapped into
  // at most two lines above the footer.
  const ui::TextStyle tip_style{int(std::lround(15 * k)), {0.86f, 0.84f, 0.9f, 1}, {0, 0, 0, 0.9f}, 1};
  const float tx = left + gameui::pixel_font::width(line, 2.6f * k) + 24 * k;
  const float clip_end = std::min(left + bw + 120 * k, W - 16 * k);
  if (clip_end - tx >= bw / 3) {
    p.push_clip({tx, y - 4 * k}, {clip_end - tx, 30 * k});
    p.text_line(tip_, {tx, y - 1 * k}, tip_style);
  } else {
    const float room = W - 16 * k - left, ty = y + 30 * k;
    const std::vector<ui::Span> spans = ui::plain_spans(tip_, tip_style.color);
    // The layout is made in device pixels, so both the font size and the room are converted before
    // the call.
    const ui::TextLayout lay = ui::layout_text(p.atlas(), spans, p.device_px(tip_style.size), room * p.scale());
    p.push_clip({left, ty - 4 * k}, {room, std::max(0.0f, H - 30 * k - ty)});
    p.text(lay, spans, {left, ty}, tip_style, 0.0f, room);
  }
  // Closes the clip pushed by whichever branch ran; the footer below must be drawn outside it.
  p.pop_clip();
  p.text_line("Volmir Online · www.volmir-online.example · todos os direitos reservados", {left, H - 26 * k},
              ui::TextStyle{int(std::lround(12 * k)), {0.7f, 0.7f, 0.75f, 0.6f}});
}

}  // namespace vo::frontend
