// One draw of an item by the renderer's passes: its program, material state, per-pass and
// per-draw uniforms, the nearest point lights, and the draw call itself.
#include <algorithm>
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

void Renderer::Impl::draw_item(const DrawItem& it, const View& v, const LightSetup& ls, bool shadow_pass,
                               const glm::mat4& light_vp) {
  static const Material kDefault;
  const Material& m = it.material ? *it.material : kDefault;
  Mesh::Surface& s = it.mesh->surface(it.surface);
  if (s.data.empty()) return;
  upload_surface(s);
  if (s.gpu_count == 0) return;
  if (it.multi) upload_instances(*it.multi);
  if (it.subset) upload_subset(*it.multi, *it.subset);
  Program* p = surface_program(m, it.multi != nullptr, it.multi && it.multi->use_colors, shadow_pass,
                               ls.shadow_light >= 0, ls.fog_mode);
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
  const int maxp = std::min(owner->max_point_lights_per_draw, 8);
  auto set_points = [&](auto&& keep) {
    glm::vec3 pp[8], pc[8];
    glm::vec2 pr[8];
    int n = 0;
    for (int k = 0; k < nc && n < maxp; ++k) {
      if (!keep(k)) continue;
      const PointInfo& pi = ls.points[size_t(cands[k].i)];
      pp[n] = pi.pos;
      pc[n] = pi.color;
      pr[n] = {pi.range, pi.attenuation};
      ++n;
    }
    p->set("VO_POINT_COUNT", n);
    if (n) {
      glUniform3fv(p->loc("VO_POINT_POS[0]"), n, glm::value_ptr(pp[0]));
      glUniform3fv(p->loc("VO_POINT_COLOR[0]"), n, glm::value_ptr(pc[0]));
      glUniform2fv(p->loc("VO_POINT_RANGE[0]"), n, glm::value_ptr(pr[0]));
    }
  };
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
    // The point lights that reach this item, nearest first.
    for (int i = 0; i < int(ls.points.size()) && nc < kMaxCands; ++i) {
      float d = glm::length(ls.points[size_t(i)].pos - it.center);
      if (d - ls.points[size_t(i)].range > it.radius) continue;
      cands[nc++] = {d, i};
    }
    std::sort(cands, cands + nc, [](const Cand& a, const Cand& b) { return a.d < b.d; });
    // A mesh drawn in columns (a terrain chunk) takes, column run by column run, only the lights
    // that reach that run's box: most of it then draws with none.
    if (nc && !it.multi && !it.range_count) {
      const std::vector<MeshRun>& runs = it.mesh->runs(it.surface);
      for (const MeshRun& r : runs) {
        const Aabb b = box_through(it.model, r.box);
        uint64_t mask = 0;
        for (int k = 0; k < nc; ++k) {
          const PointInfo& pi = ls.points[size_t(cands[k].i)];
          const glm::vec3 out = glm::max(glm::max(b.lo - pi.pos, pi.pos - b.hi), glm::vec3(0.0f));
          if (glm::dot(out, out) < pi.range * pi.range) mask |= uint64_t(1) << k;
        }
        if (!light_runs.empty() && light_runs.back().mask == mask) {
          light_runs.back().count = r.first + r.count - light_runs.back().first;
        } else {
          light_runs.push_back({r.first, r.count, mask});
        }
      }
    }
    if (light_runs.empty()) set_points([&](int k) { return k < nc; });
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
  uint32_t drawn = 0;
  // One stretch of the surface (vertices or indexes), kept within what was uploaded.
  auto draw_range = [&](uint32_t first, uint32_t count) {
    first = std::min(first, s.gpu_count);
    count = std::min(count, s.gpu_count - first);
    if (indexed)
      glDrawElements(prim, GLsizei(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(uintptr_t(first) * sizeof(uint32_t)));
    else
      glDrawArrays(prim, GLint(first), GLsizei(count));
    drawn += count;
  };
  if (it.multi) {
    if (indexed)
      glDrawElementsInstanced(prim, GLsizei(s.gpu_count), GL_UNSIGNED_INT, nullptr, it.instances);
    else
      glDrawArraysInstanced(prim, 0, GLsizei(s.gpu_count), it.instances);
    drawn = s.gpu_count;
  } else if (!light_runs.empty()) {
    for (const LightRun& r : light_runs) {
      set_points([&](int k) { return (r.mask >> k) & 1; });
      draw_range(r.first, r.count);
    }
  } else if (it.range_count) {
    for (uint32_t k = 0; k < it.range_count; ++k) {
      const MeshRun& r = front.ranges()[it.range_first + k];
      draw_range(r.first, r.count);
    }
  } else {
    draw_range(0, s.gpu_count);
  }
  const int64_t tris = prim == GL_TRIANGLES ? int64_t(drawn / 3) * std::max(1, it.instances) : 0;
  if (shadow_pass) {
    stats->shadow_draws++;
    stats->shadow_triangles += tris;
  } else {
    stats->draw_calls += std::max(1, int(light_runs.size()));
    stats->triangles += tris;
  }
}

}  // namespace vo::render
