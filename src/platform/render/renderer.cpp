#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <initializer_list>
#include <map>
#include <unordered_map>

#include "core/files.h"
#include "core/log.h"

namespace vo::render {

namespace {
// Live renderers, newest last: the newest is the current one.
std::vector<Renderer*>& live_renderers() {
  static std::vector<Renderer*> v;
  return v;
}

void delete_handle(const GpuHandle& h) {
  GLuint id = h.id;
  switch (h.kind) {
    case GpuHandle::Buffer:
      glDeleteBuffers(1, &id);
      break;
    case GpuHandle::VertexArray:
      glDeleteVertexArrays(1, &id);
      break;
    case GpuHandle::Texture:
      glDeleteTextures(1, &id);
      break;
    case GpuHandle::Framebuffer:
      glDeleteFramebuffers(1, &id);
      break;
    case GpuHandle::Renderbuffer:
      glDeleteRenderbuffers(1, &id);
      break;
    default:
      break;
  }
}

glm::vec3 lin(glm::vec3 c) { return srgb_to_linear(c); }
glm::vec4 lin(glm::vec4 c) { return {srgb_to_linear(glm::vec3(c)), c.a}; }

// Per-target GL objects.
struct TargetGpu {
  glm::ivec2 size{0, 0};
  int samples = 0;
  GLuint fbo_ms = 0, rb_color_ms = 0, rb_depth_ms = 0;
  GLuint fbo_hdr = 0, tex_hdr = 0, tex_depth = 0;
  GLuint fbo_out = 0, tex_out = 0;
  GLuint fbo_copy = 0, tex_copy = 0, tex_copy_depth = 0;
  GLuint fbo_glow[2] = {0, 0}, tex_glow[2] = {0, 0};
  glm::ivec2 glow_size{0, 0};
  bool has_picture = false;
  ~TargetGpu() {
    auto rel = [](GLuint id, GpuHandle::Kind k) { release_gpu(GpuHandle{id, k}); };
    rel(fbo_ms, GpuHandle::Framebuffer);
    rel(rb_color_ms, GpuHandle::Renderbuffer);
    rel(rb_depth_ms, GpuHandle::Renderbuffer);
    rel(fbo_hdr, GpuHandle::Framebuffer);
    rel(tex_hdr, GpuHandle::Texture);
    rel(tex_depth, GpuHandle::Texture);
    rel(fbo_out, GpuHandle::Framebuffer);
    rel(tex_out, GpuHandle::Texture);
    rel(fbo_copy, GpuHandle::Framebuffer);
    rel(tex_copy, GpuHandle::Texture);
    rel(tex_copy_depth, GpuHandle::Texture);
    for (int i = 0; i < 2; ++i) {
      rel(fbo_glow[i], GpuHandle::Framebuffer);
      rel(tex_glow[i], GpuHandle::Texture);
    }
  }
  GLuint scene_fbo() const { return samples > 0 ? fbo_ms : fbo_hdr; }
};

GLuint make_tex(glm::ivec2 size, GLint ifmt, GLenum fmt, GLenum type, GLint filter) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, ifmt, size.x, size.y, 0, fmt, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

GLuint make_fbo(GLuint color, GLuint depth) {
  GLuint f = 0;
  glGenFramebuffers(1, &f);
  glBindFramebuffer(GL_FRAMEBUFFER, f);
  if (color) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  return f;
}

struct Program {
  GLuint id = 0;
  // The pass whose per-pass uniforms (camera, lights, fog) the program holds now.
  uint64_t pass_stamp = 0;
  std::unordered_map<std::string, GLint> locs;
  std::unordered_map<const char*, GLint> literal_locs;  // keyed by the literal's address
  GLint loc(const std::string& name) {
    auto it = locs.find(name);
    if (it != locs.end()) return it->second;
    GLint l = glGetUniformLocation(id, name.c_str());
    locs.emplace(name, l);
    return l;
  }
  GLint loc(const char* literal) {
    auto it = literal_locs.find(literal);
    if (it != literal_locs.end()) return it->second;
    GLint l = glGetUniformLocation(id, literal);
    literal_locs.emplace(literal, l);
    return l;
  }
  void set(const char* n, float v) { glUniform1f(loc(n), v); }
  void set(const char* n, int v) { glUniform1i(loc(n), v); }
  void set(const char* n, glm::vec2 v) { glUniform2fv(loc(n), 1, glm::value_ptr(v)); }
  void set(const char* n, glm::vec3 v) { glUniform3fv(loc(n), 1, glm::value_ptr(v)); }
  void set(const char* n, glm::vec4 v) { glUniform4fv(loc(n), 1, glm::value_ptr(v)); }
  void set(const char* n, const glm::mat4& v) { glUniformMatrix4fv(loc(n), 1, GL_FALSE, glm::value_ptr(v)); }
};

struct DrawItem {
  Mesh* mesh = nullptr;
  size_t surface = 0;
  Material* material = nullptr;
  glm::mat4 model{1.0f};
  MultiMeshInstance3D* multi = nullptr;
  int instances = 0;
  // Instances left by culling (nullptr: the first `instances` of the batch).
  const MultiMeshInstance3D::InstanceSubset* subset = nullptr;
  Aabb box;  // world bounds
  glm::vec3 center{0};
  float radius = 0;
  float depth = 0;  // distance along the camera's forward
  bool cast_shadow = true;
  // Only these stretches of the surface (range_count entries of the renderer's range list from
  // range_first; none: the whole surface).
  uint32_t range_first = 0, range_count = 0;
};

// The six planes of a view-projection (normals pointing inward, normalised).
struct Frustum {
  glm::vec4 planes[6];
  explicit Frustum(const glm::mat4& vp) {
    const glm::mat4 m = glm::transpose(vp);
    planes[0] = m[3] + m[0];
    planes[1] = m[3] - m[0];
    planes[2] = m[3] + m[1];
    planes[3] = m[3] - m[1];
    planes[4] = m[3] + m[2];
    planes[5] = m[3] - m[2];
    for (auto& p : planes) p /= std::max(1e-12f, glm::length(glm::vec3(p)));
  }
  bool sphere(glm::vec3 c, float r) const {
    for (auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
  enum Side { Outside, Partly, Inside };
  Side box(const Aabb& b) const {
    Side side = Inside;
    for (auto& p : planes) {
      const glm::vec3 n(p);
      const glm::vec3 far_corner = glm::mix(b.lo, b.hi, glm::vec3(glm::greaterThan(n, glm::vec3(0))));
      const glm::vec3 near_corner = glm::mix(b.hi, b.lo, glm::vec3(glm::greaterThan(n, glm::vec3(0))));
      if (glm::dot(n, far_corner) + p.w < 0) return Outside;
      if (glm::dot(n, near_corner) + p.w < 0) side = Partly;
    }
    return side;
  }
};

// Where shadows are seen, in the light's space (x, y across the light, z toward the sun): the
// boxes of the visible parts of the receivers. A caster matters when its light-space box covers
// one of them across the light and reaches toward the sun at least as far as that box's far end
// (the caster then lies on the way from a visible receiver to the sun).
struct ShadowReach {
  std::vector<Aabb> receivers;
  glm::vec2 lo{0}, hi{0};  // the map's square
  Frustum::Side box(const Aabb& b) const {
    if (b.hi.x < lo.x || b.lo.x > hi.x || b.hi.y < lo.y || b.lo.y > hi.y) return Frustum::Outside;
    for (const Aabb& r : receivers)
      if (b.hi.x >= r.lo.x && b.lo.x <= r.hi.x && b.hi.y >= r.lo.y && b.lo.y <= r.hi.y && b.hi.z >= r.lo.z)
        return Frustum::Partly;
    return Frustum::Outside;
  }
};

// The bounds of a box carried by an affine transform (the same as transforming its corners).
Aabb box_through(const glm::mat4& m, const Aabb& b) {
  const glm::vec3 c = glm::vec3(m * glm::vec4(b.center(), 1.0f));
  const glm::vec3 h = b.extent();
  const glm::vec3 e = glm::abs(glm::vec3(m[0])) * h.x + glm::abs(glm::vec3(m[1])) * h.y + glm::abs(glm::vec3(m[2])) * h.z;
  Aabb r;
  r.lo = c - e;
  r.hi = c + e;
  r.valid = true;
  return r;
}

// A box grown for geometry whose custom vertex code moves vertices a little (swaying blades).
Aabb with_vertex_margin(Aabb b) {
  const glm::vec3 e = b.extent();
  const float margin = 0.5f + 0.5f * std::max({e.x, e.y, e.z});
  b.lo -= margin;
  b.hi += margin;
  return b;
}

// A convex hexahedron by its corners, indexed by bits as an Aabb's (x: 1, y: 2, z: 4), with its
// face planes pointing inward.
struct Hexa {
  glm::vec3 c[8];
  glm::vec4 planes[6];
  explicit Hexa(const glm::vec3 (&corners)[8]) {
    glm::vec3 mid(0);
    for (int i = 0; i < 8; ++i) {
      c[i] = corners[i];
      mid += corners[i] / 8.0f;
    }
    int k = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const int bit = 1 << axis, b1 = 1 << ((axis + 1) % 3), b2 = 1 << ((axis + 2) % 3);
      for (int side = 0; side < 2; ++side) {
        const int base = side ? bit : 0;
        const glm::vec3 p0 = c[base];
        glm::vec3 n = glm::cross(c[base | b1] - p0, c[base | b2] - p0);
        const float len = glm::length(n);
        n = len > 1e-12f ? n / len : glm::vec3(0);
        if (glm::dot(n, mid - p0) < 0) n = -n;
        planes[k++] = glm::vec4(n, -glm::dot(n, p0));
      }
    }
  }
  static Hexa of(const Aabb& b) {
    // Padded so that flat boxes (a quad) still have a volume.
    const glm::vec3 lo = b.lo - 0.01f, hi = b.hi + 0.01f;
    glm::vec3 k[8];
    for (int i = 0; i < 8; ++i) k[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    return Hexa(k);
  }
  bool inside(glm::vec3 p, float eps) const {
    for (auto& pl : planes)
      if (glm::dot(glm::vec3(pl), p) + pl.w < -eps) return false;
    return true;
  }
};

// The corner points of the intersection of two convex hexahedra (none when they do not meet):
// the corners of each inside the other and where the edges of each cross the faces of the other.
void intersection_points(const Hexa& a, const Hexa& b, std::vector<glm::vec3>& out) {
  constexpr float kEps = 0.01f;
  const Hexa* pair[2][2] = {{&a, &b}, {&b, &a}};
  for (auto& ab : pair) {
    const Hexa& x = *ab[0];
    const Hexa& y = *ab[1];
    for (const glm::vec3& p : x.c)
      if (y.inside(p, kEps)) out.push_back(p);
    for (int i = 0; i < 8; ++i)
      for (int bit = 1; bit <= 4; bit <<= 1) {
        if (i & bit) continue;
        const glm::vec3 p = x.c[i], q = x.c[i | bit];
        for (const glm::vec4& pl : y.planes) {
          const float d0 = glm::dot(glm::vec3(pl), p) + pl.w, d1 = glm::dot(glm::vec3(pl), q) + pl.w;
          if ((d0 < 0) == (d1 < 0)) continue;
          const glm::vec3 hit = p + (q - p) * (d0 / (d0 - d1));
          if (y.inside(hit, kEps)) out.push_back(hit);
        }
      }
  }
}

struct PointInfo {
  glm::vec3 pos;
  glm::vec3 color;  // linear, energy and fade applied
  float range;
  float attenuation;
};

struct SceneData {
  std::vector<VisualInstance3D*> visuals;
  std::vector<DirectionalLight3D*> suns;
  std::vector<PointLight3D*> points;
  Environment* env = nullptr;
  Camera3D* current_camera = nullptr;
};

}  // namespace

struct Renderer::Impl {
  std::map<std::string, std::unique_ptr<Program>> programs;
  std::map<std::string, std::string> engine_sources;
  GLuint empty_vao = 0;
  GLuint shadow_fbo = 0, shadow_tex = 0;
  int shadow_tex_size = 0;
  GLuint white_tex = 0;
  GLuint dummy_shadow_tex = 0;
  int max_samples = 0;
  int max_texture_size = 4096;
  double time = 0;
  FrameStats* stats = nullptr;
  Renderer* owner = nullptr;
  int failed_programs = 0;

  const std::string& engine_source(const std::string& name) {
    auto it = engine_sources.find(name);
    if (it != engine_sources.end()) return it->second;
    auto text = files::read_text(asset_path("shaders/engine/" + name + ".glsl"));
    if (!text) log::printf("shader do motor ausente: shaders/engine/%s.glsl", name.c_str());
    return engine_sources[name] = text ? *text : std::string();
  }

  static GLuint compile(GLenum stage, const std::string& src, const std::string& what) {
    GLuint s = glCreateShader(stage);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buf[4096];
      glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
      log::printf("shader %s (%s) não compilou: %s", what.c_str(),
                  stage == GL_VERTEX_SHADER ? "vértice" : "fragmento", buf);
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  // Builds (once) the program for a key. `vs`/`fs` are complete sources.
  Program* program(const std::string& key, const std::function<std::pair<std::string, std::string>()>& make) {
    auto it = programs.find(key);
    if (it != programs.end()) return it->second.get();
    auto [vs_src, fs_src] = make();
    auto prog = std::make_unique<Program>();
    GLuint vs = compile(GL_VERTEX_SHADER, vs_src, key);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fs_src, key);
    if (vs && fs) {
      GLuint p = glCreateProgram();
      glAttachShader(p, vs);
      glAttachShader(p, fs);
      glLinkProgram(p);
      GLint ok = 0;
      glGetProgramiv(p, GL_LINK_STATUS, &ok);
      if (!ok) {
        char buf[4096];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log::printf("shader %s não ligou: %s", key.c_str(), buf);
        glDeleteProgram(p);
      } else {
        prog->id = p;
      }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!prog->id) ++failed_programs;
    Program* raw = prog.get();
    programs[key] = std::move(prog);
    return raw;
  }

  // Puts the custom shader's text at every line that is exactly "#pragma vo_user" (a mention in
  // a comment is left alone). Line numbers in compile errors: the custom file's own inside it
  // (source 1), the engine file's after it (source 0).
  static std::string with_user(const std::string& base, const std::string& user) {
    const std::string mark = "#pragma vo_user";
    std::string out;
    size_t line_no = 1, start = 0;
    while (start <= base.size()) {
      size_t end = base.find('\n', start);
      if (end == std::string::npos) end = base.size();
      const std::string_view line(base.data() + start, end - start);
      if (line == mark) {
        out += "#line 1 1\n" + user + "\n#line " + std::to_string(line_no + 1) + " 0\n";
      } else {
        out.append(line);
        if (end < base.size()) out += '\n';
      }
      if (end >= base.size()) break;
      start = end + 1;
      ++line_no;
    }
    return out;
  }

  std::unordered_map<uint64_t, Program*> surface_cache;

  Program* surface_program(const Material& m, bool instanced, bool instance_color, bool shadow) {
    const Shader* sh = m.shader.get();
    // Fast path: the variant's switches as bits, with the custom shader's id above them.
    const uint64_t bits = uint64_t(m.unshaded) | uint64_t(m.vertex_color) << 1 |
                          uint64_t(m.vertex_color_srgb) << 2 | uint64_t(m.texture != nullptr) << 3 |
                          uint64_t(instanced) << 4 | uint64_t(instance_color) << 5 | uint64_t(m.billboard) << 6 |
                          uint64_t(shadow) << 7 | uint64_t(m.receive_shadow && !m.unshaded) << 8 |
                          uint64_t(m.fog) << 9 | uint64_t(m.reads_screen) << 10 |
                          uint64_t(m.alpha_scissor) << 11;
    const uint64_t fast = (uint64_t(sh ? sh->id() : 0) << 16) | bits;
    if (auto it = surface_cache.find(fast); it != surface_cache.end()) return it->second;
    std::string defs;
    auto def = [&](bool on, const char* name) {
      if (on) defs += std::string("#define ") + name + "\n";
    };
    def(m.unshaded, "VO_UNSHADED");
    def(m.vertex_color, "VO_VERTEX_COLOR");
    def(m.vertex_color_srgb, "VO_VERTEX_COLOR_SRGB");
    def(m.texture != nullptr, "VO_TEXTURE");
    def(instanced, "VO_INSTANCED");
    def(instance_color, "VO_INSTANCE_COLOR");
    def(m.billboard, "VO_BILLBOARD");
    def(shadow, "VO_SHADOW_PASS");
    def(m.receive_shadow && !m.unshaded, "VO_RECEIVE_SHADOW");
    def(m.fog, "VO_FOG");
    def(m.reads_screen, "VO_READS_SCREEN");
    def(m.alpha_scissor, "VO_ALPHA_SCISSOR");
    def(sh && sh->has_vertex(), "VO_USER_VERTEX");
    def(sh && sh->has_fragment(), "VO_USER_FRAGMENT");
    const std::string key = "surface:" + std::to_string(sh ? sh->id() : 0) + "\n" + defs;
    Program* p = program(key, [&] {
      std::string body = with_user(engine_source("standard"), sh ? sh->code() : std::string());
      return std::make_pair("#version 330 core\n#define VO_VERTEX\n" + defs + body,
                            "#version 330 core\n#define VO_FRAGMENT\n" + defs + body);
    });
    surface_cache.emplace(fast, p);
    return p;
  }

  Program* fullscreen_program(const std::string& name, const Shader* user = nullptr) {
    const std::string key = "full:" + name + ":" + std::to_string(user ? user->id() : 0);
    return program(key, [&] {
      std::string defs = (user && user->has_post()) ? "#define VO_USER_POST\n" : "";
      std::string body = with_user(engine_source(name), user ? user->code() : std::string());
      return std::make_pair("#version 330 core\n#define VO_VERTEX\n" + engine_source("fullscreen"),
                            "#version 330 core\n#define VO_FRAGMENT\n" + defs + body);
    });
  }

  void draw_fullscreen() {
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats->draw_calls++;
  }

  // ---- resources ----
  void upload_texture(Texture& t) {
    if (t.external()) {
      glBindTexture(GL_TEXTURE_2D, t.external());
      const bool nearest = t.filter == Filter::Nearest || t.filter == Filter::NearestMipmap;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
      return;
    }
    const uint64_t fkey = uint64_t(t.filter) | (t.repeat ? 16u : 0u);
    if (t.gpu.id && t.gpu_revision == t.revision() && t.gpu_filter_key == fkey) return;
    if (!t.gpu.id) {
      GLuint id = 0;
      glGenTextures(1, &id);
      t.gpu = GpuHandle{id, GpuHandle::Texture};
    }
    glBindTexture(GL_TEXTURE_2D, t.gpu.id);
    const bool mip = t.filter == Filter::LinearMipmap || t.filter == Filter::NearestMipmap;
    if (t.gpu_revision != t.revision()) {
      const Image& img = t.image();
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      if (img.empty()) {
        const uint8_t px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, t.srgb() ? GL_SRGB8_ALPHA8 : GL_RGBA8, img.width, img.height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
      }
      t.gpu_revision = t.revision();
      if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    } else if (mip) {
      glGenerateMipmap(GL_TEXTURE_2D);
    }
    GLint minf = GL_LINEAR, magf = GL_LINEAR;
    switch (t.filter) {
      case Filter::Nearest:
        minf = magf = GL_NEAREST;
        break;
      case Filter::Linear:
        break;
      case Filter::LinearMipmap:
        minf = GL_LINEAR_MIPMAP_LINEAR;
        break;
      case Filter::NearestMipmap:
        minf = GL_NEAREST_MIPMAP_NEAREST;
        magf = GL_NEAREST;
        break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minf);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magf);
    GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t.gpu_filter_key = fkey;
  }

  static GLuint gl_name(const Texture& t) { return t.external() ? t.external() : t.gpu.id; }

  void upload_surface(Mesh::Surface& s) {
    if (s.vao.id && s.gpu_revision != 0) return;
    const MeshData& d = s.data;
    const size_t n = d.positions.size();
    // An index past the vertices would make the GPU read outside the buffer: refuse the surface.
    for (uint32_t i : d.indices)
      if (i >= n) {
        if (!s.gpu_revision) log::printf("malha com índice %u fora de %zu vértices: superfície ignorada", i, n);
        s.gpu_count = 0;
        s.gpu_revision = 1;
        if (!s.vao.id) {
          GLuint id = 0;
          glGenVertexArrays(1, &id);
          s.vao = GpuHandle{id, GpuHandle::VertexArray};
        }
        return;
      }
    std::vector<float> v;
    v.reserve(n * 16);
    for (size_t i = 0; i < n; ++i) {
      glm::vec3 p = d.positions[i];
      glm::vec3 nn = i < d.normals.size() ? d.normals[i] : glm::vec3(0, 1, 0);
      glm::vec4 c = i < d.colors.size() ? d.colors[i] : glm::vec4(1);
      glm::vec2 uv = i < d.uvs.size() ? d.uvs[i] : glm::vec2(0);
      glm::vec4 cu = i < d.custom.size() ? d.custom[i] : glm::vec4(0);
      const float vals[16] = {p.x, p.y, p.z,  nn.x, nn.y, nn.z, c.r,  c.g,
                              c.b, c.a, uv.x, uv.y, cu.x, cu.y, cu.z, cu.w};
      v.insert(v.end(), vals, vals + 16);
    }
    if (!s.vao.id) {
      GLuint id = 0;
      glGenVertexArrays(1, &id);
      s.vao = GpuHandle{id, GpuHandle::VertexArray};
    }
    if (!s.vbo.id) {
      GLuint id = 0;
      glGenBuffers(1, &id);
      s.vbo = GpuHandle{id, GpuHandle::Buffer};
    }
    glBindVertexArray(s.vao.id);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo.id);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    const GLsizei stride = 16 * sizeof(float);
    const int comps[5] = {3, 3, 4, 2, 4};
    size_t off = 0;
    for (int a = 0; a < 5; ++a) {
      glEnableVertexAttribArray(GLuint(a));
      glVertexAttribPointer(GLuint(a), comps[a], GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(off * sizeof(float)));
      off += size_t(comps[a]);
    }
    if (!d.indices.empty()) {
      if (!s.ibo.id) {
        GLuint id = 0;
        glGenBuffers(1, &id);
        s.ibo = GpuHandle{id, GpuHandle::Buffer};
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo.id);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
                   GL_STATIC_DRAW);
      s.gpu_count = uint32_t(d.indices.size());
    } else {
      s.gpu_count = uint32_t(n);
    }
    s.gpu_revision = 1;
  }

  void upload_instances(MultiMeshInstance3D& mm) {
    if (mm.gpu_buffer.id && mm.gpu_revision == mm.revision()) return;
    if (!mm.gpu_buffer.id) {
      GLuint id = 0;
      glGenBuffers(1, &id);
      mm.gpu_buffer = GpuHandle{id, GpuHandle::Buffer};
    }
    fill_instances(mm, mm.gpu_buffer.id, nullptr);
    mm.gpu_revision = mm.revision();
  }

  // Writes the transforms and linear colours of the batch's instances (all, or those listed).
  void fill_instances(const MultiMeshInstance3D& mm, GLuint buffer, const std::vector<int>* only) {
    const int n = only ? int(only->size()) : mm.instance_count();
    std::vector<float>& v = scratch_floats;
    v.resize(size_t(n) * 20);
    for (int k = 0; k < n; ++k) {
      const int i = only ? (*only)[size_t(k)] : k;
      std::memcpy(&v[size_t(k) * 20], glm::value_ptr(mm.instance_transform(i)), 16 * sizeof(float));
      glm::vec4 c = lin(mm.instance_color(i));
      std::memcpy(&v[size_t(k) * 20 + 16], glm::value_ptr(c), 4 * sizeof(float));
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_DYNAMIC_DRAW);
  }
  std::vector<float> scratch_floats;

  void bind_instances(GLuint buffer) {
    if (!buffer) {
      for (GLuint a = 5; a <= 9; ++a) glDisableVertexAttribArray(a);
      return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = 20 * sizeof(float);
    for (GLuint a = 0; a < 5; ++a) {
      glEnableVertexAttribArray(5 + a);
      glVertexAttribPointer(5 + a, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(size_t(a) * 4 * sizeof(float)));
      glVertexAttribDivisor(5 + a, 1);
    }
  }

  // ---- targets ----
  void ensure_target(RenderTarget& t, TargetGpu*& g) {
    if (!t.gpu) t.gpu = std::make_shared<TargetGpu>();
    g = static_cast<TargetGpu*>(t.gpu.get());
    int want = t.msaa <= 0 ? 0 : std::min(t.msaa >= 8 ? 8 : t.msaa >= 4 ? 4 : 2, max_samples);
    if (want < 2) want = 0;
    const glm::ivec2 size = glm::clamp(t.size(), glm::ivec2(1), glm::ivec2(max_texture_size));
    if (g->fbo_out && g->size == size && g->samples == want) return;
    // Rebuild everything for the new size or sample count.
    t.gpu = std::make_shared<TargetGpu>();
    g = static_cast<TargetGpu*>(t.gpu.get());
    g->size = size;
    g->samples = want;
    g->tex_hdr = make_tex(size, GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR);
    g->tex_depth = make_tex(size, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST);
    g->fbo_hdr = make_fbo(g->tex_hdr, g->tex_depth);
    if (want) {
      glGenFramebuffers(1, &g->fbo_ms);
      glBindFramebuffer(GL_FRAMEBUFFER, g->fbo_ms);
      glGenRenderbuffers(1, &g->rb_color_ms);
      glBindRenderbuffer(GL_RENDERBUFFER, g->rb_color_ms);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, want, GL_RGBA16F, size.x, size.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g->rb_color_ms);
      glGenRenderbuffers(1, &g->rb_depth_ms);
      glBindRenderbuffer(GL_RENDERBUFFER, g->rb_depth_ms);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, want, GL_DEPTH_COMPONENT24, size.x, size.y);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g->rb_depth_ms);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::printf("MSAA %dx indisponível para o alvo %s; sem multiamostragem", want, t.name().c_str());
        glDeleteFramebuffers(1, &g->fbo_ms);
        glDeleteRenderbuffers(1, &g->rb_color_ms);
        glDeleteRenderbuffers(1, &g->rb_depth_ms);
        g->fbo_ms = g->rb_color_ms = g->rb_depth_ms = 0;
        g->samples = 0;
      }
    }
    g->tex_out = make_tex(size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    g->fbo_out = make_fbo(g->tex_out, 0);
  }

  void ensure_copy(TargetGpu& g) {
    if (g.fbo_copy) return;
    g.tex_copy = make_tex(g.size, GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR);
    g.tex_copy_depth =
        make_tex(g.size, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST);
    g.fbo_copy = make_fbo(g.tex_copy, g.tex_copy_depth);
  }

  void ensure_glow(TargetGpu& g) {
    glm::ivec2 s = glm::max(g.size / 4, glm::ivec2(1));
    if (g.fbo_glow[0] && g.glow_size == s) return;
    for (int i = 0; i < 2; ++i) {
      if (g.fbo_glow[i]) glDeleteFramebuffers(1, &g.fbo_glow[i]);
      if (g.tex_glow[i]) glDeleteTextures(1, &g.tex_glow[i]);
      g.tex_glow[i] = make_tex(s, GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_LINEAR);
      g.fbo_glow[i] = make_fbo(g.tex_glow[i], 0);
    }
    g.glow_size = s;
  }

  void ensure_shadow(int size) {
    if (shadow_tex && shadow_tex_size == size) return;
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    shadow_tex =
        make_tex({size, size}, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadow_fbo = make_fbo(0, shadow_tex);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadow_tex_size = size;
  }

  // ---- scene collection ----
  void collect(Node* n, SceneData& sd, bool is_root) {
    if (!is_root) {
      if (auto* rt = dynamic_cast<RenderTarget*>(n); rt && rt->own_world) return;
    }
    if (auto* n3 = dynamic_cast<Node3D*>(n)) {
      if (!n3->visible()) return;
      if (auto* vi = dynamic_cast<VisualInstance3D*>(n)) {
        sd.visuals.push_back(vi);
      } else if (auto* dl = dynamic_cast<DirectionalLight3D*>(n)) {
        sd.suns.push_back(dl);
      } else if (auto* pl = dynamic_cast<PointLight3D*>(n)) {
        sd.points.push_back(pl);
      } else if (auto* cam = dynamic_cast<Camera3D*>(n)) {
        if (cam->current && !sd.current_camera) sd.current_camera = cam;
      }
    } else if (auto* we = dynamic_cast<WorldEnvironment*>(n)) {
      if (!sd.env && we->environment) sd.env = we->environment.get();
    }
    for (auto& c : n->children()) collect(c.get(), sd, false);
  }
  // Draw items of the visual nodes a camera sees.
  void build_items(SceneData& sd, Camera3D* cam, glm::ivec2 size, std::vector<DrawItem>& items) {
    for (VisualInstance3D* n : sd.visuals) {
      if (cam && (n->layers & cam->cull_mask) == 0) continue;
      n->prepare_draw(cam, size);
      if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) {
        if (mi->mesh) {
          const glm::mat4 m = glm::scale(mi->global_transform(), glm::vec3(mi->draw_scale));
          for (size_t i = 0; i < mi->mesh->surface_count(); ++i) {
            if (mi->mesh->surface(i).data.empty()) continue;
            DrawItem it;
            it.mesh = mi->mesh.get();
            it.surface = i;
            it.material = mi->material_for(i).get();
            it.model = m;
            it.cast_shadow = mi->cast_shadow;
            bounds(it, mi->mesh->aabb().transformed(m));
            items.push_back(it);
          }
        }
      } else if (auto* mm = dynamic_cast<MultiMeshInstance3D*>(n)) {
        if (mm->mesh && mm->drawn_count() > 0) {
          const glm::mat4 m = glm::scale(mm->global_transform(), glm::vec3(mm->draw_scale));
          const Aabb box = mm->aabb().transformed(m);
          for (size_t i = 0; i < mm->mesh->surface_count(); ++i) {
            if (mm->mesh->surface(i).data.empty()) continue;
            DrawItem it;
            it.mesh = mm->mesh.get();
            it.surface = i;
            it.material =
                mm->material_override ? mm->material_override.get() : mm->mesh->surface(i).material.get();
            it.model = m;
            it.multi = mm;
            it.instances = mm->drawn_count();
            it.cast_shadow = mm->cast_shadow;
            bounds(it, box);
            items.push_back(it);
          }
        }
      }
    }
  }
  static void bounds(DrawItem& it, const Aabb& box) {
    if (box.valid) {
      it.box = box;
    } else {
      it.box.lo = glm::vec3(it.model[3]) - 1.0f;
      it.box.hi = glm::vec3(it.model[3]) + 1.0f;
      it.box.valid = true;
    }
    it.center = it.box.center();
    it.radius = glm::length(it.box.extent());
  }

  // Culls the instances of a batch one by one when the batch is only partly in a pass's volume:
  // `side` says where an instance's bounds (the mesh's bounds through `space` * instance) lie.
  // Leaves the item drawing the instances kept from the pass's subset slot; false: none is left.
  template <class SideOf>
  bool cull_instances(DrawItem& it, int slot, const glm::mat4& space, SideOf side) {
    MultiMeshInstance3D& mm = *it.multi;
    const Aabb& mb = it.mesh->aabb();
    if (!mb.valid) return true;
    const uint64_t key = mm.revision() * 1000003u ^ it.mesh->revision() * 7919u ^ uint64_t(it.instances);
    std::vector<Aabb>& boxes = mm.gpu_instance_boxes;
    if (mm.gpu_instance_boxes_key != key || int(boxes.size()) != it.instances) {
      boxes.resize(size_t(it.instances));
      for (int i = 0; i < it.instances; ++i) boxes[size_t(i)] = box_through(mm.instance_transform(i), mb);
      mm.gpu_instance_boxes_key = key;
    }
    std::vector<int>& keep = scratch_indices;
    keep.clear();
    for (int i = 0; i < it.instances; ++i)
      if (side(box_through(space, boxes[size_t(i)])) != Frustum::Outside) keep.push_back(i);
    int64_t& culled = slot == 0 ? stats->instances_culled : stats->shadow_instances_culled;
    culled += it.instances - int64_t(keep.size());
    if (keep.empty()) return false;
    if (int(keep.size()) == it.instances) return true;
    MultiMeshInstance3D::InstanceSubset& sub = mm.gpu_subsets[slot];
    if (!sub.buffer.id || sub.revision != mm.revision() || sub.indices != keep) {
      if (!sub.buffer.id) {
        GLuint id = 0;
        glGenBuffers(1, &id);
        sub.buffer = GpuHandle{id, GpuHandle::Buffer};
      }
      sub.indices = keep;
      sub.revision = mm.revision();
      fill_instances(mm, sub.buffer.id, &sub.indices);
    }
    it.subset = &sub;
    it.instances = int(keep.size());
    return true;
  }
  std::vector<int> scratch_indices;

  // ---- drawing ----
  struct View {
    glm::mat4 view, proj;
    glm::vec3 cam_pos, cam_fwd, cam_right, cam_up;
    glm::ivec2 size;
    float billboard_scale = 1.0f;
  };

  void set_material_state(const Material& m, bool shadow_pass) {
    if (m.double_sided || m.billboard)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    if (shadow_pass) return;
    if (m.no_depth_test)
      glDisable(GL_DEPTH_TEST);
    else
      glEnable(GL_DEPTH_TEST);
    switch (m.blend) {
      case Blend::Opaque:
        glDisable(GL_BLEND);
        glDepthMask(m.depth_write ? GL_TRUE : GL_FALSE);
        break;
      case Blend::Alpha:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        break;
      case Blend::Additive:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        break;
    }
  }

  int bind_params(Program& p, const ShaderParams& params, int unit) {
    for (auto& [name, val] : params.items()) {
      GLint l = p.loc(name);
      if (l < 0) continue;
      std::visit(
          [&](auto&& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>)
              glUniform1f(l, v);
            else if constexpr (std::is_same_v<T, int>)
              glUniform1i(l, v);
            else if constexpr (std::is_same_v<T, glm::vec2>)
              glUniform2fv(l, 1, glm::value_ptr(v));
            else if constexpr (std::is_same_v<T, glm::vec3>)
              glUniform3fv(l, 1, glm::value_ptr(v));
            else if constexpr (std::is_same_v<T, glm::vec4>)
              glUniform4fv(l, 1, glm::value_ptr(v));
            else if constexpr (std::is_same_v<T, glm::mat4>)
              glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(v));
            else if constexpr (std::is_same_v<T, TextureRef>) {
              if (!v) return;
              upload_texture(*v);
              glActiveTexture(GLenum(GL_TEXTURE0 + unit));
              glBindTexture(GL_TEXTURE_2D, gl_name(*v));
              glUniform1i(l, unit);
              ++unit;
            }
          },
          val);
    }
    return unit;
  }

  struct LightSetup {
    glm::vec3 ambient{0};
    int dir_count = 0;
    glm::vec3 dir_dir[4];
    glm::vec3 dir_color[4];
    int shadow_light = -1;
    glm::mat4 shadow_matrix{1.0f};
    float shadow_bias = 0.03f;
    int fog_mode = 0;
    glm::vec3 fog_color{0};
    glm::vec3 fog_params{0};
    std::vector<PointInfo> points;
    GLuint screen_tex = 0, screen_depth = 0;
  };

  void draw_item(const DrawItem& it, const View& v, const LightSetup& ls, bool shadow_pass,
                 const glm::mat4& light_vp) {
    static const Material kDefault;
    const Material& m = it.material ? *it.material : kDefault;
    Mesh::Surface& s = it.mesh->surface(it.surface);
    if (s.data.empty()) return;
    upload_surface(s);
    if (s.gpu_count == 0) return;
    if (it.multi) upload_instances(*it.multi);
    Program* p = surface_program(m, it.multi != nullptr, it.multi && it.multi->use_colors, shadow_pass);
    if (!p->id) return;
    if (p->id != bound_program) {
      glUseProgram(p->id);
      bound_program = p->id;
    }
    set_material_state(m, shadow_pass);
    // What stays the same for the whole pass goes to each program once per pass.
    const bool new_pass = p->pass_stamp != pass_stamp;
    p->pass_stamp = pass_stamp;
    if (new_pass) {
      p->set("VO_VIEW", v.view);
      p->set("VO_PROJ", v.proj);
      p->set("VO_TIME", float(time));
      p->set("VO_CAMERA_POS", v.cam_pos);
      p->set("VO_CAMERA_FWD", v.cam_fwd);
      p->set("VO_CAMERA_RIGHT", v.cam_right);
      p->set("VO_CAMERA_UP", v.cam_up);
      p->set("VO_VIEWPORT_SIZE", glm::vec2(v.size));
      p->set("VO_BILLBOARD_SCALE", v.billboard_scale);
      if (shadow_pass) p->set("VO_LIGHT_VP", light_vp);
    }
    p->set("VO_MODEL", it.model);
    p->set("VO_ALBEDO", lin(m.albedo));
    p->set("VO_EMISSION", lin(m.emission) * m.emission_energy);
    p->set("VO_ROUGHNESS", m.roughness);
    int unit = 4;
    if (m.texture) {
      upload_texture(*m.texture);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, gl_name(*m.texture));
      p->set("VO_ALBEDO_TEXTURE", 0);
    }
    if (!shadow_pass) {
      if (new_pass) {
        p->set("VO_AMBIENT", ls.ambient);
        p->set("VO_DIR_COUNT", ls.dir_count);
        if (ls.dir_count) {
          glUniform3fv(p->loc("VO_DIR_DIR[0]"), ls.dir_count, glm::value_ptr(ls.dir_dir[0]));
          glUniform3fv(p->loc("VO_DIR_COLOR[0]"), ls.dir_count, glm::value_ptr(ls.dir_color[0]));
        }
        // The shadow map (or a 1 x 1 depth texture with comparison, never a colour one) is bound
        // to unit 1 for the whole pass.
        p->set("VO_SHADOW_LIGHT", ls.shadow_light);
        p->set("VO_SHADOW_MAP", 1);
        if (ls.shadow_light >= 0) {
          p->set("VO_SHADOW_MATRIX", ls.shadow_matrix);
          p->set("VO_SHADOW_TEXEL", glm::vec2(1.0f / float(std::max(1, shadow_tex_size))));
          p->set("VO_SHADOW_BIAS", ls.shadow_bias);
        }
        p->set("VO_FOG_COLOR", ls.fog_color);
        p->set("VO_FOG_PARAMS", ls.fog_params);
      }
      // Nearest point lights that reach this item.
      const int maxp = std::min(owner->max_point_lights_per_draw, 8);
      struct Cand {
        float d;
        int i;
      };
      Cand cands[64];
      int nc = 0;
      for (int i = 0; i < int(ls.points.size()) && nc < 64; ++i) {
        float d = glm::length(ls.points[size_t(i)].pos - it.center);
        if (d - ls.points[size_t(i)].range > it.radius) continue;
        cands[nc++] = {d, i};
      }
      std::sort(cands, cands + nc, [](const Cand& a, const Cand& b) { return a.d < b.d; });
      nc = std::min(nc, maxp);
      glm::vec3 pp[8], pc[8];
      glm::vec2 pr[8];
      for (int k = 0; k < nc; ++k) {
        const PointInfo& pi = ls.points[size_t(cands[k].i)];
        pp[k] = pi.pos;
        pc[k] = pi.color;
        pr[k] = {pi.range, pi.attenuation};
      }
      p->set("VO_POINT_COUNT", nc);
      if (nc) {
        glUniform3fv(p->loc("VO_POINT_POS[0]"), nc, glm::value_ptr(pp[0]));
        glUniform3fv(p->loc("VO_POINT_COLOR[0]"), nc, glm::value_ptr(pc[0]));
        glUniform2fv(p->loc("VO_POINT_RANGE[0]"), nc, glm::value_ptr(pr[0]));
      }
      p->set("VO_FOG_MODE", m.fog ? ls.fog_mode : 0);
      if (m.reads_screen) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, ls.screen_tex);
        p->set("SCREEN_TEXTURE", 2);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, ls.screen_depth);
        p->set("DEPTH_TEXTURE", 3);
      }
    }
    bind_params(*p, m.params, unit);
    glBindVertexArray(s.vao.id);
    bind_instances(!it.multi ? 0 : it.subset ? it.subset->buffer.id : it.multi->gpu_buffer.id);
    GLenum prim = s.primitive == Primitive::Lines    ? GL_LINES
                  : s.primitive == Primitive::Points ? GL_POINTS
                                                     : GL_TRIANGLES;
    const bool indexed = s.ibo.id != 0 && !s.data.indices.empty();
    uint32_t drawn = s.gpu_count;
    if (it.multi) {
      if (indexed)
        glDrawElementsInstanced(prim, GLsizei(s.gpu_count), GL_UNSIGNED_INT, nullptr, it.instances);
      else
        glDrawArraysInstanced(prim, 0, GLsizei(s.gpu_count), it.instances);
    } else if (it.range_count) {
      drawn = 0;
      for (uint32_t k = 0; k < it.range_count; ++k) {
        const MeshRun& r = draw_ranges[it.range_first + k];
        const uint32_t first = std::min(r.first, s.gpu_count);
        const uint32_t count = std::min(r.count, s.gpu_count - first);
        if (indexed)
          glDrawElements(prim, GLsizei(count), GL_UNSIGNED_INT,
                         reinterpret_cast<const void*>(uintptr_t(first) * sizeof(uint32_t)));
        else
          glDrawArrays(prim, GLint(first), GLsizei(count));
        drawn += count;
      }
    } else {
      if (indexed)
        glDrawElements(prim, GLsizei(s.gpu_count), GL_UNSIGNED_INT, nullptr);
      else
        glDrawArrays(prim, 0, GLsizei(s.gpu_count));
    }
    const int64_t tris = prim == GL_TRIANGLES ? int64_t(drawn / 3) * std::max(1, it.instances) : 0;
    if (shadow_pass) {
      stats->shadow_draws++;
      stats->shadow_triangles += tris;
    } else {
      stats->draw_calls++;
      stats->triangles += tris;
    }
  }

  // Batches of at least this many instances are culled instance by instance when partly in view.
  static constexpr int kCullInstancesFrom = 2;

  // Draws the sun's shadow map for a camera's view. The map's square covers, seen from the sun,
  // what the camera sees of the shadow receivers (`seen`) up to the light's shadow distance; its
  // depth runs from the caster nearest the sun to the receiver farthest from it. Casters outside
  // that box cannot shadow anything in view and are left out, large batches instance by
  // instance. False when nothing in view can be shadowed (no receiver or no caster).
  bool draw_shadow_map(const DirectionalLight3D& sun, const Camera3D& cam, const View& v,
                       const std::vector<DrawItem>& items,
                       std::initializer_list<const std::vector<DrawItem>*> seen, int shadow_size,
                       LightSetup& ls) {
    const glm::vec3 ldir = glm::normalize(sun.direction());
    const glm::vec3 up = std::abs(ldir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The light's view turns about the world origin only, so snapping the map to whole texels
    // keeps shadow edges still while the camera moves.
    const glm::mat4 lview = glm::lookAt(glm::vec3(0), ldir, up);
    // The view volume between the near plane and the shadow distance.
    const glm::mat4 inv = glm::inverse(v.proj * v.view);
    const float far_d = std::min(cam.far, cam.near + sun.shadow_max_distance);
    const glm::vec4 fz = v.proj * glm::vec4(0, 0, -far_d, 1);
    const float fzn = fz.z / fz.w;
    glm::vec3 corners[8];
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
      const glm::vec4 c =
          inv * glm::vec4((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? fzn : -1.0f, 1.f);
      corners[i] = glm::vec3(c) / c.w;
      const glm::vec3 p = glm::vec3(lview * glm::vec4(corners[i], 1));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // Receivers: the parts of what the camera sees that lie in that stretch, in light space, by
    // the pieces of meshes and the instances of batches.
    const Hexa stretch(corners);
    ShadowReach& reach = scratch_reach;
    reach.receivers.clear();
    glm::vec3 rlo(1e30f), rhi(-1e30f);
    std::vector<glm::vec3>& pts = scratch_points;
    auto receive = [&](const Aabb& world_box) {
      pts.clear();
      intersection_points(stretch, Hexa::of(world_box), pts);
      Aabb lb;
      for (const glm::vec3& p : pts) lb.add(glm::vec3(lview * glm::vec4(p, 1)));
      if (!lb.valid) return;
      lb.lo = glm::max(lb.lo, lo);
      lb.hi = glm::min(lb.hi, hi);
      if (lb.lo.x > lb.hi.x || lb.lo.y > lb.hi.y || lb.lo.z > lb.hi.z) return;
      rlo = glm::min(rlo, lb.lo);
      rhi = glm::max(rhi, lb.hi);
      // Filtering reads the map a little around each point.
      lb.lo -= glm::vec3(0.5f, 0.5f, 0.5f);
      lb.hi += glm::vec3(0.5f, 0.5f, 0.5f);
      reach.receivers.push_back(lb);
    };
    for (const std::vector<DrawItem>* list : seen)
      for (const DrawItem& it : *list) {
        const Material* m = it.material;
        if (m && (m->unshaded || !m->receive_shadow)) continue;
        if (it.multi && it.instances <= kReceiverInstancesUpTo && it.mesh->aabb().valid) {
          for (int k = 0; k < it.instances; ++k) {
            const int i = it.subset ? it.subset->indices[size_t(k)] : k;
            receive(it.mesh->aabb().transformed(it.model * it.multi->instance_transform(i)));
          }
        } else if (!it.multi && it.mesh->pieces().size() > 1) {
          for (const Aabb& piece : it.mesh->pieces()) receive(piece.transformed(it.model));
        } else {
          receive(it.box);
        }
      }
    if (rlo.x > rhi.x || rlo.y > rhi.y || rlo.z > rhi.z) return false;
    // A square in coarse steps, snapped to whole texels, so that shadow edges do not crawl.
    float ext = std::max(rhi.x - rlo.x, rhi.y - rlo.y) * 0.5f + 1.0f;
    ext = std::ceil(ext / 4.0f) * 4.0f;
    const float texel = 2.0f * ext / float(shadow_size);
    const glm::vec2 mid = glm::floor((glm::vec2(rlo) + glm::vec2(rhi)) * 0.5f / texel) * texel;
    reach.lo = mid - ext;
    reach.hi = mid + ext;

    std::vector<DrawItem>& casters = scratch_casters;
    casters.clear();
    draw_ranges.clear();
    float zmax = rhi.z;
    for (const DrawItem& it : items) {
      const Material* m = it.material;
      if (!it.cast_shadow || (m && (!m->cast_shadow || m->transparent() || m->unshaded || m->billboard)))
        continue;
      // Custom vertex code may move vertices a little: such casters get a margin.
      const bool moved = m && m->shader && m->shader->has_vertex();
      auto widen = [&](const Aabb& b) { return moved ? with_vertex_margin(b) : b; };
      const Aabb lb = widen(it.box.transformed(lview));
      const Frustum::Side side = reach.box(lb);
      if (side == Frustum::Outside) continue;
      DrawItem d = it;
      if (d.multi && side == Frustum::Partly && d.instances >= kCullInstancesFrom &&
          !cull_instances(d, 1, lview * d.model, [&](const Aabb& b) { return reach.box(widen(b)); }))
        continue;
      // The map's depth range still takes the whole mesh, so that cutting it changes no depth.
      zmax = std::max(zmax, lb.hi.z);
      if (!d.multi && side == Frustum::Partly &&
          !cull_runs(d, lview * d.model, [&](const Aabb& b) { return reach.box(widen(b)); }))
        continue;
      d.depth = -lb.hi.z;  // nearest the sun first: later casters fail the depth test early
      casters.push_back(d);
    }
    if (casters.empty()) return false;
    std::stable_sort(casters.begin(), casters.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
    // Depth precision: casters far above the receivers are not worth a coarser map.
    zmax = std::min(zmax, rhi.z + 500.0f);
    const glm::mat4 lproj = glm::ortho(reach.lo.x, reach.hi.x, reach.lo.y, reach.hi.y, -(zmax + 1.0f), -(rlo.z - 1.0f));
    const glm::mat4 light_vp = lproj * lview;
    ls.shadow_matrix = light_vp;

    ensure_shadow(shadow_size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, shadow_size, shadow_size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    begin_pass();
    for (const DrawItem& d : casters) draw_item(d, v, ls, true, light_vp);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return true;
  }
  // Keeps the runs of d's surface (a mesh grouped column by column) that `test` does not put
  // Outside, given their boxes through `to_test`, merging neighbours into one draw. False when
  // none is left; d unchanged when the surface has no runs or all are kept.
  template <class Test>
  bool cull_runs(DrawItem& d, const glm::mat4& to_test, Test&& test) {
    const std::vector<MeshRun>& runs = d.mesh->runs(d.surface);
    if (runs.empty()) return true;
    const size_t start = draw_ranges.size();
    for (const MeshRun& r : runs) {
      if (test(box_through(to_test, r.box)) == Frustum::Outside) continue;
      if (draw_ranges.size() > start && draw_ranges.back().first + draw_ranges.back().count == r.first)
        draw_ranges.back().count += r.count;
      else
        draw_ranges.push_back({r.first, r.count, Aabb()});
    }
    const size_t kept = draw_ranges.size() - start;
    if (kept == 0) return false;
    if (kept == 1 && draw_ranges[start].first == 0 &&
        draw_ranges[start].count == runs.back().first + runs.back().count) {
      draw_ranges.resize(start);
      return true;
    }
    d.range_first = uint32_t(start);
    d.range_count = uint32_t(kept);
    return true;
  }
  // The stretches the shadow pass draws of its casters (see DrawItem::range_first).
  std::vector<MeshRun> draw_ranges;

  std::vector<glm::vec3> scratch_points;
  ShadowReach scratch_reach;
  // Batches of up to this many instances receive shadows instance by instance (else as a whole).
  static constexpr int kReceiverInstancesUpTo = 256;
  std::vector<DrawItem> scratch_casters;

  // Starts a pass: programs take their per-pass uniforms again at their first draw in it.
  void begin_pass() {
    ++pass_stamp;
    bound_program = 0;
  }
  uint64_t pass_stamp = 0;
  GLuint bound_program = 0;

  void render(RenderTarget& t, SceneTree* tree, int shadow_size);
};

// ---------------------------------------------------------------------------------------------

void Renderer::Impl::render(RenderTarget& t, SceneTree* tree, int shadow_size) {
  TargetGpu* g = nullptr;
  ensure_target(t, g);
  // The world: the target's own subtree, or the tree's shared 3D world.
  SceneData sd;
  Node* root = t.own_world ? static_cast<Node*>(&t) : (tree ? tree->root() : t.parent());
  if (!root) root = &t;
  collect(root, sd, true);
  Camera3D* cam = t.camera();
  if (!cam) cam = sd.current_camera;
  static const Environment kDefaultEnv;
  const Environment* env = (cam && cam->environment) ? cam->environment.get()
                           : sd.env                  ? sd.env
                           : t.environment           ? t.environment.get()
                                                     : &kDefaultEnv;

  const glm::ivec2 size = g->size;
  glViewport(0, 0, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, g->scene_fbo());
  glm::vec4 clear = lin(env->clear_color);
  if (t.transparent_bg)
    clear.a = 0.0f;
  else
    clear.a = env->background == Background::Sky ? 1.0f : clear.a;
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const bool ssao_on = cam && env->ssao_enabled && env->ssao_intensity > 0.0f;
  glm::mat4 cam_proj(1.0f);
  if (cam) {
    View v;
    v.size = size;
    v.view = cam->view_matrix();
    v.proj = cam->projection_matrix(float(size.x) / float(size.y));
    cam_proj = v.proj;
    const glm::mat4 cw = cam->global_transform();
    v.cam_pos = glm::vec3(cw[3]);
    v.cam_fwd = -glm::normalize(glm::vec3(cw[2]));
    v.cam_right = glm::normalize(glm::vec3(cw[0]));
    v.cam_up = glm::normalize(glm::vec3(cw[1]));

    // Items this camera sees.
    std::vector<DrawItem> items;
    build_items(sd, cam, size, items);
    for (auto& it : items) it.depth = glm::dot(it.center - v.cam_pos, v.cam_fwd);
    const Frustum view_frustum(v.proj * v.view);

    LightSetup ls;
    ls.ambient = lin(env->ambient_color) * env->ambient_energy;
    DirectionalLight3D* shadow_sun = nullptr;
    for (DirectionalLight3D* s : sd.suns) {
      if (ls.dir_count >= 4 || (s->cull_mask & cam->cull_mask) == 0) continue;
      ls.dir_dir[ls.dir_count] = glm::normalize(s->direction());
      ls.dir_color[ls.dir_count] = lin(s->color) * s->energy;
      if (!shadow_sun && s->shadow_enabled && s->energy > 0.0f && t.shadows && shadow_size > 0) {
        shadow_sun = s;
        ls.shadow_light = ls.dir_count;
        ls.shadow_bias = s->shadow_bias;
      }
      ++ls.dir_count;
    }
    for (PointLight3D* pl : sd.points) {
      if ((pl->cull_mask & cam->cull_mask) == 0) continue;
      float fade = pl->fade_factor(v.cam_pos);
      if (fade <= 0.0f || pl->energy <= 0.0f || pl->range <= 0.0f) continue;
      ls.points.push_back({pl->global_position(), lin(pl->color) * pl->energy * fade, pl->range,
                           std::max(0.01f, pl->attenuation)});
    }
    if (env->fog_enabled) {
      ls.fog_mode = env->fog_mode == FogMode::Depth ? 1 : 2;
      ls.fog_color = lin(env->fog_color);
      ls.fog_params = {env->fog_begin, env->fog_end, env->fog_density};
    }

    // What the camera sees: boxes against the view volume, large batches instance by instance.
    std::vector<DrawItem> opaque, blended, screen;
    for (auto& it : items) {
      const Material* m = it.material;
      // Billboards are sized on screen and custom vertex code may move vertices: those keep the
      // looser sphere, and their instances a margin.
      const bool billboard = m && m->billboard;
      const bool moved = billboard || (m && m->shader && m->shader->has_vertex());
      const Frustum::Side side = !moved ? view_frustum.box(it.box)
                                 : view_frustum.sphere(it.center, it.radius) ? Frustum::Partly
                                                                             : Frustum::Outside;
      if (side == Frustum::Outside) continue;
      DrawItem d = it;
      if (d.multi && !billboard && side == Frustum::Partly && d.instances >= kCullInstancesFrom) {
        const bool any = cull_instances(
            d, 0, d.model, [&](const Aabb& b) { return view_frustum.box(moved ? with_vertex_margin(b) : b); });
        if (!any) continue;
      }
      if (m && m->reads_screen)
        screen.push_back(d);
      else if (m && m->transparent())
        blended.push_back(d);
      else
        opaque.push_back(d);
    }

    // The sun's shadow map covers what the camera sees of the shadow receivers up to the light's
    // shadow distance, and holds the casters between them and the sun.
    if (shadow_sun && !draw_shadow_map(*shadow_sun, *cam, v, items, {&opaque, &blended, &screen}, shadow_size, ls))
      ls.shadow_light = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, g->scene_fbo());
    glViewport(0, 0, size.x, size.y);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, ls.shadow_light >= 0 ? shadow_tex : dummy_shadow_tex);
    glActiveTexture(GL_TEXTURE0);

    // Billboards of fixed screen size scale with the orthographic view height.
    v.billboard_scale = 1.0f;

    auto prio = [](const DrawItem& it) { return it.material ? it.material->render_priority : 0; };
    std::stable_sort(opaque.begin(), opaque.end(), [&](const DrawItem& a, const DrawItem& b) {
      if (prio(a) != prio(b)) return prio(a) < prio(b);
      return a.depth < b.depth;  // front to back
    });
    begin_pass();
    for (auto& it : opaque) draw_item(it, v, ls, false, {});

    // Sky behind the opaque world.
    if (env->background == Background::Sky && !t.transparent_bg) {
      Program* p = fullscreen_program("sky");
      if (p->id) {
        glUseProgram(p->id);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        p->set("VO_INV_VIEW_PROJ", glm::inverse(v.proj * v.view));
        p->set("VO_CAMERA_FWD", v.cam_fwd);
        p->set("VO_ORTHO", cam->projection == Projection::Orthographic ? 1 : 0);
        const float e = env->sky_energy;
        p->set("SKY_TOP", lin(env->sky_top) * e);
        p->set("SKY_HORIZON", lin(env->sky_horizon) * e);
        p->set("GROUND_HORIZON", lin(env->ground_horizon) * e);
        p->set("GROUND_BOTTOM", lin(env->ground_bottom) * e);
        p->set("SKY_CURVES", glm::vec2(env->sky_curve, env->ground_curve));
        glm::vec3 sun_dir(0, 1, 0), sun_col(0);
        if (!sd.suns.empty()) {
          sun_dir = -glm::normalize(sd.suns[0]->direction());
          sun_col = lin(sd.suns[0]->color) * sd.suns[0]->energy;
        }
        p->set("SUN_DIR", sun_dir);
        p->set("SUN_COLOR", sun_col);
        p->set("SUN_SIZE", env->sun_disk_size);
        p->set("FOG", glm::vec4(ls.fog_color, env->fog_enabled ? env->fog_sky_affect : 0.0f));
        draw_fullscreen();
        glDepthFunc(GL_LESS);
        bound_program = 0;
      }
    }

    if (!screen.empty()) {
      ensure_copy(*g);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, g->scene_fbo());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g->fbo_copy);
      glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, g->scene_fbo());
      ls.screen_tex = g->tex_copy;
      ls.screen_depth = g->tex_copy_depth;
      std::stable_sort(screen.begin(), screen.end(),
                       [&](const DrawItem& a, const DrawItem& b) { return prio(a) < prio(b); });
      for (auto& it : screen) draw_item(it, v, ls, false, {});
    }

    std::stable_sort(blended.begin(), blended.end(), [&](const DrawItem& a, const DrawItem& b) {
      if (prio(a) != prio(b)) return prio(a) < prio(b);
      return a.depth > b.depth;  // back to front
    });
    for (auto& it : blended) draw_item(it, v, ls, false, {});
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // Resolve multisampling.
  if (g->samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g->fbo_ms);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g->fbo_hdr);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (ssao_on) glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);

  // Glow.
  float glow = 0.0f;
  if (env->glow_enabled && env->glow_intensity > 0.0f) {
    ensure_glow(*g);
    Program* p = fullscreen_program("glow");
    if (p->id) {
      glUseProgram(p->id);
      glViewport(0, 0, g->glow_size.x, g->glow_size.y);
      glActiveTexture(GL_TEXTURE0);
      p->set("SRC", 0);
      glBindFramebuffer(GL_FRAMEBUFFER, g->fbo_glow[0]);
      glBindTexture(GL_TEXTURE_2D, g->tex_hdr);
      p->set("MODE", 0);
      p->set("THRESHOLD", env->glow_threshold);
      p->set("BLOOM", env->glow_bloom);
      draw_fullscreen();
      p->set("MODE", 1);
      const glm::vec2 texel = 1.0f / glm::vec2(g->glow_size);
      for (int pass = 0; pass < 2; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, g->fbo_glow[1]);
        glBindTexture(GL_TEXTURE_2D, g->tex_glow[0]);
        p->set("STEP", glm::vec2(texel.x * 1.5f, 0));
        draw_fullscreen();
        glBindFramebuffer(GL_FRAMEBUFFER, g->fbo_glow[0]);
        glBindTexture(GL_TEXTURE_2D, g->tex_glow[1]);
        p->set("STEP", glm::vec2(0, texel.y * 1.5f));
        draw_fullscreen();
      }
      glow = env->glow_intensity;
    }
  }

  // Finish into the 8-bit picture.
  Program* p = fullscreen_program("finish");
  glBindFramebuffer(GL_FRAMEBUFFER, g->fbo_out);
  glViewport(0, 0, size.x, size.y);
  if (p->id) {
    glUseProgram(p->id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g->tex_hdr);
    p->set("HDR", 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glow > 0 ? g->tex_glow[0] : white_tex);
    p->set("GLOW", 1);
    p->set("GLOW_INTENSITY", glow);
    p->set("TONEMAP", int(env->tonemap));
    p->set("EXPOSURE", env->exposure);
    p->set("WHITE", env->white);
    p->set("ADJUST",
           env->adjust_enabled ? glm::vec3(env->brightness, env->contrast, env->saturation) : glm::vec3(1));
    p->set("FXAA", t.fxaa ? 1 : 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, g->tex_depth);
    p->set("DEPTH", 2);
    p->set("SSAO", ssao_on ? glm::vec2(env->ssao_radius, env->ssao_intensity) : glm::vec2(0));
    p->set("PROJ", cam_proj);
    p->set("INV_PROJ", glm::inverse(cam_proj));
    p->set("TEXEL", 1.0f / glm::vec2(size));
    draw_fullscreen();
  }
  g->has_picture = true;
  if (TextureRef tex = t.texture()) tex->set_external(g->tex_out, g->size);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---------------------------------------------------------------------------------------------

Renderer::Renderer(Window* window) : window_(window) {
  live_renderers().push_back(this);
  if (!window || window->is_null()) return;
  window->make_current();
  impl_ = std::make_unique<Impl>();
  impl_->owner = this;
  impl_->stats = &stats_;
  glGenVertexArrays(1, &impl_->empty_vao);
  glGetIntegerv(GL_MAX_SAMPLES, &impl_->max_samples);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &impl_->max_texture_size);
  impl_->max_texture_size = std::max(64, impl_->max_texture_size);
  const uint8_t px[4] = {0, 0, 0, 0};
  glGenTextures(1, &impl_->white_tex);
  glBindTexture(GL_TEXTURE_2D, impl_->white_tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  impl_->dummy_shadow_tex =
      make_tex({1, 1}, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // The voxel meshers wind front faces clockwise; everything we build follows them.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_PROGRAM_POINT_SIZE);
}

Renderer::~Renderer() {
  std::erase(live_renderers(), this);
  if (!impl_) return;
  for (auto& h : take_released_gpu()) delete_handle(h);
  for (auto& [k, p] : impl_->programs)
    if (p->id) glDeleteProgram(p->id);
  glDeleteVertexArrays(1, &impl_->empty_vao);
  glDeleteTextures(1, &impl_->white_tex);
  glDeleteTextures(1, &impl_->dummy_shadow_tex);
  if (impl_->shadow_tex) glDeleteTextures(1, &impl_->shadow_tex);
  if (impl_->shadow_fbo) glDeleteFramebuffers(1, &impl_->shadow_fbo);
}

Renderer* Renderer::current() { return live_renderers().empty() ? nullptr : live_renderers().back(); }

uint32_t Renderer::texture_id(Texture& t) {
  if (!impl_) return 0;
  impl_->upload_texture(t);
  return Impl::gl_name(t);
}

uint32_t Renderer::builtin_program(const std::string& name) {
  if (!impl_) return 0;
  Program* p = impl_->program("builtin:" + name, [&] {
    const std::string& body = impl_->engine_source(name);
    return std::make_pair("#version 330 core\n#define VO_VERTEX\n" + body,
                          "#version 330 core\n#define VO_FRAGMENT\n" + body);
  });
  return p->id;
}

int Renderer::failed_shaders() const { return impl_ ? impl_->failed_programs : 0; }

int Renderer::max_msaa() const { return impl_ ? impl_->max_samples : 0; }

std::string Renderer::gl_renderer() const {
  if (!impl_) return {};
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "";
}

namespace {
void collect_targets(Node* n, std::vector<RenderTarget*>& out, std::vector<ScreenPicture*>& pics) {
  if (auto* t = dynamic_cast<RenderTarget*>(n)) out.push_back(t);
  if (auto* p = dynamic_cast<ScreenPicture*>(n)) pics.push_back(p);
  if (auto* n3 = dynamic_cast<Node3D*>(n); n3 && !n3->visible()) {
    // Hidden 3D branches hold no pictures, but targets inside still render (they have their own
    // update mode).
  }
  for (auto& c : n->children()) collect_targets(c.get(), out, pics);
}
}  // namespace

void Renderer::render_target(RenderTarget& target) {
  if (!impl_) {
    target.mark_rendered();
    target.frame_rendered.emit();
    return;
  }
  window_->make_current();
  if (!in_frame_) stats_ = FrameStats();
  impl_->stats = &stats_;
  impl_->render(target, target.tree() ? target.tree() : tree_, shadow_size_);
  stats_.targets++;
  target.mark_rendered();
  target.frame_rendered.emit();
}

void Renderer::draw_frame(SceneTree& tree) {
  tree_ = &tree;
  stats_ = FrameStats();
  in_frame_ = true;
  std::vector<RenderTarget*> targets;
  std::vector<ScreenPicture*> pics;
  collect_targets(tree.root(), targets, pics);
  if (impl_) {
    window_->make_current();
    for (auto& h : take_released_gpu()) delete_handle(h);
    impl_->time = tree.real_time();
  }
  // Weak handles: a target's frame signal may free other targets.
  std::vector<Ref<RenderTarget>> refs(targets.begin(), targets.end());
  for (auto& r : refs) {
    RenderTarget* t = r.get();
    if (!t || t->update == UpdateMode::Disabled) continue;
    render_target(*t);
  }
  if (impl_) {
    const glm::ivec2 ws = window_->size();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, ws.x, ws.y);
    glClearColor(clear_color.r, clear_color.g, clear_color.b, clear_color.a);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (ScreenPicture* pic : pics) {
      if (!pic->visible) continue;
      GLuint tex = 0;
      glm::ivec2 src_size{1, 1};
      if (RenderTarget* src = pic->source.get()) {
        auto* g = static_cast<TargetGpu*>(src->gpu.get());
        if (!g || !g->has_picture) continue;
        tex = g->tex_out;
        src_size = g->size;
      } else if (pic->texture) {
        impl_->upload_texture(*pic->texture);
        tex = impl_->gl_name(*pic->texture);
        src_size = {pic->texture->width(), pic->texture->height()};
      } else {
        continue;
      }
      Program* p = impl_->fullscreen_program("picture", pic->shader.get());
      if (!p->id) continue;
      glUseProgram(p->id);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex);
      const GLint f =
          pic->filter == Filter::Nearest || pic->filter == Filter::NearestMipmap ? GL_NEAREST : GL_LINEAR;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      p->set("SCREEN_TEXTURE", 0);
      p->set("SCREEN_SIZE", glm::vec2(src_size));
      p->set("PIXEL_SIZE", 1.0f / glm::vec2(src_size));
      p->set("VO_WINDOW_SIZE", glm::vec2(ws));
      p->set("VO_TIME", float(tree.real_time()));
      p->set("VO_MODULATE", pic->modulate);
      p->set("VO_PREMULTIPLIED", pic->source.get() ? 1 : 0);
      impl_->bind_params(*p, pic->params, 1);
      if (pic->blend) {
        glEnable(GL_BLEND);
        // A target drawn over a transparent clear holds colour already multiplied by its alpha.
        if (pic->source.get()) glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      } else {
        glDisable(GL_BLEND);
      }
      impl_->draw_fullscreen();
    }
    glDisable(GL_BLEND);
    if (overlay) overlay(ws);
    glActiveTexture(GL_TEXTURE0);
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
      if (gl_errors_++ < 8) log::printf("erro de OpenGL 0x%04x no quadro %llu", e, (unsigned long long)frame_);
    }
  }
  in_frame_ = false;
  ++frame_;
  frame_drawn.emit();
}

Image Renderer::read_back(RenderTarget& target) {
  if (!impl_) return {};
  auto* g = static_cast<TargetGpu*>(target.gpu.get());
  if (!g || !g->has_picture) return {};
  window_->make_current();
  Image img(g->size.x, g->size.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g->fbo_out);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, g->size.x, g->size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  img.flip_vertical();
  return img;
}

Image Renderer::read_window() {
  if (!impl_) return {};
  window_->make_current();
  const glm::ivec2 ws = window_->size();
  Image img(ws.x, ws.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, ws.x, ws.y, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  img.flip_vertical();
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool Renderer::save_window_png(const std::filesystem::path& path, std::string* error) {
  Image img = read_window();
  if (img.empty()) {
    if (error) *error = "no window picture (null renderer)";
    return false;
  }
  return img.save_png(path, error);
}

}  // namespace vo::render
