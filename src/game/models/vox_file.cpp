/*
 * Turns voxel file bytes into a record and back, and a record into part cells. Reading passes once
 * over the chunks, collecting models, palette, emission and scene nodes, and walks the node graph
 * from node 0 only afterwards, because a node may refer to one that comes later in the file. The
 * walk yields placed parts, which to_part_cells expands into coloured cells. Lengths taken from
 * the file are checked against the enclosing chunk before bytes are read. The writer emits the
 * same chunk kinds that the reader understands. The override folder is the only mutable state kept
 * between calls.
 */
#include "game/models/vox_file.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

#include "core/files.h"
#include "core/log.h"

namespace vo::models {

namespace {

std::mutex g_dir_mu;
std::string g_dir_override;

// Limits against hostile files: the scene walk's depth, the parts one file may yield, and the
// range of sizes and translations (so every cell stays inside the packed-key range).
constexpr int kMaxWalkDepth = 64;
constexpr size_t kMaxParts = 4096;
// Bounds total visits, which depth alone does not: ten nested groups that each list the next one
// four times would mean 4^10 = 1048576 visits at the bottom.
constexpr size_t kMaxWalkSteps = 1u << 16;
constexpr int64_t kMaxSize = 65535;
// With voxel offsets of 0..255 and half sizes up to 32767, file-frame coordinates stay within
// -294911..262399.
constexpr int64_t kMaxTranslation = 1 << 18;
// Cells all parts of one file may yield (a shape may reuse a model many times).
constexpr uint64_t kMaxCells = 1u << 22;

// A bounded little-endian reader over one chunk's content.
struct Reader {
  std::span<const uint8_t> b;
  uint64_t pos = 0;
  uint64_t lim = 0;  // never beyond b.size()
  // Sticky: after one failed read every later one fails too and u32 returns 0, so callers can read
  // a run of fields and test ok once at the end.
  bool ok = true;

  // The pos <= lim test must come before the subtraction, since the unsigned difference would
  // otherwise wrap to a huge value.
  bool can(uint64_t n) const { return ok && pos <= lim && lim - pos >= n; }
  uint32_t u32() {
    if (!can(4)) {
      ok = false;
      return 0;
    }
    uint32_t v = uint32_t(b[pos]) | (uint32_t(b[pos + 1]) << 8) | (uint32_t(b[pos + 2]) << 16) |
                 (uint32_t(b[pos + 3]) << 24);
    pos += 4;
    return v;
  }
  std::string text() {
    uint32_t n = u32();
    if (!can(n)) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(b.data() + pos), n);
    pos += n;
    return s;
  }
  std::map<std::string, std::string> dict() {
    std::map<std::string, std::string> d;
    uint32_t n = u32();
    // The count comes from the file, so nothing is reserved for it and the loop ends at the first
    // failed read. A repeated key keeps its last value.
    for (uint32_t i = 0; ok && i < n; ++i) {
      std::string k = text();
      std::string v = text();
      if (ok) d[std::move(k)] = std::move(v);
    }
    return d;
  }
};

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// "x y z" -> integers; (0, 0, 0) for anything that does not parse.
glm::ivec3 parse_translation(const std::string& s) {
  glm::ivec3 t{0, 0, 0};
  const char* p = s.c_str();
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    // strtoll skips the blanks between numbers and saturates on overflow, and the clamp then
    // narrows the result. "1 2" fails at the third number and gives (0, 0, 0), not (1, 2, 0).
    long long v = std::strtoll(p, &end, 10);
    if (end == p) return {0, 0, 0};
    t[i] = int(clamp64(v, -kMaxTranslation, kMaxTranslation));
    p = end;
  }
  return t;
}

double parse_real(const std::string& s) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod also accepts "inf" and "nan"; both become 0 here, as does text without a number.
  if (end == s.c_str() || !std::isfinite(v)) return 0.0;
  return v;
}

enum class NodeKind { Transform, Group, Shape };
// The kind decides which fields count: a transform uses name, child and t, the other two use
// children.
struct Node {
  NodeKind kind = NodeKind::Group;
  std::string name;
  uint32_t child = 0;
  glm::ivec3 t{0, 0, 0};
  std::vector<uint32_t> children;  // group children or shape model ids
};

// Depth-first walk that appends to the record's own part list while reading its models, so the
// models must be complete before it starts.
struct Walker {
  const std::map<uint32_t, Node>& nodes;
  const VoxRecord& rec;
  std::vector<VoxPart>& out;
  std::set<uint32_t> path;
  size_t steps = 0;

  void walk(uint32_t id, glm::ivec3 t, const std::string& name, int depth) {
    if (depth > kMaxWalkDepth || out.size() >= kMaxParts || ++steps > kMaxWalkSteps) return;
    auto it = nodes.find(id);
    if (it == nodes.end() || path.count(id)) return;  // missing node, or a loop back up the path
    path.insert(id);
    const Node& n = it->second;
    switch (n.kind) {
      case NodeKind::Transform: {
        // Clamped again at each level so that nested transforms cannot add up past the limit:
        // 200000 + 100000 gives 262144.
        glm::ivec3 tt{int(clamp64(int64_t(t.x) + n.t.x, -kMaxTranslation, kMaxTranslation)),
                      int(clamp64(int64_t(t.y) + n.t.y, -kMaxTranslation, kMaxTranslation)),
                      int(clamp64(int64_t(t.z) + n.t.z, -kMaxTranslation, kMaxTranslation))};
        // The innermost named transform names the part; an unnamed one passes on the name from
        // above.
        walk(n.child, tt, n.name.empty() ? name : n.name, depth + 1);
        break;
      }
      case NodeKind::Group:
        for (uint32_t c : n.children) walk(c, t, name, depth + 1);
        break;
      case NodeKind::Shape:
        for (uint32_t m : n.children) {
          if (m >= rec.models.size() || out.size() >= kMaxParts) continue;
          out.push_back({lower_ascii(name), int(m), t});
        }
        break;
    }
    // The set holds just the current path, so a node shared by two groups is visited twice and
    // gives two parts, while a real loop is cut.
    path.erase(id);
  }
};

}  // namespace

void set_dir_override(std::string dir) {
  std::lock_guard<std::mutex> g(g_dir_mu);
  g_dir_override = std::move(dir);
}

// Returns a copy, so the caller holds no reference into the guarded string once the lock is
// released.
std::string dir_override() {
  std::lock_guard<std::mutex> g(g_dir_mu);
  return g_dir_override;
}

std::string path_for(std::string_view id) {
  std::string dir = dir_override();
  if (dir.empty()) dir = kVoxDir;
  return dir + std::string(id) + ".vox";
}

namespace {
// A relative model path resolves against the working folder first, then the source tree (so the
// game and its tests find the assets from any folder).
std::string resolve(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  // The error_code overload reports failure as false instead of throwing. A path found nowhere is
  // returned unchanged.
  if (std::filesystem::is_regular_file(p, ec) || p.is_absolute()) return path;
#ifdef VOLMIR_SOURCE_DIR
  std::filesystem::path src = std::filesystem::path(VOLMIR_SOURCE_DIR) / p;
  if (std::filesystem::is_regular_file(src, ec)) return src.string();
#endif
  return path;
}
}  // namespace

bool has_model(std::string_view id) {
  std::error_code ec;
  return std::filesystem::is_regular_file(resolve(path_for(id)), ec);
}

VoxRecord read_vox_file(const std::string& path) {
  auto bytes = files::read_bytes(resolve(path));
  if (!bytes) return {};
  return read_vox(*bytes, path);
}

VoxRecord read_vox(std::span<const uint8_t> bytes, std::string_view label) {
  VoxRecord rec;
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "VOX ", 4) != 0) {
    log::line(std::string("vox: cabeçalho inválido em ") + std::string(label));
    return {};
  }
  // This grey remains when the file has no complete palette chunk.
  for (auto& c : rec.palette) c = Color(0.7f, 0.7f, 0.7f, 1.0f);

  Reader top{bytes, 4, bytes.size()};
  top.u32();  // version
  top.pos += 4;  // main chunk id
  uint64_t main_n = top.u32();
  uint64_t main_m = top.u32();
  if (!top.ok) return {};
  bool truncated = false;
  // Two 32-bit lengths are added in 64 bits, so huge values cannot wrap round below the file size.
  uint64_t main_end = top.pos + main_n + main_m;
  if (main_end > bytes.size()) {
    truncated = true;
    main_end = bytes.size();
  }
  uint64_t pos = top.pos + main_n;  // the main chunk's own content is skipped

  glm::ivec3 cur_size{1, 1, 1};
  std::map<uint32_t, Node> nodes;
  while (pos < main_end) {
    // A chunk header takes 12 bytes: the id, the content length and the length of its children.
    if (main_end - pos < 12) {
      truncated = true;
      break;
    }
    const uint8_t* idp = bytes.data() + pos;
    std::string id(reinterpret_cast<const char*>(idp), 4);
    Reader r{bytes, pos + 4, main_end};
    uint64_t n = r.u32();
    uint64_t m = r.u32();
    uint64_t content = r.pos;
    uint64_t content_end = content + n;
    if (content_end > main_end) {
      truncated = true;
      content_end = main_end;  // a chunk never reads past its parent
    }
    r.lim = content_end;

    if (id == "SIZE") {
      int64_t x = r.u32(), y = r.u32(), z = r.u32();
      // Stays in force until the next SIZE, so each XYZI chunk takes the size read most recently
      // before it.
      if (r.ok) cur_size = {int(std::min(x, kMaxSize)), int(std::min(y, kMaxSize)),
                            int(std::min(z, kMaxSize))};
    } else if (id == "XYZI") {
      uint64_t c = r.u32();
      if (r.ok) {
        // A cut chunk keeps its whole voxels: if 100 are claimed but 42 bytes remain, 10 are kept
        // and the last 2 bytes dropped.
        uint64_t avail = (r.lim - r.pos) / 4;
        uint64_t keep = std::min(c, avail);
        VoxModel mdl;
        mdl.size = cur_size;
        mdl.data.assign(bytes.begin() + long(r.pos), bytes.begin() + long(r.pos + keep * 4));
        rec.models.push_back(std::move(mdl));
      }
    } else if (id == "RGBA") {
      // All 1024 bytes must be there; a shorter palette is ignored rather than half applied.
      if (r.can(256 * 4)) {
        for (int i = 0; i < 256; ++i) {
          const uint8_t* p = bytes.data() + r.pos + uint64_t(i) * 4;
          rec.palette[size_t(i)] = Color(p[0], p[1], p[2], p[3]) / 255.0f;
        }
      }
    } else if (id == "MATL") {
      uint32_t mid = r.u32();
      auto d = r.dict();
      // Material ids are used as colour indices, hence the limit of 255. An emitting material
      // without a strength counts as 1.
      if (r.ok && mid <= 255) {
        auto ty = d.find("_type");
        if (ty != d.end() && ty->second == "_emit") {
          auto e = d.find("_emit");
          rec.emissive[int(mid)] = e == d.end() ? 1.0 : parse_real(e->second);
        }
      }
    } else if (id == "nTRN") {
      Node nd;
      nd.kind = NodeKind::Transform;
      uint32_t nid = r.u32();
      auto attrs = r.dict();
      nd.child = r.u32();
      r.u32();  // reserved
      r.u32();  // layer
      // Only the first frame is read; later ones can be left unread because the next chunk is
      // located from the header lengths.
      uint32_t frames = r.u32();
      if (frames > 0) {
        auto f0 = r.dict();
        auto t = f0.find("_t");
        if (t != f0.end()) nd.t = parse_translation(t->second);
      }
      if (r.ok) {
        auto nm = attrs.find("_name");
        if (nm != attrs.end()) nd.name = nm->second;
        // Stored only if the whole node was readable; a repeated id replaces the earlier node.
        nodes[nid] = std::move(nd);
      }
    } else if (id == "nGRP" || id == "nSHP") {
      // A group lists child node ids; a shape lists model ids, each followed by a dictionary.
      bool shape = id == "nSHP";
      Node nd;
      nd.kind = shape ? NodeKind::Shape : NodeKind::Group;
      uint32_t nid = r.u32();
      r.dict();
      uint32_t cnt = r.u32();
      for (uint32_t i = 0; r.ok && i < cnt; ++i) {
        uint32_t c = r.u32();
        if (shape) r.dict();
        if (r.ok) nd.children.push_back(c);
      }
      if (r.ok) nodes[nid] = std::move(nd);
    }
    // Computed from the header, not from the reader's position, so unknown chunks, unread tails
    // and nested children are skipped. It advances by at least 12 bytes, which guarantees the loop
    // ends.
    uint64_t next = content + n + m;
    if (next > main_end) {
      truncated = true;
      break;
    }
    pos = next;
  }
  if (truncated) log::line(std::string("vox: arquivo truncado em ") + std::string(label));

  if (nodes.count(0)) {
    Walker w{nodes, rec, rec.parts, {}, 0};
    w.walk(0, {0, 0, 0}, "", 0);
  }
  // Without a usable scene graph each model becomes one unnamed part at the origin.
  if (rec.parts.empty())
    for (size_t i = 0; i < rec.models.size() && i < kMaxParts; ++i)
      rec.parts.push_back({"", int(i), {0, 0, 0}});
  // Counts a model again for each part that reuses it. Five parts of a 1000000-voxel model are cut
  // to four, as the fifth would pass 4194304.
  uint64_t cells = 0;
  for (size_t i = 0; i < rec.parts.size(); ++i) {
    cells += rec.models[size_t(rec.parts[i].model)].voxel_count();
    if (cells > kMaxCells) {
      rec.parts.resize(i);
      log::line(std::string("vox: modelo grande demais em ") + std::string(label));
      break;
    }
  }
  return rec;
}

std::vector<PartCells> to_part_cells(const VoxRecord& rec) {
  std::vector<PartCells> out;
  for (const VoxPart& p : rec.parts) {
    if (p.model < 0 || size_t(p.model) >= rec.models.size()) continue;
    const VoxModel& m = rec.models[size_t(p.model)];
    PartCells pc;
    pc.name = p.name;
    // Integer halves: for size 4 at translation 0, file x runs from -2 to 1.
    glm::ivec3 base = p.t - glm::ivec3(m.size.x / 2, m.size.y / 2, m.size.z / 2);
    pc.cells.reserve(m.voxel_count());
    for (size_t v = 0; v < m.voxel_count(); ++v) {
      const uint8_t* d = m.data.data() + v * 4;
      glm::ivec3 w = base + glm::ivec3(d[0], d[1], d[2]);
      // Negating x mirrors the model, and the extra -1 keeps cells aligned: -2..1 becomes 1..-2,
      // the same span.
      glm::ivec3 g{-w.x - 1, w.z, w.y};
      int i = d[3];
      Color c;
      if (i == kMarkerIndex) {
        c = kMarker;
      } else {
        // Index 1 takes entry 0, and index 0 wraps to entry 255.
        c = rec.palette[size_t((i + 255) % 256)];
        auto e = rec.emissive.find(i);
        // Alpha carries the glow and replaces the palette's own alpha: 1 means none, strength 0.5
        // gives 1.5.
        c.a = 1.0f + (e == rec.emissive.end() ? 0.0f : float(e->second));
      }
      // When two voxels share a position, the later one wins.
      pc.cells[cell_key(g)] = c;
    }
    out.push_back(std::move(pc));
  }
  return out;
}

// ---- writer -------------------------------------------------------------------------------------

namespace {
// Byte buffer mirroring Reader: integers go out low byte first, and strings and dictionaries start
// with their count. id copies exactly four characters, so its argument must have at least that
// many.
struct Out {
  std::vector<uint8_t> b;
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  }
  void id(const char* s) { b.insert(b.end(), s, s + 4); }
  void text(const std::string& s) {
    u32(uint32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  void dict(const std::vector<std::pair<std::string, std::string>>& d) {
    u32(uint32_t(d.size()));
    for (auto& [k, v] : d) {
      text(k);
      text(v);
    }
  }
};
// The content is built in its own buffer first because its length goes ahead of it. The zero says
// the chunk has no children.
void chunk(Out& o, const char* id, const Out& content) {
  o.id(id);
  o.u32(uint32_t(content.b.size()));
  o.u32(0);
  o.b.insert(o.b.end(), content.b.begin(), content.b.end());
}
}  // namespace

std::vector<uint8_t> write_vox(const VoxWriteInput& in) {
  Out kids;
  for (const VoxModel& m : in.models) {
    Out s;
    s.u32(uint32_t(m.size.x));
    s.u32(uint32_t(m.size.y));
    s.u32(uint32_t(m.size.z));
    // SIZE must directly precede its XYZI, since the reader pairs them by order.
    chunk(kids, "SIZE", s);
    Out x;
    x.u32(uint32_t(m.voxel_count()));
    x.b.insert(x.b.end(), m.data.begin(), m.data.begin() + long(m.voxel_count() * 4));
    chunk(kids, "XYZI", x);
  }
  if (!in.shapes.empty()) {
    // Root transform 0 -> group 1 -> per shape: transform (2 + 2k) -> shape (3 + 2k).
    Out t0;
    t0.u32(0);
    t0.dict({});
    t0.u32(1);
    t0.u32(0xffffffffu);
    t0.u32(0xffffffffu);
    t0.u32(1);
    t0.dict({});
    chunk(kids, "nTRN", t0);
    Out g;
    g.u32(1);
    g.dict({});
    g.u32(uint32_t(in.shapes.size()));
    // Ids must match those written below: shape 0 uses nodes 2 and 3, shape 1 uses 4 and 5.
    for (size_t k = 0; k < in.shapes.size(); ++k) g.u32(uint32_t(2 + 2 * k));
    chunk(kids, "nGRP", g);
    for (size_t k = 0; k < in.shapes.size(); ++k) {
      const VoxWriteShape& sh = in.shapes[k];
      Out t;
      t.u32(uint32_t(2 + 2 * k));
      if (sh.name.empty()) t.dict({});
      else t.dict({{"_name", sh.name}});
      t.u32(uint32_t(3 + 2 * k));
      t.u32(0xffffffffu);
      t.u32(0);
      t.u32(1);
      // Three decimal numbers split by blanks, the form parse_translation reads back.
      t.dict({{"_t", std::to_string(sh.t.x) + " " + std::to_string(sh.t.y) + " " +
                         std::to_string(sh.t.z)}});
      chunk(kids, "nTRN", t);
      Out s;
      s.u32(uint32_t(3 + 2 * k));
      s.dict({});
      s.u32(1);
      s.u32(uint32_t(sh.model));
      s.dict({});
      chunk(kids, "nSHP", s);
    }
  }
  if (in.write_palette) {
    Out p;
    for (const auto& c : in.palette) p.b.insert(p.b.end(), c.begin(), c.end());
    chunk(kids, "RGBA", p);
  }
  for (const auto& [idx, strength] : in.emissive) {
    Out mt;
    mt.u32(uint32_t(idx));
    char buf[32];
    // %g keeps six significant digits, so 0.1234567 is stored as 0.123457.
    std::snprintf(buf, sizeof buf, "%g", strength);
    mt.dict({{"_type", "_emit"}, {"_emit", buf}});
    chunk(kids, "MATL", mt);
  }
  Out o;
  o.id("VOX ");
  o.u32(150);
  o.id("MAIN");
  // MAIN has no content of its own; everything built above is its children, so their total size is
  // known only now.
  o.u32(0);
  o.u32(uint32_t(kids.b.size()));
  o.b.insert(o.b.end(), kids.b.begin(), kids.b.end());
  return std::move(o.b);
}

}  // namespace vo::models
