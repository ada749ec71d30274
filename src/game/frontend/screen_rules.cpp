#include "game/frontend/screen_rules.h"

#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "core/utf8.h"
#include "game/ui/pixel_font.h"

namespace vo::frontend {

// ---- login ----

std::string account_key(std::string_view typed) { return utf8::to_lower(utf8::trim(typed)); }

std::string check_login(std::string_view account, std::string_view password) {
  if (utf8::length(account_key(account)) < 3) return MSG_ACCOUNT;
  if (utf8::length(password) < 6) return MSG_PASSWORD;
  return {};
}

std::string read_last_account(const std::filesystem::path& file) {
  ConfigFile cfg;
  if (!cfg.load(file)) return {};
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
    out.push_back(v.is_dict() ? v : Value::dict());
  }
  while (out.size() < 3) out.push_back(Value::dict());
  return out;
}

int choose_slot(const std::vector<Value>& slots, int current) {
  if (current >= 0 && current < int(slots.size()) && slot_filled(slots[size_t(current)])) return current;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slot_filled(slots[i])) return int(i);
  return 0;
}

// ---- creator ----

int row_index(const Value& app, std::string_view key, int count) {
  if (key == "sex") return app.get_text("sex", "m") == "f" ? 1 : 0;
  return int(std::clamp<int64_t>(app.get_int(key), 0, std::max(0, count - 1)));
}

void row_step(Value& app, std::string_view key, int count, int step) {
  if (key == "sex") {
    const bool to_f = app.get_text("sex", "m") != "f";
    app["sex"] = Value(to_f ? "f" : "m");
    if (to_f) app["beard"] = Value(0);
    return;
  }
  if (count <= 0) return;
  const int64_t v = app.get_int(key) + step;
  app[key] = Value(int(((v % count) + count) % count));
}

std::string swatch_heading(const Value& app, std::string_view label, std::string_view key,
                           const std::vector<std::string_view>& names, bool with_none) {
  const int64_t v = app.get_int(key);
  const int64_t last = int64_t(names.size()) - 1;
  std::string name;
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

const std::array<std::string_view, 4> ETAPAS{"PREPARANDO O MUNDO", "ERGUENDO O TERRENO",
                                             "ACORDANDO OS MONSTROS", "FORJANDO A AVENTURA"};

void LoadProgress::set(double v) {
  if (!std::isfinite(v)) return;
  progress = std::max(progress, std::clamp(v, 0.0, 1.0));
}

void LoadProgress::step(double dt) { shown += (progress - shown) * std::min(1.0, 5.0 * std::max(0.0, dt)); }

std::string stage_line(double shown) {
  const int i = std::clamp(int(std::floor(4.0 * shown)), 0, 3);
  const int pct = int(std::lround(std::clamp(shown, 0.0, 1.0) * 100.0));
  return std::string(ETAPAS[size_t(i)]) + " " + std::to_string(pct) + "%";
}

double loading_scale(double height) { return std::clamp(height / 720.0, 0.6, 1.6); }

double gate_progress(int loaded) { return 0.35 + 0.65 * std::clamp(loaded, 0, 9) / 9.0; }

double title_scale(std::string_view title, double room, double k) {
  double s = 6.2;
  while (gameui::pixel_font::width(title, float(s * k)) > room && s > 2.0) s -= 0.4;
  return s;
}

}  // namespace vo::frontend
