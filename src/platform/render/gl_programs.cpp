// The renderer's shader programs: the engine's shader files with the custom shader's code put in
// where they ask for it, built once per variant and kept.
#include <algorithm>
#include <string_view>

#include "core/files.h"
#include "core/log.h"
#include "platform/render/gl_impl.h"

namespace vo::render {

namespace {

GLuint compile(GLenum stage, const std::string& src, const std::string& what) {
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

// Puts the custom shader's text at every line that is exactly "#pragma vo_user" (a mention in
// a comment is left alone). Line numbers in compile errors: the custom file's own inside it
// (source 1), the engine file's after it (source 0).
std::string with_user(const std::string& base, const std::string& user) {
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

}  // namespace

const std::string& Renderer::Impl::engine_source(const std::string& name) {
  auto it = engine_sources.find(name);
  if (it != engine_sources.end()) return it->second;
  auto text = files::read_text(asset_path("shaders/engine/" + name + ".glsl"));
  if (!text) log::printf("shader do motor ausente: shaders/engine/%s.glsl", name.c_str());
  return engine_sources[name] = text ? *text : std::string();
}

Program* Renderer::Impl::program(const std::string& key,
                                 const std::function<std::pair<std::string, std::string>()>& make) {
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

Program* Renderer::Impl::surface_program(const Material& m, bool instanced, bool instance_color, bool shadow,
                                         const DrawVariant& variant) {
  const Shader* sh = m.shader.get();
  // Code a variant cannot use is left out of it: a software rasterizer pays for every branch.
  const bool lit = !m.unshaded && !shadow;
  const bool receive = m.receive_shadow && lit && variant.shadow_light >= 0;
  const bool specular = lit && (m.roughness < 1.0f || (sh && sh->sets_roughness()));
  const int fog = m.fog && !shadow ? std::clamp(variant.fog_mode, 0, 2) : 0;
  // The light counts it is built for (what an unlit variant has no code for counts as none).
  const int dirs = lit ? std::clamp(variant.dirs, 0, 4) : 0;
  const int shadow_light = receive ? std::clamp(variant.shadow_light, 0, dirs - 1) : -1;
  const int points = lit ? std::clamp(variant.points, 0, 8) : 0;
  const bool points_linear = points > 0 && variant.points_linear;
  // Flat normals, unless custom vertex code may move them. The normal then pushes the shadow map
  // coordinate off the surface as the vertex has it, unless custom fragment code may change it.
  const bool flat = lit && variant.flat_normals && !(sh && sh->has_vertex());
  const bool shadow_vertex = receive && flat && !(sh && sh->sets_normal());
  // GL culls the back faces of what the material draws: every pixel lies on a front face.
  const bool front_only = lit && !m.double_sided && !m.billboard;
  // A grey, opaque vertex colour is carried as one value when the batch's instances do not tint
  // it and no custom code may change or read it.
  const bool grey = variant.grey_colors && !instance_color && !sh;
  // A shadow-pass pixel is dropped where its alpha is below one half; where nothing but the
  // material's albedo (at least one half) and opaque vertex colours makes that alpha (custom code
  // neither moves vertices nor names the alpha), none is, and the pass needs no alpha: no
  // discard of its own (a software rasterizer then tests depth before the pixel's code) and no
  // colour carried from the vertices.
  const bool shadow_opaque = shadow && (!sh || (!sh->has_vertex() && !sh->sets_alpha())) && !m.texture &&
                             !instance_color && !(m.vertex_color && m.flat_tint) &&
                             (!m.vertex_color || variant.opaque_colors) && m.albedo.a >= 0.5f;
  // Fast path: the variant's switches and light counts as bits, with the custom shader's id above
  // them.
  const uint64_t bits = uint64_t(m.unshaded) | uint64_t(m.vertex_color) << 1 |
                        uint64_t(m.vertex_color_srgb) << 2 | uint64_t(m.texture != nullptr) << 3 |
                        uint64_t(instanced) << 4 | uint64_t(instance_color) << 5 | uint64_t(m.billboard) << 6 |
                        uint64_t(shadow) << 7 | uint64_t(receive) << 8 |
                        uint64_t(fog & 1) << 9 | uint64_t(m.reads_screen) << 10 |
                        uint64_t(m.alpha_scissor) << 11 | uint64_t(specular) << 12 | uint64_t(fog >> 1) << 13 |
                        uint64_t(m.reads_depth) << 14 | uint64_t(m.vertex_color && m.flat_tint) << 15 |
                        uint64_t(dirs) << 16 | uint64_t(shadow_light + 1) << 19 | uint64_t(points) << 22 |
                        uint64_t(points_linear) << 26 | uint64_t(flat) << 27 | uint64_t(shadow_vertex) << 28 |
                        uint64_t(front_only) << 29 | uint64_t(grey) << 30 | uint64_t(shadow_opaque) << 31;
  const uint64_t fast = (uint64_t(sh ? sh->id() : 0) << 32) | bits;
  if (auto it = surface_cache.find(fast); it != surface_cache.end()) return it->second;
  std::string defs;
  auto def = [&](bool on, const char* name) {
    if (on) defs += std::string("#define ") + name + "\n";
  };
  def(m.unshaded, "VO_UNSHADED");
  def(m.vertex_color, "VO_VERTEX_COLOR");
  def(m.vertex_color_srgb, "VO_VERTEX_COLOR_SRGB");
  def(m.vertex_color && m.flat_tint, "VO_FLAT_TINT");
  def(m.texture != nullptr, "VO_TEXTURE");
  def(instanced, "VO_INSTANCED");
  def(instance_color, "VO_INSTANCE_COLOR");
  def(m.billboard, "VO_BILLBOARD");
  def(shadow, "VO_SHADOW_PASS");
  def(receive, "VO_RECEIVE_SHADOW");
  def(specular, "VO_SPECULAR");
  defs += "#define VO_FOG " + std::to_string(fog) + "\n";
  defs += "#define VO_DIR_COUNT " + std::to_string(dirs) + "\n";
  defs += "#define VO_SHADOW_LIGHT " + std::to_string(shadow_light) + "\n";
  defs += "#define VO_POINT_COUNT " + std::to_string(points) + "\n";
  def(points_linear, "VO_POINT_LINEAR");
  def(flat, "VO_FLAT_NORMAL");
  def(shadow_vertex, "VO_SHADOW_VERTEX");
  def(front_only, "VO_FRONT_ONLY");
  def(grey, "VO_GREY_COLOR");
  def(shadow_opaque, "VO_SHADOW_OPAQUE");
  def(m.reads_screen, "VO_READS_SCREEN");
  def(m.reads_depth, "VO_READS_DEPTH");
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

Program* Renderer::Impl::fullscreen_program(const std::string& name, const Shader* user,
                                            const std::string& defines) {
  const std::string key = "full:" + name + ":" + std::to_string(user ? user->id() : 0) + ":" + defines;
  return program(key, [&] {
    std::string defs = defines + ((user && user->has_post()) ? "#define VO_USER_POST\n" : "");
    std::string body = with_user(engine_source(name), user ? user->code() : std::string());
    return std::make_pair("#version 330 core\n#define VO_VERTEX\n" + engine_source("fullscreen"),
                          "#version 330 core\n#define VO_FRAGMENT\n" + defs + body);
  });
}

Program* Renderer::Impl::finish_program(const Shader* picture, const std::string& defines) {
  if (!picture) return fullscreen_program("finish", nullptr, defines);
  const std::string key = "full:finish+picture:" + std::to_string(picture->id()) + ":" + defines;
  return program(key, [&] {
    std::string defs = defines + "#define VO_PICTURE_IN_FINISH\n";
    if (picture->has_post()) defs += "#define VO_USER_POST\n";
    std::string body = with_user(engine_source("finish"), with_user(engine_source("picture"), picture->code()));
    return std::make_pair("#version 330 core\n#define VO_VERTEX\n" + engine_source("fullscreen"),
                          "#version 330 core\n#define VO_FRAGMENT\n" + defs + body);
  });
}

Program* Renderer::Impl::stretch_program() {
  return program("stretch", [&] {
    const std::string& body = engine_source("stretch");
    return std::make_pair("#version 330 core\n#define VO_VERTEX\n" + body,
                          "#version 330 core\n#define VO_FRAGMENT\n" + body);
  });
}

Program* Renderer::Impl::depth_copy_program() {
  return program("depth_copy", [&] {
    const std::string& body = engine_source("depth_copy");
    return std::make_pair("#version 330 core\n#define VO_VERTEX\n" + body,
                          "#version 330 core\n#define VO_FRAGMENT\n" + body);
  });
}

void Renderer::Impl::draw_fullscreen() {
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  stats->draw_calls++;
}

}  // namespace vo::render
