// One draw of an item by the renderer's passes: its program, material state, per-pass and
// per-draw uniforms, the nearest point lights, and the draw call itself.
#include <algorithm>
#include <bit>
#include <cmath>
#include <variant>

#include "platform/render/gl_impl.h"

namespace vo::render {

void Renderer::Impl::set_material_state(const Material& m, bool shadow_pass) {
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
    case Blend::Multiply:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      break;
  }
}

int Renderer::Impl::bind_params(Program& p, const ShaderParams& params, int unit) {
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

bool culled_by_gl(const Material& m) {
  return !m.double_sided && !m.billboard && !(m.shader && m.shader->has_vertex());
}

namespace {

// The facing classes of a mesh drawn through `clip` (view-projection times model) whose every
// triangle GL culls as a back face. A triangle (a, b, c) is counter-clockwise in the window, a
// back face, when the determinant of the x, y and w rows of clip times its three points is
// positive; that determinant is n . (g + g3 a), n = (b - a) x (c - a), where g and g3 come from
// the 3 x 3 minors of those rows. For a class, n lies on one axis, so the sign holds for its
// whole box when it holds at both ends of the box along that axis. A class counts only when it
// is clearly turned away (an angle cosine above kEdgeOn), so that faces seen edge-on are left
// to GL.
constexpr double kEdgeOn = 0.05;

uint8_t away_of(const glm::mat4& clip, const Aabb& box) {
  // In doubles: far from the origin the terms are large and their sum small.
  auto minor = [&](int skip) {
    double m[3][3];
    const int rows[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r)
      for (int c = 0, j = 0; c < 4; ++c)
        if (c != skip) m[r][j++] = double(clip[c][rows[r]]);
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const glm::dvec3 g(minor(0), -minor(1), minor(2));
  const double g3 = minor(3);
  const glm::dvec3 lo(box.lo), hi(box.hi);
  double most = 0.0;  // the largest |g + g3 p| over the box's corners
  for (int i = 0; i < 8; ++i) {
    const glm::dvec3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    most = std::max(most, glm::length(g + g3 * p));
  }
  if (!(most > 0.0) || !std::isfinite(most)) return 0;
  const double limit = kEdgeOn * most;
  uint8_t away = 0;
  for (int k = 0; k < 3; ++k) {
    const double at_lo = g[k] + g3 * lo[k], at_hi = g[k] + g3 * hi[k];
    if (std::min(at_lo, at_hi) > limit) away |= uint8_t(1u << (2 * k));       // the class along +k
    if (std::max(at_lo, at_hi) < -limit) away |= uint8_t(1u << (2 * k + 1));  // along -k
  }
  return away;
}

}  // namespace

uint8_t Renderer::Impl::away_classes(const glm::mat4& view_proj, const DrawItem& it) {
  const Aabb& box = it.mesh->aabb();
  if (!box.valid) return 0;
  const glm::mat4 clip = view_proj * it.model;
  if (!it.multi) return away_of(clip, box);
  uint8_t away = 0x3f;
  for (int k = 0; k < it.instances && away; ++k) {
    const int i = it.subset ? it.subset->indices[size_t(k)] : k;
    away &= away_of(clip * it.multi->instance_transform(i), box);
  }
  return away;
}

void Renderer::Impl::draw_item(const DrawItem& it, const View& v, const LightSetup& ls, bool shadow_pass,
                               const glm::mat4& light_vp) {
  static const Material kDefault;
  const Material& m = it.material ? *it.material : kDefault;
  Mesh::Surface& s = it.mesh->surface(it.surface);
  if (s.data.empty()) return;
  upload_surface(*it.mesh, it.surface, m);
  if (s.gpu_count == 0) return;
  // A culled batch is drawn as runs of its instances in block order, from a buffer uploaded once
  // for them, or from an upload of the instances kept.
  const std::vector<MultiMeshInstance3D::InstanceRun>* runs = it.multi ? upload_batch(it, shadow_pass) : nullptr;
  // Point lights: the candidates reaching the item, and the uniforms for the first `maxp` of those
  // a filter keeps.
  constexpr int kMaxCands = 64;
  struct Cand {
    float d;
    int i;
  };
  Cand cands[kMaxCands];
  int nc = 0;
  light_runs.clear();
  int light_draws = 0;  // draws of the runs, one a set of lights
  const int maxp = std::min(owner->max_point_lights_per_draw, 8);
  if (!shadow_pass) {
    // The point lights that reach this item, nearest first.
    for (int i = 0; i < int(ls.points.size()) && nc < kMaxCands; ++i) {
      float d = glm::length(ls.points[size_t(i)].pos - it.center);
      if (d - ls.points[size_t(i)].range > it.radius) continue;
      cands[nc++] = {d, i};
    }
    std::sort(cands, cands + nc, [](const Cand& a, const Cand& b) { return a.d < b.d; });
    // A mesh drawn in columns (a terrain chunk) takes, column run by column run, only the lights
    // that reach that run's box: most of it then draws with none. An item drawing only some of
    // its runs (DrawItem::range_first) takes those.
    if (nc && !it.multi) {
      const std::vector<MeshRun>& runs = it.mesh->runs(it.surface);
      const MeshRun* kept = it.range_count ? &front.ranges()[it.range_first] : nullptr;
      const MeshRun* kept_end = kept ? kept + it.range_count : nullptr;
      for (const MeshRun& r : runs) {
        if (kept) {
          // The kept stretches are ascending and each holds whole runs.
          while (kept != kept_end && kept->first + kept->count <= r.first) ++kept;
          if (kept == kept_end) break;
          if (r.first < kept->first) continue;
        }
        const Aabb b = box_through(it.model, r.box);
        uint64_t mask = 0;
        for (int k = 0; k < nc; ++k) {
          const PointInfo& pi = ls.points[size_t(cands[k].i)];
          const glm::vec3 out = glm::max(glm::max(b.lo - pi.pos, pi.pos - b.hi), glm::vec3(0.0f));
          if (glm::dot(out, out) < pi.range * pi.range) mask |= uint64_t(1) << k;
        }
        if (!light_runs.empty() && light_runs.back().mask == mask &&
            light_runs.back().first + light_runs.back().count == r.first) {
          light_runs.back().count = r.first + r.count - light_runs.back().first;
        } else {
          light_runs.push_back({r.first, r.count, mask});
        }
      }
    }
  }
  set_material_state(m, shadow_pass);
  // The item's program is the variant for the number of point lights a stretch of it takes; each
  // variant that serves the item takes its uniforms when it first does.
  DrawVariant dv;
  if (!shadow_pass) dv = {ls.dir_count, ls.shadow_light, 0, false, ls.fog_mode, s.gpu_flat_normals};
  dv.grey_colors = s.gpu_grey_colors;
  dv.opaque_colors = s.gpu_opaque_colors;
  Program* p = nullptr;
  auto use = [&](int points, bool linear) {
    dv.points = points;
    dv.points_linear = linear;
    Program* q = surface_program(m, it.multi != nullptr, it.multi && it.multi->use_colors, shadow_pass, dv);
    if (!q->id) return false;
    if (q == p) return true;
    p = q;
    if (p->id != bound_program) {
      glUseProgram(p->id);
      bound_program = p->id;
    }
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
    if (m.texture) {
      upload_texture(*m.texture);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, gl_name(*m.texture));
      p->set("VO_ALBEDO_TEXTURE", 0);
    }
    if (!shadow_pass) {
      if (new_pass) {
        p->set("VO_AMBIENT", ls.ambient);
        if (ls.dir_count) {
          glUniform3fv(p->loc("VO_DIR_DIR[0]"), ls.dir_count, glm::value_ptr(ls.dir_dir[0]));
          glUniform3fv(p->loc("VO_DIR_COLOR[0]"), ls.dir_count, glm::value_ptr(ls.dir_color[0]));
        }
        // The shadow map (or a 1 x 1 depth texture with comparison, never a colour one) is bound
        // to unit 1 for the whole pass.
        p->set("VO_SHADOW_MAP", 1);
        if (ls.shadow_light >= 0) {
          p->set("VO_SHADOW_MATRIX", ls.shadow_matrix);
          p->set("VO_SHADOW_TEXEL", glm::vec2(1.0f / float(std::max(1, shadow_tex_size))));
          p->set("VO_SHADOW_BIAS", ls.shadow_bias);
        }
        p->set("VO_FOG_COLOR", ls.fog_color);
        p->set("VO_FOG_PARAMS", ls.fog_params);
      }
      if (m.reads_screen) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, ls.screen_tex);
        p->set("SCREEN_TEXTURE", 2);
      }
      if (m.reads_screen || m.reads_depth) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, ls.screen_depth);
        p->set("DEPTH_TEXTURE", 3);
      }
    }
    bind_params(*p, m.params, 4);
    return true;
  };
  // Binds the variant for the candidates `keep` lets through (the first `maxp`) and sets them.
  auto set_points = [&](auto&& keep) {
    glm::vec3 pp[8], pc[8];
    glm::vec2 pr[8];
    int n = 0;
    bool linear = true;
    for (int k = 0; k < nc && n < maxp; ++k) {
      if (!keep(k)) continue;
      const PointInfo& pi = ls.points[size_t(cands[k].i)];
      pp[n] = pi.pos;
      pc[n] = pi.color;
      pr[n] = {pi.range, pi.attenuation};
      linear = linear && pi.attenuation == 1.0f;
      ++n;
    }
    if (!use(n, linear)) return false;
    if (n) {
      glUniform3fv(p->loc("VO_POINT_POS[0]"), n, glm::value_ptr(pp[0]));
      glUniform3fv(p->loc("VO_POINT_COLOR[0]"), n, glm::value_ptr(pc[0]));
      glUniform2fv(p->loc("VO_POINT_RANGE[0]"), n, glm::value_ptr(pr[0]));
    }
    return true;
  };
  if (light_runs.empty() && !set_points([&](int k) { return k < nc; })) return;
  glBindVertexArray(s.vao.id);
  bind_instances(!it.multi  ? 0
                 : runs      ? it.multi->gpu_block_buffer.id
                 : it.subset ? it.subset->buffer.id
                             : it.multi->gpu_buffer.id);
  GLenum prim = s.primitive == Primitive::Lines    ? GL_LINES
                : s.primitive == Primitive::Points ? GL_POINTS
                                                   : GL_TRIANGLES;
  const bool indexed = s.ibo.id != 0 && !s.data.indices.empty();
  // The facing classes GL would cull for the whole draw are left out before the vertex shader.
  const uint8_t away = s.gpu_faces.empty() || !culled_by_gl(m) ? 0
                       : away_classes(shadow_pass ? light_vp : v.proj * v.view, it);
  uint32_t drawn = 0, sent = 0;
  multi_first.clear();
  multi_count.clear();
  // Queues one stretch of the surface (vertices or indexes), kept within what was uploaded,
  // without the classes facing away; neighbouring stretches join.
  auto queue = [&](uint32_t first, uint32_t count) {
    first = std::min(first, s.gpu_count);
    count = std::min(count, s.gpu_count - first);
    drawn += count;
    auto add = [&](uint32_t a, uint32_t b) {
      if (a >= b) return;
      sent += b - a;
      if (!multi_first.empty() && uint32_t(multi_first.back()) + uint32_t(multi_count.back()) == a)
        multi_count.back() += GLsizei(b - a);
      else {
        multi_first.push_back(GLint(a));
        multi_count.push_back(GLsizei(b - a));
      }
    };
    const uint32_t end = first + count;
    if (!away) return add(first, end);
    const auto& groups = s.gpu_faces;
    auto g = std::upper_bound(groups.begin(), groups.end(), first,
                              [](uint32_t f, const FaceGroup& x) { return f < x.end(); });
    for (; g != groups.end() && g->first() < end; ++g)
      for (int c = 0; c < kFaceClasses; ++c)
        if (!((away >> c) & 1)) add(std::max(g->start[c], first), std::min(g->start[c + 1], end));
    add(std::max(first, groups.back().end()), end);  // past the groups: whole
  };
  // Draws what is queued: one call, several stretches through a multi-draw; batches one
  // instanced call a stretch.
  auto flush = [&] {
    const size_t k = multi_first.size();
    if (runs) {
      for (size_t i = 0; i < k; ++i)
        for (const MultiMeshInstance3D::InstanceRun& r : *runs) {
          if (indexed)
            glDrawElementsInstancedBaseInstance(
                prim, multi_count[i], GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(uintptr_t(multi_first[i]) * sizeof(uint32_t)), r.count, GLuint(r.first));
          else
            glDrawArraysInstancedBaseInstance(prim, multi_first[i], multi_count[i], r.count, GLuint(r.first));
        }
    } else if (it.multi) {
      for (size_t i = 0; i < k; ++i) {
        if (indexed)
          glDrawElementsInstanced(prim, multi_count[i], GL_UNSIGNED_INT,
                                  reinterpret_cast<const void*>(uintptr_t(multi_first[i]) * sizeof(uint32_t)),
                                  it.instances);
        else
          glDrawArraysInstanced(prim, multi_first[i], multi_count[i], it.instances);
      }
    } else if (k == 1 && indexed) {
      glDrawElements(prim, multi_count[0], GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(uintptr_t(multi_first[0]) * sizeof(uint32_t)));
    } else if (k == 1) {
      glDrawArrays(prim, multi_first[0], multi_count[0]);
    } else if (k > 1 && indexed) {
      multi_offsets.resize(k);
      for (size_t i = 0; i < k; ++i)
        multi_offsets[i] = reinterpret_cast<const void*>(uintptr_t(multi_first[i]) * sizeof(uint32_t));
      glMultiDrawElements(prim, multi_count.data(), GL_UNSIGNED_INT, multi_offsets.data(), GLsizei(k));
    } else if (k > 1) {
      glMultiDrawArrays(prim, multi_first.data(), multi_count.data(), GLsizei(k));
    }
    multi_first.clear();
    multi_count.clear();
  };
  if (it.multi) {
    queue(0, s.gpu_count);
  } else if (!light_runs.empty()) {
    // Where the order of the item's triangles cannot change the picture, the runs that take the
    // same lights go in one draw, and the draws that take as many lights follow each other: one
    // program change a light count, not one a run.
    if (order_free(m))
      std::stable_sort(light_runs.begin(), light_runs.end(), [&](const LightRun& a, const LightRun& b) {
        const int na = std::min(std::popcount(a.mask), maxp), nb = std::min(std::popcount(b.mask), maxp);
        return na != nb ? na < nb : a.mask < b.mask;
      });
    for (size_t i = 0, j = 0; i < light_runs.size(); i = j) {
      const uint64_t mask = light_runs[i].mask;
      for (j = i; j < light_runs.size() && light_runs[j].mask == mask; ++j) {}
      ++light_draws;
      if (!set_points([&](int k) { return (mask >> k) & 1; })) continue;
      for (size_t r = i; r < j; ++r) queue(light_runs[r].first, light_runs[r].count);
      flush();
    }
  } else if (it.range_count) {
    for (uint32_t k = 0; k < it.range_count; ++k) {
      const MeshRun& r = front.ranges()[it.range_first + k];
      queue(r.first, r.count);
    }
  } else {
    queue(0, s.gpu_count);
  }
  flush();
  int64_t inst = std::max(1, it.instances);
  if (runs) {
    inst = 0;
    for (const MultiMeshInstance3D::InstanceRun& r : *runs) inst += r.count;
  }
  const int64_t tris = prim == GL_TRIANGLES ? int64_t(drawn / 3) * inst : 0;
  const int64_t tris_sent = prim == GL_TRIANGLES ? int64_t(sent / 3) * inst : 0;
  if (shadow_pass) {
    stats->shadow_draws++;
    stats->shadow_triangles += tris;
    stats->shadow_triangles_sent += tris_sent;
  } else {
    stats->draw_calls += runs ? int(runs->size()) : std::max(1, light_draws);
    stats->triangles += tris;
    stats->triangles_sent += tris_sent;
  }
}

}  // namespace vo::render
