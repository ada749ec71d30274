// The voxel file reader on byte buffers made here: frame conversion, pivots, emission, named
// groups, palettes, sizes, and truncated or hostile files (refused or cut, never a crash).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/log.h"
#include "game/models/vox_file.h"

namespace vo::models {
namespace {

// Raw chunk writer, so tests can also make files our writer never would.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Bytes& id(const char* s) {
    b.insert(b.end(), s, s + 4);
    return *this;
  }
  Bytes& text(const std::string& s) {
    u32(uint32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& dict(std::vector<std::pair<std::string, std::string>> d) {
    u32(uint32_t(d.size()));
    for (auto& [k, v] : d) text(k).text(v);
    return *this;
  }
  Bytes& chunk(const char* cid, const Bytes& content, uint32_t children = 0) {
    id(cid).u32(uint32_t(content.b.size())).u32(children);
    b.insert(b.end(), content.b.begin(), content.b.end());
    return *this;
  }
};

std::vector<uint8_t> file_of(const Bytes& kids) {
  Bytes f;
  f.id("VOX ").u32(150).id("MAIN").u32(0).u32(uint32_t(kids.b.size()));
  f.b.insert(f.b.end(), kids.b.begin(), kids.b.end());
  return f.b;
}
Bytes size_chunk(int x, int y, int z) { return Bytes().u32(x).u32(y).u32(z); }
Bytes xyzi(std::vector<std::array<uint8_t, 4>> v) {
  Bytes c;
  c.u32(uint32_t(v.size()));
  for (auto& e : v) c.b.insert(c.b.end(), e.begin(), e.end());
  return c;
}
Bytes trn(uint32_t nid, std::string name, uint32_t child, std::string t, std::string r = "") {
  Bytes c;
  c.u32(nid);
  if (name.empty()) c.dict({});
  else c.dict({{"_name", name}});
  c.u32(child).u32(0xffffffffu).u32(0).u32(1);
  std::vector<std::pair<std::string, std::string>> f;
  if (!t.empty()) f.push_back({"_t", t});
  if (!r.empty()) f.push_back({"_r", r});
  c.dict(f);
  return c;
}
Bytes grp(uint32_t nid, std::vector<uint32_t> kids) {
  Bytes c;
  c.u32(nid).dict({}).u32(uint32_t(kids.size()));
  for (auto k : kids) c.u32(k);
  return c;
}
Bytes shp(uint32_t nid, uint32_t model) { return Bytes().u32(nid).dict({}).u32(1).u32(model).dict({}); }

const Color* cell(const PartCells& p, int x, int y, int z) { return p.find({x, y, z}); }

TEST(VoxFile, FrameConversionPaletteAndUnnamedParts) {
  Bytes k;
  k.chunk("SIZE", size_chunk(3, 4, 5)).chunk("XYZI", xyzi({{0, 0, 0, 1}, {2, 3, 4, 255}}));
  Bytes pal;
  for (int i = 0; i < 256; ++i) pal.b.insert(pal.b.end(), {uint8_t(i), 10, 20, 255});
  k.chunk("RGBA", pal);
  VoxRecord rec = read_vox(file_of(k), "mem");
  ASSERT_EQ(rec.models.size(), 1u);
  ASSERT_EQ(rec.parts.size(), 1u);  // no scene graph: one unnamed part per model
  EXPECT_EQ(rec.parts[0].name, "");
  auto parts = to_part_cells(rec);
  ASSERT_EQ(parts.size(), 1u);
  // Voxel (0,0,0) of a 3x4x5 model at the origin lands at game cell (0,-2,-2), (2,3,4) at (-2,2,1).
  const Color* a = cell(parts[0], 0, -2, -2);
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->r, 0.0f);  // index 1 takes palette entry 0
  EXPECT_FLOAT_EQ(a->g, 10.0f / 255.0f);
  EXPECT_FLOAT_EQ(a->a, 1.0f);
  const Color* m = cell(parts[0], -2, 2, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(*m, kMarker);  // index 255 is a marker whatever the palette holds
}

TEST(VoxFile, MissingPaletteEmissionAndSecondSize) {
  Bytes k;
  k.chunk("SIZE", size_chunk(2, 2, 2)).chunk("XYZI", xyzi({{0, 0, 0, 5}, {1, 1, 1, 6}}));
  k.chunk("SIZE", size_chunk(4, 6, 8)).chunk("XYZI", xyzi({{0, 0, 0, 7}}));
  k.chunk("MATL", Bytes().u32(5).dict({{"_type", "_emit"}}));                       // strength 1
  k.chunk("MATL", Bytes().u32(6).dict({{"_type", "_emit"}, {"_emit", "0.5"}}));
  k.chunk("MATL", Bytes().u32(7).dict({{"_type", "_glass"}, {"_emit", "3"}}));     // ignored
  VoxRecord rec = read_vox(file_of(k), "mem");
  ASSERT_EQ(rec.models.size(), 2u);
  EXPECT_EQ(rec.models[0].size, glm::ivec3(2, 2, 2));
  EXPECT_EQ(rec.models[1].size, glm::ivec3(4, 6, 8));  // the second size applies only after it
  auto parts = to_part_cells(rec);
  ASSERT_EQ(parts.size(), 2u);
  const Color* g1 = cell(parts[0], 0, -1, -1);
  const Color* g2 = cell(parts[0], -1, 0, 0);
  ASSERT_TRUE(g1 && g2);
  EXPECT_EQ(*g1, Color(0.7f, 0.7f, 0.7f, 2.0f));  // no palette chunk: every entry grey
  EXPECT_FLOAT_EQ(g2->a, 1.5f);
  const Color* p = cell(parts[1], 1, -4, -3);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->a, 1.0f);
}

TEST(VoxFile, NamedTransformsLabelShapesAndAddTranslations) {
  Bytes k;
  k.chunk("SIZE", size_chunk(1, 1, 1)).chunk("XYZI", xyzi({{0, 0, 0, 1}}));
  k.chunk("SIZE", size_chunk(1, 1, 1)).chunk("XYZI", xyzi({{0, 0, 0, 2}}));
  k.chunk("nTRN", trn(0, "", 1, "1 2 3"));
  k.chunk("nGRP", grp(1, {2, 6, 8}));
  k.chunk("nTRN", trn(2, "Arm_L", 3, "10 0 0", "4"));  // rotation is ignored
  k.chunk("nGRP", grp(3, {4, 5}));
  k.chunk("nSHP", shp(4, 0));
  k.chunk("nSHP", shp(5, 1));
  k.chunk("nTRN", trn(6, "", 7, "0 0 5"));
  k.chunk("nSHP", shp(7, 9));  // a model the file does not hold: no part
  k.chunk("nTRN", trn(8, "torso", 9, ""));
  k.chunk("nSHP", shp(9, 0));
  VoxRecord rec = read_vox(file_of(k), "mem");
  ASSERT_EQ(rec.parts.size(), 3u);
  EXPECT_EQ(rec.parts[0].name, "arm_l");
  EXPECT_EQ(rec.parts[1].name, "arm_l");
  EXPECT_EQ(rec.parts[0].t, glm::ivec3(11, 2, 3));
  EXPECT_EQ(rec.parts[1].model, 1);
  EXPECT_EQ(rec.parts[2].name, "torso");
  EXPECT_EQ(rec.parts[2].t, glm::ivec3(1, 2, 3));
  auto parts = to_part_cells(rec);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_TRUE(parts[0].has({-12, 3, 2}));  // file (11, 2, 3) -> game (-12, 3, 2)
}

TEST(VoxFile, WriterRoundTrip) {
  VoxWriteInput in;
  VoxModel m;
  m.size = {3, 2, 4};
  m.data = {0, 0, 0, 1, 2, 1, 3, 2, 1, 1, 1, 255};
  in.models.push_back(m);
  in.palette[0] = {255, 0, 0, 255};
  in.palette[1] = {0, 0, 255, 255};
  in.shapes.push_back({"head", {4, -2, 7}, 0});
  in.emissive[2] = 0.75;
  VoxRecord rec = read_vox(write_vox(in), "mem");
  ASSERT_EQ(rec.models.size(), 1u);
  EXPECT_EQ(rec.models[0].size, m.size);
  EXPECT_EQ(rec.models[0].data, m.data);
  ASSERT_EQ(rec.parts.size(), 1u);
  EXPECT_EQ(rec.parts[0].name, "head");
  EXPECT_EQ(rec.parts[0].t, glm::ivec3(4, -2, 7));
  EXPECT_DOUBLE_EQ(rec.emissive.at(2), 0.75);
  auto parts = to_part_cells(rec);
  // base = t - size/2 = (3, -3, 5); voxel (2,1,3) -> w (5,-2,8) -> game (-6, 8, -2).
  const Color* c = parts[0].find({-6, 8, -2});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(*c, Color(0, 0, 1, 1.75f));
}

TEST(VoxFile, TruncatedAndMalformedFilesNeverCrash) {
  Bytes k;
  k.chunk("SIZE", size_chunk(4, 4, 4)).chunk("XYZI", xyzi({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}));
  std::vector<uint8_t> whole = file_of(k);
  // Cut inside the voxel bytes: whole four-byte voxels only.
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 3);
  VoxRecord rec = read_vox(cut, "mem");
  ASSERT_EQ(rec.models.size(), 1u);
  EXPECT_EQ(rec.models[0].voxel_count(), 2u);
  // Every prefix of the file reads without a crash.
  log::set_quiet(true);
  for (size_t n = 0; n < whole.size(); ++n) read_vox(std::span(whole.data(), n), "mem");
  log::set_quiet(false);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t models;
  };
  std::vector<Case> cases;
  cases.push_back({"bad header", {'V', 'O', 'X', 'X', 0, 0, 0, 0}, 0});
  cases.push_back({"empty", {}, 0});
  {
    // A chunk claiming more content than its parent holds.
    Bytes b;
    b.id("XYZI").u32(0xfffffff0u).u32(0).u32(0x40000000u);
    cases.push_back({"oversized chunk", file_of(b), 1});
  }
  {
    // A voxel count far beyond the bytes present, and a children size that wraps 32 bits.
    Bytes b;
    b.chunk("XYZI", Bytes().u32(0xffffffffu).u32(0x01010101u), 0xffffffffu);
    cases.push_back({"huge counts", file_of(b), 1});
  }
  {
    // A scene graph that loops back on itself, and a group listing itself.
    Bytes b;
    b.chunk("SIZE", size_chunk(1, 1, 1)).chunk("XYZI", xyzi({{0, 0, 0, 1}}));
    b.chunk("nTRN", trn(0, "a", 1, "0 0 0"));
    b.chunk("nGRP", grp(1, {1, 0, 2}));
    b.chunk("nSHP", shp(2, 0));
    cases.push_back({"cycle", file_of(b), 1});
  }
  {
    // A wide fan of groups (2^40 paths): bounded.
    Bytes b;
    b.chunk("SIZE", size_chunk(1, 1, 1)).chunk("XYZI", xyzi({{0, 0, 0, 1}}));
    for (uint32_t i = 0; i < 40; ++i) b.chunk("nGRP", grp(i, {i + 1, i + 1}));
    b.chunk("nSHP", shp(40, 0));
    cases.push_back({"fan", file_of(b), 1});
  }
  {
    // Text lengths past the end, and a translation that does not parse.
    Bytes b;
    b.chunk("SIZE", size_chunk(70000, 2, 2)).chunk("XYZI", xyzi({{0, 0, 0, 1}}));
    b.chunk("nTRN", Bytes().u32(0).u32(1).u32(0xffffff00u));
    b.chunk("nTRN", trn(5, "x", 6, "nope 99999999999999999999 -"));
    cases.push_back({"bad texts", file_of(b), 1});
  }
  {
    // One model of 300k voxels placed by 64 shapes: the cells one file yields are bounded.
    Bytes b;
    b.chunk("SIZE", size_chunk(256, 256, 256));
    Bytes x;
    x.u32(300000);
    for (uint32_t i = 0; i < 300000; ++i) x.b.insert(x.b.end(), {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 1});
    b.chunk("XYZI", x);
    std::vector<uint32_t> kids;
    for (uint32_t i = 0; i < 64; ++i) kids.push_back(2);
    b.chunk("nGRP", grp(0, kids));
    b.chunk("nSHP", shp(2, 0));
    VoxRecord r = read_vox(file_of(b), "mem");
    EXPECT_GT(r.parts.size(), 0u);
    EXPECT_LE(r.parts.size() * 300000u, size_t(1) << 22);
  }
  for (const Case& c : cases) {
    VoxRecord r = read_vox(c.bytes, "mem");
    EXPECT_EQ(r.models.size(), c.models) << c.what;
    EXPECT_LE(r.parts.size(), 4096u) << c.what;
    auto parts = to_part_cells(r);  // cells stay within range
    for (const auto& p : parts)
      for (const auto& [key, col] : p.cells) EXPECT_EQ(cell_key(cell_of(key)), key) << c.what;
  }
}

TEST(VoxFile, PathsAndOverride) {
  EXPECT_EQ(path_for("ravo/crate"), "assets/vox/ravo/crate.vox");
  set_dir_override("__sem_vox__/");
  EXPECT_EQ(path_for("arvore"), "__sem_vox__/arvore.vox");
  EXPECT_FALSE(has_model("arvore"));
  set_dir_override("");
  EXPECT_TRUE(read_vox_file("/nonexistent/x.vox").empty());
}

}  // namespace
}  // namespace vo::models
