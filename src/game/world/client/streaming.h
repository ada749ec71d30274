// Streaming: the voxel terrain of the continent, the chunks kept around the hero, the chunk
// options taken from the player's options, the hero's physics switched by the loaded ground, and
// the terrain materials that follow the hero and the camera.
#pragma once
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "game/services/services.h"
#include "game/terrain/client/voxel_terrain.h"
#include "game/world/hero_slot.h"

namespace vo::world {

class Streaming {
 public:
  // Adds the terrain under `parent`, generated from the fixed seed; its material is the first of
  // `terrain_mats`.
  void build(Node3D& parent, const services::Services& services);
  // Builds up to `budget` chunks around `pos` at once, on this thread.
  void load_now(glm::vec3 pos, int budget);
  // One frame: inside an instance the hero's physics runs; in the open world the terrain streams
  // around the hero one chunk at a time on the worker and its physics runs only on loaded ground.
  void step(HeroSlot& hero, bool in_dungeon);
  // The uniforms "player_pos" and "cam_fwd" of every terrain material.
  void feed_materials(glm::vec3 hero_pos, glm::vec3 cam_fwd);
  // Loaded chunks among the 3 x 3 around `pos` (9 inside an instance).
  int loaded_chunks(glm::vec3 pos, bool in_dungeon) const;
  // The region key of the ground at `pos`; empty without a terrain.
  std::string_view region_at(glm::vec3 pos) const;
  void set_load_radius(int chunks);

  terrain::VoxelTerrain* vox = nullptr;  // a child of the hub: it lives as long as it
  // Materials that get the hero position and the camera direction every frame; each instance
  // adds the material of its own terrain.
  std::vector<render::MaterialRef> terrain_mats;

 private:
  void refresh_options();
  services::Services services_;
};

}  // namespace vo::world
