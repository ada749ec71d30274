// The shadow pass: the sun's depth map of the casters the front end fitted to the view, nearest
// the sun first, with a slope-scaled offset against acne. Casters that stood still lately go into
// a kept map. It is drawn again only when something drawn in it moved, changed or went, the
// light view-projection changed or face culling switched; a still caster needed now that it
// lacks (or the instances and runs of one it lacks) is drawn into it over what it holds. Depth is
// a minimum, so that map is what one drawing of all its casters would be. Casters that moved or changed within the last
// frames (the hero, monsters) and those whose shadow-pass program reads the time are drawn each
// frame over a copy of the kept map; only the texels where the copy differs from the kept map
// are copied back first, by a draw that reads the kept map before a top-up is drawn into it (the
// top-up then goes into both), so that it waits for nothing and runs on the rasterizer's threads
// among the other draws; a whole copy (after a redraw) is a blit. A redraw in a frame that draws
// moving casters draws them and the still ones straight into the live map instead, and the kept
// map takes those still casters over the next frames, a part a frame, while the fit holds them.
#include <algorithm>
#include <cmath>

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

// The far corner (x1, y1) of the rectangles and of `from`, whichever reaches further.
glm::ivec2 reach(const std::vector<PixelRect>& rects, glm::ivec2 from = glm::ivec2(0)) {
  for (const PixelRect& r : rects) from = glm::max(from, glm::ivec2(r.x1, r.y1));
  return from;
}

// A corner of a shadow map for drawing below `extent`, in halves of the map across each axis:
// what is drawn into the kept map (a top-up, a part of what it owes) lies anywhere in it, so
// finer corners would come in many sizes, and a corner of a size not made before costs the
// allocation of its colour buffer on the main thread (up to the map's texels: milliseconds for a
// 4096 map), far more than the tiles a finer corner saves (a 4096 map's 4096 tiles cost about
// 0.5 ms a scene).
glm::ivec2 coarse_corner(glm::ivec2 extent, int size) {
  const int half = size / 2;
  return {extent.x <= half ? half : size, extent.y <= half ? half : size};
}

// The live map's corner for its moving casters (below `moving`: from frame to frame they reach
// about as far, so the few corners of fine steps they take are kept) and a top-up drawn into it
// too (below `top_up`): when the top-up reaches past the moving casters' corner, the corner that
// holds both in halves of the map.
glm::ivec2 live_corner(glm::ivec2 moving, glm::ivec2 top_up, int size) {
  if (top_up.x <= moving.x && top_up.y <= moving.y) return moving;
  return coarse_corner(glm::max(moving, top_up), size);
}

// The texels of a `size` map under a world box, with two texels more on each side:
// rasterisation rounds, and the filter reads around a point. The light's projection is
// orthographic.
PixelRect texels_under(const Aabb& b, const glm::mat4& light_vp, int size) {
  const Aabb t = box_through(light_vp, b);
  PixelRect r{int(std::floor((t.lo.x * 0.5f + 0.5f) * float(size))) - 2,
              int(std::floor((t.lo.y * 0.5f + 0.5f) * float(size))) - 2,
              int(std::ceil((t.hi.x * 0.5f + 0.5f) * float(size))) + 2,
              int(std::ceil((t.hi.y * 0.5f + 0.5f) * float(size))) + 2};
  return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, size), std::min(r.y1, size)};
}

// A caster's track (Renderer::Impl::caster_tracks): its node and surface.
uint64_t track_id(const DrawItem& d) {
  Fnv64 id;
  id.i64(int64_t(reinterpret_cast<uintptr_t>(d.node)));
  id.i64(int64_t(d.surface));
  return id.h;
}

}  // namespace

uint64_t Renderer::Impl::pass_key(const DrawItem& d) {
  // Every caster of a fit is one of its candidates, whose keys split_moving put in their tracks.
  auto it = caster_tracks.find(track_id(d));
  if (it != caster_tracks.end() && it->second.seen == shadow_passes && it->second.node.get() == d.node)
    return it->second.key;
  bool animated = false;
  return caster_key(d, animated);
}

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

void Renderer::Impl::split_moving(const ShadowFit& fit) {
  ++shadow_passes;
  scratch_keys.clear();
  moving_keys.clear();
  for (const DrawItem& d : fit.candidates) {
    bool animated = false;
    const uint64_t key = caster_key(d, animated);
    scratch_keys.insert(key);
    CasterTrack& t = caster_tracks[track_id(d)];
    // A track whose node was freed belongs to no caster now: a new node at its address starts
    // afresh.
    if (t.seen != 0 && !t.node) t = CasterTrack{};
    if (t.seen == 0) t.node = Ref<VisualInstance3D>(const_cast<VisualInstance3D*>(d.node));
    if (t.seen != 0 && t.key != key) t.changed = shadow_passes;
    t.key = key;
    t.seen = shadow_passes;
    if (animated || (t.changed != 0 && shadow_passes - t.changed < kSettleFrames)) moving_keys.insert(key);
  }
  // Casters gone for a while are forgotten (a new node may take a freed one's address).
  if (shadow_passes % 256 == 0)
    std::erase_if(caster_tracks, [&](const auto& kv) { return shadow_passes - kv.second.seen > 256; });
  still_casters.clear();
  moving_casters.clear();
  for (const DrawItem& d : fit.casters) (moving_keys.count(pass_key(d)) ? moving_casters : still_casters).push_back(d);
}

Renderer::Impl::KeptMap Renderer::Impl::kept_map_state(const glm::mat4& light_vp,
                                                         const std::vector<DrawItem>& casters, int size) {
  ShadowCache& c = shadow_cache;
  top_up.clear();
  if (!c.valid || c.size != size || c.tex != shadow_tex || c.light_vp != light_vp ||
      c.face_culling != owner->face_culling)
    return KeptMap::Redraw;
  // Nothing drawn in the map moved, changed or went: every drawn key is among the candidates'
  // (scratch_keys, from split_moving).
  for (const auto& [key, drawn] : c.drawn)
    if (!scratch_keys.count(key)) return KeptMap::Redraw;
  // What is needed now and was not drawn: whole casters, their instances (drawn again with those
  // already in), their runs (only those lacking).
  for (const DrawItem& d : casters) {
    auto it = c.drawn.find(pass_key(d));
    if (it == c.drawn.end()) {
      top_up.push_back(d);
      continue;
    }
    const ShadowCache::Drawn& was = it->second;
    if (!was.all_instances && (!d.subset || !holds(was.instances, d.subset->indices))) {
      top_up.push_back(d);
      continue;
    }
    if (was.all_ranges) continue;
    if (!d.range_count) {
      top_up.push_back(d);
      continue;
    }
    need_ranges.assign(front.ranges().begin() + d.range_first, front.ranges().begin() + d.range_first + d.range_count);
    if (covers(was.ranges, need_ranges)) continue;
    missing_ranges.clear();
    runs_lacking(was.ranges, need_ranges, missing_ranges);
    DrawItem part = d;
    part.range_first = front.add_ranges(missing_ranges);
    part.range_count = uint32_t(missing_ranges.size());
    top_up.push_back(part);
  }
  return top_up.empty() ? KeptMap::Current : KeptMap::TopUp;
}

void Renderer::Impl::remember_shadow_map(const glm::mat4& light_vp, int size) {
  ShadowCache& c = shadow_cache;
  c.valid = true;
  c.size = size;
  c.face_culling = owner->face_culling;
  c.tex = shadow_tex;
  c.light_vp = light_vp;
  c.drawn.clear();
}

void Renderer::Impl::record_drawn(const std::vector<DrawItem>& casters) {
  for (const DrawItem& d : casters) {
    auto [it, fresh] = shadow_cache.drawn.try_emplace(pass_key(d));
    ShadowCache::Drawn& was = it->second;
    if (fresh) {
      was.all_instances = !d.subset;
      if (d.subset) was.instances = d.subset->indices;
      was.all_ranges = d.range_count == 0;
      if (d.range_count)
        was.ranges.assign(front.ranges().begin() + d.range_first,
                          front.ranges().begin() + d.range_first + d.range_count);
      continue;
    }
    if (!was.all_instances) {
      if (!d.subset) {
        was.all_instances = true;
        was.instances.clear();
      } else {
        std::vector<int> both;
        std::set_union(was.instances.begin(), was.instances.end(), d.subset->indices.begin(),
                       d.subset->indices.end(), std::back_inserter(both));
        was.instances = std::move(both);
      }
    }
    if (!was.all_ranges) {
      if (!d.range_count) {
        was.all_ranges = true;
        was.ranges.clear();
      } else {
        need_ranges.assign(front.ranges().begin() + d.range_first,
                           front.ranges().begin() + d.range_first + d.range_count);
        join_runs(was.ranges, need_ranges);
      }
    }
  }
}

void Renderer::Impl::keep_late(const std::vector<DrawItem>& casters) {
  for (const DrawItem& c : casters) {
    DrawItem& d = late_still.emplace_back(c);
    if (d.range_count) {
      const auto first = front.ranges().begin() + d.range_first;
      d.range_first = uint32_t(late_ranges.size());
      late_ranges.insert(late_ranges.end(), first, first + d.range_count);
    }
    if (d.subset) {
      MultiMeshInstance3D::InstanceSubset& copy = late_subsets.emplace_back();
      copy.indices = d.subset->indices;
      copy.runs = d.subset->runs;
      copy.revision = d.subset->revision;
      d.subset = &copy;
    }
  }
}

void Renderer::Impl::drop_late() {
  kept_map_late = false;
  late_next = 0;
  late_still.clear();
  late_ranges.clear();
  // A copy drawn without base instances took a buffer of its own.
  for (MultiMeshInstance3D::InstanceSubset& sub : late_subsets)
    if (sub.buffer.id) release_gpu(sub.buffer);
  late_subsets.clear();
}

const std::vector<DrawItem>& Renderer::Impl::late_items() {
  late_draw = late_still;
  for (DrawItem& d : late_draw) {
    if (!d.range_count) continue;
    need_ranges.assign(late_ranges.begin() + d.range_first, late_ranges.begin() + d.range_first + d.range_count);
    d.range_first = front.add_ranges(need_ranges);
  }
  return late_draw;
}

PixelRect Renderer::Impl::caster_rect(const DrawItem& d, const glm::mat4& light_vp, int size) {
  const Material* m = d.material;
  return texels_under(m && m->shader && m->shader->has_vertex() ? with_vertex_margin(d.box) : d.box, light_vp, size);
}

bool Renderer::Impl::runs_within(const DrawItem& d, const PixelRect& box, const glm::mat4& light_vp, int size,
                                 DrawItem& out) {
  if (d.multi) return false;
  const std::vector<MeshRun>& runs = d.mesh->runs(d.surface);
  if (runs.empty()) return false;
  const Material* m = d.material;
  const bool moved = m && m->shader && m->shader->has_vertex();
  // The stretches the item draws (all of its runs without a list of its own).
  drawn_ranges.clear();
  if (d.range_count)
    drawn_ranges.assign(front.ranges().begin() + d.range_first, front.ranges().begin() + d.range_first + d.range_count);
  else
    drawn_ranges.push_back({runs.front().first, runs.back().first + runs.back().count - runs.front().first, Aabb()});
  kept_ranges.clear();
  size_t k = 0;
  for (const MeshRun& r : runs) {
    const uint32_t end = r.first + r.count;
    while (k < drawn_ranges.size() && drawn_ranges[k].first + drawn_ranges[k].count <= r.first) ++k;
    if (k == drawn_ranges.size()) break;
    if (drawn_ranges[k].first >= end) continue;
    const Aabb world = box_through(d.model, r.box);
    if (!texels_under(moved ? with_vertex_margin(world) : world, light_vp, size).overlaps(box)) continue;
    // The parts of the run among the stretches drawn; touching ones join.
    for (size_t j = k; j < drawn_ranges.size() && drawn_ranges[j].first < end; ++j) {
      const uint32_t a = std::max(r.first, drawn_ranges[j].first);
      const uint32_t b = std::min(end, drawn_ranges[j].first + drawn_ranges[j].count);
      if (a >= b) continue;
      if (!kept_ranges.empty() && kept_ranges.back().first + kept_ranges.back().count == a)
        kept_ranges.back().count += b - a;
      else
        kept_ranges.push_back({a, b - a, Aabb()});
    }
  }
  out = d;
  out.range_first = front.add_ranges(kept_ranges);
  out.range_count = uint32_t(kept_ranges.size());
  return true;
}

void Renderer::Impl::caster_rects(const std::vector<DrawItem>& casters, const glm::mat4& light_vp, int size,
                                  std::vector<PixelRect>& out) {
  out.clear();
  for (const DrawItem& d : casters) {
    const PixelRect r = caster_rect(d, light_vp, size);
    if (!r.empty()) out.push_back(r);
  }
  // The parts of one caster (a hero's body and gear) lie in and over each other: their box takes
  // fewer texels than they do one by one.
  merge_rects(out, kMaxParts);
}

bool Renderer::Impl::use_depth_copy(GLuint src, int size) {
  Program* p = depth_copy_program();
  if (!p->id) return false;
  if (!depth_copy_sampler) {
    glGenSamplers(1, &depth_copy_sampler);
    glSamplerParameteri(depth_copy_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(depth_copy_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(depth_copy_sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glSamplerParameteri(depth_copy_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(depth_copy_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glUseProgram(p->id);
  bound_program = p->id;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, src);
  glBindSampler(0, depth_copy_sampler);
  p->set("SRC", 0);
  p->set("SIZE", glm::vec2(float(size)));
  glBindVertexArray(empty_vao);
  return true;
}

void Renderer::Impl::settle_sampled_shadow(int size) {
  if (!use_depth_copy(shadow_sample_tex, size)) return;
  const float none[4] = {0, 0, 0, 0};
  glUniform4fv(depth_copy_program()->loc("RECTS"), 1, none);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::Impl::copy_depth_rects(GLuint src, const std::vector<PixelRect>& rects, int size) {
  if (rects.empty() || !use_depth_copy(src, size)) return;
  Program* p = depth_copy_program();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_ALWAYS);
  for (size_t i = 0; i < rects.size(); i += kMaxParts) {
    const size_t n = std::min(kMaxParts, rects.size() - i);
    float r[4 * kMaxParts];
    for (size_t k = 0; k < n; ++k) {
      const PixelRect& q = rects[i + k];
      r[4 * k] = float(q.x0), r[4 * k + 1] = float(q.y0), r[4 * k + 2] = float(q.x1), r[4 * k + 3] = float(q.y1);
    }
    glUniform4fv(p->loc("RECTS"), GLsizei(n), r);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(6 * n));
    stats->draw_calls++;
  }
  glDepthFunc(GL_LESS);
  glBindSampler(0, 0);
}

void Renderer::Impl::shadow_pass(const ShadowFit& fit, const View& v, const LightSetup& ls, int size) {
  ensure_shadow(size);
  split_moving(fit);
  auto begin_depth = [&](GLuint fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    begin_pass();
  };
  auto draw_casters = [&](const std::vector<DrawItem>& casters) {
    for (const DrawItem& d : casters) draw_item(d, v, ls, true, fit.light_vp);
  };
  shadow_sample_tex = shadow_tex;
  KeptMap state = kept_map_state(fit.light_vp, still_casters, size);
  if (state == KeptMap::TopUp && !owner->shadow_top_ups) state = KeptMap::Redraw;
  if (state == KeptMap::Redraw && !moving_casters.empty() && owner->shadow_direct_redraws) {
    // The still and the moving casters straight into the map sampled now: one drawing of the
    // casters, no copy. The kept map owes those still casters; the next frames draw them into it
    // a part a frame while the fit holds them.
    upload_drawn(still_casters, true);
    upload_drawn(moving_casters, true);
    ensure_live_shadow(size);
    begin_depth(shadow_live_fbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    draw_casters(still_casters);
    draw_casters(moving_casters);
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats->shadow_maps_drawn++;
    ++kept_map_draws;
    live_map_base = kept_map_draws;
    remember_shadow_map(fit.light_vp, size);
    record_drawn(still_casters);
    drop_late();
    kept_map_late = true;
    keep_late(still_casters);
    caster_rects(moving_casters, fit.light_vp, size, live_rects);
    stats->shadow_moving_casters += int(moving_casters.size());
    shadow_sample_tex = shadow_live_tex;
    return;
  }
  if (kept_map_late && state != KeptMap::Redraw) {
    // The live map is sampled until the kept map holds all it owes. Where the last moving casters
    // were, the live map is cleared and takes the owed casters that reach there again; a top-up
    // goes into it whole (and is owed by the kept map too); then the moving casters.
    if (state == KeptMap::TopUp) keep_late(top_up);
    const std::vector<DrawItem>& owed = late_items();
    upload_drawn(owed, true);
    upload_drawn(moving_casters, true);
    // All of it lies in the last moving casters' box, the top-up's rectangles and the moving
    // casters' own: the live map's corner that holds them.
    caster_rects(moving_casters, fit.light_vp, size, moving_rects);
    glm::ivec2 extent = reach(live_rects, reach(moving_rects));
    if (state == KeptMap::TopUp) {
      caster_rects(top_up, fit.light_vp, size, top_up_rects);
      extent = live_corner(extent, reach(top_up_rects), size);
    }
    begin_depth(corner_fbo(shadow_live_tex, shadow_live_fbo, extent, size));
    if (!live_rects.empty()) {
      const PixelRect b = bounds(live_rects);
      glEnable(GL_SCISSOR_TEST);
      glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
      glClear(GL_DEPTH_BUFFER_BIT);
      // A mesh grouped column by column takes only its runs that reach the box: the others
      // would write no texel inside the scissor.
      for (const DrawItem& d : owed) {
        if (!caster_rect(d, fit.light_vp, size).overlaps(b)) continue;
        DrawItem part;
        if (!runs_within(d, b, fit.light_vp, size, part))
          draw_item(d, v, ls, true, fit.light_vp);
        else if (part.range_count)
          draw_item(part, v, ls, true, fit.light_vp);
      }
      glDisable(GL_SCISSOR_TEST);
    }
    if (state == KeptMap::TopUp) {
      for (size_t i = owed.size() - top_up.size(); i < owed.size(); ++i) draw_item(owed[i], v, ls, true, fit.light_vp);
      record_drawn(top_up);
      stats->shadow_maps_topped_up++;
    } else {
      stats->shadow_maps_kept++;
    }
    draw_casters(moving_casters);
    live_rects.swap(moving_rects);
    stats->shadow_moving_casters += int(moving_casters.size());
    shadow_sample_tex = shadow_live_tex;
    // This frame's part of the kept map: the owed casters in order, about an equal share of the
    // texels they cover a frame.
    double total = 0, done = 0;
    for (size_t i = 0; i < owed.size(); ++i) {
      const PixelRect r = caster_rect(owed[i], fit.light_vp, size);
      const double area = r.empty() ? 0.0 : double(r.x1 - r.x0) * double(r.y1 - r.y0);
      total += area;
      if (i < late_next) done += area;
    }
    const double until = std::min(total, done + total / double(kLateParts));
    size_t end = late_next;
    glm::ivec2 part_extent(0);
    while (end < owed.size() && (done < until || end + 1 == owed.size() || total == 0)) {
      const PixelRect r = caster_rect(owed[end++], fit.light_vp, size);
      done += r.empty() ? 0.0 : double(r.x1 - r.x0) * double(r.y1 - r.y0);
      part_extent = glm::max(part_extent, glm::ivec2(r.x1, r.y1));
    }
    // The first part clears the whole map; the others draw in the corner that holds them.
    begin_depth(late_next == 0 ? shadow_fbo : corner_fbo(shadow_tex, shadow_fbo, coarse_corner(part_extent, size), size));
    if (late_next == 0) glClear(GL_DEPTH_BUFFER_BIT);
    for (; late_next < end; ++late_next) draw_item(owed[late_next], v, ls, true, fit.light_vp);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (late_next == owed.size()) {
      // The kept map holds what it owed; the live map is it with the moving casters over it.
      drop_late();
      live_map_base = kept_map_draws;
      stats->shadow_maps_drawn_late++;
    }
    return;
  }
  if (kept_map_late) drop_late();
  if (state != KeptMap::Current) upload_drawn(state == KeptMap::TopUp ? top_up : still_casters, true);
  upload_drawn(moving_casters, true);
  // The live map takes the kept map's texels where they differ (the last moving casters' and
  // top-ups' rectangles) through a copy draw before a top-up is drawn into the kept map: reading
  // a map whose drawing is done waits for nothing, and the top-up is then drawn into the live map
  // as well, by the same draws, so the live map comes out as the copy of the kept map with the
  // moving casters over it. A whole copy (after a redraw, or into a live map made from an older
  // kept map) is a blit: a plain copy of memory costs less than a draw over every texel.
  const bool live = !moving_casters.empty();
  const bool early = live && state != KeptMap::Redraw && owner->shadow_copy_draws && depth_copy_program()->id;
  if (live) caster_rects(moving_casters, fit.light_vp, size, moving_rects);
  if (state == KeptMap::TopUp) caster_rects(top_up, fit.light_vp, size, top_up_rects);
  GLuint live_fbo = 0;
  auto copy_into_live = [&] {
    ensure_live_shadow(size);
    const bool whole = live_map_base != kept_map_draws;
    live_map_base = kept_map_draws;
    if (early && !whole) {
      // What this frame draws into the live map lies in the rectangles copied back, the moving
      // casters' and a top-up's: a frame buffer of the corner that holds them serves.
      glm::ivec2 extent = reach(live_rects, reach(moving_rects));
      if (state == KeptMap::TopUp) extent = live_corner(extent, reach(top_up_rects), size);
      live_fbo = corner_fbo(shadow_live_tex, shadow_live_fbo, extent, size);
      glBindFramebuffer(GL_FRAMEBUFFER, live_fbo);
      glViewport(0, 0, size, size);
      copy_depth_rects(shadow_tex, live_rects, size);
      return;
    }
    live_fbo = shadow_live_fbo;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadow_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_live_fbo);
    auto blit = [&](const PixelRect& r) {
      glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    };
    if (whole) {
      blit({0, 0, size, size});
    } else {
      for (const PixelRect& r : live_rects) blit(r);
    }
  };
  if (early) copy_into_live();
  const std::vector<DrawItem>* also_live = nullptr;  // the top-up, drawn into the live map too
  if (state == KeptMap::Current) {
    stats->shadow_maps_kept++;
  } else if (state == KeptMap::TopUp) {
    // A top-up draws within its casters' rectangles: the kept map's corner that holds them.
    begin_depth(corner_fbo(shadow_tex, shadow_fbo, coarse_corner(reach(top_up_rects), size), size));
    draw_casters(top_up);
    stats->shadow_maps_topped_up++;
    record_drawn(top_up);
    if (early) {
      also_live = &top_up;
    } else {
      // The live map takes those texels from the kept map when it is next drawn.
      live_rects.insert(live_rects.end(), top_up_rects.begin(), top_up_rects.end());
      merge_rects(live_rects, kMaxParts);
    }
  } else {
    begin_depth(shadow_fbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    draw_casters(still_casters);
    stats->shadow_maps_drawn++;
    ++kept_map_draws;
    remember_shadow_map(fit.light_vp, size);
    record_drawn(still_casters);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (!live) return;
  if (!early) copy_into_live();
  live_rects.swap(moving_rects);
  begin_depth(live_fbo);
  if (also_live) draw_casters(*also_live);
  draw_casters(moving_casters);
  glDisable(GL_POLYGON_OFFSET_FILL);
  stats->shadow_moving_casters += int(moving_casters.size());
  shadow_sample_tex = shadow_live_tex;
}

}  // namespace vo::render
