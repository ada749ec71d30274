/*
 * Paints voxel models cell by cell and saves each finished canvas as a vox file. The box,
 * ellipsoid, cylinder, line and recolor strokes all end in set, which writes into the part
 * selected by cur; a later stroke replaces what an earlier one left in the same cell, so call
 * order decides the result. The noise and glow fields are canvas state that stays in force until
 * changed. all_models pairs ids with paint functions and paints nothing itself; once such a
 * function has run on a canvas, write_canvas reduces the colours to a palette, drops hidden cells,
 * changes axes and writes the file.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "core/files.h"
#include "game/models/char_builder.h"
#include "game/models/vox_mesh.h"

namespace voxgen {

using vo::models::cell_hash;
using vo::models::cell_key;
using vo::models::cell_of;
using vo::models::darken;
using vo::models::lighten;

// Paints one cell of the current part, replacing whatever was there. The shade variation is hashed
// from the position, so painting a cell twice with the same colour gives the same result and
// overlapping strokes leave no seams.
void Canvas::set(glm::ivec3 c, Color col) {
  if (noise > 0) {
    // Of the seven possible remainders, 0 darkens the cell and 1 lightens it slightly less; the
    // other five keep the plain colour.
    uint32_t h = cell_hash(c.x, c.y, c.z) % 7;
    if (h == 0) col = darken(col, noise);
    else if (h == 1) col = lighten(col, 0.7f * noise);
  }
  // Alpha holds emission, not opacity: 1.0 means no light, and a glow of 1.5 is stored as 2.5. The
  // alpha passed in by the caller is lost. write_canvas subtracts the 1 again.
  col.a = 1.0f + glow;
  parts[cur][cell_key(c)] = col;
}

// Bypasses set, because noise or the alpha rewrite would change the marker colour that is_marker
// has to recognise.
void Canvas::marker(glm::ivec3 c) { parts[cur][cell_key(c)] = vo::models::kMarker; }

// Looks in the current part alone and counts markers as present. It uses find, not the index
// operator, so asking about a part that does not exist yet does not create it.
bool Canvas::has(glm::ivec3 c) const {
  auto it = parts.find(cur);
  return it != parts.end() && it->second.count(cell_key(c));
}

// Both corners are included and may come in either order: x from -6 to 5 is twelve cells. Unlike
// ellipsoid and line, it does not cut off cells below y 0.
void Canvas::box(glm::ivec3 a, glm::ivec3 b, Color col) {
  glm::ivec3 lo = glm::min(a, b), hi = glm::max(a, b);
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) set({x, y, z}, col);
}

// Tests the centre of each cell against the ellipsoid scaled to a unit sphere, so no component of
// r may be zero. Jitter moves the limit of 1 per cell to roughen the surface: 0.22 lets it range
// from 0.89 to about 1.11.
void Canvas::ellipsoid(glm::vec3 c, glm::vec3 r, Color col, float jitter) {
  glm::ivec3 lo = glm::ivec3(glm::floor(c - r)) - 1, hi = glm::ivec3(glm::ceil(c + r)) + 1;
  for (int x = lo.x; x <= hi.x; ++x)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z) {
        if (y < 0) continue;  // models stand on the ground
        glm::vec3 d = (glm::vec3(x, y, z) + 0.5f - c) / r;
        // Scaling the coordinates by 5 draws on other hash values than the shading in set, so
        // bumps and shade changes do not go together.
        float j = (float(cell_hash(5 * x, 5 * y, 5 * z) % 100) / 100.0f - 0.5f) * jitter;
        if (glm::length(d) <= 1.0f + j) set({x, y, z}, col);
      }
}

// Stacks discs from y0 to y1 inclusive, with the radius going evenly from r0 to r1. Radii 16 to 5
// over y 10 to 26 give 10.5 at y 18. If y1 is below y0, nothing is painted.
void Canvas::cylinder(float cx, float cz, float r0, float r1, int y0, int y1, Color col) {
  for (int y = y0; y <= y1; ++y) {
    // A single layer would divide by zero here; it takes r0 instead.
    float t = y1 == y0 ? 0.0f : float(y - y0) / float(y1 - y0);
    float r = r0 + (r1 - r0) * t;
    int R = int(std::ceil(r)) + 1;
    for (int x = int(cx) - R; x <= int(cx) + R; ++x)
      for (int z = int(cz) - R; z <= int(cz) + R; ++z) {
        // Distances are measured to cell centres, so an axis at 0.5 runs through the middle of
        // cell 0. There a radius of 0 still paints one cell, which is how cones end in a point.
        float dx = float(x) + 0.5f - cx, dz = float(z) + 0.5f - cz;
        if (dx * dx + dz * dz <= r * r) set({x, y, z}, col);
      }
  }
}

void Canvas::line(glm::vec3 a, glm::vec3 b, float radius, Color col) {
  // This makes the steps shorter than half a cell, so the stroke does not skip along its length.
  // The added 1 also keeps n above zero when both ends coincide, which the division below needs.
  int n = int(glm::distance(a, b) * 2.0f) + 1;
  for (int i = 0; i <= n; ++i) {
    glm::vec3 p = a + (b - a) * (float(i) / float(n));
    int R = int(std::ceil(radius));
    for (int x = -R; x <= R; ++x)
      for (int y = -R; y <= R; ++y)
        for (int z = -R; z <= R; ++z) {
          glm::ivec3 c = glm::ivec3(glm::floor(p)) + glm::ivec3(x, y, z);
          if (c.y < 0) continue;
          // The extra 0.35 widens the reach for thin strokes: radius 0.3 accepts cell centres up
          // to 0.65 away, where 0.3 alone would miss many of the cells the line passes through.
          if (glm::length(glm::vec3(c) + 0.5f - p) <= radius + 0.35f) set(c, col);
        }
  }
}

// Repaints the picked cells of the current part; it adds none and leaves markers alone. The new
// colour goes through set, so it takes the present noise and glow, and a cell that was glowing
// goes dark if glow is now 0.
void Canvas::recolor(const std::function<bool(glm::ivec3)>& pick, Color col) {
  // Matches are collected before painting, so pick sees the part unchanged throughout, even if it
  // looks at the canvas itself.
  std::vector<glm::ivec3> hit;
  for (const auto& [k, c] : parts[cur])
    if (!vo::models::is_marker(c) && pick(cell_of(k))) hit.push_back(cell_of(k));
  for (auto c : hit) set(c, col);
}

namespace {

// Key for one palette entry. Emission is part of it, in whole thousandths, so the same colour lit
// and unlit takes two entries. The ordering also fixes the order in which palette indices are
// handed out.
struct PalKey {
  uint8_t r, g, b;
  int emit_milli;
  bool operator<(const PalKey& o) const {
    return std::tie(r, g, b, emit_milli) < std::tie(o.r, o.g, o.b, o.emit_milli);
  }
};

// Turns a 0 to 1 channel into a byte, clamps it and clears the lowest shift bits. For example,
// 0.42 becomes 107, and with shift 3 it becomes 104. Clearing rounds down, so coarser palettes get
// slightly darker.
uint8_t q(float v, int shift) {
  int i = std::clamp(int(std::lround(v * 255.0f)), 0, 255);
  i = (i >> shift) << shift;
  return uint8_t(i);
}

}  // namespace

// Returns false with a message in error, if error is not null, when the model is too large or has
// too many colours; both cases return before anything is written. Otherwise the result is that of
// write_atomic.
bool write_canvas(const Canvas& cv, const std::string& path, std::string* error) {
  // Palette: distinct colours (with their emission), coarsened until they fit 254 entries.
  for (int shift = 0; shift < 8; ++shift) {
    // Started afresh for each shift, since keys made at a finer setting would not match those of a
    // coarser one.
    std::map<PalKey, int> pal;
    bool fits = true;
    for (const auto& [name, cells] : cv.parts)
      for (const auto& [k, c] : cells) {
        if (vo::models::is_marker(c)) continue;
        PalKey pk{q(c.r, shift), q(c.g, shift), q(c.b, shift), int(std::lround((c.a - 1.0f) * 1000))};
        if (!pal.count(pk)) {
          // The limit applies to new keys; a colour already in the map still passes when it is
          // full. The break leaves just this part's loop, but fits stays false, so the next shift
          // is tried.
          if (pal.size() >= 254) {
            fits = false;
            break;
          }
          pal[pk] = 0;
        }
      }
    if (!fits) continue;
    vo::models::VoxWriteInput in;
    int next = 1;
    for (auto& [pk, idx] : pal) {
      // Indices start at 1, so entry idx sits in palette slot idx - 1. With at most 254 colours
      // they end at 254, and the slot set to magenta below is not taken by a model colour.
      idx = next++;
      in.palette[size_t(idx - 1)] = {pk.r, pk.g, pk.b, 255};
      // Converts thousandths back to a strength: a glow of 1.5 arrives as 1500 and is stored as
      // 1.5. Colours without glow get no entry.
      if (pk.emit_milli > 0) in.emissive[idx] = pk.emit_milli / 1000.0;
    }
    in.palette[254] = {255, 0, 255, 255};
    for (const auto& [name, cells] : cv.parts) {
      if (cells.empty()) continue;
      // File frame: game (x, y, z) = (-w.x - 1, w.z, w.y).
      std::vector<std::pair<glm::ivec3, int>> vox;
      glm::ivec3 lo(1 << 20), hi(-(1 << 20));
      for (const auto& [k, c] : cells) {
        glm::ivec3 g = cell_of(k);
        // A marker is kept wherever it lies. Another cell is kept if a neighbour in kDirs is
        // missing or is a marker. Neighbours are looked up in the same part, so faces where two
        // parts touch are stored too.
        bool keep = vo::models::is_marker(c);
        for (const auto& d : vo::models::kDirs)
          if (!keep) {
            auto it = cells.find(cell_key(g + d));
            if (it == cells.end() || vo::models::is_marker(it->second)) keep = true;
          }
        if (!keep) continue;  // interior: never seen
        int idx = vo::models::kMarkerIndex;
        // The key must be built exactly as in the palette pass, with the same shift and rounding;
        // at() throws if it is not found.
        if (!vo::models::is_marker(c))
          idx = pal.at({q(c.r, shift), q(c.g, shift), q(c.b, shift), int(std::lround((c.a - 1.0f) * 1000))});
        // Mirrors x and swaps y with z. The extra -1 is there because cell 0 covers 0 to 1, which
        // mirrors to -1 to 0, that is cell -1. Game cell (3, 10, -2) becomes (-4, -2, 10).
        glm::ivec3 w{-g.x - 1, g.z, g.y};
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        vox.emplace_back(w, idx);
      }
      // A stable voxel order (z, then y, then x), whatever the map's layout.
      std::sort(vox.begin(), vox.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.z, a.first.y, a.first.x) < std::tie(b.first.z, b.first.y, b.first.x);
      });
      glm::ivec3 size = hi - lo + 1;
      // Voxel positions are stored below as single bytes counted from lo, so an axis can hold 256
      // cells, 0 to 255. The limit applies to each part, not to the whole canvas.
      if (size.x > 256 || size.y > 256 || size.z > 256) {
        if (error) *error = "model larger than 256 cells";
        return false;
      }
      vo::models::VoxModel m;
      m.size = size;
      for (auto& [w, idx] : vox) {
        glm::ivec3 d = w - lo;
        m.data.insert(m.data.end(), {uint8_t(d.x), uint8_t(d.y), uint8_t(d.z), uint8_t(idx)});
      }
      // Places the part by its centre, with halves rounded down: lo -8 and size 15 give -1. The
      // last field is the index the model is about to get, so this must come before the push_back
      // on models.
      in.shapes.push_back({name, lo + glm::ivec3(size.x / 2, size.y / 2, size.z / 2), int(in.models.size())});
      in.models.push_back(std::move(m));
    }
    auto bytes = vo::models::write_vox(in);
    return vo::files::write_atomic(path, bytes, 0644, error);
  }
  // Hard to reach: at shift 7 each channel is 0 or 128, which leaves 8 colours per emission level,
  // so it takes at least 32 different levels to pass 254.
  if (error) *error = "too many colours";
  return false;
}

// ---- the models ---------------------------------------------------------------------------------

namespace {

const Color kBark = rgb(0.42f, 0.28f, 0.16f);
const Color kLeaf = rgb(0.3f, 0.55f, 0.22f);
const Color kStone = rgb(0.55f, 0.55f, 0.58f);
const Color kWood = rgb(0.56f, 0.38f, 0.2f);
const Color kIron = rgb(0.33f, 0.33f, 0.36f);

// Repeatable fraction from 0 to 0.999. Callers vary the arguments to get unrelated values for one
// item, as branches does with 1 for the angle and 2 for the height.
float hash01(int a, int b, int c) { return float(cell_hash(a, b, c) % 1000) / 1000.0f; }

// Spreads n limbs around the trunk axis. Each gets its own slice of the circle and a random angle
// inside it, so they stay in order without looking regular. They start less than 4 above y0 and
// rise 0.7 of len; a different seed gives a different arrangement.
void branches(Canvas& cv, int y0, int n, float len, Color c, int seed) {
  for (int i = 0; i < n; ++i) {
    float a = 6.2831853f * (float(i) + hash01(seed, i, 1)) / float(n);
    float y = float(y0) + 4.0f * hash01(seed, i, 2);
    glm::vec3 from{0.5f, y, 0.5f};
    glm::vec3 to{0.5f + std::cos(a) * len, y + len * 0.7f, 0.5f + std::sin(a) * len};
    cv.line(from, to, 0.8f, c);
  }
}

// The trunk is 0.8 wider at the ground. The main crown is centred 0.55 of its height radius above
// the trunk top, so it reaches down over it: trunk 30 and crown.y 12 give a centre of 36.6 and a
// lower edge near 24.6.
void round_tree(Canvas& cv, int trunk_h, float trunk_r, Color bark, Color leaf, glm::vec3 crown) {
  cv.cylinder(0.5f, 0.5f, trunk_r + 0.8f, trunk_r, 0, trunk_h, bark);
  cv.ellipsoid({0.5f, float(trunk_h) + crown.y * 0.55f, 0.5f}, crown, leaf, 0.22f);
  cv.ellipsoid({3.5f, float(trunk_h) + crown.y * 1.15f, -2.0f}, crown * 0.6f, lighten(leaf, 0.1f), 0.2f);
}

void flower(Canvas& cv, Color petal, Color centre) {
  const glm::ivec3 stems[3] = {{0, 0, 0}, {-3, 0, 2}, {2, 0, -3}};
  const int heights[3] = {7, 5, 6};
  for (int i = 0; i < 3; ++i) {
    glm::ivec3 s = stems[i];
    int h = heights[i];
    // The stem fills y 0 to h - 1, which puts the bloom at y h directly on top of it. The petals
    // go on four sides and above, leaving the underside to the stem.
    cv.box(s, s + glm::ivec3(0, h - 1, 0), rgb(0.3f, 0.58f, 0.22f));
    cv.set(s + glm::ivec3(1, 2, 0), rgb(0.35f, 0.65f, 0.25f));
    glm::ivec3 top = s + glm::ivec3(0, h, 0);
    for (glm::ivec3 d : {glm::ivec3(1, 0, 0), glm::ivec3(-1, 0, 0), glm::ivec3(0, 0, 1), glm::ivec3(0, 0, -1),
                         glm::ivec3(0, 1, 0)})
      cv.set(top + d, petal);
    cv.set(top, centre);
  }
}

// Expects an even w, which makes the slab w cells wide, centred on x = 0, on a base one cell wider
// at each side. The front faces -z.
void gravestone(Canvas& cv, int w, int h, bool rounded, bool weathered, Color stone) {
  cv.box({-w / 2 - 1, 0, -3}, {w / 2, 1, 2}, darken(stone, 0.1f));
  for (int y = 2; y <= h; ++y)
    for (int x = -w / 2; x <= w / 2 - 1; ++x) {
      if (rounded) {
        float dx = (float(x) + 0.5f) / (float(w) / 2.0f);
        // Lowers the top by up to 3 cells towards the sides. For w 14 and h 18 the outermost
        // column has dx 0.93 and a top of 15.4, so it ends at y 15 while the middle reaches 18.
        float top = float(h) - 3.0f * dx * dx;
        if (float(y) > top) continue;
      }
      // The hash leaves out z, so a chipped spot goes through the full thickness of the slab.
      if (weathered && hash01(x, y, 7) < 0.08f) continue;
      cv.box({x, y, -1}, {x, y, 1}, stone);
    }
  // Engraved cross on the front.
  cv.box({-1, h - 8, -2}, {0, h - 3, -2}, darken(stone, 0.35f));
  cv.box({-3, h - 6, -2}, {2, h - 6, -2}, darken(stone, 0.35f));
  if (weathered) cv.recolor([&](glm::ivec3 c) { return c.y >= h - 4 && hash01(c.x, c.y, c.z) < 0.5f; },
                            rgb(0.35f, 0.5f, 0.25f));
}

void torch(Canvas& cv, Color flame, Color core) {
  cv.cylinder(0.5f, 0.5f, 1.3f, 1.0f, 0, 26, darken(kWood, 0.25f));
  cv.cylinder(0.5f, 0.5f, 2.0f, 3.0f, 26, 28, kIron);
  // Glow applies to each later stroke on this canvas, so it is raised for the flame alone and put
  // back to 0 afterwards.
  cv.glow = 1.5f;
  cv.cylinder(0.5f, 0.5f, 2.5f, 0.5f, 29, 35, flame);
  cv.cylinder(0.5f, 0.5f, 1.2f, 0.4f, 29, 32, core);
  cv.glow = 0.0f;
}

void crate(Canvas& cv, glm::ivec3 lo, int s, Color wood) {
  glm::ivec3 hi = lo + glm::ivec3(s - 1);
  cv.box(lo, hi, wood);
  Color frame = darken(wood, 0.3f);
  auto edges = [&](glm::ivec3 c) {
    // Counts the axes on which the cell lies at an end of the cube: one is a face, two an edge,
    // three a corner. With lo (-7, 0, -7) and size 15, cell (-7, 0, 3) scores 2 and becomes frame,
    // while (-7, 5, 3) scores 1 and stays wood.
    int on = (c.x == lo.x || c.x == hi.x) + (c.y == lo.y || c.y == hi.y) + (c.z == lo.z || c.z == hi.z);
    return on >= 2;
  };
  cv.recolor(edges, frame);
  // Adds a diagonal brace to the two z faces, where the x and y offsets are equal. The end columns
  // are left out because they are frame already.
  cv.recolor([&](glm::ivec3 c) {
    return (c.z == lo.z || c.z == hi.z) && (c.x - lo.x) == (c.y - lo.y) && c.x > lo.x && c.x < hi.x;
  }, frame);
}

void statue(Canvas& cv, bool mossy) {
  Color stone = rgb(0.62f, 0.62f, 0.64f);
  cv.box({-9, 0, -9}, {8, 5, 8}, darken(stone, 0.1f));
  cv.box({-4, 6, -2}, {-1, 15, 1}, stone);   // legs
  cv.box({0, 6, -2}, {3, 15, 1}, stone);
  cv.box({-5, 16, -3}, {4, 25, 2}, stone);   // body
  cv.box({-4, 26, -3}, {3, 32, 3}, lighten(stone, 0.08f));  // head
  cv.box({-5, 33, -4}, {4, 34, 4}, darken(stone, 0.05f));   // hat
  cv.box({-8, 16, -2}, {-6, 25, 1}, stone);  // arms
  cv.box({5, 18, -6}, {7, 25, -3}, stone);
  cv.line({6.5f, 20, -6}, {7.5f, 38, -22}, 0.6f, rgb(0.45f, 0.32f, 0.2f));  // rod
  // Starts at the exact point where the rod ends, so the two strokes join.
  cv.line({7.5f, 38, -22}, {7.5f, 8, -24}, 0.3f, rgb(0.85f, 0.85f, 0.8f));  // line
  // Runs last, so the moss can land on the rod and line as well. It covers nearly half the cells
  // below y 8 and under a fifth of those above.
  if (mossy)
    cv.recolor([](glm::ivec3 c) { return hash01(c.x, c.y, c.z) < (c.y < 8 ? 0.45f : 0.18f); },
               rgb(0.3f, 0.5f, 0.22f));
}

// Splits the figure into named parts, which write_canvas stores as separate shapes. All
// coordinates share one frame, so the parts fit together without offsets.
void merchant(Canvas& cv) {
  Color shirt = rgb(0.62f, 0.22f, 0.2f), skin = rgb(0.88f, 0.68f, 0.52f);
  Color pants = rgb(0.3f, 0.25f, 0.2f), hair = rgb(0.3f, 0.2f, 0.12f);
  for (int x0 : {-4, 0}) {
    cv.part(x0 < 0 ? "leg_l" : "leg_r");
    cv.box({x0, 0, -2}, {x0 + 3, 10, 1}, pants);
    cv.box({x0, 0, -3}, {x0 + 3, 2, 1}, darken(pants, 0.3f));
    // The marker takes the place of a cell inside the box, so it has to follow the strokes of its
    // part; a box painted later over that spot would erase it. The same holds for the other
    // markers here.
    cv.marker({x0 + 2, 10, 0});
  }
  cv.part("torso");
  cv.box({-6, 11, -3}, {5, 22, 2}, shirt);
  cv.box({-4, 11, -4}, {3, 20, -4}, rgb(0.55f, 0.42f, 0.28f));  // apron
  cv.box({-6, 11, -4}, {5, 11, 3}, rgb(0.35f, 0.22f, 0.12f));   // belt
  cv.marker({0, 11, 0});
  cv.part("head");
  cv.box({-5, 23, -5}, {4, 31, 4}, skin);
  cv.box({-5, 31, -5}, {4, 33, 5}, hair);
  cv.box({-5, 26, 4}, {4, 31, 5}, hair);
  cv.box({-5, 21, -6}, {4, 25, -6}, rgb(0.35f, 0.22f, 0.12f));  // beard
  cv.set({-3, 28, -6}, rgb(0.1f, 0.08f, 0.08f));
  cv.set({2, 28, -6}, rgb(0.1f, 0.08f, 0.08f));
  cv.box({-1, 26, -7}, {0, 27, -7}, darken(skin, 0.1f));
  cv.marker({0, 23, -1});
  for (int side : {-1, 1}) {
    cv.part(side < 0 ? "arm_l" : "arm_r");
    int x0 = side < 0 ? -9 : 6;
    cv.box({x0, 13, -2}, {x0 + 2, 22, 1}, shirt);
    cv.box({x0, 10, -2}, {x0 + 2, 12, 1}, skin);
    cv.marker({x0 + 1, 22, 0});
  }
  cv.part("stall");
  cv.box({-16, 0, -19}, {15, 11, -11}, rgb(0.45f, 0.3f, 0.18f));
  cv.box({-17, 12, -20}, {16, 12, -10}, darken(rgb(0.45f, 0.3f, 0.18f), 0.2f));
  cv.ellipsoid({-8, 16, -15}, {4, 4, 4}, rgb(0.35f, 0.6f, 0.3f));
  cv.box({5, 13, -17}, {10, 18, -12}, rgb(0.8f, 0.25f, 0.25f));
}

}  // namespace

// Builds the list of ids and paint functions. The shared colours are read when a function runs,
// not when the list is made.
std::vector<ModelDef> all_models() {
  std::vector<ModelDef> m;
  auto add = [&](std::string id, std::function<void(Canvas&)> f) { m.push_back({std::move(id), std::move(f)}); };

  // Trees (about 4 units tall at 1/16).
  add("arvore", [](Canvas& cv) { round_tree(cv, 30, 2.2f, kBark, kLeaf, {15, 12, 15}); });
  add("carvalho", [](Canvas& cv) {
    cv.cylinder(0.5f, 0.5f, 4.0f, 3.0f, 0, 26, darken(kBark, 0.1f));
    branches(cv, 20, 4, 9, darken(kBark, 0.1f), 3);
    Color leaf = rgb(0.24f, 0.46f, 0.18f);
    cv.ellipsoid({0.5f, 36, 0.5f}, {19, 11, 19}, leaf, 0.25f);
    cv.ellipsoid({-9, 32, 7}, {10, 8, 10}, darken(leaf, 0.05f), 0.2f);
    cv.ellipsoid({9, 34, -7}, {10, 8, 10}, lighten(leaf, 0.08f), 0.2f);
    cv.ellipsoid({0, 44, 0}, {11, 6, 11}, lighten(leaf, 0.12f), 0.2f);
  });
  add("betula", [](Canvas& cv) {
    cv.cylinder(0.5f, 0.5f, 2.0f, 1.6f, 0, 44, rgb(0.9f, 0.88f, 0.82f));
    // Marks a third or so of the cells on every fifth layer. It comes before the leaves are
    // painted, so the crown cannot pick up dark spots.
    cv.recolor([](glm::ivec3 c) { return c.y < 44 && c.y % 5 == 0 && cell_hash(c.x, c.y, c.z) % 3 == 0; },
               rgb(0.15f, 0.14f, 0.13f));
    cv.ellipsoid({0.5f, 48, 0.5f}, {11, 16, 11}, rgb(0.5f, 0.7f, 0.3f), 0.25f);
  });
  add("arvore_seca", [](Canvas& cv) {
    Color c = rgb(0.45f, 0.38f, 0.3f);
    cv.cylinder(0.5f, 0.5f, 2.8f, 1.2f, 0, 46, c);
    branches(cv, 16, 5, 11, c, 11);
    // The second tier uses another seed, so its limbs do not repeat the angles of the first.
    branches(cv, 30, 4, 8, lighten(c, 0.05f), 12);
  });
  add("cerejeira", [](Canvas& cv) {
    cv.cylinder(0.5f, 0.5f, 3.0f, 2.2f, 0, 26, rgb(0.36f, 0.22f, 0.18f));
    branches(cv, 20, 4, 7, rgb(0.36f, 0.22f, 0.18f), 5);
    Color pink = rgb(0.95f, 0.65f, 0.78f);
    cv.ellipsoid({0.5f, 35, 0.5f}, {17, 10, 17}, pink, 0.28f);
    cv.ellipsoid({-5, 43, 4}, {10, 7, 10}, lighten(pink, 0.15f), 0.2f);
  });
  add("outono", [](Canvas& cv) {
    round_tree(cv, 28, 2.3f, kBark, rgb(0.88f, 0.48f, 0.16f), {15, 12, 15});
    cv.ellipsoid({-7, 36, 5}, {7, 6, 7}, rgb(0.78f, 0.22f, 0.12f), 0.2f);
  });
  add("salgueiro", [](Canvas& cv) {
    cv.cylinder(0.5f, 0.5f, 3.5f, 2.6f, 0, 28, darken(kBark, 0.05f));
    Color leaf = rgb(0.45f, 0.62f, 0.3f);
    cv.ellipsoid({0.5f, 36, 0.5f}, {18, 9, 18}, leaf, 0.2f);
    // Hangs 18 strands, one every 20 degrees, from y 34 down to between 12 and 20. Multiplying x
    // and z by 1.1 makes them lean slightly outwards.
    for (int i = 0; i < 18; ++i) {
      float a = 6.2831853f * float(i) / 18.0f;
      float x = 0.5f + std::cos(a) * 16.0f, z = 0.5f + std::sin(a) * 16.0f;
      float y1 = 12.0f + 8.0f * hash01(i, 3, 9);
      cv.line({x, 34, z}, {x * 1.1f, y1, z * 1.1f}, 0.6f, darken(leaf, 0.1f));
    }
  });
  add("pinheiro_neve", [](Canvas& cv) {
    cv.cylinder(0.5f, 0.5f, 2.2f, 2.0f, 0, 14, darken(kBark, 0.15f));
    Color green = rgb(0.16f, 0.34f, 0.22f);
    cv.cylinder(0.5f, 0.5f, 16, 5, 10, 26, green);
    cv.cylinder(0.5f, 0.5f, 13, 3, 23, 40, green);
    cv.cylinder(0.5f, 0.5f, 10, 0, 36, 56, green);
    const Canvas& c = cv;
    std::vector<glm::ivec3> top;
    // Finds cells with nothing directly above, which gives the exposed ledges of the three cones.
    // The green limit passes the dark foliage. Snow recolours these cells instead of adding a
    // layer, so the tree keeps its height. at() throws if the part is missing, so the cones must
    // be painted first.
    for (const auto& [k, col] : c.parts.at(""))
      if (col.g < 0.4f && !c.has(cell_of(k) + glm::ivec3(0, 1, 0))) top.push_back(cell_of(k));
    for (auto p : top) cv.set(p, rgb(0.94f, 0.96f, 1.0f));
  });
  add("cogumelo_gigante", [](Canvas& cv) {
    cv.cylinder(0.5f, 0.5f, 5.0f, 3.5f, 0, 38, rgb(0.92f, 0.88f, 0.78f));
    Color red = rgb(0.8f, 0.18f, 0.14f);
    cv.ellipsoid({0.5f, 36, 0.5f}, {18, 10, 18}, red, 0.05f);
    // Recolours the stalk along with the underside of the cap, since both lie below y 37.
    cv.recolor([](glm::ivec3 c) { return c.y < 37; }, rgb(0.85f, 0.78f, 0.65f));
    // Dividing by 3 gives a whole block of cells the same hash, which makes patches instead of
    // single dots. Division rounds towards zero, so the block around x or z 0 is five cells wide,
    // -2 to 2.
    cv.recolor([](glm::ivec3 c) { return c.y >= 40 && cell_hash(c.x / 3, c.y / 3, c.z / 3) % 6 == 0; },
               rgb(0.97f, 0.95f, 0.9f));
  });
  add("arvore_brasa", [](Canvas& cv) {
    Color charred = rgb(0.18f, 0.14f, 0.12f);
    cv.cylinder(0.5f, 0.5f, 3.0f, 1.5f, 0, 44, charred);
    branches(cv, 20, 5, 11, charred, 21);
    cv.glow = 1.0f;
    for (int i = 0; i < 6; ++i) {
      float a = 6.2831853f * float(i) / 6.0f;
      cv.ellipsoid({0.5f + std::cos(a) * 9.0f, 34.0f + 8.0f * hash01(i, 1, 2), 0.5f + std::sin(a) * 9.0f},
                   {3, 3, 3}, i % 2 ? rgb(1.0f, 0.45f, 0.12f) : rgb(1.0f, 0.7f, 0.2f), 0.3f);
    }
    cv.glow = 0.0f;
  });
  add("cacto", [](Canvas& cv) {
    Color g = rgb(0.3f, 0.55f, 0.25f);
    cv.cylinder(0.5f, 0.5f, 3.2f, 3.0f, 0, 40, g);
    cv.line({0, 16, 0.5f}, {-8, 16, 0.5f}, 2.0f, g);
    cv.line({-8, 16, 0.5f}, {-8, 30, 0.5f}, 2.0f, g);
    cv.line({1, 22, 0.5f}, {9, 22, 0.5f}, 2.0f, g);
    cv.line({9, 22, 0.5f}, {9, 33, 0.5f}, 2.0f, g);
    // The test ignores y, so the lighter cells form upright ribs.
    cv.recolor([](glm::ivec3 c) { return (c.x + c.z) % 3 == 0; }, lighten(g, 0.15f));
  });
  add("palmeira", [](Canvas& cv) {
    Color trunk = rgb(0.55f, 0.42f, 0.26f);
    for (int y = 0; y <= 50; ++y) {
      float t = float(y) / 50.0f;
      // Painted as single layers so that each can shift sideways. The offset grows with the square
      // of the height: the axis is at 3.0 for y 25 and at 10.5 for y 50, which is where the fronds
      // start.
      cv.cylinder(0.5f + t * t * 10.0f, 0.5f, 2.2f, 2.2f, y, y, y % 4 == 0 ? darken(trunk, 0.2f) : trunk);
    }
    glm::vec3 top{10.5f, 51, 0.5f};
    Color frond = rgb(0.25f, 0.58f, 0.2f);
    for (int i = 0; i < 7; ++i) {
      float a = 6.2831853f * float(i) / 7.0f;
      glm::vec3 mid = top + glm::vec3(std::cos(a) * 9.0f, 3.0f, std::sin(a) * 9.0f);
      glm::vec3 end = top + glm::vec3(std::cos(a) * 17.0f, -6.0f, std::sin(a) * 17.0f);
      cv.line(top, mid, 1.0f, frond);
      cv.line(mid, end, 0.8f, lighten(frond, 0.1f));
    }
    cv.ellipsoid(top + glm::vec3(0, -2, 0), {2.5f, 2.5f, 2.5f}, rgb(0.45f, 0.3f, 0.15f));
  });
  add("sequoia", [](Canvas& cv) {
    Color bark = rgb(0.55f, 0.3f, 0.2f);
    cv.cylinder(0.5f, 0.5f, 7.0f, 4.0f, 0, 64, bark);
    Color leaf = rgb(0.2f, 0.42f, 0.2f);
    cv.ellipsoid({0.5f, 60, 0.5f}, {15, 10, 15}, leaf, 0.25f);
    cv.ellipsoid({0.5f, 72, 0.5f}, {11, 9, 11}, lighten(leaf, 0.06f), 0.25f);
    cv.ellipsoid({0.5f, 82, 0.5f}, {6, 6, 6}, lighten(leaf, 0.12f), 0.2f);
  });
  add("arvore_selva", [](Canvas& cv) {
    Color bark = rgb(0.4f, 0.3f, 0.2f);
    cv.cylinder(0.5f, 0.5f, 3.5f, 2.8f, 0, 50, bark);
    for (int i = 0; i < 4; ++i) {
      float a = 1.5707963f * float(i) + 0.4f;
      // Four roots, a quarter turn apart, run from 7 cells out at the ground to the trunk axis at
      // y 10.
      cv.line({0.5f + std::cos(a) * 7.0f, 0, 0.5f + std::sin(a) * 7.0f}, {0.5f, 10, 0.5f}, 1.2f, bark);
    }
    Color leaf = rgb(0.18f, 0.5f, 0.2f);
    cv.ellipsoid({0.5f, 54, 0.5f}, {22, 7, 22}, leaf, 0.3f);
    for (int i = 0; i < 10; ++i) {
      float a = 6.2831853f * hash01(i, 4, 4), r = 8.0f + 12.0f * hash01(i, 5, 5);
      float x = 0.5f + std::cos(a) * r, z = 0.5f + std::sin(a) * r;
      cv.line({x, 49, z}, {x, 30.0f + 10.0f * hash01(i, 6, 6), z}, 0.4f, rgb(0.25f, 0.55f, 0.2f));
    }
  });
  add("acacia", [](Canvas& cv) {
    Color bark = rgb(0.5f, 0.38f, 0.25f);
    cv.line({0.5f, 0, 0.5f}, {3, 22, 0.5f}, 2.0f, bark);
    cv.line({3, 22, 0.5f}, {-6, 32, 2}, 1.2f, bark);
    cv.line({3, 22, 0.5f}, {10, 33, -3}, 1.2f, bark);
    cv.ellipsoid({2, 36, 0}, {22, 4, 20}, rgb(0.45f, 0.55f, 0.2f), 0.2f);
  });
  add("espinho_gelo", [](Canvas& cv) {
    Color ice = rgb(0.65f, 0.85f, 0.98f);
    cv.cylinder(0.5f, 0.5f, 7, 0, 0, 54, ice);
    cv.line({0.5f, 2, 0.5f}, {-10, 28, 4}, 2.2f, lighten(ice, 0.1f));
    cv.line({0.5f, 2, 0.5f}, {9, 24, -5}, 2.0f, lighten(ice, 0.1f));
    cv.line({0.5f, 0, 0.5f}, {4, 16, 10}, 1.6f, darken(ice, 0.08f));
    cv.glow = 0.5f;
    // Painted after the spire, so the glowing core replaces the ice it overlaps and extends two
    // layers beyond its tip.
    cv.cylinder(0.5f, 0.5f, 1.2f, 0, 48, 56, rgb(0.85f, 0.95f, 1.0f));
    cv.glow = 0.0f;
  });
  add("lapide", [](Canvas& cv) { gravestone(cv, 14, 18, true, false, kStone); });

  // Flowers and ground plants.
  add("flor_vermelha", [](Canvas& cv) { flower(cv, rgb(0.85f, 0.15f, 0.15f), rgb(0.98f, 0.85f, 0.2f)); });
  add("flor_amarela", [](Canvas& cv) { flower(cv, rgb(0.98f, 0.85f, 0.2f), rgb(0.75f, 0.45f, 0.1f)); });
  add("flor_branca", [](Canvas& cv) { flower(cv, rgb(0.96f, 0.96f, 0.92f), rgb(0.98f, 0.85f, 0.2f)); });
  add("flor_azul", [](Canvas& cv) { flower(cv, rgb(0.3f, 0.45f, 0.95f), rgb(0.96f, 0.96f, 0.92f)); });
  add("lavanda", [](Canvas& cv) {
    for (int i = 0; i < 6; ++i) {
      // Puts x and z in -3 to 3 and h in 6 to 9. The top four cells are blossom: h 6 gives a stem
      // at y 0 to 2 and blossom at 3 to 6.
      int x = int(cell_hash(i, 1, 1) % 7) - 3, z = int(cell_hash(i, 2, 2) % 7) - 3, h = 6 + int(cell_hash(i, 3, 3) % 4);
      cv.box({x, 0, z}, {x, h - 4, z}, rgb(0.35f, 0.55f, 0.3f));
      cv.box({x, h - 3, z}, {x, h, z}, rgb(0.6f, 0.45f, 0.85f));
    }
  });
  add("junco", [](Canvas& cv) {
    for (int i = 0; i < 8; ++i) {
      int x = int(cell_hash(i, 4, 1) % 7) - 3, z = int(cell_hash(i, 5, 2) % 7) - 3, h = 9 + int(cell_hash(i, 6, 3) % 7);
      cv.box({x, 0, z}, {x, h, z}, i % 2 ? rgb(0.42f, 0.55f, 0.25f) : rgb(0.5f, 0.6f, 0.3f));
      // Every third reed gets a brown head just below its top cell, which keeps the reed colour.
      if (i % 3 == 0) cv.box({x, h - 3, z}, {x, h - 1, z}, rgb(0.45f, 0.28f, 0.14f));
    }
  });
  add("arbusto_seco", [](Canvas& cv) {
    for (int i = 0; i < 9; ++i) {
      float a = 6.2831853f * float(i) / 9.0f;
      cv.line({0.5f, 0, 0.5f}, {0.5f + std::cos(a) * 5.0f, 5.0f + 3.0f * hash01(i, 7, 7), 0.5f + std::sin(a) * 5.0f},
              0.3f, rgb(0.62f, 0.5f, 0.3f));
    }
  });
  add("samambaia", [](Canvas& cv) {
    Color g = rgb(0.3f, 0.6f, 0.25f);
    for (int i = 0; i < 6; ++i) {
      float a = 6.2831853f * float(i) / 6.0f + 0.3f;
      glm::vec3 mid{0.5f + std::cos(a) * 4.0f, 6, 0.5f + std::sin(a) * 4.0f};
      glm::vec3 end{0.5f + std::cos(a) * 8.0f, 2, 0.5f + std::sin(a) * 8.0f};
      cv.line({0.5f, 0, 0.5f}, mid, 0.5f, g);
      cv.line(mid, end, 0.5f, lighten(g, 0.1f));
    }
  });
  add("pedra", [](Canvas& cv) {
    // The centre lies 4 above the ground with a height radius of 7, so ellipsoid cuts off the
    // bottom and the rock sits flat.
    cv.ellipsoid({0.5f, 4, 0.5f}, {9, 7, 8}, rgb(0.52f, 0.52f, 0.55f), 0.25f);
    cv.recolor([](glm::ivec3 c) { return c.y >= 8 && cell_hash(c.x, c.y, c.z) % 4 == 0; }, rgb(0.42f, 0.55f, 0.3f));
  });
  add("arbusto", [](Canvas& cv) {
    cv.ellipsoid({0.5f, 4, 0.5f}, {8, 6, 8}, rgb(0.28f, 0.5f, 0.22f), 0.3f);
    cv.recolor([](glm::ivec3 c) { return cell_hash(c.x, c.y, c.z) % 23 == 0; }, rgb(0.8f, 0.15f, 0.2f));
  });
  add("cogumelo", [](Canvas& cv) {
    cv.cylinder(0.5f, 0.5f, 1.2f, 1.0f, 0, 4, rgb(0.92f, 0.88f, 0.78f));
    cv.ellipsoid({0.5f, 4.5f, 0.5f}, {3.5f, 2.2f, 3.5f}, rgb(0.8f, 0.18f, 0.14f));
    cv.recolor([](glm::ivec3 c) { return c.y < 4; }, rgb(0.85f, 0.78f, 0.65f));
    cv.recolor([](glm::ivec3 c) { return c.y >= 5 && cell_hash(c.x, c.y, c.z) % 5 == 0; }, rgb(0.97f, 0.95f, 0.9f));
  });

  // City and dungeon props (drawn at their own voxel sizes).
  add("ravo/barrel", [](Canvas& cv) {
    for (int y = 0; y <= 15; ++y) {
      // Runs from -1 at the bottom to 1 at the top, so the radius is about 6.3 in the middle and
      // 5.3 at both ends.
      float t = (float(y) - 7.5f) / 7.5f;
      cv.cylinder(0.5f, 0.5f, 6.3f - 1.0f * t * t, 6.3f - 1.0f * t * t, y, y,
                  (y == 2 || y == 13) ? kIron : kWood);
    }
    // Leaving y out of the pattern makes upright stave lines, and the two hoop layers are skipped.
    // The lid is recoloured after this, or the lines would show on it.
    cv.recolor([](glm::ivec3 c) { return c.y != 2 && c.y != 13 && (c.x * 3 + c.z * 5) % 7 == 0; }, darken(kWood, 0.2f));
    cv.recolor([](glm::ivec3 c) { return c.y == 15; }, darken(kWood, 0.3f));
  });
  add("ravo/crate", [](Canvas& cv) { crate(cv, {-7, 0, -7}, 15, rgb(0.62f, 0.45f, 0.25f)); });
  add("ravo/crates_multiple", [](Canvas& cv) {
    crate(cv, {-11, 0, -6}, 11, rgb(0.62f, 0.45f, 0.25f));
    crate(cv, {1, 0, -5}, 10, rgb(0.55f, 0.4f, 0.22f));
    // Begins at y 11, directly on the first crate, which fills y 0 to 10.
    crate(cv, {-7, 11, -4}, 8, rgb(0.66f, 0.5f, 0.3f));
  });
  add("ravo/market_stall", [](Canvas& cv) {
    Color wood = rgb(0.5f, 0.34f, 0.2f);
    cv.box({-10, 0, -5}, {9, 7, 0}, wood);
    cv.box({-11, 8, -6}, {10, 8, 1}, darken(wood, 0.2f));
    for (int x : {-11, 10})
      for (int z : {-6, 6}) cv.box({x, 0, z}, {x, 21, z}, darken(wood, 0.15f));
    for (int z = -8; z <= 8; ++z) {
      // The awning drops one cell for every five in z, from y 22 at z -8 to 19 at z 8. Adding 8
      // keeps the value from going negative, so the steps and the three-cell stripes stay even.
      int y = 22 - (z + 8) / 5;
      cv.box({-12, y, z}, {11, y, z}, ((z + 8) / 3) % 2 ? rgb(0.85f, 0.2f, 0.18f) : rgb(0.95f, 0.92f, 0.85f));
    }
    cv.ellipsoid({-6, 10, -3}, {2.5f, 2, 2.5f}, rgb(0.9f, 0.55f, 0.15f));
    cv.ellipsoid({0, 10, -3}, {2.5f, 2, 2.5f}, rgb(0.35f, 0.65f, 0.25f));
    cv.ellipsoid({6, 10, -3}, {2.5f, 2, 2.5f}, rgb(0.8f, 0.2f, 0.25f));
  });
  add("ravo/banner", [](Canvas& cv) {
    Color wood = darken(kWood, 0.2f);
    cv.box({0, 0, 0}, {1, 32, 1}, wood);
    cv.box({-5, 30, -1}, {6, 30, -1}, wood);
    Color cloth = rgb(0.7f, 0.15f, 0.15f), gold = rgb(0.92f, 0.7f, 0.26f);
    for (int y = 10; y <= 29; ++y) {
      // Narrows the cloth below y 14: at y 13 each side moves in by 1, and at y 10 by 4, which
      // leaves two cells.
      int inset = y < 14 ? (14 - y) : 0;
      for (int x = -4 + inset; x <= 5 - inset; ++x) {
        bool edge = x == -4 + inset || x == 5 - inset || y == 29;
        cv.set({x, y, -2}, edge ? gold : cloth);
      }
    }
    cv.box({-1, 20, -3}, {2, 24, -3}, gold);
  });
  add("ravo/blacksmith_sign", [](Canvas& cv) {
    Color wood = darken(kWood, 0.2f);
    cv.box({0, 0, 0}, {1, 30, 1}, wood);
    cv.box({2, 28, 0}, {13, 29, 1}, wood);
    cv.box({5, 25, 0}, {5, 27, 0}, kIron);
    cv.box({12, 25, 0}, {12, 27, 0}, kIron);
    cv.box({4, 14, 0}, {13, 24, 1}, rgb(0.6f, 0.42f, 0.24f));
    // The emblem is painted at z -1, one layer in front of the board.
    cv.box({6, 20, -1}, {11, 21, -1}, kIron);   // anvil face
    cv.box({8, 17, -1}, {9, 19, -1}, kIron);    // waist
    cv.box({6, 16, -1}, {11, 16, -1}, kIron);   // foot
    cv.set({12, 21, -1}, kIron);                // horn
  });
  add("ravo/corpse_skeleton", [](Canvas& cv) {
    cv.noise = 0.04f;
    cv.box({-3, 0, -13}, {2, 4, -8}, kBone);                              // skull
    cv.set({-2, 2, -14}, rgb(0.1f, 0.08f, 0.08f));
    cv.set({1, 2, -14}, rgb(0.1f, 0.08f, 0.08f));
    cv.box({0, 0, -7}, {0, 1, 4}, kBone);                                 // spine
    for (int z = -6; z <= -1; z += 2) cv.box({-4, 0, z}, {4, 2, z}, kBone);  // ribs
    cv.line({-5, 0.5f, -6}, {-9, 0.5f, 2}, 0.5f, kBone);                 // arms
    cv.line({5, 0.5f, -6}, {8, 0.5f, -12}, 0.5f, kBone);
    cv.box({-3, 0, 4}, {2, 1, 6}, kBone);                                 // pelvis
    cv.line({-2, 0.5f, 7}, {-4, 0.5f, 17}, 0.5f, kBone);                 // legs
    cv.line({1, 0.5f, 7}, {4, 0.5f, 16}, 0.5f, kBone);
  });
  add("ravo/fishing_statue_w_rod", [](Canvas& cv) { statue(cv, false); });
  add("ravo/fishing_statue_w_rod_mossy", [](Canvas& cv) { statue(cv, true); });
  add("ravo/gravestone_1", [](Canvas& cv) { gravestone(cv, 14, 17, true, false, kStone); });
  add("ravo/gravestone_1weathered", [](Canvas& cv) { gravestone(cv, 14, 16, true, true, darken(kStone, 0.05f)); });
  add("ravo/gravestone_2weathered", [](Canvas& cv) {
    Color s = rgb(0.5f, 0.5f, 0.52f);
    cv.box({-5, 0, -3}, {4, 1, 2}, darken(s, 0.1f));
    for (int y = 2; y <= 20; ++y) {
      // Shifts the cross one cell in x every seven layers: 0 up to y 6, 1 from 7 to 13 and 2 from
      // 14 to 20. The crossbar therefore has a step between y 13 and 14.
      int lean = y / 7;
      cv.box({-1 + lean, y, -1}, {0 + lean, y, 0}, s);
      if (y >= 13 && y <= 15) cv.box({-5 + lean, y, -1}, {4 + lean, y, 0}, s);
    }
    cv.recolor([](glm::ivec3 c) { return hash01(c.x, c.y, c.z) < 0.3f; }, rgb(0.35f, 0.48f, 0.25f));
  });
  add("ravo/gravestone_3", [](Canvas& cv) { gravestone(cv, 18, 14, false, false, rgb(0.5f, 0.5f, 0.54f)); });
  add("ravo/torch_long", [](Canvas& cv) { torch(cv, rgb(1.0f, 0.55f, 0.15f), rgb(1.0f, 0.9f, 0.4f)); });
  add("ravo/torch_long_blue", [](Canvas& cv) { torch(cv, rgb(0.3f, 0.55f, 1.0f), rgb(0.75f, 0.9f, 1.0f)); });
  add("ravo/rope_tied_wood_pole_thing", [](Canvas& cv) {
    cv.cylinder(0.5f, 0.5f, 1.8f, 1.5f, 0, 24, darken(kWood, 0.1f));
    Color rope = rgb(0.75f, 0.65f, 0.45f);
    cv.cylinder(0.5f, 0.5f, 2.6f, 2.6f, 8, 11, rope);
    cv.cylinder(0.5f, 0.5f, 2.6f, 2.6f, 18, 19, rope);
    cv.line({2.5f, 9, 0.5f}, {6, 4, 2}, 0.4f, rope);
    cv.line({6, 4, 2}, {8, 0, 4}, 0.4f, rope);
  });
  add("ravo/sword_rusty", [](Canvas& cv) {
    Color rust = rgb(0.55f, 0.35f, 0.22f);
    cv.box({0, 0, 0}, {1, 11, 0}, rust);
    // Speckles the blade before the guard, grip and pommel exist, so they keep their plain
    // colours.
    cv.recolor([](glm::ivec3 c) { return cell_hash(c.x, c.y, c.z) % 3 == 0; }, rgb(0.5f, 0.5f, 0.52f));
    cv.box({-3, 12, -1}, {4, 12, 1}, darken(rust, 0.2f));
    cv.box({0, 13, 0}, {1, 16, 0}, rgb(0.35f, 0.22f, 0.12f));
    cv.box({0, 17, -1}, {1, 17, 1}, darken(rust, 0.2f));
  });
  add("ravo/book_open", [](Canvas& cv) {
    Color cover = rgb(0.45f, 0.2f, 0.15f), page = rgb(0.93f, 0.9f, 0.8f);
    cv.box({-7, 0, -5}, {6, 0, 4}, cover);
    cv.box({-6, 1, -4}, {-1, 2, 3}, page);
    cv.box({0, 1, -4}, {5, 2, 3}, page);
    // Draws text rows on alternate z lines of the upper page layer. The pages span x -6 to 5; the
    // outermost columns and the two at the fold stay blank as margins.
    cv.recolor([](glm::ivec3 c) { return c.y == 2 && c.z % 2 == 0 && c.x != -1 && c.x != 0 && c.x > -6 && c.x < 5; },
               rgb(0.3f, 0.28f, 0.25f));
  });
  add("mercador", merchant);
  return m;
}

}  // namespace voxgen
