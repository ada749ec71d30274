// Voxel model files (the public MagicaVoxel format): model ids and paths, a reader that treats
// every file as untrusted, a writer for our own tools and tests, and the conversion of a file
// record into part cells.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/models/cells.h"

namespace vo::models {

constexpr const char* kVoxDir = "assets/vox/";
constexpr int kMarkerIndex = 255;  // palette index of pivot voxels

// The folder that replaces kVoxDir when not empty (set once at start-up, e.g. by --novox; must end
// with a separator). Thread-safe.
void set_dir_override(std::string dir);
std::string dir_override();
// <override or kVoxDir><id>.vox; relative paths resolve against the working directory.
std::string path_for(std::string_view id);
bool has_model(std::string_view id);

struct VoxModel {
  glm::ivec3 size{1, 1, 1};
  std::vector<uint8_t> data;  // x, y, z, colour index per voxel
  size_t voxel_count() const { return data.size() / 4; }
};
struct VoxPart {
  std::string name;  // lower case, may be empty
  int model = 0;
  glm::ivec3 t{0, 0, 0};
};
struct VoxRecord {
  std::vector<VoxModel> models;
  std::array<Color, 256> palette{};
  std::vector<VoxPart> parts;
  std::map<int, double> emissive;  // material id (= colour index) -> emission strength
  bool empty() const { return models.empty(); }
};

// Reads a file; the empty record when it cannot be opened or is not a voxel file (the latter with
// the warning "vox: cabeçalho inválido em <path>" in the log). A truncated file keeps what was
// complete before the cut.
VoxRecord read_vox_file(const std::string& path);
// The same over bytes in memory; `label` names the source in log lines.
VoxRecord read_vox(std::span<const uint8_t> bytes, std::string_view label);

// Part cells of a record in the game's frame: file (x, y, z) -> game (-x - 1, z, y), each model
// centred on its translation; index 255 is a pivot marker, index i takes palette entry i - 1 and
// glows when the material table gives it a strength.
std::vector<PartCells> to_part_cells(const VoxRecord& rec);

// Writer. Colour indices 1..255; palette entry i is the colour of index i + 1.
struct VoxWriteShape {
  std::string name;  // transform name; empty for none
  glm::ivec3 t{0, 0, 0};
  int model = 0;
};
struct VoxWriteInput {
  std::vector<VoxModel> models;
  std::array<std::array<uint8_t, 4>, 256> palette{};
  bool write_palette = true;
  // With no shapes no scene graph is written (one unnamed part per model on reading).
  std::vector<VoxWriteShape> shapes;
  std::map<int, double> emissive;  // colour index -> strength ("_emit" materials)
};
std::vector<uint8_t> write_vox(const VoxWriteInput& in);

}  // namespace vo::models
