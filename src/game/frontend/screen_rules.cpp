/*
 * Works out what the front-end screens show from plain values, without drawing: text checks, slot
 * and creator-row choices, loading progress and the boxes of each layout. Character records arrive
 * as dictionary values whose numbers may be out of range, so they are clamped or wrapped before
 * they serve as an index. The only state is the loading progress, where one call raises the target
 * and another moves the drawn bar towards it. The two screens with bars share one layout routine
 * fed by a row of numbers.
 */
#include "game/frontend/screen_rules.h"

#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "core/utf8.h"
#include "game/ui/pixel_font.h"

namespace vo::frontend {

// ---- login ----

std::string account_key(std::string_view typed) { return utf8::to_lower(utf8::trim(typed)); }

// The account is measured after trimming, so "  ab " counts as 2 and is refused, while the
// password is measured as typed, spaces included. The account comes first, so when both are too
// short only its message is returned.
std::string check_login(std::string_view account, std::string_view password) {
  if (utf8::length(account_key(account)) < 3) return MSG_ACCOUNT;
  if (utf8::length(password) < 6) return MSG_PASSWORD;
  return {};
}

std::string read_last_account(const std::filesystem::path& file) {
  ConfigFile cfg;
  if (!cfg.load(file)) return {};
  // Normalised again on reading, so a file edited by hand still yields the form that
  // write_last_account stores.
  return account_key(cfg.get("login", "acc").as_text());
}

bool write_last_account(const std::filesystem::path& file, std::string_view account) {
  ConfigFile cfg;
  cfg.set("login", "acc", Value(account_key(account)));
  return cfg.save(file, 0600);
}

// ---- slots ----

bool slot_filled(const Value& slot) { return slot.is_dict() && !slot.get_text("name").empty(); }

std::vector<Value> three_slots(const Value& list) {
  std::vector<Value> out;
  for (const Value& v : list.as_list()) {
    if (out.size() == 3) break;
    // A bad entry becomes an empty record instead of being skipped, so that index i here stays
    // index i of the incoming list.
    out.push_back(v.is_dict() ? v : Value::dict());
  }
  while (out.size() < 3) out.push_back(Value::dict());
  return out;
}

// The range check comes before the indexing, so -1 or an index left from a longer list is allowed.
// The result is 0 even when no slot is filled, so callers still have to test the slot with
// slot_filled.
int choose_slot(const std::vector<Value>& slots, int current) {
  if (current >= 0 && current < int(slots.size()) && slot_filled(slots[size_t(current)])) return current;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slot_filled(slots[i])) return int(i);
  return 0;
}

// ---- creator ----

int row_index(const Value& app, std::string_view key, int count) {
  if (key == "sex") return app.get_text("sex", "m") == "f" ? 1 : 0;
  // The inner max keeps the upper bound at 0 when count is 0; std::clamp needs a lower bound no
  // greater than the upper one.
  return int(std::clamp<int64_t>(app.get_int(key), 0, std::max(0, count - 1)));
}

void row_step(Value& app, std::string_view key, int count, int step) {
  // With two values both arrows do the same, so step is ignored. Switching to "f" clears the
  // beard, and switching back does not restore it.
  if (key == "sex") {
    const bool to_f = app.get_text("sex", "m") != "f";
    app["sex"] = Value(to_f ? "f" : "m");
    if (to_f) app["beard"] = Value(0);
    return;
  }
  if (count <= 0) return;
  const int64_t v = app.get_int(key) + step;
  // The remainder keeps the sign of v in C++, hence the second one. With count 5, stepping back
  // from 0 gives -1 % 5 = -1, then (-1 + 5) % 5 = 4, the last entry.
  app[key] = Value(int(((v % count) + count) % count));
}

std::string swatch_heading(const Value& app, std::string_view label, std::string_view key,
                           const std::vector<std::string_view>& names, bool with_none) {
  const int64_t v = app.get_int(key);
  // Signed on purpose: an empty list gives -1, and the empty check below keeps that from reaching
  // the clamp.
  const int64_t last = int64_t(names.size()) - 1;
  std::string name;
  // With a "none" swatch the stored numbers are shifted by one: 0 is none and 3 names names[2].
  // Numbers past the end show the last name.
  if (with_none && v <= 0)
    name = key == "hair_tips" ? "Sem mechas" : "Padrão";
  else if (!names.empty())
    name = names[size_t(std::clamp<int64_t>(with_none ? v - 1 : v, 0, last))];
  return std::string(label) + ":  " + name;
}

std::string finish_name(std::string_view typed) {
  std::string n = utf8::trim(typed);
  return n.empty() ? DEFAULT_NAME : n;
}

// ---- loading ----

const std::array<LoadingArt, 6> ARTS{{
    {"campos", "ONDE O MUSGO GUARDA REIS", "Campos de Musgo · o Guardião e o Rei Goblin"},
    {"forjas", "AS FORJAS NUNCA ESFRIAM", "Forjas de Khazrun · o Berserker e o Golem de Brasa"},
    {"bosque", "UIVOS ENTRE OS PINHEIROS", "Bosque de Sylvar · a Caçadora e a Alcateia"},
    {"fendas", "A FENDA ESTÁ ABERTA", "Terras das Fendas · o Arcanista e o Devorador"},
    {"pantano", "O BREJO TEM DONO", "Pântano de Morrow · a Clériga e o Troll do Pântano"},
    {"picos", "O FRIO QUE RUGE", "Picos Gelados · a Sombra e o Yeti"},
}};

const std::array<std::string_view, 8> DICAS{
    "Toque numa pedra-guia para viajar entre as que você já despertou.",
    "À noite os monstros ficam mais fortes, mas deixam tesouros melhores.",
    "Leve seus itens à forja: cada melhoria aumenta todos os atributos da peça.",
    "No celular, deslize o dedo para o lado para esquivar dos golpes.",
    "Os monstros do mundo aberto são de todos: quem ajudar a derrubar ganha a recompensa.",
    "Use a tecla da montaria para subir nela e descer dela a qualquer hora.",
    "A pedra do lar leva você de volta para casa de qualquer lugar do mundo.",
    "Passado o nível máximo, a experiência vira pontos de talento e prêmios do passe.",
};

// stage_line gives each entry a quarter of the bar, so its factor 4.0 and its upper index 3 have
// to change with the length of this list.
const std::array<std::string_view, 4> ETAPAS{"PREPARANDO O MUNDO", "ERGUENDO O TERRENO",
                                             "ACORDANDO OS MONSTROS", "FORJANDO A AVENTURA"};

void LoadProgress::set(double v) {
  // Without this test positive infinity would be clamped to 1 and fill the bar at once.
  if (!std::isfinite(v)) return;
  progress = std::max(progress, std::clamp(v, 0.0, 1.0));
}

// Closes a share of the remaining gap: with dt 0.1 the share is 0.5, so a bar at 0.2 with target
// 1.0 moves to 0.6. The cap at 1 stops a long frame from overshooting.
void LoadProgress::step(double dt) { shown += (progress - shown) * std::min(1.0, 5.0 * std::max(0.0, dt)); }

std::string stage_line(double shown) {
  // 0.5 gives index 2; a full bar gives 4 and needs the clamp back to 3.
  const int i = std::clamp(int(std::floor(4.0 * shown)), 0, 3);
  const int pct = int(std::lround(std::clamp(shown, 0.0, 1.0) * 100.0));
  return std::string(ETAPAS[size_t(i)]) + " " + std::to_string(pct) + "%";
}

double loading_scale(double height) { return std::clamp(height / 720.0, 0.6, 1.6); }

// The bar starts from 0.35 with nothing loaded; 3 chunks give about 0.57 and 9 give 1.
double gate_progress(int loaded) { return 0.35 + 0.65 * std::clamp(loaded, 0, 9) / 9.0; }

// The width is measured at s * k but s is returned without k. Since the test precedes the
// subtraction, the smallest result is about 1.8, one step below 2.0.
double title_scale(std::string_view title, double room, double k) {
  double s = 6.2;
  while (gameui::pixel_font::width(title, float(s * k)) > room && s > 2.0) s -= 0.4;
  return s;
}

// ---- layouts ----

namespace {
constexpr float kTopBar = 52, kBottomBar = 54, kLogoRoom = 190, kCreatorW = 470;
}  // namespace

LoginLayout login_layout(glm::vec2 w, glm::vec2 panel) {
  LoginLayout l;
  // Whenever this shrinks the screen, the scaled height is exactly w.y - 16, which leaves 8 above
  // and 8 below.
  l.k = std::min(1.0f, (w.y - 16) / (panel.y + kLogoRoom));
  const float top = (w.y - (kLogoRoom + panel.y) * l.k) * 0.5f;
  const glm::vec2 logo{std::min(420 * l.k * 1.85f, w.x - 20), (kLogoRoom - 6) * l.k};
  l.logo = {{(w.x - logo.x) * 0.5f, top}, logo};
  l.panel = {{(w.x - panel.x * l.k) * 0.5f, top + kLogoRoom * l.k}, panel * l.k};
  return l;
}

CreatorLayout creator_layout(glm::vec2 w, float panel_height) {
  CreatorLayout l;
  if (w.x < w.y) {
    l.k = std::min({1.0f, (w.x - 24) / kCreatorW, (0.62f * w.y - 12) / panel_height});
    const glm::vec2 size = glm::vec2(kCreatorW, panel_height) * l.k;
    l.panel = {{(w.x - size.x) * 0.5f, w.y - size.y - 12}, size};
    // The stage ends where the panel begins, so the panel has to be placed first.
    l.stage = {{0, 0}, {w.x, l.panel.pos.y}};
    return l;
  }
  l.k = std::min(1.0f, (w.y - 12) / panel_height);
  const glm::vec2 size = glm::vec2(kCreatorW, panel_height) * l.k;
  l.panel = {{w.x - size.x - 24, (w.y - size.y) * 0.5f}, size};
  // x0 is negative. At width 1280 and k 1, free is 786 and x0 is -247, so the stage is 1527 wide
  // and its centre falls at 516.5, left of the panel's edge at 786.
  const float free = w.x - size.x - 24, x0 = (free - w.x) * 0.5f;
  l.stage = {{x0, 0}, {w.x - x0, w.y}};
  return l;
}

namespace {
// The numbers of a screen with a top and a bottom bar: the stage's side inset, the list's width
// share and clamp, its rows (count, gap, the height reserved for gaps and margins, clamp), and
// the panel's width share and clamp and its inset from the bars.
struct BarsRule {
  float stage_inset, list_share, list_min, list_max;
  int rows;
  // The reserve has to cover the gaps between the rows: six rows 8 apart use 40 of 56, three cards
  // 12 apart use 24 of 40, and both leave 16 for margins.
  float gap, reserve, row_min, row_max;
  float panel_share, panel_min, panel_max, panel_inset;
};

// For the class list at 1280 x 720, inner is 614 and (614 - 56) / 6 = 93 is cut to a row height of
// 74. The rows then take 484, so the list starts at 52 + 65 = 117.
BarsLayout bars_layout(glm::vec2 w, const BarsRule& r) {
  BarsLayout l;
  l.inner = w.y - kTopBar - kBottomBar;
  l.stage = {{r.stage_inset, kTopBar}, {w.x - 2 * r.stage_inset, l.inner}};
  l.list_w = std::clamp(r.list_share * w.x, r.list_min, r.list_max);
  l.row_h = std::clamp((l.inner - r.reserve) / float(r.rows), r.row_min, r.row_max);
  // The rows stand centred in the room between the bars.
  const float rows_h = float(r.rows) * l.row_h + float(r.rows - 1) * r.gap;
  l.list_top = kTopBar + std::max(0.0f, (l.inner - rows_h) * 0.5f);
  const float pw = std::clamp(r.panel_share * w.x, r.panel_min, r.panel_max);
  l.panel = {{w.x - pw - 16, kTopBar + r.panel_inset}, {pw, l.inner - 2 * r.panel_inset}};
  // A window taller than wide leaves no room between list and panel for the hero: the list
  // stands at the bottom and the stage fills the room above it, left of the panel.
  if (w.x < w.y) {
    // The new list_top has to be set before the stage, whose height is measured from it. The max
    // keeps the list from sliding under the top bar when the rows are taller than the room.
    l.list_top = std::max(kTopBar, kTopBar + l.inner - rows_h - 12);
    l.stage = {{r.stage_inset, kTopBar}, {l.panel.pos.x - 8 - r.stage_inset, l.list_top - 8 - kTopBar}};
  }
  return l;
}
}  // namespace

// The numbers fill BarsRule by position, so its fields cannot be reordered without these two
// calls.
BarsLayout select_layout(glm::vec2 w) { return bars_layout(w, {8, 0.25f, 200, 330, 6, 8, 56, 46, 74, 0.3f, 260, 420, 10}); }

BarsLayout slots_layout(glm::vec2 w) { return bars_layout(w, {0, 0.27f, 230, 340, 3, 12, 40, 70, 120, 0.28f, 250, 380, 20}); }

double stage_fov(glm::vec2 stage) {
  const double half = 15.0 * 3.14159265358979 / 180.0;
  const double aspect = stage.y > 0 ? double(stage.x) / double(stage.y) : 1.0;
  // Also catches a stage of zero width, which would divide by zero below. An aspect of 0.5 passes
  // on and gives about 56.4 degrees.
  if (aspect >= 1.0 || aspect <= 0.0) return 30.0;
  return 2.0 * std::atan(std::tan(half) / aspect) * 180.0 / 3.14159265358979;
}

float fit_scale(float height, float width, const std::function<float(float)>& need) {
  // The largest k whose content, laid out width / k wide, is at most height / k high; the
  // content grows with k, so halving the interval finds it.
  auto fits = [&](float k) { return need(width / k) * k <= height; };
  if (fits(1.0f)) return 1.0f;
  float lo = 0.25f, hi = 1.0f;
  // Fourteen halvings narrow the 0.75 interval to under 0.0001. Returning lo gives a scale that
  // was tested and fits, or 0.25 untested when no midpoint fitted. need runs up to 15 times per
  // call, so it should be cheap and free of side effects.
  for (int i = 0; i < 14; ++i) {
    const float mid = 0.5f * (lo + hi);
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace vo::frontend
