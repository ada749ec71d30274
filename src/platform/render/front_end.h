// The renderer's front end, free of OpenGL: what a camera sees of a scene as draw items, the
// culling of items, batch instances and mesh runs against a pass's volume, the fit of the sun's
// shadow map to what is seen, and the order items are drawn in. The GL passes draw what it
// leaves; tests run it without a window.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/culling.h"
#include "platform/render/nodes.h"

namespace vo::render {

struct FrameStats;

// A camera's view for one target.
struct View {
  glm::mat4 view{1.0f}, proj{1.0f};
  glm::vec3 cam_pos{0}, cam_fwd{0, 0, -1}, cam_right{1, 0, 0}, cam_up{0, 1, 0};
  glm::ivec2 size{1, 1};
  float billboard_scale = 1.0f;  // billboards of fixed screen size scale with it
  float near = 0.05f, far = 100.0f;
};

// The view of `cam` into a target of `size` pixels.
View view_of(const Camera3D& cam, glm::ivec2 size);

struct DrawItem {
  const VisualInstance3D* node = nullptr;  // the node the item draws (its identity across frames)
  Mesh* mesh = nullptr;
  size_t surface = 0;
  Material* material = nullptr;
  glm::mat4 model{1.0f};
  MultiMeshInstance3D* multi = nullptr;
  int instances = 0;
  // Instances left by culling (nullptr: the first `instances` of the batch).
  MultiMeshInstance3D::InstanceSubset* subset = nullptr;
  Aabb box;  // world bounds
  glm::vec3 center{0};
  float radius = 0;
  float depth = 0;  // distance along the camera's forward (shadow casters: toward the sun)
  bool cast_shadow = true;
  // Only these stretches of the surface (range_count entries of the front end's range list from
  // range_first; none: the whole surface).
  uint32_t range_first = 0, range_count = 0;
};

// The nodes of one world that the renderer draws with, found by a walk of its tree.
struct SceneData {
  std::vector<VisualInstance3D*> visuals;
  std::vector<DirectionalLight3D*> suns;
  std::vector<PointLight3D*> points;
  Environment* env = nullptr;
  Camera3D* current_camera = nullptr;
  void clear() {
    visuals.clear();
    suns.clear();
    points.clear();
    env = nullptr;
    current_camera = nullptr;
  }
};

// Walks the visible branches under `root`, skipping render targets below it that hold their own
// world.
void collect_scene(Node* root, SceneData& sd);

// Draw items (one a surface) of the visual nodes `cam` selects by layer (all when null), each
// with world bounds and its depth along the view.
void build_items(const SceneData& sd, Camera3D* cam, const View& v, std::vector<DrawItem>& items);

// What a camera pass draws: opaque items, items that read the picture drawn so far (outlines),
// and blended items (labels, water, particles).
struct VisibleSets {
  std::vector<DrawItem> opaque, screen, blended;
};

// The sun's shadow map for one view: its view-projection, and the casters it holds.
// Kept from frame to frame: a fit reuses the last one's light direction while the sun has turned
// less than kSunStep, and its square and depth range while they still hold what the view needs
// and are not much larger, so that a map that did not change need not be drawn again.
struct ShadowFit {
  static constexpr float kSunStepDegrees = 0.1f;
  bool valid = false;
  int map_size = 0;
  glm::vec3 light_dir{0, -1, 0};
  glm::mat4 light_view{1.0f}, light_vp{1.0f};
  glm::vec2 lo{0}, hi{0};  // the map's square across the light
  float z_near = 0, z_far = 0;  // its depth range toward the sun
  std::vector<DrawItem> casters;  // nearest the sun first
  std::vector<DrawItem> candidates;  // every item that casts shadows, in or out of the map
};

// A rectangle of a target's pixels, [x0, x1) x [y0, y1), rows counted from the bottom as GL
// counts them.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const PixelRect&) const = default;
  // Whether the two share a pixel.
  bool overlaps(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The bounding box of rectangles (at least one).
PixelRect bounds(const std::vector<PixelRect>& rects);

// Merges rectangles that overlap or touch into their bounding box until none do; more than
// `max_rects` left become their bounding box.
void merge_rects(std::vector<PixelRect>& rects, size_t max_rects);

// The parts of a target that the items of `sets` can touch: each item's extent on screen with
// `margin` pixels around it, clipped to the target; overlapping or touching rectangles are merged
// until none overlap, and more than `max_rects` become their bounding box. False when an item's
// extent cannot be bounded (batches, custom vertex code, a point at or behind the camera plane,
// screen-reading items).
bool screen_rects(const VisibleSets& sets, const View& v, int margin, size_t max_rects, std::vector<PixelRect>& out);

// Draw order of each set (stable: equal keys keep the order of the scene).
// Opaque: render priority, then front to back so that hidden pixels fail the depth test early.
void sort_opaque(std::vector<DrawItem>& items);
// Blended: render priority, then back to front so that nearer see-through surfaces blend last.
void sort_blended(std::vector<DrawItem>& items);
// Screen-reading: render priority alone.
void sort_screen(std::vector<DrawItem>& items);

// The stretches of `need` that `have` lacks, appended to `out` (both lists ascending, not
// overlapping).
void runs_lacking(const std::vector<MeshRun>& have, const std::vector<MeshRun>& need, std::vector<MeshRun>& out);
// `a` with the stretches of `b` added (both ascending, not overlapping; touching ones joined).
void join_runs(std::vector<MeshRun>& a, const std::vector<MeshRun>& b);

class FrontEnd {
 public:
  // Batches of at least this many instances are culled instance by instance when partly in a
  // pass's volume.
  static constexpr int kCullInstancesFrom = 2;
  // Runs of kept instances (InstanceSubset::runs) this many instances apart or fewer are joined:
  // one draw call more costs more than the few instances outside drawn between them.
  static constexpr int kRunGap = 16;
  // Batches of up to this many instances receive shadows instance by instance (else as a whole).
  static constexpr int kReceiverInstancesUpTo = 256;
  // The shadow map's square: its half side is this much the half side needed when fitted anew,
  // and is fitted anew when it grows past kLooseSquare times it. Its depth range runs in steps
  // of kDepthStep units.
  static constexpr float kSquareMargin = 1.25f;
  static constexpr float kLooseSquare = 1.6f;
  static constexpr float kDepthStep = 8.0f;

  // The items inside the view volume, sorted into their sets (sets cleared first); batches
  // partly inside keep only their instances inside, and meshes grouped column by column partly
  // inside (with `runs`) only their runs not wholly outside (the triangles of the others make no
  // pixel).
  void split_visible(const std::vector<DrawItem>& items, const View& v, VisibleSets& out, FrameStats& stats,
                     bool runs = true);

  // Fits the map of a sun shining along `light_dir` to what the view sees of the shadow
  // receivers in `seen` up to `max_distance` from the near plane: the map's square covers the
  // receivers' light-space boxes, snapped to whole texels of a `map_size` map; its depth runs
  // from the caster nearest the sun to the receiver farthest from it. Casters (from `items`)
  // outside that reach cannot shadow anything in view and are left out, large batches instance
  // by instance, meshes grouped column by column run by run. False when nothing in view can be
  // shadowed (no receiver or no caster).
  bool fit_shadow(glm::vec3 light_dir, float max_distance, const View& v, const std::vector<DrawItem>& items,
                  std::initializer_list<const std::vector<DrawItem>*> seen, int map_size, ShadowFit& out,
                  FrameStats& stats);

  // The stretches that items with range_count draw (see DrawItem::range_first): those of the
  // camera's items until the next split_visible, those of the fit's casters and any appended
  // after them until the next fit.
  const std::vector<MeshRun>& ranges() const { return ranges_; }
  // Appends stretches to that list (until the next fit); returns where they start.
  uint32_t add_ranges(const std::vector<MeshRun>& more) {
    const auto first = uint32_t(ranges_.size());
    ranges_.insert(ranges_.end(), more.begin(), more.end());
    return first;
  }

 private:
  // Culls the instances of a batch one by one when the batch is only partly in a pass's volume:
  // `side` says where an instance's bounds (the mesh's bounds through `space` * instance) lie.
  // Leaves the item drawing the instances kept in the pass's subset slot (0: camera, 1: shadow);
  // false: none is left.
  template <class SideOf>
  bool cull_instances(DrawItem& it, int slot, const glm::mat4& space, SideOf side, FrameStats& stats);
  // Keeps the runs of d's surface (a mesh grouped column by column) that `test` does not put
  // Outside, given their boxes through `to_test`, merging neighbours into one draw. False when
  // none is left; d unchanged when the surface has no runs or all are kept.
  template <class Test>
  bool cull_runs(DrawItem& d, const glm::mat4& to_test, Test&& test);

  std::vector<MeshRun> ranges_;
  size_t fit_from_ = 0;  // where the fit's stretches start (after the camera's)
  std::vector<int> scratch_indices_;
  std::vector<uint8_t> scratch_marks_;
  std::vector<MultiMeshInstance3D::InstanceRun> scratch_runs_;
  std::vector<glm::vec3> scratch_points_;
  ShadowReach reach_;
};

}  // namespace vo::render
