/*
 * Puts the streamed world into the scene: it builds chunks on a worker or at once, gives each a
 * node with its collision, and hangs the visible parts on it. ChunkStreamer decides what to build
 * or free and calls back through the hooks set in the constructor. A worker's chunk passes through
 * job_done into show_ and arriving_, from which show_arrivals adds a few pieces at each
 * update_stream; a chunk built at once gets all its pieces immediately. The map image is made by a
 * second task. Materials and model meshes are shared between chunks.
 */
#include "game/terrain/client/voxel_terrain.h"

#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.h"
#include "game/terrain/client/atlas.h"
#include "game/terrain/map_image.h"
#include "platform/collision/bodies.h"
#include "platform/render/particles.h"
#include "platform/render/text.h"

namespace vo::terrain {
namespace {

render::TextureRef make_atlas_texture() {
  render::Image img;
  img.width = atlas::WIDTH;
  img.height = atlas::HEIGHT;
  img.rgba = atlas::make_pixels();
  auto tex = render::Texture::from_image(std::move(img), true);
  // Nearest filtering keeps texels sharp and does not blend neighbouring tiles of the atlas at
  // their edges.
  tex->filter = render::Filter::Nearest;
  return tex;
}

render::MaterialRef vertex_colored(bool unshaded) {
  auto m = std::make_shared<render::Material>();
  m->unshaded = unshaded;
  m->vertex_color = true;
  m->vertex_color_srgb = true;
  if (unshaded) m->cast_shadow = false;
  return m;
}

std::string chunk_name(ChunkCoord c) {
  // Two ints of up to 11 characters, the prefix, the separator and the terminator need 30 bytes,
  // so the name is not cut.
  char buf[48];
  std::snprintf(buf, sizeof buf, "chunk_%d_%d", c.x, c.z);
  return buf;
}

}  // namespace

// The hooks are filled by position: build_now, submit, unload, ready. The first three share one
// signature, so swapping them would still compile.
VoxelTerrain::VoxelTerrain(std::string name)
    : Node3D(std::move(name)),
      models_(std::make_shared<ModelCache>(voxel_model_loader())),
      stream_(ChunkStreamer::Hooks{
          [this](ChunkCoord c) {
            ChunkBuild b = build_chunk(*world_, c, options_, *models_);
            Node3D* n = make_chunk_node(b);
            // The piece list is made once, before the first add_piece moves meshes out of the
            // build; asking again halfway would give a different list.
            for (const Piece& p : pieces_of(b)) add_piece(*n, b, p);
            chunks_[c] = n;
          },
          [this](ChunkCoord c) {
            if (!is_inside_tree()) return;
            // The worker gets its own shared pointers and a copy of the options, so it reads
            // nothing through this object and its world stays alive even if set_world replaces
            // world_ meanwhile.
            std::shared_ptr<const World> world = world_;
            std::shared_ptr<ModelCache> models = models_;
            const ChunkOptions opt = options_;
            job_task_ = tree()->workers().submit_then(
                tree()->main_queue(), life_token(),
                [world, models, c, opt] { return build_chunk(*world, c, opt, *models); },
                [this, c](ChunkBuild b) { job_done(c, std::move(b)); });
          },
          [this](ChunkCoord c) {
            // A chunk can be freed while some of its pieces still wait. Its queue entry and its
            // build data go together with the node, so show_arrivals has nothing left to add for
            // it.
            show_.drop(c);
            arriving_.erase(c);
            auto it = chunks_.find(c);
            if (it == chunks_.end()) return;
            it->second->queue_free();
            chunks_.erase(it);
          },
          // The next chunk is built while at most one result still waits to be shown, so the
          // worker never runs far ahead of what the frames show.
          [this] { return show_.chunks() < 2; },
      }) {}

VoxelTerrain::~VoxelTerrain() { wait_for_tasks(); }

void VoxelTerrain::set_wind(float w) {
  // Kept as well as passed on, because the grass material does not exist until the first grass
  // piece is added; add_piece then reads the stored value.
  wind_ = w;
  if (grass_mat_) grass_mat_->set_param("wind", w);
}

// Creates only what is still unset, so it can be called before each use. Grass is left to
// add_piece, since a terrain may never show any.
void VoxelTerrain::ensure_materials() {
  if (!atlas) atlas = make_atlas_texture();
  if (!terrain_mat) {
    terrain_mat = render::make_shader_material(render::Shader::load("shaders/terrain"));
    terrain_mat->set_param("atlas", atlas);
    terrain_mat->set_param("tile_width", 1.0f / float(atlas::NT));
    terrain_mat->set_param("player_pos", glm::vec3(0.0f, -1000.0f, 0.0f));  // far below: thins nothing
    terrain_mat->set_param("cam_fwd", glm::vec3(0.0f, 0.0f, -1.0f));
  }
  if (!water_mat) {
    water_mat = render::make_shader_material(render::Shader::load("shaders/water"));
    water_mat->blend = render::Blend::Alpha;
    water_mat->cast_shadow = false;
    water_mat->albedo = {0.22f, 0.5f, 0.72f, 0.72f};
  }
  if (!fall_shader_) fall_shader_ = render::Shader::load("shaders/waterfall");
  if (!flame_mat_) {
    flame_mat_ = render::make_unshaded({1.8f, 0.85f, 0.3f, 1.0f});
    flame_mat_->cast_shadow = false;
    flame_box_ = render::Mesh::from_data(render::mesh_box({0.5f, 0.45f, 0.5f}));
  }
  if (!crystal_mat_) {
    crystal_mat_ = render::make_lit({0.7f, 0.5f, 1.0f, 1.0f});
    crystal_mat_->emission = glm::vec3(0.55f, 0.3f, 1.0f) * 0.9f;
    crystal_mat_->roughness = 0.2f;
    // A unit cube shared by the crystals; each instance scales it to its own size.
    crystal_box_ = render::Mesh::from_data(render::mesh_box({1.0f, 1.0f, 1.0f}));
  }
  if (!prop_mat_) {
    prop_mat_ = vertex_colored(false);
    prop_mat_->flat_tint = true;  // the model mesher's solid surfaces
  }
  if (!glow_mat_) glow_mat_ = vertex_colored(true);
}

void VoxelTerrain::generate(int64_t seed) {
  auto w = std::make_shared<World>();
  w->generate(seed);
  set_world(std::move(w));
}

void VoxelTerrain::set_world(std::shared_ptr<World> w) {
  world_ = std::move(w);
  ensure_materials();
  // Cleared before start_map_task, which returns at once while a map counts as ready.
  map_ready_ = false;
  // The cast to a byte truncates, so 0.5 is added to round: a channel of 0.5 becomes 128, not 127.
  render::Image blank(MAP_SIZE, MAP_SIZE,
                      glm::u8vec4(uint8_t(MAP_BLANK.r * 255.0f + 0.5f), uint8_t(MAP_BLANK.g * 255.0f + 0.5f),
                                  uint8_t(MAP_BLANK.b * 255.0f + 0.5f), 255));
  map_texture = render::Texture::from_image(std::move(blank), true);
  map_texture->filter = render::Filter::Nearest;
  start_map_task();
}

void VoxelTerrain::start_map_task() {
  // Does nothing outside the tree, which has the workers, or while a map task is held. A world set
  // too early is picked up later by update_stream, which calls this again until the map is ready.
  if (!is_inside_tree() || !world_ || map_ready_ || map_task_.valid()) return;
  std::shared_ptr<const World> world = world_;
  map_task_ = tree()->workers().submit_then(
      tree()->main_queue(), life_token(), [world] { return build_map_image(*world); },
      [this](std::vector<uint8_t> px) {
        map_task_.wait();
        // start_map_task takes a valid handle as a running task, so the handle must be emptied
        // before another map can be made.
        map_task_ = {};
        render::Image img;
        img.width = MAP_SIZE;
        img.height = MAP_SIZE;
        img.rgba = std::move(px);
        map_texture->set_image(std::move(img));  // same texture object: views keep showing it
        map_ready_ = true;
      });
}

void VoxelTerrain::wait_for_tasks() {
  job_task_.wait();
  map_task_.wait();
}

// Waits first, then empties the handles. If the map is still not ready, a later update_stream
// inside the tree can start it again.
void VoxelTerrain::exit() {
  wait_for_tasks();
  job_task_ = {};
  map_task_ = {};
}

Node3D* VoxelTerrain::chunk_node(ChunkCoord c) const {
  auto it = chunks_.find(c);
  return it == chunks_.end() ? nullptr : it->second;
}

void VoxelTerrain::update_stream(const glm::vec3& pos, int budget, bool threaded) {
  if (!world_) return;
  if (!map_ready_ && !map_task_.valid()) start_map_task();
  // Outside the tree the submit hook returns without starting anything, yet the streamer would
  // already be marked busy and wait for a result that never comes. Dropping the threaded flag
  // there makes it build on this thread instead.
  stream_.update(pos, budget, threaded && is_inside_tree());
  // Runs after the streamer, so chunks freed by this update are already out of the queue and take
  // none of the budget.
  show_arrivals(chunk_of(pos));
}

void VoxelTerrain::job_done(ChunkCoord c, ChunkBuild&& b) {
  job_task_.wait();
  job_task_ = {};
  if (!stream_.job_done(c)) return;  // the result is dropped with `b`
  // Collision is complete from this moment, ahead of the visible pieces, so a chunk can be stood
  // on before it is fully drawn.
  chunks_[c] = make_chunk_node(b);
  std::vector<Piece> pieces = pieces_of(b);
  if (pieces.empty()) return;
  std::vector<int64_t> bytes;
  // Sizes are fixed at arrival. Two waiting chunks that bring the same new model both count its
  // mesh, though only the first one shown creates it.
  for (const Piece& p : pieces) bytes.push_back(piece_bytes(b, p));
  show_.add(c, std::move(bytes));
  // The piece list is stored with the build because the queue's indices refer to it, and it cannot
  // be derived again once pieces have been moved out.
  arriving_[c] = Arriving{std::move(b), std::move(pieces)};
}

void VoxelTerrain::show_arrivals(ChunkCoord center) {
  // Reset even when nothing waits, so the figures describe this call alone.
  last_shown_ = {};
  if (!show_.empty()) {
    for (const ShowQueue::Piece& sp : show_.take(center, show_budget_)) {
      auto node = chunks_.find(sp.chunk);
      auto a = arriving_.find(sp.chunk);
      if (node == chunks_.end() || a == arriving_.end() || sp.index >= a->second.pieces.size()) continue;
      const Piece p = a->second.pieces[sp.index];
      // Measured before add_piece, which moves the terrain or water mesh out of the build and
      // registers new models; afterwards the size would come out too small.
      last_shown_.bytes += piece_bytes(a->second.build, p);
      ++last_shown_.pieces;
      add_piece(*node->second, a->second.build, p);
    }
    // take removes a chunk from the queue as it hands out its last piece, so the build data can go
    // only here, after the loop has used it.
    std::erase_if(arriving_, [&](const auto& a) { return !show_.waiting(a.first); });
  }
  last_shown_.waiting = show_.chunks();
}

// The order here is the order of appearance: ground first, then water, effects, models and finally
// grass. Empty parts get no piece, so they use up none of the frame's piece budget.
std::vector<VoxelTerrain::Piece> VoxelTerrain::pieces_of(const ChunkBuild& b) const {
  std::vector<Piece> out;
  if (!b.terrain.empty()) out.push_back({PieceKind::Terrain});
  if (!b.water.empty()) out.push_back({PieceKind::Water});
  if (!b.falls.empty() || !b.fires.empty()) out.push_back({PieceKind::FallsAndFires});
  for (size_t i = 0; i < b.props.batches.size(); ++i) out.push_back({PieceKind::Batch, i});
  if (!b.props.crystals.empty() || !b.props.lava.empty() || !b.props.notes.empty()) out.push_back({PieceKind::Small});
  if (!b.grass.empty()) out.push_back({PieceKind::Grass});
  return out;
}

int64_t VoxelTerrain::piece_bytes(const ChunkBuild& b, const Piece& p) const {
  // Effects are small boxes and particles: counted as a box each.
  static const int64_t kBox = int64_t(render::upload_bytes(render::mesh_box({1.0f, 1.0f, 1.0f})));
  constexpr auto kInstance = int64_t(render::kInstanceUploadBytes);
  switch (p.kind) {
    case PieceKind::Terrain: return int64_t(render::upload_bytes(b.terrain));
    case PieceKind::Water: return int64_t(render::upload_bytes(b.water));
    case PieceKind::FallsAndFires: return int64_t(b.falls.size() + b.fires.size()) * kBox;
    case PieceKind::Batch: {
      const PropBatch& pb = b.props.batches[p.index];
      // Instances are counted by their transforms: 10 trees of a model already shown cost 10 *
      // kInstance, while the first chunk to show that model also pays for its two surfaces.
      int64_t n = int64_t(pb.xforms.size()) * kInstance;
      // A model no chunk has shown yet brings its mesh with it.
      if (!prop_meshes_.count(pb.mesh.get()))
        n += int64_t(render::upload_bytes(pb.mesh->solid) + render::upload_bytes(pb.mesh->glow));
      return n;
    }
    case PieceKind::Small:
      return int64_t(b.props.crystals.size() + b.props.lava.size() + b.props.notes.size()) * kBox;
    case PieceKind::Grass: return int64_t(b.grass.xforms.size()) * kInstance;
  }
  return 0;
}

// Makes the node and its static bodies only. It must run before the terrain piece is added,
// because it tests b.terrain, which that piece moves away.
Node3D* VoxelTerrain::make_chunk_node(ChunkBuild& b) {
  ensure_materials();
  auto* node = add<Node3D>(chunk_name(b.coord));
  if (!b.terrain.empty()) {
    auto* body = node->add<StaticBody3D>("collision");
    body->add_grid(std::move(b.collision));
  }
  if (!b.props.colliders.empty()) {
    auto* body = node->add<StaticBody3D>("props");
    // A PropCollider stores its centre while add_cylinder gets the foot, so half the height is
    // taken off: centre y 5 and height 4 pass y 3.
    for (const PropCollider& c : b.props.colliders)
      body->add_cylinder(c.centre - glm::vec3(0.0f, c.height / 2.0f, 0.0f), c.radius, c.height);
  }
  return node;
}

// Consumes part of the build: the terrain and water meshes are moved out, so each piece may be
// added only once. Model meshes are read in place, as other chunks share them.
void VoxelTerrain::add_piece(Node3D& chunk, ChunkBuild& b, const Piece& p) {
  Node3D* node = &chunk;
  switch (p.kind) {
    case PieceKind::Terrain:
      node->add<render::MeshInstance3D>(render::Mesh::from_data(std::move(b.terrain), terrain_mat), nullptr, "terrain");
      return;
    case PieceKind::Water: {
      auto* wi = node->add<render::MeshInstance3D>(render::Mesh::from_data(std::move(b.water), water_mat), nullptr,
                                                   "water");
      wi->cast_shadow = false;
      return;
    }
    // The one case that leaves the switch; its work is in the loops below, which the other cases
    // skip by returning.
    case PieceKind::FallsAndFires: break;
    case PieceKind::Batch: {
      const PropBatch& pb = b.props.batches[p.index];
      // Keyed by the model's address, so chunks that got the same PropMesh from the cache share
      // one render mesh. The lookup inserts an empty entry for a new model, and the reference
      // fills it in place.
      render::MeshRef& mesh = prop_meshes_[pb.mesh.get()];
      if (!mesh) {
        mesh = std::make_shared<render::Mesh>();
        if (!pb.mesh->solid.empty()) mesh->add_surface(pb.mesh->solid, prop_mat_);
        if (!pb.mesh->glow.empty()) mesh->add_surface(pb.mesh->glow, glow_mat_);
      }
      auto* mm = node->add<render::MultiMeshInstance3D>(pb.id);
      mm->mesh = mesh;
      mm->cast_shadow = pb.shadows;
      mm->set_instance_count(int(pb.xforms.size()));
      for (size_t i = 0; i < pb.xforms.size(); ++i) mm->set_instance_transform(int(i), pb.xforms[i]);
      return;
    }
    case PieceKind::Small: {
      for (const CrystalPrism& c : b.props.crystals) {
        auto* ci = node->add<render::MeshInstance3D>(crystal_box_, crystal_mat_, "crystal");
        // glm::scale multiplies on the right, so the unit box is sized along its own axes first
        // and tilted afterwards; the other order would skew the prism.
        ci->set_transform(glm::scale(c.xform, c.size));
      }
      for (const LavaGlow& l : b.props.lava) {
        auto* glow = node->add<render::Particles3D>("lava_glow", render::ParticleShape::Quad);
        glow->set_position(l.pos);
        glow->cast_shadow = false;
        glow->amount = 10;
        glow->lifetime = 2.0f;
        glow->emission_box = {1.5f, 0.1f, 1.5f};
        glow->direction = {0.0f, 1.0f, 0.0f};
        glow->spread_deg = 0.0f;
        glow->velocity_min = 0.6f;
        glow->velocity_max = 1.4f;
        glow->gravity = {0.0f, 0.3f, 0.0f};
        glow->size = 0.08f;
        glow->color = {1.0f, 0.55f, 0.15f, 1.0f};
      }
      for (const NoteLabel& n : b.props.notes) {
        auto* label = node->add<render::Label3D>("note", n.text);
        label->set_font_size(20);
        label->pixel_size = 0.006f;
        label->set_modulate({0.85f, 0.82f, 0.75f, 1.0f});
        label->set_outline_size(6);
        label->set_position(n.pos);
      }
      return;
    }
    case PieceKind::Grass: {
      if (!grass_mesh_) {
        grass_mat_ = render::make_shader_material(render::Shader::load("shaders/grass"));
        grass_mat_->double_sided = true;
        grass_mat_->cast_shadow = false;
        grass_mat_->set_param("wind", wind_);
        grass_mesh_ = render::Mesh::from_data(grass_blade_mesh(), grass_mat_);
      }
      auto* gm = node->add<render::MultiMeshInstance3D>("grass");
      gm->mesh = grass_mesh_;
      gm->use_colors = true;
      gm->cast_shadow = false;
      const int n = int(b.grass.xforms.size());
      gm->set_instance_count(n);
      for (int i = 0; i < n; ++i) {
        gm->set_instance_transform(i, b.grass.xforms[size_t(i)]);
        gm->set_instance_color(i, glm::vec4(b.grass.tints[size_t(i)], 1.0f));
      }
      // All blades are stored but only the first ones drawn. As they are shuffled, lowering the
      // count thins the grass evenly instead of clearing one side of the chunk.
      gm->set_visible_count(b.grass.visible);
      gm->add_to_group("grass");
      return;
    }
  }
  // Waterfalls and fires.
  for (const WaterfallFx& f : b.falls) {
    // Each fall needs its own material, since top_y differs from one to the next; the shader
    // behind it is shared.
    auto mat = render::make_shader_material(fall_shader_);
    mat->blend = render::Blend::Alpha;
    mat->cast_shadow = false;
    mat->double_sided = true;
    mat->set_param("top_y", f.top.y);
    auto* sheet = node->add<render::MeshInstance3D>(render::Mesh::from_data(render::mesh_box(f.sheet_size), mat),
                                                    nullptr, "waterfall");
    sheet->set_position(f.sheet_centre);
    sheet->set_rotation_y(f.yaw);
    sheet->cast_shadow = false;
    auto* splash = node->add<render::Particles3D>("splash", render::ParticleShape::Cube);
    splash->set_position(f.splash_pos);
    splash->set_rotation_y(f.yaw);
    splash->cast_shadow = false;
    splash->amount = f.splash_particles;
    splash->lifetime = 0.8f;
    splash->emission_box = {1.0f, 0.05f, 0.4f};
    splash->direction = {0.0f, 1.0f, 0.0f};
    splash->spread_deg = 55.0f;
    splash->velocity_min = 1.2f;
    splash->velocity_max = 2.6f;
    splash->gravity = {0.0f, -7.0f, 0.0f};
    splash->scale_min = 0.6f;
    splash->scale_max = 1.2f;
    splash->size = 0.11f;
    splash->color = {0.92f, 0.97f, 1.0f, 1.0f};
    // Seeded from the chunk and the particle count, so a rebuilt chunk gets the same seed again.
    splash->set_seed(chunk_seed(b.coord) + uint64_t(splash->amount));
  }
  for (const FireFx& f : b.fires) {
    auto* flame = node->add<render::MeshInstance3D>(flame_box_, flame_mat_, "fire");
    flame->set_position(f.flame_centre);
    flame->cast_shadow = false;
    auto* light = node->add<render::PointLight3D>("fire_light");
    light->set_position(f.light_pos);
    light->color = {1.0f, 0.6f, 0.3f};
    light->energy = 2.0f;
    light->range = f.light_range;
    light->distance_fade = true;
    light->fade_begin = 95.0f;
    light->fade_length = 25.0f;
    // With few lights the fire ends here, so anything every fire needs must be added above.
    if (!f.sparks) continue;
    auto* sparks = node->add<render::Particles3D>("sparks", render::ParticleShape::Cube);
    sparks->set_position(f.foot + glm::vec3(0.0f, 0.4f, 0.0f));
    sparks->cast_shadow = false;
    sparks->amount = 12;
    sparks->lifetime = 0.9f;
    sparks->direction = {0.0f, 1.0f, 0.0f};
    sparks->spread_deg = 15.0f;
    sparks->velocity_min = 0.8f;
    sparks->velocity_max = 1.6f;
    sparks->gravity = {0.0f, 0.5f, 0.0f};
    sparks->size = 0.1f;
    sparks->color = {1.6f, 0.6f, 0.2f, 1.0f};
  }
}

void VoxelTerrain::build_from(std::span<const ExtraBlock> blocks) {
  ensure_materials();
  MeshData m = mesh_blocks(blocks);
  // No blocks means no nodes, and the bounds below need a first block to start from.
  if (blocks.empty()) return;
  glm::ivec3 lo(blocks[0].cell.x, blocks[0].cell.y, blocks[0].cell.z), hi = lo;
  for (const ExtraBlock& e : blocks) {
    lo = glm::min(lo, glm::ivec3(e.cell.x, e.cell.y, e.cell.z));
    hi = glm::max(hi, glm::ivec3(e.cell.x, e.cell.y, e.cell.z));
  }
  // lo and hi are both occupied cells, hence the + 1: cells 2 to 5 span 4.
  BlockGrid grid(lo, hi - lo + 1);
  // AIR entries widen the bounds but are stored as not solid.
  for (const ExtraBlock& e : blocks) grid.set({e.cell.x, e.cell.y, e.cell.z}, e.block != AIR);
  if (!m.empty()) add<render::MeshInstance3D>(render::Mesh::from_data(std::move(m), terrain_mat), nullptr, "piece");
  add<StaticBody3D>("piece_collision")->add_grid(std::move(grid));
}

}  // namespace vo::terrain
