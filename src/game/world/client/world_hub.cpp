#include "game/world/client/world_hub.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.h"
#include "game/shell/settings.h"
#include "game/shell/sfx.h"
#include "game/world/camera_math.h"
#include "game/world/music.h"

namespace vo::world {

namespace {
// A start value that is not a finite number (or, with `positive`, not above 0) keeps the default.
double usable(double v, double fallback, bool positive = false) {
  if (!std::isfinite(v) || (positive && v <= 0.0)) return fallback;
  return v;
}
}  // namespace

render::MaterialRef make_outline_material(bool lite) {
  auto shader = render::Shader::load(lite ? "shaders/outline_lite" : "shaders/outline");
  if (!shader || !shader->loaded()) return nullptr;
  // The shader stretches the quad over the whole picture and darkens the edges it finds in the
  // depth drawn so far; it runs after the opaque world and the sky, before the transparent pass.
  auto mat = render::make_shader_material(shader);
  mat->reads_screen = true;
  mat->unshaded = true;
  mat->no_depth_test = true;
  mat->depth_write = false;  // the transparent pass after it still tests against the scene
  mat->fog = false;
  mat->cast_shadow = false;
  mat->receive_shadow = false;
  mat->render_priority = -100;
  return mat;
}

WorldHub::WorldHub(StartValues s) : Node3D("World") {
  player_class = std::move(s.player_class);
  player_appearance = std::move(s.player_appearance);
  demo = s.demo;
  cam_yaw = cam_yaw_target = usable(s.cam_yaw, 45.0);
  set_hour(usable(s.hour, 17.0));
  clock.day_length = s.day_length;
  cam_size = usable(s.cam_size, 15.0, true);
  start_mode = std::move(s.start_mode);
  test_deep = s.test_deep;
  test_floor = s.test_floor;
  showcase_side = s.showcase_side;
  // A start column far outside the world still uses the height rule there, within int range.
  if (s.test_at && std::isfinite(s.test_at->x) && std::isfinite(s.test_at->y))
    test_at = glm::clamp(*s.test_at, glm::dvec2(-1.0e6), glm::dvec2(1.0e6));
  start_level = s.level;
  // The stand-in's save fields until the hero is built.
  hero_fields["level"] = Value(int64_t(std::clamp(start_level.value_or(1), 1, 140)));
}

WorldHub::~WorldHub() { go_offline(); }

void WorldHub::exit() { go_offline(); }

void WorldHub::go_online(net::NetClient& n, const Value& char_data) {
  if (net_ && net_ != &n) go_offline();
  net_ = &n;
  n.enter_world(&net_link_, char_data);
}

void WorldHub::go_offline() {
  // Net must stop calling into the hub before any of it goes away.
  if (net_) net_->leave_world();
  net_ = nullptr;
  remotes.clear();
  net_mobs.clear();
}

void WorldHub::set_hour(double h) {
  if (!std::isfinite(h)) return;
  clock.hour = std::fmod(std::fmod(h, 24.0) + 24.0, 24.0);
}

glm::vec3 WorldHub::hero_position() const { return player ? player->position() : stand_in_; }

void WorldHub::place_hero(glm::vec3 pos) {
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) {
    log::printf("mundo: posição inválida recusada");
    return;
  }
  if (player) player->set_position(pos);
  else stand_in_ = pos;
  cam_focus = pos + glm::vec3(0.0f, 0.8f, 0.0f);
}

void WorldHub::teleport_player(glm::vec3 pos) {
  if (net_) net_->note_teleport();
  place_hero(pos);
}

render::RenderTarget* WorldHub::target() const {
  for (Node* p = parent(); p; p = p->parent())
    if (auto* t = dynamic_cast<render::RenderTarget*>(p)) return t;
  return nullptr;
}

void WorldHub::ready() {
  // 1. Environment, sky and sun, lit once for the start hour.
  setup_env();
  update_daynight(0.0);
  // 2. The terrain, generated from the fixed seed, with the chunks around the start point.
  vox = add<terrain::VoxelTerrain>("VoxelWorld");
  vox->generate(terrain::WORLD_SEED);
  spawn_point = vox->world().spawn_point();
  start_point_ = spawn_point;
  if (test_at) {
    const double x = test_at->x, z = test_at->y;
    start_point_ = {float(x), float(vox->world().height_at(int(std::floor(x)), int(std::floor(z)))) + 1.5f, float(z)};
  }
  stand_in_ = start_point_;
  refresh_chunk_options();
  vox->update_stream(start_point_, 9, false);
  // 3. Camera rig.
  setup_camera();
  // 4. The shared telegraph material.
  tele_mat = render::make_unshaded({1.0f, 0.22f, 0.1f, 0.45f}, render::Blend::Alpha);
  tele_mat->cast_shadow = false;
  // The hero, the non-player characters and the game parts are created here in order once their
  // code is part of the build; each gets this hub before it enters the tree.
  was_night = is_night();
  terrain_mats.push_back(vox->terrain_mat);
  if (player) player->set_position(test_at ? start_point_ : spawn_point);
  // The focus starts on the hero and eases up to its head height; without one it rests there.
  cam_focus = player ? player->position() : start_point_ + glm::vec3(0.0f, 0.8f, 0.0f);
  built_ = true;
  log::printf("mundo: pronto em (%.1f, %.1f, %.1f), %zu chunks", start_point_.x, start_point_.y, start_point_.z,
              vox->chunk_count());
}

void WorldHub::setup_env() {
  env = std::make_shared<render::Environment>();
  env->background = render::Background::Sky;
  env->tonemap = render::Tonemap::Filmic;
  env->exposure = 1.05f;
  env->glow_enabled = true;
  env->glow_intensity = 0.55f;
  env->glow_bloom = 0.06f;
  env->glow_threshold = 0.95f;
  env->ssao_enabled = true;
  env->ssao_radius = 1.2f;
  env->ssao_intensity = 1.6f;
  env->fog_enabled = true;
  env->fog_mode = render::FogMode::Exponential;
  env->fog_density = 0.0015f;
  env->adjust_enabled = true;
  env->saturation = 1.1f;
  env_node = add<render::WorldEnvironment>("Env", env);
  sun = add<render::DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->shadow_max_distance = shell::settings().is_mobile() ? 48.0f : 80.0f;
}

void WorldHub::setup_camera() {
  cam_rig = add<Node3D>("CamRig");
  cam_rig->set_rotation_y(glm::radians(float(cam_yaw)));
  cam_pitch = cam_rig->add<Node3D>("Pitch");
  cam_pitch->set_rotation({glm::radians(-46.0f), 0.0f, 0.0f});
  camera = cam_pitch->add<render::Camera3D>("Camera");
  camera->projection = render::Projection::Orthographic;
  camera->set_position({0.0f, 0.0f, 60.0f});
  camera->size = float(cam_size);
  camera->near = 1.0f;
  camera->far = 170.0f;
  camera->make_current(target());
  // The outline pass, on a small quad just in front of the camera (phones take the lighter shader).
  if (auto mat = make_outline_material(shell::settings().is_mobile())) {
    outline_quad = camera->add<render::MeshInstance3D>(
        render::Mesh::from_data(render::mesh_quad({2.0f, 2.0f}), mat), nullptr, "Outline");
    outline_quad->set_position({0.0f, 0.0f, -2.0f});
    outline_quad->cast_shadow = false;
    outline_quad->set_visible(shell::settings().get_v("outline").as_bool(true));
  }
  cam_rig->set_position(start_point_ + glm::vec3(0.0f, 0.8f, 0.0f));
}

glm::mat3 WorldHub::cam_basis() const {
  return cam_rig ? cam_rig->basis() : glm::mat3(1.0f);
}

int WorldHub::loaded_chunks() const {
  if (in_dungeon || !vox) return 9;
  return vox->loaded_around(focus_target(), 1);
}

glm::vec3 WorldHub::aim_point_at(glm::vec2 pixel) const {
  const glm::vec3 base = focus_target();
  render::RenderTarget* t = target();
  if (!camera || !t) return base;
  glm::vec3 o, d;
  camera->pixel_ray(pixel, t->size(), &o, &d);
  const float plane = base.y + 0.5f;
  if (std::abs(d.y) < 1e-6f) return base;
  const float k = (plane - o.y) / d.y;
  if (k < 0.0f) return base;
  return o + d * k;
}

void WorldHub::update_daynight(double delta) {
  const bool dark = in_dungeon && !in_house && !in_arena;
  if (!dark && vox) {
    // The region under the hero (under the start point while no hero is built).
    const glm::vec3 p = focus_target();
    region = std::string(terrain::region_id(vox->world().region_at(p.x, p.z)));
  }
  light_ = clock.update(delta, dark, region);
  apply_lighting();
}

void WorldHub::apply_lighting() {
  if (!env || !sun) return;
  sun->color = light_.sun_color;
  sun->energy = light_.sun_energy;
  env->ambient_color = light_.ambient;
  env->ambient_energy = light_.ambient_energy;
  env->sky_top = light_.sky_top;
  env->sky_horizon = light_.sky_horizon;
  env->ground_horizon = light_.ground_horizon;
  env->ground_bottom = light_.ground_bottom;
  env->fog_color = light_.fog_light;
  if (!light_.dark) {
    env->fog_density = light_.fog_density;
    env->saturation = light_.saturation;
    sun->set_rotation(glm::radians(light_.sun_euler_deg));
  }
}

void WorldHub::refresh_chunk_options() {
  // Chunk builds take these values when they start; a new grass share thins the built chunks.
  terrain::ChunkOptions o;
  o.grass = float(shell::settings().get_v("grass").as_real(1.0));
  o.few_lights = shell::settings().few_lights();
  const terrain::ChunkOptions old = terrain::VoxelTerrain::chunk_options();
  terrain::VoxelTerrain::set_chunk_options(o);
  if (o.grass != old.grass && tree()) terrain::VoxelTerrain::apply_grass(*tree(), o.grass);
}

void WorldHub::process(double dt) {
  if (built_) step(dt);
}

void WorldHub::step(double delta) {
  // Clock and lighting.
  update_daynight(delta);
  // Music: the track is asked for every frame; the sound service fades only on a change.
  shell::Sfx* sfx = shell::sfx_service();
  if (player && sfx && !sfx->menu_hold()) sfx->music(music_choice(in_dungeon, active_boss != nullptr, is_night()));
  if (in_dungeon) {
    if (player && !player->is_physics_processing()) player->set_physics_process(true);
  } else if (vox) {
    // Terrain streaming around the hero, one chunk at a time on the worker; the hero's physics
    // runs only over loaded ground.
    const glm::vec3 p = focus_target();
    refresh_chunk_options();
    vox->update_stream(p, 1, true);
    if (player) player->set_physics_process(vox->is_loaded_at(p));
  }
  if (!camera || !cam_rig) return;
  // Yaw, zoom and focus ease toward their targets.
  cam_yaw += (cam_yaw_target - cam_yaw) * ease_factor(10.0, delta);
  cam_rig->set_rotation_y(glm::radians(float(cam_yaw)));
  camera->size += float((cam_size - camera->size) * ease_factor(10.0, delta));
  cam_focus += (hero_position() + glm::vec3(0.0f, 0.8f, 0.0f) - cam_focus) * float(ease_factor(8.0, delta));
  // Pixel snap: the rig stands on whole texels of the low-resolution picture.
  render::RenderTarget* t = target();
  const float texel = t && t->size().y > 0 ? camera->size / float(t->size().y) : 0.0f;
  const glm::mat3 B = glm::mat3(camera->global_transform());
  glm::mat3 Bn(glm::normalize(B[0]), glm::normalize(B[1]), glm::normalize(B[2]));
  cam_rig->set_position(pixel_snap(Bn, cam_focus, texel));
  // Shake.
  shake_amt = std::max(0.0f, shake_amt - float(1.6 * delta));
  camera->h_offset = snap_to_texel(float(shake_rng_.randf_range(-1.0, 1.0)) * shake_amt * 0.35f, texel);
  camera->v_offset = snap_to_texel(float(shake_rng_.randf_range(-1.0, 1.0)) * shake_amt * 0.35f, texel);
  // Terrain shader parameters.
  if (player) {
    const glm::vec3 fwd = camera->forward();
    for (const render::MaterialRef& m : terrain_mats) {
      if (!m) continue;
      m->set_param("player_pos", player->position());
      m->set_param("cam_fwd", fwd);
    }
  }
}

}  // namespace vo::world
