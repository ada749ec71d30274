// The shadow pass: the sun's depth map of the casters the front end fitted to the view, nearest
// the sun first, with a slope-scaled offset against acne. A map that still holds everything the
// view needs is kept: same light view-projection, every caster needed now drawn in it (with at
// least the instances and runs needed now), and nothing drawn in it moved, changed or gone.
// Casters whose shadow-pass program reads the time are redrawn every frame.
#include <algorithm>

#include "core/hash.h"
#include "platform/render/gl_impl.h"

namespace vo::render {

namespace {

// Whether the sorted index list `a` holds every index of the sorted list `b`.
bool holds(const std::vector<int>& a, const std::vector<int>& b) {
  return std::includes(a.begin(), a.end(), b.begin(), b.end());
}

// Whether the stretches `have` (ascending, not overlapping) cover every stretch of `need`.
bool covers(const std::vector<MeshRun>& have, const std::vector<MeshRun>& need) {
  size_t k = 0;
  for (const MeshRun& n : need) {
    while (k < have.size() && have[k].first + have[k].count <= n.first) ++k;
    if (k == have.size() || have[k].first > n.first || have[k].first + have[k].count < n.first + n.count)
      return false;
  }
  return true;
}

}  // namespace

uint64_t Renderer::Impl::caster_key(const DrawItem& d, bool& animated) {
  static const Material kDefault;
  const Material& m = d.material ? *d.material : kDefault;
  Fnv64 h;
  auto ptr = [&](const void* p) { h.i64(int64_t(reinterpret_cast<uintptr_t>(p))); };
  ptr(d.mesh);
  h.i64(int64_t(d.mesh->revision()));
  h.i64(int64_t(d.surface));
  h.bytes(glm::value_ptr(d.model), sizeof(glm::mat4));
  ptr(d.multi);
  if (d.multi) {
    h.i64(int64_t(d.multi->revision()));
    h.i32(d.multi->drawn_count());
  }
  ptr(d.material);
  h.bytes(glm::value_ptr(m.albedo), sizeof(glm::vec4));
  h.u8(uint8_t(m.double_sided) | uint8_t(m.alpha_scissor) << 1 | uint8_t(m.vertex_color) << 2);
  ptr(m.texture.get());
  if (m.texture) h.i64(int64_t(m.texture->revision()));
  // The material's values that the shadow-pass program reads (the compiler drops the others).
  Program* p = surface_program(m, d.multi != nullptr, d.multi && d.multi->use_colors, true);
  ptr(p);
  if (p->id && p->loc("VO_TIME") >= 0) animated = true;
  for (const auto& [name, value] : m.params.items()) {
    if (!p->id || p->loc(name) < 0) continue;
    h.text(name);
    std::visit(
        [&](auto&& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, TextureRef>) {
            ptr(v.get());
            if (v) h.i64(int64_t(v->revision()));
          } else {
            h.bytes(&v, sizeof v);
          }
        },
        value);
  }
  return h.h;
}

bool Renderer::Impl::shadow_map_current(const ShadowFit& fit, const std::vector<DrawItem>& candidates, int size) {
  ShadowCache& c = shadow_cache;
  if (!c.valid || c.size != size || c.tex != shadow_tex || c.light_vp != fit.light_vp) return false;
  // Nothing drawn in the map moved, changed or went: every drawn key is among the candidates.
  scratch_keys.clear();
  bool animated = false;
  for (const DrawItem& d : candidates) scratch_keys.insert(caster_key(d, animated));
  if (animated) return false;
  for (const auto& [key, drawn] : c.drawn)
    if (!scratch_keys.count(key)) return false;
  // Everything needed now was drawn, with enough of its instances and runs.
  for (const DrawItem& d : fit.casters) {
    const uint64_t key = caster_key(d, animated);
    auto it = c.drawn.find(key);
    if (it == c.drawn.end()) return false;
    const ShadowCache::Drawn& was = it->second;
    if (!was.all_instances && (!d.subset || !holds(was.instances, d.subset->indices))) return false;
    if (!was.all_ranges) {
      if (!d.range_count) return false;
      need_ranges.assign(front.ranges().begin() + d.range_first, front.ranges().begin() + d.range_first + d.range_count);
      if (!covers(was.ranges, need_ranges)) return false;
    }
  }
  return !animated;
}

void Renderer::Impl::remember_shadow_map(const ShadowFit& fit, int size) {
  ShadowCache& c = shadow_cache;
  c.valid = true;
  c.size = size;
  c.tex = shadow_tex;
  c.light_vp = fit.light_vp;
  c.drawn.clear();
  bool animated = false;
  for (const DrawItem& d : fit.casters) {
    ShadowCache::Drawn& was = c.drawn[caster_key(d, animated)];
    was.all_instances = !d.subset;
    if (d.subset) was.instances = d.subset->indices;
    was.all_ranges = d.range_count == 0;
    if (d.range_count)
      was.ranges.assign(front.ranges().begin() + d.range_first, front.ranges().begin() + d.range_first + d.range_count);
  }
}

void Renderer::Impl::shadow_pass(const ShadowFit& fit, const std::vector<DrawItem>& candidates, const View& v,
                                 const LightSetup& ls, int size) {
  ensure_shadow(size);
  if (shadow_map_current(fit, candidates, size)) {
    stats->shadow_maps_kept++;
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  begin_pass();
  for (const DrawItem& d : fit.casters) draw_item(d, v, ls, true, fit.light_vp);
  glDisable(GL_POLYGON_OFFSET_FILL);
  stats->shadow_maps_drawn++;
  remember_shadow_map(fit, size);
}

}  // namespace vo::render
