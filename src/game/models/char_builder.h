// The procedural hero figure: six part-cell lists (leg_l, leg_r, torso, head, arm_l, arm_r)
// drawn from a class and an appearance record with its overlay keys. No random source: tone
// variation comes from a fixed hash of the cell, so one look gives the same cells everywhere.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "game/models/appearance.h"
#include "game/models/cells.h"

namespace vo::models {

// Fixed non-negative hashes of a cell and of one integer.
uint32_t cell_hash(int x, int y, int z);
uint32_t int_hash(int n);

class CharBuilder {
 public:
  std::vector<PartCells> build(std::string_view cls, const Value& app);
  // The head alone (skull, face, marks, hair and beard), without headgear: for previews and tests.
  PartCells build_head(const Value& app, bool covered);

  // Part handling and drawing operations (public so that tests can drive them).
  void part(const std::string& name);
  void select_part(const std::string& name);
  void box(glm::ivec3 a, glm::ivec3 b, Color c, float noise = 0.05f);
  void v(glm::ivec3 p, Color c);
  void glow(glm::ivec3 p, Color c);
  void glow_box(glm::ivec3 a, glm::ivec3 b, Color c);
  void clear(glm::ivec3 a, glm::ivec3 b);
  void paint(glm::ivec3 a, glm::ivec3 b, Color c, float noise = 0.0f);
  void blob(glm::vec3 c, glm::vec3 r, Color col, float noise = 0.08f, float jitter = 0.25f);
  void line(glm::vec3 a, glm::vec3 b, int thick, Color col, float noise = 0.05f);
  void mark(glm::ivec3 p);
  static Color tone(Color c, glm::ivec3 cell, float amount);

  Color skin_c() const;
  Color hair_c() const;
  Color eye_c() const;
  int arm_x(int side) const { return side < 0 ? -hw_ - arm_w_ : hw_; }
  int hw() const { return hw_; }
  int arm_w() const { return arm_w_; }
  bool female() const { return female_; }

 private:
  // Body parts of the core.
  void legs(Color pants, Color boots, Color cuff);
  void torso(Color cloth, Color belt, Color buckle);
  void arms(Color sleeve, Color hand);
  void head(bool covered);
  void marks();
  // Finishing steps.
  void epic_trim(Color c);
  void cosm_weapon(const Value& skin);
  void cosm_cape(const Value& cape);
  void gear_overlays();
  // Hair, beards and headgear.
  void hair(bool covered);
  void hair_shape(bool covered);
  void beard();
  void helm_open(Color steel, Color steel_l, Color rim);
  void horns(Color c, bool wide = false);
  void hood(Color c, bool point = true);
  void circlet(Color metal, Color gem);
  void band(Color c);
  // Class outfits.
  void guardiao(const Outfit& o);
  void arcanista(const Outfit& o);
  void cacador(const Outfit& o);
  void berserker(const Outfit& o);
  void sombra(const Outfit& o);
  void clerigo(const Outfit& o);
  void axe(int x, Color handle, Color blade);

  int app_int(const char* key, int fallback) const;
  CellMap& cur() { return parts_[size_t(cur_)].cells; }

  std::vector<PartCells> parts_;
  int cur_ = -1;
  Value app_;
  int hw_ = 6;
  int arm_w_ = 3;
  bool female_ = false;
  std::map<std::string, CellMap> arm_base_;
};

// CharBuilder().build(cls, app).
std::vector<PartCells> build_hero_cells(std::string_view cls, const Value& app);

}  // namespace vo::models
