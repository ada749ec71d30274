// The options store: the player's graphics, frame-rate, volume and interface choices, their
// defaults by device, the phone limits, and the crash-safe file "opcoes.cfg":
//   [opcoes]  the current indexes      [seguras]  the last confirmed indexes
//   [estado]  pendente=true|false, versao=2
// A changed set is saved as pending, applied, and confirmed once it has run for a while; a start
// that finds a pending set falls back to the confirmed one and sets `recovered`.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "game/services/services.h"

namespace vo::shell {

struct OptionDef {
  std::string id;
  std::string name;
  ValueList values;
  std::vector<std::string> labels;
  std::string tip;
  bool empty() const { return id.empty(); }
};

struct Preset {
  std::string name;
  std::vector<std::pair<std::string, int>> indexes;
};

// What the store needs to know of the device it runs on.
struct DeviceInfo {
  bool mobile = false;      // a phone platform (mobile or Android)
  uint64_t mem_bytes = 0;   // physical memory; 0 when not reported
  int cores = 1;
  int screen_w = 0, screen_h = 0;  // pixels
  double dpi = 0.0;                // 0 when not reported
  // The machine this program runs on (memory, cores, main screen when a display is up).
  static DeviceInfo detect();
};

const std::vector<OptionDef>& option_table();  // the desktop list, in window order
const std::vector<Preset>& presets();          // "Baixo", "Médio", "Alto", "Ultra"
// Option ids that the phone defaults reset on an old file: the eight graphics options.
const std::vector<std::string>& graphics_option_ids();

// The store is the options service that the world is handed.
class Settings : public services::Options {
 public:
  static constexpr int kVersion = 2;

  // `file` empty: "opcoes.cfg" in the per-user data folder, resolved when first used.
  explicit Settings(DeviceInfo device = {}, std::filesystem::path file = {});

  const DeviceInfo& device() const { return dev_; }
  void set_device(const DeviceInfo& d);
  std::filesystem::path path() const;

  // The record of that id, or an empty record.
  const OptionDef& option(std::string_view id) const;
  // The value at the chosen index, clamped to the list; loads first when nothing is loaded.
  Value get_v(std::string_view id) override;
  // The label at the chosen index, clamped the same way (no loading).
  std::string label(std::string_view id) const;

  bool is_mobile() const override { return dev_.mobile; }
  double screen_inches() const;
  bool is_tablet() const;
  double tablet_scale() const;
  int device_tier() const;
  ValueDict defaults() const;

  // Current indexes (id -> whole number); anything may set an entry, readers clamp.
  const ValueDict& idx() const { return idx_; }
  int index(std::string_view id) const;  // raw stored index; -1 when none
  void set_index(std::string_view id, int i) { idx_.set(Value(id), Value(i)); }
  void apply_preset(const Preset& p);
  bool recovered() const { return recovered_; }
  bool loaded() const { return !idx_.empty(); }

  void load_all();
  bool save_all(bool pending = false);
  bool confirm();

 private:
  bool write(bool pending, bool also_safe);
  DeviceInfo dev_;
  std::filesystem::path file_;
  std::vector<OptionDef> opts_;
  ValueDict idx_;
  bool recovered_ = false;
};

}  // namespace vo::shell
