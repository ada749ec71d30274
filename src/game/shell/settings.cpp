/*
 * Keeps the player's choices as indexes into per-option value lists and maps them to values on
 * reading. set_device picks the lists, defaults() picks starting indexes by device, and load_all
 * lays the file's indexes over them, converting older files on the way. Saving goes through
 * write(), which fills the current section and, on confirm(), the confirmed one too. A caller
 * trying out a risky set calls save_all(true), applies it, then calls confirm(); if that last step
 * is not reached, the next load_all reads the confirmed section.
 */
#include "game/shell/settings.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "core/config.h"
#include "core/files.h"
#include "core/log.h"

namespace vo::shell {

namespace {

const char* const kOpt = "opcoes";
const char* const kSafe = "seguras";
const char* const kState = "estado";
constexpr double kGiB = 1073741824.0;

ValueList reals(std::initializer_list<double> v) {
  ValueList l;
  for (double d : v) l.emplace_back(d);
  return l;
}
ValueList wholes(std::initializer_list<int> v) {
  ValueList l;
  for (int d : v) l.emplace_back(d);
  return l;
}
ValueList texts(std::initializer_list<const char*> v) {
  ValueList l;
  for (const char* d : v) l.emplace_back(d);
  return l;
}
ValueList flags(std::initializer_list<bool> v) {
  ValueList l;
  for (bool d : v) l.emplace_back(d);
  return l;
}

const std::vector<std::string> kVolLabels = {"Mudo", "25%", "50%", "75%", "100%"};

// Files, presets and defaults hold positions in these lists, not values. Inserting or reordering
// an entry therefore changes what saved indexes mean and calls for a version step in load_all.
std::vector<OptionDef> build_table() {
  return {
      {"res", "Resolução 3D", reals({0.35, 0.5, 0.75, 1.0}), {"Baixa", "Média", "Alta", "Máxima"},
       "Quantos pixels a cena 3D usa. Mais alta = menos serrilhado, mais pesado."},
      {"aa", "Anti-serrilhado", texts({"off", "fxaa", "msaa2", "msaa4"}),
       {"Desligado", "FXAA", "MSAA 2x", "MSAA 4x"},
       "Suaviza as bordas serrilhadas. MSAA é mais bonito e mais pesado."},
      {"style", "Estilo visual", texts({"pix", "clean"}), {"PixShader", "Limpo"},
       "PixShader: pixels nítidos e paleta reduzida. Limpo: imagem suave, sem pixelização."},
      {"shadows", "Sombras", wholes({0, 2048, 4096}), {"Desligadas", "Médias", "Altas"},
       "Sombras do sol e da lua."},
      {"grass", "Grama", reals({0.0, 0.25, 0.5, 1.0}), {"Nenhuma", "Pouca", "Normal", "Densa"},
       "Quantidade de folhas de grama."},
      {"dist", "Distância de visão", wholes({2, 3}), {"Curta", "Normal"},
       "Quanto do mapa fica carregado em volta. Curta usa bem menos memória (celular fraco)."},
      {"lights", "Luzes", flags({false, true}), {"Poucas", "Muitas"},
       "Luzes de magias, golpes e tochas. Poucas deixa o celular bem mais leve."},
      {"outline", "Contornos", flags({true, false}), {"Ligados", "Desligados"},
       "Linhas escuras nas bordas dos blocos e personagens."},
      {"fps", "Limite de FPS", wholes({30, 60, 90, 120}), {"30", "60", "90", "120"},
       "Menos FPS economiza bateria e esquenta menos o celular."},
      {"show_fps", "Mostrar FPS", flags({false, true}), {"Não", "Sim"}, ""},
      {"vol_music", "Volume da música", reals({0.0, 0.25, 0.5, 0.75, 1.0}), kVolLabels, ""},
      {"vol_sfx", "Volume dos efeitos", reals({0.0, 0.25, 0.5, 0.75, 1.0}), kVolLabels, ""},
      {"vol_voice", "Volume das vozes", reals({0.0, 0.25, 0.5, 0.75, 1.0}), kVolLabels,
       "Dublagem em português dos personagens."},
      {"ui", "Tamanho da interface", reals({1.0, 1.2, 1.4, 1.6}), {"100%", "120%", "140%", "160%"},
       "Aumenta botões, textos e janelas."},
  };
}

// Phone lists that replace the values and labels of four options.
struct MobileLimit {
  const char* id;
  ValueList values;
  std::vector<std::string> labels;
};
// Ids and order of meaning match the desktop lists, but lists may be shorter. A desktop index past
// the end is clamped on reading: 3 for "aa" becomes 1, FXAA.
const std::vector<MobileLimit>& mobile_limits() {
  static const std::vector<MobileLimit> t = {
      {"res", reals({0.35, 0.5, 0.6, 0.75}), {"Baixa", "Média", "Alta", "Máxima"}},
      {"aa", texts({"off", "fxaa"}), {"Desligado", "FXAA"}},
      {"shadows", wholes({0, 1024, 2048}), {"Desligadas", "Médias", "Altas"}},
      {"fps", wholes({30, 60}), {"30", "60"}},
  };
  return t;
}

int clamp_index(int i, const OptionDef& o) {
  // An empty list gives 0, which is no valid position, so callers must test for emptiness before
  // indexing.
  if (o.values.empty()) return 0;
  return std::clamp(i, 0, int(o.values.size()) - 1);
}

}  // namespace

const std::vector<OptionDef>& option_table() {
  static const std::vector<OptionDef> t = build_table();
  return t;
}

const std::vector<Preset>& presets() {
  // These are desktop positions, and "outline" runs from on to off, so its 1 means no outlines. On
  // a phone, "Ultra" with "aa" 3 ends up at FXAA through the clamp in get_v.
  static const std::vector<Preset> t = {
      {"Baixo", {{"res", 0}, {"aa", 0}, {"shadows", 0}, {"grass", 0}, {"outline", 1}, {"dist", 0}, {"lights", 0}}},
      {"Médio", {{"res", 1}, {"aa", 1}, {"shadows", 1}, {"grass", 1}, {"outline", 0}, {"dist", 1}, {"lights", 1}}},
      {"Alto", {{"res", 2}, {"aa", 2}, {"shadows", 2}, {"grass", 2}, {"outline", 0}, {"dist", 1}, {"lights", 1}}},
      {"Ultra", {{"res", 3}, {"aa", 3}, {"shadows", 2}, {"grass", 3}, {"outline", 0}, {"dist", 1}, {"lights", 1}}},
  };
  return t;
}

const std::vector<std::string>& graphics_option_ids() {
  static const std::vector<std::string> t = {"res",  "aa",     "shadows", "grass",
                                             "dist", "lights", "outline", "fps"};
  return t;
}

DeviceInfo DeviceInfo::detect() {
  DeviceInfo d;
  long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 on failure; memory then stays 0, which device_tier treats as unknown.
  if (pages > 0 && page > 0) d.mem_bytes = uint64_t(pages) * uint64_t(page);
  // hardware_concurrency may return 0, hence the lower bound of 1.
  d.cores = std::max(1u, std::thread::hardware_concurrency());
  return d;
}

Settings::Settings(DeviceInfo device, std::filesystem::path file) : file_(std::move(file)) {
  set_device(device);
}

void Settings::set_device(const DeviceInfo& d) {
  dev_ = d;
  // Starting again from the desktop table drops phone limits left by an earlier device. Stored
  // indexes are not touched, and references obtained from option() must not be kept across this
  // call.
  opts_ = option_table();
  if (!dev_.mobile) return;
  for (const MobileLimit& m : mobile_limits())
    for (OptionDef& o : opts_)
      if (o.id == m.id) {
        o.values = m.values;
        o.labels = m.labels;
      }
}

std::filesystem::path Settings::path() const {
  return file_.empty() ? files::user_path("opcoes.cfg") : file_;
}

const OptionDef& Settings::option(std::string_view id) const {
  // A static record lets the function return a reference even for an unknown id.
  static const OptionDef none;
  for (const OptionDef& o : opts_)
    if (o.id == id) return o;
  return none;
}

int Settings::index(std::string_view id) const {
  const Value* v = idx_.find(id);
  // The -1 for a missing entry becomes position 0 once a reader clamps it.
  return v ? int(v->as_int(-1)) : -1;
}

Value Settings::get_v(std::string_view id) {
  // Loading happens only while no index is present; load_all fills in the defaults first, so a
  // missing file does not cause a reload on every read.
  if (idx_.empty()) load_all();
  const OptionDef& o = option(id);
  if (o.empty() || o.values.empty()) return {};
  return o.values[size_t(clamp_index(index(id), o))];
}

std::string Settings::label(std::string_view id) const {
  const OptionDef& o = option(id);
  if (o.empty() || o.labels.empty()) return "";
  return o.labels[size_t(std::clamp(index(id), 0, int(o.labels.size()) - 1))];
}

void Settings::apply_preset(const Preset& p) {
  // Options that the preset does not list keep their index, and nothing is written to disk here.
  for (const auto& [id, i] : p.indexes) set_index(id, i);
}

double Settings::screen_inches() const {
  if (dev_.dpi <= 0.0) return 0.0;
  // Diagonal in pixels over dots per inch: 2560 x 1600 at 320 dpi is about 9.4 inches, which
  // tablet_scale maps to 0.75 on a mobile device. An unknown density gives 0, so such a device is
  // not taken for a tablet.
  return std::hypot(double(dev_.screen_w), double(dev_.screen_h)) / dev_.dpi;
}

bool Settings::is_tablet() const { return dev_.mobile && screen_inches() >= 7.0; }

double Settings::tablet_scale() const {
  if (!is_tablet()) return 1.0;
  return screen_inches() >= 9.0 ? 0.75 : 0.85;
}

// Runs from 0, the weakest, to 2. Four cores or fewer mean tier 0 whatever the memory; 6 GiB with
// eight cores gives 1; unknown memory with more than four cores gives 2.
int Settings::device_tier() const {
  if (!dev_.mobile) return 2;
  double gib = double(dev_.mem_bytes) / kGiB;
  bool known = dev_.mem_bytes > 0;
  if ((known && gib < 3.6) || dev_.cores <= 4) return 0;
  if (known && gib < 6.5) return 1;
  return 2;
}

ValueDict Settings::defaults() const {
  // Columns: desktop, phone tier 0, 1, 2.
  struct Row {
    const char* id;
    int v[4];
  };
  // Each id in the option table needs a row here, because load_all dereferences the default it
  // looks up.
  static const Row rows[] = {
      {"res", {1, 0, 1, 1}},     {"aa", {0, 0, 1, 1}},      {"style", {0, 0, 0, 0}},
      {"shadows", {2, 0, 0, 1}}, {"grass", {3, 0, 1, 2}},   {"dist", {1, 0, 0, 1}},
      {"lights", {1, 0, 0, 1}},  {"outline", {0, 1, 1, 0}}, {"fps", {3, 0, 0, 1}},
      {"show_fps", {0, 0, 0, 0}}, {"ui", {0, 1, 1, 1}},     {"vol_music", {3, 3, 3, 3}},
      {"vol_sfx", {4, 4, 4, 4}}, {"vol_voice", {4, 4, 4, 4}},
  };
  int col = dev_.mobile ? 1 + device_tier() : 0;
  ValueDict d;
  for (const Row& r : rows) d.set(Value(r.id), Value(r.v[col]));
  // Tablets start at 100% interface size instead of the phone's 120%; tablet_scale() is applied
  // separately.
  if (is_tablet()) d.set(Value("ui"), Value(0));
  return d;
}

void Settings::load_all() {
  // Defaults go in first, so the early returns below leave a complete set.
  idx_ = defaults();
  recovered_ = false;
  const auto p = path();
  auto text = files::read_text(p);
  if (!text) return;
  ConfigFile cfg;
  if (!cfg.parse(*text)) {
    // A damaged file is kept for inspection; the defaults stand and the next save starts anew.
    auto aside = files::keep_aside(p);
    log::printf("opções: %s ilegível, guardado como %s; usando os padrões", p.string().c_str(),
                aside ? aside->string().c_str() : "?");
    return;
  }
  // A set still pending was not confirmed in the last run, so the confirmed section is read
  // instead.
  bool pending = cfg.get(kState, "pendente", false).as_bool(false);
  const char* section = pending ? kSafe : kOpt;
  recovered_ = pending;
  // A file with no version entry counts as version 1.
  bool old = cfg.get(kState, "versao", 1).as_int(1) < kVersion;
  // Copied because the loop overwrites idx_, while the reset further down still needs the
  // defaults.
  const ValueDict defs = idx_;
  for (const OptionDef& o : opts_) {
    int def = int(defs.find(o.id)->as_int(0));
    int i = int(cfg.get(section, o.id, def).as_int(def));
    // Old grass positions move up by one, so a stored 1 becomes 2. A missing entry is left alone,
    // since its default already uses the current numbering.
    if (old && o.id == "grass" && cfg.has(section, "grass")) i += 1;
    set_index(o.id, clamp_index(i, o));
  }
  // Weaker phones drop the graphics choices of an old file and take the current defaults; volumes
  // and interface size survive.
  if (old && dev_.mobile && device_tier() <= 1)
    for (const std::string& id : graphics_option_ids()) idx_.set(Value(id), *defs.find(id));
  // Writing back clears the pending mark and stores the current version. Otherwise the next start
  // would fall back again, or shift the grass index a second time.
  if (recovered_ || old) {
    save_all();
    confirm();
  }
}

bool Settings::write(bool pending, bool also_safe) {
  const auto p = path();
  ConfigFile cfg;
  // The existing file is read first so that entries not set below survive, above all the confirmed
  // section during an ordinary save.
  if (auto text = files::read_text(p)) cfg.parse(*text);
  for (const auto& [k, v] : idx_) {
    cfg.set(kOpt, k.as_text(), v);
    if (also_safe) cfg.set(kSafe, k.as_text(), v);
  }
  cfg.set(kState, "pendente", pending);
  cfg.set(kState, "versao", kVersion);
  if (!cfg.save(p)) {
    log::printf("opções: não consegui gravar %s", p.string().c_str());
    return false;
  }
  return true;
}

bool Settings::save_all(bool pending) { return write(pending, false); }
bool Settings::confirm() { return write(false, true); }

}  // namespace vo::shell
