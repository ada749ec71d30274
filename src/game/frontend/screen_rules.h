// The front-end screens' rules that need no window: the login form's checks and the file of the
// last account, the slot list and the card choice, the creator's rows and swatches, and the
// loading screen's progress, stage line, pictures and tips.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "core/value.h"

namespace vo::frontend {

// ---- login ----
inline constexpr const char* MSG_ACCOUNT = "Digite a conta (3 a 20 letras, números ou _).";
inline constexpr const char* MSG_PASSWORD = "A senha tem que ter pelo menos 6 caracteres.";
inline constexpr const char* MSG_DROPPED = "A conexão com o servidor caiu. Tente de novo ou jogue offline.";
// The account name as it is sent and remembered: trimmed and lower-cased.
std::string account_key(std::string_view typed);
// The form's own refusal (empty when the login may start).
std::string check_login(std::string_view account, std::string_view password);
// "login.cfg": one section "login" with the entry "acc"; nothing else is kept.
std::string read_last_account(const std::filesystem::path& file);
bool write_last_account(const std::filesystem::path& file, std::string_view account);

// ---- slots ----
// The slot list padded (or cut) to three entries; entries that are not records count as empty.
std::vector<Value> three_slots(const Value& list);
bool slot_filled(const Value& slot);
// The card chosen after a new list: the current one when it holds a character, else the first
// that does, else the first.
int choose_slot(const std::vector<Value>& slots, int current);

// ---- creator ----
inline constexpr const char* DEFAULT_NAME = "Andarilho";
inline constexpr std::array<std::string_view, 4> TABS{"Corpo", "Cabelo", "Rosto", "Roupa"};
// An arrow row: the shown index of `key` (0..count-1) and the record after "<" (-1) or ">" (+1).
int row_index(const Value& app, std::string_view key, int count);
void row_step(Value& app, std::string_view key, int count, int step);
// The heading of a swatch grid: "label:  name".
std::string swatch_heading(const Value& app, std::string_view label, std::string_view key,
                           const std::vector<std::string_view>& names, bool with_none);
// The finished name: trimmed, or the default when nothing is left.
std::string finish_name(std::string_view typed);

// ---- loading ----
struct LoadingArt {
  std::string_view id, title, sub;
};
extern const std::array<LoadingArt, 6> ARTS;
extern const std::array<std::string_view, 8> DICAS;
extern const std::array<std::string_view, 4> ETAPAS;

// The progress that only rises (values clamped to 0..1) and the bar that follows it smoothly.
struct LoadProgress {
  double progress = 0.0, shown = 0.0;
  void set(double v);
  void step(double dt);
};
// "STAGE NN%" for a drawn progress.
std::string stage_line(double shown);
// The drawing scale of the loading screen for a window height.
double loading_scale(double height);
// The progress the gate reports for n loaded chunks of the nine.
double gate_progress(int loaded);
// The title's pixel scale: 6.2 reduced by 0.4 while wider than `room` and above 2.0.
double title_scale(std::string_view title, double room, double k);

// ---- layouts, in the layer's units for a window of size `w` ----
struct Box {
  glm::vec2 pos{0}, size{0};
  glm::vec2 end() const { return pos + size; }
};
// The login screen: the logo room of 190 above the panel, both scaled by k and together centred.
struct LoginLayout {
  float k = 1;
  Box logo, panel;  // the panel's footprint (its own size times k)
};
LoginLayout login_layout(glm::vec2 w, glm::vec2 panel);
// The creator: the 470-wide panel scaled to fit the height, 24 from the right edge; the stage
// over the whole height, starting left of the window so that its centre lies left of the panel.
// A window taller than wide has no room beside the panel: the panel then stands centred at the
// bottom (scaled to fit the width and at most 62 % of the height) and the stage fills the room
// above it.
struct CreatorLayout {
  float k = 1;
  Box panel, stage;
};
CreatorLayout creator_layout(glm::vec2 w, float panel_height);
// The screens with a top bar of 52 and a bottom bar of 54: the stage between them, the list or
// cards at the left and the parchment panel at the right. On a window taller than wide the list
// stands at the bottom and the stage above it, left of the panel.
struct BarsLayout {
  float inner = 0;       // the height between the bars
  Box stage;
  float list_w = 0, row_h = 0, list_top = 0;  // six class rows, 8 apart (three cards, 12 apart)
  Box panel;
};
BarsLayout select_layout(glm::vec2 w);
BarsLayout slots_layout(glm::vec2 w);
// The hero stage's vertical field of view in degrees: 30, widened on a stage narrower than high
// so that it sees across what a square stage sees.
double stage_fov(glm::vec2 stage);
// The largest scale k (1 at most, 0.25 at least) at which content laid out `width / k` wide,
// `need(width / k)` high, fits a panel `height` high once drawn scaled by k.
float fit_scale(float height, float width, const std::function<float(float)>& need);

}  // namespace vo::frontend
