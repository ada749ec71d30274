// Drawing in the game's cell frame (x right, y up, z toward the back; models face -z) and
// writing the result as a voxel file with named parts.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/models/cells.h"
#include "game/models/vox_file.h"

namespace voxgen {

using vo::models::Color;
using vo::models::rgb;

// Bone, shared by the grave props and the undead.
inline const Color kBone = rgb(0.88f, 0.86f, 0.78f);

struct Canvas {
  // Part name -> cells; "" is the unnamed piece.
  std::map<std::string, vo::models::CellMap> parts;
  std::string cur;
  float glow = 0.0f;  // emission strength of cells drawn while above 0
  float noise = 0.06f;

  void part(const std::string& name) { cur = name; parts[name]; }
  void set(glm::ivec3 c, Color col);
  void marker(glm::ivec3 c);
  void box(glm::ivec3 a, glm::ivec3 b, Color col);
  void ellipsoid(glm::vec3 c, glm::vec3 r, Color col, float jitter = 0.0f);
  // Upright cylinder (or cone when r0 != r1) of radius r0 at y0 to r1 at y1, centred on (cx, cz).
  void cylinder(float cx, float cz, float r0, float r1, int y0, int y1, Color col);
  void line(glm::vec3 a, glm::vec3 b, float radius, Color col);
  // Recolours existing cells of the current part for which `pick` holds.
  void recolor(const std::function<bool(glm::ivec3)>& pick, Color col);
  bool has(glm::ivec3 c) const;
};

// Writes the canvas; interior cells (no empty side) are left out since they are never seen.
bool write_canvas(const Canvas& cv, const std::string& path, std::string* error);

// Every scenery model (merchant included): id (relative to assets/vox/, without ".vox") -> builder.
struct ModelDef {
  std::string id;
  std::function<void(Canvas&)> draw;
};
std::vector<ModelDef> all_models();
// Every jointed monster, boss and titan model.
std::vector<ModelDef> monster_models();

}  // namespace voxgen
