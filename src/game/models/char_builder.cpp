/*
 * Draws a hero as named parts, each a map of coloured cells in one shared coordinate space.
 * build() resets the state, picks the outfit, lets a class method draw the figure and then runs
 * the finishing steps over it. Drawing calls write to the part that part() opened or select_part()
 * chose, and later cells replace earlier ones, so the order of calls decides what shows. Pivot
 * markers are the exception, and arm_base_ remembers the bare arms so that cosm_weapon() can tell
 * held gear from limb.
 */
#include "game/models/char_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/hash.h"
#include "game/data/game_data.h"

namespace vo::models {

// The unsigned casts let negative coordinates wrap in a defined way, and the mask keeps the result
// within a signed int.
uint32_t cell_hash(int x, int y, int z) {
  return mix32(uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u) & 0x7fffffffu;
}

uint32_t int_hash(int n) { return cell_hash(n, 0x51, 0x3b); }

namespace {
constexpr Color kEyeWhite = {0.98f, 0.98f, 0.96f, 1.0f};
glm::ivec3 lo3(glm::ivec3 a, glm::ivec3 b) { return glm::min(a, b); }
glm::ivec3 hi3(glm::ivec3 a, glm::ivec3 b) { return glm::max(a, b); }
}  // namespace

// ---- state and drawing --------------------------------------------------------------------------

void CharBuilder::part(const std::string& name) {
  // Appends even when the name is taken, while select_part() finds the first match. The reserve
  // spares the map repeated rehashing during drawing.
  parts_.push_back({name, {}});
  cur_ = int(parts_.size()) - 1;
  parts_.back().cells.reserve(name == "head" ? 4096 : name == "torso" ? 2048 : 512);
}

// With no match the current part stays selected, which is why most callers here compare the name
// afterwards.
void CharBuilder::select_part(const std::string& name) {
  for (size_t i = 0; i < parts_.size(); ++i)
    if (parts_[i].name == name) {
      cur_ = int(i);
      return;
    }
}

Color CharBuilder::tone(Color c, glm::ivec3 cell, float amount) {
  if (amount <= 0.0f) return c;
  // Remainder 0 darkens, 1 lightens and the other five leave the colour, so about two cells in
  // seven vary. An amount of 0.05 darkens by 5% or moves the channels 3.5% toward 1.
  switch (cell_hash(cell.x, cell.y, cell.z) % 7) {
    case 0: return darken(c, amount);
    case 1: return lighten(c, 0.7f * amount);
    default: return c;
  }
}

// Joint markers stay where `mark` put them: later pieces drawn over a joint (a helmet shell over
// the neck, a pauldron over the shoulder) never move the part's pivot. Only `clear` removes one.
void CharBuilder::v(glm::ivec3 p, Color c) {
  if (cur_ < 0) part("");
  auto [it, fresh] = cur().try_emplace(cell_key(p), c);
  if (!fresh && !is_marker(it->second)) it->second = c;
}

void CharBuilder::box(glm::ivec3 a, glm::ivec3 b, Color c, float noise) {
  // Corners may come in any order and both ends count: x from 3 to -1 fills the five columns -1 to
  // 3.
  glm::ivec3 lo = lo3(a, b), hi = hi3(a, b);
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) v({x, y, z}, tone(c, {x, y, z}, noise));
}

void CharBuilder::glow(glm::ivec3 p, Color c) { v(p, Color(c.r, c.g, c.b, 2.0f)); }

void CharBuilder::glow_box(glm::ivec3 a, glm::ivec3 b, Color c) {
  glm::ivec3 lo = lo3(a, b), hi = hi3(a, b);
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) glow({x, y, z}, c);
}

void CharBuilder::clear(glm::ivec3 a, glm::ivec3 b) {
  if (cur_ < 0) return;
  glm::ivec3 lo = lo3(a, b), hi = hi3(a, b);
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) cur().erase(cell_key(x, y, z));
}

// Recolours cells that exist and adds none, so it can shade a surface without changing its shape.
void CharBuilder::paint(glm::ivec3 a, glm::ivec3 b, Color c, float noise) {
  if (cur_ < 0) return;
  glm::ivec3 lo = lo3(a, b), hi = hi3(a, b);
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) {
        auto it = cur().find(cell_key(x, y, z));
        if (it != cur().end() && !is_marker(it->second)) it->second = tone(c, {x, y, z}, noise);
      }
}

// Fills the cells whose centre lies in an ellipsoid with radii r, which must be nonzero since they
// divide. The jitter roughens the edge cell by cell: with 0.25 the limit runs from 0.875 to about
// 1.12 radii.
void CharBuilder::blob(glm::vec3 c, glm::vec3 r, Color col, float noise, float jitter) {
  glm::ivec3 lo, hi;
  for (int i = 0; i < 3; ++i) {
    lo[i] = int(std::trunc(c[i] - r[i])) - 1;
    hi[i] = int(std::trunc(c[i] + r[i])) + 1;
  }
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) {
        glm::vec3 d = (glm::vec3(x, y, z) + 0.5f - c) / r;
        float j = (float(cell_hash(3 * x, 3 * y, 3 * z) % 100) / 100.0f - 0.5f) * jitter;
        if (glm::length(d) <= 1.0f + j) v({x, y, z}, tone(col, {x, y, z}, noise));
      }
}

void CharBuilder::line(glm::vec3 a, glm::vec3 b, int thick, Color col, float noise) {
  // Samples lie less than half a cell apart, so no row is skipped, and the + 1 keeps n above zero
  // when both ends coincide. A length of 4.6 gives n = 10, thus 11 samples.
  int n = int(std::trunc(glm::distance(a, b) * 2.0f)) + 1;
  for (int i = 0; i <= n; ++i) {
    glm::vec3 p = a + (b - a) * (float(i) / float(n));
    // floor rather than truncation keeps cells even across zero: -9.5 falls in cell -10, not -9.
    glm::ivec3 f{int(std::floor(p.x)), int(std::floor(p.y)), int(std::floor(p.z))};
    for (int dx = 0; dx < thick; ++dx)
      for (int dz = 0; dz < thick; ++dz) {
        glm::ivec3 q{f.x + dx, f.y, f.z + dz};
        v(q, tone(col, q, noise));
      }
  }
}

void CharBuilder::mark(glm::ivec3 p) {
  if (cur_ < 0) part("");
  cur()[cell_key(p)] = kMarker;
}

int CharBuilder::app_int(const char* key, int fallback) const {
  // Clamped while still 64-bit, so a huge stored number can't wrap when narrowed, and later steps
  // such as ca - 1 can't overflow.
  int64_t v = app_.get_int(key, fallback);
  return int(std::clamp<int64_t>(v, -1000000, 1000000));
}

Color CharBuilder::skin_c() const { return kSkins[std::clamp(app_int("skin", 1), 0, 11)].color; }
Color CharBuilder::hair_c() const {
  return kHairColors[std::clamp(app_int("hair_color", 1), 0, 19)].color;
}
Color CharBuilder::eye_c() const { return kEyes[std::clamp(app_int("eyes", 0), 0, 13)].color; }

// ---- build --------------------------------------------------------------------------------------

std::vector<PartCells> CharBuilder::build(std::string_view cls, const Value& app) {
  app_ = app;
  parts_.clear();
  cur_ = -1;
  female_ = app_.get_text("sex", "m") == "f";
  int body = std::clamp(app_int("body", 1), 0, 2);
  // The half width is 5, 6 or 7. Body 2 gives a torso from x -7 to 6, with four-wide arms at -11
  // to -8 and 7 to 10.
  hw_ = 5 + body;
  arm_w_ = body == 2 ? 4 : 3;
  arm_base_.clear();

  const auto& table = outfits(cls);
  Outfit o = table[size_t(std::clamp(app_int("outfit", 0), 0, int(table.size()) - 1))];
  int ca = app_int("cloth_a", 0), cb = app_int("cloth_b", 0);
  // Stored cloth numbers count from 1, as 0 means the outfit's own colour: 3 picks kCloth[2], and
  // 20 or more the last entry.
  if (ca > 0) o.a = kCloth[std::clamp(ca - 1, 0, 19)].color;
  if (cb > 0) o.b = kCloth[std::clamp(cb - 1, 0, 19)].color;
  // A cosmetic outfit replaces the whole record, including the cloth picks above and the table's
  // glow.
  if (app_.get("cosm_outfit").is_dict()) o = outfit_from(app_.get("cosm_outfit"));

  switch (data::class_index(cls)) {
    case 1: arcanista(o); break;
    case 2: cacador(o); break;
    case 3: berserker(o); break;
    case 4: sombra(o); break;
    case 5: clerigo(o); break;
    default: guardiao(o); break;
  }
  if (o.glow) epic_trim(*o.glow);
  // Must come before gear_overlays(): pauldrons and gloves are absent from arm_base_, so they
  // would be recoloured as weapon cells.
  if (app_.get("weapon_skin").is_dict()) cosm_weapon(app_.get("weapon_skin"));
  if (app_.get("cape").is_dict()) cosm_cape(app_.get("cape"));
  gear_overlays();
  return std::move(parts_);
}

PartCells CharBuilder::build_head(const Value& app, bool covered) {
  app_ = app;
  parts_.clear();
  cur_ = -1;
  female_ = app_.get_text("sex", "m") == "f";
  head(covered);
  return std::move(parts_.back());
}

std::vector<PartCells> build_hero_cells(std::string_view cls, const Value& app) {
  return CharBuilder().build(cls, app);
}

// ---- body ---------------------------------------------------------------------------------------

void CharBuilder::legs(Color pants, Color boots, Color cuff) {
  for (int x0 : {-4, 0}) {
    part(x0 < 0 ? "leg_l" : "leg_r");
    box({x0, 4, -2}, {x0 + 3, 9, 1}, pants);
    box({x0, 0, -3}, {x0 + 3, 3, 1}, boots);
    // Drawn after the boot so that the cuff replaces its top row, y 3, and stands out one cell
    // behind it at z 2.
    box({x0, 3, -3}, {x0 + 3, 3, 2}, cuff, 0);
    mark({x0 + 2, 9, 0});
  }
}

void CharBuilder::torso(Color cloth, Color belt, Color buckle) {
  part("torso");
  int hw = hw_;
  box({-hw, 10, -3}, {hw - 1, 19, 2}, cloth);
  if (female_) {
    clear({-hw, 12, -3}, {-hw, 14, 2});
    clear({hw - 1, 12, -3}, {hw - 1, 14, 2});
    box({-hw + 2, 16, -4}, {hw - 3, 18, -4}, darken(cloth, 0.06f), 0);
  }
  box({-hw, 10, -4}, {hw - 1, 11, 3}, belt, 0.03f);
  box({-1, 10, -5}, {0, 11, -5}, buckle, 0);
  mark({0, 10, 0});
}

void CharBuilder::arms(Color sleeve, Color hand) {
  for (int side : {-1, 1}) {
    std::string name = side < 0 ? "arm_l" : "arm_r";
    part(name);
    int x0 = arm_x(side), x1 = x0 + arm_w_ - 1;
    box({x0, 10, -2}, {x1, 19, 1}, sleeve);
    if (side < 0) box({x0 - 1, 7, -2}, {x1, 9, 1}, hand);
    else box({x0, 7, -2}, {x1 + 1, 9, 1}, hand);
    // Integer division rounds toward zero, which keeps the pivots mirrored about x = 0: arms at
    // -11 to -8 and 7 to 10 give cells -9 and 8.
    mark({(x0 + x1) / 2, 19, 0});
    // Copied before anything else is drawn on the arm; whatever differs from it later counts as
    // weapon in cosm_weapon().
    arm_base_[name] = cur();
  }
}

void CharBuilder::head(bool covered) {
  part("head");
  Color skin = skin_c(), eye = eye_c(), h = hair_c();
  box({-7, 20, -7}, {6, 32, 5}, skin, 0.03f);
  for (int x : {-5, 2}) {
    box({x, 24, -7}, {x + 2, 26, -7}, kEyeWhite, 0);
    int ix = x < 0 ? -4 : 2;
    box({ix, 24, -7}, {ix + 1, 25, -7}, eye, 0);
    v({ix, 25, -7}, lighten(eye, 0.5f));
    box({x, 27, -7}, {x + 2, 27, -7}, darken(h, 0.2f), 0);
  }
  if (female_) {
    v({-5, 26, -8}, rgb(0.1f, 0.07f, 0.06f));
    v({4, 26, -8}, rgb(0.1f, 0.07f, 0.06f));
  }
  box({-1, 22, -8}, {0, 24, -8}, darken(skin, 0.08f), 0);
  Color mouth = female_ ? mix(skin, rgb(0.75f, 0.3f, 0.3f), 0.55f) : darken(skin, 0.3f);
  box({-2, 21, -7}, {1, 21, -7}, mouth, 0);
  Color cheek = mix(skin, rgb(0.95f, 0.5f, 0.45f), 0.4f);
  v({-6, 23, -7}, cheek);
  v({5, 23, -7}, cheek);
  // The glow follows the stored index: one past the table takes the last colour without its glow.
  int eyes = app_int("eyes", 0);
  if (eyes == kEyeGlow[0] || eyes == kEyeGlow[1] || eyes == kEyeGlow[2]) {
    glow({-4, 24, -7}, eye);
    glow({2, 24, -7}, eye);
  }
  // Marks come after the eyes, so the line of case 1 replaces the iris cell at x -4, y 24, glow
  // included.
  marks();
  hair(covered);
  if (!female_) beard();
  mark({0, 20, -1});
}

void CharBuilder::marks() {
  Color skin = skin_c();
  auto cells = [&](std::initializer_list<glm::ivec2> list, Color c) {
    for (auto p : list) v({p.x, p.y, -7}, c);
  };
  switch (app_int("marks", 0)) {
    case 1:
      cells({{-6, 28}, {-6, 27}, {-5, 26}, {-5, 25}, {-4, 24}, {-4, 23}},
            mix(skin, rgb(0.85f, 0.55f, 0.5f), 0.6f));
      break;
    case 2:
      cells({{-6, 23}, {-4, 23}, {-5, 22}, {3, 23}, {5, 22}, {4, 23}, {-1, 25}}, darken(skin, 0.28f));
      break;
    case 3: {
      Color red = rgb(0.75f, 0.1f, 0.1f);
      for (int x = -7; x <= 6; ++x)
        if (x != -4 && x != -3 && x != 3 && x != 4) v({x, 25, -7}, red);
      box({-1, 21, -7}, {0, 23, -7}, red, 0);
      break;
    }
    case 4: {
      Color rune = rgb(0.35f, 0.75f, 1.0f);
      glow_box({-1, 28, -7}, {0, 30, -7}, rune);
      glow({-6, 22, -7}, rune);
      glow({-6, 21, -7}, rune);
      glow({5, 22, -7}, rune);
      break;
    }
    case 5: v({3, 21, -7}, darken(skin, 0.45f)); break;
    case 6: cells({{-5, 23}, {-4, 23}, {-3, 23}, {2, 23}, {3, 23}, {4, 23}}, darken(skin, 0.2f)); break;
    case 7: {
      Color c = rgb(0.15f, 0.12f, 0.1f);
      box({-3, 29, -7}, {2, 29, -7}, c, 0);
      v({-1, 30, -7}, c);
      v({0, 30, -7}, c);
      box({-1, 20, -7}, {0, 20, -7}, c, 0);
      break;
    }
    default: break;
  }
}

// ---- finishing steps ----------------------------------------------------------------------------

void CharBuilder::epic_trim(Color c) {
  int hw = hw_;
  select_part("torso");
  glow_box({-1, 10, -5}, {0, 11, -5}, c);
  glow_box({-hw, 19, -4}, {hw - 1, 19, -4}, c);
  for (int side : {-1, 1}) {
    select_part(side < 0 ? "arm_l" : "arm_r");
    if (parts_.empty() || parts_[size_t(cur_)].name != (side < 0 ? "arm_l" : "arm_r")) continue;
    glow_box({arm_x(side), 10, -3}, {arm_x(side) + arm_w_ - 1, 10, -3}, c);
  }
}

void CharBuilder::cosm_weapon(const Value& skin) {
  Color col = color_from(skin.get("col"));
  bool strong = skin.get_bool("strong");
  bool glow_flag = skin.get_bool("glow");
  for (const char* name : {"arm_l", "arm_r"}) {
    auto base = arm_base_.find(name);
    if (base == arm_base_.end()) continue;
    for (auto& p : parts_) {
      if (p.name != name) continue;
      for (auto& [k, c] : p.cells) {
        if (is_marker(c)) continue;
        auto b = base->second.find(k);
        // An unchanged key and colour means sleeve or hand; a new or repainted cell is taken for
        // the weapon.
        if (b != base->second.end() && b->second == c) continue;
        float l = std::clamp(luminance(c), 0.0f, 1.0f);
        // This flag wins over the glow flag: cells brighter than 0.3 glow in the full colour and
        // the rest take it at half strength.
        if (strong) {
          c = l > 0.3f ? Color(col.r, col.g, col.b, 2.0f) : darken(col, 0.5f);
        } else if (glow_flag && l > 0.72f) {
          c = Color(0.7f * col.r, 0.7f * col.g, 0.7f * col.b, 2.0f);
        } else {
          // Keeps the old light and shade in the new hue: luminance 0 scales it by 0.4, 0.5 by
          // 0.75 and 1 by 1.1, hence the cap at 1.
          float k2 = 0.4f + 0.7f * l;
          c = Color(std::min(col.r * k2, 1.0f), std::min(col.g * k2, 1.0f),
                    std::min(col.b * k2, 1.0f), 1.0f);
        }
      }
      break;
    }
  }
}

void CharBuilder::cosm_cape(const Value& cape) {
  Color col = color_from(cape.get("col"));
  Color trim = color_from(cape.get("trim"));
  bool glow_flag = cape.get_bool("glow");
  select_part("torso");
  if (cur_ < 0 || parts_[size_t(cur_)].name != "torso") return;
  int hw = hw_;
  // The torso is measured before drawing, as the cape's own cells would push zmax back. The start
  // values double as "nothing found".
  int zmax = -kCellLimit, ytop = -kCellLimit;
  for (const auto& [k, c] : cur()) {
    if (is_marker(c)) continue;
    glm::ivec3 g = cell_of(k);
    if (g.x < -hw || g.x > hw) continue;
    zmax = std::max(zmax, g.z);
    ytop = std::max(ytop, g.y);
  }
  if (zmax == -kCellLimit) return;
  ytop = std::min(ytop, 19);
  int z = zmax + 1;
  for (int y = 1; y <= ytop; ++y) {
    // The lowest five rows flare: with hw 6 they span x -7 to 6 and lie one cell further back,
    // against -6 to 5 above.
    int flare = y < 6 ? 1 : 0;
    int x0 = -hw - flare, x1 = hw + flare - 1;
    int zz = y < 6 ? z + 1 : z;
    for (int x = x0; x <= x1; ++x) {
      bool edge = y <= 2 || x == x0 || x == x1;
      if (edge) {
        if (glow_flag) glow({x, y, zz}, trim);
        else v({x, y, zz}, tone(trim, {x, y, zz}, 0.06f));
      } else {
        v({x, y, zz}, tone(col, {x, y, zz}, 0.06f));
      }
    }
  }
  box({-hw, ytop, zmax}, {hw - 1, ytop, zmax}, trim, 0);
  // Lies one cell behind the upper part of the cape so that it shows; with ytop 19 it covers y 13
  // to 15.
  if (cape.has("emblem") && !cape.get("emblem").is_null())
    box({-1, ytop - 6, zmax + 2}, {0, ytop - 4, zmax + 2}, color_from(cape.get("emblem")), 0);
}

void CharBuilder::gear_overlays() {
  // Fills the out values from the record under key. When that isn't a dict it returns false and
  // they keep their old contents, so use them only after true.
  auto piece = [&](const char* key, Color& col, Color& trim, bool& glow_flag) {
    const Value& g = app_.get(key);
    if (!g.is_dict()) return false;
    col = color_from(g.get("col"));
    trim = color_from(g.get("trim"));
    glow_flag = g.get_bool("glow");
    return true;
  };
  auto trim_row = [&](glm::ivec3 a, glm::ivec3 b, Color trim, bool glow_flag) {
    if (glow_flag) glow_box(a, b, trim);
    else box(a, b, trim, 0);
  };
  const Value& helm = app_.get("gear_helm_glow");
  if (!helm.is_null()) {
    select_part("head");
    if (cur_ >= 0 && parts_[size_t(cur_)].name == "head") {
      // Finds the foremost depth, the smallest z, so the strip isn't buried under headgear or a
      // fringe. With the nose guard of helm_open() as the foremost cell, it lies at z -9.
      int zmin = kCellLimit;
      for (const auto& [k, c] : cur())
        if (!is_marker(c)) zmin = std::min(zmin, cell_of(k).z);
      if (zmin != kCellLimit) glow_box({-3, 27, zmin}, {2, 27, zmin}, color_from(helm));
    }
  }
  Color col, trim;
  bool gl = false;
  auto has_arm = [&](int side) {
    select_part(side < 0 ? "arm_l" : "arm_r");
    return cur_ >= 0 && parts_[size_t(cur_)].name == (side < 0 ? "arm_l" : "arm_r");
  };
  if (piece("gear_pauldrons", col, trim, gl)) {
    for (int side : {-1, 1}) {
      if (!has_arm(side)) continue;
      // o moves the left piece one cell outward: with hw 6 and arms three wide, the pads span x
      // -11 to -7 and 5 to 9.
      int x0 = arm_x(side), x1 = x0 + arm_w_ - 1, o = side < 0 ? -1 : 0;
      box({x0 - 1 + o, 17, -3}, {x1 + 1 + o, 20, 2}, col);
      trim_row({x0 - 1 + o, 16, -3}, {x1 + 1 + o, 16, 2}, trim, gl);
      box({x0 + o, 21, -2}, {x1 + o, 21, 1}, lighten(col, 0.15f), 0);
    }
  }
  if (piece("gear_gloves", col, trim, gl)) {
    for (int side : {-1, 1}) {
      if (!has_arm(side)) continue;
      int x0 = arm_x(side), x1 = x0 + arm_w_ - 1;
      int a = side < 0 ? x0 - 1 : x0, b = side < 0 ? x1 : x1 + 1;
      box({a, 7, -3}, {b, 9, 2}, col);
      trim_row({a, 10, -3}, {b, 11, 2}, trim, gl);
    }
  }
  if (piece("gear_boots", col, trim, gl)) {
    for (int x0 : {-4, 0}) {
      select_part(x0 < 0 ? "leg_l" : "leg_r");
      if (cur_ < 0 || parts_[size_t(cur_)].name != (x0 < 0 ? "leg_l" : "leg_r")) continue;
      // One cell wider than the leg on each side, so the two boots overlap at x -1 and 0 but stay
      // in separate parts.
      box({x0 - 1, 0, -4}, {x0 + 4, 4, 2}, col);
      trim_row({x0 - 1, 5, -4}, {x0 + 4, 5, 2}, trim, gl);
    }
  }
}

}  // namespace vo::models
