// The generation passes. Internal to the terrain module: only World::generate uses it.
#pragma once
#include <initializer_list>
#include <string_view>

#include <glm/vec2.hpp>

#include "game/terrain/world.h"

namespace vo::terrain {

class Generator {
 public:
  explicit Generator(World& w) : w_(w) {}
  void run();

  // Writes to the model; columns outside the world square are clamped onto it.
  void set_hov(int x, int z, int h);
  void set_tov(int x, int z, BlockId b);
  void clear_tov(int x, int z);
  void set_extra(int x, int y, int z, BlockId b);
  void remove_extra(int x, int y, int z);
  void set_water(int x, int y, int z, bool on);
  void set_wet(int x, int z);
  void set_lake(int x, int z);
  void set_road(int x, int z, glm::dvec2 dir);
  void remove_road(int x, int z);

 private:
  void compute_field();
  // Passes, in generation order.
  void plateau(glm::dvec2 c, double r, int add);
  void plaza();
  void roads();
  void road_curve(glm::dvec2 a, glm::dvec2 da, glm::dvec2 b, glm::dvec2 db);
  void city_ground();
  void lake(glm::dvec2 c, double r);
  void river(glm::dvec2 a, glm::dvec2 b);
  glm::dvec2 avoid_towns(glm::dvec2 p) const;
  void add_fall(glm::dvec2 f, glm::dvec2 g, int level, int drop);
  void ruins();
  void ring_ruin(glm::dvec2 c, double r, int h1, int h2);
  void city();
  void tower(glm::ivec2 c, int top, bool corner, BlockId block, bool draws, BlockId spire, bool slits);
  bool house(int x0, int z0, int w, int d, int cx, int cz);
  void goblin_camp(glm::ivec2 c);
  void outpost();
  void swamp_pools();
  void citadel();
  void forge_hold();
  void rift_monument();
  void town(glm::ivec2 c, RegionId region);
  void decorate_town(glm::ivec2 c, int R, RegionId region);
  void bridges();
  void easter_egg();
  void index_extras();
  void enemy_spots();
  void gather_spots();

  // Helpers.
  void flatten(glm::dvec2 c, double r, int level);
  void fire_ring(glm::ivec2 c, int level);
  void deco(std::string_view model, double x, double z, double yaw = 0.0);
  void wall_ring(glm::ivec2 c, int R, int top, int gate_h, BlockId block, bool draws);
  glm::ivec2 best_gate(glm::dvec2 c, glm::dvec2 target) const;
  // The cobbled cross and ring of a settlement at absolute column (ax, az), offset (x, z) from
  // its centre; false when the column is neither.
  bool street(int ax, int az, int x, int z, double ring_lo, double ring_hi);
  void lamps(glm::ivec2 c, std::initializer_list<int> ts, BlockId post);
  bool any_wet(int x0, int z0, int x1, int z1) const;

  World& w_;
  const TownStyle* house_style_ = nullptr;
};

}  // namespace vo::terrain
