// The world pass: opaque items front to back, then the sky behind them where nothing was drawn.
#include "platform/render/gl_impl.h"

namespace vo::render {

// Draws into whatever framebuffer, viewport and shadow texture render_scene left bound. Items come
// first, so their depth already hides the sky behind them; if the sky program failed to build, the
// items stay and the cleared colour shows.
void Renderer::Impl::world_pass(std::vector<DrawItem>& opaque, const View& v, const LightSetup& ls,
                                const Environment& env, const SceneData& sd, const Camera3D& cam, bool sky) {
  sort_opaque(opaque);
  begin_pass();
  for (auto& it : opaque) draw_item(it, v, ls, false, {});
  if (!sky) return;
  Program* p = fullscreen_program("sky");
  if (!p->id) return;
  glUseProgram(p->id);
  glEnable(GL_DEPTH_TEST);
  // A sky fragment at the cleared depth of 1.0 passes this test, where GL_LESS would reject it.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  p->set("VO_INV_VIEW_PROJ", glm::inverse(v.proj * v.view));
  p->set("VO_CAMERA_FWD", v.cam_fwd);
  p->set("VO_ORTHO", cam.projection == Projection::Orthographic ? 1 : 0);
  const float e = env.sky_energy;
  p->set("SKY_TOP", lin(env.sky_top) * e);
  p->set("SKY_HORIZON", lin(env.sky_horizon) * e);
  p->set("GROUND_HORIZON", lin(env.ground_horizon) * e);
  p->set("GROUND_BOTTOM", lin(env.ground_bottom) * e);
  p->set("SKY_CURVES", glm::vec2(env.sky_curve, env.ground_curve));
  // With no sun in the scene the direction stays a valid unit vector and the colour black.
  glm::vec3 sun_dir(0, 1, 0), sun_col(0);
  if (!sd.suns.empty()) {
    sun_dir = -glm::normalize(sd.suns[0]->direction());
    sun_col = lin(sd.suns[0]->color) * sd.suns[0]->energy;
  }
  p->set("SUN_DIR", sun_dir);
  p->set("SUN_COLOR", sun_col);
  p->set("SUN_SIZE", env.sun_disk_size);
  // With fog off, the weight in w is 0.
  p->set("FOG", glm::vec4(ls.fog_color, env.fog_enabled ? env.fog_sky_affect : 0.0f));
  draw_fullscreen();
  glDepthFunc(GL_LESS);
  // glUseProgram above bypassed this record, which would otherwise still name the last item's
  // program.
  bound_program = 0;
}

}  // namespace vo::render
