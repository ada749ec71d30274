// Render nodes of the scene tree: mesh instances, multi-instance meshes, cameras, lights, the
// world environment, off-screen render targets and full-window pictures. They are plain scene
// nodes: without a graphics context (the null renderer) they keep their state and do nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/image.h"
#include "platform/render/resources.h"
#include "platform/scene/node.h"

namespace vo::render {

class RenderTarget;

constexpr uint32_t kAllLayers = 0xFFFFFu;

// The render nodes' kind bits (Node::kind_bits), one a class.
namespace kind {
constexpr uint32_t kVisual = 1u << 0, kMesh = 1u << 1, kMultiMesh = 1u << 2, kCamera = 1u << 3, kSun = 1u << 4,
                   kPointLight = 1u << 5, kWorldEnvironment = 1u << 6, kRenderTarget = 1u << 7,
                   kScreenPicture = 1u << 8;
}  // namespace kind

// `n` as the render node class T when it is one (its kind bit set), else null.
template <class T>
T* node_as(Node* n) {
  return n && (n->kind_bits() & T::kKind) ? static_cast<T*>(n) : nullptr;
}

// Base of everything drawn: a layer mask that cameras select by, and a shadow flag.
class VisualInstance3D : public Node3D {
 public:
  static constexpr uint32_t kKind = kind::kVisual;
  explicit VisualInstance3D(std::string name = "VisualInstance3D") : Node3D(std::move(name)) {
    add_kind_bits(kKind);
  }
  uint32_t layers = 1;  // render layer bits; drawn by a camera when (layers & cull_mask) != 0
  bool cast_shadow = true;
  // Called by the renderer before it draws the node for a camera (labels size themselves here).
  virtual void prepare_draw(const class Camera3D* camera, glm::ivec2 target_size) {}
  // Extra uniform scale applied on top of the node's transform when drawn.
  float draw_scale = 1.0f;
};

class MeshInstance3D : public VisualInstance3D {
 public:
  static constexpr uint32_t kKind = kind::kMesh;
  explicit MeshInstance3D(std::string name = "MeshInstance3D") : VisualInstance3D(std::move(name)) {
    add_kind_bits(kKind);
  }
  MeshInstance3D(MeshRef m, MaterialRef override_mat = nullptr, std::string name = "MeshInstance3D")
      : VisualInstance3D(std::move(name)), mesh(std::move(m)), material_override(std::move(override_mat)) {
    add_kind_bits(kKind);
  }

  MeshRef mesh;
  // Used for every surface when set; else a per-surface override, else the surface's material.
  MaterialRef material_override;
  std::vector<MaterialRef> surface_overrides;
  void set_surface_override(size_t i, MaterialRef m);
  // The material a surface is drawn with (never null).
  MaterialRef material_for(size_t surface) const;
};

// One mesh drawn many times with a transform and colour per instance; only the first
// `visible_count` instances are drawn (-1: all).
class MultiMeshInstance3D : public VisualInstance3D {
 public:
  static constexpr uint32_t kKind = kind::kMultiMesh;
  explicit MultiMeshInstance3D(std::string name = "MultiMeshInstance3D") : VisualInstance3D(std::move(name)) {
    add_kind_bits(kKind);
  }
  ~MultiMeshInstance3D() override;

  MeshRef mesh;
  MaterialRef material_override;
  bool use_colors = false;  // per-instance colour multiplies the albedo

  void set_instance_count(int n);
  int instance_count() const { return int(transforms_.size()); }
  void set_visible_count(int n) { visible_count_ = n; }
  int visible_count() const { return visible_count_; }
  // Instances actually drawn: min(visible count, instance count), all when visible count < 0.
  int drawn_count() const;
  void set_instance_transform(int i, const glm::mat4& m);
  void set_instance_color(int i, glm::vec4 c);
  const glm::mat4& instance_transform(int i) const { return transforms_[size_t(i)]; }
  glm::vec4 instance_color(int i) const { return colors_[size_t(i)]; }
  // Bounds of all instances in the node's space.
  Aabb aabb() const;

  // Renderer side.
  uint64_t revision() const { return revision_; }
  GpuHandle gpu_buffer;
  uint64_t gpu_revision = 0;
  // A stretch of instances in block order (gpu_block_order): positions [first, first + count).
  struct InstanceRun {
    int first = 0, count = 0;
    bool operator==(const InstanceRun&) const = default;
  };
  // Instances left after culling, for the camera pass (0) and the shadow pass (1): the indices
  // the front end chose, uploaded into `buffer` only when they or the instances change; and the
  // runs of block order that hold them (with a few instances between them that were left out),
  // drawn from gpu_block_buffer without an upload.
  struct InstanceSubset {
    GpuHandle buffer;
    std::vector<int> indices;
    std::vector<InstanceRun> runs;
    uint64_t revision = 0;
    bool uploaded = false;  // `buffer` holds the instances of `indices`
  };
  InstanceSubset gpu_subsets[2];
  // The instances in an order that keeps neighbours together (however the batch stores them, e.g.
  // shuffled grass), each one's bounds in the node's space in that order, and the bounds of each
  // run of kInstanceBlock instances in it; kept for the mesh and instances of `key`, and counted
  // by `gpu_block_serial` each time they are made anew.
  static constexpr int kInstanceBlock = 16;
  std::vector<Aabb> gpu_instance_boxes, gpu_block_boxes;
  std::vector<int> gpu_block_order;
  uint64_t gpu_instance_boxes_key = 0;
  uint64_t gpu_block_serial = 0;
  // The instances in that order, as made for `gpu_block_uploaded` (a gpu_block_serial).
  GpuHandle gpu_block_buffer;
  uint64_t gpu_block_uploaded = 0;
  // The instances' colours made linear, for `gpu_linear_revision`.
  std::vector<glm::vec4> gpu_linear_colors;
  uint64_t gpu_linear_revision = 0;

 private:
  std::vector<glm::mat4> transforms_;
  std::vector<glm::vec4> colors_;
  int visible_count_ = -1;
  uint64_t revision_ = 1;
  mutable Aabb aabb_;
  mutable uint64_t aabb_key_ = 0;
  mutable const Mesh* aabb_mesh_ = nullptr;
};

enum class Projection : uint8_t { Orthographic, Perspective };

class Camera3D : public Node3D {
 public:
  static constexpr uint32_t kKind = kind::kCamera;
  explicit Camera3D(std::string name = "Camera3D") : Node3D(std::move(name)) { add_kind_bits(kKind); }

  Projection projection = Projection::Orthographic;
  float size = 10.0f;       // orthographic: view height in world units
  float fov_deg = 70.0f;    // perspective: vertical field of view
  float near = 0.05f, far = 100.0f;
  float h_offset = 0.0f, v_offset = 0.0f;  // view offsets in world units (screen right / up)
  uint32_t cull_mask = kAllLayers;
  EnvironmentRef environment;  // overrides the world's environment for this camera

  // Makes this the camera of `target`. Without a target the camera becomes the tree's one current
  // camera (others lose the mark), used by any target of its world that has no camera set.
  void make_current(RenderTarget* target = nullptr);
  bool current = false;

  glm::mat4 view_matrix() const;
  glm::mat4 projection_matrix(float aspect) const;
  // The ray through a pixel of a picture of `size` pixels (origin on the near plane).
  void pixel_ray(glm::vec2 pixel, glm::ivec2 size, glm::vec3* origin, glm::vec3* dir) const;
  // World point to pixel coordinates (top-left origin) of a picture of `size` pixels.
  glm::vec2 world_to_pixel(glm::vec3 p, glm::ivec2 size) const;
};

class DirectionalLight3D : public Node3D {
 public:
  static constexpr uint32_t kKind = kind::kSun;
  explicit DirectionalLight3D(std::string name = "DirectionalLight3D") : Node3D(std::move(name)) {
    add_kind_bits(kKind);
  }
  glm::vec3 color{1, 1, 1};  // sRGB
  float energy = 1.0f;
  bool shadow_enabled = false;
  float shadow_max_distance = 80.0f;  // shadows cover the camera view up to this depth
  float shadow_bias = 0.03f;
  uint32_t cull_mask = kAllLayers;
  // The light shines along the node's -Z.
  glm::vec3 direction() const { return forward(); }
};

class PointLight3D : public Node3D {
 public:
  static constexpr uint32_t kKind = kind::kPointLight;
  explicit PointLight3D(std::string name = "PointLight3D") : Node3D(std::move(name)) { add_kind_bits(kKind); }
  glm::vec3 color{1, 1, 1};  // sRGB
  float energy = 1.0f;
  float range = 5.0f;
  float attenuation = 1.0f;  // fall-off exponent
  // Fade with the distance to the camera: full up to fade_begin, gone at begin + length.
  bool distance_fade = false;
  float fade_begin = 40.0f, fade_length = 10.0f;
  uint32_t cull_mask = kAllLayers;
  // 0..1 fade factor for a camera at `camera_pos`.
  float fade_factor(glm::vec3 camera_pos) const;
};

// Sets the environment of the world it is in (the first one found wins).
class WorldEnvironment : public Node {
 public:
  static constexpr uint32_t kKind = kind::kWorldEnvironment;
  explicit WorldEnvironment(std::string name = "WorldEnvironment", EnvironmentRef env = nullptr)
      : Node(std::move(name)), environment(env ? env : std::make_shared<Environment>()) {
    add_kind_bits(kKind);
  }
  EnvironmentRef environment;
};

enum class UpdateMode : uint8_t { Always, Once, Disabled };

// An off-screen picture with its own size, multisampling and camera. By default it draws the
// tree's shared 3D world (every 3D node not inside a target with its own world); with own_world
// it draws only its own descendants.
class RenderTarget : public Node {
 public:
  static constexpr uint32_t kKind = kind::kRenderTarget;
  explicit RenderTarget(std::string name = "RenderTarget", glm::ivec2 size = {64, 36});
  ~RenderTarget() override;

  glm::ivec2 size() const { return size_; }
  void set_size(glm::ivec2 s);
  int msaa = 0;             // 0 (off), 2, 4 or 8 samples (clamped to what the device offers)
  bool fxaa = false;        // screen-space anti-aliasing pass
  bool transparent_bg = false;
  bool own_world = false;
  bool shadows = true;      // the sun's shadow map is drawn for this target
  UpdateMode update = UpdateMode::Always;
  bool clear_next = false;  // clear the picture before the next render (always cleared anyway)
  EnvironmentRef environment;  // used when neither the camera nor the world gives one

  void set_camera(Camera3D* cam) { camera_ = Ref<Camera3D>(cam); }
  Camera3D* camera() const { return camera_.get(); }
  // Renders exactly one frame at the next draw, then stops updating.
  void request_frame() { update = UpdateMode::Once; }
  uint64_t frames_rendered() const { return frames_; }
  // The last rendered picture as 8-bit RGBA (rows top to bottom); empty without a renderer.
  Image read_picture();
  // Average luminance of a grid of samples of the last picture (0 when there is none).
  float average_luminance(int grid = 7);
  // The picture as a texture for 2D controls and materials (its colours are sRGB-encoded values
  // read as they are). Empty (1 x 1 white) until the first render, and without a renderer.
  TextureRef texture();

  Signal<> frame_rendered;
  // What the last render of this target drew: draw items kept by culling, and draw calls.
  struct Drawn {
    int objects = 0;
    int draw_calls = 0;
  };
  Drawn last_drawn;

  // Renderer side.
  std::shared_ptr<void> gpu;
  void mark_rendered() {
    ++frames_;
    if (update == UpdateMode::Once) update = UpdateMode::Disabled;
  }

 private:
  glm::ivec2 size_;
  Ref<Camera3D> camera_;
  uint64_t frames_ = 0;
  TextureRef texture_;
};

// A target's picture (or a texture) drawn over the whole window, in tree order, optionally
// through a picture shader (see Shader). Nearest filtering gives square upscaled pixels.
class ScreenPicture : public Node {
 public:
  static constexpr uint32_t kKind = kind::kScreenPicture;
  explicit ScreenPicture(std::string name = "ScreenPicture") : Node(std::move(name)) { add_kind_bits(kKind); }
  Ref<RenderTarget> source;
  TextureRef texture;  // used when there is no source target
  ShaderRef shader;
  ShaderParams params;
  Filter filter = Filter::Nearest;
  bool visible = true;
  bool blend = true;  // alpha-blend over what is below
  glm::vec4 modulate{1, 1, 1, 1};
  // The shader's result depends on the source pixel alone (with nearest filtering): it runs once
  // per source pixel into a picture of the source's size, which is then stretched over the window.
  bool per_source_pixel = false;
  std::shared_ptr<void> gpu;  // the renderer's picture of that pass
};

}  // namespace vo::render
