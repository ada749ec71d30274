// The terrain node: owns the world model, its render resources (atlas, terrain and water
// materials, the map texture), and the chunk nodes streamed around a point. Chunks are built as
// CPU data on the worker (one at a time) and turned into scene nodes on the main thread; a result
// that comes back after its chunk was dropped, or after the terrain was freed, is discarded.
// The same node type also shows one standalone block piece (build_from), for instance floors.
#pragma once
#include <map>
#include <memory>
#include <span>

#include "game/terrain/client/chunk_build.h"
#include "game/terrain/world.h"
#include "platform/jobs/worker_pool.h"
#include "platform/render/nodes.h"
#include "platform/scene/node.h"

namespace vo::terrain {

class VoxelTerrain : public Node3D {
 public:
  explicit VoxelTerrain(std::string name = "VoxelWorld");
  ~VoxelTerrain() override;

  // Generates the continent (synchronously), makes the atlas and the materials, publishes a
  // blank map texture and starts drawing the map image on the worker (when in a tree).
  void generate(int64_t seed = WORLD_SEED);
  // Uses an already generated world (tests, tools).
  void set_world(std::shared_ptr<World> w);
  bool has_world() const { return world_ != nullptr; }
  const World& world() const { return *world_; }
  World& world() { return *world_; }

  // Streams around pos: `budget` chunks at once on this thread, or one at a time on the worker.
  // A chunk built here is shown whole at once; one from the worker is loaded (its collision in
  // place) when its result arrives, and its pieces are shown over the next calls within the show
  // budget, the chunks nearest pos first.
  void update_stream(const glm::vec3& pos, int budget = 1, bool threaded = false);
  // Pieces (a chunk's terrain mesh, water, effects, each batch of props, its grass) shown a
  // frame, and their upload bytes.
  void set_show_budget(const ShowQueue::Budget& b) { show_budget_ = b; }
  const ShowQueue::Budget& show_budget() const { return show_budget_; }
  // What the last update_stream showed of the worker's chunks, and how many chunks still wait.
  struct Shown {
    int pieces = 0;
    int64_t bytes = 0;
    size_t waiting = 0;
  };
  const Shown& last_shown() const { return last_shown_; }
  int loaded_around(const glm::vec3& pos, int r = 1) const { return stream_.loaded_around(pos, r); }
  bool is_loaded_at(const glm::vec3& pos) const { return stream_.is_loaded_at(pos); }
  const ChunkStreamer& streamer() const { return stream_; }
  Node3D* chunk_node(ChunkCoord c) const;
  size_t chunk_count() const { return chunks_.size(); }
  // Blocks until a running chunk task and the map task have finished (leaving the scene).
  void wait_for_tasks();

  // A standalone piece from a block list (non-empty); built around the node's origin.
  void build_from(std::span<const ExtraBlock> blocks);

  // Option values that chunk builds read; each build takes a copy when it starts.
  void set_chunk_options(const ChunkOptions& o) { options_ = o; }
  // Load radius in chunks (the "dist" option: 2 or 3).
  void set_load_radius(int chunks) { stream_.set_load_r(chunks); }

  // The grass shader's `wind` (the weather sets it): kept for the blade made with the first
  // grass chunk, and set on it at once when it exists.
  void set_wind(float w);
  float wind() const { return wind_; }

  render::TextureRef atlas;
  render::TextureRef map_texture;  // blank until the map image is drawn
  render::MaterialRef terrain_mat, water_mat;
  bool map_ready() const { return map_ready_; }

 protected:
  void exit() override;

 private:
  void ensure_materials();
  void start_map_task();
  // A chunk's node with its collision (the terrain grid and the props' colliders), no pieces yet.
  Node3D* make_chunk_node(ChunkBuild& b);
  // The pieces of a build in the order they are shown, and their upload bytes.
  enum class PieceKind : uint8_t { Terrain, Water, FallsAndFires, Batch, Small, Grass };
  struct Piece {
    PieceKind kind;
    size_t index = 0;  // the batch, for Batch
  };
  std::vector<Piece> pieces_of(const ChunkBuild& b) const;
  int64_t piece_bytes(const ChunkBuild& b, const Piece& p) const;
  void add_piece(Node3D& node, ChunkBuild& b, const Piece& p);
  void job_done(ChunkCoord c, ChunkBuild&& b);
  void show_arrivals(ChunkCoord center);

  std::shared_ptr<World> world_;
  std::shared_ptr<ModelCache> models_;
  ChunkStreamer stream_;
  ChunkOptions options_;
  std::map<ChunkCoord, Node3D*> chunks_;
  // Worker results loaded but not yet shown whole, with the pieces they still lack in show_.
  struct Arriving {
    ChunkBuild build;
    std::vector<Piece> pieces;  // as listed when it arrived (showing a piece moves its data out)
  };
  std::map<ChunkCoord, Arriving> arriving_;
  ShowQueue show_;
  ShowQueue::Budget show_budget_;
  Shown last_shown_;
  TaskHandle<void> job_task_;
  TaskHandle<void> map_task_;
  bool map_ready_ = false;
  float wind_ = 1.0f;

  // Shared render resources of the chunks.
  render::MeshRef grass_mesh_;
  render::MaterialRef grass_mat_, flame_mat_, crystal_mat_, prop_mat_, glow_mat_;
  render::ShaderRef fall_shader_;
  render::MeshRef flame_box_, crystal_box_;
  std::map<const PropMesh*, render::MeshRef> prop_meshes_;  // uploaded prop meshes by model
};

}  // namespace vo::terrain
