#include "platform/render/front_end.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/renderer.h"

namespace vo::render {

namespace {

void collect(Node* n, SceneData& sd, bool is_root) {
  // Kind bits, not casts: this walk runs over the whole world every frame.
  const uint32_t k = n->kind_bits();
  if (!is_root && (k & RenderTarget::kKind) && static_cast<RenderTarget*>(n)->own_world) return;
  if (auto* n3 = n->spatial() ? static_cast<Node3D*>(n) : nullptr) {
    if (!n3->visible()) return;
    if (k & VisualInstance3D::kKind) {
      sd.visuals.push_back(static_cast<VisualInstance3D*>(n));
    } else if (k & DirectionalLight3D::kKind) {
      sd.suns.push_back(static_cast<DirectionalLight3D*>(n));
    } else if (k & PointLight3D::kKind) {
      sd.points.push_back(static_cast<PointLight3D*>(n));
    } else if (k & Camera3D::kKind) {
      auto* cam = static_cast<Camera3D*>(n);
      if (cam->current && !sd.current_camera) sd.current_camera = cam;
    }
  } else if (k & WorldEnvironment::kKind) {
    auto* we = static_cast<WorldEnvironment*>(n);
    if (!sd.env && we->environment) sd.env = we->environment.get();
  }
  for (auto& c : n->children()) collect(c.get(), sd, false);
}

void set_bounds(DrawItem& it, const Aabb& box) {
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

int priority(const DrawItem& it) { return it.material ? it.material->render_priority : 0; }

}  // namespace

View view_of(const Camera3D& cam, glm::ivec2 size) {
  View v;
  v.size = size;
  v.view = cam.view_matrix();
  v.proj = cam.projection_matrix(float(size.x) / float(size.y));
  v.near = cam.near;
  v.far = cam.far;
  const glm::mat4 cw = cam.global_transform();
  v.cam_pos = glm::vec3(cw[3]);
  v.cam_fwd = -glm::normalize(glm::vec3(cw[2]));
  v.cam_right = glm::normalize(glm::vec3(cw[0]));
  v.cam_up = glm::normalize(glm::vec3(cw[1]));
  return v;
}

void collect_scene(Node* root, SceneData& sd) { collect(root, sd, true); }

void build_items(const SceneData& sd, Camera3D* cam, const View& v, std::vector<DrawItem>& items) {
  for (VisualInstance3D* n : sd.visuals) {
    if (cam && (n->layers & cam->cull_mask) == 0) continue;
    n->prepare_draw(cam, v.size);
    if (auto* mi = node_as<MeshInstance3D>(n)) {
      if (mi->mesh) {
        const glm::mat4 m = glm::scale(mi->global_transform(), glm::vec3(mi->draw_scale));
        for (size_t i = 0; i < mi->mesh->surface_count(); ++i) {
          if (mi->mesh->surface(i).data.empty()) continue;
          DrawItem it;
          it.node = n;
          it.mesh = mi->mesh.get();
          it.surface = i;
          it.material = mi->material_for(i).get();
          it.model = m;
          it.cast_shadow = mi->cast_shadow;
          set_bounds(it, mi->mesh->aabb().transformed(m));
          items.push_back(it);
        }
      }
    } else if (auto* mm = node_as<MultiMeshInstance3D>(n)) {
      if (mm->mesh && mm->drawn_count() > 0) {
        const glm::mat4 m = glm::scale(mm->global_transform(), glm::vec3(mm->draw_scale));
        const Aabb box = mm->aabb().transformed(m);
        for (size_t i = 0; i < mm->mesh->surface_count(); ++i) {
          if (mm->mesh->surface(i).data.empty()) continue;
          DrawItem it;
          it.node = n;
          it.mesh = mm->mesh.get();
          it.surface = i;
          it.material =
              mm->material_override ? mm->material_override.get() : mm->mesh->surface(i).material.get();
          it.model = m;
          it.multi = mm;
          it.instances = mm->drawn_count();
          it.cast_shadow = mm->cast_shadow;
          set_bounds(it, box);
          items.push_back(it);
        }
      }
    }
  }
  for (auto& it : items) it.depth = glm::dot(it.center - v.cam_pos, v.cam_fwd);
}

void sort_opaque(std::vector<DrawItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (priority(a) != priority(b)) return priority(a) < priority(b);
    return a.depth < b.depth;
  });
}

void sort_blended(std::vector<DrawItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (priority(a) != priority(b)) return priority(a) < priority(b);
    return a.depth > b.depth;
  });
}

void sort_screen(std::vector<DrawItem>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const DrawItem& a, const DrawItem& b) { return priority(a) < priority(b); });
}

namespace {
PixelRect box(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
}  // namespace

PixelRect bounds(const std::vector<PixelRect>& rects) {
  PixelRect all = rects[0];
  for (const PixelRect& r : rects) all = box(all, r);
  return all;
}

void merge_rects(std::vector<PixelRect>& rects, size_t max_rects) {
  auto meet = [](const PixelRect& a, const PixelRect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
  };
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (!meet(rects[i], rects[j])) continue;
        rects[i] = box(rects[i], rects[j]);
        rects.erase(rects.begin() + std::ptrdiff_t(j));
        merged = true;
        break;
      }
  }
  if (rects.size() <= max_rects) return;
  rects.assign(1, bounds(rects));
}

bool screen_rects(const VisibleSets& sets, const View& v, int margin, size_t max_rects, std::vector<PixelRect>& out) {
  out.clear();
  if (!sets.screen.empty()) return false;
  const glm::mat4 vp = v.proj * v.view;
  auto add_item = [&](const DrawItem& it) {
    const Material* m = it.material;
    if (it.multi || (m && m->shader && m->shader->has_vertex())) return false;
    const Aabb& mb = it.mesh->aabb();
    if (!mb.valid) return false;
    glm::vec3 pts[8];
    int n = 0;
    if (m && m->billboard) {
      // The quad the billboard's vertex code builds: the mesh's x and y along the camera's right
      // and up, scaled by the length of the model's axes, around the model's origin.
      const glm::vec3 origin(it.model[3]);
      const glm::vec2 scale(glm::length(glm::vec3(it.model[0])), glm::length(glm::vec3(it.model[1])));
      for (int k = 0; k < 4; ++k) {
        const float x = (k & 1) ? mb.hi.x : mb.lo.x, y = (k & 2) ? mb.hi.y : mb.lo.y;
        pts[n++] = origin + (v.cam_right * x * scale.x + v.cam_up * y * scale.y) * v.billboard_scale;
      }
    } else {
      for (int k = 0; k < 8; ++k)
        pts[n++] = {(k & 1) ? it.box.hi.x : it.box.lo.x, (k & 2) ? it.box.hi.y : it.box.lo.y,
                    (k & 4) ? it.box.hi.z : it.box.lo.z};
    }
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int k = 0; k < n; ++k) {
      const glm::vec4 c = vp * glm::vec4(pts[k], 1.0f);
      if (c.w <= 1e-6f) return false;
      const glm::vec2 px = (glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(v.size);
      lo = glm::min(lo, px);
      hi = glm::max(hi, px);
    }
    PixelRect r{int(std::floor(lo.x)) - margin, int(std::floor(lo.y)) - margin, int(std::ceil(hi.x)) + margin,
                int(std::ceil(hi.y)) + margin};
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, v.size.x);
    r.y1 = std::min(r.y1, v.size.y);
    if (!r.empty()) out.push_back(r);
    return true;
  };
  for (const std::vector<DrawItem>* list : {&sets.opaque, &sets.blended})
    for (const DrawItem& it : *list)
      if (!add_item(it)) return false;
  // Merged until no two overlap or touch: a part drawn twice would be blended twice.
  merge_rects(out, max_rects);
  return true;
}

void runs_lacking(const std::vector<MeshRun>& have, const std::vector<MeshRun>& need, std::vector<MeshRun>& out) {
  size_t k = 0;
  for (const MeshRun& n : need) {
    uint32_t at = n.first;
    const uint32_t end = n.first + n.count;
    while (k < have.size() && have[k].first + have[k].count <= at) ++k;
    for (size_t j = k; j < have.size() && have[j].first < end && at < end; ++j) {
      if (have[j].first > at) out.push_back({at, have[j].first - at, Aabb()});
      at = std::max(at, have[j].first + have[j].count);
    }
    if (at < end) out.push_back({at, end - at, Aabb()});
  }
}

void join_runs(std::vector<MeshRun>& a, const std::vector<MeshRun>& b) {
  std::vector<MeshRun> all;
  all.reserve(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all),
             [](const MeshRun& x, const MeshRun& y) { return x.first < y.first; });
  a.clear();
  for (const MeshRun& r : all) {
    if (!a.empty() && a.back().first + a.back().count >= r.first)
      a.back().count = std::max(a.back().first + a.back().count, r.first + r.count) - a.back().first;
    else
      a.push_back({r.first, r.count, Aabb()});
  }
}

template <class SideOf>
bool FrontEnd::cull_instances(DrawItem& it, int slot, const glm::mat4& space, SideOf side, FrameStats& stats) {
  MultiMeshInstance3D& mm = *it.multi;
  const Aabb& mb = it.mesh->aabb();
  if (!mb.valid) return true;
  const uint64_t key = mm.revision() * 1000003u ^ it.mesh->revision() * 7919u ^ uint64_t(it.instances);
  std::vector<Aabb>& boxes = mm.gpu_instance_boxes;
  constexpr int kBlock = MultiMeshInstance3D::kInstanceBlock;
  std::vector<Aabb>& blocks = mm.gpu_block_boxes;
  std::vector<int>& order = mm.gpu_block_order;
  if (mm.gpu_instance_boxes_key != key || int(boxes.size()) != it.instances) {
    boxes.resize(size_t(it.instances));
    Aabb all;
    for (int i = 0; i < it.instances; ++i) {
      boxes[size_t(i)] = box_through(mm.instance_transform(i), mb);
      all.merge(boxes[size_t(i)]);
    }
    // Neighbours first: the instances by the Z-order of their centres across x and z, so that a
    // block covers a small patch however the batch stores its instances.
    std::vector<std::pair<uint32_t, int>> cells(size_t(it.instances));
    const glm::vec3 span = glm::max(all.hi - all.lo, glm::vec3(1e-6f));
    auto spread = [](uint32_t v) {  // 16 bits to every other bit of 32
      v = (v | (v << 8)) & 0x00FF00FFu;
      v = (v | (v << 4)) & 0x0F0F0F0Fu;
      v = (v | (v << 2)) & 0x33333333u;
      return (v | (v << 1)) & 0x55555555u;
    };
    for (int i = 0; i < it.instances; ++i) {
      const glm::vec3 t = glm::clamp((boxes[size_t(i)].center() - all.lo) / span, 0.0f, 1.0f) * 65535.0f;
      cells[size_t(i)] = {spread(uint32_t(t.x)) | spread(uint32_t(t.z)) << 1, i};
    }
    std::sort(cells.begin(), cells.end());
    order.resize(size_t(it.instances));
    blocks.assign(size_t((it.instances + kBlock - 1) / kBlock), Aabb());
    for (int k = 0; k < it.instances; ++k) {
      order[size_t(k)] = cells[size_t(k)].second;
      blocks[size_t(k / kBlock)].merge(boxes[size_t(order[size_t(k)])]);
    }
    // The boxes in that order too, so that the tests below read them one after another.
    std::vector<Aabb> in_order(boxes.size());
    for (int k = 0; k < it.instances; ++k) in_order[size_t(k)] = boxes[size_t(order[size_t(k)])];
    boxes = std::move(in_order);
    mm.gpu_instance_boxes_key = key;
    ++mm.gpu_block_serial;
  }
  // A block wholly inside (or outside) holds only instances inside (or outside): the pass's tests
  // give a box within another the same answer when the larger one is Inside or Outside. The
  // block's box is grown a little so that rounding cannot put an instance past it. The instances
  // kept are marked, then listed in the batch's own order.
  // Runs of kBlock blocks are tested first the same way. The instances kept are also listed as
  // runs of that order, joined across gaps of up to kRunGap instances.
  std::vector<uint8_t>& kept = scratch_marks_;
  kept.assign(size_t(it.instances), 0);
  size_t kept_count = 0;
  std::vector<MultiMeshInstance3D::InstanceRun>& runs = scratch_runs_;
  runs.clear();
  auto keep_run = [&](int first, int count) {
    if (!runs.empty() && first - (runs.back().first + runs.back().count) <= kRunGap)
      runs.back().count = first + count - runs.back().first;
    else
      runs.push_back({first, count});
  };
  auto side_of_blocks = [&](int b0, int b1) {
    Aabb box;
    for (int b = b0; b < b1; ++b) box.merge(blocks[size_t(b)]);
    Aabb around = box_through(space, box);
    around.lo -= 0.01f;
    around.hi += 0.01f;
    return side(around);
  };
  const int nblocks = int(blocks.size());
  for (int r = 0; r < nblocks; r += kBlock) {
    const int rend = std::min(nblocks, r + kBlock);
    const Frustum::Side run = rend - r > 1 ? side_of_blocks(r, rend) : Frustum::Partly;
    if (run == Frustum::Outside) continue;
    for (int b = r; b < rend; ++b) {
      const int first = b * kBlock, last = std::min(it.instances, first + kBlock);
      const Frustum::Side whole = run == Frustum::Inside ? Frustum::Inside : side_of_blocks(b, b + 1);
      if (whole == Frustum::Outside) continue;
      if (whole == Frustum::Inside) keep_run(first, last - first);
      for (int k = first; k < last; ++k) {
        if (whole == Frustum::Inside || side(box_through(space, boxes[size_t(k)])) != Frustum::Outside) {
          kept[size_t(order[size_t(k)])] = 1;
          ++kept_count;
          if (whole != Frustum::Inside) keep_run(k, 1);
        }
      }
    }
  }
  std::vector<int>& keep = scratch_indices_;
  keep.clear();
  if (kept_count > 0 && int(kept_count) < it.instances) {
    keep.reserve(kept_count);
    for (int i = 0; i < it.instances; ++i)
      if (kept[size_t(i)]) keep.push_back(i);
  }
  int64_t& culled = slot == 0 ? stats.instances_culled : stats.shadow_instances_culled;
  culled += it.instances - int64_t(kept_count);
  if (kept_count == 0) return false;
  if (int(kept_count) == it.instances) return true;
  MultiMeshInstance3D::InstanceSubset& sub = mm.gpu_subsets[slot];
  if (sub.revision != mm.revision() || sub.indices != keep) {
    sub.indices = keep;
    sub.revision = mm.revision();
    sub.uploaded = false;
  }
  sub.runs = runs;
  it.subset = &sub;
  it.instances = int(keep.size());
  return true;
}

template <class Test>
bool FrontEnd::cull_runs(DrawItem& d, const glm::mat4& to_test, Test&& test) {
  const std::vector<MeshRun>& runs = d.mesh->runs(d.surface);
  if (runs.empty()) return true;
  const size_t start = ranges_.size();
  for (const MeshRun& r : runs) {
    if (test(box_through(to_test, r.box)) == Frustum::Outside) continue;
    if (ranges_.size() > start && ranges_.back().first + ranges_.back().count == r.first)
      ranges_.back().count += r.count;
    else
      ranges_.push_back({r.first, r.count, Aabb()});
  }
  const size_t kept = ranges_.size() - start;
  if (kept == 0) return false;
  if (kept == 1 && ranges_[start].first == 0 && ranges_[start].count == runs.back().first + runs.back().count) {
    ranges_.resize(start);
    return true;
  }
  d.range_first = uint32_t(start);
  d.range_count = uint32_t(kept);
  return true;
}

void FrontEnd::split_visible(const std::vector<DrawItem>& items, const View& v, VisibleSets& out,
                             FrameStats& stats, bool runs) {
  out.opaque.clear();
  out.screen.clear();
  out.blended.clear();
  ranges_.clear();
  const Frustum view_frustum(v.proj * v.view);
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
          d, 0, d.model, [&](const Aabb& b) { return view_frustum.box(moved ? with_vertex_margin(b) : b); },
          stats);
      if (!any) continue;
    }
    if (runs && !d.multi && !moved && side == Frustum::Partly &&
        !cull_runs(d, d.model, [&](const Aabb& b) { return view_frustum.box(b); }))
      continue;
    if (m && (m->reads_screen || m->reads_depth))
      out.screen.push_back(d);
    else if (m && m->transparent())
      out.blended.push_back(d);
    else
      out.opaque.push_back(d);
  }
  fit_from_ = ranges_.size();
}

bool FrontEnd::fit_shadow(glm::vec3 light_dir, float max_distance, const View& v, const std::vector<DrawItem>& items,
                          std::initializer_list<const std::vector<DrawItem>*> seen, int map_size, ShadowFit& out,
                          FrameStats& stats) {
  out.casters.clear();
  out.candidates.clear();
  ranges_.resize(std::min(fit_from_, ranges_.size()));
  glm::vec3 ldir = glm::normalize(light_dir);
  const bool same_map = out.valid && out.map_size == map_size;
  if (same_map && glm::dot(ldir, out.light_dir) > std::cos(glm::radians(ShadowFit::kSunStepDegrees)))
    ldir = out.light_dir;
  const glm::vec3 up = std::abs(ldir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The light's view turns about the world origin only, so snapping the map to whole texels
  // keeps shadow edges still while the camera moves.
  const glm::mat4 lview = glm::lookAt(glm::vec3(0), ldir, up);
  // The view volume between the near plane and the shadow distance.
  const glm::mat4 inv = glm::inverse(v.proj * v.view);
  const float far_d = std::min(v.far, v.near + max_distance);
  const glm::vec4 fz = v.proj * glm::vec4(0, 0, -far_d, 1);
  const float fzn = fz.z / fz.w;
  glm::vec3 corners[8];
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 c = inv * glm::vec4((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? fzn : -1.0f, 1.f);
    corners[i] = glm::vec3(c) / c.w;
    const glm::vec3 p = glm::vec3(lview * glm::vec4(corners[i], 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Receivers: the parts of what the camera sees that lie in that stretch, in light space, by
  // the pieces of meshes and the instances of batches.
  const Hexa stretch(corners);
  ShadowReach& reach = reach_;
  reach.receivers.clear();
  glm::vec3 rlo(1e30f), rhi(-1e30f);
  std::vector<glm::vec3>& pts = scratch_points_;
  auto receive = [&](const Aabb& world_box) {
    pts.clear();
    box_intersection_points(stretch, world_box, pts);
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
  // A square in coarse steps, snapped to whole texels so that shadow edges do not crawl, with a
  // margin so that it holds the view for a while as the camera moves and turns; the last one is
  // kept while it holds what is seen and is not much larger than needed.
  const float need = std::max(rhi.x - rlo.x, rhi.y - rlo.y) * 0.5f + 1.0f;
  const bool keep = same_map && ldir == out.light_dir && out.lo.x <= rlo.x && out.lo.y <= rlo.y &&
                    out.hi.x >= rhi.x && out.hi.y >= rhi.y && (out.hi.x - out.lo.x) * 0.5f <= need * kLooseSquare;
  if (keep) {
    reach.lo = out.lo;
    reach.hi = out.hi;
  } else {
    const float ext = std::ceil(need * kSquareMargin / 4.0f) * 4.0f;
    const float texel = 2.0f * ext / float(map_size);
    const glm::vec2 mid = glm::floor((glm::vec2(rlo) + glm::vec2(rhi)) * 0.5f / texel) * texel;
    reach.lo = mid - ext;
    reach.hi = mid + ext;
  }

  std::vector<DrawItem>& casters = out.casters;
  float zmax = rhi.z;
  for (const DrawItem& it : items) {
    const Material* m = it.material;
    if (!it.cast_shadow || (m && (!m->cast_shadow || m->transparent() || m->unshaded || m->billboard))) continue;
    out.candidates.push_back(it);
    // Custom vertex code may move vertices a little: such casters get a margin.
    const bool moved = m && m->shader && m->shader->has_vertex();
    auto widen = [&](const Aabb& b) { return moved ? with_vertex_margin(b) : b; };
    const Aabb lb = widen(it.box.transformed(lview));
    const Frustum::Side side = reach.box(lb);
    if (side == Frustum::Outside) continue;
    DrawItem d = it;
    if (d.multi && side == Frustum::Partly && d.instances >= kCullInstancesFrom &&
        !cull_instances(d, 1, lview * d.model, [&](const Aabb& b) { return reach.box(widen(b)); }, stats))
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
  // Depth precision: casters far above the receivers are not worth a coarser map. The range runs
  // in steps of kDepthStep so that it stays put while the view moves.
  zmax = std::min(zmax, rhi.z + 500.0f);
  out.valid = true;
  out.map_size = map_size;
  out.light_dir = ldir;
  out.light_view = lview;
  out.lo = reach.lo;
  out.hi = reach.hi;
  out.z_near = -std::ceil((zmax + 1.0f) / kDepthStep) * kDepthStep;
  out.z_far = -std::floor((rlo.z - 1.0f) / kDepthStep) * kDepthStep;
  const glm::mat4 lproj = glm::ortho(reach.lo.x, reach.hi.x, reach.lo.y, reach.hi.y, out.z_near, out.z_far);
  out.light_vp = lproj * lview;
  return true;
}

}  // namespace vo::render
