/*
 * Implements the render nodes' own logic, apart from any drawing: choosing materials, keeping
 * per-instance data, camera mathematics, light fading and reading targets back. Edits to a
 * multi-mesh raise its revision, by which cached bounds and other derived data can tell that they
 * are stale. The camera's pixel functions both build on projection_matrix and view_matrix, so
 * picking and projecting agree with each other. Targets reach pixels only through the current
 * renderer and give an empty picture without one.
 */
#include "platform/render/nodes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/renderer.h"

namespace vo::render {

// --- mesh instances ----------------------------------------------------------------------------

void MeshInstance3D::set_surface_override(size_t i, MaterialRef m) {
  // Setting index 2 on an empty list grows it to three; the null entries in the gap count as "no
  // override" in material_for.
  if (surface_overrides.size() <= i) surface_overrides.resize(i + 1);
  surface_overrides[i] = std::move(m);
}

MaterialRef MeshInstance3D::material_for(size_t surface) const {
  // One default material shared by every caller that falls through, so changing it through a
  // returned reference would alter all of them.
  static const MaterialRef kWhite = std::make_shared<Material>();
  if (material_override) return material_override;
  if (surface < surface_overrides.size() && surface_overrides[surface]) return surface_overrides[surface];
  if (mesh && surface < mesh->surface_count() && mesh->surface(surface).material)
    return mesh->surface(surface).material;
  return kWhite;
}

MultiMeshInstance3D::~MultiMeshInstance3D() {
  release_gpu(gpu_buffer);
  release_gpu(gpu_block_buffer);
  for (auto& s : gpu_subsets) release_gpu(s.buffer);
}

// Existing instances keep their values when the count grows; new ones start as identity and white.
// Both arrays must stay the same length, as one index serves both.
void MultiMeshInstance3D::set_instance_count(int n) {
  n = std::max(0, n);
  transforms_.resize(size_t(n), glm::mat4(1.0f));
  colors_.resize(size_t(n), glm::vec4(1.0f));
  ++revision_;
}

int MultiMeshInstance3D::drawn_count() const {
  const int n = instance_count();
  return visible_count_ < 0 ? n : std::min(visible_count_, n);
}

void MultiMeshInstance3D::set_instance_transform(int i, const glm::mat4& m) {
  if (i < 0 || i >= instance_count()) return;
  transforms_[size_t(i)] = m;
  ++revision_;
}

void MultiMeshInstance3D::set_instance_color(int i, glm::vec4 c) {
  if (i < 0 || i >= instance_count()) return;
  colors_[size_t(i)] = c;
  ++revision_;
}

Aabb MultiMeshInstance3D::aabb() const {
  if (!mesh) return {};
  // Mixes everything the bounds depend on into one key; visible_count_ + 1 turns the "all" value
  // -1 into 0. The mesh pointer is compared separately, since two meshes may share a revision.
  const uint64_t key = revision_ * 1000003u ^ uint64_t(visible_count_ + 1) * 7919u ^ mesh->revision();
  if (aabb_key_ == key && aabb_mesh_ == mesh.get()) return aabb_;
  Aabb box;
  for (int i = 0; i < drawn_count(); ++i) box.merge(mesh->aabb().transformed(transforms_[size_t(i)]));
  aabb_ = box;
  aabb_key_ = key;
  aabb_mesh_ = mesh.get();
  return box;
}

// --- cameras -----------------------------------------------------------------------------------

namespace {
void clear_current(Node* n, const Camera3D* keep) {
  if (auto* c = dynamic_cast<Camera3D*>(n); c && c != keep) c->current = false;
  for (auto& ch : n->children()) clear_current(ch.get(), keep);
}
}  // namespace

void Camera3D::make_current(RenderTarget* target) {
  // A target keeps its own camera reference, so the tree's current mark is left alone in this
  // case.
  if (target) {
    target->set_camera(this);
    return;
  }
  if (tree()) clear_current(tree()->root(), this);  // one current camera per tree
  current = true;
}

glm::mat4 Camera3D::view_matrix() const { return glm::inverse(global_transform()); }

glm::mat4 Camera3D::projection_matrix(float aspect) const {
  aspect = aspect > 0.0f ? aspect : 1.0f;
  glm::mat4 p;
  if (projection == Projection::Orthographic) {
    // Size 10 at aspect 2 gives half extents 5 and 10; an h_offset of 1 then moves the horizontal
    // range to -9..11.
    const float h = size * 0.5f, w = h * aspect;
    p = glm::ortho(-w + h_offset, w + h_offset, -h + v_offset, h + v_offset, near, far);
  } else {
    // A perspective near plane of 0 would collapse all depths to one value, hence the floor.
    p = glm::perspective(glm::radians(fov_deg), aspect, std::max(near, 1e-4f), far);
    // Offsets shift the picture by world units at unit distance.
    p[2][0] -= h_offset;
    p[2][1] -= v_offset;
  }
  return p;
}

void Camera3D::pixel_ray(glm::vec2 pixel, glm::ivec2 sz, glm::vec3* origin, glm::vec3* dir) const {
  sz = glm::max(sz, glm::ivec2(1));
  // Maps pixels to -1..1 with y turned upwards: in a 200 x 100 picture, (50, 25) becomes (-0.5,
  // 0.5). Whole numbers are pixel corners; add 0.5 for a centre.
  const glm::vec2 ndc{pixel.x / float(sz.x) * 2.0f - 1.0f, 1.0f - pixel.y / float(sz.y) * 2.0f};
  const glm::mat4 inv = glm::inverse(projection_matrix(float(sz.x) / float(sz.y)) * view_matrix());
  // Unprojects the same point on the near (-1) and far (1) planes. Taking the direction between
  // them works for both projections, though orthographic rays don't meet at the camera.
  glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
  glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
  if (origin) *origin = pa;
  if (dir) *dir = glm::normalize(pb - pa);
}

glm::vec2 Camera3D::world_to_pixel(glm::vec3 p, glm::ivec2 sz) const {
  sz = glm::max(sz, glm::ivec2(1));
  glm::vec4 c = projection_matrix(float(sz.x) / float(sz.y)) * view_matrix() * glm::vec4(p, 1.0f);
  // The guard only avoids dividing by zero. A point behind a perspective camera has negative w and
  // still yields a pixel, so callers that care must check for that themselves.
  glm::vec3 n = glm::vec3(c) / (std::abs(c.w) > 1e-8f ? c.w : 1e-8f);
  return {(n.x * 0.5f + 0.5f) * float(sz.x), (0.5f - n.y * 0.5f) * float(sz.y)};
}

// --- lights ------------------------------------------------------------------------------------

float PointLight3D::fade_factor(glm::vec3 camera_pos) const {
  if (!distance_fade) return 1.0f;
  const float d = glm::length(global_position() - camera_pos);
  if (d <= fade_begin) return 1.0f;
  // No fade length means a hard cut at fade_begin, and keeps the division below from being by
  // zero.
  if (fade_length <= 0.0f) return 0.0f;
  // With fade_begin 40 and fade_length 10, a camera 45 away gets 0.5.
  return std::clamp(1.0f - (d - fade_begin) / fade_length, 0.0f, 1.0f);
}

// --- render targets ----------------------------------------------------------------------------

RenderTarget::RenderTarget(std::string name, glm::ivec2 size) : Node(std::move(name)) {
  add_kind_bits(kKind);
  set_size(size);
}

RenderTarget::~RenderTarget() {
  if (texture_) texture_->set_external(0, {0, 0});  // the GL picture goes with the target
}

TextureRef RenderTarget::texture() {
  if (!texture_) texture_ = Texture::from_image(Image(1, 1, {255, 255, 255, 255}), false);
  return texture_;
}

// At least 1 x 1, so aspect ratios taken from the size never divide by zero.
void RenderTarget::set_size(glm::ivec2 s) { size_ = glm::clamp(s, glm::ivec2(1), glm::ivec2(16384)); }

Image RenderTarget::read_picture() {
  Renderer* r = Renderer::current();
  return r ? r->read_back(*this) : Image();
}

float RenderTarget::average_luminance(int grid) {
  Image img = read_picture();
  if (img.empty() || grid < 1) return 0.0f;
  double sum = 0.0;
  int n = 0;
  for (int j = 1; j <= grid; ++j)
    for (int i = 1; i <= grid; ++i) {
      // Dividing by grid + 1 keeps samples off the borders: 64 pixels and grid 7 give columns 8,
      // 16 ... 56.
      const glm::vec4 c = img.pixelf(img.width * i / (grid + 1), img.height * j / (grid + 1));
      // Rec. 709 weights, which add up to 1, applied to the stored values without making them
      // linear.
      sum += 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
      ++n;
    }
  return float(sum / n);
}

}  // namespace vo::render
