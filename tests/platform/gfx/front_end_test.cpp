// The renderer's front end without a window: culling against a view volume, the fit of the sun's
// shadow map, and the order of the draw sets.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "core/rng.h"
#include "platform/render/culling.h"
#include "platform/render/particles.h"
#include "platform/render/front_end.h"
#include "platform/render/renderer.h"

namespace vo::render {
namespace {

Aabb box(glm::vec3 lo, glm::vec3 hi) {
  Aabb b;
  b.add(lo);
  b.add(hi);
  return b;
}

// An orthographic camera 20 units above the origin looking straight down, 10 units of view height.
struct TopView {
  SceneTree tree;
  Camera3D* cam = nullptr;
  View v;
  explicit TopView(float far = 100.0f) {
    cam = tree.root()->add<Camera3D>();
    cam->size = 10.0f;
    cam->far = far;
    cam->set_position({0, 20, 0});
    cam->look_at({0, 0, 0}, {0, 0, -1});
    v = view_of(*cam, {100, 100});
  }
  std::vector<DrawItem> items() {
    SceneData sd;
    collect_scene(tree.root(), sd);
    std::vector<DrawItem> out;
    build_items(sd, cam, v, out);
    return out;
  }
};

// Stretches of a surface: what one list lacks of another, and two lists joined.
TEST(FrontEndRuns, LackingAndJoined) {
  using Runs = std::vector<std::pair<uint32_t, uint32_t>>;  // first, count
  auto runs = [](const Runs& r) {
    std::vector<MeshRun> out;
    for (auto [first, count] : r) out.push_back({first, count, Aabb()});
    return out;
  };
  auto plain = [](const std::vector<MeshRun>& r) {
    Runs out;
    for (const MeshRun& m : r) out.push_back({m.first, m.count});
    return out;
  };
  struct Case {
    Runs have, need, lacking, joined;
  } cases[] = {
      {{}, {{0, 6}}, {{0, 6}}, {{0, 6}}},
      {{{0, 6}}, {{0, 6}}, {}, {{0, 6}}},
      {{{0, 3}, {9, 3}}, {{0, 12}}, {{3, 6}}, {{0, 12}}},
      {{{3, 3}}, {{0, 12}}, {{0, 3}, {6, 6}}, {{0, 12}}},
      {{{0, 3}, {6, 3}}, {{3, 3}, {12, 6}}, {{3, 3}, {12, 6}}, {{0, 9}, {12, 6}}},
      {{{0, 30}}, {{3, 3}, {12, 6}}, {}, {{0, 30}}},
      {{{6, 6}}, {{0, 3}, {15, 3}}, {{0, 3}, {15, 3}}, {{0, 3}, {6, 6}, {15, 3}}},
  };
  for (const Case& c : cases) {
    std::vector<MeshRun> lacking;
    runs_lacking(runs(c.have), runs(c.need), lacking);
    EXPECT_EQ(plain(lacking), c.lacking);
    std::vector<MeshRun> joined = runs(c.have);
    join_runs(joined, runs(c.need));
    EXPECT_EQ(plain(joined), c.joined);
  }
}

// Rectangles that overlap or touch become their box, also when a merge makes a box that meets a
// third; apart ones stay apart until there are more than the limit, which become one box.
TEST(FrontEndRects, MergedWhereTheyMeet) {
  using Rects = std::vector<PixelRect>;
  struct Case {
    Rects in;
    size_t max;
    Rects out;
  } cases[] = {
      {{}, 4, {}},
      {{{0, 0, 4, 4}, {10, 10, 12, 12}}, 4, {{0, 0, 4, 4}, {10, 10, 12, 12}}},
      {{{0, 0, 10, 10}, {2, 3, 6, 12}}, 4, {{0, 0, 10, 12}}},                   // overlap
      {{{0, 0, 4, 4}, {4, 0, 8, 4}}, 4, {{0, 0, 8, 4}}},                        // touch
      {{{0, 0, 4, 4}, {20, 0, 24, 4}, {3, 0, 21, 1}}, 4, {{0, 0, 24, 4}}},      // a bridge between two
      {{{0, 0, 4, 4}, {6, 6, 9, 9}, {30, 30, 31, 31}}, 2, {{0, 0, 31, 31}}},    // past the limit
      {{{5, 5, 6, 6}, {0, 0, 20, 20}, {1, 1, 3, 3}}, 1, {{0, 0, 20, 20}}},      // nested
  };
  for (const Case& c : cases) {
    Rects r = c.in;
    merge_rects(r, c.max);
    EXPECT_EQ(r, c.out);
  }
}

// A box against a view volume: the shortcut for boxes wholly inside or beyond a face finds the
// very points the general search does, and the general search still runs for the others.
TEST(FrontEndCulling, BoxClipShortcutFindsTheSamePoints) {
  const glm::mat4 vp = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 1.0f, 50.0f) *
                       glm::lookAt(glm::vec3(0, 10, 10), glm::vec3(0), glm::vec3(0, 1, 0));
  const glm::mat4 inv = glm::inverse(vp);
  glm::vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 c = inv * glm::vec4((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f, 1.f);
    corners[i] = glm::vec3(c) / c.w;
  }
  const Hexa volume(corners);
  const struct {
    const char* what;
    Aabb b;
    int meet;  // 0: nothing in common, 1: the box's padded corners alone, 2: a clipped part
  } cases[] = {
      {"inside", box({-1, -1, -1}, {1, 1, 1}), 1},
      {"flat, inside", box({-2, 0, -2}, {2, 0, 2}), 1},
      {"behind the camera", box({-1, 10, 14}, {1, 12, 16}), 0},
      {"far beyond the far plane", box({-1, -60, -60}, {1, -58, -58}), 0},
      {"across the near plane", box({-1, 8, 8}, {1, 11, 11}), 2},
      {"across a side", box({-40, -1, -1}, {0, 1, 1}), 2},
      {"holding the whole volume", box({-200, -200, -200}, {200, 200, 200}), 2},
      {"a point", box({0, 0, 0}, {0, 0, 0}), 1},
  };
  for (const auto& c : cases) {
    std::vector<glm::vec3> quick, full;
    box_intersection_points(volume, c.b, quick);
    intersection_points(volume, Hexa::of(c.b), full);
    ASSERT_EQ(quick.size(), full.size()) << c.what;
    for (size_t i = 0; i < quick.size(); ++i) EXPECT_EQ(quick[i], full[i]) << c.what;
    const Hexa hb = Hexa::of(c.b);
    if (c.meet == 0) EXPECT_TRUE(full.empty()) << c.what;
    if (c.meet == 1) EXPECT_EQ(full, std::vector<glm::vec3>(std::begin(hb.c), std::end(hb.c))) << c.what;
    if (c.meet == 2) EXPECT_FALSE(full.empty() || full == std::vector<glm::vec3>(std::begin(hb.c), std::end(hb.c))) << c.what;
  }
}

TEST(FrontEndCulling, BoxesAndSpheresAgainstTheViewVolume) {
  TopView t;
  const Frustum f(t.v.proj * t.v.view);
  struct Case {
    Aabb b;
    Frustum::Side side;
  } cases[] = {
      {box({-1, 0, -1}, {1, 1, 1}), Frustum::Inside},
      {box({4, 0, -1}, {6, 1, 1}), Frustum::Partly},     // across the right edge (x = 5)
      {box({6, 0, -1}, {8, 1, 1}), Frustum::Outside},    // right of it
      {box({-1, 0, -9}, {1, 1, -6}), Frustum::Outside},  // beyond the top edge
      {box({-1, 30, -1}, {1, 31, 1}), Frustum::Outside}, // behind the camera
      {box({-1, -90, -1}, {1, -79, 1}), Frustum::Partly}, // across the far plane (y = -80)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.box(c.b), c.side) << c.b.lo.x << "," << c.b.lo.y << "," << c.b.lo.z;
    EXPECT_EQ(f.sphere(c.b.center(), glm::length(c.b.extent())), c.side != Frustum::Outside);
  }
}

// A long batch is culled in blocks of neighbouring instances (and runs of blocks): those wholly
// in or out of view keep or drop all theirs, the others are tested instance by instance, and the
// instances kept are those whose own box is in view, listed in the batch's order, however it
// stores them. Their runs of block order hold every one of them, start and end at one, and are
// more than kRunGap apart.
TEST(FrontEndCulling, LongBatchesCulledBlockByBlock) {
  auto shuffled = [](int n) {
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = i;
    Pcg32 rng(7);
    for (int i = n - 1; i > 0; --i) std::swap(v[size_t(i)], v[size_t(rng.randi_range(0, i))]);
    return v;
  };
  // Most in a row along x across the view (about 10 units wide), every seventh far off in z.
  auto row = [](int at) { return glm::vec3(-15.0f + 0.3f * float(at), 0, at % 7 ? 1.0f : 40.0f); };
  // A dense patch of 80 x 80 around the view, four to a unit.
  auto patch = [](int at) { return glm::vec3(-10.0f + 0.25f * float(at % 80), 0, -10.0f + 0.25f * float(at / 80)); };
  struct Case {
    const char* what;
    int n;
    glm::vec3 (*place)(int);
    bool shuffle;
  };
  for (const Case& c : {Case{"a row", 100, +row, false}, Case{"a row, shuffled", 100, +row, true},
                        Case{"a patch, shuffled", 6400, +patch, true}}) {
    SCOPED_TRACE(c.what);
    TopView t;
    auto mesh = Mesh::from_data(mesh_box({0.2f, 0.2f, 0.2f}));
    auto* batch = t.tree.root()->add<MultiMeshInstance3D>();
    batch->mesh = mesh;
    batch->material_override = make_lit({1, 1, 1, 1});
    batch->set_instance_count(c.n);
    const std::vector<int> at = shuffled(c.n);
    for (int i = 0; i < c.n; ++i)
      batch->set_instance_transform(i, glm::translate(glm::mat4(1), c.place(c.shuffle ? at[size_t(i)] : i)));
    FrontEnd fe;
    VisibleSets sets;
    FrameStats stats;
    fe.split_visible(t.items(), t.v, sets, stats);
    const Frustum view(t.v.proj * t.v.view);
    std::vector<int> expected;
    for (int i = 0; i < c.n; ++i)
      if (view.box(mesh->aabb().transformed(batch->instance_transform(i))) != Frustum::Outside) expected.push_back(i);
    ASSERT_GT(expected.size(), size_t(MultiMeshInstance3D::kInstanceBlock));
    ASSERT_EQ(sets.opaque.size(), 1u);
    ASSERT_NE(sets.opaque[0].subset, nullptr);
    EXPECT_EQ(sets.opaque[0].subset->indices, expected);
    EXPECT_EQ(stats.instances_culled, c.n - int64_t(expected.size()));
    const std::vector<int>& order = batch->gpu_block_order;
    ASSERT_EQ(order.size(), size_t(c.n));
    std::vector<uint8_t> kept(size_t(c.n), 0), covered(size_t(c.n), 0);
    for (int i : expected) kept[size_t(i)] = 1;
    const auto& runs = sets.opaque[0].subset->runs;
    ASSERT_FALSE(runs.empty());
    for (size_t r = 0; r < runs.size(); ++r) {
      ASSERT_GT(runs[r].count, 0);
      ASSERT_LE(runs[r].first + runs[r].count, c.n);
      if (r > 0) EXPECT_GT(runs[r].first - (runs[r - 1].first + runs[r - 1].count), FrontEnd::kRunGap);
      EXPECT_TRUE(kept[size_t(order[size_t(runs[r].first)])]);
      EXPECT_TRUE(kept[size_t(order[size_t(runs[r].first + runs[r].count - 1)])]);
      for (int k = runs[r].first; k < runs[r].first + runs[r].count; ++k) covered[size_t(order[size_t(k)])] = 1;
    }
    for (int i : expected) EXPECT_TRUE(covered[size_t(i)]) << i;
  }
}

TEST(FrontEndCulling, SetsByMaterialAndBatchesByInstance) {
  TopView t;
  auto mesh = Mesh::from_data(mesh_box({1, 1, 1}));
  auto opaque = make_lit({1, 1, 1, 1});
  auto glass = make_unshaded({1, 1, 1, 0.5f}, Blend::Alpha);
  auto outline = make_unshaded({1, 1, 1, 1});
  outline->reads_screen = true;
  Node* root = t.tree.root();
  root->add<MeshInstance3D>(mesh, opaque)->set_position({0, 0, 0});
  root->add<MeshInstance3D>(mesh, opaque)->set_position({40, 0, 0});  // out of view
  root->add<MeshInstance3D>(mesh, glass)->set_position({1, 0, 1});
  root->add<MeshInstance3D>(mesh, outline)->set_position({0, 0, 0});
  // A batch of six in a row along x, three of them in view (x = -4, 0, 4).
  auto* row = root->add<MultiMeshInstance3D>();
  row->mesh = mesh;
  row->material_override = opaque;
  row->set_instance_count(6);
  const float xs[6] = {-4, 0, 4, 12, 20, 28};
  for (int i = 0; i < 6; ++i) row->set_instance_transform(i, glm::translate(glm::mat4(1), {xs[i], 0, 2}));

  FrontEnd fe;
  VisibleSets sets;
  FrameStats stats;
  fe.split_visible(t.items(), t.v, sets, stats);
  ASSERT_EQ(sets.opaque.size(), 2u);  // the cube in view and the batch
  EXPECT_EQ(sets.blended.size(), 1u);
  EXPECT_EQ(sets.screen.size(), 1u);
  const DrawItem& batch = sets.opaque[1];
  ASSERT_EQ(batch.multi, row);
  EXPECT_EQ(batch.instances, 3);
  ASSERT_NE(batch.subset, nullptr);
  EXPECT_EQ(batch.subset->indices, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(batch.subset->uploaded);
  EXPECT_EQ(stats.instances_culled, 3);

  // Nothing moved: the same subset, still to be uploaded only once.
  batch.subset->uploaded = true;
  fe.split_visible(t.items(), t.v, sets, stats);
  EXPECT_TRUE(sets.opaque[1].subset->uploaded);
}

TEST(FrontEndShadow, MapFitsTheSeenReceiversAndKeepsTheirCasters) {
  TopView t;
  auto lit = make_lit({1, 1, 1, 1});
  Node* root = t.tree.root();
  // A floor far wider than the view: only what the camera sees of it receives.
  root->add<MeshInstance3D>(Mesh::from_data(mesh_box({200, 1, 200})), lit)->set_position({0, -0.5f, 0});
  auto cube = Mesh::from_data(mesh_box({1, 1, 1}));
  auto* over = root->add<MeshInstance3D>(cube, lit);  // over the seen floor
  over->set_position({1, 3, 1});
  auto* high = root->add<MeshInstance3D>(cube, lit);  // higher, so nearer the sun
  high->set_position({-1, 8, -1});
  root->add<MeshInstance3D>(cube, lit)->set_position({60, 3, 0});  // over floor nobody sees
  // Beside the view and below the floor: inside the map's square but farther from the sun than
  // anything seen.
  root->add<MeshInstance3D>(cube, lit)->set_position({6, -20, 0});
  auto* unlit = root->add<MeshInstance3D>(cube, lit);
  unlit->set_position({2, 3, -2});
  unlit->cast_shadow = false;

  FrontEnd fe;
  VisibleSets sets;
  FrameStats stats;
  const auto items = t.items();
  fe.split_visible(items, t.v, sets, stats);
  ShadowFit fit;
  const int map = 1024;
  ASSERT_TRUE(fe.fit_shadow({0, -1, 0}, 80.0f, t.v, items, {&sets.opaque, &sets.blended, &sets.screen}, map, fit,
                            stats));
  // The casters that can shadow the seen floor, nearest the sun first; the floor casts too.
  ASSERT_EQ(fit.casters.size(), 3u);
  EXPECT_EQ(fit.casters[0].mesh, cube.get());
  EXPECT_FLOAT_EQ(fit.casters[0].center.y, 8.0f);
  EXPECT_FLOAT_EQ(fit.casters[1].center.y, 3.0f);
  EXPECT_NE(fit.casters[2].mesh, cube.get());
  // The square covers the seen 10 x 10 and little more, on whole texels.
  const glm::vec2 ext = fit.hi - fit.lo;
  EXPECT_FLOAT_EQ(ext.x, ext.y);
  EXPECT_GE(ext.x, 10.0f);
  EXPECT_LE(ext.x, 16.0f);
  const float texel = ext.x / float(map);
  const glm::vec2 mid = (fit.lo + fit.hi) * 0.5f / texel;
  EXPECT_NEAR(mid.x, std::round(mid.x), 1e-3f);
  EXPECT_NEAR(mid.y, std::round(mid.y), 1e-3f);
  // Every corner of the seen floor and the top of the highest caster land inside the map.
  for (glm::vec3 p : {glm::vec3(-5, 0, -5), glm::vec3(5, 0, -5), glm::vec3(-5, 0, 5), glm::vec3(5, 0, 5),
                      glm::vec3(-1, 8.5f, -1)}) {
    const glm::vec4 c = fit.light_vp * glm::vec4(p, 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(c[k], -1.0f) << p.x << "," << p.y << "," << p.z;
      EXPECT_LE(c[k], 1.0f) << p.x << "," << p.y << "," << p.z;
    }
  }

  // Nothing to shadow: no receiver in view, or no caster.
  VisibleSets none;
  EXPECT_FALSE(fe.fit_shadow({0, -1, 0}, 80.0f, t.v, items, {&none.opaque}, map, fit, stats));
  for (const DrawItem& it : items) it.material->cast_shadow = false;
  EXPECT_FALSE(fe.fit_shadow({0, -1, 0}, 80.0f, t.v, items, {&sets.opaque}, map, fit, stats));
}

// The scene walk tells render nodes apart by their kind bits: each class (and its subclasses) is
// found as what it is and as nothing else; hidden 3D branches and targets with their own world
// are skipped, plain nodes are walked through.
TEST(FrontEndScene, WalkFindsEachKindOfRenderNode) {
  SceneTree tree;
  Node* plain = tree.root()->add<Node>("Plain");
  auto* mesh = plain->add<MeshInstance3D>();
  auto* multi = tree.root()->add<MultiMeshInstance3D>();
  auto* parts = multi->add<Particles3D>();
  auto* sun = tree.root()->add<DirectionalLight3D>();
  auto* point = tree.root()->add<PointLight3D>();
  auto* other_cam = tree.root()->add<Camera3D>("Other");
  auto* cam = tree.root()->add<Camera3D>();
  cam->current = true;
  auto* env = tree.root()->add<WorldEnvironment>();
  auto* hidden = tree.root()->add<Node3D>("Hidden");
  hidden->set_visible(false);
  hidden->add<MeshInstance3D>();
  auto* own = tree.root()->add<RenderTarget>("Own");
  own->own_world = true;
  own->add<MeshInstance3D>();
  auto* shared = tree.root()->add<RenderTarget>("Shared");
  auto* in_shared = shared->add<MeshInstance3D>();
  auto* pic = tree.root()->add<ScreenPicture>();

  SceneData sd;
  collect_scene(tree.root(), sd);
  EXPECT_EQ(sd.visuals, (std::vector<VisualInstance3D*>{mesh, multi, parts, in_shared}));
  EXPECT_EQ(sd.suns, (std::vector<DirectionalLight3D*>{sun}));
  EXPECT_EQ(sd.points, (std::vector<PointLight3D*>{point}));
  EXPECT_EQ(sd.current_camera, cam);
  EXPECT_EQ(sd.env, env->environment.get());
  // A target walked as the root draws its own world.
  SceneData own_sd;
  collect_scene(own, own_sd);
  EXPECT_EQ(own_sd.visuals.size(), 1u);

  struct Case {
    Node* n;
    bool visual, mesh, multi, camera, target, picture;
  };
  const Case cases[] = {
      {plain, false, false, false, false, false, false},  {mesh, true, true, false, false, false, false},
      {multi, true, false, true, false, false, false},    {parts, true, false, true, false, false, false},
      {sun, false, false, false, false, false, false},    {other_cam, false, false, false, true, false, false},
      {env, false, false, false, false, false, false},    {own, false, false, false, false, true, false},
      {pic, false, false, false, false, false, true},     {nullptr, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n ? c.n->name() : "null");
    EXPECT_EQ(node_as<VisualInstance3D>(c.n) != nullptr, c.visual);
    EXPECT_EQ(node_as<MeshInstance3D>(c.n) != nullptr, c.mesh);
    EXPECT_EQ(node_as<MultiMeshInstance3D>(c.n) != nullptr, c.multi);
    EXPECT_EQ(node_as<Camera3D>(c.n) != nullptr, c.camera);
    EXPECT_EQ(node_as<RenderTarget>(c.n) != nullptr, c.target);
    EXPECT_EQ(node_as<ScreenPicture>(c.n) != nullptr, c.picture);
    if (c.visual) EXPECT_EQ(node_as<VisualInstance3D>(c.n), dynamic_cast<VisualInstance3D*>(c.n));
  }
}

TEST(FrontEndOrder, SetsSortByPriorityThenDepth) {
  auto prio = [](int p) {
    auto m = make_lit({1, 1, 1, 1});
    m->render_priority = p;
    return m;
  };
  const MaterialRef p0 = prio(0), p1 = prio(1), pm = prio(-1);
  struct In {
    Material* m;
    float depth;
  };
  // Ids are the positions in the scene; equal keys keep that order.
  const In in[] = {{p0.get(), 5}, {p1.get(), 1}, {p0.get(), 2}, {pm.get(), 9}, {p0.get(), 5}, {p1.get(), 3}};
  auto run = [&](void (*sort)(std::vector<DrawItem>&)) {
    std::vector<DrawItem> v;
    for (size_t i = 0; i < std::size(in); ++i) {
      DrawItem d;
      d.material = in[i].m;
      d.depth = in[i].depth;
      d.surface = i;
      v.push_back(d);
    }
    sort(v);
    std::vector<size_t> ids;
    for (const DrawItem& d : v) ids.push_back(d.surface);
    return ids;
  };
  EXPECT_EQ(run(sort_opaque), (std::vector<size_t>{3, 2, 0, 4, 1, 5}));   // front to back
  EXPECT_EQ(run(sort_blended), (std::vector<size_t>{3, 0, 4, 2, 5, 1}));  // back to front
  EXPECT_EQ(run(sort_screen), (std::vector<size_t>{3, 0, 2, 4, 1, 5}));   // priority alone
}

}  // namespace
}  // namespace vo::render
