// Renderer resources shared by nodes: textures, shaders with named parameters, materials, meshes
// and environments. All of them are plain data that work without a graphics context (the null
// renderer); the OpenGL renderer uploads them lazily on first draw and re-uploads after a change.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "core/mesh_data.h"
#include "platform/render/image.h"

namespace vo::render {

// A handle to one GL object of one graphics context. Freed objects are queued and deleted by the
// renderer of their context on the thread that owns it, so resources may be dropped anywhere
// (e.g. a chunk node freed after a worker built it). GL names are numbers each context counts
// on its own: a mesh or texture that outlives a renderer (a cache kept for the whole program)
// holds names its next renderer's context gives to other objects, so a handle says whose it is.
struct GpuHandle {
  enum Kind : uint8_t { None, Buffer, VertexArray, Texture, Framebuffer, Renderbuffer, Sampler };
  uint32_t id = 0;
  Kind kind = None;
  uint32_t context = 0;  // gpu_context_open's number; 0: deleted by whichever renderer takes it
};
// A renderer's context, from its start to its end: a number no other context gets.
uint32_t gpu_context_open();
// Its end: what was queued for it and what is released for it later is dropped, since its
// objects go with it.
void gpu_context_close(uint32_t context);
// Queues `h` for deletion by its context's renderer (nothing once that context closed).
void release_gpu(GpuHandle h);
// Takes the handles queued for `context` and those of no context (the renderer calls this once
// per frame).
std::vector<GpuHandle> take_released_gpu(uint32_t context);

uint64_t next_resource_id();

enum class Filter : uint8_t { Nearest, Linear, LinearMipmap, NearestMipmap };

class Texture {
 public:
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  // srgb: the picture's colours are sRGB (albedo, icons); false for data (noise, masks).
  static std::shared_ptr<Texture> from_image(Image img, bool srgb = true);
  // Loads a picture by path (relative paths: working folder first, then the source tree);
  // a missing or unreadable file gives a 1x1 magenta texture and a log line, never a failure.
  static std::shared_ptr<Texture> load(const std::filesystem::path& path, bool srgb = true);

  int width() const { return external_ ? ext_size_.x : image_.width; }
  int height() const { return external_ ? ext_size_.y : image_.height; }
  // A texture that names a GL texture owned elsewhere (a render target's picture); 0 detaches.
  void set_external(uint32_t gl_name, glm::ivec2 size);
  uint32_t external() const { return external_; }
  const Image& image() const { return image_; }
  void set_image(Image img);
  bool srgb() const { return srgb_; }

  Filter filter = Filter::Linear;
  bool repeat = false;

  // Renderer side.
  uint64_t revision() const { return revision_; }
  GpuHandle gpu;
  uint64_t gpu_revision = 0;
  uint64_t gpu_filter_key = ~0ull;

 private:
  Image image_;
  bool srgb_ = true;
  uint64_t revision_ = 1;
  uint32_t external_ = 0;
  glm::ivec2 ext_size_{0, 0};
};
using TextureRef = std::shared_ptr<Texture>;

// A custom shader: GLSL 3.30 source text that the renderer wraps with its own lighting.
//
// Surface shaders (meshes) define either or both of
//   #ifdef VO_VERTEX   void vertex(inout Vertex v) { ... }                  #endif
//   #ifdef VO_FRAGMENT void fragment(inout Surface s) { ... }               #endif
// and declare their own `uniform`s at file scope; see shaders/engine/standard.glsl for the
// Vertex and Surface fields and the built-in uniforms (VO_TIME, VO_CAMERA_POS, ...).
// Picture shaders (full-window post-process) define
//   void post(inout vec4 color, vec2 uv)
// with SCREEN_TEXTURE, SCREEN_SIZE, PIXEL_SIZE and VO_TIME available.
class Shader {
 public:
  // Loads "<path>.glsl" (or `path` as given when it has an extension); cached by path. A missing
  // file gives a shader without functions (drawn like a plain material) and one log line.
  static std::shared_ptr<Shader> load(std::string_view path);
  static std::shared_ptr<Shader> from_code(std::string code, std::string name = "inline");

  const std::string& code() const { return code_; }
  const std::string& name() const { return name_; }
  bool loaded() const { return loaded_; }
  bool has_vertex() const { return has_vertex_; }
  bool has_fragment() const { return has_fragment_; }
  bool has_post() const { return has_post_; }
  // Whether the fragment function may set the surface's roughness, its normal, or its alpha (its
  // code names it).
  bool sets_roughness() const { return sets_roughness_; }
  bool sets_normal() const { return sets_normal_; }
  bool sets_alpha() const { return sets_alpha_; }
  uint64_t id() const { return id_; }

 private:
  std::string code_, name_;
  bool loaded_ = false, has_vertex_ = false, has_fragment_ = false, has_post_ = false, sets_roughness_ = false,
       sets_normal_ = false, sets_alpha_ = false;
  uint64_t id_ = 0;
};
using ShaderRef = std::shared_ptr<Shader>;

using ParamValue = std::variant<float, glm::vec2, glm::vec3, glm::vec4, int, glm::mat4, TextureRef>;

// Named uniform values, kept in the order they were first set.
class ShaderParams {
 public:
  void set(std::string_view name, ParamValue v);
  const ParamValue* get(std::string_view name) const;
  bool has(std::string_view name) const { return get(name) != nullptr; }
  void erase(std::string_view name);
  const std::vector<std::pair<std::string, ParamValue>>& items() const { return items_; }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<std::pair<std::string, ParamValue>> items_;
};

// Multiply: the picture under the item times the item's colour (its alpha left as it was).
enum class Blend : uint8_t { Opaque, Alpha, Additive, Multiply };

struct Material {
  bool unshaded = false;       // full colour, no lighting, no shadows received
  Blend blend = Blend::Opaque;
  bool double_sided = false;
  bool vertex_color = false;        // multiply albedo by the vertex colour
  bool vertex_color_srgb = false;   // vertex colours are sRGB (converted to linear)
  // The vertex colour is multiplied by `custom` of each triangle's last vertex, not interpolated
  // (a face's own colour over corner shades its neighbours' vertices may carry too).
  bool flat_tint = false;
  glm::vec4 albedo{1, 1, 1, 1};     // sRGB colour and alpha
  TextureRef texture;               // albedo texture (multiplied)
  glm::vec3 emission{0, 0, 0};      // sRGB emission colour
  float emission_energy = 1.0f;
  float roughness = 1.0f;           // 0 glossy .. 1 matte (specular strength)
  float metallic = 0.0f;
  bool no_depth_test = false;
  bool depth_write = true;          // opaque only; blended materials never write depth
  bool cast_shadow = true;
  bool receive_shadow = true;
  bool fog = true;                  // affected by the environment's fog
  bool billboard = false;           // faces the camera (keeps the node's scale)
  bool reads_screen = false;        // custom shader samples SCREEN_TEXTURE / DEPTH_TEXTURE
  // Custom shader samples DEPTH_TEXTURE alone: the depth drawn so far, read where it lies (no copy),
  // so the item neither tests nor writes depth.
  bool reads_depth = false;
  bool alpha_scissor = false;       // opaque pass, fragments under alpha 0.5 discarded (cut-outs)
  int render_priority = 0;          // higher draws later within its pass
  float point_size = 1.0f;
  ShaderRef shader;                 // custom shader (nullptr: the standard one)
  ShaderParams params;

  void set_param(std::string_view name, ParamValue v) { params.set(name, std::move(v)); }
  bool transparent() const { return blend != Blend::Opaque; }
};
using MaterialRef = std::shared_ptr<Material>;

// Common material shapes.
MaterialRef make_unshaded(glm::vec4 color, Blend blend = Blend::Opaque);
MaterialRef make_lit(glm::vec4 color);
MaterialRef make_shader_material(ShaderRef shader);

enum class Primitive : uint8_t { Triangles, Lines, Points };

struct Aabb {
  glm::vec3 lo{0}, hi{0};
  bool valid = false;
  void add(glm::vec3 p);
  void merge(const Aabb& o);
  glm::vec3 center() const { return (lo + hi) * 0.5f; }
  glm::vec3 extent() const { return (hi - lo) * 0.5f; }
  Aabb transformed(const glm::mat4& m) const;
};

// A contiguous stretch of a surface's triangles (elements first .. first + count of its index
// list, or of its vertices when it has none) and their bounds.
struct MeshRun {
  uint32_t first = 0, count = 0;
  Aabb box;
};

// The facing of a triangle: which way its geometric normal (from its winding, front faces
// clockwise) points along one axis, or Other for any slanted or degenerate triangle. A voxel
// item's faces all fall in the six axis classes; one view sees every face of one class turned
// the same way, so whole classes can be left out of a draw where GL would cull them anyway.
enum class FaceClass : uint8_t { PosX, NegX, PosY, NegY, PosZ, NegZ, Other };
inline constexpr int kFaceClasses = 7;
// A run of a surface (or the whole surface when it has no runs) with its triangles ordered by
// facing class: class c's elements are [start[c], start[c + 1]).
struct FaceGroup {
  uint32_t start[kFaceClasses + 1] = {};
  uint32_t first() const { return start[0]; }
  uint32_t end() const { return start[kFaceClasses]; }
};
// The order a triangle surface is drawn in: within each of its runs, its triangles by facing
// class (stably), so that runs keep their bounds and their triangle sets.
struct FaceOrder {
  std::vector<FaceGroup> groups;    // ascending, covering the surface's whole triangles
  std::vector<uint32_t> triangles;  // triangle numbers (element / 3) in draw order
  bool any_axis = false;            // some triangle faces along an axis
};

// The class of the triangle (a, b, c) as stored: the axis its normal (b - a) x (c - a) lies on
// (within a thousandth) and that normal's sign.
FaceClass face_class(glm::vec3 a, glm::vec3 b, glm::vec3 c);

class Mesh {
 public:
  struct Surface {
    MeshData data;
    MaterialRef material;  // nullptr: the instance's override or a plain white material
    Primitive primitive = Primitive::Triangles;
    // Renderer side.
    GpuHandle vao, vbo, ibo;
    uint64_t gpu_revision = 0;
    uint32_t gpu_count = 0;
    // The order of what was uploaded: the stored one (face culling off, or kept for the
    // material it was first drawn with, whose picture depends on the order) or by facing class
    // within each run, with its groups in gpu_faces.
    enum GpuOrder : uint8_t { Stored, StoredKept, Faced };
    GpuOrder gpu_order = Stored;
    std::vector<FaceGroup> gpu_faces;
    // Whether the three vertices of every uploaded triangle carry one normal.
    bool gpu_flat_normals = false;
    // Whether every uploaded vertex's colour is grey (red, green and blue alike) and opaque.
    bool gpu_grey_colors = false;
    // Every vertex's colour is opaque as uploaded (alpha 1).
    bool gpu_opaque_colors = false;
    // Cached by Mesh::runs() and Mesh::face_order().
    mutable std::vector<MeshRun> runs;
    mutable uint64_t runs_revision = 0;
    mutable FaceOrder faces;
    mutable uint64_t faces_revision = 0;
  };
  Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh();

  static std::shared_ptr<Mesh> from_data(MeshData data, MaterialRef material = nullptr);

  void add_surface(MeshData data, MaterialRef material = nullptr,
                   Primitive primitive = Primitive::Triangles);
  size_t surface_count() const { return surfaces_.size(); }
  Surface& surface(size_t i) { return surfaces_[i]; }
  const Surface& surface(size_t i) const { return surfaces_[i]; }
  std::vector<Surface>& surfaces() { return surfaces_; }
  void set_material(size_t surface, MaterialRef m);
  void clear();
  // Call after editing a surface's data in place.
  void changed();
  const Aabb& aabb() const { return aabb_; }
  // The bounds of the mesh column by column (a grid of kPieceSize units across x and z), for
  // culling finer than the whole box: one box for a small mesh. Each triangle counts whole in the
  // column of its centre. Built on first use after a change.
  static constexpr float kPieceSize = 8.0f;
  const std::vector<Aabb>& pieces() const;
  // A triangle surface cut where its triangles pass from one kPieceSize column of the world grid
  // (by the centre of each triangle's box) to another, for drawing only some columns of a mesh
  // whose triangles come column by column. Empty when that gives a single run or more than
  // kMaxRuns (the triangles are not grouped): draw the surface whole.
  static constexpr size_t kMaxRuns = 64;
  const std::vector<MeshRun>& runs(size_t surface) const;
  // The surface's triangles ordered by facing class within each run (see FaceOrder); empty for
  // lines and points. Built on first use after a change.
  const FaceOrder& face_order(size_t surface) const;
  size_t triangle_count() const;
  uint64_t revision() const { return revision_; }

 private:
  void release_surface(Surface& s);
  std::vector<Surface> surfaces_;
  Aabb aabb_;
  uint64_t revision_ = 1;
  mutable std::vector<Aabb> pieces_;
  mutable uint64_t pieces_revision_ = 0;
};
using MeshRef = std::shared_ptr<Mesh>;

// What the renderer hands to GL when it uploads: a surface's vertices and indices, and each
// instance of a batch (its transform and colour).
inline constexpr size_t kVertexUploadBytes = 16 * sizeof(float);
inline constexpr size_t kInstanceUploadBytes = 20 * sizeof(float);
inline size_t upload_bytes(const MeshData& d) {
  return d.positions.size() * kVertexUploadBytes + d.indices.size() * sizeof(uint32_t);
}

// Small mesh builders (clockwise front faces, as the voxel meshers emit; each quad four vertices
// and six indices).
MeshData mesh_box(glm::vec3 size);
MeshData mesh_quad(glm::vec2 size);  // in the XY plane facing +z
MeshData mesh_cylinder(float radius, float height, int segments);
MeshData mesh_torus(float inner, float outer, int rings, int sides);
MeshData mesh_sphere(float radius, int rings, int segments);

enum class Tonemap : uint8_t { Linear, Filmic, Aces };
enum class FogMode : uint8_t { Depth, Exponential };
enum class Background : uint8_t { ClearColor, Sky };

struct Environment {
  Background background = Background::Sky;
  glm::vec4 clear_color{0, 0, 0, 1};  // sRGB; alpha 0 gives a transparent target
  // Procedural four-colour sky (sRGB).
  glm::vec3 sky_top{0.2f, 0.42f, 0.85f};
  glm::vec3 sky_horizon{0.62f, 0.78f, 0.95f};
  glm::vec3 ground_horizon{0.62f, 0.78f, 0.95f};
  glm::vec3 ground_bottom{0.2f, 0.17f, 0.13f};
  float sky_curve = 0.15f, ground_curve = 0.02f;
  float sun_disk_size = 0.03f;  // radians; 0 hides the disk
  float sky_energy = 1.0f;
  // Ambient light (sRGB colour).
  glm::vec3 ambient_color{0.3f, 0.3f, 0.3f};
  float ambient_energy = 1.0f;
  // Tone mapping.
  Tonemap tonemap = Tonemap::Linear;
  float exposure = 1.0f;
  float white = 1.0f;
  // Fog: depth fog from begin to end (view distance), or exponential density.
  bool fog_enabled = false;
  FogMode fog_mode = FogMode::Exponential;
  glm::vec3 fog_color{0.5f, 0.6f, 0.7f};
  float fog_begin = 10.0f, fog_end = 100.0f, fog_density = 0.01f;
  float fog_sky_affect = 0.0f;  // 0..1: how much fog covers the sky
  // Glow: bright parts bleed light (threshold on linear colour).
  bool glow_enabled = false;
  float glow_intensity = 0.8f, glow_bloom = 0.0f, glow_threshold = 1.0f;
  // Screen-space ambient occlusion.
  bool ssao_enabled = false;
  float ssao_radius = 1.0f, ssao_intensity = 1.0f;
  // Colour adjustment.
  bool adjust_enabled = false;
  float brightness = 1.0f, contrast = 1.0f, saturation = 1.0f;
};
using EnvironmentRef = std::shared_ptr<Environment>;

// sRGB <-> linear for one channel and for colours.
float srgb_to_linear(float c);
float linear_to_srgb(float c);
glm::vec3 srgb_to_linear(glm::vec3 c);

// Resolves a path of a file the program ships (shaders, assets): as given when it exists,
// else below the source tree.
std::filesystem::path asset_path(const std::filesystem::path& p);

}  // namespace vo::render
