/*
 * Owns no chunk logic itself: it passes the hero's position and the player's options to the voxel
 * terrain and reads back what is loaded. build comes first; before it, the calls that need a
 * terrain do nothing or return a neutral answer.
 */
#include "game/world/client/streaming.h"

namespace vo::world {

void Streaming::build(Node3D& parent, const services::Services& services) {
  services_ = services;
  vox = parent.add<terrain::VoxelTerrain>("VoxelWorld");
  vox->generate(terrain::WORLD_SEED);
  // Needs vox to be set, as refresh_options uses it unchecked.
  refresh_options();
  terrain_mats.push_back(vox->terrain_mat);
}

void Streaming::load_now(glm::vec3 pos, int budget) {
  if (vox) vox->update_stream(pos, budget, false);
}

void Streaming::refresh_options() {
  // Chunk builds take these values when they start.
  terrain::ChunkOptions o;
  o.grass = float(services_.option("grass").as_real(1.0));
  o.few_lights = services_.few_lights();
  vox->set_chunk_options(o);
}

void Streaming::step(HeroSlot& hero, bool in_dungeon) {
  if (in_dungeon) {
    hero.set_physics(true);
  } else if (vox) {
    const glm::vec3 p = hero.position();
    // Refreshed before streaming, so a chunk started in this frame already uses the current
    // options.
    refresh_options();
    vox->update_stream(p, 1, true);
    // Off while the ground under the hero is not loaded, so the hero cannot fall through it.
    hero.set_physics(vox->is_loaded_at(p));
  }
}

void Streaming::feed_materials(glm::vec3 hero_pos, glm::vec3 cam_fwd) {
  for (const render::MaterialRef& m : terrain_mats) {
    if (!m) continue;
    m->set_param("player_pos", hero_pos);
    m->set_param("cam_fwd", cam_fwd);
  }
}

int Streaming::loaded_chunks(glm::vec3 pos, bool in_dungeon) const {
  // Nine is the full count, so a caller waiting for ground is not held up.
  if (in_dungeon || !vox) return 9;
  return vox->loaded_around(pos, 1);
}

std::string_view Streaming::region_at(glm::vec3 pos) const {
  if (!vox) return {};
  return terrain::region_id(vox->world().region_at(pos.x, pos.z));
}

void Streaming::set_load_radius(int chunks) {
  if (vox) vox->set_load_radius(chunks);
}

}  // namespace vo::world
